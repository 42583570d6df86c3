/*
 * Matches texts against wildcard patterns, parses decimal integers and prints floats with a fixed
 * number of decimals. The matcher is a loop without recursion that goes back only to the latest
 * star. The parser stores its result after its last check, so a refused text leaves the caller's
 * value alone.
 */
#include <cmath>
#include <cstdint>
#include <limits>

#include "base/text/cstr.h"
#include "base/text/message.h"

int cstr_WildMatch(std::string_view text, std::string_view pattern) {
  // An empty pattern holds nothing but stars either, so it matches every text.
  if (pattern.find_first_not_of('*') == std::string_view::npos) return 1;
  // "*" and a plain ending ("*.oaf"), as a view tests every name against:
  // the text ends with it.
  if (pattern[0] == '*' && pattern.find_first_of("*?\\", 1) == std::string_view::npos)
    return text.ends_with(pattern.substr(1)) ? 1 : 0;
  size_t t = 0, p = 0;
  size_t star_p = std::string_view::npos;  // pattern position after the last star
  size_t star_t = 0;                        // text position that star absorbs up to
  while (t < text.size()) {
    if (p < pattern.size() && pattern[p] == '*') {
      star_p = ++p;
      star_t = t;
      continue;
    }
    if (p < pattern.size()) {
      // A backslash at the very end of the pattern has nothing to escape and stands for itself.
      bool escaped = pattern[p] == '\\' && p + 1 < pattern.size();
      char want = escaped ? pattern[p + 1] : pattern[p];
      if ((!escaped && want == '?') || want == text[t]) {
        p += escaped ? 2 : 1;
        ++t;
        continue;
      }
    }
    if (star_p == std::string_view::npos) return 0;
    // On a mismatch the latest star takes one more character and the pattern resumes after it. For
    // "abcbd" against "a*bd", the first "b" leads to "c" instead of "d", so the star grows until
    // it covers "bc" and "bd" fits.
    t = ++star_t;
    p = star_p;
  }
  // The text is used up, so what is left of the pattern may only be stars.
  return pattern.find_first_not_of('*', p) == std::string_view::npos ? 1 : 0;
}

int cstr_Match(std::string_view text, std::string_view pattern) { return cstr_WildMatch(text, pattern); }

int cstr_HasWildcard(std::string_view text) { return text.find_first_of("*?") != std::string_view::npos; }

int cstr_ToInt(std::string_view text, int& value) {
  if (text.empty()) return 0;
  auto first = static_cast<unsigned char>(text[0]);
  if (cstr_IsSpace(first) || first > '9') return 0;
  if (first == '0' && text.size() > 1) return 0;
  size_t i = 0;
  bool negative = false;
  if (text[i] == '+' || text[i] == '-') negative = text[i++] == '-';
  if (i == text.size()) return 0;
  // Values outside the 32-bit range are refused, never cut.
  std::int64_t magnitude = 0;
  for (; i < text.size(); ++i) {
    if (text[i] < '0' || text[i] > '9') return 0;
    magnitude = magnitude * 10 + (text[i] - '0');
    // The limit is 2^31 itself so that -2147483648 gets through; the same digits without a minus
    // are refused below. Testing after each digit also keeps a long text from overflowing the 64
    // bits.
    if (magnitude > std::int64_t{1} << 31) return 0;
  }
  std::int64_t result = negative ? -magnitude : magnitude;
  if (result > std::numeric_limits<int>::max()) return 0;
  value = static_cast<int>(result);
  return 1;
}

std::string cstr_FormatFloat(float value, int n) {
  if (n < 1) n = 1;
  if (n > 9) n = 9;
  std::string out;
  if (value < 0) out += '-';
  double magnitude = std::fabs(static_cast<double>(value));
  if (!std::isfinite(magnitude)) return out + (std::isnan(magnitude) ? "nan" : "inf");
  double scale = std::pow(10.0, n);
  double whole = std::floor(magnitude);
  auto fraction = static_cast<std::int64_t>(std::llround((magnitude - whole) * scale));
  // Rounding can fill the fraction up: 1.96 with one decimal gives 10 tenths, which must carry to
  // "2.0" and not print as "1.10".
  if (fraction >= static_cast<std::int64_t>(scale)) {
    whole += 1;
    fraction = 0;
  }
  // The zero padding keeps the places: 5 hundredths print as "05".
  return out + msg_Format("%.0f.%0*lld", whole, n, static_cast<long long>(fraction));
}
