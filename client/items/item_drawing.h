// Small drawing steps that several item kinds share. Boxes are in window
// coordinates.
#pragma once

#include <string_view>

#include "base/text/rect.h"

class CanvasView;
class RowPainter;

inline float item_Float(int value) { return static_cast<float>(value); }
// value x factor truncated toward zero, the factor in single precision.
int item_Times(int value, float factor);
// A cross over the box drawn with a pen of that width.
void item_DrawCross(CanvasView* canvas, const Rect& box, int pen_width);
// The text centred between left and right, base line at y, in a colour.
void item_CentreText(RowPainter& painter, CanvasView* canvas, int left, int right, int y, std::string_view text,
                     int colour);
// A page with a folded top-right corner over the box.
void item_DrawPage(CanvasView* canvas, const Rect& box, int fold);
