// What the X tests share: their working files, the pictures kept for a
// person, running tools, and reading a program's log line by line.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "base/sys/sys_process.h"

namespace x11test {

namespace fs = std::filesystem;
inline constexpr int kWaitMs = 10000;

// Working files of this run (runs on other servers may go on at the same
// time); the pictures are copied for a person to the build tree.
inline fs::path WorkDir() {
  fs::path dir = fs::temp_directory_path() / ("pw-x11-test-" + std::to_string(sys_ProcessId()));
  fs::create_directories(dir);
  return dir;
}

inline void KeepForAPerson(const fs::path& picture) {
  fs::path dir = fs::path(KV_BINARY_DIR) / "platform" / "x11-snapshots";
  std::error_code ec;
  fs::create_directories(dir, ec);
  fs::copy_file(picture, dir / picture.filename(), fs::copy_options::overwrite_existing, ec);
}

inline std::string ReadAll(const fs::path& p) {
  std::ifstream in(p);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// A tool's exit status. xdotool is asked again when the server turned its
// connection away for a moment (pw's own tools wait for it themselves).
inline int RunTool(const std::vector<std::string>& argv, std::string* printed = nullptr) {
  int status = -1;
  std::string output;
  for (int attempt = 0; attempt < 20; ++attempt) {
    output.clear();
    if (sys_RunProgram(argv, status, &output) != 0) return -1;
    if (status == 0 || output.find("Can't open display") == std::string::npos) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  if (printed != nullptr) *printed = output;
  return status;
}

// Waits (kWaitMs at most) until the log holds a line starting with
// `prefix` after the first `*taken` lines; moves *taken past it.
inline bool WaitForLine(const fs::path& log, size_t* taken, const std::string& prefix, std::string* line = nullptr) {
  auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(kWaitMs);
  while (std::chrono::steady_clock::now() < until) {
    std::istringstream in(ReadAll(log));
    std::string l;
    size_t n = 0;
    while (std::getline(in, l)) {
      if (n++ < *taken) continue;
      if (l.rfind(prefix, 0) == 0) {
        *taken = n;
        if (line != nullptr) *line = l;
        return true;
      }
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return false;
}

// A pw tool running on the server: started with "--log <work>/<name>.log"
// after its arguments, ready once it reported "ready <x-window> <x> <y>".
class RunningTool {
 public:
  ::testing::AssertionResult Start(std::vector<std::string> argv, const std::string& name) {
    log_ = WorkDir() / (name + ".log");
    taken_ = 0;
    argv.push_back("--log");
    argv.push_back(log_.string());
    if (sys_StartProgram(argv, pid_) != 0) return ::testing::AssertionFailure() << name << " did not start";
    std::string ready;
    if (!WaitForLine("ready ", &ready))
      return ::testing::AssertionFailure() << name << " did not show its window within 10 s:\n" << Log();
    std::istringstream in(ready);
    std::string word;
    in >> word >> wid_ >> x_ >> y_;
    return ::testing::AssertionSuccess();
  }
  void Stop() {
    if (pid_ > 0) sys_StopProgram(pid_);
    pid_ = 0;
  }
  // Waits (kWaitMs at most) for the tool to end by itself: its status, or -1.
  int WaitForEnd() {
    int status = -1;
    if (pid_ <= 0 || sys_WaitProgramFor(pid_, kWaitMs, status) != 0) return -1;
    pid_ = 0;
    return status;
  }
  bool WaitForLine(const std::string& prefix, std::string* line = nullptr) {
    return x11test::WaitForLine(log_, &taken_, prefix, line);
  }
  std::string Log() const { return ReadAll(log_); }
  // A screen point by its offset from the client area's origin.
  int X(int dx) const { return x_ + dx; }
  int Y(int dy) const { return y_ + dy; }
  const std::string& Wid() const { return wid_; }
  pid_t Pid() const { return pid_; }

 private:
  fs::path log_;
  pid_t pid_ = 0;
  size_t taken_ = 0;
  std::string wid_;
  int x_ = 0;
  int y_ = 0;
};

}  // namespace x11test
