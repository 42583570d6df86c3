#include "base/db/cil_files.h"

#include <cctype>

namespace {

constexpr std::string_view kHeaderTag = "!Kivrasto=";
constexpr int kFormatNumber = 3;

}  // namespace

std::string cil_FormatHeader() { return std::string(kHeaderTag) + std::to_string(kFormatNumber) + ",group"; }

int cil_CheckHeader(std::string_view line) {
  if (line.substr(0, kHeaderTag.size()) != kHeaderTag) return 0;
  std::string_view rest = line.substr(kHeaderTag.size());
  std::size_t i = 0;
  while (i < rest.size() && std::isspace(static_cast<unsigned char>(rest[i]))) ++i;
  bool negative = false;
  if (i < rest.size() && (rest[i] == '+' || rest[i] == '-')) negative = rest[i++] == '-';
  int number = 0;
  bool digits = false;
  for (; i < rest.size() && std::isdigit(static_cast<unsigned char>(rest[i])); ++i) {
    digits = true;
    if (number <= kFormatNumber) number = number * 10 + (rest[i] - '0');
  }
  // Formats 1 to 3 are read; anything after the number is not looked at.
  return digits && !negative && number >= 1 && number <= kFormatNumber ? 1 : 0;
}
