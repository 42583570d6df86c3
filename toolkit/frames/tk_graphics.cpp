/*
 * Draws on canvases through one shared state that holds a single target canvas at a time. Setters
 * store a value in the canvas's graphics context and then put it into force on the device context;
 * drawing calls fetch that device context with tk_BeginDrawing, which also switches targets. A
 * switch ends the selections on the old canvas, releases its device context and applies the new
 * canvas's stored context in full. Pens and brushes belong to the graphics context, while the
 * shared state holds only their selections, so selections must end before those objects or the
 * device context go.
 */
#include "toolkit/frames/tk_graphics.h"

#include <algorithm>
#include <array>
#include <memory>
#include <vector>

#include "platform/core/dc_guards.h"
#include "platform/core/paint.h"
#include "platform/base/pw_codes.h"
#include "platform/base/region.h"
#include "toolkit/frames/tk_canvas.h"
#include "toolkit/windows/tk_colours.h"
#include "toolkit/windows/tk_debug.h"
#include "toolkit/windows/tk_events.h"
#include "toolkit/windows/tk_fonts.h"

namespace {

// Pairs the raster mode for pens and fills with the blit operation tk_DrawBitmap uses while that
// raster mode is set.
struct ModeEntry {
  int raster;
  pw::DWORD bitmap_operation;
};
// The index is the mode number given to tk_SetDrawMode. tk_DrawBitmap searches by raster value and
// takes the first match, so rows that share a raster value must share the operation too, as the
// two R2_NOT rows do.
constexpr ModeEntry kModes[] = {
    {pw::R2_COPYPEN, pw::SRCCOPY}, {pw::R2_WHITE, pw::BLACKNESS},  {pw::R2_MASKPEN, pw::SRCPAINT},
    {pw::R2_MERGEPEN, pw::SRCAND}, {pw::R2_XORPEN, 0x00990066},     {pw::R2_NOT, pw::NOTSRCCOPY},
    {pw::R2_NOT, pw::NOTSRCCOPY},
};

// The target canvas keeps the context's pen, brush and font selected while
// it stays the target; the selections end (the context's own objects go
// back) when another canvas becomes the target or the drawing is flushed.
struct GraphicsState {
  // Not owned; a canvas that goes away while it is the target must be taken out with
  // tk_ForgetDrawingTarget or tk_FlushDrawing.
  CanvasView* target = nullptr;
  std::unique_ptr<pw::Selection> pen;
  std::unique_ptr<pw::Selection> brush;
  std::unique_ptr<pw::Selection> font;
  pw::HDC printing_dc = nullptr;
  // One buffer shared by the canvases: points set for one polygon stay until overwritten.
  std::array<pw::POINT, kTkPolygonPoints> points{};
  int scroll_calls = 0;
};

GraphicsState& Graphics() {
  static GraphicsState state;
  return state;
}

// Selects object into the target's context, keeping what it first replaced.
void Select(std::unique_ptr<pw::Selection>& slot, pw::HDC dc, pw::HGDIOBJ object) {
  if (slot) {
    slot->Change(object);
  } else {
    slot = std::make_unique<pw::Selection>(dc, object);
  }
}

// Needs the device context still valid, because ending a selection puts the earlier object back
// into it.
void EndSelections(GraphicsState& s) {
  s.font.reset();
  s.brush.reset();
  s.pen.reset();
}

// The new pen is selected before the old one is deleted, since a pen still selected in a device
// context cannot be deleted. The colour value is also kept in pen_rgb for the calls that set
// single pixels.
void ApplyPen(pw::HDC dc, GraphicsContext& g) {
  pw::HPEN pen = pw::CreatePen(g.pen_style, g.pen_width, tk_ColourValue(g.pen_colour));
  Select(Graphics().pen, dc, pen);
  if (g.pen != nullptr) pw::DeleteObject(g.pen);
  g.pen = pen;
  g.pen_rgb = tk_ColourValue(g.pen_colour);
}

void ApplyBrush(pw::HDC dc, GraphicsContext& g) {
  pw::HBRUSH brush = pw::CreateSolidBrush(tk_ColourValue(g.fill_colour));
  Select(Graphics().brush, dc, brush);
  if (g.brush != nullptr) pw::DeleteObject(g.brush);
  g.brush = brush;
}

void ApplyClip(pw::HDC dc, const GraphicsContext& g) {
  // An empty or inverted rectangle means no clipping at all, not that nothing is drawn.
  if (g.clip.right <= g.clip.left || g.clip.bottom <= g.clip.top) {
    pw::SelectClipRgn(dc, nullptr);
    return;
  }
  pw::HRGN region = pw::CreateRectRgn(g.clip.left, g.clip.top, g.clip.right, g.clip.bottom);
  pw::SelectClipRgn(dc, region);
  // Selecting a clip region copies it, so the handle can be deleted at once.
  pw::DeleteObject(region);
}

// The canvas's clip taken off the device context for one operation and put
// back at the end of the scope.
class ClipLift {
 public:
  ClipLift(pw::HDC dc, const GraphicsContext* g) : dc_(dc), g_(g) { pw::SelectClipRgn(dc_, nullptr); }
  ~ClipLift() {
    if (g_ != nullptr) ApplyClip(dc_, *g_);
  }
  ClipLift(const ClipLift&) = delete;
  ClipLift& operator=(const ClipLift&) = delete;

