// HTTP dates: the instants of Expires, Last-Modified and If-Modified-Since.
//
// An HttpTime is cleared (invalid, 0 seconds) until Set or Parse accepts a
// whole date; a date that is refused leaves it as it was. Dates are read in
// the three forms servers send (RFC 1123 "Sun, 06 Nov 1994 08:49:37 GMT",
// RFC 850 "Sunday, 06-Nov-94 08:49:37 GMT", asctime "Sun Nov  6 08:49:37
// 1994") and written in the first, always in English and UTC whatever the
// process's locale.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

class HttpTime {
 public:
  // Accepts year >= 1970, month 1-12, day 1-31, hour 0-23, minute and second
  // 0-59 (as UTC); 1, or 0 leaving the time unchanged.
  int Set(int year, int month, int day, int hour, int minute, int second);
  // http_ParseDate, then Set; 1 when the text gave a valid time.
  int Parse(std::string_view text);
  void Now();
  void Clear() { *this = HttpTime(); }
  // 1 when the instant lies before now; an invalid time counts as past.
  int IsPast() const;
  int Equals(const HttpTime& other) const { return seconds_ == other.seconds_; }
  // The RFC 1123 form of the instant.
  std::string Format() const;

  bool valid() const { return valid_; }
  std::int64_t seconds() const { return seconds_; }
  int year() const { return year_; }
  int month() const { return month_; }
  int day() const { return day_; }
  int hour() const { return hour_; }
  int minute() const { return minute_; }
  int second() const { return second_; }

 private:
  int year_ = 0, month_ = 0, day_ = 0, hour_ = 0, minute_ = 0, second_ = 0;
  bool valid_ = false;
  std::int64_t seconds_ = 0;
};

// The fields of an HTTP date in any of the three forms; 1, or 0 when the
// month is not one of "Jan" to "Dec" or the text has none of the forms.
// Fields that are not numbers come out out of range, so Set refuses them.
int http_ParseDate(std::string_view text, int& year, int& month, int& day, int& hour, int& minute, int& second);
// "%a, %d %b %Y %H:%M:%S GMT" of the seconds since 1970, in UTC.
std::string http_FormatDate(std::int64_t seconds);
