#include "base/sys/sys_time.h"

#include <pwd.h>
#include <unistd.h>

#include <cerrno>
#include <ctime>
#include <vector>

#include "base/sys/sys_env.h"
#include "base/sys/sys_path.h"
#include "base/sys/sys_state.h"
#include "base/text/message.h"

namespace {

struct tm LocalNow() {
  std::time_t now = std::time(nullptr);
  struct tm broken {};
  ::localtime_r(&now, &broken);
  return broken;
}

}  // namespace

std::string sys_AccountName(unsigned uid) {
  std::vector<char> buffer(16384);
  struct passwd entry;
  struct passwd* found = nullptr;
  if (::getpwuid_r(static_cast<uid_t>(uid), &entry, buffer.data(), buffer.size(), &found) == 0 && found &&
      found->pw_name && *found->pw_name)
    return sys_FromNative(found->pw_name);
  return "uid" + std::to_string(static_cast<unsigned long>(uid));
}

namespace {

// The environment is the caller's to set: a name taken from it would let an
// account without a passwd entry act as any user.
std::string FindUserId() { return sys_AccountName(static_cast<unsigned>(::geteuid())); }

}  // namespace

std::int64_t sys_NowNs() {
  timespec now{};
  if (::clock_gettime(CLOCK_REALTIME, &now) != 0) return 0;
  return static_cast<std::int64_t>(now.tv_sec) * 1'000'000'000LL + now.tv_nsec;
}

std::int64_t sys_Now() { return static_cast<std::int64_t>(std::time(nullptr)); }

std::int64_t sys_MonotonicMs() {
  struct timespec now {};
  ::clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<std::int64_t>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

std::int64_t sys_UtcSeconds(const UtcFields& fields) {
  struct tm broken {};
  broken.tm_year = fields.year - 1900;
  broken.tm_mon = fields.month - 1;
  broken.tm_mday = fields.day;
  broken.tm_hour = fields.hour;
  broken.tm_min = fields.minute;
  broken.tm_sec = fields.second;
  return static_cast<std::int64_t>(::timegm(&broken));
}

UtcFields sys_UtcFields(std::int64_t seconds) {
  time_t value = static_cast<time_t>(seconds);
  struct tm broken {};
  UtcFields fields;
  if (::gmtime_r(&value, &broken) == nullptr) return fields;
  fields.year = broken.tm_year + 1900;
  fields.month = broken.tm_mon + 1;
  fields.day = broken.tm_mday;
  fields.hour = broken.tm_hour;
  fields.minute = broken.tm_min;
  fields.second = broken.tm_sec;
  fields.weekday = broken.tm_wday;
  return fields;
}

void sys_SleepMs(int ms) {
  if (ms <= 0) return;
  struct timespec left {};
  left.tv_sec = ms / 1000;
  left.tv_nsec = static_cast<long>(ms % 1000) * 1000000;
  // nanosleep leaves the remaining time in left when a signal interrupts it.
  while (::nanosleep(&left, &left) != 0 && errno == EINTR) {
  }
}

namespace {

// The number with at least `width` digits ("%0*d"): every lock line and
// owner file names the date and time, and a printf per field costs more
// than the rest of the line.
void AppendPadded(std::string& out, int value, int width) {
  const bool negative = value < 0;
  unsigned magnitude = negative ? 0u - static_cast<unsigned>(value) : static_cast<unsigned>(value);
  char digits[10];
  int count = 0;
  do {
    digits[count++] = static_cast<char>('0' + magnitude % 10);
    magnitude /= 10;
  } while (magnitude != 0);
  // As printf pads: the sign first, then zeros up to the width.
  if (negative) out += '-';
  for (int used = count + (negative ? 1 : 0); used < width; ++used) out += '0';
  while (count > 0) out += digits[--count];
}

void AppendDate(std::string& text, const struct tm& now) {
  AppendPadded(text, now.tm_year + 1900, 4);
  text += '-';
  AppendPadded(text, now.tm_mon + 1, 2);
  text += '-';
  AppendPadded(text, now.tm_mday, 2);
}

void AppendTime(std::string& text, const struct tm& now) {
  AppendPadded(text, now.tm_hour, 2);
  text += ':';
  AppendPadded(text, now.tm_min, 2);
}

}  // namespace

std::string sys_DateText() {
  std::string text;
  text.reserve(10);
  AppendDate(text, LocalNow());
  return text;
}

std::string sys_TimeText() {
  std::string text;
  text.reserve(5);
  AppendTime(text, LocalNow());
  return text;
}

std::string sys_DateTimeText() {
  // A changing command writes the time into its owner file and each lock
  // line, all within the same second mostly: the text of the last second
  // asked is given again.
  // A zone set anew (tzset) between two calls within the second shows in
  // what the C library keeps of the zone.
  struct Asked {
    std::time_t seconds;
    long zone;
    int daylight;
    const char* names[2];
    bool operator==(const Asked&) const = default;
  };
  thread_local Asked last{-1, 0, 0, {nullptr, nullptr}};
  thread_local std::string text;
  const Asked now_asked{std::time(nullptr), ::timezone, ::daylight, {::tzname[0], ::tzname[1]}};
  const std::time_t seconds = now_asked.seconds;
  if (!(now_asked == last) || text.empty()) {
    struct tm now {};
    ::localtime_r(&seconds, &now);
    text.clear();
    text.reserve(16);
    AppendDate(text, now);
    text += ' ';
    AppendTime(text, now);
    // The library learns the zone on its first conversion.
    last = Asked{seconds, ::timezone, ::daylight, {::tzname[0], ::tzname[1]}};
  }
  return text;
}

const std::string& sys_UserId() {
  SysState& state = sys_State();
  if (!state.user_known) {
    state.user_id = FindUserId();
    state.user_known = true;
  }
  return state.user_id;
}

const std::string& sys_EffectiveUserId() { return sys_UserId(); }

const std::string& sys_SessionUserId() { return sys_UserId(); }

unsigned sys_UserNumber() { return static_cast<unsigned>(::geteuid()); }

std::string sys_OsName() { return "LINUX"; }

std::string sys_ArchName() { return "pc"; }

std::string sys_MachineName() {
  // Asked once per process: every lock line this process writes names the
  // same host, so its own lines are still its own when it takes them away
  // after the machine was renamed.
  SysState& state = sys_State();
  if (!state.host_known) {
    std::vector<char> name(256, '\0');
    state.host = ::gethostname(name.data(), name.size() - 1) != 0 || name[0] == '\0' ? std::string("localhost")
                                                                                      : sys_FromNative(name.data());
    state.host_known = true;
  }
  return state.host;
}
