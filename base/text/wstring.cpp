/*
 * Keeps 16-bit text in a vector with a terminator and a cached length, converts it to and from two
 * 8-bit forms, and walks it with a cursor. Assigned and appended text is cut at its first NUL,
 * given room by GrowTo, copied in and terminated, and the length is stored with it. Readers go
 * through View, which counts again when the cached length is -1, as it is after Reserve or Attach.
 * The cursor holds a plain pointer to a string and an index, so the string must outlive it and may
 * change under it.
 */
#include "base/text/wstring.h"

#include <algorithm>
#include <cstdint>

#include "base/text/latin1.h"
#include "base/text/wchar.h"

namespace {

// A WString cannot hold a NUL: texts end at their first one.
std::u16string_view ClipAtNul(std::u16string_view text) { return text_ClipAtNul(text); }
std::string_view ClipAtNul(std::string_view text) { return text_ClipAtNul(text); }

char16_t Latin1ToChar(unsigned char byte) { return byte == 0x80 ? char16_t{0x20AC} : char16_t{byte}; }

// Decodes the escaped 8-bit form. An ESC without both code bytes is the end
// of a cut text: it is dropped rather than read past the end.
std::u16string DecodeEscaped(std::string_view escaped) {
  // The cut happens on the raw bytes, so a zero byte ends the text even where a code byte would
  // stand.
  escaped = ClipAtNul(escaped);
  std::u16string out;
  out.reserve(escaped.size());
  for (size_t i = 0; i < escaped.size(); ++i) {
    auto byte = static_cast<unsigned char>(escaped[i]);
    if (byte != static_cast<unsigned char>(kEscapeByte)) {
      // Plain bytes keep their value here: 0x80 becomes U+0080, not the euro sign as in the
      // Latin-1 form.
      out.push_back(byte);
      continue;
    }
    // The ESC itself counts among the three: with 5 bytes and an ESC at index 3, 2 are left and
    // decoding stops.
    if (escaped.size() - i < 3) break;
    unsigned code = (static_cast<unsigned char>(escaped[i + 1]) << 8) | static_cast<unsigned char>(escaped[i + 2]);
    out.push_back(wchar_FromEscapeCode(code));
    i += 2;
  }
  return out;
}

// When one text is the start of the other, the first extra unit decides: "ab" against "abc" gives
// -99, the negated 'c'. That is never 0 because the texts hold no NUL. Callers should rely on the
// sign alone.
int CompareUnits(std::u16string_view a, std::u16string_view b) {
  size_t n = std::min(a.size(), b.size());
  for (size_t i = 0; i < n; ++i)
    if (a[i] != b[i]) return static_cast<int>(a[i]) - static_cast<int>(b[i]);
  if (a.size() == b.size()) return 0;
  return a.size() < b.size() ? -static_cast<int>(b[n]) : static_cast<int>(a[n]);
}

}  // namespace

WString::WString(const char* latin1) {
  if (latin1 != nullptr) AssignBytes(latin1);
}

WString::WString(std::string_view latin1) { AssignBytes(latin1); }

WString WString::FromWide(const char16_t* text) {
  WString s;
  if (text != nullptr) s.AssignWide(std::u16string_view(text));
  return s;
}

WString WString::FromWide(std::u16string_view text) {
  WString s;
  s.AssignWide(text);
  return s;
}

WString WString::FromChar(char16_t c) {
  WString s;
  s.AssignWide(std::u16string_view(&c, 1));
  return s;
}

WString::WString(const WString& other) {
  // AssignWide makes a buffer even for an empty text, so without this test a copy of a string
  // without text would answer true to HasText().
  if (other.HasText()) AssignWide(other.View());
}

WString& WString::operator=(const WString& other) {
  Assign(other);
  return *this;
}

// The first call with n = 4 makes 10 units, a later one with n = 20 makes 21. Added units are
// zero, and growing can move the buffer, which ends the life of earlier pointers and views.
char16_t* WString::Reserve(int n) {
  if (buf_.empty()) {
    buf_.assign(static_cast<size_t>(std::max(n, kFirstCapacity)) + 1, u'\0');
  } else if (Capacity() < n) {
    buf_.resize(static_cast<size_t>(n) + 1, u'\0');
  }
  length_ = -1;  // the caller may write through the pointer
  return buf_.data();
}

