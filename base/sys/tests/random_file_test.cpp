// Random-access files: opening with trimmed names, writes into existing
// contents, reads past the end, short writes and seek failures, and the
// process settings of the graphical client.
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include "base/sys/env/client_env.h"
#include "base/sys/files/random_file.h"
#include "base/sys/files/temp_names.h"
#include "sys_test_util.h"

namespace {

using systest::Reports;
using RandomFileTest = systest::TempDirTest;

TEST_F(RandomFileTest, WritingKeepsWhatTheFileHeldBeyondTheWrite) {
  WriteRaw(Path("data.bin"), "0123456789");
  Reports reports;
  std::FILE* f = nullptr;
  ASSERT_EQ(rafcc_OpenRandomFile(Path("data.bin."), 0, f), 0) << "a trailing dot is trimmed";
  // Seeded with a nonzero value, so the zero checked below must have been stored by the write
  // itself.
  int status = 7;
  // The count comes before the offset: 3 bytes at offset 2 replace "234", which turns "0123456789"
  // into "01abc56789".
  rafcc_WriteRandomFile(f, 3, 2, "abc", status);
  EXPECT_EQ(status, 0);
  char buf[6];
  // Six bytes from offset 7 of a ten-byte file: "789" exists, and the other three must be filled
  // with zeros. The expected string is built with an explicit length because it would otherwise
  // end at the first zero.
  rafcc_ReadRandomFile(f, 6, 7, buf, status);
  EXPECT_EQ(status, 0) << "reading past the end is no error";
  EXPECT_EQ(std::string(buf, 6), std::string("789\0\0\0", 6)) << "what the file lacks is zero, not stale";
  EXPECT_EQ(rafcc_CloseRandomFile(f), 0);
  EXPECT_EQ(ReadRaw(Path("data.bin")), "01abc56789");
  EXPECT_TRUE(reports.texts.empty());
}

TEST_F(RandomFileTest, OpenCreatesForWritingAndReportsAMissingFileForReading) {
  ::mkdir(Path("sub").c_str(), 0755);
  Reports reports;
  std::FILE* f = nullptr;
  // Mode 0 creates a file that is not there, while mode 1, used further down, only reads. The
  // trailing slash is dropped, so the file made is "sub/new.bin".
  ASSERT_EQ(rafcc_OpenRandomFile(Path("sub/new.bin/"), 0, f), 0);
  EXPECT_EQ(rafcc_CloseRandomFile(f), 0);
  EXPECT_TRUE(RawExists(Path("sub/new.bin")));
  EXPECT_EQ(ReadRaw(Path("sub/new.bin")), "");
  EXPECT_EQ(rafcc_OpenRandomFile(Path("missing"), 1, f), -1);
  EXPECT_EQ(f, nullptr);
  // Creating a file does not create its parent directory, so this fails in the create step and its
  // report says "Open (create)".
  EXPECT_EQ(rafcc_OpenRandomFile(Path("nodir/x"), 0, f), -1);
  ASSERT_EQ(reports.texts.size(), 2u);
  EXPECT_EQ(reports.texts[0], "8 Open: " + Path("missing") + ": No such file or directory");
  EXPECT_EQ(reports.texts[1], "8 Open (create): " + Path("nodir/x") + ": No such file or directory");
}

TEST_F(RandomFileTest, SeekFailureGivesTheErrorNumberAndItsText) {
  WriteRaw(Path("f"), "x");
  Reports reports;
  std::FILE* f = nullptr;
  ASSERT_EQ(rafcc_OpenRandomFile(Path("f"), 1, f), 0);
  int status = 0;
  char buf[1];
  // The offset -5 lies before the start of the file, so the seek itself fails and no read is
  // reported.
  rafcc_ReadRandomFile(f, 1, -5, buf, status);
  EXPECT_EQ(status, EINVAL);
  rafcc_WriteRandomFile(f, 1, 0, "y", status);
  EXPECT_EQ(status, EBADF) << "a stream opened for reading refuses the write";
  rafcc_CloseRandomFile(f);
  ASSERT_EQ(reports.texts.size(), 2u);
  EXPECT_EQ(reports.texts[0], "8 rafcc_ReadRandomFile: error in fseek: Invalid argument");
  EXPECT_EQ(reports.texts[1], "8 rafcc_WriteRandomFile: error in write: Bad file descriptor");
}

// A child process with a file-size limit of 4 bytes gets a real short
// write; it reports through its exit code what it saw.
TEST_F(RandomFileTest, AShortWriteIsReportedWithoutAnErrorText) {
  std::string path = Path("limited");
  // The size limit applies to a whole process, and a lowered hard limit cannot be raised again
  // without privilege, so only a child takes it on.
  pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    ::signal(SIGXFSZ, SIG_IGN);
    struct rlimit limit = {4, 4};
    ::setrlimit(RLIMIT_FSIZE, &limit);
    Reports reports;
    std::FILE* f = nullptr;
    if (rafcc_OpenRandomFile(path, 0, f) != 0) ::_exit(10);
    int status = 0;
    // Ten bytes are asked for and four fit under the limit. The short count has no errno of its
    // own, hence status -1 and a report without a system text.
    rafcc_WriteRandomFile(f, 10, 0, "0123456789", status);
    if (status != -1) ::_exit(11);
    // Leaving through _exit keeps the child from running the rest of the test program or flushing
    // output buffers copied from the parent.
    if (reports.texts != std::vector<std::string>{"8 rafcc_WriteRandomFile: not all bytes written"}) ::_exit(12);
    ::_exit(rafcc_CloseRandomFile(f) == 0 ? 0 : 13);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << "10 open, 11 status, 12 message, 13 close";
  EXPECT_EQ(ReadRaw(path), "0123");
}

TEST_F(RandomFileTest, UmaskAndHomeFallback) {
  int old = sys_SetUmask(027);
  // The setter returns the mask it replaces, so this call both restores the old mask and shows
  // that 027 was in force.
  EXPECT_EQ(sys_SetUmask(old), 027);
  EXPECT_EQ(util_GetWindowsDir().empty(), false) << "the test account has a home directory";
  HomeFallback previous = rafcc_SetHomeFallback([] { return std::string("/home/someone"); });
  std::string home;
  const char* saved = std::getenv("HOME");
  // Copied because the pointer from getenv may not outlive the unsetenv below.
  std::string saved_home = saved ? saved : "";
  ::unsetenv("HOME");
  ::unsetenv("ORVA_HOME");
  home = rafcc_HomeFile("kivrasto.cfg");
  if (saved) ::setenv("HOME", saved_home.c_str(), 1);
  rafcc_SetHomeFallback(previous);
  EXPECT_EQ(home, "/home/someone/kivrasto.cfg");
}

}  // namespace
