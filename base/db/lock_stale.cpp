// Locks left behind by a process that no longer runs: telling them apart
// from the locks of live processes, and removing them.
#include <cstdlib>
#include <vector>

#include "base/db/lock.h"
#include "base/sys/sys_process.h"
#include "base/sys/sys_time.h"
#include "base/text/message.h"

namespace {

// Splits "<pid>/<host>"; false for any other stamp (a time, empty).
bool ParseStamp(std::string_view stamp, unsigned& pid, std::string_view& host) {
  std::size_t slash = stamp.find('/');
  if (slash == 0 || slash == std::string_view::npos || slash + 1 >= stamp.size()) return false;
  unsigned value = 0;
  for (char c : stamp.substr(0, slash)) {
    if (c < '0' || c > '9' || value > 100000000u) return false;
    value = value * 10 + static_cast<unsigned>(c - '0');
  }
  pid = value;
  host = stamp.substr(slash + 1);
  return pid != 0;
}

}  // namespace

std::string lock_GuardOfList(std::string_view lock_list) {
  std::string guard(lock_list);
  if (guard.size() >= 4 && guard.compare(guard.size() - 4, 4, ".___") == 0) {
    guard.replace(guard.size() - 3, 3, "$$$");
  } else if (!guard.empty()) {
    guard.back() = '$';
  }
  return guard;
}

std::string lock_ProcessStamp() { return std::to_string(sys_ProcessId()) + "/" + sys_MachineName(); }

int lock_StampIsStale(std::string_view stamp) {
  unsigned pid = 0;
  std::string_view host;
  if (!ParseStamp(stamp, pid, host)) return 0;
  return host == sys_MachineName() && !sys_ProcessRuns(pid) ? 1 : 0;
}

std::string lock_HolderText(std::string_view line) {
  std::string user = lock_Field(line, 0);
  std::string text = user.empty() ? std::string("unknown user") : user;
  unsigned pid = 0;
  std::string_view host;
  std::string stamp = lock_Field(line, 3);
  if (line.find('"') != std::string_view::npos && ParseStamp(stamp, pid, host)) {
    text += " on " + std::string(host) + ", process " + std::to_string(pid);
  }
  return text + ", since " + lock_Field(line, 1);
}

namespace {

// Removes the lines the predicate picks from a list whose guard the caller
// holds, each reported at level 4; a list left empty is deleted. The number
// removed, or -1.
template <typename Left>
int RemoveLines(const std::string& list, Left left) {
  std::vector<std::string> lines;
  if (lock_ReadList(list, lines) != 0) return -1;
  std::vector<std::string> kept;
  int removed = 0;
  for (const std::string& line : lines) {
    if (line.empty()) continue;
    if (!left(line)) {
      kept.push_back(line);
      continue;
    }
    msg_ReportF(MSG_WARNING, "%s: lock of %s taken over: the process no longer runs", list.c_str(),
                lock_HolderText(line).c_str());
    ++removed;
  }
  if (removed == 0 && !kept.empty()) return 0;
  return lock_RewriteList(list, kept) == 0 ? removed : -1;
}

std::string StampOf(const std::string& line) {
  return line.find('"') != std::string::npos ? lock_Field(line, 3) : std::string();
}

template <typename Left>
int RemoveUnderGuard(std::string_view lock_list, Left left) {
  std::string list(lock_list);
  std::string guard = lock_GuardOfList(list);
  // lock_Guard derives the guard from the file it protects; the guard's own
  // name derives to itself.
  if (lock_Guard(guard, false) != 0) return -1;
  int result = RemoveLines(list, left);
  lock_Guard(guard, true);
  return result;
}

}  // namespace

int lock_RemoveStaleLines(std::string_view lock_list, bool guard_held) {
  auto stale = [](const std::string& line) { return lock_StampIsStale(StampOf(line)) == 1; };
  if (guard_held) return RemoveLines(std::string(lock_list), stale);
  return RemoveUnderGuard(lock_list, stale);
}

int lock_RemoveLeftLines(std::string_view lock_list, std::string_view user, std::string_view kinds,
                         std::string_view stamp) {
  return RemoveUnderGuard(lock_list, [&](const std::string& line) {
    unsigned pid = 0;
    std::string_view host;
    std::string line_stamp = StampOf(line);
    bool names_process = ParseStamp(line_stamp, pid, host);
    return kinds.find(line[0]) != std::string_view::npos && lock_Field(line, 0) == user &&
           (!names_process || line_stamp == stamp);
  });
}
