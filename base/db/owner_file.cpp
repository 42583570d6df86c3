#include "base/db/owner_file.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdlib>
#include <vector>

#include "base/db/lock.h"
#include "base/sys/dir_lift.h"
#include "base/sys/files/file_io.h"
#include "base/sys/files/file_ops.h"
#include "base/sys/file_tests.h"
#include "base/sys/open_record.h"
#include "base/sys/proc/sys_process.h"
#include "base/sys/sys_time.h"

namespace {

constexpr std::int64_t kWaitMs = 2000;
constexpr int kPauseMs = 10;

std::vector<std::string> SplitAtSlash(std::string_view line) {
  std::vector<std::string> parts;
  std::size_t start = 0;
  for (;;) {
    std::size_t slash = line.find('/', start);
    parts.emplace_back(line.substr(start, slash == std::string_view::npos ? std::string_view::npos : slash - start));
    if (slash == std::string_view::npos) return parts;
    start = slash + 1;
  }
}

// 0 with the first line, 2 when the marker cannot be read; a marker that
// has vanished reads as empty.
int ReadFirstLine(const std::string& name, std::string& line, std::string& problem) {
  line.clear();
  SysFile file;
  std::string message;
  int not_found = 0;
  if (rafcc_OpenReadNoLink(file, name, message, not_found) != 0) {
    problem = message;
    return not_found ? 0 : 2;
  }
  int result = rafcc_Read(file, line);
  if (result == -2) line.clear();
  return result == -1 ? 2 : 0;
}

unsigned ParsePid(const std::string& text) {
  if (text.empty() || text.size() > 10 || text.find_first_not_of("0123456789") != std::string::npos) return 0;
  return static_cast<unsigned>(std::strtoul(text.c_str(), nullptr, 10));
}

}  // namespace

std::string OwnerFile::OwnerLine() {
  const std::string& user = sys_UserId();
  const std::string pid = std::to_string(sys_ProcessId());
  const std::string host = sys_MachineName();
  const std::string when = sys_DateTimeText();
  std::string line;
  line.reserve(user.size() + pid.size() + host.size() + when.size() + 3);
  line.append(user).append("/").append(pid).append("/").append(host).append("/").append(when);
  return line;
}

std::string OwnerFile::HolderUser() const {
  std::vector<std::string> parts = SplitAtSlash(holder_);
  return parts[0];
}

unsigned OwnerFile::HolderProcess() const {
  std::vector<std::string> parts = SplitAtSlash(holder_);
  return parts.size() >= 2 ? ParsePid(parts[1]) : 0;
}

std::string OwnerFile::Holder() const {
  std::vector<std::string> parts = SplitAtSlash(holder_);
  if (parts.size() < 4) return holder_.empty() ? std::string("a process that is starting") : holder_;
  return parts[0] + " on " + parts[2] + ", process " + parts[1] + ", since " + parts[3];
}

int OwnerFile::Create() {
  DirectoryLift lift(name_);
  if (!lift.Ok()) {
    problem_ = sys_StrError(EACCES);
    return 2;
  }
  // Created whole: a process killed at any moment never leaves an empty or
  // cut marker, which nobody could tell from one being written.
  int error = 0;
  int result = rafcc_CreateWithLine(name_, OwnerLine(), error);
  if (result == -2) return 1;
  if (result != 0) {
    problem_ = sys_StrError(error);
    return 2;
  }
  created_ = true;
  // While the marker is ours nobody else changes the product's files: what
  // this command opens of them holds until it lets the product go.
  const std::size_t slash = name_.find_last_of("\\/");
  sys_OpenRecordHold(slash == std::string::npos ? std::string("./") : name_.substr(0, slash + 1));
  return 0;
}

int OwnerFile::Acquire(std::string_view name) {
  name_.assign(name);
  holder_.clear();
  problem_.clear();
  int created = Create();
  if (created != 1) return created;

  // The creator writes its line right after creating the file: a marker
  // without text yet is someone else's that is still being written.
  std::string line;
  std::int64_t deadline = sys_MonotonicMs() + kWaitMs;
  for (;;) {
    if (ReadFirstLine(name_, line, problem_) != 0) return 2;
    if (!line.empty() || sys_MonotonicMs() >= deadline) break;
    sys_SleepMs(kPauseMs);
  }
  holder_ = line;
  if (line.empty()) return 1;
  std::vector<std::string> parts = SplitAtSlash(line);
  if (parts.size() < 3) return 1;
  if (parts[2] != sys_MachineName()) return 1;
  unsigned pid = ParsePid(parts[1]);
  if (pid == sys_ProcessId()) return parts[0] == sys_UserId() ? 0 : 1;
  return pid != 0 && !sys_ProcessRuns(pid) ? 3 : 1;
}

int OwnerFile::TakeOver() {
  const std::string stale = holder_;
  GuardScope guard(lock_GuardName(name_));
  if (guard.Take() != 0) {
    problem_ = "the marker is being taken over by another process";
    return 1;
  }
  // Under the guard nobody else takes the marker over; a process that
  // creates it anew after our delete wins, and our create then sees it.
  std::string line;
  int result = ReadFirstLine(name_, line, problem_);
  if (result == 0 && line == stale) {
    DirectoryLift lift(name_);
    if (rafcc_DeleteFile(name_, 0) != 0) {
      problem_ = sys_StrError(errno);
      result = 2;
    }
  }
  guard.Release();
  if (result != 0) return result;
  result = Acquire(name_);
  // Another stale marker in between is not taken over again here.
  return result == 3 ? 1 : result;
}

int OwnerFile::Release() {
  if (!created_) return 0;
  created_ = false;
  sys_OpenRecordDrop();
  DirectoryLift lift(name_);
  // The marker is this process's own, made with the mode of a new file: it
  // goes under its name as spelled without a look first (a name found only
  // ignoring case is looked up on the way).
  struct stat made {};
  made.st_mode = S_IFREG | static_cast<mode_t>(sys_NewFileMode());
  return rafcc_DeleteSeen(name_, made);
}
