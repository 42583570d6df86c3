// WString: the 16-bit string (UTF-16 code units) of the script language, the
// document layer and every text that may hold characters above U+00FF.
//
// A WString either has no text or owns a NUL-terminated buffer of
// Capacity() + 1 units. No text counts as the empty string in every
// comparison, length and conversion; the difference shows only in HasText().
// The first buffer holds at least 9 characters; afterwards a buffer grows to
// exactly the size asked for and never shrinks, and emptying keeps it.
//
// 8-bit texts meet a WString in two forms:
// - the Latin-1 form (AssignBytes, ToLatin1): one byte per character, with
//   byte 0x80 standing for U+20AC (the euro sign);
// - the escaped 8-bit form (AssignEscaped, AppendText, ToEscaped): see
//   base/text/wchar.h. An ESC without its two code bytes at the end of the
//   input is dropped.
#pragma once

#include <string>
#include <string_view>
#include <vector>

class WString {
 public:
  static constexpr int kFirstCapacity = 9;

  WString() = default;  // no text
  // Latin-1 form; null gives no text.
  explicit WString(const char* latin1);
  explicit WString(std::string_view latin1);
  // A copy of 16-bit text; null gives no text.
  static WString FromWide(const char16_t* text);
  static WString FromWide(std::u16string_view text);
  static WString FromChar(char16_t c);

  WString(const WString& other);  // no text stays no text
  WString& operator=(const WString& other);
  WString(WString&&) noexcept = default;  // the source is left without text
  WString& operator=(WString&&) noexcept = default;
  ~WString() = default;

  bool HasText() const { return !buf_.empty(); }
  int Capacity() const { return buf_.empty() ? 0 : static_cast<int>(buf_.size()) - 1; }

  // Makes room for n characters (at least 9 the first time) and returns the
  // buffer, which holds Capacity() + 1 units. Write through it, terminated,
  // before the next call on the string.
  char16_t* Reserve(int n);
  // Reserve(n), then empty.
  void Clear(int n = 0);
  // The text; an empty one (with a buffer) is made when there is none.
  const char16_t* CStr();
  // The text without the terminator; empty for no text.
  std::u16string_view View() const;
  // Takes the buffer as the string's own; a missing terminator is added.
  void Attach(std::vector<char16_t> buffer);
  // Writes the terminator at position 0 when there is a buffer.
  void Empty();
  // Frees the text unless it is empty.
  void Release();

  void AssignBytes(std::string_view latin1);
  // null gives an empty string with a buffer.
  void AssignEscaped(const char* escaped);
  void AssignEscaped(std::string_view escaped);
  // Copies; null empties the string (keeping the buffer, or staying without
  // text). SetWide first makes sure there is a buffer.
  void AssignWide(const char16_t* text);
  void AssignWide(std::u16string_view text);
  void SetWide(const char16_t* text);
  void SetWide(std::u16string_view text);
  void AssignWideN(const char16_t* text, int n);
  // Copies of the other's text; an other without text empties this one.
  void Assign(const WString& other);
  void Set(const WString& other) { Assign(other); }
  void SetFrom(const WString& other) { Assign(other); }

  int Length() const;
  // Bytes of the escaped 8-bit form: 1 per character below U+0100, else 3.
  int ByteLength() const;
  // 0 for no text or an index outside the text.
  char16_t CharAt(int index) const;

  // Code-unit order: negative, 0 or positive.
  int Compare(const WString& other) const;
  int CompareTo(const WString& other) const { return Compare(other); }
  int CompareNoCase(const WString& other) const;
  int CompareN(const WString& other, int n) const;
  // 1 when other occurs at position ignoring case, every occurrence of skip
  // in this text being jumped over.
  int MatchAtNoCase(const WString& other, const WString& skip, int position) const;
  bool operator==(const WString& other) const { return Compare(other) == 0; }
  // Predicates answering 1 or 0; no text counts as empty. EqualsNoCase
  // never matches an empty string with a non-empty one.
  int EqualsText(const char* latin1) const;
  int Equals(const WString& other) const { return Compare(other) == 0 ? 1 : 0; }
  int EqualsNoCase(const WString& other) const;

  void AppendString(const WString& other);
  // Appends only when the other is not empty.
  void Append(const WString& other);
  void AppendWide(const char16_t* text);
  void AppendWide(std::u16string_view text);
  void AppendWideN(const char16_t* text, int n);
  // Appends a text given in the escaped 8-bit form.
  void AppendText(std::string_view escaped);
  void AppendCStr(std::string_view escaped) { AppendText(escaped); }

