// Bit-block transfers: the ternary raster operations over pattern, source
// and destination, monochrome and colour converted through the text and
// background colours, stretching by nearest pixel, and scrolling.
#include <algorithm>
#include <vector>

#include "platform/core/gdi_objects.h"
#include "platform/core/paint.h"

namespace pw {

using namespace detail;

namespace {

// A brush that yields no colour gives pattern 0.
std::uint32_t PatternInk(Painter& p) {
  COLORREF c;
  return BrushColor(p.dc().brush, &c) ? p.Ink(c) : 0;
}

// One axis of a stretch: destination start and length, source start and
// length, either of the lengths negative for a mirrored copy.
struct Axis {
  int dst = 0;
  int dstLen = 0;
  int src = 0;
  int srcLen = 0;
  bool mirror = false;

  // Makes both lengths positive and moves the start to the lower end: start 10 with length -4
  // becomes start 6 with length 4, covering 6 to 9. Each negative length flips the mirror flag, so
  // two of them cancel out.
  Axis(int d, int dl, int s, int sl) {
    if (dl < 0) {
      d += dl;
      dl = -dl;
      mirror = !mirror;
    }
    if (sl < 0) {
      s += sl;
      sl = -sl;
      mirror = !mirror;
    }
    dst = d;
    dstLen = dl;
    src = s;
    srcLen = sl;
  }
  // The source position of destination pixel `at` (surface coordinates).
  int SourceOf(int at) const {
    long long i = at - dst;
    // Samples at the centre of the destination pixel, in integers: 2 source pixels over 4 give 0,
    // 0, 1, 1, and 4 over 2 give 1 and 3. The 64-bit type keeps the product from overflowing.
    long long k = dstLen == srcLen ? i : (2 * i + 1) * srcLen / (2LL * dstLen);
    if (mirror) k = srcLen - 1 - k;
    return src + static_cast<int>(k);
  }
};

BOOL Transfer(HDC dst, int x, int y, int w, int h, HDC src, int sx, int sy, int sw, int sh, DWORD rop) {
  Target t = OpenTarget(dst);
  if (!t) return FALSE;
  std::uint8_t index = RopIndex(rop);
  bool useSource = RopUsesSource(index);
  Target s = useSource ? OpenTarget(src) : Target{};
  if (useSource && !s) return FALSE;
  Painter& p = *t.paint;
  Axis ax(x + t.dc->origin.x, w, useSource ? sx + s.dc->origin.x : 0, useSource ? sw : w);
  Axis ay(y + t.dc->origin.y, h, useSource ? sy + s.dc->origin.y : 0, useSource ? sh : h);
  // An empty transfer succeeds without drawing; it also keeps a zero length from reaching the
  // division in SourceOf.
  if (ax.dstLen == 0 || ay.dstLen == 0 || (useSource && (ax.srcLen == 0 || ay.srcLen == 0))) return TRUE;
  std::uint32_t pat = PatternInk(p);
  RECT box{ax.dst, ay.dst, ax.dst + ax.dstLen, ay.dst + ay.dstLen};

  // The source as the destination will see it, read before anything is
  // written (the two may be one surface).
  const Surface* from = useSource ? &s.paint->surface() : nullptr;
  bool fromMono = useSource && s.paint->mono();
  std::uint32_t srcBack = useSource ? ToPixel(s.dc->bkColor) : 0;
  std::uint32_t monoZero = ToPixel(t.dc->textColor);
  std::uint32_t monoOne = ToPixel(t.dc->bkColor);
  Surface copy;
  // Within one surface, pixels written early could be read again later as source, so the reads go
  // to a full copy.
  if (useSource && from == &p.surface()) {
    copy = *from;
    from = &copy;
  }
  auto sourceAt = [&](int px, int py, std::uint32_t* out) {
    int qx = ax.SourceOf(px);
    int qy = ay.SourceOf(py);
    // False makes the caller leave the destination pixel as it is, so parts of the source that
    // cannot be read are not painted.
    if (qx < 0 || qy < 0 || qx >= from->width || qy >= from->height || !s.paint->Visible(qx, qy)) return false;
    std::uint32_t v = from->At(qx, qy);
    // Monochrome to colour uses the destination's colours: zero becomes its text colour, anything
    // else its background. Colour to monochrome uses the source's background, which becomes white
    // while all else becomes black. Two surfaces of the same sort need no conversion.
    if (fromMono && !p.mono()) {
      v = v != 0 ? monoOne : monoZero;
    } else if (!fromMono && p.mono()) {
      v = v == srcBack ? 0xFFFFFFu : 0u;
    }
    *out = v;
    return true;
  };

  for (const RECT& c : p.Clip()) {
    RECT part;
    if (!IntersectRect(&part, &box, &c)) continue;
    bool touched = false;
    for (int py = part.top; py < part.bottom; ++py) {
      std::uint32_t* row = &p.At(0, py);
      for (int px = part.left; px < part.right; ++px) {
        std::uint32_t sv = 0;
        if (useSource && !sourceAt(px, py, &sv)) continue;
        row[px] = ApplyRop3(index, pat, sv, row[px]);
        touched = true;
      }
    }
    if (touched) p.Touch(part);
  }
  return TRUE;
}

}  // namespace

BOOL PatBlt(HDC dc, int x, int y, int width, int height, DWORD rop) {
  // There is no source context to pass on, so an operation that reads one is refused.
  if (RopUsesSource(RopIndex(rop))) return FALSE;
  return Transfer(dc, x, y, width, height, nullptr, 0, 0, width, height, rop);
}

BOOL BitBlt(HDC dst, int x, int y, int width, int height, HDC src, int sx, int sy, DWORD rop) {
  return Transfer(dst, x, y, width, height, src, sx, sy, width, height, rop);
}

BOOL StretchBlt(HDC dst, int x, int y, int width, int height, HDC src, int sx, int sy, int sw, int sh, DWORD rop) {
  return Transfer(dst, x, y, width, height, src, sx, sy, sw, sh, rop);
}

BOOL ScrollDC(HDC dc, int dx, int dy, const RECT* scroll, const RECT* clip, HRGN updateRegion, RECT* update) {
  Target t = OpenTarget(dc);
  if (!t) return FALSE;
  Painter& p = *t.paint;
  DeviceContext& d = *t.dc;
  // Only the bounding box of the clip; the Visible tests in the copy loop deal with a clip of any
  // other shape.
  RECT area = d.clip.Bounds();
  if (scroll != nullptr) {
    RECT r = *scroll;
    OffsetRect(&r, d.origin.x, d.origin.y);
    IntersectRect(&area, &area, &r);
  }
  if (clip != nullptr) {
    RECT r = *clip;
    OffsetRect(&r, d.origin.x, d.origin.y);
    IntersectRect(&area, &area, &r);
  }
  RECT bounds{0, 0, p.surface().width, p.surface().height};
  IntersectRect(&area, &area, &bounds);
  RECT uncovered{};
  if (!IsRectEmpty(&area)) {
    // The area as it was, so that moved pixels are read before any is
    // overwritten whatever the direction.
    int aw = area.right - area.left;
    std::vector<std::uint32_t> old(static_cast<size_t>(aw) * (area.bottom - area.top));
    for (int y = area.top; y < area.bottom; ++y) {
      std::copy_n(&p.At(area.left, y), aw, &old[static_cast<size_t>(y - area.top) * aw]);
    }
    for (int y = area.top; y < area.bottom; ++y) {
      // Each row pulls from where its content was: with dy = 5, row top + 5 reads row top. The
      // first five rows have no source inside the area and keep their old pixels.
      int fy = y - dy;
      if (fy < area.top || fy >= area.bottom) continue;
      for (int x = area.left; x < area.right; ++x) {
        int fx = x - dx;
        if (fx < area.left || fx >= area.right || !p.Visible(x, y) || !p.Visible(fx, fy)) continue;
        p.At(x, y) = old[static_cast<size_t>(fy - area.top) * aw + (fx - area.left)];
      }
    }
    p.Touch(area);
    RECT moved = area;
    OffsetRect(&moved, dx, dy);
    RECT kept;
    // A shift at least as long as the area leaves no overlap, so everything needs repainting.
    if (!IntersectRect(&kept, &moved, &area)) {
      uncovered = area;
    } else if (dx == 0 && dy == 0) {
      uncovered = RECT{};
    } else if (dx == 0) {
      // The strip the content moved away from. For rows 0 to 100, dy = 10 keeps 10 to 100 and
      // uncovers 0 to 10; dy = -10 uncovers 90 to 100.
      uncovered = dy > 0 ? RECT{area.left, area.top, area.right, kept.top}
                         : RECT{area.left, kept.bottom, area.right, area.bottom};
    } else if (dy == 0) {
      uncovered = dx > 0 ? RECT{area.left, area.top, kept.left, area.bottom}
                         : RECT{kept.right, area.top, area.right, area.bottom};
    } else {
      // A diagonal move uncovers an L shape, which one rectangle cannot hold, so the whole area is
      // reported.
      uncovered = area;
    }
    // Back from surface to logical coordinates, the ones the caller's rectangles came in.
    if (!IsRectEmpty(&uncovered)) OffsetRect(&uncovered, -d.origin.x, -d.origin.y);
  }
  if (update != nullptr) *update = uncovered;
  if (updateRegion != nullptr) {
    if (GdiObject* r = FindObject(updateRegion, ObjectKind::kRegion)) r->region = uncovered;
  }
  return TRUE;
}

}  // namespace pw