void WString::GrowTo(int n) {
  // The second test matters for n = 0, where a missing buffer also reports capacity 0; GrowTo(0)
  // thus means "have a buffer". When there is room, Reserve is not called and the cached length
  // survives.
  if (Capacity() < n || buf_.empty()) Reserve(n);
}

void WString::Clear(int n) {
  Reserve(n);
  buf_[0] = u'\0';
  length_ = 0;
}

const char16_t* WString::CStr() {
  if (buf_.empty()) Reserve(0);
  return buf_.data();
}

std::u16string_view WString::View() const {
  // The buffer is tested before the length, because Release and a move leave an old length_ behind
  // in a string that has no buffer.
  if (buf_.empty()) return {};
  if (length_ < 0) length_ = static_cast<int>(ClipAtNul(std::u16string_view(buf_.data(), buf_.size())).size());
  return std::u16string_view(buf_.data(), static_cast<size_t>(length_));
}

void WString::Attach(std::vector<char16_t> buffer) {
  if (buffer.empty() || std::find(buffer.begin(), buffer.end(), u'\0') == buffer.end()) buffer.push_back(u'\0');
  buf_ = std::move(buffer);
  length_ = -1;
}

void WString::Empty() {
  if (!buf_.empty()) buf_[0] = u'\0';
  length_ = 0;
}

void WString::Release() {
  // An empty string keeps its buffer, so HasText() does not change for it.
  if (Length() != 0) buf_ = {};
}

void WString::AssignBytes(std::string_view latin1) {
  latin1 = ClipAtNul(latin1);
  int n = static_cast<int>(latin1.size());
  GrowTo(n);
  for (int i = 0; i < n; ++i) buf_[i] = Latin1ToChar(static_cast<unsigned char>(latin1[i]));
  buf_[n] = u'\0';
  length_ = n;
}

void WString::AssignEscaped(const char* escaped) {
  AssignEscaped(escaped == nullptr ? std::string_view() : std::string_view(escaped));
}

void WString::AssignEscaped(std::string_view escaped) {
  std::u16string decoded = DecodeEscaped(escaped);
  GrowTo(static_cast<int>(decoded.size()));
  AssignWide(std::u16string_view(decoded));
}

void WString::AssignWide(const char16_t* text) {
  if (text == nullptr) {
    Empty();
    return;
  }
  AssignWide(std::u16string_view(text));
}

void WString::AssignWide(std::u16string_view text) {
  // Cutting first keeps length_ equal to the place of the first terminator, which View relies on.
  text = ClipAtNul(text);
  int n = static_cast<int>(text.size());
  // The text may live in our own buffer: copy before the buffer moves.
  std::u16string copy(text);
  GrowTo(n);
  std::copy(copy.begin(), copy.end(), buf_.begin());
  buf_[n] = u'\0';
  length_ = n;
}

void WString::SetWide(const char16_t* text) {
  // With a buffer in place, a null text leaves an empty string that has text, where AssignWide
  // alone could leave none.
  GrowTo(0);
  AssignWide(text);
}

void WString::SetWide(std::u16string_view text) {
  GrowTo(0);
  AssignWide(text);
}

void WString::AssignWideN(const char16_t* text, int n) {
  if (text == nullptr) {
    Empty();
    return;
  }
  // The view looks for the terminator before n is applied, so the text must be NUL-terminated even
  // when n is shorter.
  std::u16string_view view(text);
  AssignWide(view.substr(0, static_cast<size_t>(std::max(n, 0))));
}

void WString::Assign(const WString& other) {
  if (&other == this) return;
  // A buffer this string already has is kept, so after assigning from a string without text
  // HasText() can still be true, unlike after copy construction.
  if (!other.HasText()) {
    Empty();
    return;
  }
  AssignWide(other.View());
}

int WString::Length() const { return static_cast<int>(View().size()); }

int WString::ByteLength() const {
  int bytes = 0;
  for (char16_t c : View()) bytes += c < 0x100 ? 1 : 3;
  return bytes;
}

