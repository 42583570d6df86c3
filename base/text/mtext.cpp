/*
 * Reads, cuts, measures and compares texts stored as bytes with escape and markup codes. The
 * iterator functions turn bytes into characters, and the counting, width and column functions run
 * on them through ForEachTextChar, which drops markup codes. A character of 0 stops these walks.
 * The comparisons at the end work on the bytes without decoding them.
 */
#include "base/text/mtext.h"

#include <cassert>
#include <cstring>

#include "base/text/cstr.h"
#include "base/text/latin1.h"

int MText::PeekByte(const MTextIter& it) {
  if (it.text == nullptr || it.index >= it.text->Length()) return 0;
  return static_cast<unsigned char>(it.text->text_[static_cast<size_t>(it.index)]);
}

int MText::NextByte(MTextIter& it) {
  int byte = PeekByte(it);
  // A zero byte inside the text is stepped over, while at the end the index stays, so it does not
  // run past the length.
  if (byte != 0 || (it.text != nullptr && it.index < it.text->Length())) ++it.index;
  return byte;
}

void MText::PokeByte(const MTextIter& it, char byte) {
  if (it.text != nullptr && it.index < it.text->Length()) it.text->text_[static_cast<size_t>(it.index)] = byte;
}

void MText::Truncate(MTextIter& it) {
  assert(it.index > 0 && "the iterator has read no byte");
  if (it.text == nullptr || it.index <= 0) return;
  // The byte read last goes too: with index 4, three bytes remain and the iterator stands at the
  // new end, 3.
  it.text->text_.resize(static_cast<size_t>(it.index - 1));
  it.index -= 1;
}

int mtext_NextChar(MTextIter& it) {
  int byte = MText::NextByte(it);
  switch (byte) {
    case 27: {
      // A cut escape sequence ends the text rather than inventing a code.
      if (it.text == nullptr || it.index + 2 > it.text->Length()) {
        // Moved to the end so that the next read returns 0 as well.
        it.index = it.text == nullptr ? 0 : it.text->Length();
        return 0;
      }
      // Read in a statement of its own to fix the order of the two reads: 0x04 then 0x2F gives
      // 0x042F.
      int high = MText::NextByte(it);
      return (high << 8) | MText::NextByte(it);
    }
    case 29:
      return -MText::NextByte(it);
    case 31: {
      // Without this test a zero byte or the end of the text would come out as the markup code
      // -256.
      if (MText::PeekByte(it) == 0) return 0;
      return -(MText::NextByte(it) + 256);
    }
    default:
      return byte;
  }
}

int mtext_NextTextChar(MTextIter& it) {
  int c;
  do c = mtext_NextChar(it);
  while (c < 0);
  return c;
}

namespace {

// The callback returns false to stop the walk early.
template <class Fn>
void ForEachTextChar(VmText* text, Fn fn) {
  MTextIter it{text, 0};
  for (int c = mtext_NextTextChar(it); c != 0; c = mtext_NextTextChar(it))
    if (!fn(c)) return;
}

int Width(int c, int column0) {
  int low = c & 0xFF;
  // column0 counts from 0: a TAB at 3 is 5 columns wide, one at 8 is 8 wide.
  if (low == '\t') return (column0 / 8 + 1) * 8 - column0;
  if ((low >= 32 && low <= 126) || low >= 160) return 1;
  return static_cast<int>(std::strlen(cstr_ControlName(static_cast<unsigned char>(low))));
}

}  // namespace

int MText::CharCount() const {
  int n = 0;
  ForEachTextChar(text_, [&](int) { return ++n, true; });
  return n;
}

int MText::IsBlank() const {
  bool blank = true;
  // The first character that is no space ends the walk with blank false; an empty text counts as
  // blank.
  ForEachTextChar(text_, [&](int c) { return blank = c < 256 && cstr_IsSpace(c); });
  return blank ? 1 : 0;
}

