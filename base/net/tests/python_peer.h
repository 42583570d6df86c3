// A python3 process as the far end of a loopback connection.
//
// The script binds 127.0.0.1 on a free port and prints the port as its first
// line; later lines are whatever it reports (byte counts, verdicts). Every
// wait here is bounded, and the process is killed when the peer goes.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <string>

#include "base/sys/tests/outside_causes.h"

extern char** environ;

namespace nettest {

// The start of every server script: listen, print the port, accept one
// client as `c`.
inline const char kServe[] =
    "import socket, sys, time\n"
    "s = socket.socket()\n"
    "s.bind(('127.0.0.1', 0))\n"
    "s.listen(1)\n"
    "print(s.getsockname()[1], flush=True)\n"
    "c, _ = s.accept()\n";

class PythonPeer {
 public:
  explicit PythonPeer(const std::string& script) {
    if (const std::string missing = testcause::MissingProgram("python3"); !missing.empty()) {
      std::fprintf(stderr, "test set-up: %s\n", missing.c_str());
      return;
    }
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0) return;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
    std::string code = script;
    char* argv[] = {const_cast<char*>("python3"), const_cast<char*>("-c"), code.data(), nullptr};
    if (posix_spawnp(&pid_, "python3", &actions, nullptr, argv, environ) != 0) pid_ = -1;
    posix_spawn_file_actions_destroy(&actions);
    ::close(fds[1]);
    out_ = fds[0];
  }
  ~PythonPeer() {
    if (pid_ > 0) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, nullptr, 0);
    }
    if (out_ >= 0) ::close(out_);
  }
  PythonPeer(const PythonPeer&) = delete;
  PythonPeer& operator=(const PythonPeer&) = delete;

  // The port from the first line; -1 (said on standard error) when none
  // came before the script ended or within testcause::kStartSeconds.
  int Port() {
    std::string line = Line(testcause::kStartSeconds * 1000);
    if (line.empty()) {
      std::fprintf(stderr, "test set-up: the python3 peer printed no port within %d s\n", testcause::kStartSeconds);
      return -1;
    }
    return std::stoi(line);
  }

  // The next line the script prints, without LF; "" when none came within
  // timeout_ms or the script ended.
  std::string Line(int timeout_ms) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
    for (;;) {
      size_t lf = pending_.find('\n');
      if (lf != std::string::npos) {
        std::string line = pending_.substr(0, lf);
        pending_.erase(0, lf + 1);
        return line;
      }
      auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
      if (out_ < 0 || left.count() <= 0) return "";
      pollfd entry{out_, POLLIN, 0};
      if (::poll(&entry, 1, static_cast<int>(left.count())) <= 0) continue;
      char buffer[256];
      ssize_t got = ::read(out_, buffer, sizeof buffer);
      if (got <= 0) return "";
      pending_.append(buffer, static_cast<size_t>(got));
    }
  }

 private:
  pid_t pid_ = -1;
  int out_ = -1;
  std::string pending_;
};

}  // namespace nettest
