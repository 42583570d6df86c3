#include "base/sys/sys_path.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>

#include "base/sys/check_round.h"
#include "base/sys/dir_index.h"
#include "base/sys/dir_lift.h"
#include "base/sys/files/file_io.h"
#include "base/sys/files/file_ops.h"
#include "base/sys/file_tests.h"
#include "base/sys/tests/sys_test_util.h"
#include "base/text/wstring.h"

namespace {

using SysPath = systest::TempDirTest;

TEST_F(SysPath, SeparatorsAndTrailingDots) {
  sys_SetNamesUtf8(false);
  const std::pair<std::string, std::string> cases[] = {
      {"a\\b\\c", "a/b/c"},     {"\\srv\\p\\", "/srv/p/"}, {"dir./name..", "dir/name"},
      {"../x/./y", "../x/./y"}, {"a//b", "a/b"},
  };
  for (const auto& [in, out] : cases) EXPECT_EQ(sys_NativePath(in), out) << in;
}

// A name typed with a trailing dot on it or on one of its folders keeps
// its dots on the way to the kernel while it is held, and so does every
// name under such a folder; any other name still loses them, and so does
// the typed one once it is let go.
TEST_F(SysPath, ANameTypedWithATrailingDotKeepsItWhileItIsHeld) {
  struct Case {
    std::string in, spelled;
  };
  const Case cases[] = {
      {"/t/dir./in.", "/t/dir./in."},
      {"\\t\\dir.\\in.", "/t/dir./in."},
      {"/t//dir./in.", "/t/dir./in."},
      {"/t/dir./out.pri", "/t/dir./out.pri"},
      {"/t/dir./in./x.", "/t/dir./in./x"},
      {"/t/dir./other.", "/t/dir./other"},
      {"/t/dir/in.", "/t/dir/in"},
      {"/t/dir./in..", "/t/dir./in"},
      {"t/dir./in.", "t/dir/in"},
      {"/t/caf\xe9./n.", "/t/caf\xe9./n"},
  };
  for (bool utf8 : {false, true}) {
    const bool before = sys_SetNamesUtf8(utf8);
    {
      const SysTypedName typed("/t/dir./in.");
      const SysTypedName escaped("/t/caf\xe9.");
      for (const Case& c : cases) {
        std::string expected = c.spelled;
        if (utf8 && expected.find('\xe9') != std::string::npos) expected.replace(expected.find('\xe9'), 1, "\xc3\xa9");
        EXPECT_EQ(sys_SpelledPath(c.in), expected) << c.in << " utf8 " << utf8;
      }
      EXPECT_EQ(rafcc_TrimmedName("/t/dir./in."), "/t/dir./in.");
      EXPECT_EQ(rafcc_TrimmedName("/t/dir./other."), "/t/dir./other");
    }
    EXPECT_EQ(sys_SpelledPath("/t/dir./in."), "/t/dir/in") << "let go, utf8 " << utf8;
    EXPECT_EQ(rafcc_TrimmedName("/t/dir./in."), "/t/dir./in");
    sys_SetNamesUtf8(before);
  }
}

// Beside "p.txt" the typed "p.txt." is the file with the dot; a typed "q."
// that is not there is not the "q" beside it; a file made under a typed
// "d." is made there, not in the "d" beside it.
TEST_F(SysPath, ATypedTrailingDotNamesExactlyThatFile) {
  WriteRaw(Path("p.txt"), "plain");
  WriteRaw(Path("p.txt."), "dotted");
  WriteRaw(Path("q"), "q");
  std::filesystem::create_directory(Path("d"));
  std::filesystem::create_directory(Path("d."));
  int error = 0;
  // The system's own names: a final dot says "no extension".
  EXPECT_EQ(rafcc_FileSize(Path("p.txt."), error), 5);
  EXPECT_EQ(rafcc_Exists(Path("q.")), 1);
  {
    const SysTypedName p(Path("p.txt."));
    const SysTypedName q(Path("q."));
    const SysTypedName d(Path("d./new"));
    EXPECT_EQ(rafcc_FileSize(Path("p.txt."), error), 6);
    EXPECT_EQ(rafcc_FileSize(Path("p.txt"), error), 5);
    EXPECT_EQ(rafcc_Exists(Path("q.")), 0);
    struct stat status;
    EXPECT_NE(sys_Stat(Path("q."), status), 0);
    const int fd = sys_Open(Path("d./new"), O_WRONLY | O_CREAT | O_EXCL, 0644);
    ASSERT_GE(fd, 0);
    ::close(fd);
  }
  EXPECT_TRUE(RawExists(Path("d./new")));
  EXPECT_FALSE(RawExists(Path("d/new")));
  EXPECT_EQ(rafcc_FileSize(Path("p.txt."), error), 5);
}

// The spelled form is the name's kernel form before any look-up: the same
// for plain names whether names are UTF-8 or not, and the escapes of the
// system's form turned into their UTF-8 characters only when they are.
TEST_F(SysPath, SpelledFormOfPlainAndEscapedNames) {
  struct Case {
    std::string in, latin, utf8;
  };
  const Case cases[] = {
      {"", "", ""},
      {"/", "/", "/"},
      {"\\", "/", "/"},
      {".", ".", "."},
      {"a", "a", "a"},
      {"/a/b/", "/a/b/", "/a/b/"},
      {"a\\b//c", "a/b/c", "a/b/c"},
      {"dir./name..", "dir/name", "dir/name"},
      {"../x/./y/...", "../x/./y/...", "../x/./y/..."},
      {"/srv/p/wp/cil.ci$", "/srv/p/wp/cil.ci$", "/srv/p/wp/cil.ci$"},
      {"//a", "/a", "/a"},
      {"/a//", "/a/", "/a/"},
      {"a/b./", "a/b/", "a/b/"},
      {"a/./.../", "a/./.../", "a/./.../"},
      {"/a.b/c.", "/a.b/c", "/a.b/c"},
      {"d/caf\xe9.txt", "d/caf\xe9.txt", "d/caf\xc3\xa9.txt"},
      {"d/\x80./x", "d/\x80/x", "d/\xe2\x82\xac/x"},
  };
  for (bool utf8 : {false, true}) {
    const bool before = sys_SetNamesUtf8(utf8);
    for (const Case& c : cases) EXPECT_EQ(sys_SpelledPath(c.in), utf8 ? c.utf8 : c.latin) << c.in << " utf8 " << utf8;
    sys_SetNamesUtf8(before);
  }
}

TEST_F(SysPath, ExistingPathsAreFoundIgnoringCase) {
  std::filesystem::create_directories(Path("Store/rPROD"));
  WriteRaw(Path("Store/rPROD/cil.cil"), "x");
  WriteRaw(Path("Store/Ab"), "upper first");
  WriteRaw(Path("Store/aB"), "lower first");
  const std::pair<std::string, std::string> cases[] = {
      {"store\\rprod\\CIL.CIL", "Store/rPROD/cil.cil"},
      {"STORE/RPROD/new.Txt", "Store/rPROD/new.Txt"},  // a new file keeps its case
      {"store/ab", "Store/Ab"},                        // first in byte order
      {"Store/aB", "Store/aB"},                        // as spelled when it exists
      {"nowhere/Store", "nowhere/Store"},
      {"STORE/rprod/NEW/deeper.txt", "Store/rPROD/NEW/deeper.txt"},  // below a missing directory
      {"store/AB/", "Store/Ab/"},  // a file named with a trailing separator
      {"store/rprod/../ab", "Store/rPROD/../Ab"},
  };
  for (const auto& [in, out] : cases) EXPECT_EQ(sys_NativePath(Path(in)), Path(out)) << in;
  SysFile file;
  ASSERT_EQ(rafcc_Open(file, Path("STORE\\RPROD\\CIL.CIL"), 0, 0, 0, 0), 0);
}

TEST_F(SysPath, AFileMadeJustNowIsFoundInAnotherCase) {
  std::filesystem::create_directory(Path("d"));
  EXPECT_EQ(sys_NativePath(Path("d/NEW.TXT")), Path("d/NEW.TXT"));
  WriteRaw(Path("d/new.txt"), "x");
  EXPECT_EQ(sys_NativePath(Path("d/NEW.TXT")), Path("d/new.txt"));
}

// What a look-up tells besides the name: there as spelled (1), found in
// another case or not known (0), or surely not there, nor in another case
// (-1), which spares the caller asking again.
TEST_F(SysPath, ALookUpSaysWhetherTheNameIsThere) {
  std::filesystem::create_directory(Path("d"));
  WriteRaw(Path("d/Have.txt"), "x");
  struct Case {
    std::string in, out;
    int known;
  };
  const Case cases[] = {
      {"d/Have.txt", "d/Have.txt", 1},   {"d\\Have.txt.", "d/Have.txt", 1}, {"d/HAVE.TXT", "d/Have.txt", 0},
      {"d/new.txt", "d/new.txt", -1},    {"D/new.txt", "d/new.txt", -1},    {"nowhere/new.txt", "nowhere/new.txt", -1},
      {"d/new.txt/", "d/new.txt/", -1},  {"d/..", "d/..", 1},
  };
  for (const Case& c : cases) {
    struct stat status;
    int known = 9;
    EXPECT_EQ(sys_NativePath(Path(c.in), status, known), Path(c.out)) << c.in;
    EXPECT_EQ(known, c.known) << c.in;
  }
  int known = 9;
  EXPECT_EQ(sys_NativePathOfMissing(Path("d/new.txt"), ENOENT, known), Path("d/new.txt"));
  EXPECT_EQ(known, -1);
  EXPECT_EQ(sys_NativePathOfMissing(Path("d/HAVE.txt"), ENOENT, known), Path("d/Have.txt"));
  EXPECT_EQ(known, 0);
}

TEST_F(SysPath, OwnChangesKeepTheIndexWithoutReadingAgain) {
  std::filesystem::create_directory(Path("d"));
  for (const char* name : {"d/Readme.TXT", "d/b.txt", "d/B.txt"}) WriteRaw(Path(name), "x");
  // Listed long after its last change, the index is settled.
  struct timespec settled[2] = {{1000000000, 0}, {1000000000, 0}};
  ASSERT_EQ(::utimensat(AT_FDCWD, Path("d").c_str(), settled, 0), 0);
  EXPECT_EQ(sys_NativePath(Path("d/readme.txt")), Path("d/Readme.TXT"));
  const unsigned long long reads = sys_DirReadCount();
  int error = 0;
  for (const char* name : {"d/c.txt", "d/e.txt"})
    ASSERT_EQ(rafcc_CreateWithLine(Path(name), "x", error), 0) << name;
  ASSERT_EQ(rafcc_RenameFile(Path("d/c.txt"), Path("d/C2.txt"), error), 0);
  std::filesystem::create_directory(Path("d2"));
  ASSERT_EQ(rafcc_MoveNew(Path("d/e.txt"), Path("d/F.txt"), error), 0);
  ASSERT_EQ(rafcc_MoveNew(Path("d/F.txt"), Path("d/Readme.TXT"), error), -2);  // refused: both stay
  ASSERT_EQ(rafcc_CreateWithLine(Path("d/b.txt"), "x", error), -2);
  ASSERT_EQ(rafcc_MakeDir(Path("d/Sub")), 1);
  const std::pair<std::string, std::string> cases[] = {
      {"d/README.txt", "d/Readme.TXT"},
      {"d/b.TXT", "d/B.txt"},  // first in byte order
      {"d/c2.txt", "d/C2.txt"},
      {"d/C.TXT", "d/C.TXT"},  // renamed away: a new name
      {"d/E.txt", "d/E.txt"},
      {"d/f.txt", "d/F.txt"},
      {"d/SUB", "d/Sub"},
  };
  for (const auto& [in, out] : cases) EXPECT_EQ(sys_NativePath(Path(in)), Path(out)) << in;
  EXPECT_EQ(sys_DirReadCount(), reads);
  ASSERT_EQ(rafcc_DeleteFile(Path("d/B.txt"), 0), 0);
  EXPECT_EQ(sys_NativePath(Path("d/B.TXT")), Path("d/b.txt"));
  EXPECT_EQ(sys_DirReadCount(), reads);
  // A name another process makes shows at once.
  WriteRaw(Path("d/Other.txt"), "x");
  EXPECT_EQ(sys_NativePath(Path("d/OTHER.TXT")), Path("d/Other.txt"));
}

// Within one command's round of checks the index is checked once and kept
// by the command's own changes; once the round ends, the directory's time is
// taken and a name made by another process shows again.
TEST_F(SysPath, ARoundOfChecksKeepsTheIndexUntilItEnds) {
  std::filesystem::create_directory(Path("d"));
  WriteRaw(Path("d/Readme.TXT"), "x");
  struct timespec settled[2] = {{1000000000, 0}, {1000000000, 0}};
  ASSERT_EQ(::utimensat(AT_FDCWD, Path("d").c_str(), settled, 0), 0);
  const unsigned long long reads = sys_DirReadCount();
  {
    CheckRound round;
    EXPECT_EQ(sys_NativePath(Path("d/readme.txt")), Path("d/Readme.TXT"));
    int error = 0;
    ASSERT_EQ(rafcc_CreateWithLine(Path("d/Mine.txt"), "x", error), 0);
    ASSERT_EQ(rafcc_RenameFile(Path("d/Mine.txt"), Path("d/Ours.txt"), error), 0);
    EXPECT_EQ(sys_NativePath(Path("d/OURS.TXT")), Path("d/Ours.txt"));
    EXPECT_EQ(sys_NativePath(Path("d/MINE.TXT")), Path("d/MINE.TXT"));
    {
      CheckRound nested;  // a command run by the command
      ASSERT_EQ(rafcc_DeleteFile(Path("d/Ours.txt"), 0), 0);
    }
    EXPECT_EQ(sys_NativePath(Path("d/OURS.TXT")), Path("d/OURS.TXT"));
    EXPECT_EQ(sys_DirReadCount(), reads + 1);
  }
  EXPECT_EQ(sys_NativePath(Path("d/README.TXT")), Path("d/Readme.TXT"));
  EXPECT_EQ(sys_DirReadCount(), reads + 1);
  WriteRaw(Path("d/Other.txt"), "x");
  EXPECT_EQ(sys_NativePath(Path("d/OTHER.TXT")), Path("d/Other.txt"));
}

// On a file system whose times are coarser than the moments between two
// changes, a name made right after a listing leaves the directory's time as
// the listing saw it: a miss in an index listed within that tick asks the
// directory again.
TEST_F(SysPath, ANameMadeInTheTickOfAListingIsFound) {
  std::filesystem::create_directory(Path("d"));
  struct stat before {};
  ASSERT_EQ(::stat(Path("d").c_str(), &before), 0);
  EXPECT_EQ(sys_NativePath(Path("d/X.txt")), Path("d/X.txt"));
  WriteRaw(Path("d/x.txt"), "x");
  struct timespec same_tick[2] = {before.st_atim, before.st_mtim};
  ASSERT_EQ(::utimensat(AT_FDCWD, Path("d").c_str(), same_tick, 0), 0);
  EXPECT_EQ(sys_NativePath(Path("d/X.TXT")), Path("d/x.txt"));
}

TEST_F(SysPath, ASettledDirectoryIsReadAgainWhenItChanges) {
  std::filesystem::create_directory(Path("d"));
  auto age = [&](std::int64_t seconds) {
    struct timespec times[2] = {{seconds, 0}, {seconds, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, Path("d").c_str(), times, 0), 0);
  };
  age(1000000000);
  EXPECT_EQ(sys_NativePath(Path("d/A.txt")), Path("d/A.txt"));
  WriteRaw(Path("d/a.txt"), "x");
  age(1000000100);
  EXPECT_EQ(sys_NativePath(Path("d/A.txt")), Path("d/a.txt"));
}

TEST_F(SysPath, NamesAreLatin1InsideAndUtf8OutsideWhenTheLocaleIsUtf8) {
  sys_SetNamesUtf8(true);
  EXPECT_EQ(sys_ToNativeText("caf\xE9 \x80"), "caf\xC3\xA9 \xE2\x82\xAC");
  EXPECT_EQ(sys_FromNative("caf\xC3\xA9 \xE2\x82\xAC"), "caf\xE9 \x80");
  // No Latin-1 form: an escape of the 8-bit form. Not UTF-8: the byte, in
  // console text.
  EXPECT_EQ(sys_FromNativeText("\xCE\x94 \xFF"), "\x1B\x03\x94 \xFF");
  // A character to recode or an escape anywhere in a longer line, in its
  // first eight bytes, across them or in the rest, is recoded all the same.
  for (std::size_t at = 0; at <= 20; ++at) {
    const std::string head(at, 'a');
    const std::string tail(20 - at, 'b');
    EXPECT_EQ(sys_FromNativeText(head + "\xC3\xA9" + tail), head + "\xE9" + tail) << at;
    EXPECT_EQ(sys_FromNativeText(head + "\x1B" + tail), head + sys_FromNativeText("\x1B") + tail) << at;
    EXPECT_EQ(sys_FromNativeText(head + tail), head + tail) << at;
  }
  SysFile file;
  ASSERT_EQ(rafcc_Open(file, Path("caf\xE9.txt"), 0, 1, 0, 0), 0);
  ASSERT_EQ(rafcc_Close(file), 0);
  EXPECT_TRUE(RawExists(Path("caf\xC3\xA9.txt")));
  EXPECT_EQ(sys_NativePath(Path("CAF\xC9.TXT")), Path("caf\xC3\xA9.txt"));
  std::vector<std::string> names;
  ASSERT_EQ(sys_ReadDir(dir_, names), 0);
  EXPECT_EQ(names, std::vector<std::string>{"caf\xE9.txt"});

  sys_SetNamesUtf8(false);
  EXPECT_EQ(sys_ToNativeText("caf\xE9"), "caf\xE9");
  EXPECT_EQ(sys_FromNative("caf\xC3\xA9"), "caf\xC3\xA9");
}

// Every name the kernel gives comes back out as the same bytes, and two
// names never meet in one: Cyrillic, a character of the system's own
// escape range and one that swaps with it, one beyond 16 bits, ESC, U+0080
// beside the euro sign, and bytes that are not UTF-8.
TEST_F(SysPath, NamesOutsideLatin1TravelLosslessly) {
  sys_SetNamesUtf8(true);
  const std::string names[] = {
      "\xD0\xB6.txt",          // U+0436
      "\xD0\xB7.txt",          // U+0437
      "\xD1\x81.txt",          // U+0441: escape code bytes 0x04 'A'
      "\xD1\xA1.txt",          // U+0461: escape code bytes 0x04 'a'
      "\xEE\x81\x81.txt",      // U+E041
      "\xE6\x89\x81.txt",      // U+6241
      "\xF0\x9F\x98\x80.txt",  // U+1F600
      "esc\x1B.txt",
      "\xC2\x80.txt",          // U+0080
      "\xE2\x82\xAC.txt",      // the euro sign
      "raw\xE9\xFF.txt",       // not UTF-8
      "\xED\xA0\x80.txt",      // a surrogate: not UTF-8 either
      "\xEF\xBF\xBD.txt",      // U+FFFD itself
  };
  for (const std::string& name : names) {
    const std::string inside = sys_FromNative(name);
    EXPECT_EQ(inside.find('?'), std::string::npos) << name;
    EXPECT_EQ(sys_ToNativeText(inside), name) << name;
    WriteRaw(Path(name), name);
  }
  std::vector<std::string> listed;
  ASSERT_EQ(sys_ReadDir(dir_, listed), 0);
  ASSERT_EQ(listed.size(), std::size(names));
  std::sort(listed.begin(), listed.end());
  EXPECT_EQ(std::adjacent_find(listed.begin(), listed.end()), listed.end()) << "two names met";
  for (const std::string& inside : listed) {
    // The listed name opens its own file.
    const std::string native = sys_NativePath(sys_FromNative(dir_) + "/" + inside);
    EXPECT_EQ(ReadRaw(native), native.substr(dir_.size() + 1)) << native;
  }
  // A name that does not exist is never matched to another by the letters
  // inside its escape: U+0441 exists, U+0461 asked for in upper case is new.
  std::filesystem::create_directory(Path("d"));
  WriteRaw(Path("d/\xD1\x81.txt"), "x");
  EXPECT_EQ(sys_NativePath(Path("D/") + sys_FromNative("\xD1\xA1.TXT")), Path("d/\xD1\xA1.TXT"));
  EXPECT_EQ(sys_NativePath(Path("D/") + sys_FromNative("\xD1\x81.TXT")), Path("d/\xD1\x81.txt"));
}

// A name held for a while as 16-bit text (the document layer's names, the
// attribute files') is the same name when it reaches the kernel: a
// character outside Latin-1 never comes back as U+FFFD, which would name
// another file (or none).
TEST_F(SysPath, ANamesSixteenBitCopyIsTheSameName) {
  sys_SetNamesUtf8(true);
  const std::string names[] = {
      "places/\xD0\xA0x",          // U+0420: an escape ending in a blank
      "\xE5\xB1\xB1\xE6\xB0\xB4",  // U+5C71 U+6C34
      "\xC3\xA9 \xC3\xBC",          // Latin-1 with a blank
      "\xE6\x89\x81",              // U+6241, whose code a private-use character takes
      "\xEE\x81\x81",              // U+E041
      "\xF0\x9F\x98\x81",          // U+1F601, a pair of surrogates
      "raw\xE9\xFF",               // not UTF-8
      "\xEF\xBF\xBDx",             // U+FFFD itself
      "\xE2\x82\xAC",              // the euro sign
  };
  for (const std::string& name : names) {
    WString wide;
    wide.AssignEscaped(sys_FromNative(name));
    EXPECT_EQ(sys_ToNativeText(wide.ToEscaped()), name) << name;
    char buffer[64];
    wide.ToEscaped(buffer, sizeof buffer);
    EXPECT_EQ(sys_ToNativeText(buffer), name) << name;
  }
}

// The kernel's name of a name holding characters whose code bytes are
// '/', '\\' or '.' (Я U+042F, 山 U+5C71, Ю U+042E at the end): one component
// each, no trailing dot taken off a code byte. The same names in UTF-8
// whatever the locale, and a byte that came as no UTF-8 as itself.
TEST_F(SysPath, CodeBytesOfEscapesAreNoSeparatorsOrDots) {
  sys_SetNamesUtf8(true);
  const std::string names[] = {"\xD0\xAF", "\xE5\xB1\xB1", "a\xD0\xAE", "\xF0\x9F\x90\xAF"};
  for (const std::string& utf8 : names) {
    const std::string inside = sys_FromUtf8Name(utf8);
    EXPECT_EQ(sys_SpelledPath("/x/" + inside + "/" + inside), "/x/" + utf8 + "/" + utf8) << utf8;
    EXPECT_EQ(rafcc_TrimmedName("/x/" + inside), "/x/" + inside) << utf8;
    EXPECT_EQ(rafcc_StripSeparator("/x/" + inside), "/x/" + inside) << utf8;
    EXPECT_EQ(rafcc_TrimmedName("/x/" + inside + "/"), "/x/" + inside) << utf8;
    EXPECT_EQ(sys_DirectoryOf("/x/" + inside + "/" + inside), "/x/" + inside) << utf8;
  }
  sys_SetNamesUtf8(false);
  unsigned alone = 1;
  EXPECT_EQ(sys_ToUtf8Name(sys_FromUtf8Name("\xD0\xAF\xE9 \xF0\x9F\x90\xAF"), &alone), "\xD0\xAF\xE9 \xF0\x9F\x90\xAF");
  EXPECT_EQ(alone, 0u);
  EXPECT_EQ(sys_ToUtf8Name("caf\xE9\x80"), "caf\xC3\xA9\xE2\x82\xAC") << "Latin-1, 0x80 the euro sign";
  EXPECT_EQ(sys_ToUtf8Name(std::string("\x1B\xD8\x3D", 3), &alone), "\xED\xA0\xBD");
  EXPECT_EQ(alone, 0xD83Du) << "half of a pair alone";
}

// Under a locale whose names are not UTF-8 every byte of a name is a byte
// of the name: an ESC byte (alone, before a separator, before two letters)
// is not taken for the escape of a character, and the name comes back from
// the kernel and goes out again as the same bytes. Bytes above ASCII stay
// themselves, UTF-8 or not.
TEST_F(SysPath, UnderALocaleThatIsNotUtf8EveryByteOfANameIsItself) {
  sys_SetNamesUtf8(false);
  const std::string names[] = {"a\x1B" "b.txt", "\x1B", "e\x1B\x04" "A", "\xC3\xA9\x1B" "A", "caf\xE9"};
  for (const std::string& name : names) {
    const std::string inside = sys_FromNative(name);
    EXPECT_EQ(sys_ToNativeText(inside), name);
    EXPECT_EQ(sys_NativePath(Path(inside)), Path(name));
    WriteRaw(Path(name), name);
  }
  std::vector<std::string> listed;
  ASSERT_EQ(sys_ReadDir(dir_, listed), 0);
  ASSERT_EQ(listed.size(), std::size(names));
  for (const std::string& inside : listed) {
    const std::string native = sys_NativePath(Path(inside));
    EXPECT_EQ(ReadRaw(native), native.substr(dir_.size() + 1)) << native;
  }
  // An ESC byte before a separator leaves the separator one: the file is
  // in the folder whose name ends with ESC.
  std::filesystem::create_directory(Path("d\x1B"));
  WriteRaw(Path("d\x1B/x.txt"), "inside");
  const std::string inside = sys_FromNative(Path("d\x1B/x.txt"));
  EXPECT_EQ(sys_DirectoryOf(inside), sys_FromNative(Path("d\x1B")));
  EXPECT_EQ(ReadRaw(sys_NativePath(inside)), "inside");
  // Names without ESC are the same text in both forms.
  EXPECT_EQ(sys_FromNative("plain\xC3\xA9"), "plain\xC3\xA9");
}

TEST_F(SysPath, CurrentDirectory) {
  std::string cwd = sys_CurrentDir();
  ASSERT_FALSE(cwd.empty());
  EXPECT_EQ(cwd.front(), '/');
}

// An open that makes nothing tries the name as spelled first; what it then
// opens is what the look-up would have given.
TEST_F(SysPath, OpensFindTheFileAsTheLookUpWould) {
  std::filesystem::create_directory(Path("d"));
  WriteRaw(Path("d/Readme.TXT"), "readme");
  WriteRaw(Path("d/readme.txt"), "as spelled");
  WriteRaw(Path("d/Other.txt"), "other");
  std::filesystem::create_symlink("nowhere", Path("d/Dangling"));
  std::filesystem::create_symlink("Other.txt", Path("d/Link"));
  struct Case {
    const char* name;
    int flags;
    const char* content;  // nullptr: the open fails with `error`
    int error;
  } const cases[] = {
      {"d/readme.txt", O_RDONLY, "as spelled", 0},
      {"d/README.TXT", O_RDONLY, "readme", 0},  // first in byte order
      {"D/other.TXT", O_RDONLY | O_NOFOLLOW, "other", 0},
      {"d/missing", O_RDONLY, nullptr, ENOENT},
      {"d/MISSING", O_RDONLY | O_NOFOLLOW, nullptr, ENOENT},
      {"d/dangling", O_RDONLY, nullptr, ENOENT},  // the link as spelled is there: not another file
      {"d/Dangling", O_RDONLY | O_NOFOLLOW, nullptr, ELOOP},
      {"d/LINK", O_RDONLY, "other", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    errno = 0;
    const int fd = sys_Open(Path(c.name), c.flags, 0);
    if (!c.content) {
      EXPECT_EQ(fd, -1);
      EXPECT_EQ(errno, c.error);
      continue;
    }
    ASSERT_GE(fd, 0);
    char buffer[32] = {};
    const ssize_t got = ::read(fd, buffer, sizeof buffer - 1);
    ::close(fd);
    EXPECT_EQ(std::string(buffer, got > 0 ? static_cast<size_t>(got) : 0), c.content);
  }
}

}  // namespace
