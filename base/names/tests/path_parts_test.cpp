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

TEST(PathParts, JoinsWithExactlyOneSeparator) {
  EXPECT_EQ(path_Join("/a", "b"), "/a/b");
  EXPECT_EQ(path_Join("/a/", "b"), "/a/b");
  EXPECT_EQ(path_Join("c:\\a\\", "b"), "c:\\a\\b");
  EXPECT_EQ(path_JoinDir("/a", "b"), "/a/b/");
  EXPECT_EQ(path_JoinDir("/a/", "b"), "/a/b/");
  EXPECT_EQ(path_Cut83("verylongname.text"), "verylongname.text");
}

}  // namespace