  // Inserts at position (position == Length() appends); nothing when either
  // text is empty or the position is past the end.
  void Insert(const WString& other, int position);
  // Removes count characters at position, clipped at the end.
  void Delete(int position, int count);
  // Removes leading and trailing U+0020.
  void Trim();
  // Frees the text, then assigns the escaped text unless it is null.
  void AssignEscapedText(const char* escaped);
  // Moves the characters from index on into tail (emptied first): 1; 0 and
  // nothing moved for an empty string or an index at or past the end.
  int SplitAt(WString& tail, int index);
  // Removes the characters between the two indices, both included. A larger
  // index equal to the length stands for the last character (unless both
  // equal it); one past the length changes nothing.
  void EraseRange(int i, int j);
  void ToLowerInPlace();
  void ToUpperInPlace();

  // Pointers into the text; null when absent or without text.
  const char16_t* FindChar(char16_t c) const;
  const char16_t* FindLastChar(char16_t c) const;
  const char16_t* FindString(const WString& other) const;

  // The escaped 8-bit form into a buffer of n bytes, always terminated;
  // a 16-bit character whose three bytes do not fit ends the conversion.
  // Returns the bytes written without the terminator.
  int ToEscaped(char* buffer, int n) const;
  void ToBuffer(char* buffer, int n) const { ToEscaped(buffer, n); }
  // The whole escaped 8-bit form.
  std::string ToEscaped() const;
  std::string NewNarrow() const { return ToEscaped(); }
  // The Latin-1 form of at most n - 1 characters; returns the bytes written.
  int ToLatin1(char* buffer, int n) const;
  std::string ToLatin1() const;

 private:
  void GrowTo(int n);  // capacity at least n, keeping the text
  void AppendUnits(std::u16string_view units);

  std::vector<char16_t> buf_;  // empty: no text; else capacity + 1 units
  // Characters before the terminator; -1 when unknown because a caller may
  // have written through the pointer Reserve returned. Keeps walks linear.
  mutable int length_ = -1;
};

// Case-insensitive order of 16-bit texts (wchar_ToLower on both sides).
int wstr_CompareNoCase(std::u16string_view a, std::u16string_view b);
// An optional '+', an optional '-', then decimal digits up to the first
// non-digit; 0 when no digit follows. The value wraps at 32 bits.
int wstr_ToInt(std::u16string_view text);

// A position in a WString. Read() hands a long text out in pieces of
// the escaped 8-bit form.
class WStrCursor {
 public:
  explicit WStrCursor(WString* string) : string_(string) {}
  // 1 when the cursor points at no string at all.
  int IsUnset() const { return string_ == nullptr ? 1 : 0; }
  // Copies the other cursor's string and index; Set answers this cursor.
  void Assign(const WStrCursor& other) {
    string_ = other.string_;
    index_ = other.index_;
  }
  WStrCursor& Set(const WStrCursor& other) {
    Assign(other);
    return *this;
  }
  // Removes the character at the index; 0 for an empty string, else 1.
  int EraseHere();
  // Removes everything after the character at the index; 0 for an empty
  // string, else 1.
  int TruncateAfter();
  int NoText() const;
  int IsEmpty() const { return NoText(); }
  int AtEnd() const;
  // The character at the index; 0xFFFF when empty or at the end.
  char16_t Peek() const;
  int Advance();
  // index - 1 and 1; 0 (index unchanged) at the start or without text.
  int Back();
  int SeekEnd();
  // 1 when the index is on the last character of the text.
  int AtLastChar() const;
  // Moves to an index from 0 to the length; 0 (index unchanged) outside.
  int Seek(int index);
  // Starts over at index 0 on another string (not owned).
  void Assign(WString* string);
  int Index() const { return index_; }
  // The text from the index to the end, and the text before the index.
  std::u16string_view Rest() const;
  std::u16string_view Before() const;
  // Moves forward to the first character at or after the index that is in
  // the set; 1, or 0 (index unchanged) when there is none.
  int FindAny(std::u16string_view set);
  // Moves back to the last character at or before the index (the last one of
  // the text when at the end) that is in the set; 1, or 0 when there is none.
  int FindAnyBack(std::u16string_view set);
  // Inserts at the index, which stays.
  void InsertChar(char16_t c);
  // Writes the escaped form of the rest into n bytes as WString::ToEscaped
  // does and moves past what was written; 1 when characters remain.
  int Read(char* buffer, int n);

 private:
  WString* string_;
  int index_ = 0;
};