// Since a text holds no NUL, 0 is a clear sign for "outside"; the cursor's AtEnd depends on it.
char16_t WString::CharAt(int index) const {
  auto text = View();
  if (index < 0 || static_cast<size_t>(index) >= text.size()) return 0;
  return text[static_cast<size_t>(index)];
}

int WString::Compare(const WString& other) const { return CompareUnits(View(), other.View()); }

int WString::CompareNoCase(const WString& other) const { return wstr_CompareNoCase(View(), other.View()); }

int WString::CompareN(const WString& other, int n) const {
  size_t limit = static_cast<size_t>(std::max(n, 0));
  return CompareUnits(View().substr(0, limit), other.View().substr(0, limit));
}

// With skip "-", "a-b" matches "AB" at 0: the '-' is jumped over and the other units are compared
// in lower case. skip itself is compared with its case, and is tried before each unit of other.
// Running out of own text before other is used up gives 0.
int WString::MatchAtNoCase(const WString& other, const WString& skip, int position) const {
  if (!HasText() || !other.HasText() || position < 0 || Length() < position)
    return (!HasText() && !other.HasText() && position == 0) ? 1 : 0;
  auto own = View().substr(static_cast<size_t>(position));
  auto want = other.View();
  auto jump = skip.View();
  size_t i = 0, j = 0;
  while (j < want.size() && i < own.size()) {
    if (!jump.empty() && own.substr(i, jump.size()) == jump) {
      i += jump.size();
      continue;
    }
    if (wchar_ToLower(own[i]) != wchar_ToLower(want[j])) return 0;
    ++i;
    ++j;
  }
  return j == want.size() ? 1 : 0;
}

void WString::AppendUnits(std::u16string_view units) {
  units = ClipAtNul(units);
  // The units may view this string's own buffer, which GrowTo can move, so they are copied out
  // first.
  std::u16string copy(units);
  int old = Length();
  int n = old + static_cast<int>(copy.size());
  GrowTo(n);
  std::copy(copy.begin(), copy.end(), buf_.begin() + old);
  buf_[n] = u'\0';
  length_ = n;
}

void WString::AppendString(const WString& other) { AppendUnits(other.View()); }

void WString::Append(const WString& other) {
  // Without the test, appending an empty string would give a buffer to a string that has no text,
  // as AppendString does.
  if (other.Length() != 0) AppendUnits(other.View());
}

void WString::AppendWide(const char16_t* text) {
  GrowTo(0);
  if (text != nullptr) AppendUnits(std::u16string_view(text));
}

void WString::AppendWide(std::u16string_view text) { AppendUnits(text); }

void WString::AppendWideN(const char16_t* text, int n) {
  // This comes before the early return, so the string has a buffer afterwards even when nothing is
  // appended.
  GrowTo(0);
  if (text == nullptr || n <= 0) return;
  std::u16string_view view(text);
  AppendUnits(view.substr(0, static_cast<size_t>(n)));
}

void WString::AppendText(std::string_view escaped) { AppendUnits(DecodeEscaped(escaped)); }

void WString::Insert(const WString& other, int position) {
  int length = Length();
  if (length == 0 || other.Length() == 0 || position < 0 || position > length) return;
  // Joining in a separate string lets other be this very string. The new buffer fits exactly: "xy"
  // put into "abcd" at 1 gives "axybcd" with capacity 6, whatever room was reserved before, and
  // older pointers into the text end here.
  std::u16string joined(View().substr(0, static_cast<size_t>(position)));
  joined += other.View();
  joined += View().substr(static_cast<size_t>(position));
  std::vector<char16_t> fresh(joined.begin(), joined.end());
  fresh.push_back(u'\0');
  buf_ = std::move(fresh);
  length_ = static_cast<int>(joined.size());
}

void WString::Delete(int position, int count) {
  int length = Length();
  if (position < 0 || position >= length || count <= 0) return;
  int end = std::min(length, position + count);
  // The range includes the terminator, so the shortened text is closed by the same copy: Delete(3,
  // 3) on "carton" moves just the NUL to index 3.
  std::copy(buf_.begin() + end, buf_.begin() + length + 1, buf_.begin() + position);
  length_ = length - (end - position);
}

