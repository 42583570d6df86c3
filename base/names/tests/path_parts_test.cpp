/*
 * Checks that a path string is cut into drive, directory, base name and extension, and that parts
 * join again. A table of names drives the first test, with the same six accessors run on each row;
 * the second builds its names around escape sequences, and the third checks joining. The tests
 * share no state, so their order does not matter.
 */
#include "base/names/path_parts.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct SplitCase {
  const char* name;
  const char* drive;
  const char* directory;
  const char* base;
  const char* extension;
};

TEST(PathParts, SplitsIntoSixParts) {
  // A colon makes a drive only ahead of a slash: c:file.txt has the drive c:, while dir/a:b keeps
  // a:b as its name. The extension starts at the last dot, so archive.tar.gz gives archive.tar and
  // .gz.
  const SplitCase cases[] = {
      {"\\\\srv\\share\\dir\\f.txt", "\\\\srv\\share", "\\dir\\", "f", ".txt"},
      {"//srv/share", "//srv/share", "", "", ""},
      {"archive.tar.gz", "", "", "archive.tar", ".gz"},
      {"noext", "", "", "noext", ""},
      {"c:file.txt", "c:", "", "file", ".txt"},
      {"DISK:[A]x", "DISK:", "", "[A]x", ""},
      {"/usr/proj/src/a.c", "", "/usr/proj/src/", "a", ".c"},
      {"a\\b/c.d/e", "", "a\\b/c.d/", "e", ""},
      {"  /x/.bashrc", "", "/x/", "", ".bashrc"},
      {"dir/a:b", "", "dir/", "a:b", ""},
      {"", "", "", "", ""},
  };
  for (const SplitCase& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(path_Node(c.name), "");
    EXPECT_EQ(path_Drive(c.name), c.drive);
    EXPECT_EQ(path_Directory(c.name), c.directory);
    EXPECT_EQ(path_Name(c.name), c.base);
    EXPECT_EQ(path_Extension(c.name), c.extension);
    EXPECT_EQ(path_NameAndExtension(c.name), std::string(c.base) + c.extension);
  }
}

// The code bytes of a character outside Latin-1 (ESC and two bytes, here
// those of '/', '\\', ':' and '.') are no separator, drive or extension.
TEST(PathParts, EscapesAreCharactersNotSeparators) {
  for (const std::string c : {"\x1B\x04\x2F", "\x1B\x5C\x71", "\x1B\x04\x3A", "\x1B\x04\x2E", "\x1B\x2F\x2E"}) {
    const std::string name = "/a" + c + "/" + c + "b" + c + ".x" + c;
    const PathParts p = path_Split(name);
    EXPECT_EQ(p.drive_len, 0u);
    EXPECT_EQ(path_Directory(name), "/a" + c + "/");
    EXPECT_EQ(path_Name(name), c + "b" + c);
    EXPECT_EQ(path_Extension(name), ".x" + c);
    // Only the middle backslash may change: some escapes hold the bytes 0x2F or 0x5C, which a
    // plain byte replacement would damage.
    std::string slashes = c + "\\" + c;
    EXPECT_EQ(path_ToSlashes(slashes), c + "/" + c);
    EXPECT_EQ(path_ToBackslashes(slashes), c + "\\" + c);
  }
}

TEST(PathParts, JoinsWithExactlyOneSeparator) {
  EXPECT_EQ(path_Join("/a", "b"), "/a/b");
  EXPECT_EQ(path_Join("/a/", "b"), "/a/b");
  EXPECT_EQ(path_Join("c:\\a\\", "b"), "c:\\a\\b");
  EXPECT_EQ(path_JoinDir("/a", "b"), "/a/b/");
  EXPECT_EQ(path_JoinDir("/a/", "b"), "/a/b/");
  EXPECT_EQ(path_Cut83("verylongname.text"), "verylongname.text");
}

}  // namespace
