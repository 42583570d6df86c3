// Internal to the window layer: the table behind pen, font, bitmap,
// palette and region handles (brushes keep their own, paint.cpp), and the
// pixel helpers every drawing file shares.
//
// A handle is kObjectBase + its index in the table; a deleted object keeps
// its slot (marked deleted), so a kept handle of it never names another
// object. The table lives in the layer's state and goes with it.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "platform/base/backend.h"
#include "platform/core/dc.h"
#include "platform/base/font_provider.h"
#include "platform/core/gdi.h"

namespace pw::detail {

enum class ObjectKind { kPen, kFont, kBitmap, kPalette, kRegion };

struct GdiObject {
  ObjectKind kind = ObjectKind::kPen;
  bool stock = false;
  bool deleted = false;
  LOGPEN pen;
  LOGFONTW logFont;
  std::shared_ptr<FontFace> face;
  bool systemFixed = false;
  Surface bits;  // a bitmap's pixels; 0x000000 or 0xFFFFFF when monochrome
  bool mono = false;
  RECT region;   // a rectangular region, logical coordinates
};

struct GdiTable {
  std::vector<GdiObject> objects;
  // Slots of deleted objects, taken again by the next objects made: a
  // program that makes a pen for every line it draws keeps a small table.
  std::vector<std::size_t> free;
  std::vector<HGDIOBJ> stock = std::vector<HGDIOBJ>(18, nullptr);
};

GdiTable& Gdi();
GdiObject* FindObject(HGDIOBJ handle, ObjectKind kind);
Surface* BitmapSurface(HBITMAP bitmap, bool* mono);
HGDIOBJ AddObject(GdiObject object);
// The face a context draws text with (its font's, or the system font's).
FontFace& FaceOf(DeviceContext& dc);

// 0x00RRGGBB pixels and Win32 colours.
inline std::uint32_t ToPixel(COLORREF c) {
  return (static_cast<std::uint32_t>(GetRValue(c)) << 16) | (static_cast<std::uint32_t>(GetGValue(c)) << 8) |
         GetBValue(c);
}
inline COLORREF ToColor(std::uint32_t p) { return RGB((p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF); }
// The pixel a colour becomes on a monochrome bitmap: the nearer of black
// and white.
inline std::uint32_t ToMono(std::uint32_t p) {
  unsigned sum = ((p >> 16) & 0xFF) + ((p >> 8) & 0xFF) + (p & 0xFF);
  return sum >= 3 * 128 ? 0xFFFFFFu : 0u;
}

// The truth table of a binary raster mode over pen and destination.
std::uint32_t ApplyRop2(int mode, std::uint32_t pen, std::uint32_t dst);
// Sets count pixels from first on to pixel: the fill under every box,
// background and row of a view.
void FillPixels(std::uint32_t* first, int count, std::uint32_t pixel);
// The truth table of a ternary operation (the code's index byte) over
// pattern, source and destination, bit by bit.
std::uint32_t ApplyRop3(std::uint8_t index, std::uint32_t pat, std::uint32_t src, std::uint32_t dst);
inline std::uint8_t RopIndex(DWORD rop) { return static_cast<std::uint8_t>((rop >> 16) & 0xFF); }
// Whether the operation reads the source / the pattern at all.
inline bool RopUsesSource(std::uint8_t i) { return ((i >> 2) & 0x33) != (i & 0x33); }
inline bool RopUsesPattern(std::uint8_t i) { return ((i >> 4) & 0x0F) != (i & 0x0F); }

// Writes into one context's surface: everything cut to its clip and the
// surface, and what changed remembered for the next Present.
class Painter {
 public:
  Painter(DeviceContext& dc, Surface& surface, bool mono);

  bool mono() const { return mono_; }
  // A colour as this surface holds it.
  std::uint32_t Ink(COLORREF c) const;
  // Surface coordinates from here on.
  void Span(int y, int x0, int x1, std::uint32_t pen, int rop2);
  void Dot(int x, int y, std::uint32_t pen, int rop2);
  // The pixels x, y0 to y1 - 1: as a Dot at each, cut to the clip once.
  void Column(int x, int y0, int y1, std::uint32_t pen, int rop2);
  // The pixels of r: as a Span for each of its rows, cut to the clip once.
  void Box(const RECT& r, std::uint32_t pen, int rop2);
  bool Visible(int x, int y) const;
  // The clip rectangles, each already cut to the surface.
  const std::vector<RECT>& Clip() const { return clip_; }
  // The smallest rectangle holding every clip rectangle; empty when nothing
  // can be drawn. Shapes cut their loops to it before touching pixels.
  const RECT& ClipBounds() const { return bounds_; }
  std::uint32_t& At(int x, int y) { return surface_.pixels[static_cast<size_t>(y) * surface_.width + x]; }
  void Touch(const RECT& r);
  Surface& surface() { return surface_; }
  DeviceContext& dc() { return dc_; }

 private:
  DeviceContext& dc_;
  Surface& surface_;
  bool mono_;
  std::vector<RECT> clip_;
  RECT bounds_{0, 0, 0, 0};
};

// The context and its painter, or nothing for a dead context.
struct Target {
  DeviceContext* dc = nullptr;
  std::optional<Painter> paint;
  explicit operator bool() const { return dc != nullptr; }
};
Target OpenTarget(HDC dc);

}  // namespace pw::detail