 private:
  pw::HDC dc_;
  const GraphicsContext* g_;
};

void ApplyFont(pw::HDC dc, const GraphicsContext& g) {
  // Without a usable font the stock system font stands in; neither is deleted here.
  pw::HGDIOBJ font = g.font != nullptr && g.font->font != nullptr ? g.font->font : pw::GetStockObject(pw::SYSTEM_FONT);
  Select(Graphics().font, dc, font);
  // Text positions name the baseline, which the box arithmetic in tk_DrawText relies on.
  pw::SetTextAlign(dc, pw::TA_BASELINE);
}

void ApplyAll(pw::HDC dc, GraphicsContext& g) {
  ApplyClip(dc, g);
  ApplyFont(dc, g);
  pw::SetROP2(dc, g.raster_mode);
  ApplyPen(dc, g);
  ApplyBrush(dc, g);
  pw::SetBkColor(dc, tk_ColourValue(g.background_colour));
  pw::SetTextColor(dc, tk_ColourValue(g.text_colour));
}

// Runs change on the canvas's context; applies it alone when the canvas is
// the target already, else makes it the target with everything applied.
template <typename Change, typename Apply>
void Set(CanvasView* view, Change change, Apply apply) {
  // The change is stored even when no device context can be had, so it takes effect when the
  // context is next applied in full.
  if (view == nullptr) return;
  GraphicsContext* g = view->context();
  if (g == nullptr) return;
  change(*g);
  // Must be read before tk_BeginDrawing, which makes the view the target. For a new target
  // ApplyAll has already used the changed value, and applying it again would only build a second
  // pen or brush.
  bool was_target = Graphics().target == view;
  pw::HDC dc = tk_BeginDrawing(view);
  if (was_target && dc != nullptr) apply(dc, *g);
}

}  // namespace

// The canvas must have stopped being the target by now, or its pen and brush would still be
// selected while being deleted.
GraphicsContext::~GraphicsContext() {
  if (pen != nullptr) pw::DeleteObject(pen);
  if (brush != nullptr) pw::DeleteObject(brush);
}

pw::HDC tk_BeginDrawing(CanvasView* view) {
  if (view == nullptr) return nullptr;
  // The target's drawing is presented whenever the loops wait for input.
  static const bool released_before_waits = (tk_SetBeforeWait(&tk_FlushDrawing), true);
  (void)released_before_waits;
  GraphicsState& s = Graphics();
  // The short path: attributes set earlier are still in force, so nothing is applied again.
  if (s.target == view) return view->FetchDC();
  // The released context loses its selections: the objects can go later.
  tk_FlushDrawing();
  s.target = view;
  pw::HDC dc = view->FetchDC();
  if (dc != nullptr && view->context() != nullptr) ApplyAll(dc, *view->context());
  return dc;
}

