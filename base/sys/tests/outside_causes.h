// Causes of a test failure that lie outside the code: a full disk, no
// free port, a peer program that is not installed. The shared test helpers
// (temporary trees, port picking, peer start-up) say them in these words,
// and every test program prints the state of its disks after a failure
// (causes/failure_causes.cpp), so that a run that failed for such a reason
// says which instead of failing without a word.
#pragma once

#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>

namespace testcause {

// Fewer free bytes than this and a test's files no longer fit.
inline constexpr unsigned long long kLowSpace = 64 * 1024;

// "disk full: PATH (N bytes free)" or "no free inodes: PATH" when the file
// system that holds the path (or its nearest existing parent) is that
// full; else "".
inline std::string DiskFull(std::string path) {
  struct statvfs fs {};
  while (::statvfs(path.c_str(), &fs) != 0) {
    const std::size_t slash = path.find_last_of('/');
    if (slash == std::string::npos || path == "/") return "";
    path = slash == 0 ? "/" : path.substr(0, slash);
  }
  const unsigned long long free_bytes = static_cast<unsigned long long>(fs.f_bavail) * fs.f_frsize;
  if (fs.f_blocks > 0 && free_bytes < kLowSpace)
    return "disk full: " + path + " (" + std::to_string(free_bytes) + " bytes free)";
  if (fs.f_files > 0 && fs.f_favail == 0) return "no free inodes: " + path;
  return "";
}

// A failed file operation in words: "disk full: PATH" for ENOSPC, else the
// operation, the path and the system's text.
inline std::string FileError(const std::string& operation, const std::string& path, int error) {
  if (error == ENOSPC) return "disk full: " + path + " (" + operation + ")";
  if (error == EDQUOT) return "disk quota exceeded: " + path + " (" + operation + ")";
  return operation + " " + path + ": " + std::strerror(error);
}

// "" when the program can be started; else its name, that it is not
// installed, and where the tests' packages come from.
inline std::string MissingProgram(const std::string& program) {
  if (program.find('/') != std::string::npos) {
    if (::access(program.c_str(), X_OK) == 0) return "";
    return program + " is not installed (no such program); scripts/install-deps installs what the tests need";
  }
  const char* search = std::getenv("PATH");
  std::string dirs = search != nullptr ? search : "";
  std::size_t start = 0;
  while (start <= dirs.size()) {
    std::size_t end = dirs.find(':', start);
    if (end == std::string::npos) end = dirs.size();
    const std::string dir = dirs.substr(start, end - start);
    if (!dir.empty() && ::access((dir + "/" + program).c_str(), X_OK) == 0) return "";
    start = end + 1;
  }
  return program + " is not installed (not found on PATH); scripts/install-deps installs what the tests need";
}

// How long a test waits for a peer process it started (a server, a python
// peer, an X server) to come up: a bound on a hang, not a measure of speed.
// Two loaded cores may take many seconds to start one.
inline constexpr int kStartSeconds = 60;

// A loopback port that could not be had, in words.
inline std::string NoFreePort(int error) {
  return std::string("no free port on 127.0.0.1: ") + std::strerror(error);
}

// The temporary directory the tests use.
inline std::string TempDir() {
  const char* dir = std::getenv("TMPDIR");
  return dir != nullptr && *dir != '\0' ? dir : "/tmp";
}

// The first outside cause in sight: the temporary directory's disk, then
// the working directory's.
inline std::string InSight() {
  std::string cause = DiskFull(TempDir());
  if (cause.empty()) {
    char cwd[4096];
    if (::getcwd(cwd, sizeof cwd) != nullptr) cause = DiskFull(cwd);
  }
  return cause;
}

}  // namespace testcause
