#include "base/doc/web_lock_owner.h"

#include <sys/stat.h>

#include <charconv>
#include <chrono>
#include <cstdio>
#include <functional>

#include "base/sys/file_tests.h"
#include "base/sys/files/file_io.h"
#include "base/sys/files/file_ops.h"
#include "base/sys/files/temp_names.h"
#include "base/sys/proc/sys_process.h"
#include "base/sys/sys_time.h"

namespace {

// The value of "key=" among the owner text's blank-separated words.
std::string_view Field(std::string_view owner, std::string_view key) {
  while (!owner.empty()) {
    const size_t end = owner.find(' ');
    const std::string_view word = owner.substr(0, end);
    if (word.size() > key.size() && word.starts_with(key) && word[key.size()] == '=') return word.substr(key.size() + 1);
    if (end == std::string_view::npos) break;
    owner.remove_prefix(end + 1);
  }
  return {};
}

bool Number(std::string_view text, long long& value) {
  if (text.empty()) return false;
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  return error == std::errc() && end == text.data() + text.size() && value >= 0;
}

long long NowMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
      .count();
}

// The record of a token: a name of its own in the temporary directory.
std::string RecordName(std::string_view token) {
  char hash[24];
  std::snprintf(hash, sizeof hash, "%016zx", std::hash<std::string_view>()(token));
  return sys_TempDir() + "/kvdavlock-" + hash;
}

}  // namespace

void web_RecordLock(std::string_view token, std::string_view owner) {
  int error = 0;
  // Born whole: a run killed while it writes leaves no cut record.
  rafcc_CreateWithLine(RecordName(token), std::string(token) + "\t" + std::string(owner), error);
}

void web_ForgetLock(std::string_view token) {
  if (web_RecordedOwner(token).empty()) return;
  rafcc_RemoveSpelled(RecordName(token));
}

std::string web_RecordedOwner(std::string_view token) {
  if (token.empty()) return {};
  // Only a record of this account, which no one else may have written: the
  // temporary directory is shared, and a planted record would have a live
  // run's lock taken for a killed one's.
  struct stat status {};
  if (sys_Stat(RecordName(token), status, false) != 0 || !S_ISREG(status.st_mode) ||
      status.st_uid != sys_UserNumber() || (status.st_mode & 022) != 0)
    return {};
  SysFile file;
  std::string message;
  int not_found = 0;
  if (rafcc_OpenReadRegular(file, RecordName(token), message, not_found) != 0) return {};
  std::string line;
  if (rafcc_Read(file, line) != 0) return {};
  // Another token of the same hash names no owner of this one.
  const size_t tab = line.find('\t');
  if (tab == std::string::npos || std::string_view(line).substr(0, tab) != token) return {};
  return line.substr(tab + 1);
}

std::string web_LockOwnerText() {
  return "pid=" + std::to_string(sys_ProcessId()) + " host=" + sys_MachineName() + " boot=" + sys_BootId() +
         " since=" + std::to_string(NowMs());
}

bool web_LockOwnerGone(std::string_view owner) {
  long long pid = 0;
  long long since = 0;
  const std::string boot = sys_BootId();
  if (!Number(Field(owner, "pid"), pid) || !Number(Field(owner, "since"), since)) return false;
  if (Field(owner, "host") != sys_MachineName() || boot.empty() || Field(owner, "boot") != boot) return false;
  if (pid == 0 || pid > 0x7FFFFFFF) return false;
  if (!sys_ProcessRuns(static_cast<unsigned>(pid))) return true;
  // The owner took the lock after it started: a process of that id that
  // started later is another one. The start is known to a clock tick and
  // the boot's moment; a second's margin keeps a live owner from ever
  // being taken for gone.
  const std::int64_t started = sys_ProcessStartNs(static_cast<unsigned>(pid));
  return started > (since + 1000) * 1'000'000LL;
}

long long web_LockOwnerAge(std::string_view owner) {
  long long since = 0;
  if (!Number(Field(owner, "since"), since)) return -1;
  const long long age = (NowMs() - since) / 1000;
  return age < 0 ? 0 : age;
}