void tk_FlushDrawing() {
  GraphicsState& s = Graphics();
  if (s.target == nullptr) return;
  // Selections end before the release, while the device context can still take its own objects
  // back.
  EndSelections(s);
  s.target->ReleaseDC();
  s.target = nullptr;
}

// Unlike tk_FlushDrawing this does not release the device context; a view that is not the target
// is left alone.
void tk_ForgetDrawingTarget(CanvasView* view) {
  GraphicsState& s = Graphics();
  if (s.target != view) return;
  EndSelections(s);
  s.target = nullptr;
}

void tk_SetFont(CanvasView* view, ToolkitFont* font) {
  Set(view, [font](GraphicsContext& g) { g.font = font; }, ApplyFont);
}

ToolkitFont* tk_GetFont(CanvasView* view) {
  GraphicsContext* g = view != nullptr ? view->context() : nullptr;
  return g != nullptr ? g->font : nullptr;
}

void tk_SetDrawMode(CanvasView* view, int mode) {
  // An unknown mode falls back to 0, plain copying.
  if (mode < 0 || mode >= static_cast<int>(std::size(kModes))) mode = 0;
  int raster = kModes[mode].raster;
  Set(view, [raster](GraphicsContext& g) { g.raster_mode = raster; },
      [](pw::HDC dc, GraphicsContext& g) { pw::SetROP2(dc, g.raster_mode); });
}

void tk_SetPenColor(CanvasView* view, int colour) {
  Set(view, [colour](GraphicsContext& g) { g.pen_colour = colour; }, ApplyPen);
}

void tk_SetFillColor(CanvasView* view, int colour) {
  Set(view, [colour](GraphicsContext& g) { g.fill_colour = colour; }, ApplyBrush);
}

void tk_SetBackgroundColor(CanvasView* view, int colour) {
  Set(view, [colour](GraphicsContext& g) { g.background_colour = colour; },
      [](pw::HDC dc, GraphicsContext& g) { pw::SetBkColor(dc, tk_ColourValue(g.background_colour)); });
}

void tk_SetTextColor(CanvasView* view, int colour) {
  Set(view, [colour](GraphicsContext& g) { g.text_colour = colour; },
      [](pw::HDC dc, GraphicsContext& g) { pw::SetTextColor(dc, tk_ColourValue(g.text_colour)); });
}

void tk_SetLineWidth(CanvasView* view, int width) {
  Set(view, [width](GraphicsContext& g) { g.pen_width = width; }, ApplyPen);
}

void tk_SetLineStyle(CanvasView* view, int style) {
  int pen_style = style == 2 ? pw::PS_DASH : style == 3 ? pw::PS_DOT : pw::PS_SOLID;
  Set(view, [pen_style](GraphicsContext& g) { g.pen_style = pen_style; }, ApplyPen);
}

// Both settings stay in the context until they are set again.
void tk_SetDottedMode(CanvasView* view) {
  tk_SetLineStyle(view, 3);
  tk_SetDrawMode(view, TK_MODE_XOR);
}

void tk_SetClipRect(CanvasView* view, int left, int top, int right, int bottom) {
  // The corners given are inclusive and the stored rectangle excludes its right and bottom: 0, 0,
  // 99, 49 is kept as 0, 0, 100, 50. Passing right as left - 1 gives an empty rectangle and so
  // removes the clip.
  Set(view, [=](GraphicsContext& g) { g.clip = Rect{left, top, right + 1, bottom + 1}; }, ApplyClip);
}

