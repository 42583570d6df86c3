/*
 * Turns a file into lines of six-bit text and back. The encoder takes the file size first, puts
 * its remainder by three at the head of the first line, then reads blocks and turns them into
 * groups of four characters. The decoder pulls lines through a callback, checks that leading
 * character, and writes the bytes to a temporary file whose name it gives out only after a
 * successful close.
 */
#include "web/embedded_doc.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>

#include "base/doc/orvaml_attachment.h"
#include "base/names/temp_file.h"
#include "base/sys/files/file_io.h"
#include "base/sys/file_tests.h"
#include "base/text/message.h"

namespace {

constexpr size_t kReadBlock = 8190;  // a multiple of 3: only the last group is short
constexpr size_t kWriteBlock = 600;

void AppendGroup(std::string& line, const unsigned char* bytes) {
  unsigned value = (unsigned{bytes[0]} << 16) | (unsigned{bytes[1]} << 8) | bytes[2];
  line += kOrvamlAlphabet[(value >> 18) & 63];
  line += kOrvamlAlphabet[(value >> 12) & 63];
  line += kOrvamlAlphabet[(value >> 6) & 63];
  line += kOrvamlAlphabet[value & 63];
}

}  // namespace

int xml_EncodeFile(std::string_view path, OutStream& writer) {
  int error = 0;
  std::int64_t size = rafcc_FileSize(path, error);
  if (error != 0) return -1;
  SysFile file;
  std::string message;
  int not_found = 0;
  if (rafcc_OpenRead(file, path, message, not_found) != 0) {
    msg_Report(message, MSG_ERROR);
    return -1;
  }
  std::string line(1, kOrvamlAlphabet[static_cast<size_t>(size % 3)]);
  unsigned char block[kReadBlock];
  // Exactly the size announced by the tail count is encoded, even when the
  // file grows meanwhile, so that the count stays true.
  std::int64_t left = size;
  while (left > 0) {
    size_t want = static_cast<size_t>(std::min<std::int64_t>(left, kReadBlock));
    size_t got = std::fread(block, 1, want, file.get());
    // A file that shrank after its size was taken ends here, since the leading count would no
    // longer fit; lines already written stay with the writer.
    if (got != want) return -1;
    left -= static_cast<std::int64_t>(got);
    for (size_t i = 0; i < got; i += 3) {
      unsigned char group[3] = {block[i], 0, 0};
      if (i + 1 < got) group[1] = block[i + 1];
      if (i + 2 < got) group[2] = block[i + 2];
      // Tested before a group is added, so a full first line has 125 characters (the count and 31
      // groups) and later full ones 124, and the last line is left for the final WriteLine.
      if (line.size() >= kEmbeddedLineBreak) {
        int result = writer.WriteLine(line);
        if (result != 0) return result;
        line.clear();
      }
      AppendGroup(line, group);
    }
  }
  return writer.WriteLine(line);
}

int xml_DecodeFile(const std::function<int(std::string&)>& next_line, std::string& name) {
  name.clear();
  ExclusiveTempFile file("portal", "");
  if (!file.ok()) return -1;
  std::string line;
  int result = next_line(line);
  if (result != 0) return result;
  if (line.empty()) return -1;
  int tail = orvaml_CharValue(static_cast<unsigned char>(line[0]));
  if (tail > 2) return -1;
  std::string_view data = std::string_view(line).substr(1);
  if (!data.empty()) {
    // Decoded bytes wait here; the last three stay until the end is known,
    // since the fill bytes of the last group are dropped then.
    std::string pending;
    for (;;) {
      if (data.size() % 4 != 0) return -1;
      for (size_t i = 0; i < data.size(); i += 4) {
        unsigned value = 0;
        for (size_t k = 0; k < 4; ++k) value = (value << 6) | static_cast<unsigned>(orvaml_CharValue(static_cast<unsigned char>(data[i + k])));
        pending += static_cast<char>((value >> 16) & 0xFF);
        pending += static_cast<char>((value >> 8) & 0xFF);
        pending += static_cast<char>(value & 0xFF);
      }
      // Writing 600 bytes only once 603 are held leaves at least three for the trim after the
      // loop.
      while (pending.size() >= kWriteBlock + 3) {
        if (file.Write(pending.data(), kWriteBlock) != 0) return -1;
        pending.erase(0, kWriteBlock);
      }
      // data is a view into line, so it must not be used after this call until it is set again
      // below.
      result = next_line(line);
      if (result != 0) return result;
      if (line.empty()) break;
      data = line;
    }
    // A 4-byte file has the count 1 and decodes to 6 bytes, so 3 - 1 = 2 fill bytes are dropped.
    if (tail != 0) pending.resize(pending.size() - static_cast<size_t>(3 - tail));
    if (file.Write(pending.data(), pending.size()) != 0) return -1;
  }
  if (file.Close() != 0) return -1;
  name = file.Keep();
  return 0;
}
