#include "base/sys/file_replace.h"

#include "base/sys/client_env.h"
#include "base/sys/tests/sys_test_util.h"

namespace {

using Replacement = systest::TempDirTest;

std::vector<std::string> Names(const std::string& dir) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(dir)) names.push_back(entry.path().filename());
  std::sort(names.begin(), names.end());
  return names;
}

TEST_F(Replacement, CommitPutsTheNewContentInPlaceWithTheOldMode) {
  WriteRaw(Path("cil.cil"), "old\r\n");
  ::chmod(Path("cil.cil").c_str(), 0444);
  FileReplacement replacement;
  ASSERT_EQ(replacement.Open(Path("cil.cil")), 0);
  ASSERT_EQ(rafcc_Write(replacement.File(), "new"), 0);
  // Until the commit the target is untouched.
  EXPECT_EQ(ReadRaw(Path("cil.cil")), "old\r\n");
  // The temporary file's name carries the process id.
  EXPECT_EQ(Names(dir_), (std::vector<std::string>{"cil.cil", "cil.cil_" + std::to_string(::getpid()) + ".0"}));
  ASSERT_EQ(replacement.Commit(), 0);
  EXPECT_EQ(ReadRaw(Path("cil.cil")), "new\r\n");
  EXPECT_EQ(Mode(Path("cil.cil")), 0444u);
  EXPECT_EQ(Names(dir_), std::vector<std::string>{"cil.cil"});
}

TEST_F(Replacement, ANewTargetGetsTheModeOfANewFile) {
  const int mask = sys_SetUmask(022);
  {
    FileReplacement replacement;
    ASSERT_EQ(replacement.Open(Path("new.txt")), 0);
    ASSERT_EQ(replacement.Commit(), 0);
  }
  sys_SetUmask(mask);
  EXPECT_EQ(Mode(Path("new.txt")), 0644u);
}

// The target is looked up once, at Open: a name that exists in another case
// is the file replaced, and its mode goes over to the new content.
TEST_F(Replacement, ATargetInAnotherCaseIsReplacedWithItsMode) {
  WriteRaw(Path("CIL.CIL"), "old\r\n");
  ::chmod(Path("CIL.CIL").c_str(), 0640);
  FileReplacement replacement;
  ASSERT_EQ(replacement.Open(Path("cil.cil")), 0);
  ASSERT_EQ(rafcc_Write(replacement.File(), "new"), 0);
  ASSERT_EQ(replacement.Commit(), 0);
  EXPECT_EQ(Names(dir_), std::vector<std::string>{"CIL.CIL"});
  EXPECT_EQ(ReadRaw(Path("CIL.CIL")), "new\r\n");
  EXPECT_EQ(Mode(Path("CIL.CIL")), 0640u);
}

// A set mode and set times hold for the new content whether a file (a
// write-protected one too) was there or not.
TEST_F(Replacement, ASetModeAndSetTimesHoldWhateverWasThere) {
  WriteRaw(Path("old"), "old");
  ::chmod(Path("old").c_str(), 0444);
  for (const std::string name : {"old", "new"}) {
    FileReplacement replacement;
    replacement.SetMode(0400);
    replacement.SetTimes(timespec{0, UTIME_OMIT}, timespec{1500000000, 0});
    ASSERT_EQ(replacement.Open(Path(name)), 0);
    ASSERT_EQ(rafcc_Write(replacement.File(), "text"), 0);
    ASSERT_EQ(replacement.Commit(), 0);
    EXPECT_EQ(ReadRaw(Path(name)), "text\r\n") << name;
    EXPECT_EQ(Mode(Path(name)), 0400u) << name;
    struct stat status {};
    ASSERT_EQ(::stat(Path(name).c_str(), &status), 0);
    EXPECT_EQ(status.st_mtim.tv_sec, 1500000000) << name;
    EXPECT_EQ(status.st_mtim.tv_nsec, 0) << name;
  }
  EXPECT_EQ(Names(dir_), (std::vector<std::string>{"new", "old"}));
}

TEST_F(Replacement, WithoutCommitNothingChanges) {
  WriteRaw(Path("keep"), "old");
  {
    FileReplacement replacement;
    ASSERT_EQ(replacement.Open(Path("keep")), 0);
    ASSERT_EQ(rafcc_Write(replacement.File(), "half"), 0);
  }
  EXPECT_EQ(ReadRaw(Path("keep")), "old");
  EXPECT_EQ(Names(dir_), std::vector<std::string>{"keep"});
}

TEST_F(Replacement, AMissingDirectoryIsReported) {
  systest::Reports reports;
  FileReplacement replacement;
  EXPECT_EQ(replacement.Open(Path("none/x")), -1);
  EXPECT_EQ(reports.texts, std::vector<std::string>{"8 Create temporary file: " + Path("none/x_" + std::to_string(::getpid()) + ".0") +
                                                    ": No such file or directory"});
}

}  // namespace
