// MText: the read and edit view of a VmText that holds the escaped 8-bit form
// and markup codes. It owns nothing (but FreeText frees the text it views).
//
// Characters of a multi-text, as mtext_NextChar returns them:
//   0            the end of the text
//   ESC hi lo    the 16-bit escape code (hi << 8 | lo), not turned into a
//                Unicode character
//   29 b         the markup code -b
//   31 b         the markup code -(b + 256)
//   other byte   itself
// Text characters are all but the markup codes.
//
// Display widths go by the low byte: TAB to the next multiple of 8, 32 to
// 126 and 160 to 255 one column, any other byte the length of its control
// name ("<New Page>" is 10 columns).
#pragma once

#include <string_view>

#include "base/text/vmtext.h"

struct MTextIter {
  VmText* text = nullptr;
  int index = 0;  // bytes read so far
};

class MText {
 public:
  explicit MText(VmText* text) : text_(text) {}

  void Begin(MTextIter& it) const { it = MTextIter{text_, 0}; }
  // The byte at the iterator; 0 at the end.
  static int PeekByte(const MTextIter& it);
  static int NextByte(MTextIter& it);
  static void PokeByte(const MTextIter& it, char byte);
  // Cuts the text before the byte read last through the iterator. An
  // iterator that has read nothing is a caller error: it asserts in debug
  // builds and changes nothing otherwise.
  static void Truncate(MTextIter& it);

  int CharCount() const;
  int IsBlank() const;
  int SpanUntil(std::string_view set) const;
  int SpanWhile(std::string_view set, int n) const;
  int HasSpecial() const;
  int DisplayWidth() const;
  int IndexAtColumn(int column) const;
  int ColumnAtIndex(int n) const;
  void FreeText(VmTextPtr& owner);

 private:
  VmText* text_;
};

int mtext_NextChar(MTextIter& it);
int mtext_NextTextChar(MTextIter& it);

// Raw bytes of the form, unsigned; the difference of the first differing
// bytes (the end counting as 0), 0 when equal.
int mtext_Compare(const VmText* a, const VmText* b);
// The same after folding A-Z, 0xC0 to 0xD6 and 0xD8 to 0xDE to lower case.
int mtext_CompareNoCase(const VmText* a, const VmText* b);
int mtext_CompareStr(std::string_view text, const VmText* m);
int mtext_CompareStrNoCase(std::string_view text, const VmText* m);
