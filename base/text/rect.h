// Rectangles of drawing code: four signed coordinates with inclusive
// corners. A rectangle is empty when right < left or bottom < top; the
// operations never normalise an empty result, so callers can test for it.
#pragma once

#include <cstdint>

struct Rect {
  std::int32_t left = 0;
  std::int32_t top = 0;
  std::int32_t right = 0;
  std::int32_t bottom = 0;
};

inline bool rect_IsEmpty(const Rect& r) { return r.right < r.left || r.bottom < r.top; }
// Left and top the smaller, right and bottom the larger of each pair.
void rect_FromCorners(Rect& out, int x1, int y1, int x2, int y2);
// The rectangle of width x height pixels at x, y.
void rect_FromSize(Rect& out, int x, int y, int width, int height);
// The common part of a and b; empty when they do not meet.
void rect_Intersect(const Rect& a, const Rect& b, Rect& out);
inline void rect_Copy(const Rect& from, Rect& to) { to = from; }
