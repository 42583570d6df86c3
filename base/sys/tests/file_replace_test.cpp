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
