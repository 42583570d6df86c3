/*
 * Keeps the text of growing byte strings and their recorded capacity in step. Narrow views pass
 * through text_ClipAtNul before they are stored, and wide texts come in through
 * WString::ToEscaped, except for one label form that maps each unit itself. The capacity is a
 * number kept by hand, apart from what std::string allocates: some operations only raise it,
 * others set it to exactly the new length.
 */
#include "base/text/bytestring.h"

#include <algorithm>

#include "base/text/latin1.h"
#include "base/text/wstring.h"

namespace {

std::string_view ClipAtNul(std::string_view text) { return text_ClipAtNul(text); }

}  // namespace

ByteString::ByteString(std::string_view text) : text_(ClipAtNul(text)), capacity_(Length()) {}

// Changes only the number, and never lowers it: from capacity 10, a text of 4 bytes leaves 10 and
// one of 12 gives 12.
void ByteString::Fit(size_t n) { capacity_ = std::max(capacity_, static_cast<int>(n)); }

int ByteString::EndsWith(char c) const { return !text_.empty() && text_.back() == c; }

void ByteString::SetLastChar(char c) {
  if (text_.empty()) return;
  // Storing the NUL would leave Length() one more than a reader of Text() sees.
  if (c == '\0')
    text_.pop_back();
  else
    text_.back() = c;
}

void ByteString::Copy(const ByteString& other) {
  if (&other == this) return;
  text_ = other.text_;
  Fit(text_.size());
}

int ByteString::Assign(std::string_view text) {
  text = ClipAtNul(text);
  text_.assign(text.data(), text.size());
  Fit(text_.size());
  return Length() + 1;
}

void ByteString::Append(std::string_view text) {
  text = ClipAtNul(text);
  text_.append(text.data(), text.size());
  Fit(text_.size());
}

void ByteString::Reserve(int n) {
  if (n <= capacity_) return;
  text_.reserve(static_cast<size_t>(n));
  capacity_ = n;
}

void ByteString::AssignWide(const WString& text) {
  text_ = text.ToEscaped();
  Fit(text_.size());
}

// Unlike AssignWide, this gives up capacity gained earlier, even when the new text is shorter.
void ByteString::SetFromWide(const WString& text) {
  text_ = text.ToEscaped();
  capacity_ = Length();
}

void ByteString::Free() {
  text_ = std::string();
  capacity_ = 0;
}

TextBuf TextBuf::FromWString(const WString& text) {
  TextBuf buf;
  buf.text_ = text.ToEscaped();
  buf.capacity_ = buf.Length();
  return buf;
}

void TextBuf::Init(std::string_view text) {
  text_.assign(ClipAtNul(text));
  capacity_ = Length();
}

void TextBuf::Assign(std::string_view text) {
  text_.assign(ClipAtNul(text));
  capacity_ = std::max(capacity_, Length());
}

void TextBuf::AssignWString(const WString& text) {
  text_ = text.ToEscaped();
  capacity_ = std::max(capacity_, Length());
}

void TextBuf::AssignNarrow(const WString& text) {
  // The loop below appends, so the old text has to go first.
  Free();
  // The loop sees UTF-16 units, so a character stored as a surrogate pair becomes two '?'.
  for (char16_t c : text.View()) text_.push_back(c < 256 ? static_cast<char>(c) : '?');
  capacity_ = Length();
}

void TextBuf::Reserve(int n) {
  if (n <= capacity_) return;
  text_.reserve(static_cast<size_t>(n));
  capacity_ = n;
}

void TextBuf::Free() {
  text_ = std::string();
  capacity_ = 0;
}

NarrowText::NarrowText(const WString& text) : text_(text.ToEscaped()) {}
