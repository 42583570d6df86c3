// PNG snapshots of what windows show.
#include <png.h>

#include <cstdio>
#include <memory>

#include "platform/core/paint.h"
#include "platform/core/state.h"

namespace pw {

using namespace detail;

namespace {

// Turns window surfaces into PNG files through libpng. Snapshot gathers a picture in a surface of
// its own, either the whole screen built up from the top-level windows or the rectangle one window
// covers in its top-level's surface, and hands it to WritePng. Blit does the copying between
// surfaces and the clipping. Surface pixels hold red in bits 16 to 23, green in 8 to 15 and blue
// in the low byte.
struct FileCloser {
  void operator()(std::FILE* f) const { std::fclose(f); }
};

}  // namespace

int WritePng(const Surface& s, const std::string& path) {
  if (s.width <= 0 || s.height <= 0) return -1;
  std::unique_ptr<std::FILE, FileCloser> file(std::fopen(path.c_str(), "wb"));
  if (!file) return -1;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  if (png == nullptr) return -1;
  png_infop info = png_create_info_struct(png);
  std::vector<png_byte> row(static_cast<size_t>(s.width) * 3);
  // libpng reports errors by jumping back here; nothing with a destructor
  // is made between this point and the writes.
  if (info == nullptr || setjmp(png_jmpbuf(png))) {
    // The info struct may still be null here, which libpng accepts; the file closes as the
    // function returns.
    png_destroy_write_struct(&png, &info);
    return -1;
  }
  png_init_io(png, file.get());
  png_set_IHDR(png, info, static_cast<png_uint_32>(s.width), static_cast<png_uint_32>(s.height), 8, PNG_COLOR_TYPE_RGB,
               PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  for (int y = 0; y < s.height; ++y) {
    for (int x = 0; x < s.width; ++x) {
      std::uint32_t p = s.At(x, y);
      // The top byte is dropped: 0x00FF8000 is written as FF, 80, 00.
      row[static_cast<size_t>(x) * 3] = static_cast<png_byte>((p >> 16) & 0xFF);
      row[static_cast<size_t>(x) * 3 + 1] = static_cast<png_byte>((p >> 8) & 0xFF);
      row[static_cast<size_t>(x) * 3 + 2] = static_cast<png_byte>(p & 0xFF);
    }
    png_write_row(png, row.data());
  }
  png_write_end(png, info);
  png_destroy_write_struct(&png, &info);
  // Flushing here lets a failed last write return -1, since FileCloser ignores what fclose
  // reports.
  return std::fflush(file.get()) == 0 ? 0 : -1;
}

namespace {

// Copies `from` (a rectangle of the source) to `at` in the target, cut to both.
void Blit(const Surface& src, RECT from, Surface& dst, POINT at) {
  // Skipped pixels still count towards the offset: with from.left -2 and at.x 0, source column 0
  // lands in target column 2.
  for (int y = from.top; y < from.bottom; ++y) {
    int dy = at.y + (y - from.top);
    if (y < 0 || y >= src.height || dy < 0 || dy >= dst.height) continue;
    for (int x = from.left; x < from.right; ++x) {
      int dx = at.x + (x - from.left);
      if (x < 0 || x >= src.width || dx < 0 || dx >= dst.width) continue;
      dst.pixels[static_cast<size_t>(dy) * dst.width + dx] = src.At(x, y);
    }
  }
}

}  // namespace

int Snapshot(HWND hwnd, const std::string& path) {
  // Whatever still waits to be painted is painted first, so the picture is
  // what a person would see.
  for (HWND t : std::vector<HWND>(St().topLevels)) UpdateWindow(t);
  Surface out;
  if (hwnd == nullptr) {
    SIZE screen = St().backend->ScreenSize();
    COLORREF desk = GetSysColor(COLOR_BACKGROUND);
    // A COLORREF has red in its low byte, so the channels are swapped round: RGB(0, 128, 128)
    // becomes 0x008080.
    out.Resize(screen.cx, screen.cy, (GetRValue(desk) << 16) | (GetGValue(desk) << 8) | GetBValue(desk));
    // The list runs from the bottom of the Z order up, so higher windows overwrite lower ones.
    for (HWND t : St().topLevels) {
      Window* w = Find(t);
      if (w == nullptr || !(w->style & WS_VISIBLE) || !w->surface) continue;
      Blit(*w->surface, RECT{0, 0, w->surface->width, w->surface->height}, out, POINT{w->rect.left, w->rect.top});
    }
    return WritePng(out, path);
  }
  // Looked up only after the painting above, whose window procedures may have destroyed the
  // window.
  Window* w = Find(hwnd);
  if (w == nullptr) return -1;
  Window* top = Find(TopLevelOf(hwnd));
  if (top == nullptr || !top->surface) return -1;
  POINT o = WindowOriginInSurface(*w);
  out.Resize(w->rect.right - w->rect.left, w->rect.bottom - w->rect.top);
  Blit(*top->surface, RECT{o.x, o.y, o.x + out.width, o.y + out.height}, out, POINT{0, 0});
  return WritePng(out, path);
}

}  // namespace pw
