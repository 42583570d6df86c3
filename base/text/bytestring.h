// ByteString and TextBuf: growing 8-bit strings; NarrowText: the escaped
// 8-bit form of a WString, made once.
//
// Both strings always hold a NUL-terminated text (Text() is never null) and
// keep a capacity that grows to exactly what an operation needs, never with
// slack. Free() gives the state of a destroyed string (no text, capacity 0)
// so that the object can be used again.
#pragma once

#include <string>
#include <string_view>

class WString;

class ByteString {
 public:
  ByteString() = default;
  explicit ByteString(std::string_view text);
  explicit ByteString(const char* text) : ByteString(std::string_view(text == nullptr ? "" : text)) {}

  const char* Text() const { return text_.c_str(); }
  const char* c_str() const { return text_.c_str(); }
  std::string_view View() const { return text_; }
  const std::string& Str() const { return text_; }
  operator std::string_view() const { return text_; }
  int Length() const { return static_cast<int>(text_.size()); }
  int Capacity() const { return capacity_; }

  // 1 when the text is not empty and its last byte is c.
  int EndsWith(char c) const;
  // Overwrites the last byte; NUL shortens the text by one.
  void SetLastChar(char c);
  void Copy(const ByteString& other);
  // Returns the bytes copied, the terminator included.
  int Assign(std::string_view text);
  void Append(std::string_view text);
  void Reserve(int n);
  // The escaped 8-bit form of a WString.
  void AssignWide(const WString& text);
  void SetFromWide(const WString& text);
  void Free();

  bool operator==(const ByteString& other) const { return text_ == other.text_; }

 private:
  void Fit(size_t n);

  std::string text_;
  int capacity_ = 0;
};

class TextBuf {
 public:
  TextBuf() = default;
  static TextBuf FromWString(const WString& text);

  const char* Text() const { return text_.c_str(); }
  std::string_view View() const { return text_; }
  int Length() const { return static_cast<int>(text_.size()); }
  int Capacity() const { return capacity_; }

  void Init(std::string_view text);
  void Assign(std::string_view text);
  // The escaped 8-bit form of a WString.
  void AssignWString(const WString& text);
  // One byte per character without escapes: characters below 256 keep
  // their code, every other one becomes '?' (the form of one-line labels).
  void AssignNarrow(const WString& text);
  void Reserve(int n);
  void Free();

 private:
  std::string text_;
  int capacity_ = 0;
};

class NarrowText {
 public:
  explicit NarrowText(const WString& text);
  const char* Text() const { return text_.c_str(); }
  std::string_view View() const { return text_; }

 private:
  std::string text_;
};
