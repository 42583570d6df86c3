// The mark a temporary file beside another bears from its birth: the file
// made under a name bears the mark of that name; the file it becomes under
// another name, a user's file of the same shape, and a temporary file with
// an extension bear none. An account that makes a file to end read-only
// marks it all the same.
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "base/sys/files/file_replace.h"
#include "base/sys/files/temp_names.h"
#include "base/sys/file_tests.h"
#include "sys_test_util.h"

namespace {

class TemporaryMarks : public systest::TempDirTest {
 protected:
  void SetUp() override {
    systest::TempDirTest::SetUp();
    const std::string probe = Path("probe");
    WriteRaw(probe, "");
    if (::setxattr(probe.c_str(), "user.probe", "1", 1, 0) != 0) GTEST_SKIP() << "no user attributes in /tmp";
    ::unlink(probe.c_str());
  }
  bool Marked(const std::string& path) const { return sys_IsMarkedTemporary(path); }
};

TEST_F(TemporaryMarks, OnlyTheFileUnderTheNameItWasMadeUnderBearsItsMark) {
  UniqueFd fd;
  std::string made_native;
  const std::string made = rafcc_CreateTempFile(fd, dir_, "doc.txt", "", &made_native);
  ASSERT_FALSE(made.empty());
  fd.reset();
  EXPECT_TRUE(Marked(made_native)) << made;

  // The same file under another name: moved by a user, or the target a
  // replacement renamed its temporary file to.
  const std::string moved = Path("doc.txt_" + std::to_string(::getpid()) + ".1");
  ASSERT_EQ(std::rename(made_native.c_str(), moved.c_str()), 0);
  EXPECT_FALSE(Marked(moved));
  FileReplacement replacement;
  const std::string target = Path("report_" + std::to_string(::getpid()) + ".1");
  ASSERT_EQ(replacement.Open(target), 0);
  ASSERT_EQ(replacement.Commit(), 0);
  EXPECT_FALSE(Marked(target));

  // A user's file of the shape, and a temporary file with an extension
  // (which no later run reads as one beside another).
  const std::string users = Path("notes_" + std::to_string(::getpid()) + ".4");
  WriteRaw(users, "mine");
  EXPECT_FALSE(Marked(users));
  UniqueFd with_extension;
  std::string extension_native;
  ASSERT_FALSE(rafcc_CreateTempFile(with_extension, dir_, "doc", "tmp", &extension_native).empty());
  EXPECT_FALSE(Marked(extension_native));
  // A link to a marked file is no marked file.
  UniqueFd again;
  std::string again_native;
  ASSERT_FALSE(rafcc_CreateTempFile(again, dir_, "cil.cil", "", &again_native).empty());
  const std::string link = Path("cil.cil_" + std::to_string(::getpid()) + ".2");
  ASSERT_EQ(::symlink(again_native.c_str(), link.c_str()), 0);
  EXPECT_TRUE(Marked(again_native));
  EXPECT_FALSE(Marked(link));
}

// As the account 65534, whose file made read-only it may no longer write:
// the file is marked, and ends with the mode asked.
TEST_F(TemporaryMarks, AFileMadeReadOnlyByAnAccountIsMarkedAndKeepsItsMode) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to become the account 65534";
  const std::string folder = Path("nobody");
  ASSERT_EQ(::mkdir(folder.c_str(), 0755), 0);
  ASSERT_EQ(::chown(folder.c_str(), 65534, 65534), 0);
  const std::string result = Path("result");
  const pid_t child = ::fork();
  if (child == 0) {
    if (::setresgid(65534, 65534, 65534) != 0 || ::setresuid(65534, 65534, 65534) != 0) ::_exit(3);
    ::umask(022);
    UniqueFd fd;
    std::string native;
    if (rafcc_CreateTempFile(fd, folder, "report.1", "", &native, false, 0444).empty()) ::_exit(4);
    struct stat status {};
    if (::fstat(fd.get(), &status) != 0 || (status.st_mode & 07777) != 0444) ::_exit(5);
    ::_exit(sys_IsMarkedTemporary(native) ? 0 : 6);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << "3: no account, 4: not made, 5: another mode, 6: not marked";
}

}  // namespace
