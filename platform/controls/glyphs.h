// Internal to the window layer: the small pictures the frame and the
// standard controls draw (caption-button symbols, scroll-bar arrows, the
// check mark, the radio dot). Each is kept as rows of text, so that its
// table reads as what it shows, and drawn one pixel to a character.
#pragma once

#include "platform/core/gdi.h"

namespace pw::detail {

enum class Glyph {
  kClose,
  kMinimize,
  kMaximize,
  kRestore,
  kArrowUp,
  kArrowDown,
  kArrowLeft,
  kArrowRight,
  kCheck,
  kRadioDot,
};

// Draws the glyph in one colour, centred on the middle of `box`.
void DrawGlyph(HDC dc, Glyph glyph, const RECT& box, COLORREF color);

}  // namespace pw::detail
