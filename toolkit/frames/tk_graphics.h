// The graphics context of canvases and the drawing primitives.
//
// A canvas's drawing state (font, raster mode, pen, fill, colours, clip)
// lives in its GraphicsContext, or in its nearest parent canvas's. One
// canvas at a time is the drawing target: when drawing starts on another
// one, the previous target's device context is released, the new one's is
// fetched and its whole context applied; a setter on the target applies
// only what it changes.
#pragma once

#include <string_view>

#include "base/text/rect.h"
#include "platform/core/gdi.h"
#include "platform/base/pw_types.h"

struct ToolkitFont;
class CanvasView;

struct GraphicsContext {
  ~GraphicsContext();
  ToolkitFont* font = nullptr;
  int raster_mode = pw::R2_COPYPEN;
  int pen_style = pw::PS_SOLID;
  int pen_width = 1;
  int pen_colour = 0;
  int fill_colour = 13;
  pw::COLORREF pen_rgb = 0;
  int background_colour = -3;
  int text_colour = -4;
  Rect clip{0, 0, 0, 0};
  // The objects made for the context and selected while it is applied.
  pw::HPEN pen = nullptr;
  pw::HBRUSH brush = nullptr;
};

// Drawing modes.
enum : int { TK_MODE_COPY = 0, TK_MODE_XOR = 4 };
constexpr int kTkPolygonPoints = 257;

void tk_SetFont(CanvasView* view, ToolkitFont* font);
ToolkitFont* tk_GetFont(CanvasView* view);
void tk_SetDrawMode(CanvasView* view, int mode);
void tk_SetPenColor(CanvasView* view, int colour);
void tk_SetFillColor(CanvasView* view, int colour);
void tk_SetBackgroundColor(CanvasView* view, int colour);
void tk_SetTextColor(CanvasView* view, int colour);
void tk_SetLineWidth(CanvasView* view, int width);
// 1 solid, 2 dashed, 3 dotted, anything else solid.
void tk_SetLineStyle(CanvasView* view, int style);
void tk_SetDottedMode(CanvasView* view);
// Inclusive corners.
void tk_SetClipRect(CanvasView* view, int left, int top, int right, int bottom);

void tk_DrawPoint(CanvasView* view, int x, int y);
void tk_DrawLine(CanvasView* view, int x1, int y1, int x2, int y2);
// mode 1: outline of left..right, top..bottom; mode 2: the same pixels filled.
void tk_DrawRectangle(CanvasView* view, int left, int top, int right, int bottom, int mode);
void tk_SetPolygonPoint(int i, int x, int y);
// Closes the figure with point n; nothing when n is above 256.
void tk_DrawPolygon(CanvasView* view, int n, int mode);
void tk_DrawText(CanvasView* view, int x, int y, std::u16string_view text);
void tk_DrawTextTransparent(CanvasView* view, int x, int y, std::u16string_view text);
void tk_DrawBitmap(CanvasView* view, const unsigned char* bits, int x, int y, int width, int height,
                   int target_width, int target_height);
void tk_ScrollArea(CanvasView* view, int x, int y, int width, int height, int dx, int dy);

// The device context of the canvas with its context applied, making it the
// drawing target; null when it has none.
pw::HDC tk_BeginDrawing(CanvasView* view);
// Gives the drawing target's device context back, so that what was drawn
// reaches the screen; the next drawing fetches it again with the context
// applied.
void tk_FlushDrawing();
// A canvas that goes stops being the drawing target.
void tk_ForgetDrawingTarget(CanvasView* view);
// How many times tk_ScrollArea ran, for tests of incremental drawing.
int tk_ScrollAreaCount();
// While the printing code sets one, owner-drawn buttons on canvases draw
// into this device context instead of their own (null: none).
void tk_SetPrintingDC(pw::HDC dc);
pw::HDC tk_PrintingDC();
void tk_ForgetGraphics();
