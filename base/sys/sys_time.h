// Date and time texts, user and machine identity.
#pragma once

#include <cstdint>
#include <string>

// Seconds since 1970.
std::int64_t sys_Now();
// Nanoseconds since 1970, as file times are given.
std::int64_t sys_NowNs();
// Milliseconds of a clock that only moves forward (setting the date does not
// move it): for deadlines and waits, never for dates.
std::int64_t sys_MonotonicMs();
// Sleeps the calling thread for ms milliseconds (none when ms <= 0); a signal
// does not cut the sleep short.
void sys_SleepMs(int ms);
// Broken-down UTC time: year (e.g. 2026), month 1-12, day 1-31, hour,
// minute, second.
struct UtcFields {
  int year = 1970, month = 1, day = 1, hour = 0, minute = 0, second = 0;
  int weekday = 4;  // 0 Sunday; 1 January 1970 was a Thursday
};
// Seconds since 1970 of the fields read as UTC (no time zone, no locale).
std::int64_t sys_UtcSeconds(const UtcFields& fields);
// The UTC fields of seconds since 1970.
UtcFields sys_UtcFields(std::int64_t seconds);
// The local date "%04d-%02d-%02d" and time "%02d:%02d" of now; the clock is
// read on every call.
std::string sys_DateText();
std::string sys_TimeText();
// Both, separated by a blank, from one reading of the clock (as lock lines
// and owner files name the moment).
std::string sys_DateTimeText();

// The account name of the effective uid; "uid<N>" for an account without a
// name. Found on the first call and kept for the run; the environment never
// names the user, so it cannot make the program another user.
const std::string& sys_UserId();
const std::string& sys_EffectiveUserId();
const std::string& sys_SessionUserId();
// The effective uid itself: the owner of the files this process makes.
unsigned sys_UserNumber();
// The account name of a uid; "uid<N>" for an account without a name.
std::string sys_AccountName(unsigned uid);

// "LINUX": the platform word that settings conditions and lock lines see.
std::string sys_OsName();
// "pc": the settings-condition variable arch.
std::string sys_ArchName();
// The host name: lock holders are told apart by machine and process id.
std::string sys_MachineName();
