/*
 * Builds and intersects rectangles whose right and bottom edges belong to them.
 */
#include "base/text/rect.h"

#include <algorithm>

void rect_FromCorners(Rect& out, int x1, int y1, int x2, int y2) {
  out = Rect{std::min(x1, x2), std::min(y1, y2), std::max(x1, x2), std::max(y1, y2)};
}

void rect_FromSize(Rect& out, int x, int y, int width, int height) {
  // With x 10, width 5 ends at 14; width 0 gives right 9, an empty rectangle.
  out = Rect{x, y, x + width - 1, y + height - 1};
}

void rect_Intersect(const Rect& a, const Rect& b, Rect& out) {
  out = Rect{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
             std::min(a.bottom, b.bottom)};
}
