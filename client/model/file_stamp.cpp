#include "client/model/file_stamp.h"

#include <sys/stat.h>

#include <charconv>

#include "base/sys/file_tests.h"

namespace {

// The number in decimal at `at`; where it ends.
template <typename Number>
char* PutNumber(char* at, char* end, Number number) {
  return std::to_chars(at, end, number).ptr;
}

}  // namespace

std::string model_FileStamp(std::string_view path) {
  struct stat status {};
  if (path.empty() || sys_Stat(path, status) != 0) return {};
  // device:inode:size:seconds.nanoseconds, the nanoseconds in nine digits.
  // Asked at every fill and refresh tick: written straight, not formatted.
  char text[4 * 21 + 16];
  char* const end = text + sizeof text;
  char* at = PutNumber(text, end, static_cast<unsigned long long>(status.st_dev));
  *at++ = ':';
  at = PutNumber(at, end, static_cast<unsigned long long>(status.st_ino));
  *at++ = ':';
  at = PutNumber(at, end, static_cast<long long>(status.st_size));
  *at++ = ':';
  at = PutNumber(at, end, static_cast<long long>(status.st_mtim.tv_sec));
  *at++ = '.';
  long nanoseconds = static_cast<long>(status.st_mtim.tv_nsec);
  for (int digit = 8; digit >= 0; --digit) {
    at[digit] = static_cast<char>('0' + nanoseconds % 10);
    nanoseconds /= 10;
  }
  at += 9;
  return std::string(text, at);
}
