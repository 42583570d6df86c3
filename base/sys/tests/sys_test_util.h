// Fixtures of the system-layer tests: a real temporary directory, a catcher
// of reports, and small file helpers that go around the layer under test.
#pragma once

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "base/sys/proc/sys_process.h"
#include "base/sys/tests/outside_causes.h"
#include "base/sys/sys_state.h"
#include "base/text/message.h"

namespace systest {

class Reports : public ReportCatcher {
 public:
  Reports() : scope_(this) {}
  void Catch(std::string_view text, int level) override { texts.emplace_back(std::to_string(level) + " " + std::string(text)); }
  std::vector<std::string> texts;

 private:
  CatcherScope scope_;
};

// A fresh directory under /tmp, readable by every account, removed at the
// end with everything in it.
class TempDirTest : public ::testing::Test {
 protected:
  void SetUp() override {
    sys_ResetForTests();
    std::string pattern = "/tmp/kvsys-XXXXXX";
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr)
        << testcause::FileError("cannot make a temporary directory", pattern, errno);
    dir_ = pattern;
    ::chmod(dir_.c_str(), 0755);
  }
  void TearDown() override {
    std::error_code ignored;
    std::filesystem::remove_all(dir_, ignored);
    sys_ResetForTests();
  }
  std::string Path(const std::string& name) const { return dir_ + "/" + name; }
  static void WriteRaw(const std::string& path, const std::string& content) {
    std::ofstream out(path, std::ios::binary);
    out << content;
    out.close();
    ASSERT_TRUE(out) << testcause::FileError("cannot write", path, errno);
  }
  static std::string ReadRaw(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  static bool RawExists(const std::string& path) {
    struct stat st;
    return ::lstat(path.c_str(), &st) == 0;
  }
  static unsigned Mode(const std::string& path) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 ? st.st_mode & 07777 : 0xFFFF;
  }

  std::string dir_;
};

#ifdef SYS_PROBE
// Runs the probe program, as the unprivileged user 65534 when asked; its
// report and result lines.
inline std::string RunProbe(bool as_nobody, const std::vector<std::string>& args) {
  std::vector<std::string> argv;
  if (as_nobody) argv = {"setpriv", "--reuid=65534", "--regid=65534", "--clear-groups"};
  argv.push_back(SYS_PROBE);
  argv.insert(argv.end(), args.begin(), args.end());
  std::string output;
  int status = -1;
  EXPECT_EQ(sys_RunProgram(argv, status, &output), 0);
  EXPECT_EQ(status, 0) << output;
  return output;
}
#endif

// Runs `change` in a child process, as another program changing the files
// would. The child ends right after it; a step that fails ends it with 1.
inline void InAnotherProcess(const std::function<void()>& change) {
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    change();
    ::_exit(0);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

}  // namespace systest
