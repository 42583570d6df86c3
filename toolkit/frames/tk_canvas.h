// Canvases: the drawable panes of a frame. A canvas turns mouse, wheel,
// key, scroll, focus, size and paint messages into toolkit events, filtered
// by its event mask, and offers scroll bars and pointer shapes.
//
// Life of a canvas: tk_CreateCanvas makes the window and its CanvasView
// and enters it in the frame's pane list; the frame owns it from then on
// and deletes it when the frame goes or the pane is removed. Its device
// context is fetched when drawing starts on it and released when another
// canvas becomes the drawing target or the canvas is deleted.
#pragma once

#include <memory>
#include <optional>

#include "base/text/rect.h"
#include "platform/core/dc_guards.h"
#include "platform/core/gdi.h"
#include "platform/base/pw_types.h"
#include "toolkit/windows/tk_window.h"

class FrameWindow;
struct GraphicsContext;
class CanvasView;

// Event mask bits.
enum : int {
  TK_MASK_KEYS = 1,
  TK_MASK_PRESS = 4,
  TK_MASK_RELEASE = 8,
  TK_MASK_MOVE = 16,
  TK_MASK_DRAG = 32,
};

// Button codes: the key codes (TK_KEY, before the modifier bits) a canvas
// reports for the mouse buttons. A move with a button held reports the
// button's press code plus TK_DRAG_OFFSET.
enum : int {
  TK_LEFT_PRESS = 448,
  TK_MIDDLE_PRESS = 449,
  TK_RIGHT_PRESS = 450,
  TK_LEFT_DOUBLE = 451,
  TK_LEFT_AFTER_DOUBLE = 452,
  TK_WHEEL_CODE = 454,
  TK_MIDDLE_DOUBLE = 455,
  TK_LEFT_DRAG = 458,
  TK_MIDDLE_DRAG = 459,
  TK_RIGHT_DRAG = 460,
  TK_LEFT_RELEASE = 461,
  TK_MIDDLE_RELEASE = 462,
  TK_RIGHT_RELEASE = 463,
  TK_DRAG_OFFSET = TK_LEFT_DRAG - TK_LEFT_PRESS,
};

// What the controls placed on a canvas report as its key codes: a value
// entered, and the focus gone to a control.
enum : int {
  TK_VALUE_ENTERED = 480,
  TK_CONTROL_FOCUS = 481,
};

// Pointer shapes of tk_SetCursor; TK_CURSOR_ARROW is another name for the
// normal pointer.
enum : int {
  TK_CURSOR_NORMAL = 0,
  TK_CURSOR_TEXT = 1,
  TK_CURSOR_HELP = 7,
  TK_CURSOR_WAIT = 16,
  TK_CURSOR_SIZE_NWSE = 17,
  TK_CURSOR_SIZE_NESW = 18,
  TK_CURSOR_SIZE_WE = 19,
  TK_CURSOR_SIZE_NS = 20,
  TK_CURSOR_ARROW = 21,
  TK_CURSOR_SIZE_ALL = 22,
  TK_CURSOR_MOVE = 23,
};

// What a canvas draws on (CanvasView::kind).
enum : int {
  TK_CANVAS_WINDOW = 1,  // its window
  TK_CANVAS_MEMORY = 2,  // a bitmap in a memory device context
};

struct ScrollBarRecord {
  pw::HWND window = nullptr;
  int vertical = 0;
  CanvasView* owner = nullptr;
  int position = 0;
  int page = 1;
  int total = 1;
};

class SplitterBar;

class CanvasView : public ToolkitWindow {
 public:
  CanvasView(pw::HWND window, FrameWindow* frame, int mask);
  ~CanvasView() override;
  ToolkitWindow* AsCanvas() override { return this; }
  int IsElastic() override { return elastic; }
  void Move(const Rect& r) override;

