// Runs a built program (the console program by default) as a process: arguments, environment,
// working directory and standard input in; exit code, standard output and
// standard error out. Every run is killed after a time-out.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "base/sys/tests/outside_causes.h"

extern char** environ;

namespace consoletest {

inline std::string ProgramPath() { return std::string(KV_BINARY_DIR) + "/programs/kivrasto/kivrasto"; }

struct RunResult {
  int exit_code = -1;
  std::string out;
  std::string err;
  bool timed_out = false;
};

// The environment of a run: the test's own, less the variables that steer
// the program, plus the given ones.
class Environment {
 public:
  Environment() {
    for (char** entry = environ; *entry != nullptr; ++entry) {
      std::string text = *entry;
      size_t eq = text.find('=');
      if (eq == std::string::npos) continue;
      vars_[text.substr(0, eq)] = text.substr(eq + 1);
    }
    for (const char* name : {"KIVRASTO_ROOT", "ORVA_PROJ", "ORVA_COMPANY", "ORVA_HOME", "ORVA_ROOT", "CILBASE"}) {
      vars_.erase(name);
    }
  }
  // Exactly the given "NAME=value" entries, nothing of the test's own.
  static Environment Exactly(const std::vector<std::string>& entries) {
    Environment env;
    env.vars_.clear();
    for (const std::string& entry : entries) {
      size_t eq = entry.find('=');
      if (eq != std::string::npos) env.vars_[entry.substr(0, eq)] = entry.substr(eq + 1);
    }
    return env;
  }
  Environment& Set(const std::string& name, const std::string& value) {
    vars_[name] = value;
    return *this;
  }
  Environment& Unset(const std::string& name) {
    vars_.erase(name);
    return *this;
  }
  std::vector<std::string> Entries() const {
    std::vector<std::string> out;
    for (const auto& [name, value] : vars_) out.push_back(name + "=" + value);
    return out;
  }

 private:
  std::map<std::string, std::string> vars_;
};

inline std::vector<char*> Pointers(std::vector<std::string>& texts) {
  std::vector<char*> out;
  for (std::string& text : texts) out.push_back(text.data());
  out.push_back(nullptr);
  return out;
}

// stdin_text: piped in and closed; stdin_path: opened as standard input.
inline RunResult RunProgram(const std::string& program, std::vector<std::string> args, const Environment& env,
                            const std::string& cwd, const std::string& stdin_text,
                            const std::optional<std::string>& stdin_path = std::nullopt, int timeout_seconds = 20) {
  int in_pipe[2];
  int out_pipe[2];
  int err_pipe[2];
  if (::pipe(in_pipe) != 0 || ::pipe(out_pipe) != 0 || ::pipe(err_pipe) != 0) return {};
  args.insert(args.begin(), program);
  std::vector<std::string> env_entries = env.Entries();
  std::vector<char*> argv = Pointers(args);
  std::vector<char*> envp = Pointers(env_entries);
  pid_t pid = ::fork();
  if (pid == 0) {
    if (stdin_path) {
      int fd = ::open(stdin_path->c_str(), O_RDONLY);
      ::dup2(fd, 0);
    } else {
      ::dup2(in_pipe[0], 0);
    }
    ::dup2(out_pipe[1], 1);
    ::dup2(err_pipe[1], 2);
    ::close(in_pipe[0]);
    ::close(in_pipe[1]);
    ::close(out_pipe[0]);
    ::close(out_pipe[1]);
    ::close(err_pipe[0]);
    ::close(err_pipe[1]);
    if (!cwd.empty() && ::chdir(cwd.c_str()) != 0) ::_exit(126);
    ::execve(argv[0], argv.data(), envp.data());
    ::_exit(127);
  }
  ::close(in_pipe[0]);
  ::close(out_pipe[1]);
  ::close(err_pipe[1]);
  // Inputs of the tests are small: they fit the pipe. A program that ends
  // without reading them must not take the test down with SIGPIPE.
  ::signal(SIGPIPE, SIG_IGN);
  if (!stdin_text.empty()) {
    ssize_t ignored = ::write(in_pipe[1], stdin_text.data(), stdin_text.size());
    (void)ignored;
  }
  ::close(in_pipe[1]);
  RunResult result;
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(timeout_seconds);
  pollfd fds[2] = {{out_pipe[0], POLLIN, 0}, {err_pipe[0], POLLIN, 0}};
  int open_count = 2;
  while (open_count > 0) {
    int left = static_cast<int>(
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()).count());
    if (left <= 0) {
      result.timed_out = true;
      ::kill(pid, SIGKILL);
      break;
    }
    if (::poll(fds, 2, left) <= 0) continue;
    for (int i = 0; i < 2; ++i) {
      if (fds[i].fd < 0 || (fds[i].revents & (POLLIN | POLLHUP)) == 0) continue;
      char buffer[4096];
      ssize_t got = ::read(fds[i].fd, buffer, sizeof buffer);
      if (got <= 0) {
        ::close(fds[i].fd);
        fds[i].fd = -1;
        --open_count;
        continue;
      }
      (i == 0 ? result.out : result.err).append(buffer, static_cast<size_t>(got));
    }
  }
  for (pollfd& fd : fds) {
    if (fd.fd >= 0) ::close(fd.fd);
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  result.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return result;
}

// A run under a pseudo-terminal: the input is written after the first
// appearance of `wait_for` (or at once when empty); the terminal's output is
// answered with everything the program wrote.
inline RunResult RunOnTerminal(const std::string& program, std::vector<std::string> args, const Environment& env,
                               const std::string& cwd, const std::string& wait_for, const std::string& input,
                               int timeout_seconds = 20) {
  int master = -1;
  args.insert(args.begin(), program);
  std::vector<std::string> env_entries = env.Entries();
  std::vector<char*> argv = Pointers(args);
  std::vector<char*> envp = Pointers(env_entries);
  pid_t pid = ::forkpty(&master, nullptr, nullptr, nullptr);
  if (pid == 0) {
    if (!cwd.empty() && ::chdir(cwd.c_str()) != 0) ::_exit(126);
    ::execve(argv[0], argv.data(), envp.data());
    ::_exit(127);
  }
  RunResult result;
  bool sent = false;
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(timeout_seconds);
  for (;;) {
    if (!sent && result.out.find(wait_for) != std::string::npos) {
      ::signal(SIGPIPE, SIG_IGN);
      ssize_t ignored = ::write(master, input.data(), input.size());
      (void)ignored;
      sent = true;
    }
    int left = static_cast<int>(
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()).count());
    if (left <= 0) {
      result.timed_out = true;
      ::kill(pid, SIGKILL);
      break;
    }
    pollfd fd = {master, POLLIN, 0};
    if (::poll(&fd, 1, left) <= 0) continue;
    char buffer[4096];
    ssize_t got = ::read(master, buffer, sizeof buffer);
    if (got <= 0) break;  // the program ended (EIO on the master)
    result.out.append(buffer, static_cast<size_t>(got));
  }
  ::close(master);
  int status = 0;
  ::waitpid(pid, &status, 0);
  result.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return result;
}

