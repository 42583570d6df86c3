// The editing and comparing operations of WString that the window toolkit
// adds: splitting, range erasing, in-place case folding, equality tests.
#include <algorithm>

#include "base/text/wchar.h"
#include "base/text/wstring.h"

// Edits text by index within its own buffer, and compares with 1 for equal and 0 otherwise.
// Positions are checked before anything is removed, so a refused range leaves the text alone. The
// cursor operations first check for text, then change the string they point to.
int WString::EqualsText(const char* latin1) const { return Compare(WString(latin1)) == 0 ? 1 : 0; }

int WString::EqualsNoCase(const WString& other) const {
  bool empty = Length() == 0;
  bool other_empty = other.Length() == 0;
  if (empty || other_empty) return empty && other_empty ? 1 : 0;
  return CompareNoCase(other) == 0 ? 1 : 0;
}

void WString::AssignEscapedText(const char* escaped) {
  buf_ = {};
  if (escaped != nullptr) AssignEscaped(escaped);
}

int WString::SplitAt(WString& tail, int index) {
  // The tail loses its old text even when 0 is returned. Splitting "abcdef" at 2 leaves "ab" here
  // and "cdef" in the tail.
  tail.Empty();
  int length = Length();
  if (length == 0 || index < 0 || index >= length) return 0;
  tail.AssignWide(View().substr(static_cast<size_t>(index)));
  Delete(index, length - index);
  return 1;
}

void WString::EraseRange(int i, int j) {
  int low = std::min(i, j);
  int high = std::max(i, j);
  int length = Length();
  if (low < 0 || high > length || low == length) return;
  // Both ends are erased, and an end equal to the length is pulled back by one: on five
  // characters, (5, 3) removes positions 3 and 4.
  if (high == length) high = length - 1;
  Delete(low, high - low + 1);
}

void WString::ToLowerInPlace() {
  if (!HasText()) return;
  char16_t* text = buf_.data();
  for (int i = 0, n = Length(); i < n; ++i)
    if (wchar_IsUpper(text[i])) text[i] = wchar_ToLower(text[i]);
}

void WString::ToUpperInPlace() {
  if (!HasText()) return;
  char16_t* text = buf_.data();
  for (int i = 0, n = Length(); i < n; ++i)
    if (wchar_IsLower(text[i])) text[i] = wchar_ToUpper(text[i]);
}

int WStrCursor::EraseHere() {
  if (NoText()) return 0;
  string_->EraseRange(index_, index_);
  return 1;
}

int WStrCursor::TruncateAfter() {
  if (NoText()) return 0;
  int length = string_->Length();
  if (index_ + 1 < length) string_->Delete(index_ + 1, length - index_ - 1);
  return 1;
}