void tk_DrawPoint(CanvasView* view, int x, int y) {
  pw::HDC dc = tk_BeginDrawing(view);
  if (dc != nullptr) pw::SetPixel(dc, x, y, view->context()->pen_rgb);
}

void tk_DrawLine(CanvasView* view, int x1, int y1, int x2, int y2) {
  pw::HDC dc = tk_BeginDrawing(view);
  if (dc == nullptr) return;
  pw::MoveToEx(dc, x1, y1, nullptr);
  pw::LineTo(dc, x2, y2);
  // LineTo stops short of its end point, so the last pixel is set separately: from 0,0 to 5,0 the
  // line covers x 0 to 4 and this adds 5.
  pw::SetPixel(dc, x2, y2, view->context()->pen_rgb);
}

void tk_DrawRectangle(CanvasView* view, int left, int top, int right, int bottom, int mode) {
  // Mode 1 draws the outline, mode 2 fills; other values draw nothing and leave the target
  // unchanged.
  if (mode != 1 && mode != 2) return;
  pw::HDC dc = tk_BeginDrawing(view);
  if (dc == nullptr) return;
  if (mode == 1) {
    pw::Selection hollow(dc, pw::GetStockBrush(pw::HOLLOW_BRUSH));
    // Rectangle excludes its right and bottom edge, so corners 0 and 9 are passed as 0 and 10 to
    // outline pixels 0 to 9.
    pw::Rectangle(dc, left, top, right + 1, bottom + 1);
  } else {
    // Without a pen the rectangle loses its right and bottom line.
    pw::Selection no_pen(dc, pw::GetStockObject(pw::NULL_PEN));
    pw::Rectangle(dc, left, top, right + 2, bottom + 2);
  }
}

// An index outside the buffer is ignored.
void tk_SetPolygonPoint(int i, int x, int y) {
  if (i >= 0 && i < kTkPolygonPoints) Graphics().points[static_cast<size_t>(i)] = pw::POINT{x, y};
}

void tk_DrawPolygon(CanvasView* view, int n, int mode) {
  // The buffer holds the n points and the closing one.
  if (n < 1 || n >= kTkPolygonPoints || (mode != 1 && mode != 2)) return;
  pw::HDC dc = tk_BeginDrawing(view);
  if (dc == nullptr) return;
  auto& points = Graphics().points;
  // Closes the figure by repeating the first point: with n = 3, slot 3 takes point 0 and four
  // points are drawn. This overwrites whatever was set at index n.
  points[static_cast<size_t>(n)] = points[0];
  if (mode == 1) {
    pw::Polyline(dc, points.data(), n + 1);
  } else {
    pw::Selection no_pen(dc, pw::GetStockObject(pw::NULL_PEN));
    pw::Polygon(dc, points.data(), n + 1);
  }
}

void tk_DrawText(CanvasView* view, int x, int y, std::u16string_view text) {
  pw::HDC dc = tk_BeginDrawing(view);
  if (dc == nullptr || text.empty()) return;
  const ToolkitFont* font = view->context()->font;
  auto count = static_cast<pw::UINT>(text.size());
  if (font != nullptr && font->fixed_advance > 0) {
    // A fixed advance places the characters in equal cells whatever the glyph widths.
    std::vector<int> spacing(text.size(), font->fixed_advance);
    if (font->baseline > 0 || font->descent_plus_one > 0) {
      // The box spans the character cells, so the opaque background wipes old text there. With x
      // 10, y 20, three characters, advance 8, baseline 12 and descent_plus_one 4 it is 10, 9, 34,
      // 25.
      pw::RECT box{x, y + 1 - font->baseline, x + font->fixed_advance * static_cast<int>(count),
                   y + 1 + font->descent_plus_one};
      pw::ExtTextOutW(dc, x, y + 1, pw::ETO_OPAQUE | pw::ETO_CLIPPED, &box, text.data(), count, spacing.data());
    } else {
      pw::ExtTextOutW(dc, x, y + 1, 0, nullptr, text.data(), count, spacing.data());
    }
    return;
  }
  // Here the box width comes from the average character width, but the glyphs keep their own
  // advances; what runs past the box is clipped.
  if (font != nullptr && font->fixed_mode != 0) {
    const pw::TEXTMETRICW& m = font->metrics;
    pw::RECT box{x, y + 1 - (m.tmAscent + m.tmExternalLeading), x + m.tmAveCharWidth * static_cast<int>(count),
                 y + 1 + m.tmDescent};
    pw::ExtTextOutW(dc, x, y + 1, pw::ETO_OPAQUE | pw::ETO_CLIPPED, &box, text.data(), count, nullptr);
    return;
  }
  pw::TextOutW(dc, x, y + 1, text.data(), static_cast<int>(count));
}

