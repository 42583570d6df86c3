/*
 * Checks the way from a name as typed to a full path: logical names are replaced by their values,
 * missing parts are filled from a default name or the current directory, and mount lines then map
 * the result. Other tests pick parts out of a name and search the levels for a file. The mount
 * table is remembered between calls, so a test writes its mount files before the first lookup or
 * resets the table afterwards. Errors come back through a reference argument, next to a name that
 * is still returned.
 */
#include "base/names/path_names.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "base/names/path_parts.h"
#include "names_fixture.h"

namespace {

using namestest::NamesTest;

TEST_F(NamesTest, ExpandsLogicalNames) {
  Set("DATA", "/srv/data");
  Set("DIRVAR", Dir("proj"));
  Set("PREFIXVAR", "/tmp/pre_");
  Set("DRIVEVAR", "q:");
  // This value ends in a separator already, and the expected name still has only one before
  // "pcmount.cfg".
  Set("ORVA_PROJ", Dir("proj") + "/");
  struct Case {
    std::string name;
    std::string expected;
  };
  const Case cases[] = {
      {"data:x", "data:x"},                        // lower case: not a logical name
      {"c:x", "c:x"},                              // one letter: a drive
      {"UNSET:x", "UNSET:x"},                      // no value: unchanged
      {"DATA:", "/srv/data"},                      // nothing after the name
      {"DATA:/x", "/srv/data/x"},                  // the rest brings the separator
      {"DATA:\\\\x", "/srv/data/x"},               // never two separators
      {"DIRVAR:pcmount.cfg", Dir("proj") + "/pcmount.cfg"},
      {"ORVA_PROJ:pcmount.cfg", Dir("proj") + "/pcmount.cfg"},
      {"PREFIXVAR:x", "/tmp/pre_/x"},              // every value is a directory
      {"DRIVEVAR:x", "q:x"},                       // ... but a drive
      {"/A/B:x", "/A/B:x"},
  };
  for (const Case& c : cases) EXPECT_EQ(path_ExpandLogical(c.name), c.expected) << c.name;
}

TEST_F(NamesTest, FullNamesResolveAgainstDefaultAndCurrentDirectory) {
  // Names without a folder and without a default are completed from here, so the expected texts
  // can be built from Dir("work").
  std::filesystem::current_path(Dir("work"));
  std::string cwd = Dir("work");
  std::string home = Dir("home");
  struct Case {
    const char* name;
    const char* default_name;
    std::string expected;
    int error;
  };
  // Parts missing in the name come from the default: "file" with "/dir/default.cfg" takes the
  // folder and the extension. A name left without an extension gets a closing '.', a folder does
  // not. Climbing above the root, as "..\..\x" does from "/a/", gives error -1 and the name
  // without a folder.
  const Case cases[] = {
      {"..\\b.txt", "/x/y/", "/x/b.txt", 0},
      {"file", "/dir/default.cfg", "/dir/file.cfg", 0},
      {"file", "", cwd + "/file.", 0},
      {"~/notes", "", home + "/notes.", 0},
      {"./x", "", cwd + "/x.", 0},
      {".\\a\\.\\b\\c.txt", "", cwd + "/a/b/c.txt", 0},
      {"/a/b/../c", "", "/a/c.", 0},
      {"/a/b/..", "", "/a/", 0},
      {"..\\..\\x", "/a/", "x.", -1},
      {"/../x", "", "x.", -1},
      {"/a/b/c.tar.gz", "", "/a/b/c.tar.gz", 0},
      {"sub/", "/base/name.ext", "/base/sub/name.ext", 0},
  };
  for (const Case& c : cases) {
    // No case expects 7, so a call that leaves the error unset is noticed, also where 0 is
    // expected.
    int error = 7;
    EXPECT_EQ(path_FullName(c.name, c.default_name, error), c.expected) << c.name;
    EXPECT_EQ(error, c.error) << c.name;
  }
  int error = 0;
  // The short form leaves out the '.' that would mark a missing extension.
  EXPECT_EQ(path_FullShortName("file", "", error), cwd + "/file");
}

// Lock and cil code hand full names on and every layer below asks for the
// full name again: a name that is full already comes back as it is, and one
// that only looks so (a doubled separator, "." or "..", a '\\', a default
// that fills a part) is still made full.
TEST_F(NamesTest, FullNamesOfNamesThatAreFullAlready) {
  struct Case {
    const char* name;
    const char* default_name;
    std::string full;
    std::string full_short;
  };
  // The two forms differ only for "/a/b/c", which has no extension; the dot of "/a/b." was in the
  // name itself and stays in both.
  const Case cases[] = {
      {"/a/b/c.txt", "", "/a/b/c.txt", "/a/b/c.txt"},
      {"/a/b/c", "", "/a/b/c.", "/a/b/c"},
      {"/a/b.", "", "/a/b.", "/a/b."},
      {"/a/.b", "", "/a/.b", "/a/.b"},
      {"/a/b/", "", "/a/b/", "/a/b/"},
      {"/", "", "/", "/"},
      {"/a b/c:d.e", "", "/a b/c:d.e", "/a b/c:d.e"},
      {"/a//b/c.txt", "", "/a/b/c.txt", "/a/b/c.txt"},
      {"/a/./b.txt", "", "/a/b.txt", "/a/b.txt"},
      {"/a/b/../c.txt", "", "/a/c.txt", "/a/c.txt"},
      {"/a/b/.", "", "/a/b/", "/a/b/"},
      {"/a/b/..", "", "/a/", "/a/"},
      {"\\a\\b.txt", "", "/a/b.txt", "/a/b.txt"},
      {"/a/b", "x.txt", "/a/b.txt", "/a/b.txt"},
  };
  for (const Case& c : cases) {
    int error = 7;
    EXPECT_EQ(path_FullName(c.name, c.default_name, error), c.full) << c.name;
    EXPECT_EQ(error, 0) << c.name;
    error = 7;
    EXPECT_EQ(path_FullShortName(c.name, c.default_name, error), c.full_short) << c.name;
    EXPECT_EQ(error, 0) << c.name;
  }
  // A mount line may map a full name: it is mapped however full it is.
  Write("home/mount.cfg", "/usr/proj /srv/proj\n");
  convert_ResetForTests();
  int error = 0;
  EXPECT_EQ(path_FullShortName("/usr/proj/a.c", "", error), "/srv/proj/a.c");
}

// A full name keeps each character outside Latin-1 whole, those whose
// code bytes are '/', '\\', ':' or '.' too (U+042F, U+5C71, U+043A, U+042E).
TEST_F(NamesTest, FullNamesKeepCharactersWhoseCodesHoldSeparatorBytes) {
  // Each character is three bytes, an 0x1B followed by its code with the high byte first. A search
  // byte by byte would take the last byte of the first one, 0x2F, for a '/' and cut the name
  // there.
  for (const std::string c : {"\x1B\x04\x2F", "\x1B\x5C\x71", "\x1B\x04\x3A", "\x1B\x04\x2E"}) {
    int error = 0;
    EXPECT_EQ(path_FullName("/a" + c + "/./b/../" + c + ".t", "", error), "/a" + c + "/" + c + ".t");
    EXPECT_EQ(error, 0);
    // ".pri" is an extension alone, so the folder and the name are taken from the default and only
    // ".txt" is replaced.
    EXPECT_EQ(path_FullName(".pri", "/d" + c + "/" + c + "x" + c + ".txt", error), "/d" + c + "/" + c + "x" + c + ".pri")
        << "the default's folder and name";
    // The last character ends in the byte 0x2E, which must not pass for the closing '.': one is
    // still added.
    EXPECT_EQ(path_FullName("/a/" + c, "", error), "/a/" + c + ".");
  }
}

TEST_F(NamesTest, SelectsPartsOfNamesAndIdentities) {
  EXPECT_EQ(path_SelectParts("(prod;1.0)doc/a.txt;3", 0x80 | 0x100 | 0x10 | 0x20 | 0x40), "(prod;1.0)doc/a.txt;3");
  EXPECT_EQ(path_SelectParts("(prod;1.0)doc/a.txt;3", 0x80), "(prod)");
  // The brackets appear as soon as one of their two parts is asked for, and the ';' comes with the
  // second part: 0x80 alone gives "(prod)", 0x100 gives "(;1.0)".
  EXPECT_EQ(path_SelectParts("(prod;1.0)doc/a.txt;3", 0x100 | 0x10), "(;1.0)doc/a");
  EXPECT_EQ(path_SelectParts("(prod;1.0)doc/a.txt;3", 0x20), ".txt");
  EXPECT_EQ(path_SelectParts("/a/b/c.txt", PATH_DIRECTORY), "/a/b/");
  EXPECT_EQ(path_SelectParts("\\a\\b\\c.txt", PATH_NAME | PATH_EXTENSION), "c.txt");
  Set("DATA", "/srv/data");
  // The logical name is expanded before the parts are chosen, so its value counts as part of the
  // directory.
  EXPECT_EQ(path_SelectParts("DATA:sub/f.c", PATH_DRIVE | PATH_DIRECTORY), "/srv/data/sub/");
}

TEST_F(NamesTest, MountLinesMapFullNames) {
  Write("home/mount.cfg", "/usr/proj /srv/proj\nq: /srv/q\n");
  Set("ORVA_PROJ", Dir("proj"));
  // Maps the same folder as the home file to another place; the home line must win.
  Write("proj/pcmount.cfg", "/usr/proj /wrong/level\n");
  int error = 0;
  EXPECT_EQ(path_FullName("/usr/proj/src/a.c", "", error), "/srv/proj/src/a.c");
  // The drive matches in either case, and the backslashes become '/' in the mapped name.
  EXPECT_EQ(path_FullName("Q:\\docs\\a.txt", "", error), "/srv/q/docs/a.txt");
  // Two pairs come from home and one from the project: the pair that loses is kept in the table
  // too.
  EXPECT_EQ(convert_Global().Pairs().size(), 3u);
}

TEST_F(NamesTest, MountFileWithCircularLinesWarns) {
  // Each line leads to the other, so following them would never end.
  Write("home/mount.cfg", "AA: BB:\nBB: AA:\n");
  namestest::Reports reports;
  int error = 0;
  // The result does not matter here; the lookup is made only so that the mount file gets read.
  path_FullName("AA:x", "", error);
  EXPECT_TRUE(reports.Has("4 ")) << testing::PrintToString(reports.texts);
  EXPECT_TRUE(reports.Has("Circular references in convert file.")) << testing::PrintToString(reports.texts);
}

TEST_F(NamesTest, FindFilePrefersHomeThenProjectCompanyRoot) {
  Set("ORVA_PROJ", Dir("proj"));
  Set("ORVA_COMPANY", Dir("company"));
  Set("KIVRASTO_ROOT", Dir("root"));
  Write("root/svx/kivrasto.svx", "root");
  // Each step adds a copy one level higher while the lower ones stay, so the new copy must win
  // over all of them. Only the root is searched in the "svx" folder; the other levels hold the
  // file directly.
  EXPECT_EQ(path_FindFile("kivrasto.svx", "KIVRASTO_ROOT", "svx"), Dir("root") + "/svx/kivrasto.svx");
  Write("company/kivrasto.svx", "company");
  EXPECT_EQ(path_FindFile("kivrasto.svx", "KIVRASTO_ROOT", "svx"), Dir("company") + "/kivrasto.svx");
  Write("proj/kivrasto.svx", "project");
  EXPECT_EQ(path_FindFile("kivrasto.svx", "KIVRASTO_ROOT", "svx"), Dir("proj") + "/kivrasto.svx");
  Write("home/kivrasto.svx", "home");
  EXPECT_EQ(path_FindFile("kivrasto.svx", "KIVRASTO_ROOT", "svx"), Dir("home") + "/kivrasto.svx");
  EXPECT_EQ(path_FindFile("missing.svx", "KIVRASTO_ROOT", "svx"), "");
}

}  // namespace
