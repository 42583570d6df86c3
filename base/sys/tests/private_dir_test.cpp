// The process's private directory and exact reads: copies handed to other
// programs live where no one else can reach them and go with the process;
// a file that shrank is not read as if it had not.
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "base/sys/files/file_ops.h"
#include "base/sys/files/private_dir.h"
#include "base/sys/files/random_file.h"
#include "sys_test_util.h"

namespace {

namespace fs = std::filesystem;
using systest::Reports;
using PrivateDirTest = systest::TempDirTest;

TEST_F(PrivateDirTest, ADirectoryOfItsOwnThatOnlyThisUserCanEnter) {
  std::string dir = sys_PrivateDir();
  ASSERT_FALSE(dir.empty());
  struct stat st;
  ASSERT_EQ(::lstat(dir.c_str(), &st), 0);
  EXPECT_TRUE(S_ISDIR(st.st_mode));
  EXPECT_EQ(st.st_mode & 07777, 0700u);
  EXPECT_EQ(sys_PrivateDir(), dir) << "a second call made another directory";
  // A link planted in the shared directory under a copy's name stays as it was.
  std::string shared = Path("intro.txt");
  std::string victim = Path("victim");
  WriteRaw(victim, "keep me");
  ASSERT_EQ(::symlink(victim.c_str(), shared.c_str()), 0);
  std::string source = Path("source");
  WriteRaw(source, "document");
  ASSERT_EQ(rafcc_CopyFile(source, dir + "/intro.txt"), 1);
  EXPECT_EQ(ReadRaw(dir + "/intro.txt"), "document");
  EXPECT_EQ(ReadRaw(victim), "keep me");
  sys_RemovePrivateDir();
  EXPECT_FALSE(fs::exists(dir));
  EXPECT_TRUE(fs::is_symlink(shared));
  std::string again = sys_PrivateDir();
  EXPECT_NE(again, "");
  EXPECT_NE(again, dir);
  sys_RemovePrivateDir();
}

TEST_F(PrivateDirTest, ItGoesWhenTheProcessExits) {
  std::string out = systest::RunProbe(false, {"private"});
  size_t at = out.find("dir: ");
  ASSERT_NE(at, std::string::npos) << out;
  std::string dir = out.substr(at + 5, out.find('\n', at) - at - 5);
  EXPECT_NE(out.find("result: 0"), std::string::npos) << out;
  EXPECT_FALSE(fs::exists(dir)) << dir << " was left behind";
}

TEST_F(PrivateDirTest, AFileThatShrankFailsInsteadOfGivingZeros) {
  std::string path = Path("shrinking");
  WriteRaw(path, "0123456789");
  std::vector<unsigned char> bytes;
  ASSERT_EQ(rafcc_ReadFileExactly(path, 10, bytes), 0);
  EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "0123456789");
  // The size was taken before the file was cut.
  WriteRaw(path, "0123");
  Reports reports;
  EXPECT_EQ(rafcc_ReadFileExactly(path, 10, bytes), -1);
  EXPECT_TRUE(bytes.empty());
  ASSERT_EQ(reports.texts.size(), 1u);
  EXPECT_EQ(reports.texts[0], "8 rafcc_ReadFileExactly: " + path + ": only 4 of 10 bytes could be read");
  EXPECT_EQ(rafcc_ReadFileExactly(Path("missing"), 3, bytes), -1);
}

}  // namespace
