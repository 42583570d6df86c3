// A web server the tests start in the foreground: a free loopback port to
// give it, its tree handed to the account it serves as, the process started
// from an argument vector, a wait for its port that bounds a hang
// (testcause::kStartSeconds), and SIGTERM (then
// SIGKILL after 10 s) when the owner goes.
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "base/net/sockets.h"
#include "base/net/tcp_stream.h"
#include "base/sys/tests/outside_causes.h"

extern char** environ;

namespace webtest {

// A free loopback port, or -1 after saying why there is none.
inline int FreePort() {
  Socket probe;
  errno = 0;
  if (probe.Create() != 0 || probe.Bind("127.0.0.1", 0) != 0) {
    std::fprintf(stderr, "test set-up: %s\n", testcause::NoFreePort(errno != 0 ? errno : EADDRNOTAVAIL).c_str());
    return -1;
  }
  return probe.LocalPort();
}

// Gives the tree to nobody (when the tests run as root, whose servers serve
// as nobody) and makes it readable: folders 0755, files 0644.
inline void HandToNobody(const std::filesystem::path& root) {
  bool root_user = ::geteuid() == 0;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
    if (root_user) (void)::chown(entry.path().c_str(), 65534, 65534);
    ::chmod(entry.path().c_str(), entry.is_directory() ? 0755 : 0644);
  }
  if (root_user) (void)::chown(root.c_str(), 65534, 65534);
  ::chmod(root.c_str(), 0755);
}

// Runs a program to its end with standard error silenced; true on exit 0.
inline bool RunQuietly(std::vector<std::string> args) {
  if (const std::string missing = testcause::MissingProgram(args[0]); !missing.empty()) {
    std::fprintf(stderr, "test set-up: %s\n", missing.c_str());
    return false;
  }
  std::vector<char*> argv;
  for (std::string& arg : args) argv.push_back(arg.data());
  argv.push_back(nullptr);
  pid_t pid = -1;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  int started = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (started != 0) return false;
  int status = 0;
  return ::waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

class ServerProcess {
 public:
  ServerProcess() = default;
  ~ServerProcess() { Stop(); }
  ServerProcess(const ServerProcess&) = delete;
  ServerProcess& operator=(const ServerProcess&) = delete;

  // Starts the program and waits up to testcause::kStartSeconds for `port`
  // to take connections; false (said on standard error) when it did not
  // start or never listened.
  bool Start(std::vector<std::string> args, int port) {
    std::vector<char*> argv;
    for (std::string& arg : args) argv.push_back(arg.data());
    argv.push_back(nullptr);
    // A peer that is not installed is named, with where it comes from.
    if (const std::string missing = testcause::MissingProgram(args[0]); !missing.empty()) {
      std::fprintf(stderr, "test set-up: %s\n", missing.c_str());
      return false;
    }
    if (const int error = posix_spawnp(&pid_, argv[0], nullptr, nullptr, argv.data(), environ); error != 0) {
      std::fprintf(stderr, "test set-up: %s\n", testcause::FileError("cannot start", args[0], error).c_str());
      pid_ = -1;
      return false;
    }
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(testcause::kStartSeconds);
    while (std::chrono::steady_clock::now() < deadline) {
      TcpStream probe;
      if (probe.Create(std::string("127.0.0.1"), port) >= 0 && probe.Connect() == 1) return true;
      if (::waitpid(pid_, nullptr, WNOHANG) == pid_) {
        const std::string cause = testcause::InSight();
        std::fprintf(stderr, "test set-up: %s ended before it listened%s%s\n", args[0].c_str(),
                     cause.empty() ? "" : ": ", cause.c_str());
        pid_ = -1;
        return false;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    std::fprintf(stderr, "test set-up: %s did not listen on port %d within %d s\n", args[0].c_str(), port,
                 testcause::kStartSeconds);
    return false;
  }

  void Stop() {
    if (pid_ <= 0) return;
    ::kill(pid_, SIGTERM);
    // Bounded: a server that does not stop in 10 s is killed.
    for (int i = 0; i < 200; ++i) {
      if (::waitpid(pid_, nullptr, WNOHANG) == pid_) {
        pid_ = -1;
        return;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    ::kill(pid_, SIGKILL);
    ::waitpid(pid_, nullptr, 0);
    pid_ = -1;
  }

 private:
  pid_t pid_ = -1;
};

}  // namespace webtest