  FrameWindow* frame() const { return frame_; }
  GraphicsContext* context();  // its own, else the nearest parent canvas's
  // The device context drawing uses; fetched on first use. Canvases over
  // a memory device context (TK_CANVAS_MEMORY) keep theirs.
  pw::HDC FetchDC();
  void ReleaseDC();
  // The backing canvas: what it draws is kept in a bitmap of this canvas's
  // window size, made again (keeping the image in its top-left corner) on
  // every change of size. Made on first use; the canvas owns it.
  CanvasView* AttachBacking();
  CanvasView* backing() const;

  int kind = TK_CANVAS_WINDOW;
  int mask = 0;
  int shown = 1;
  int elastic = 1;
  int cursor = -1;
  Rect margins{0, 0, 0, 0};
  CanvasView* parent_canvas = nullptr;
  SplitterBar* bar_above = nullptr;
  SplitterBar* bar_below = nullptr;
  std::unique_ptr<ScrollBarRecord> vscroll;
  std::unique_ptr<ScrollBarRecord> hscroll;
  int client_width = 0;
  int client_height = 0;
  // Input state of the window procedure.
  int last_button = 0;
  int focus_just_arrived = 0;
  int key_reported = 0;
  int double_click_window = 0;
  pw::WPARAM wheel_parameter = 0;
  // 1 when the last wheel report came from a sideways wheel (tilted, or a
  // touchpad's sideways swipe): its rotation then counts to the right.
  int wheel_sideways = 0;

 private:
  void RebuildBacking();
  // Draws from now on into dc, which holds bitmap through selection; both
  // are deleted with the canvas.
  void TakeMemoryDC(pw::MemoryDC dc, pw::HBITMAP bitmap, std::unique_ptr<pw::Selection> selection);
  void DropMemoryDC();

  FrameWindow* frame_ = nullptr;
  std::unique_ptr<GraphicsContext> context_;
  pw::HDC dc_ = nullptr;  // the context drawn on: the window's or the memory one
  std::optional<pw::WindowDC> window_dc_;
  std::unique_ptr<CanvasView> backing_;
  pw::MemoryDC memory_dc_;
  std::unique_ptr<pw::Selection> bitmap_selection_;
  pw::HBITMAP bitmap_ = nullptr;
};

// height -1: what the frame's other panes leave (100 when nothing).
CanvasView* tk_CreateCanvas(FrameWindow* frame, int event_mask, int index, int height);
// Answers the previous identifier; outside 0..25 nothing.
int tk_SetCursor(CanvasView* view, int identifier);
void tk_CreateVScrollBar(CanvasView* view, pw::HWND window);
void tk_CreateHScrollBar(CanvasView* view, pw::HWND window);
int tk_ShowScrollBar(CanvasView* view, int vertical, int show);
void tk_SetScrollPosition(ScrollBarRecord* bar, int position);
void tk_SetScrollRange(ScrollBarRecord* bar, int total, int page);
int tk_GetViewWidth(CanvasView* view);
int tk_GetViewHeight(CanvasView* view);
// The toolkit palette into the canvas's device context, as its background
// palette, realised.
void tk_RealizeCanvasPalette(CanvasView* view);
// The system palette changed: realises the palette again and reports event
// 13 (the client size) and event 12 as a paint does.
void tk_CanvasPaletteChanged(CanvasView* view);
// What controls placed on a canvas tell it (WM_COMMAND) and how the
// owner-drawn ones draw (WM_DRAWITEM) is known to the controls, above the
// canvas: start-up hands it in (toolkit/controls/tk_canvas_controls.h).
// Without it a canvas leaves both to the default handling.
struct CanvasControlHandlers {
  // true when handled (result set), false for the default handling.
  bool (*command)(CanvasView* canvas, pw::WPARAM w, pw::LPARAM l, pw::LRESULT* result) = nullptr;
  pw::LRESULT (*draw_item)(CanvasView* canvas, pw::LPARAM l) = nullptr;
};
void tk_SetCanvasControlHandlers(const CanvasControlHandlers& handlers);
// The canvas window procedure (also for canvases made elsewhere).
pw::LRESULT tk_CanvasProc(pw::HWND h, pw::UINT m, pw::WPARAM w, pw::LPARAM l);
// The hold timer and the cursor table, for a fresh start.
void tk_ForgetCanvases();
