/*
 * Looks up display names of control bytes in two fixed tables, and keeps a small set of characters
 * as a string without repeats.
 */
#include <array>

#include "base/text/cstr.h"

namespace {

// Names of the bytes 0 to 31, then 127 to 159, in byte order.
constexpr std::array<const char*, 32> kLowNames = {
    "<0>", "^A", "^B", "^C", "^D", "^E", "^F", "^G", "^H", "<TAB>", "^J",  "^K",  "<New Page>", "^M", "^N", "^O",
    "^P",  "^Q", "^R", "^S", "^T", "^U", "^V", "^W", "^X", "^Y",    "^Z", "<ESC>", "<28>",       "<29>", "<30>", "<31>"};
// Entry i names byte 127 + i, so byte 130 is entry 3, "~B". Adding or dropping an entry shifts the
// names after it.
constexpr std::array<const char*, 33> kHighNames = {
    "<DEL>", "<128>", "~A", "~B", "~C", "~D", "~E", "~F", "~G", "~H", "~I", "~J", "~K", "~L", "~M", "~N", "~O",
    "~P",    "~Q",    "~R", "~S", "~T", "~U", "~V", "~W", "~X", "~Y", "~Z", "<155>", "<156>", "<157>", "<158>", "<159>"};

}  // namespace

const char* cstr_ControlName(unsigned char byte) {
  if (byte < 32) return kLowNames[byte];
  if (byte >= 127 && byte <= 159) return kHighNames[byte - 127];
  return nullptr;
}

void CharSet::Add(char c) {
  if (Find(c) != 0 || Length() >= kMaxSize) return;
  chars_.push_back(c);
}

void CharSet::Remove(char c) {
  int at = Find(c);
  // Find counts from 1 and erase from 0. The characters behind the gap keep their order.
  if (at != 0) chars_.erase(static_cast<size_t>(at - 1), 1);
}

int CharSet::Find(char c) const {
  auto at = chars_.rfind(c);
  return at == std::string::npos ? 0 : static_cast<int>(at) + 1;
}
