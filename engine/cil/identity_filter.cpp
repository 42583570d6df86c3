/*
 * Pulls entries one at a time from the wrapped reader, changing only those it delivers with result
 * 0; any other result goes straight back.
 */
#include "engine/cil/identity_filter.h"

#include <string_view>

namespace {

constexpr std::string_view kIdentityWord = "%(%identity)";

bool IsWhite(char c) { return c == ' ' || c == '\t'; }

}  // namespace

int IdentityFilter::NextEntry(DocEntry& entry) {
  if (!reader_) return -1;
  const int rc = reader_->NextEntry(entry);
  if (rc != 0) return rc;
  if (kind_ != 0 && std::string_view(entry.text).substr(0, kIdentityWord.size()) == kIdentityWord) {
    // Blanks after the word stay, the rest is replaced: with identity "b;2", "%(%identity) = a;1"
    // becomes "%(%identity) = b;2".
    size_t keep = kIdentityWord.size();
    while (keep < entry.text.size() && IsWhite(entry.text[keep])) ++keep;
    entry.text.resize(keep);
    entry.text += "= ";
    entry.text += identity_;
  }
  if (clear_second_flag_) entry.second_flag = 0;
  return 0;
}
