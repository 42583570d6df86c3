/*
 * Checks reading, writing, appending, backups and exclusive creation through the rafcc calls on
 * real files in a temporary directory. The calls answer 0 for success and -1 for a failure; -2
 * means the end of the file from rafcc_Read and an existing name from an exclusive rafcc_Open. A
 * test that cares about messages declares a Reports object before the call and looks at its texts
 * afterwards, since some failures are reported and others are left to the caller.
 */
#include "base/sys/files/file_io.h"

#include "base/sys/tests/sys_test_util.h"

namespace {

using systest::Reports;
using FileIo = systest::TempDirTest;

// The four numbers of rafcc_Open ask in turn for exclusive creation, writing, appending and a
// backup; all zero opens for reading. A failed open gives its own code back, and the result of
// closing counts as well, so an error that shows only then is not lost.
int WriteLines(const std::string& name, std::initializer_list<std::string> lines, int backup) {
  SysFile file;
  int result = rafcc_Open(file, name, 0, 1, 0, backup);
  if (result != 0) return result;
  for (const std::string& line : lines) {
    if (rafcc_Write(file, line) != 0) return -1;
  }
  return rafcc_Close(file);
}

TEST_F(FileIo, WriteWithBackupCopiesTheOldFileToItsBakName) {
  struct Case {
    std::string name;    // file written, relative to the directory
    std::string backup;  // where its old content must be afterwards
  };
  // Only what follows the last dot of the file's own name gives way to BAK, so two.dots.txt
  // becomes two.dots.BAK.
  const Case cases[] = {
      {"cil.cil", "cil.BAK"},
      {"noext", "noext.BAK"},
      {"d.x/noext", "d.x/noext.BAK"},  // a dot in a directory is no extension
      {"d.x/two.dots.txt", "d.x/two.dots.BAK"},
  };
  std::filesystem::create_directory(Path("d.x"));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WriteRaw(Path(c.name), "old\r\n");
    Reports reports;
    ASSERT_EQ(WriteLines(Path(c.name), {"new"}, 1), 0);
    EXPECT_EQ(ReadRaw(Path(c.backup)), "old\r\n");
    EXPECT_EQ(ReadRaw(Path(c.name)), "new\r\n");
    EXPECT_TRUE(reports.texts.empty());
  }
}

// A backup never replaces another file's: a user's own a.BAK stays (also a
// write-protected one), and a.txt and a.md, which share the name, each keep
// their own. Only the file's own earlier backup is replaced, write-protected
// or not, so a second write leaves one.
TEST_F(FileIo, WriteWithBackupReplacesOnlyTheFilesOwnEarlierBackup) {
  WriteRaw(Path("a.BAK"), "the user's own");
  ::chmod(Path("a.BAK").c_str(), 0444);
  WriteRaw(Path("a.txt"), "a.txt first");
  WriteRaw(Path("a.md"), "a.md first");
  // The user's file holds a.BAK, so the copy of a.txt goes to a.1.BAK; a.md then finds both names
  // taken by others and gets a.2.BAK.
  ASSERT_EQ(WriteLines(Path("a.txt"), {"a.txt second"}, 1), 0);
  ASSERT_EQ(WriteLines(Path("a.md"), {"a.md second"}, 1), 0);
  EXPECT_EQ(ReadRaw(Path("a.BAK")), "the user's own");
  EXPECT_EQ(ReadRaw(Path("a.1.BAK")), "a.txt first");
  EXPECT_EQ(ReadRaw(Path("a.2.BAK")), "a.md first");

  ::chmod(Path("a.1.BAK").c_str(), 0444);
  // The backup must go to a.1.BAK again although that file is now read-only; taking the next free
  // name instead would leave an a.3.BAK.
  ASSERT_EQ(WriteLines(Path("a.txt"), {"a.txt third"}, 1), 0);
  EXPECT_EQ(ReadRaw(Path("a.1.BAK")), "a.txt second\r\n");
  EXPECT_FALSE(RawExists(Path("a.3.BAK")));
  EXPECT_EQ(ReadRaw(Path("a.BAK")), "the user's own");
  EXPECT_EQ(ReadRaw(Path("a.2.BAK")), "a.md first");
}

TEST_F(FileIo, WriteWithoutBackupOrOfANewFileMakesNoBackup) {
  // A backup is asked for here, but a file that did not exist has no old content to keep.
  ASSERT_EQ(WriteLines(Path("new.txt"), {"x"}, 1), 0);
  WriteRaw(Path("old.txt"), "old");
  ASSERT_EQ(WriteLines(Path("old.txt"), {"y"}, 0), 0);
  EXPECT_FALSE(RawExists(Path("new.BAK")));
  EXPECT_FALSE(RawExists(Path("old.BAK")));
}

