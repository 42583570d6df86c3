// Rectangle arithmetic and regions: a region is a list of disjoint
// rectangles, enough to clip painting to what of a window is visible.
#pragma once

#include <vector>

#include "platform/base/pw_types.h"

namespace pw {

bool IsRectEmpty(const RECT* r);
BOOL IntersectRect(RECT* out, const RECT* a, const RECT* b);
BOOL UnionRect(RECT* out, const RECT* a, const RECT* b);
BOOL OffsetRect(RECT* r, int dx, int dy);
BOOL InflateRect(RECT* r, int dx, int dy);
BOOL PtInRect(const RECT* r, POINT p);
BOOL SetRect(RECT* r, int left, int top, int right, int bottom);
BOOL EqualRect(const RECT* a, const RECT* b);

class Region {
 public:
  Region() = default;
  explicit Region(const RECT& r);

  const std::vector<RECT>& Rects() const { return rects_; }
  bool Empty() const { return rects_.empty(); }
  void Intersect(const RECT& r);
  void Subtract(const RECT& r);
  void Offset(int dx, int dy);
  RECT Bounds() const;

 private:
  std::vector<RECT> rects_;
};

}  // namespace pw
