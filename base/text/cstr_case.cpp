/*
 * Changes the case of Latin-1 texts and compares and searches them without regard to case.
 * latin1_Upper and latin1_Lower change texts and make the hash keys, while latin1_CompareFold
 * alone decides comparisons and sort keys. The bounded comparison is the core that the unbounded
 * one and the search both call.
 */
#include <limits>

#include "base/text/cstr.h"
#include "base/text/latin1.h"

namespace {

unsigned char FoldByte(unsigned char c) { return latin1_CompareFold(c); }

// The loop ends only at a NUL, so text must be non-null and terminated; the callers test for null
// first.
template <unsigned char (*Map)(unsigned char)>
void MapInPlace(char* text) {
  for (; *text != '\0'; ++text) *text = static_cast<char>(Map(static_cast<unsigned char>(*text)));
}

}  // namespace

char* cstr_ToUpper(char* text) {
  if (text != nullptr) MapInPlace<latin1_Upper>(text);
  return text;
}

std::string& cstr_ToUpper(std::string& text) {
  for (char& c : text) c = static_cast<char>(latin1_Upper(static_cast<unsigned char>(c)));
  return text;
}

char* cstr_ToLower(char* text) {
  if (text != nullptr) MapInPlace<latin1_Lower>(text);
  return text;
}

std::string& cstr_ToLower(std::string& text) {
  for (char& c : text) c = static_cast<char>(latin1_Lower(static_cast<unsigned char>(c)));
  return text;
}

std::string cstr_CaseKey(std::string_view text) {
  std::string key(text);
  return cstr_ToLower(key);
}

int cstr_CompareNoCase(std::string_view a, std::string_view b) {
  return cstr_CompareNoCaseN(a, b, std::numeric_limits<int>::max());
}

std::string cstr_CompareKey(std::string_view text) {
  std::string key(text);
  // Has to use the same fold as cstr_CompareNoCaseN, or sorting by keys would give another order
  // than comparing the texts.
  for (char& c : key) c = static_cast<char>(FoldByte(static_cast<unsigned char>(c)));
  return key;
}

// The limit is tested before the lengths: "ab" against "abc" gives -1, but 0 when n is 2. An n of
// 0 or less gives 0.
int cstr_CompareNoCaseN(std::string_view a, std::string_view b, int n) {
  for (size_t i = 0; static_cast<int>(i) < n; ++i) {
    if (i >= a.size()) return i >= b.size() ? 0 : -1;
    if (i >= b.size()) return 1;
    // Equal bytes fold alike; names compared while sorting share long
    // prefixes, so only the bytes that differ are folded.
    if (a[i] == b[i]) continue;
    int x = FoldByte(static_cast<unsigned char>(a[i]));
    int y = FoldByte(static_cast<unsigned char>(b[i]));
    if (x != y) return x - y;
  }
  return 0;
}

const char* cstr_FindNoCase(std::string_view text, std::string_view pattern) {
  if (pattern.empty() || pattern.size() > text.size()) return nullptr;
  int n = static_cast<int>(pattern.size());
  // The bound lets the last try end exactly at the end of the text: 3 bytes in 5 are tried at 0, 1
  // and 2.
  for (size_t at = 0; at + pattern.size() <= text.size(); ++at)
    if (cstr_CompareNoCaseN(text.substr(at), pattern, n) == 0) return text.data() + at;
  return nullptr;
}
