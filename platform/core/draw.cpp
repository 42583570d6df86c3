// Lines and shapes: pens with their styles and widths, brushes, the
// binary raster modes, alternate polygon fill.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "platform/core/gdi_objects.h"
#include "platform/core/paint.h"

namespace pw {

using namespace detail;

namespace {

struct Pen {
  int style = PS_SOLID;
  int width = 1;
  std::uint32_t ink = 0;
};

Pen PenOf(Painter& p) {
  Pen out;
  GdiObject* o = FindObject(p.dc().pen, ObjectKind::kPen);
  if (o == nullptr) o = FindObject(GetStockObject(BLACK_PEN), ObjectKind::kPen);
  out.style = static_cast<int>(o->pen.lopnStyle);
  out.width = std::max<int>(1, o->pen.lopnWidth.x);
  out.ink = p.Ink(o->pen.lopnColor);
  return out;
}

// The brush's colour as ink; false for the null brush.
bool BrushInk(Painter& p, std::uint32_t* ink) {
  COLORREF c;
  if (!BrushColor(p.dc().brush, &c)) return false;
  *ink = p.Ink(c);
  return true;
}

// Dashes are 18 on, 6 off; dots 3 on, 3 off, counted along the line.
bool StyleOn(int style, std::int64_t step) {
  if (style == PS_DASH) return step % 24 < 18;
  if (style == PS_DOT) return step % 6 < 3;
  return true;
}

// Alternate fill: a pixel is inside when a scan along its row crosses the
// outline an odd number of times before it. Left and top edges belong to
// the figure, right and bottom ones do not.
void FillPolygon(Painter& p, const std::vector<POINT>& pts, std::uint32_t ink, int rop2) {
  if (pts.size() < 3) return;
  int top = pts[0].y;
  int bottom = pts[0].y;
  for (const POINT& q : pts) {
    top = std::min<int>(top, q.y);
    bottom = std::max<int>(bottom, q.y);
  }
  top = std::max<int>(top, p.ClipBounds().top);
  bottom = std::min<int>(bottom, p.ClipBounds().bottom);
  std::vector<double> cross;
  for (int y = top; y < bottom; ++y) {
    cross.clear();
    for (size_t i = 0; i < pts.size(); ++i) {
      const POINT& a = pts[i];
      const POINT& b = pts[(i + 1) % pts.size()];
      if (a.y == b.y) continue;
      int lo = std::min(a.y, b.y);
      int hi = std::max(a.y, b.y);
      if (y < lo || y >= hi) continue;
      cross.push_back(a.x + static_cast<double>(y - a.y) * (b.x - a.x) / (b.y - a.y));
    }
    std::sort(cross.begin(), cross.end());
    for (size_t i = 0; i + 1 < cross.size(); i += 2) {
      int x0 = static_cast<int>(std::ceil(cross[i]));
      int x1 = static_cast<int>(std::ceil(cross[i + 1]));
      if (x0 < x1) p.Span(y, x0, x1, ink, rop2);
    }
  }
}

// One segment in surface coordinates, its last pixel left out. `step`
// carries the dash pattern from one segment to the next.
void Segment(Painter& p, const Pen& pen, POINT a, POINT b, int* step) {
  if (pen.style == PS_NULL) return;
  int rop2 = p.dc().rop2;
  if (pen.width > 1) {
    // A wide line is the band around it, filled once so that the raster
    // mode touches each pixel once.
    double dx = b.x - a.x;
    double dy = b.y - a.y;
    double len = std::hypot(dx, dy);
    if (len == 0) return;
    double half = pen.width / 2.0;
    double nx = -dy / len * half;
    double ny = dx / len * half;
    auto at = [](double x, double y) { return POINT{static_cast<LONG>(std::lround(x)), static_cast<LONG>(std::lround(y))}; };
    std::vector<POINT> band{at(a.x + nx, a.y + ny), at(b.x + nx, b.y + ny), at(b.x - nx, b.y - ny),
                            at(a.x - nx, a.y - ny)};
    FillPolygon(p, band, pen.ink, rop2);
    return;
  }
  bool opaqueGaps = p.dc().bkMode == OPAQUE && pen.style != PS_SOLID;
  std::uint32_t gap = p.Ink(p.dc().bkColor);
  // The pixels of the line are those of the stepping (Bresenham) walk from
  // a to b: the walk moves one pixel along the longer axis each step, and
  // along the shorter one when the error term says so, which for step k
  // gives minor = floor((2 * minor_len * k + major_len) / (2 * major_len)).
  // That closed form lets the walk start and stop at the clip's edges: a
  // line across a large tree costs what it shows, not its length.
  const std::int64_t dx = std::abs(static_cast<std::int64_t>(b.x) - a.x);
  const std::int64_t dy = std::abs(static_cast<std::int64_t>(b.y) - a.y);
  const int sx = a.x < b.x ? 1 : -1;
  const int sy = a.y < b.y ? 1 : -1;
  const bool xMajor = dx >= dy;
  const std::int64_t major = xMajor ? dx : dy;
  const std::int64_t minor = xMajor ? dy : dx;
  // Both patterns repeat every 24 steps, so the phase is all that is kept.
  const std::int64_t firstStep = *step;
  *step = static_cast<int>((firstStep + major) % 24);
  const RECT& clip = p.ClipBounds();
  if (major == 0 || IsRectEmpty(&clip)) return;
  // Lines between far corners of the 32-bit plane overflow 64 bits here.
  auto minorAt = [&](std::int64_t k) {
    return static_cast<std::int64_t>((static_cast<__int128>(2 * minor) * k + major) / (2 * major));
  };
  // The steps whose major coordinate lies inside the clip: an interval.
  const std::int64_t majorStart = xMajor ? a.x : a.y;
  const int majorSign = xMajor ? sx : sy;
  const std::int64_t majorLow = xMajor ? clip.left : clip.top;
  const std::int64_t majorHigh = (xMajor ? clip.right : clip.bottom) - 1;
  std::int64_t first = majorSign > 0 ? majorLow - majorStart : majorStart - majorHigh;
  std::int64_t last = majorSign > 0 ? majorHigh - majorStart : majorStart - majorLow;
  first = std::max<std::int64_t>(first, 0);
  last = std::min<std::int64_t>(last, major - 1);
  if (first > last) return;
  // The same for the minor coordinate: its offset from the start only grows
  // with k, so the steps inside are again an interval, found by halving.
  const std::int64_t minorStart = xMajor ? a.y : a.x;
  const int minorSign = xMajor ? sy : sx;
  const std::int64_t minorLow = xMajor ? clip.top : clip.left;
  const std::int64_t minorHigh = (xMajor ? clip.bottom : clip.right) - 1;
  const std::int64_t offsetLow = minorSign > 0 ? minorLow - minorStart : minorStart - minorHigh;
  const std::int64_t offsetHigh = minorSign > 0 ? minorHigh - minorStart : minorStart - minorLow;
  // The first step in [lo, hi] whose offset is at least `bound` (hi + 1
  // when there is none).
  auto firstReaching = [&](std::int64_t lo, std::int64_t hi, std::int64_t bound) {
    std::int64_t end = hi + 1;
    while (lo < end) {
      std::int64_t mid = lo + (end - lo) / 2;
      if (minorAt(mid) >= bound) {
        end = mid;
      } else {
        lo = mid + 1;
      }
    }
    return end;
  };
  first = firstReaching(first, last, offsetLow);
  last = firstReaching(first, last, offsetHigh + 1) - 1;
  if (first > last) return;
  if (minor == 0 && pen.style != PS_DASH && pen.style != PS_DOT) {
    // A level or upright line that draws every pixel (most lines of a
    // tree: rows, connectors, boxes) is one run, drawn at once instead of
    // pixel by pixel.
    const std::int64_t from = majorStart + majorSign * first;
    const std::int64_t to = majorStart + majorSign * last;
    const int low = static_cast<int>(std::min(from, to));
    const int high = static_cast<int>(std::max(from, to)) + 1;
    const int across = static_cast<int>(minorStart);
    if (xMajor) {
      p.Span(across, low, high, pen.ink, rop2);
    } else {
      p.Column(across, low, high, pen.ink, rop2);
    }
    return;
  }
  for (std::int64_t k = first; k <= last; ++k) {
    const std::int64_t along = majorStart + majorSign * k;
    const std::int64_t across = minorStart + minorSign * minorAt(k);
    const int x = static_cast<int>(xMajor ? along : across);
    const int y = static_cast<int>(xMajor ? across : along);
    if (StyleOn(pen.style, firstStep + k)) {
      p.Dot(x, y, pen.ink, rop2);
    } else if (opaqueGaps) {
      p.Dot(x, y, gap, rop2);
    }
  }
}

// A closed figure's outline: every corner drawn once.
void ClosedOutline(Painter& p, const Pen& pen, const std::vector<POINT>& pts) {
  int step = 0;
  for (size_t i = 0; i < pts.size(); ++i) Segment(p, pen, pts[i], pts[(i + 1) % pts.size()], &step);
}

std::vector<POINT> ToSurface(const DeviceContext& d, const POINT* pts, int count) {
  std::vector<POINT> out(pts, pts + count);
  for (POINT& q : out) {
    q.x += d.origin.x;
    q.y += d.origin.y;
  }
  return out;
}

RECT Ordered(const DeviceContext& d, int left, int top, int right, int bottom) {
  RECT r{std::min(left, right), std::min(top, bottom), std::max(left, right), std::max(top, bottom)};
  OffsetRect(&r, d.origin.x, d.origin.y);
  return r;
}

void FillBox(Painter& p, const RECT& r, std::uint32_t ink, int rop2) { p.Box(r, ink, rop2); }

// A frame `w` thick inside `r`, each pixel touched once (so that an
// inverting raster mode inverts each once).
void FrameBox(Painter& p, const RECT& r, int w, std::uint32_t ink, int rop2) {
  FillBox(p, RECT{r.left, r.top, r.right, r.top + w}, ink, rop2);
  FillBox(p, RECT{r.left, std::max(r.top + w, r.bottom - w), r.right, r.bottom}, ink, rop2);
  FillBox(p, RECT{r.left, r.top + w, r.left + w, r.bottom - w}, ink, rop2);
  FillBox(p, RECT{std::max(r.left + w, r.right - w), r.top + w, r.right, r.bottom - w}, ink, rop2);
}

}  // namespace

BOOL LineTo(HDC dc, int x, int y) {
  Target t = OpenTarget(dc);
  if (!t) return FALSE;
  POINT a{t.dc->position.x + t.dc->origin.x, t.dc->position.y + t.dc->origin.y};
  POINT b{x + t.dc->origin.x, y + t.dc->origin.y};
  int step = 0;
  Segment(*t.paint, PenOf(*t.paint), a, b, &step);
  t.dc->position = POINT{x, y};
  return TRUE;
}

BOOL Polyline(HDC dc, const POINT* points, int count) {
  Target t = OpenTarget(dc);
  if (!t || points == nullptr || count < 2) return FALSE;
  std::vector<POINT> pts = ToSurface(*t.dc, points, count);
  Pen pen = PenOf(*t.paint);
  int step = 0;
  for (size_t i = 0; i + 1 < pts.size(); ++i) Segment(*t.paint, pen, pts[i], pts[i + 1], &step);
  return TRUE;
}

BOOL Polygon(HDC dc, const POINT* points, int count) {
  Target t = OpenTarget(dc);
  if (!t || points == nullptr || count < 2) return FALSE;
  std::vector<POINT> pts = ToSurface(*t.dc, points, count);
  std::uint32_t fill = 0;
  if (BrushInk(*t.paint, &fill)) FillPolygon(*t.paint, pts, fill, t.dc->rop2);
  ClosedOutline(*t.paint, PenOf(*t.paint), pts);
  return TRUE;
}

BOOL Rectangle(HDC dc, int left, int top, int right, int bottom) {
  Target t = OpenTarget(dc);
  if (!t) return FALSE;
  Painter& p = *t.paint;
  RECT r = Ordered(*t.dc, left, top, right, bottom);
  Pen pen = PenOf(p);
  int rop2 = t.dc->rop2;
  std::uint32_t fill = 0;
  if (pen.style == PS_NULL) {
    // Without an outline the figure is one pixel smaller on the right and
    // at the bottom.
    if (BrushInk(p, &fill)) FillBox(p, RECT{r.left, r.top, r.right - 1, r.bottom - 1}, fill, rop2);
    return TRUE;
  }
  int w = std::min<int>(pen.width, std::max<int>(1, std::min(r.right - r.left, r.bottom - r.top) / 2));
  if (BrushInk(p, &fill)) FillBox(p, RECT{r.left + w, r.top + w, r.right - w, r.bottom - w}, fill, rop2);
  if (r.right - r.left < 1 || r.bottom - r.top < 1) return TRUE;
  if (pen.style == PS_SOLID) {
    FrameBox(p, r, w, pen.ink, rop2);
    return TRUE;
  }
  ClosedOutline(p, pen, {{r.left, r.top}, {r.right - 1, r.top}, {r.right - 1, r.bottom - 1}, {r.left, r.bottom - 1}});
  return TRUE;
}

BOOL Ellipse(HDC dc, int left, int top, int right, int bottom) {
  Target t = OpenTarget(dc);
  if (!t) return FALSE;
  Painter& p = *t.paint;
  RECT r = Ordered(*t.dc, left, top, right, bottom);
  Pen pen = PenOf(p);
  if (pen.style == PS_NULL) {
    r.right -= 1;
    r.bottom -= 1;
  }
  if (IsRectEmpty(&r)) return TRUE;
  std::uint32_t fill = 0;
  bool filled = BrushInk(p, &fill);
  bool outlined = pen.style != PS_NULL;
  double cx = (r.left + r.right) / 2.0;
  double cy = (r.top + r.bottom) / 2.0;
  double rx = (r.right - r.left) / 2.0;
  double ry = (r.bottom - r.top) / 2.0;
  double w = outlined ? pen.width : 0;
  // A pixel belongs to the figure when its centre is inside; to the
  // outline when it is not inside the ellipse one pen width smaller.
  auto inside = [&](double x, double y, double shrink) {
    double ax = rx - shrink;
    double ay = ry - shrink;
    if (ax <= 0 || ay <= 0) return false;
    double u = (x - cx) / ax;
    double v = (y - cy) / ay;
    return u * u + v * v <= 1.0;
  };
  // Only the part of the box that can show is walked.
  const RECT& clip = p.ClipBounds();
  for (int y = std::max<int>(r.top, clip.top); y < std::min<int>(r.bottom, clip.bottom); ++y) {
    for (int x = std::max<int>(r.left, clip.left); x < std::min<int>(r.right, clip.right); ++x) {
      double px = x + 0.5;
      double py = y + 0.5;
      if (!inside(px, py, 0)) continue;
      if (outlined && !inside(px, py, w)) {
        p.Dot(x, y, pen.ink, t.dc->rop2);
      } else if (filled) {
        p.Dot(x, y, fill, t.dc->rop2);
      }
    }
  }
  return TRUE;
}

int FrameRect(HDC dc, const RECT* rect, HBRUSH brush) {
  Target t = OpenTarget(dc);
  COLORREF c;
  if (!t || rect == nullptr || !BrushColor(brush, &c)) return 0;
  RECT r = Ordered(*t.dc, rect->left, rect->top, rect->right, rect->bottom);
  if (IsRectEmpty(&r)) return 1;
  FrameBox(*t.paint, r, 1, t.paint->Ink(c), R2_COPYPEN);
  return 1;
}

BOOL InvertRect(HDC dc, const RECT* rect) {
  Target t = OpenTarget(dc);
  if (!t || rect == nullptr) return FALSE;
  FillBox(*t.paint, Ordered(*t.dc, rect->left, rect->top, rect->right, rect->bottom), 0, R2_NOT);
  return TRUE;
}

}  // namespace pw
