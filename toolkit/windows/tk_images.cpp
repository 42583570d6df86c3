// Bitmap resources, the host's image services and palette DIBs.
#include "toolkit/windows/tk_images.h"

#include <cstdlib>
#include <map>
#include <string>

#include "base/doc/host_services.h"

namespace {

// The table is built on first use, so a bitmap can be registered even while other static objects
// are being constructed. std::less<> lets a string_view be looked up without building a
// std::string.
std::map<std::string, std::vector<std::uint8_t>, std::less<>>& Resources() {
  static std::map<std::string, std::vector<std::uint8_t>, std::less<>> table;
  return table;
}

constexpr std::size_t kHeaderSize = 40;

// Reads four bytes, lowest first. The bounds are the caller's duty: at + 3 must lie inside the
// span, which ReadHeader ensures by its size check before the first read.
std::uint32_t Word(std::span<const std::uint8_t> b, std::size_t at) {
  return static_cast<std::uint32_t>(b[at]) | static_cast<std::uint32_t>(b[at + 1]) << 8 |
         static_cast<std::uint32_t>(b[at + 2]) << 16 | static_cast<std::uint32_t>(b[at + 3]) << 24;
}

std::uint16_t Half(std::span<const std::uint8_t> b, std::size_t at) {
  return static_cast<std::uint16_t>(b[at] | b[at + 1] << 8);
}

struct DibHeader {
  int width = 0;
  int height = 0;  // rows, always positive
  bool top_down = false;
  int bits = 0;
  std::size_t header = 0;
};

// The header of an uncompressed palette DIB, or false.
bool ReadHeader(std::span<const std::uint8_t> dib, DibHeader& out) {
  if (dib.size() < kHeaderSize) return false;
  std::uint32_t size = Word(dib, 0);
  auto width = static_cast<std::int32_t>(Word(dib, 4));
  auto height = static_cast<std::int32_t>(Word(dib, 8));
  std::uint16_t planes = Half(dib, 12);
  std::uint16_t bits = Half(dib, 14);
  std::uint32_t compression = Word(dib, 16);
  // Sizes beyond any toolbar image are refused before they can overflow.
  if (size < kHeaderSize || size > dib.size() || planes != 1 || compression != 0) return false;
  // The lower limit on height also keeps the negation below from overflowing.
  if (width <= 0 || width > 4096 || height == 0 || height < -4096 || height > 4096) return false;
  out.width = width;
  out.height = height < 0 ? -height : height;
  out.top_down = height < 0;
  // The depth is passed on unchecked: tk_DibSize accepts a 24-bit header that tk_BitmapFromDib
  // refuses.
  out.bits = bits;
  out.header = size;
  return true;
}

}  // namespace

void tk_AddBitmapResource(std::string_view name, std::vector<std::uint8_t> dib) {
  Resources()[std::string(name)] = std::move(dib);
}

// The span points into the stored vector. Adding other names leaves it valid, but replacing this
// name's resource frees the bytes behind it.
std::span<const std::uint8_t> tk_FindBitmapResource(std::string_view name) {
  auto& table = Resources();
  auto it = table.find(name);
  if (it == table.end()) return {};
  return it->second;
}

std::span<const std::uint8_t> tk_LoadHostImage(std::string_view name, std::unique_ptr<HostServices>& slot,
                                               int flag) {
  if (flag == 0) {
    slot.reset();
    return {};
  }
  // An object already in the slot is deleted here; the new one stays there until a call with flag
  // 0 or until the slot's owner drops it.
  slot = HostServices_NewDefault();
  slot->OpenImage(name, 0, 1);
  return slot->ImageBits();
}

bool tk_DibSize(std::span<const std::uint8_t> dib, int& width, int& height) {
  DibHeader h;
  if (!ReadHeader(dib, h)) return false;
  width = h.width;
  height = h.height;
  return true;
}

pw::HBITMAP tk_BitmapFromDib(std::span<const std::uint8_t> dib) {
  DibHeader h;
  if (!ReadHeader(dib, h) || (h.bits != 1 && h.bits != 4 && h.bits != 8)) return nullptr;
  std::size_t colours = std::size_t{1} << h.bits;
  std::size_t table = h.header;
  // Each colour takes four bytes: a 40-byte header with 4 bits a pixel has 16 colours, so its
  // pixels start at 40 + 64 = 104.
  std::size_t pixels = table + 4 * colours;
  // Rows are padded to whole 32-bit units: 10 pixels of 4 bits are 40 bits, which round up to two
  // units, or 8 bytes.
  std::size_t stride = ((static_cast<std::size_t>(h.width) * h.bits + 31) / 32) * 4;
  // The first test must come first, since it keeps dib.size() - pixels from wrapping round.
  if (pixels > dib.size() || stride * static_cast<std::size_t>(h.height) > dib.size() - pixels) return nullptr;
  std::vector<std::uint32_t> palette(colours);
  for (std::size_t i = 0; i < colours; ++i) {
    // RGBQUAD: blue, green, red, reserved; the bitmap takes 0x00RRGGBB.
    const std::uint8_t* q = &dib[table + 4 * i];
    palette[i] = static_cast<std::uint32_t>(q[2]) << 16 | static_cast<std::uint32_t>(q[1]) << 8 | q[0];
  }
  std::vector<std::uint32_t> out(static_cast<std::size_t>(h.width) * h.height);
  unsigned mask = (1u << h.bits) - 1;
  for (int y = 0; y < h.height; ++y) {
    // Rows are stored bottom-up unless the height was negative.
    int row = h.top_down ? y : h.height - 1 - y;
    const std::uint8_t* src = &dib[pixels + stride * static_cast<std::size_t>(row)];
    for (int x = 0; x < h.width; ++x) {
      std::size_t bit = static_cast<std::size_t>(x) * h.bits;
      // The leftmost pixel sits in the highest bits. At 4 bits, x = 2 starts at bit 8 and is
      // shifted by 4, while x = 3 starts at bit 12 and is shifted by 0, both in byte 1.
      unsigned shift = 8 - h.bits - static_cast<unsigned>(bit % 8);
      unsigned index = (src[bit / 8] >> shift) & mask;
      out[static_cast<std::size_t>(y) * h.width + x] = palette[index];
    }
  }
  return pw::CreateBitmap(h.width, h.height, 1, 32, out.data());
}
