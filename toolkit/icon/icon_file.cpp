/*
 * Turns a text picture into a block of inverted bytes. The file reader resolves a document name to
 * a path and feeds lines to the parser, which knows nothing of files and takes them from a
 * callback. The parser reads the keys, sizes the block from them, and hands it to the image only
 * when the words fill it exactly.
 */
#include "toolkit/icon/icon_file.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <new>

#include "base/doc/doc_handle.h"
#include "base/sys/files/file_io.h"

namespace {

// A picture larger than this is refused as a block that cannot be had.
constexpr std::int64_t kLargestBlock = std::int64_t{1} << 26;

bool Contains(const std::string& line, const char* text) { return line.find(text) != std::string::npos; }

// The number after key on the line, as a C string-to-integer conversion
// reads it; false when the key is not there.
bool KeyValue(const std::string& line, const char* key, int& value) {
  std::size_t at = line.find(key);
  if (at == std::string::npos) return false;
  long n = std::strtol(line.c_str() + at + std::char_traits<char>::length(key), nullptr, 10);
  // A long can be wider than an int, so the number is clamped; a key without digits after it reads
  // as 0.
  value = n > INT32_MAX ? INT32_MAX : n < INT32_MIN ? INT32_MIN : static_cast<int>(n);
  return true;
}

}  // namespace

void IconImage::Init(IconImage& image) {
  image.pixels.reset();
  image.extra.reset();
}

void IconImage::Free(IconImage& image) { Init(image); }

int tk_ParseIconLines(const IconLineSource& next_line, IconImage& image) {
  // Cleared first, so that an early return leaves the image without pixels.
  image.pixels.reset();
  std::string line;
  if (!next_line(line)) return -1;
  image.width = 64;
  image.height = 64;
  image.depth = 1;
  bool data = false;
  // Without a comment on the first line no word is read, and the default 64 by 64 picture, which
  // needs 512 bytes, fails the final count.
  if (Contains(line, "/*")) {
    int value = 0;
    if (KeyValue(line, "Format_version=", value) && value != 1) return -1;
    // A row has to consist of whole 16-bit words.
    if (KeyValue(line, "Width=", image.width) && image.width % 16 != 0) return -1;
    KeyValue(line, "Height=", image.height);
    if (KeyValue(line, "Depth=", image.depth) && image.depth != 1) return -1;
    if (!Contains(line, "*/")) {
      do {
        if (!next_line(line)) return -1;
      } while (!Contains(line, "*/"));
    }
    if (!next_line(line)) return -1;
    data = true;
  }
  // Negative sizes describe no picture; they never reach the allocation.
  std::int64_t size = std::int64_t{image.width / 8} * image.height;
  if (image.width < 0 || image.height < 0 || size > kLargestBlock) return -1;
  auto block = std::unique_ptr<unsigned char[]>(new (std::nothrow) unsigned char[static_cast<std::size_t>(size) + 1]);
  if (block == nullptr) return -1;
  std::int64_t filled = 0;
  if (data) {
    do {
      // An x starts a word: 0x1234 stores 0x12, then 0x34. Higher bits than the low 16 are
      // dropped.
      for (std::size_t at = line.find('x'); at != std::string::npos; at = line.find('x', at + 1)) {
        if (size - filled < 2) return -1;
        unsigned long word = std::strtoul(line.c_str() + at + 1, nullptr, 16);
        block[filled++] = static_cast<unsigned char>((word >> 8) & 0xFF);
        block[filled++] = static_cast<unsigned char>(word & 0xFF);
      }
    } while (next_line(line));
  }
  // The block starts uninitialised, so a file with too few words must not get past this point.
  if (filled != size) return -1;
  for (std::int64_t i = 0; i < size; ++i) block[i] = static_cast<unsigned char>(~block[i]);
  image.pixels = std::move(block);
  return 0;
}

int tk_ReadIconFile(const WString& name, IconImage& image) {
  image.pixels.reset();
  std::string path;
  // The handle serves only to give the path; an empty path means that the name was not resolved.
  if (auto handle = doc_Open(name.ToLatin1())) path = handle->PathName();
  SysFile file;
  std::string message;
  int not_found = 0;
  if (path.empty() || rafcc_OpenRead(file, path, message, not_found) != 0) {
    std::fprintf(stderr, "Can not open iconfile: %s\n", path.empty() ? name.ToLatin1().c_str() : path.c_str());
    return -1;
  }
  int result = tk_ParseIconLines([&file](std::string& line) { return rafcc_Read(file, line) == 0; }, image);
  rafcc_Close(file);
  return result;
}
