/*
 * Reads HTTP date text into calendar fields and seconds since 1970, and writes such seconds back
 * as text. http_ParseDate cuts the text into words and lets their number choose the form; it
 * checks the month name but leaves the ranges of the numbers to its caller. HttpTime::Parse hands
 * the fields to Set, the one place here that stores a time, so Now goes through it as well. Format
 * works from the stored seconds, not from the stored fields.
 */
#include "web/http_time.h"

#include <array>
#include <cstdio>
#include <vector>

#include "base/sys/sys_time.h"

namespace {

constexpr std::array<const char*, 12> kMonths = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                 "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
constexpr std::array<const char*, 7> kDays = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};

// Runs of the separator give no empty words, so the two blanks before a one-digit day in "Sun Nov
// 6" count as one. The words are views into the text, which must outlive them.
std::vector<std::string_view> Words(std::string_view text, char separator) {
  std::vector<std::string_view> words;
  size_t at = 0;
  while (at < text.size()) {
    while (at < text.size() && text[at] == separator) ++at;
    size_t end = at;
    while (end < text.size() && text[end] != separator) ++end;
    if (end > at) words.push_back(text.substr(at, end - at));
    at = end;
  }
  return words;
}

// A decimal number of at most 9 digits; -1 for anything else, which every
// range check refuses.
int Number(std::string_view text) {
  // Nine digits reach at most 999,999,999, which an int holds, so the sum below cannot overflow.
  if (text.empty() || text.size() > 9) return -1;
  int value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return -1;
    value = value * 10 + (c - '0');
  }
  return value;
}

int Month(std::string_view name) {
  for (size_t i = 0; i < kMonths.size(); ++i)
    if (name == kMonths[i]) return static_cast<int>(i) + 1;
  return 0;
}

void SplitTime(std::string_view text, int& hour, int& minute, int& second) {
  std::vector<std::string_view> parts = Words(text, ':');
  hour = minute = second = -1;
  // Words drops empty parts, so a colon at either end has to be looked for here. The count is
  // tested first: an empty text has no parts and returns before front() is called.
  if (parts.size() != 3 || text.front() == ':' || text.back() == ':') return;
  hour = Number(parts[0]);
  minute = Number(parts[1]);
  second = Number(parts[2]);
}

}  // namespace

int http_ParseDate(std::string_view text, int& year, int& month, int& day, int& hour, int& minute, int& second) {
  std::vector<std::string_view> words;
  for (std::string_view word : Words(text, ' ')) {
    // Tabs count as blanks too.
    for (std::string_view part : Words(word, '\t')) words.push_back(part);
  }
  std::string_view month_name, time;
  // Six words are "Sun, 06 Nov 1994 08:49:37 GMT"; neither the weekday nor the zone is compared
  // with anything.
  if (words.size() == 6) {
    day = Number(words[1]);
    month_name = words[2];
    year = Number(words[3]);
    time = words[4];
  } else if (words.size() == 5) {
    month_name = words[1];
    day = Number(words[2]);
    time = words[3];
    year = Number(words[4]);
  } else if (words.size() == 4) {
    std::vector<std::string_view> parts = Words(words[1], '-');
    if (parts.size() != 3) return 0;
    day = Number(parts[0]);
    month_name = parts[1];
    int short_year = Number(parts[2]);
    if (parts[2].size() != 2) return 0;
    // Two digits cover 1971 to 2070.
    year = short_year < 71 ? 2000 + short_year : 1900 + short_year;
    time = words[2];
  } else {
    return 0;
  }
  month = Month(month_name);
  if (month == 0) return 0;
  SplitTime(time, hour, minute, second);
  return 1;
}

int HttpTime::Set(int year, int month, int day, int hour, int minute, int second) {
  if (year < 1970 || month < 1 || month > 12 || day < 1 || day > 31 || hour < 0 || hour > 23 || minute < 0 ||
      minute > 59 || second < 0 || second > 59)
    return 0;
  year_ = year;
  month_ = month;
  day_ = day;
  hour_ = hour;
  minute_ = minute;
  second_ = second;
  valid_ = true;
  seconds_ = sys_UtcSeconds(UtcFields{year, month, day, hour, minute, second});
  return 1;
}

int HttpTime::Parse(std::string_view text) {
  int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
  if (!http_ParseDate(text, year, month, day, hour, minute, second)) return 0;
  return Set(year, month, day, hour, minute, second);
}

void HttpTime::Now() {
  UtcFields now = sys_UtcFields(sys_Now());
  Set(now.year, now.month, now.day, now.hour, now.minute, now.second);
}

int HttpTime::IsPast() const { return !valid_ || seconds_ < sys_Now() ? 1 : 0; }

std::string HttpTime::Format() const { return http_FormatDate(seconds_); }

std::string http_FormatDate(std::int64_t seconds) {
  UtcFields at = sys_UtcFields(seconds);
  char text[64];
  // (month + 11) % 12 turns months 1 to 12 into indexes 0 to 11: November gives 22 % 12 = 10.
  std::snprintf(text, sizeof text, "%s, %02d %s %04d %02d:%02d:%02d GMT", kDays[at.weekday % 7],
                at.day, kMonths[(at.month + 11) % 12], at.year, at.hour, at.minute, at.second);
  return text;
}