int MText::SpanUntil(std::string_view set) const {
  int n = 0;
  ForEachTextChar(text_, [&](int c) {
    // Codes above 255 are tested first, since cutting them to a char could match a character of
    // the set by accident.
    if (c < 256 && set.find(static_cast<char>(c)) != std::string_view::npos) return false;
    return ++n, true;
  });
  return n;
}

int MText::SpanWhile(std::string_view set, int n) const {
  int count = 0;
  ForEachTextChar(text_, [&](int c) {
    // The first n - 1 characters and all escape codes count whatever the set holds. With the
    // digits as set and n = 3, "ab12c" gives 4.
    bool keep = c > 255 || count < n - 1 || set.find(static_cast<char>(c)) != std::string_view::npos;
    if (keep) ++count;
    return keep;
  });
  return count;
}

int MText::HasSpecial() const {
  MTextIter it{text_, 0};
  for (int c = mtext_NextChar(it); c != 0; c = mtext_NextChar(it)) {
    if (c < 0) return 1;
    if (c > 255 && c != 0x7820 && c != 0x7824 && c != 0x7825) return 1;
  }
  return 0;
}

int MText::DisplayWidth() const {
  int column = 0;
  ForEachTextChar(text_, [&](int c) { return column += Width(c, column), true; });
  return column;
}

// Counts the characters that start at or before the column. In "a", TAB, "b" columns 2 to 8 all
// give 2, column 9 gives 3, and column 12, past the end, gives 6.
int MText::IndexAtColumn(int column) const {
  int at = 1;
  int count = 0;
  ForEachTextChar(text_, [&](int c) {
    if (at > column) return false;
    ++count;
    at += Width(c, at - 1);
    return true;
  });
  if (at <= column) count += column - at + 1;  // past the end: one column each
  return count;
}

// Gives the column where character n starts, counting both from 1. In "a", TAB, "b" character 3
// starts at column 9; index 5, past the end, gives 11.
int MText::ColumnAtIndex(int n) const {
  int at = 1;
  int walked = 0;
  ForEachTextChar(text_, [&](int c) {
    if (walked >= n - 1) return false;
    ++walked;
    at += Width(c, at - 1);
    return true;
  });
  if (walked < n - 1) at += n - 1 - walked;
  return at;
}

void MText::FreeText(VmTextPtr& owner) {
  // Freed only if the owner holds the viewed text; the view is emptied either way.
  if (owner.get() == text_) owner.reset();
  text_ = nullptr;
}

namespace {

unsigned char Same(unsigned char c) { return c; }

template <unsigned char (*Fold)(unsigned char)>
int CompareBytes(std::string_view a, std::string_view b) {
  // Escape codes may carry a zero low byte, so the texts end at their
  // lengths, not at a NUL.
  for (size_t i = 0; i < a.size() || i < b.size(); ++i) {
    // An ended text reads as 0, so texts that differ only in trailing zero bytes compare equal.
    int x = i < a.size() ? Fold(static_cast<unsigned char>(a[i])) : 0;
    int y = i < b.size() ? Fold(static_cast<unsigned char>(b[i])) : 0;
    if (x != y) return x - y;
  }
  return 0;
}

// A null text compares as an empty one.
std::string_view Bytes(const VmText* m) { return m == nullptr ? std::string_view() : m->Text(); }

}  // namespace

int mtext_Compare(const VmText* a, const VmText* b) { return CompareBytes<Same>(Bytes(a), Bytes(b)); }
int mtext_CompareNoCase(const VmText* a, const VmText* b) { return CompareBytes<latin1_Lower>(Bytes(a), Bytes(b)); }
int mtext_CompareStr(std::string_view text, const VmText* m) { return CompareBytes<Same>(text, Bytes(m)); }
int mtext_CompareStrNoCase(std::string_view text, const VmText* m) {
  return CompareBytes<latin1_Lower>(text, Bytes(m));
}