void WString::Trim() {
  int length = Length();
  int start = 0;
  while (start < length && buf_[start] == u' ') ++start;
  // A text of spaces alone has start equal to length here, so just the terminator moves and the
  // length becomes 0. Otherwise the first unit is now no space, which is why the loop below may
  // stop at length 1.
  if (start > 0) {
    std::copy(buf_.begin() + start, buf_.begin() + length + 1, buf_.begin());
    length -= start;
  }
  while (length > 1 && buf_[length - 1] == u' ') buf_[--length] = u'\0';
  length_ = length;
}

const char16_t* WString::FindChar(char16_t c) const {
  auto text = View();
  // The view leaves out the terminator, so searching for U+0000 gives null.
  auto at = text.find(c);
  return at == std::u16string_view::npos ? nullptr : buf_.data() + at;
}

const char16_t* WString::FindLastChar(char16_t c) const {
  auto text = View();
  auto at = text.rfind(c);
  return at == std::u16string_view::npos ? nullptr : buf_.data() + at;
}

const char16_t* WString::FindString(const WString& other) const {
  if (!HasText() || !other.HasText()) return nullptr;
  // An empty other that has a buffer is found at index 0; one without text was turned away above.
  auto at = View().find(other.View());
  return at == std::u16string_view::npos ? nullptr : buf_.data() + at;
}

namespace {

// Writes the escaped form of text into buffer[0..n) as far as it fits and
// terminates it; returns {bytes written, characters converted}.
std::pair<int, int> WriteEscaped(std::u16string_view text, char* buffer, int n) {
  if (buffer == nullptr || n <= 0) return {0, 0};
  int written = 0;
  int used = 0;
  for (char16_t c : text) {
    if (written >= n - 1) break;
    if (c < 0x100) {
      buffer[written++] = static_cast<char>(c);
    } else {
      // One byte stays free for the terminator. With n = 4, 'A' followed by a euro sign stops
      // here, as 1 + 3 exceeds 3, and the result is {1, 1}.
      if (written + 3 > n - 1) break;
      unsigned code = wchar_EscapeCode(c);
      buffer[written++] = kEscapeByte;
      buffer[written++] = static_cast<char>(code >> 8);
      buffer[written++] = static_cast<char>(code & 0xFF);
    }
    ++used;
  }
  buffer[written] = '\0';
  return {written, used};
}

}  // namespace

int WString::ToEscaped(char* buffer, int n) const { return WriteEscaped(View(), buffer, n).first; }

std::string WString::ToEscaped() const {
  std::string out;
  out.reserve(static_cast<size_t>(ByteLength()));
  for (char16_t c : View()) {
    if (c < 0x100) {
      out.push_back(static_cast<char>(c));
    } else {
      unsigned code = wchar_EscapeCode(c);
      out.push_back(kEscapeByte);
      out.push_back(static_cast<char>(code >> 8));
      out.push_back(static_cast<char>(code & 0xFF));
    }
  }
  return out;
}

namespace {
// The way back from Latin1ToChar. Other characters above U+00FF lose their high byte: U+0141 comes
// out as 0x41, 'A'.
char CharToLatin1(char16_t c) { return c == 0x20AC ? '\x80' : static_cast<char>(c & 0xFF); }
}  // namespace

int WString::ToLatin1(char* buffer, int n) const {
  if (buffer == nullptr || n <= 0) return 0;
  auto text = View().substr(0, static_cast<size_t>(n - 1));
  int written = 0;
  for (char16_t c : text) buffer[written++] = CharToLatin1(c);
  buffer[written] = '\0';
  return written;
}

std::string WString::ToLatin1() const {
  std::string out;
  for (char16_t c : View()) out.push_back(CharToLatin1(c));
  return out;
}

int wstr_CompareNoCase(std::u16string_view a, std::u16string_view b) {
  for (size_t i = 0;; ++i) {
    // Here a is used up, so the next unit of b decides; when b ends first, the 0 in y makes a the
    // greater.
    if (i >= a.size()) return i >= b.size() ? 0 : -static_cast<int>(b[i]);
    char16_t x = wchar_ToLower(a[i]);
    char16_t y = i < b.size() ? wchar_ToLower(b[i]) : char16_t{0};
    if (x != y) return static_cast<int>(x) - static_cast<int>(y);
  }
}