void tk_DrawTextTransparent(CanvasView* view, int x, int y, std::u16string_view text) {
  pw::HDC dc = tk_BeginDrawing(view);
  if (dc == nullptr) return;
  // The previous background mode is put back afterwards, so later tk_DrawText calls are not
  // affected.
  int old = pw::SetBkMode(dc, pw::TRANSPARENT);
  if (!pw::TextOutW(dc, x, y + 1, text.data(), static_cast<int>(text.size()))) dbg_ApiErrorBox();
  pw::SetBkMode(dc, old);
}

void tk_DrawBitmap(CanvasView* view, const unsigned char* bits, int x, int y, int width, int height,
                   int target_width, int target_height) {
  pw::HDC dc = tk_BeginDrawing(view);
  if (dc == nullptr || bits == nullptr || width <= 0 || height <= 0) return;
  // Finds the blit operation from the raster mode in force on the device context; a mode not in
  // the table copies plainly.
  int raster = pw::GetROP2(dc);
  pw::DWORD operation = pw::SRCCOPY;
  for (const ModeEntry& m : kModes) {
    if (m.raster == raster) {
      operation = m.bitmap_operation;
      break;
    }
  }
  pw::HBITMAP bitmap = pw::CreateBitmap(width, height, 1, 1, bits);
  {
    // The inner scope ends the selection and the memory context before the bitmap is deleted, as a
    // selected bitmap cannot be deleted.
    pw::MemoryDC memory(dc);
    pw::Selection source(memory, bitmap);
    pw::StretchBlt(dc, x, y, target_width, target_height, memory, 0, 0, width, height, operation);
  }
  pw::DeleteObject(bitmap);
}

void tk_ScrollArea(CanvasView* view, int x, int y, int width, int height, int dx, int dy) {
  pw::HDC dc = tk_BeginDrawing(view);
  if (dc == nullptr) return;
  ++Graphics().scroll_calls;
  // The rectangle moves whole: the clip the last drawing left (the strip a
  // view painted after its previous scroll) would hold back everything
  // outside it.
  ClipLift lifted(dc, view->context());
  pw::RECT area{x, y, x + width, y + height};
  pw::RECT uncovered{};
  // The area serves as both scroll and clip rectangle, so pixels outside it stay put. Moving a
  // 50-high area by dy = -10 uncovers its lowest 10 rows, which are then filled with the window
  // colour.
  pw::ScrollDC(dc, dx, dy, &area, &area, nullptr, &uncovered);
  pw::FillRect(dc, &uncovered, pw::GetSysColorBrush(pw::COLOR_WINDOW));
}

int tk_ScrollAreaCount() { return Graphics().scroll_calls; }
// Only remembers the handle; nothing here draws on it or deletes it.
void tk_SetPrintingDC(pw::HDC dc) { Graphics().printing_dc = dc; }
pw::HDC tk_PrintingDC() { return Graphics().printing_dc; }

// Also clears the polygon points, the scroll count and the printing context. Replacing the state
// ends remaining selections but does not release the target's device context, which
// tk_FlushDrawing does.
void tk_ForgetGraphics() { Graphics() = GraphicsState{}; }
