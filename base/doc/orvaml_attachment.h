// Attachments: files embedded in ORVAML text as 6-bit characters.
//
// An attachment starts on a line of its own with a blank and the alphabet
// character of (size mod 3); then every three bytes become four characters.
// Lines hold at most 128 characters; each continuation line starts with a
// blank. The last group of a file is padded with zero bytes, which the reader
// drops again by the remainder character.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

inline constexpr std::string_view kOrvamlAlphabet =
    "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz+-";
inline constexpr size_t kOrvamlLineLimit = 128;

// The 6-bit value of a character: its low seven bits select it; characters
// outside the alphabet count as 0.
int orvaml_CharValue(char16_t c);

// Writes the lines of an attachment. `emit` takes each finished line and
// answers 0 or a failure, which ends the encoding.
class AttachmentEncoder {
 public:
  using Emit = std::function<int(std::u16string_view line)>;
  AttachmentEncoder(std::uint64_t size, Emit emit);
  // Bytes in any pieces; a last piece whose length is not a multiple of 3 is
  // padded with zero bytes, so only the last piece may be such.
  int Add(const unsigned char* data, size_t length);
  // Writes the last line.
  int Finish();

 private:
  int AddGroup(unsigned char x0, unsigned char x1, unsigned char x2);

  Emit emit_;
  std::u16string line_;
  unsigned char pending_[3] = {0, 0, 0};
  size_t pending_count_ = 0;
};

// Turns attachment lines back into bytes. `out` receives the bytes in pieces;
// the padding is held back until `Finish` knows how much of it to drop.
class AttachmentDecoder {
 public:
  using Out = std::function<int(const unsigned char* data, size_t length)>;
  explicit AttachmentDecoder(Out out) : out_(std::move(out)) {}
  // The first line: blank, remainder character, groups.
  int FirstLine(std::u16string_view line);
  // A continuation line without its leading blank.
  int MoreLine(std::u16string_view data);
  int Finish();
  std::uint64_t bytes_written() const { return written_; }

 private:
  int Take(std::u16string_view data);
  int Flush(size_t keep);

  Out out_;
  int remainder_ = 0;
  int values_[4] = {0, 0, 0, 0};
  int value_count_ = 0;
  std::string buffer_;
  std::uint64_t written_ = 0;
};

// Writes the attachment of a file (8-bit path) through `emit`; -1 when the
// file cannot be opened or examined (nothing written), else the first emit
// failure or the close result.
int orvaml_EncodeFile(std::string_view path, const AttachmentEncoder::Emit& emit);
