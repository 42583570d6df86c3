// Starts kvfakeserver for a test: rules in, a loopback port out, its log
// read back. Every wait is bounded; the destructor stops the process and
// removes its directory.
#pragma once

#include <signal.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "base/net/sockets.h"
#include "base/sys/tests/outside_causes.h"

namespace fakeserver {

inline std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// A loopback port that nobody listens on (bound once, then let go).
inline int ClosedPort() {
  Socket probe;
  if (probe.Create() != 0 || probe.Bind("127.0.0.1", 0) != 0) return -1;
  return probe.LocalPort();
}

class FakeServer {
 public:
  // `extra`: further options of the program (--exec-root DIR ...).
  explicit FakeServer(const std::string& rules = "", const std::vector<std::string>& extra = {}) {
    // Each way the peer can fail to come up is said on standard error: the
    // test only sees port() stay -1.
    auto say = [](const std::string& why) { std::fprintf(stderr, "kvfakeserver not started: %s\n", why.c_str()); };
    std::string pattern = "/tmp/kvfake-XXXXXX";
    if (::mkdtemp(pattern.data()) == nullptr) {
      say(testcause::FileError("cannot make a temporary directory", pattern, errno));
      return;
    }
    dir_ = pattern;
    std::ofstream(dir_ + "/rules") << rules;
    std::vector<std::string> args = {std::string(KV_BINARY_DIR) + "/objects/kvfakeserver",
                                     "--port-file",
                                     dir_ + "/port",
                                     "--log",
                                     dir_ + "/log",
                                     "--rules",
                                     dir_ + "/rules",
                                     "--idle",
                                     "60"};
    args.insert(args.end(), extra.begin(), extra.end());
    std::vector<char*> argv;
    for (std::string& arg : args) argv.push_back(arg.data());
    argv.push_back(nullptr);
    const std::string missing = testcause::MissingProgram(args[0]);
    if (!missing.empty()) {
      say(missing + " (build the target kvfakeserver)");
      return;
    }
    if (const int error = ::posix_spawn(&pid_, argv[0], nullptr, nullptr, argv.data(), environ); error != 0) {
      pid_ = -1;
      say(testcause::FileError("cannot start", args[0], error));
      return;
    }
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(testcause::kStartSeconds);
    while (std::chrono::steady_clock::now() < deadline) {
      std::string text = ReadFile(dir_ + "/port");
      if (!text.empty()) {
        port_ = std::stoi(text);
        return;
      }
      if (Exited(0)) {
        // It names its own failure (no free port, a full disk) in its log.
        std::string cause = testcause::InSight();
        say("it ended with exit code " + std::to_string(exit_code_) + (cause.empty() ? "" : "; " + cause));
        return;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    say("no port within " + std::to_string(testcause::kStartSeconds) + " s");
  }
  ~FakeServer() {
    if (pid_ > 0 && !Exited(0)) {
      ::kill(pid_, SIGTERM);
      if (!Exited(5)) {
        ::kill(pid_, SIGKILL);
        ::waitpid(pid_, nullptr, 0);
      }
    }
    std::error_code ignored;
    if (!dir_.empty()) std::filesystem::remove_all(dir_, ignored);
  }
  FakeServer(const FakeServer&) = delete;
  FakeServer& operator=(const FakeServer&) = delete;

  int port() const { return port_; }
  pid_t pid() const { return pid_; }
  std::string address() const { return "127.0.0.1:" + std::to_string(port_); }

  // True once the process has ended (waiting up to the seconds given).
  bool Exited(int seconds) {
    if (exited_) return true;
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    for (;;) {
      int status = 0;
      if (::waitpid(pid_, &status, WNOHANG) == pid_) {
        exited_ = true;
        exit_code_ = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        return true;
      }
      if (std::chrono::steady_clock::now() >= deadline) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
  }
  int exit_code() const { return exit_code_; }

  std::vector<std::string> Log() const {
    std::vector<std::string> lines;
    std::istringstream in(ReadFile(dir_ + "/log"));
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
  }

 private:
  std::string dir_;
  pid_t pid_ = -1;
  int port_ = 0;
  bool exited_ = false;
  int exit_code_ = -1;
};

}  // namespace fakeserver
