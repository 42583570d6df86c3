// The glyph tables and their drawing: 'X' is a pixel in the glyph's
// colour, anything else is left as it is.
#include "platform/controls/glyphs.h"

#include <algorithm>
#include <array>
#include <string_view>

#include "platform/core/paint.h"

namespace pw::detail {

namespace {

using Rows = std::array<std::string_view, 9>;

struct Picture {
  Glyph glyph;
  Rows rows;  // unused rows stay empty
};

constexpr Picture kPictures[] = {
    {Glyph::kClose, {"XX....XX", ".XX..XX.", "..XXXX..", "...XX...", "..XXXX..", ".XX..XX.", "XX....XX"}},
    {Glyph::kMinimize, {"......", "......", "......", "......", "......", "XXXXXX", "XXXXXX"}},
    {Glyph::kMaximize,
     {"XXXXXXXXX", "XXXXXXXXX", "X.......X", "X.......X", "X.......X", "X.......X", "X.......X", "XXXXXXXXX"}},
    {Glyph::kRestore,
     {"..XXXXXX", "..XXXXXX", "..X....X", "XXXXXX.X", "XXXXXX.X", "X....XXX", "X....X..", "X....X..",
      "XXXXXX.."}},
    {Glyph::kArrowUp, {"...X...", "..XXX..", ".XXXXX.", "XXXXXXX"}},
    {Glyph::kArrowDown, {"XXXXXXX", ".XXXXX.", "..XXX..", "...X..."}},
    {Glyph::kArrowLeft, {"...X", "..XX", ".XXX", "XXXX", ".XXX", "..XX", "...X"}},
    {Glyph::kArrowRight, {"X...", "XX..", "XXX.", "XXXX", "XXX.", "XX..", "X..."}},
    {Glyph::kCheck, {"......X", ".....XX", "X...XXX", "XX.XXX.", "XXXXX..", ".XXX...", "..X...."}},
    {Glyph::kRadioDot, {".XX.", "XXXX", "XXXX", ".XX."}},
};

}  // namespace

void DrawGlyph(HDC dc, Glyph glyph, const RECT& box, COLORREF color) {
  const Rows* rows = nullptr;
  for (const Picture& p : kPictures) {
    if (p.glyph == glyph) rows = &p.rows;
  }
  if (rows == nullptr) return;
  int height = 0;
  int width = 0;
  for (std::string_view row : *rows) {
    if (row.empty()) break;
    ++height;
    width = std::max(width, static_cast<int>(row.size()));
  }
  // An odd leftover pixel goes to the right and below, as the eye expects
  // of a symbol on a button.
  int left = box.left + (box.right - box.left - width + 1) / 2;
  int top = box.top + (box.bottom - box.top - height + 1) / 2;
  HBRUSH brush = CreateSolidBrush(color);
  for (int y = 0; y < height; ++y) {
    std::string_view row = (*rows)[static_cast<size_t>(y)];
    // One rectangle per run of pixels.
    for (size_t x = 0; x < row.size();) {
      if (row[x] != 'X') {
        ++x;
        continue;
      }
      size_t end = x;
      while (end < row.size() && row[end] == 'X') ++end;
      RECT run{left + static_cast<int>(x), top + y, left + static_cast<int>(end), top + y + 1};
      FillRect(dc, &run, brush);
      x = end;
    }
  }
  DeleteBrush(brush);
}

}  // namespace pw::detail
