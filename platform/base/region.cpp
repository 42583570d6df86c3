/*
 * Rectangles here are half-open boxes, and a region is a list of such boxes, none empty and none
 * overlapping. A region starts from at most one rectangle and is then only cut down or moved.
 * Intersect and Subtract each build a fresh list and move it in once the walk over the old one is
 * done; IntersectRect decides for both which pieces are left.
 */
#include "platform/base/region.h"

#include <algorithm>

namespace pw {

bool IsRectEmpty(const RECT* r) { return r == nullptr || r->left >= r->right || r->top >= r->bottom; }

BOOL IntersectRect(RECT* out, const RECT* a, const RECT* b) {
  RECT r{std::max(a->left, b->left), std::max(a->top, b->top), std::min(a->right, b->right),
         std::min(a->bottom, b->bottom)};
  if (IsRectEmpty(&r)) {
    *out = RECT{};
    return FALSE;
  }
  *out = r;
  return TRUE;
}

// An empty operand is ignored, so Bounds can start from a zero rectangle without stretching the
// box to the origin.
BOOL UnionRect(RECT* out, const RECT* a, const RECT* b) {
  if (IsRectEmpty(a)) {
    *out = IsRectEmpty(b) ? RECT{} : *b;
  } else if (IsRectEmpty(b)) {
    *out = *a;
  } else {
    *out = RECT{std::min(a->left, b->left), std::min(a->top, b->top), std::max(a->right, b->right),
                std::max(a->bottom, b->bottom)};
  }
  return !IsRectEmpty(out);
}

BOOL OffsetRect(RECT* r, int dx, int dy) {
  r->left += dx;
  r->right += dx;
  r->top += dy;
  r->bottom += dy;
  return TRUE;
}

BOOL InflateRect(RECT* r, int dx, int dy) {
  r->left -= dx;
  r->right += dx;
  r->top -= dy;
  r->bottom += dy;
  return TRUE;
}

BOOL PtInRect(const RECT* r, POINT p) {
  return p.x >= r->left && p.x < r->right && p.y >= r->top && p.y < r->bottom;
}

BOOL SetRect(RECT* r, int left, int top, int right, int bottom) {
  *r = RECT{left, top, right, bottom};
  return TRUE;
}

BOOL EqualRect(const RECT* a, const RECT* b) {
  return a->left == b->left && a->top == b->top && a->right == b->right && a->bottom == b->bottom;
}

Region::Region(const RECT& r) {
  if (!IsRectEmpty(&r)) rects_.push_back(r);
}

void Region::Intersect(const RECT& clip) {
  std::vector<RECT> out;
  for (const RECT& r : rects_) {
    RECT i;
    if (IntersectRect(&i, &r, &clip)) out.push_back(i);
  }
  rects_ = std::move(out);
}

// Each rectangle less the cut leaves up to four bands: above, below, and
// left and right of the cut within its rows. They stay disjoint.
void Region::Subtract(const RECT& cut) {
  if (IsRectEmpty(&cut)) return;
  std::vector<RECT> out;
  for (const RECT& r : rects_) {
    RECT i;
    if (!IntersectRect(&i, &r, &cut)) {
      out.push_back(r);
      continue;
    }
    // (0,0,10,10) less (3,3,6,6) leaves (0,0,10,3), (0,6,10,10), (0,3,3,6) and (6,3,10,6).
    if (r.top < i.top) out.push_back(RECT{r.left, r.top, r.right, i.top});
    if (i.bottom < r.bottom) out.push_back(RECT{r.left, i.bottom, r.right, r.bottom});
    if (r.left < i.left) out.push_back(RECT{r.left, i.top, i.left, i.bottom});
    if (i.right < r.right) out.push_back(RECT{i.right, i.top, r.right, i.bottom});
  }
  rects_ = std::move(out);
}

void Region::Offset(int dx, int dy) {
  for (RECT& r : rects_) OffsetRect(&r, dx, dy);
}

RECT Region::Bounds() const {
  RECT b{};
  for (const RECT& r : rects_) UnionRect(&b, &b, &r);
  return b;
}

}  // namespace pw
