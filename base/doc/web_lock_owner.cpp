#include "base/doc/web_lock_owner.h"

#include <charconv>
#include <chrono>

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

}  // namespace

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