TEST_F(FileIo, ReadGivesLinesWithoutTheirEndsThenTheEnd) {
  std::string longline(305, 'x');
  // One line feed and at most one carriage return before it are taken off, so "three" keeps the
  // first of its two. An empty line is still a line, the 305 characters come back in one piece,
  // and the last line counts without an end.
  WriteRaw(Path("lines"), "one\r\ntwo\nthree\r\r\n\r\n" + longline + "\nlast");
  SysFile file;
  ASSERT_EQ(rafcc_Open(file, Path("lines"), 0, 0, 0, 0), 0);
  std::vector<std::string> lines;
  std::string line;
  int result;
  while ((result = rafcc_Read(file, line)) == 0) lines.push_back(line);
  EXPECT_EQ(result, -2);
  EXPECT_EQ(lines, (std::vector<std::string>{"one", "two", "three\r", "", longline, "last"}));
  EXPECT_EQ(rafcc_Close(file), 0);
}

TEST_F(FileIo, ExclusiveCreateOfAnExistingFileAnswersMinusTwoWithoutReport) {
  Reports reports;
  SysFile file;
  EXPECT_EQ(rafcc_Open(file, Path("lock"), 1, 0, 0, 0), 0);
  EXPECT_EQ(rafcc_Close(file), 0);
  SysFile second;
  EXPECT_EQ(rafcc_Open(second, Path("lock"), 1, 0, 0, 0), -2);
  // A link planted under the name is not followed.
  ::symlink(Path("elsewhere").c_str(), Path("planted").c_str());
  // The link's target does not exist, so following the link would create "elsewhere" and seem to
  // succeed.
  EXPECT_EQ(rafcc_Open(second, Path("planted"), 1, 0, 0, 0), -2);
  EXPECT_FALSE(RawExists(Path("elsewhere")));
  // A missing directory answers -1, so a caller can tell a name already taken from one that cannot
  // be made.
  EXPECT_EQ(rafcc_Open(second, Path("nodir/lock"), 1, 0, 0, 0), -1);
  EXPECT_TRUE(reports.texts.empty());
}

TEST_F(FileIo, FailuresAreReportedWithTheSystemText) {
  WriteRaw(Path("ro.txt"), "keep");
  ::chmod(Path("ro.txt").c_str(), 0444);
  struct Case {
    int write, append;
    std::string name, report;
  };
  // Without write or append the file is opened for reading. Appending does not create a missing
  // file.
  const Case cases[] = {
      {0, 0, "missing", "8 Open file: " + Path("missing") + ": No such file or directory"},
      {0, 1, "missing", "8 Open append: " + Path("missing") + ": No such file or directory"},
      {1, 0, "nodir/x", "8 Open create: " + Path("nodir/x") + ": No such file or directory"},
      // Write protection holds for root as well.
      {1, 0, "ro.txt", "8 Open create: " + Path("ro.txt") + ": Permission denied"},
      {0, 1, "ro.txt", "8 Open append: " + Path("ro.txt") + ": Permission denied"},
  };
  for (const Case& c : cases) {
    // A fresh Reports for each case keeps the report of one from counting in the next.
    Reports reports;
    SysFile file;
    EXPECT_EQ(rafcc_Open(file, Path(c.name), 0, c.write, c.append, 0), -1);
    EXPECT_EQ(reports.texts, std::vector<std::string>{c.report});
  }
  // The refused opens must not have emptied the file either.
  EXPECT_EQ(ReadRaw(Path("ro.txt")), "keep");
}

TEST_F(FileIo, OpenReadLeavesTheMessageToTheCaller) {
  Reports reports;
  SysFile file;
  std::string message;
  // Starting from -1 shows that the call sets the value itself, to 1 for a missing file and to 0
  // on success. The message names the path without its trailing dot.
  int not_found = -1;
  EXPECT_EQ(rafcc_OpenRead(file, Path("missing."), message, not_found), -1);
  EXPECT_EQ(not_found, 1);
  EXPECT_EQ(message, "Open file: " + Path("missing") + ": No such file or directory");
  WriteRaw(Path("there"), "x");
  EXPECT_EQ(rafcc_OpenRead(file, Path("there"), message, not_found), 0);
  EXPECT_EQ(not_found, 0);
  EXPECT_TRUE(reports.texts.empty());
}

TEST_F(FileIo, AppendAddsLinesAndSeekRewinds) {
  WriteRaw(Path("log"), "a\r\n");
  SysFile file;
  ASSERT_EQ(rafcc_Open(file, Path("log"), 0, 0, 1, 0), 0);
  ASSERT_EQ(rafcc_Write(file, "b"), 0);
  ASSERT_EQ(rafcc_Close(file), 0);
  EXPECT_EQ(ReadRaw(Path("log")), "a\r\nb\r\n");
  ASSERT_EQ(rafcc_Open(file, Path("log"), 0, 0, 0, 0), 0);
  std::string line;
  ASSERT_EQ(rafcc_Read(file, line), 0);
  // Without the return to the start, the second read would give "b".
  ASSERT_EQ(rafcc_Seek(file, 0), 0);
  ASSERT_EQ(rafcc_Read(file, line), 0);
  EXPECT_EQ(line, "a");
}

}  // namespace
