// A copy onto an existing file that fails keeps the old file: the probe
// program copies as root and as the unprivileged owner of the directories,
// into a writable and a write-protected directory, from a source that
// cannot be read and under a file-size limit.
#include <sys/stat.h>
#include <unistd.h>

#include "base/sys/proc/sys_process.h"
#include "base/sys/tests/sys_test_util.h"

namespace {

constexpr uid_t kNobody = 65534;
const std::string kOld = "old content\r\n";

// Root is needed to chown the files and to start the probe as another user; where SetUp skips,
// GoogleTest does not run the test body.
class CopyOntoExisting : public systest::TempDirTest {
 protected:
  void SetUp() override {
    systest::TempDirTest::SetUp();
    if (::geteuid() != 0 || ::access("/usr/bin/setpriv", X_OK) != 0) GTEST_SKIP() << "needs root and setpriv";
    std::filesystem::create_directory(Path("source-dir"));
    WriteRaw(Path("big.txt"), std::string(256 * 1024, 'x'));
    ASSERT_EQ(::chown(dir_.c_str(), kNobody, kNobody), 0);
  }

  // A directory owned by the unprivileged user holding target.txt.
  void MakeTarget(const std::string& directory, unsigned mode) {
    std::filesystem::create_directory(Path(directory));
    // The umask may narrow the mode of a new file, so 0640 is set explicitly. The directory gets
    // its own mode last, when the target inside it is complete.
    WriteRaw(Path(directory + "/target.txt"), kOld);
    ::chmod(Path(directory + "/target.txt").c_str(), 0640);
    for (const std::string& name : {directory, directory + "/target.txt"})
      ASSERT_EQ(::chown(Path(name).c_str(), kNobody, kNobody), 0);
    ::chmod(Path(directory).c_str(), mode);
  }

  static std::string Probe(bool as_owner, const std::vector<std::string>& args) {
    return systest::RunProbe(as_owner, args);
  }

  // The iterator leaves out only "." and "..", so a leftover temporary file shows even under a
  // hidden name. Its order is unspecified, which does not matter while one name is expected.
  std::vector<std::string> Names(const std::string& directory) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(Path(directory)))
      names.push_back(entry.path().filename().string());
    return names;
  }
};

TEST_F(CopyOntoExisting, AFailedCopyLeavesTheOldFileByteIdenticalAndNoTemporaryFile) {
  struct Cause {
    const char* what;
    std::vector<std::string> args;  // the target's path follows the source
    std::string report;             // the end of the report line
  };
  // Reading a directory fails with EISDIR for root too, whereas root could read a file whatever
  // its permission bits. The second report ends before the path, so the check does not depend on
  // which file it names.
  const Cause causes[] = {
      {"unreadable source", {"copy", Path("source-dir")}, "Is a directory: " + Path("source-dir")},
      {"file-size limit", {"copy", Path("big.txt")}, "File too large: "},
  };
  // Two users, two directory modes and two causes make eight rounds, d0 to d7, each with a
  // directory of its own.
  int round = 0;
  for (bool as_owner : {false, true}) {
    for (unsigned mode : {0755u, 0555u}) {
      for (const Cause& cause : causes) {
        const std::string directory = "d" + std::to_string(round++);
        SCOPED_TRACE(std::string(cause.what) + (as_owner ? " as the owner" : " as root") +
                     (mode == 0555u ? " in a protected directory" : " in a writable directory"));
        MakeTarget(directory, mode);
        std::vector<std::string> args = cause.args;
        args.push_back(Path(directory + "/target.txt"));
        // 4096 is far below the 262144 bytes of big.txt, so the whole copy cannot be written.
        if (std::string(cause.what) == "file-size limit") args.push_back("4096");
        std::string output = Probe(as_owner, args);
        EXPECT_NE(output.find(cause.report), std::string::npos) << output;
        EXPECT_NE(output.find("result: 0\n"), std::string::npos) << output;
        EXPECT_EQ(ReadRaw(Path(directory + "/target.txt")), kOld);
        EXPECT_EQ(Names(directory), std::vector<std::string>{"target.txt"});
        // A copy that opens up a protected directory for its work must put 0555 back after a
        // failure too.
        EXPECT_EQ(Mode(Path(directory)), mode);
        EXPECT_EQ(Mode(Path(directory + "/target.txt")), 0640u);
      }
    }
  }
}

TEST_F(CopyOntoExisting, TheOwnerReplacesAFileInItsProtectedDirectory) {
  WriteRaw(Path("new.txt"), "new content\r\n");
  for (bool as_owner : {false, true}) {
    SCOPED_TRACE(as_owner ? "as the owner" : "as root");
    const std::string directory = as_owner ? "owner" : "root";
    // Mode 0555 denies even the owner a new name in the directory, though the owner may change
    // that mode; root is not bound by it.
    MakeTarget(directory, 0555);
    EXPECT_EQ(Probe(as_owner, {"copy", Path("new.txt"), Path(directory + "/target.txt")}), "result: 1\n");
    EXPECT_EQ(ReadRaw(Path(directory + "/target.txt")), "new content\r\n");
    EXPECT_EQ(Names(directory), std::vector<std::string>{"target.txt"});
    EXPECT_EQ(Mode(Path(directory)), 0555u);
    struct stat status;
    ASSERT_EQ(::stat(Path(directory + "/target.txt").c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 07777, 0640u);
    // A file newly made by root belongs to root, so a replacement has to be given to the old
    // owner.
    EXPECT_EQ(status.st_uid, kNobody) << "the file stays its owner's";
  }
}

}  // namespace
