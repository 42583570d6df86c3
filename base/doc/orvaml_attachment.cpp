/*
 * Converts bytes to attachment lines and back, three bytes to four characters. The encoder carries
 * incomplete groups between calls and emits a line only when the next group needs a new one, so
 * Finish must be called to send the last line. The decoder likewise carries incomplete groups
 * across lines and holds back two bytes until its Finish applies the remainder character.
 * orvaml_EncodeFile drives the encoder from a file.
 */
#include "base/doc/orvaml_attachment.h"

#include <array>
#include <cstdio>

#include "base/sys/files/file_io.h"
#include "base/sys/file_tests.h"

namespace {

// A group starts a new line once the line holds this many characters.
constexpr size_t kGroupLineLimit = 124;
// A multiple of 3, so a full block read from a file leaves no bytes pending.
constexpr size_t kBlockSize = 600;

constexpr std::array<signed char, 128> MakeValues() {
  std::array<signed char, 128> values{};
  for (size_t i = 0; i < kOrvamlAlphabet.size(); ++i)
    values[static_cast<unsigned char>(kOrvamlAlphabet[i])] = static_cast<signed char>(i);
  return values;
}
constexpr std::array<signed char, 128> kValues = MakeValues();

}  // namespace

int orvaml_CharValue(char16_t c) { return kValues[c & 0x7F]; }

AttachmentEncoder::AttachmentEncoder(std::uint64_t size, Emit emit) : emit_(std::move(emit)) {
  line_.reserve(kOrvamlLineLimit + 1);
  line_ += u' ';
  // The remainder must match the bytes added later: for 4 bytes it is 4 % 3 = 1, written as '1',
  // and the decoder then drops two of the six bytes it rebuilds.
  line_ += static_cast<char16_t>(kOrvamlAlphabet[size % 3]);
}

int AttachmentEncoder::AddGroup(unsigned char x0, unsigned char x1, unsigned char x2) {
  // Tested before appending, so a first line ends at 2 + 31 * 4 = 126 characters and a
  // continuation line at 1 + 31 * 4 = 125, both within the limit of 128.
  if (line_.size() >= kGroupLineLimit) {
    int result = emit_(line_);
    if (result != 0) return result;
    line_.assign(1, u' ');
  }
  // Bytes 77, 97, 110 give the values 19, 22, 5, 46 and so the characters "JM5k".
  line_ += static_cast<char16_t>(kOrvamlAlphabet[x0 >> 2]);
  line_ += static_cast<char16_t>(kOrvamlAlphabet[((x0 & 3) << 4) | (x1 >> 4)]);
  line_ += static_cast<char16_t>(kOrvamlAlphabet[((x1 & 15) << 2) | (x2 >> 6)]);
  line_ += static_cast<char16_t>(kOrvamlAlphabet[x2 & 63]);
  return 0;
}

int AttachmentEncoder::Add(const unsigned char* data, size_t length) {
  // Bytes left from the last call are completed first, so the way the input is cut does not change
  // the output: 4 bytes and then 2 give the same two groups as 6 at once.
  size_t i = 0;
  while (pending_count_ > 0 && pending_count_ < 3 && i < length) pending_[pending_count_++] = data[i++];
  if (pending_count_ == 3) {
    pending_count_ = 0;
    int result = AddGroup(pending_[0], pending_[1], pending_[2]);
    if (result != 0) return result;
  }
  for (; i + 3 <= length; i += 3) {
    int result = AddGroup(data[i], data[i + 1], data[i + 2]);
    if (result != 0) return result;
  }
  while (i < length) pending_[pending_count_++] = data[i++];
  return 0;
}

int AttachmentEncoder::Finish() {
  if (pending_count_ > 0) {
    // Zero padding: the reader drops it by the remainder character.
    for (size_t k = pending_count_; k < 3; ++k) pending_[k] = 0;
    pending_count_ = 0;
    int result = AddGroup(pending_[0], pending_[1], pending_[2]);
    if (result != 0) return result;
  }
  return emit_(line_);
}

int AttachmentDecoder::FirstLine(std::u16string_view line) {
  if (line.empty()) return 0;
  line.remove_prefix(1);  // the blank
  if (line.empty()) return 0;
  remainder_ = orvaml_CharValue(line[0]);
  return Take(line.substr(1));
}

int AttachmentDecoder::MoreLine(std::u16string_view data) { return Take(data); }

int AttachmentDecoder::Take(std::u16string_view data) {
  for (char16_t c : data) {
    values_[value_count_++] = orvaml_CharValue(c);
    if (value_count_ < 4) continue;
    value_count_ = 0;
    // The cast keeps the low eight bits, which drops the bits already used by the byte before:
    // values 22 and 5 give 353, stored as 97.
    buffer_ += static_cast<char>((values_[0] << 2) | (values_[1] >> 4));
    buffer_ += static_cast<char>((values_[1] << 4) | (values_[2] >> 2));
    buffer_ += static_cast<char>((values_[2] << 6) | values_[3]);
    // Two bytes stay behind: they may be padding that only the end can tell.
    if (buffer_.size() >= kBlockSize + 2) {
      int result = Flush(2);
      if (result != 0) return result;
    }
  }
  return 0;
}

int AttachmentDecoder::Flush(size_t keep) {
  if (buffer_.size() <= keep) return 0;
  size_t length = buffer_.size() - keep;
  int result = out_(reinterpret_cast<const unsigned char*>(buffer_.data()), length);
  written_ += length;
  buffer_.erase(0, length);
  return result;
}

int AttachmentDecoder::Finish() {
  // A remainder of 1 means one real byte in the last group, so two are padding; a remainder of 2
  // leaves one.
  size_t padding = remainder_ == 1 ? 2 : remainder_ == 2 ? 1 : 0;
  buffer_.resize(buffer_.size() > padding ? buffer_.size() - padding : 0);
  return Flush(0);
}

int orvaml_EncodeFile(std::string_view path, const AttachmentEncoder::Emit& emit) {
  int error = 0;
  // The size is needed before any byte is read, because the remainder character opens the output.
  std::int64_t size = rafcc_FileSize(path, error);
  if (error != 0) return -1;
  SysFile file;
  if (rafcc_Open(file, path, 0, 0, 0, 0) != 0) return -1;
  AttachmentEncoder encoder(static_cast<std::uint64_t>(size), emit);
  unsigned char block[kBlockSize];
  int result = 0;
  for (;;) {
    size_t got = std::fread(block, 1, sizeof block, file.get());
    if (got > 0) result = encoder.Add(block, got);
    if (result != 0 || got < sizeof block) break;
  }
  // A short read ends the loop both at the end of the file and on an error; only ferror tells them
  // apart.
  if (result == 0 && std::ferror(file.get())) result = -1;
  if (result == 0) result = encoder.Finish();
  int closed = rafcc_Close(file);
  return result != 0 ? result : closed;
}