// A temporary directory tree, removed at the end.
class TempTree {
 public:
  TempTree() {
    std::string pattern = "/tmp/kvconsole-XXXXXX";
    if (::mkdtemp(pattern.data()) != nullptr) {
      root_ = pattern;
    } else {
      // The test fails on what follows; this line says why.
      std::fprintf(stderr, "test set-up: %s\n",
                   testcause::FileError("cannot make a temporary directory under", "/tmp", errno).c_str());
    }
  }
  ~TempTree() {
    std::error_code ignored;
    std::filesystem::remove_all(root_, ignored);
  }
  TempTree(const TempTree&) = delete;
  TempTree& operator=(const TempTree&) = delete;

  const std::string& Root() const { return root_; }
  std::string Path(const std::string& name) const { return root_ + "/" + name; }
  std::string Write(const std::string& name, const std::string& content) const {
    std::string path = Path(name);
    std::error_code ec;
    std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ec);
    std::ofstream out(path, std::ios::binary);
    out << content;
    out.close();
    if (ec || !out) {
      const int error = ec ? ec.value() : errno;
      std::fprintf(stderr, "test set-up: %s\n", testcause::FileError("cannot write", path, error).c_str());
    }
    return path;
  }
  std::string Read(const std::string& name) const {
    std::ifstream in(Path(name), std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  }
  std::string Dir(const std::string& name) const {
    std::filesystem::create_directories(Path(name));
    return Path(name);
  }

 private:
  std::string root_;
};

// Whether files in `dir` keep user extended attributes: the programs mark a
// file's own backup with one, and where the file system keeps none every
// backup is taken for anyone's.
inline bool KeepsUserAttributes(const std::string& dir) {
  const std::string probe = dir + "/.xattr-probe";
  const int fd = ::open(probe.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0600);
  if (fd < 0) return false;
  ::close(fd);
  const bool kept = ::setxattr(probe.c_str(), "user.probe", "1", 1, 0) == 0;
  ::unlink(probe.c_str());
  return kept;
}

}  // namespace consoletest