// Signs are taken in the order '+', '-': "+-5" gives -5, but "-+5" gives 0 because '+' is no
// digit. Unsigned arithmetic makes the overflow wrap: "4294967297" gives 1.
int wstr_ToInt(std::u16string_view text) {
  size_t i = 0;
  if (i < text.size() && text[i] == u'+') ++i;
  bool negative = false;
  if (i < text.size() && text[i] == u'-') {
    negative = true;
    ++i;
  }
  std::uint32_t value = 0;
  for (; i < text.size() && text[i] >= u'0' && text[i] <= u'9'; ++i) value = value * 10u + (text[i] - u'0');
  if (negative) value = 0u - value;
  return static_cast<int>(value);
}

int WStrCursor::NoText() const { return string_ == nullptr || string_->Length() == 0; }

// CharAt also answers 0 for an index past the text, so the cursor counts as at the end after its
// string was shortened.
int WStrCursor::AtEnd() const { return NoText() || string_->CharAt(index_) == 0; }

char16_t WStrCursor::Peek() const { return AtEnd() ? char16_t{0xFFFF} : string_->CharAt(index_); }

int WStrCursor::Advance() {
  if (AtEnd()) return 0;
  ++index_;
  return 1;
}

int WStrCursor::Back() {
  if (NoText() || index_ <= 0) return 0;
  --index_;
  return 1;
}

int WStrCursor::AtLastChar() const { return !NoText() && index_ == string_->Length() - 1; }

int WStrCursor::Seek(int index) {
  // Without text, index 0 is the one place accepted.
  if (index < 0 || index > (NoText() ? 0 : string_->Length())) return 0;
  index_ = index;
  return 1;
}

void WStrCursor::Assign(WString* string) {
  string_ = string;
  index_ = 0;
}

std::u16string_view WStrCursor::Rest() const {
  if (NoText()) return {};
  std::u16string_view text = string_->View();
  // The string may have become shorter than the index; substr would throw for a start past the
  // end.
  return index_ < static_cast<int>(text.size()) ? text.substr(static_cast<size_t>(index_)) : std::u16string_view();
}

std::u16string_view WStrCursor::Before() const {
  if (NoText()) return {};
  std::u16string_view text = string_->View();
  return text.substr(0, std::min(text.size(), static_cast<size_t>(index_)));
}

int WStrCursor::FindAny(std::u16string_view set) {
  std::u16string_view rest = Rest();
  size_t found = rest.find_first_of(set);
  if (found == std::u16string_view::npos) return 0;
  // found counts from the cursor, not from the start of the text.
  index_ += static_cast<int>(found);
  return 1;
}

int WStrCursor::FindAnyBack(std::u16string_view set) {
  if (NoText()) return 0;
  std::u16string_view text = string_->View();
  // An index at the end is pulled back to the last character. The NoText test above keeps size() -
  // 1 from wrapping round.
  size_t from = std::min(static_cast<size_t>(index_), text.size() - 1);
  size_t found = text.find_last_of(set, from);
  if (found == std::u16string_view::npos) return 0;
  index_ = static_cast<int>(found);
  return 1;
}

int WStrCursor::SeekEnd() {
  if (NoText()) return 0;
  index_ = string_->Length();
  return 1;
}

void WStrCursor::InsertChar(char16_t c) {
  if (NoText()) return;
  // Insert ignores an empty text, so a NUL character inserts nothing. Otherwise the cursor then
  // stands on the new character.
  string_->Insert(WString::FromChar(c), index_);
}

int WStrCursor::Read(char* buffer, int n) {
  if (NoText() || index_ >= string_->Length()) {
    if (buffer != nullptr && n > 0) buffer[0] = '\0';
    return 0;
  }
  auto rest = string_->View().substr(static_cast<size_t>(index_));
  auto [written, used] = WriteEscaped(rest, buffer, n);
  (void)written;
  // The index counts characters, not bytes. Reading "ab", a euro sign and "c" with n = 5 gives
  // "ab" and 1, then four bytes and 0. A caller that loops until 0 needs n of at least 4, or a
  // character of three bytes is never passed.
  index_ += used;
  return static_cast<size_t>(used) < rest.size() ? 1 : 0;
}
