/*
 * Turns the window messages of a canvas, a drawing pane inside a frame, into toolkit events and
 * manages what it draws on. Messages enter through tk_CanvasProc, which finds the canvas object
 * from its window, filters by the canvas's event mask and posts events to its receiver; what it
 * does not consume goes on to DefWindowProcW. A canvas may have a backing canvas, a memory bitmap
 * that follows its size and borrows its graphics context. Cursors and the timer for a held mouse
 * button are shared by all canvases. Scroll bars keep their values in records, which stay valid
 * while the bar is hidden.
 */
#include "toolkit/frames/tk_canvas.h"

#include <algorithm>
#include <array>

#include "platform/core/dc_guards.h"
#include "platform/core/gdi.h"
#include "platform/core/input.h"
#include "platform/core/message.h"
#include "platform/core/paint.h"
#include "platform/controls/scrollbar.h"
#include "platform/core/window.h"
#include "platform/base/region.h"
#include "toolkit/windows/tk_events.h"
#include "toolkit/frames/tk_frame.h"
#include "toolkit/frames/tk_graphics.h"
#include "toolkit/windows/tk_init.h"
#include "toolkit/frames/tk_panes.h"
#include "toolkit/windows/tk_state.h"

namespace {

constexpr pw::UINT_PTR kDoubleClickTimer = 1;
constexpr pw::UINT kDoubleClickWindowMs = 500;
constexpr pw::UINT kHoldPeriodMs = 50;
constexpr int kCursorCount = 26;

// Codes of the separate cursor block and the keypad Enter (bit 24 set).
constexpr std::pair<int, int> kExtendedKeys[] = {
    {pw::VK_RETURN, TK_KEY_ENTER},   {pw::VK_INSERT, TK_KEY_INSERT}, {pw::VK_DELETE, TK_KEY_DELETE},
    {pw::VK_HOME, TK_KEY_HOME},      {pw::VK_END, TK_KEY_END},       {pw::VK_PRIOR, TK_KEY_PAGE_UP},
    {pw::VK_NEXT, TK_KEY_PAGE_DOWN}, {pw::VK_UP, TK_KEY_UP},         {pw::VK_LEFT, TK_KEY_LEFT},
    {pw::VK_DOWN, TK_KEY_DOWN},      {pw::VK_RIGHT, TK_KEY_RIGHT},
};

// Several identifiers may share a system cursor, and one without an entry gets the arrow.
int SystemCursorOf(int identifier) {
  switch (identifier) {
    case TK_CURSOR_TEXT: return pw::IDC_IBEAM;
    case TK_CURSOR_HELP: return pw::IDC_HELP;
    case TK_CURSOR_WAIT: return pw::IDC_WAIT;
    case TK_CURSOR_SIZE_NWSE: return pw::IDC_SIZENWSE;
    case TK_CURSOR_SIZE_NESW: return pw::IDC_SIZENESW;
    case TK_CURSOR_SIZE_WE: return pw::IDC_SIZEWE;
    case TK_CURSOR_SIZE_NS: return pw::IDC_SIZENS;
    case TK_CURSOR_SIZE_ALL:
    case TK_CURSOR_MOVE: return pw::IDC_SIZEALL;
    default: return pw::IDC_ARROW;
  }
}

// Shared by all canvases. Only one press can be held at a time, so one timer, window and button
// code are enough.
struct CanvasState {
  std::array<pw::HCURSOR, kCursorCount> cursors{};
  pw::HCURSOR current_cursor = nullptr;
  pw::UINT_PTR hold_timer = 0;
  pw::HWND hold_window = nullptr;
  int hold_code = 0;
};

CanvasControlHandlers& ControlHandlers() {
  static CanvasControlHandlers handlers;
  return handlers;
}

CanvasState& Canvases() {
  static CanvasState state;
  return state;
}

// Null for a window without an object and for one whose object is no canvas, so callers can test
// the result alone.
CanvasView* CanvasOf(pw::HWND h) {
  ToolkitWindow* object = ToolkitWindow::FromWindow(h);
  return object != nullptr ? static_cast<CanvasView*>(object->AsCanvas()) : nullptr;
}

void Report(CanvasView* c, int kind, int detail, int value, int x, int y) {
  tk_PostEvent(c->receiver(), kind, detail, value, x, y, &c->name1(), &c->name2(), c->window(), 0);
}

int X(pw::LPARAM l) { return pw::GET_X_LPARAM(l); }
// The coordinates are signed 16-bit values: a high word of 0xFFFE means -2, as happens when a drag
// leaves the canvas to the top or left.
int Y(pw::LPARAM l) { return static_cast<pw::SHORT>(pw::HIWORD(static_cast<std::uintptr_t>(l))); }

// Runs every 50 ms from a press on. The canvas is looked up before the shared state is cleared, so
// the tick that finds both buttons up stops the timer and still sends one last event, with a
// button code of 0. The timer belongs to no window, which is why it is killed by its identifier
// alone.
void HoldTick(pw::HWND, pw::UINT, pw::UINT_PTR, pw::DWORD) {
  CanvasState& s = Canvases();
  CanvasView* c = CanvasOf(s.hold_window);
  pw::POINT p{};
  pw::GetCursorPos(&p);
  if (s.hold_window != nullptr) pw::ScreenToClient(s.hold_window, &p);
  bool held = pw::GetKeyState(pw::VK_LBUTTON) < 0 || pw::GetKeyState(pw::VK_RBUTTON) < 0;
  if (!held) {
    pw::KillTimer(nullptr, s.hold_timer);
    s.hold_timer = 0;
    s.hold_window = nullptr;
  }
  if (c == nullptr) return;
  int code = held ? s.hold_code : 0;
  tk_PostEvent(c->receiver(), TK_BUTTON_HELD, tk_ModifierBits(code), 0, p.x, p.y, &c->name1(), &c->name2(),
               c->window(), 0);
}

void StartHold(pw::HWND h, int code) {
  CanvasState& s = Canvases();
  // A press while another is held takes over the hold, and the old timer must go first or its
  // identifier would be lost.
  if (s.hold_timer != 0) pw::KillTimer(nullptr, s.hold_timer);
  s.hold_window = h;
  s.hold_code = code;
  s.hold_timer = pw::SetTimer(nullptr, 0, kHoldPeriodMs, HoldTick);
}

// The order matters: SetFocus sends WM_SETFOCUS at once, which sets focus_just_arrived, so the
// flag can only be cleared afterwards. Left set, it would make WM_MOUSEMOVE swallow the drag that
// follows this press.
void Press(CanvasView* c, pw::HWND h, pw::LPARAM l, int code, bool hold) {
  pw::SetFocus(h);
  c->focus_just_arrived = 0;
  if (hold) StartHold(h, code);
  if ((c->mask & TK_MASK_PRESS) == 0) return;
  // Stored before the code may change to TK_LEFT_AFTER_DOUBLE, since dragging is worked out from
  // the plain press code.
  c->last_button = code;
  if (code == TK_LEFT_PRESS && c->double_click_window) code = TK_LEFT_AFTER_DOUBLE;
  Report(c, TK_KEY, tk_ModifierBits(code), 0, X(l), Y(l));
}

// The virtual key is the same for the keypad and the separate cursor block; only the extended flag
// tells them apart. A key that is not in the table falls back to the common mapping.
int KeyCode(int vk, bool extended) {
  if (extended) {
    for (auto [key, code] : kExtendedKeys)
      if (key == vk) return code;
  }
  return tk_KeyCode(vk);
}

// Answers whether the key was reported.
bool Key(CanvasView* c, pw::WPARAM w, pw::LPARAM l) {
  int vk = static_cast<int>(w & 0xFF);
  if ((c->mask & TK_MASK_KEYS) == 0 || tk_KeyCode(vk) == 0) return false;
  if (vk == pw::VK_NUMLOCK) {
    if (pw::GetKeyState(pw::VK_SHIFT) < 0) return false;
    // The canvas keeps Num Lock as it was: the key only reports.
    std::array<pw::BYTE, 256> keys{};
    pw::GetKeyboardState(keys.data());
    // The low bit of a key's state is its toggle. The system has already flipped it for this key
    // press, so flipping it once more restores the old state. With Shift held the key is not
    // reported and Num Lock changes as usual.
    keys[pw::VK_NUMLOCK] ^= 1;
    pw::SetKeyboardState(keys.data());
  }
  bool extended = (l & (1 << 24)) != 0;
  int code = tk_ModifierBits(KeyCode(vk, extended));
  // Tells the WM_CHAR that may follow the same key press that the key has been reported, so it is
  // not sent twice.
  c->key_reported = 1;
  tk_PostEvent(c->receiver(), TK_KEY, code & 0xFFFF, 0, 0, 0, &c->name1(), &c->name2(), c->window(), 0);
  return true;
}

// Works out the requested change as a distance d from the present position, limits it, moves the
// bar and reports the distance. False means there is no bar of that direction and the message goes
// on to the default procedure.
bool Scroll(CanvasView* c, pw::WPARAM w, bool vertical) {
  ScrollBarRecord* bar = vertical ? c->vscroll.get() : c->hscroll.get();
  if (bar == nullptr) return false;
  int which = pw::SB_VERT;
  pw::HWND target = bar->window != nullptr ? bar->window : c->window();
  if (!vertical) which = pw::SB_HORZ;
  pw::SCROLLINFO info{};
  info.fMask = pw::SIF_ALL;
  pw::GetScrollInfo(target, which, &info);
  // The last position a bar can take is its maximum less the page: a change
  // beyond it would be reported but never made.
  int p = info.nPos, m = std::max(info.nMin, info.nMax - std::max(1, static_cast<int>(info.nPage)) + 1);
  int d = 0;
  switch (pw::LOWORD(w)) {
    case pw::SB_LINEUP: d = -1; break;
    case pw::SB_LINEDOWN: d = 1; break;
    case pw::SB_PAGEUP: d = -bar->page; break;
    case pw::SB_PAGEDOWN: d = bar->page; break;
    case pw::SB_THUMBPOSITION:
    case pw::SB_THUMBTRACK: d = static_cast<pw::SHORT>(pw::HIWORD(w)) - p; break;
    case pw::SB_TOP: d = -p; break;
    case pw::SB_BOTTOM: d = m - p; break;
    default: break;
  }
  // At position 75 with a limit of 80, a page down of 20 is cut to 5. The inner maximum keeps the
  // upper bound from falling below the lower one, which std::clamp requires.
  d = std::clamp(d, -p, std::max(-p, m - p));
  if (d == 0) return true;
  pw::SetScrollPos(target, which, p + d, pw::TRUE);
  bar->position = p + d;
  // Paints any pending damage now, before the program hears of the scroll.
  pw::UpdateWindow(c->window());
  if (vertical) Report(c, TK_VSCROLL, 0, 0, 0, d);
  else Report(c, TK_HSCROLL, 0, 0, d, 0);
  return true;
}

}  // namespace

pw::LRESULT tk_CanvasProc(pw::HWND h, pw::UINT m, pw::WPARAM w, pw::LPARAM l) {
  CanvasView* c = CanvasOf(h);
  // Messages can arrive while the window has no canvas object attached; they get the default
  // treatment.
  if (c == nullptr) return pw::DefWindowProcW(h, m, w, l);
  switch (m) {
    case pw::WM_SIZE:
      c->client_width = pw::LOWORD(static_cast<std::uintptr_t>(l));
      c->client_height = pw::HIWORD(static_cast<std::uintptr_t>(l));
      Report(c, TK_RESIZE, 0, 0, c->client_width, c->client_height);
      return 0;
    case pw::WM_SETFOCUS:
      c->focus_just_arrived = 1;
      Report(c, TK_CANVAS_FOCUS, 0, 0, 0, 0);
      return 0;
    case pw::WM_PAINT: {
      pw::RECT r;
      pw::GetClientRect(h, &r);
      // The program paints what was damaged: the update rectangle, as its
      // corner and size (the whole area when there is none).
      pw::RECT damaged;
      // The update rectangle must be read before the default procedure runs, because that clears
      // it.
      if (pw::GetUpdateRect(h, &damaged, pw::FALSE) == pw::FALSE || !pw::IntersectRect(&damaged, &damaged, &r))
        damaged = r;
      // The property is set by tk_CreateCanvas and removed here, so this happens on the first
      // paint only: the program gets a resize, then the focus, then an expose of the whole area.
      if (pw::RemovePropW(h, u"FP") != nullptr) {
        pw::SendMessageW(h, pw::WM_SIZE, 0, pw::MAKELPARAM(r.right, r.bottom));
        pw::SetFocus(h);
        damaged = r;
      }
      Report(c, TK_EXPOSE, damaged.right - damaged.left, damaged.bottom - damaged.top, damaged.left, damaged.top);
      // Leaves the switch so that DefWindowProcW validates the window; otherwise the system would
      // keep sending WM_PAINT.
      break;
    }
    case pw::WM_ERASEBKGND:
      // Claims the background as erased, so it is not filled before the program paints and does
      // not flicker.
      return 1;
    case pw::WM_MOUSEMOVE: {
      tk_TrackPointer(c);
      bool button = (w & (pw::MK_LBUTTON | 0x0002 | 0x0010)) != 0;
      if (!button) {
        if (c->mask & TK_MASK_MOVE) {
          Report(c, TK_MOUSE_MOVE, 0, 0, X(l), Y(l));
          return 0;
        }
        break;
      }
      // The focus came by some way other than a press on this canvas, so a button that is down now
      // did not start a drag here.
      if (c->focus_just_arrived) return 0;
      if ((c->mask & TK_MASK_DRAG) == 0) break;
      if (c->last_button >= TK_LEFT_PRESS && c->last_button <= TK_RIGHT_PRESS)
        Report(c, TK_KEY, tk_ModifierBits(c->last_button + TK_DRAG_OFFSET), 0, X(l), Y(l));
      return 0;
    }
    case pw::WM_LBUTTONDOWN: Press(c, h, l, TK_LEFT_PRESS, true); return 0;
    case pw::WM_RBUTTONDOWN: Press(c, h, l, TK_RIGHT_PRESS, true); return 0;
    case pw::WM_MBUTTONDOWN: Press(c, h, l, TK_MIDDLE_PRESS, false); return 0;
    case pw::WM_LBUTTONUP:
    case pw::WM_MBUTTONUP:
    case pw::WM_RBUTTONUP: {
      if ((c->mask & TK_MASK_RELEASE) == 0) break;
      const int code = m == pw::WM_LBUTTONUP   ? TK_LEFT_RELEASE
                       : m == pw::WM_MBUTTONUP ? TK_MIDDLE_RELEASE
                                               : TK_RIGHT_RELEASE;
      Report(c, TK_KEY, tk_ModifierBits(code), 0, X(l), Y(l));
      return 0;
    }
    case pw::WM_LBUTTONDBLCLK:
      if ((c->mask & TK_MASK_PRESS) == 0) break;
      // A third left press within the next 500 ms is reported as TK_LEFT_AFTER_DOUBLE; the timer's
      // message ends that period.
      pw::SetTimer(h, kDoubleClickTimer, kDoubleClickWindowMs, nullptr);
      c->double_click_window = 1;
      Report(c, TK_KEY, tk_ModifierBits(TK_LEFT_DOUBLE), 0, X(l), Y(l));
      return 0;
    case pw::WM_MBUTTONDBLCLK:
      if ((c->mask & TK_MASK_PRESS) == 0) break;
      Report(c, TK_KEY, tk_ModifierBits(TK_MIDDLE_DOUBLE), 0, X(l), Y(l));
      return 0;
    case pw::WM_MOUSEWHEEL:
    case pw::WM_MOUSEHWHEEL:
      if (c->mask & TK_MASK_PRESS) {
        c->last_button = TK_WHEEL_CODE;
        c->wheel_parameter = w;
        c->wheel_sideways = m == pw::WM_MOUSEHWHEEL ? 1 : 0;
        // Wheel messages carry screen coordinates, unlike the other mouse messages here, so they
        // are converted first.
        pw::POINT p{X(l), Y(l)};
        pw::ScreenToClient(h, &p);
        Report(c, TK_WHEEL, tk_ModifierBits(TK_WHEEL_CODE), 0, p.x, p.y);
      }
      return 0;
    case pw::WM_TIMER:
      if (w == kDoubleClickTimer) {
        pw::KillTimer(h, kDoubleClickTimer);
        c->double_click_window = 0;
      }
      break;
    case pw::WM_KEYDOWN:
      c->key_reported = 0;
      if (Key(c, w, l)) return 0;
      break;
    case pw::WM_SYSKEYDOWN: {
      int vk = static_cast<int>(w & 0xFF);
      // Of the keys that arrive as system keys only the arrows and Shift+F10 are offered to the
      // program. The rest stay with the default procedure, which needs them for menus and for
      // closing by Alt+F4.
      bool arrow = vk >= 37 && vk <= 40;
      if (arrow || (vk == pw::VK_F10 && pw::GetKeyState(pw::VK_SHIFT) < 0)) {
        c->key_reported = 0;
        if (Key(c, w, l)) return 0;
      }
      break;
    }
    case pw::WM_CHAR:
      // A character whose key was already reported is dropped here and the flag cleared; the
      // others are reported with their character code.
      if (c->key_reported || (c->mask & TK_MASK_KEYS) == 0) {
        c->key_reported = 0;
        break;
      }
      Report(c, TK_KEY, static_cast<int>(w), 0, 0, 0);
      return 0;
    case pw::WM_VSCROLL:
      if (Scroll(c, w, true)) return 0;
      break;
    case pw::WM_HSCROLL:
      if (Scroll(c, w, false)) return 0;
      break;
    case pw::WM_DRAWITEM:
      if (ControlHandlers().draw_item != nullptr) return ControlHandlers().draw_item(c, l);
      break;
    case pw::WM_COMMAND: {
      pw::LRESULT result = 0;
      if (ControlHandlers().command != nullptr && ControlHandlers().command(c, w, l, &result)) return result;
      break;
    }
    default:
      break;
  }
  return pw::DefWindowProcW(h, m, w, l);
}

CanvasView::CanvasView(pw::HWND window, FrameWindow* frame, int event_mask)
    : ToolkitWindow(window, nullptr), mask(event_mask), frame_(frame), context_(std::make_unique<GraphicsContext>()) {}

// The shared hold is cut loose first, so a later HoldTick does not look for this window; the tick
// itself then stops the timer once the buttons are up. The drawing target is forgotten before the
// device contexts it may refer to are released.
CanvasView::~CanvasView() {
  CanvasState& s = Canvases();
  if (s.hold_window != nullptr && s.hold_window == window_) s.hold_window = nullptr;
  tk_ForgetDrawingTarget(this);
  ReleaseDC();
  backing_.reset();
  DropMemoryDC();
}

void CanvasView::DropMemoryDC() {
  if (kind != TK_CANVAS_MEMORY || dc_ == nullptr) return;
  // The bitmap leaves the context before either goes.
  bitmap_selection_.reset();
  memory_dc_ = pw::MemoryDC();
  if (bitmap_ != nullptr) pw::DeleteObject(bitmap_);
  dc_ = nullptr;
  bitmap_ = nullptr;
}

// Takes ownership of the context, the bitmap and the selection that joins them. Whatever memory
// context the canvas had is dropped first, after the drawing code has let go of it.
void CanvasView::TakeMemoryDC(pw::MemoryDC dc, pw::HBITMAP bitmap, std::unique_ptr<pw::Selection> selection) {
  tk_ForgetDrawingTarget(this);
  DropMemoryDC();
  kind = 2;
  context_.reset();  // draws with its parent canvas's context
  memory_dc_ = std::move(dc);
  dc_ = memory_dc_;
  bitmap_ = bitmap;
  bitmap_selection_ = std::move(selection);
}

CanvasView* CanvasView::backing() const { return backing_.get(); }

// The backing canvas has no window and no events of its own. Its context is dropped so that
// context() climbs to this canvas's, and both draw with the same settings. Calling this again
// keeps the backing object and rebuilds its bitmap.
CanvasView* CanvasView::AttachBacking() {
  if (backing_ == nullptr) {
    backing_ = std::make_unique<CanvasView>(nullptr, frame_, 0);
    backing_->parent_canvas = this;
    backing_->kind = TK_CANVAS_MEMORY;
    backing_->context_.reset();
  }
  RebuildBacking();
  return backing_.get();
}

// The new context and bitmap are complete before the old ones are given up, so a failure leaves
// the backing canvas as it was. A side of 0 is raised to 1, so there is always a bitmap to draw
// on.
void CanvasView::RebuildBacking() {
  if (backing_ == nullptr || window_ == nullptr) return;
  pw::RECT r;
  pw::GetWindowRect(window_, &r);
  int width = std::max(1, static_cast<int>(r.right - r.left));
  int height = std::max(1, static_cast<int>(r.bottom - r.top));
  pw::MemoryDC dc;
  pw::HBITMAP bitmap = nullptr;
  {
    pw::WindowDC screen(window_);
    dc = pw::MemoryDC(screen);
    // Made from the window's context and not from the new memory context, which starts with a
    // monochrome bitmap and would give a monochrome result.
    bitmap = pw::CreateCompatibleBitmap(screen, width, height);
  }
  if (dc == nullptr || bitmap == nullptr) {
    if (bitmap != nullptr) pw::DeleteObject(bitmap);
    return;
  }
  auto selection = std::make_unique<pw::Selection>(dc, bitmap);
  if (pw::HPALETTE palette = tk_State().palette) {
    pw::SelectPalette(dc, palette, pw::TRUE);
    pw::RealizePalette(dc);
  }
  pw::PatBlt(dc, 0, 0, width, height, pw::WHITENESS);
  // What the backing canvas held so far stays in the top-left corner.
  if (backing_->dc_ != nullptr) {
    // Drawing still waiting has to reach the old bitmap before it is copied, or it would be lost.
    tk_FlushDrawing();
    pw::BitBlt(dc, 0, 0, width, height, backing_->dc_, 0, 0, pw::SRCCOPY);
  }
  backing_->TakeMemoryDC(std::move(dc), bitmap, std::move(selection));
}

GraphicsContext* CanvasView::context() {
  for (CanvasView* c = this; c != nullptr; c = c->parent_canvas)
    if (c->context_ != nullptr) return c->context_.get();
  return nullptr;
}

// The window's context is fetched on first use and kept until ReleaseDC. A canvas without a window
// answers with the context it was given, or null.
pw::HDC CanvasView::FetchDC() {
  if (dc_ == nullptr && window_ != nullptr) {
    window_dc_.emplace(window_);
    dc_ = *window_dc_;
  }
  return dc_;
}

void CanvasView::ReleaseDC() {
  // Canvases over a memory or a given device context keep it.
  if (kind != TK_CANVAS_WINDOW) return;
  window_dc_.reset();
  dc_ = nullptr;
}

// The backing bitmap is rebuilt only if the size really changed; a mere change of position costs
// no copy.
void CanvasView::Move(const Rect& r) {
  pw::RECT before{0, 0, 0, 0};
  if (window_ != nullptr) pw::GetWindowRect(window_, &before);
  ToolkitWindow::Move(r);
  if (backing_ == nullptr || window_ == nullptr) return;
  pw::RECT after;
  pw::GetWindowRect(window_, &after);
  if (after.right - after.left != before.right - before.left || after.bottom - after.top != before.bottom - before.top)
    RebuildBacking();
}

void tk_RealizeCanvasPalette(CanvasView* view) {
  pw::HPALETTE palette = tk_State().palette;
  if (view == nullptr || palette == nullptr) return;
  pw::HDC dc = tk_BeginDrawing(view);
  if (dc == nullptr) return;
  pw::SelectPalette(dc, palette, pw::TRUE);
  pw::RealizePalette(dc);
}

void tk_CanvasPaletteChanged(CanvasView* view) {
  if (view == nullptr || view->window() == nullptr) return;
  pw::HWND h = view->window();
  tk_RealizeCanvasPalette(view);
  pw::RECT r;
  pw::GetClientRect(h, &r);
  Report(view, TK_RESIZE, 0, 0, r.right, r.bottom);
  // The program may have removed the canvas on the first event.
  if (CanvasOf(h) != view) return;
  Report(view, TK_EXPOSE, r.right, r.bottom, 0, 0);
}

CanvasView* tk_CreateCanvas(FrameWindow* frame, int event_mask, int index, int height) {
  if (frame == nullptr || frame->window() == nullptr) return nullptr;
  pw::RECT client;
  pw::GetClientRect(frame->window(), &client);
  int h = height;
  if (height == -1) {
    // A height of -1 asks for what the frame has left: with a client height of 600, a footer of 20
    // and panes using 80 this is 500. If nothing is left the canvas gets 100.
    h = std::max(0, client.bottom - frame->footer_height() - tk_UsedPaneHeight(frame));
    if (h < 1) h = 100;
  }
  pw::HWND window = pw::CreateWindowExW(pw::WS_EX_STATICEDGE, u"CanvasClass", u"",
                                        pw::WS_CHILD | pw::WS_CLIPCHILDREN, 0, 0, client.right, h, frame->window(),
                                        nullptr, tk_Instance(), nullptr);
  if (window == nullptr) return nullptr;
  pw::SetWindowLongPtrW(window, pw::GWLP_WNDPROC, reinterpret_cast<pw::LONG_PTR>(tk_CanvasProc));
  auto* canvas = new CanvasView(window, frame, event_mask);
  // A canvas with a given height is marked as not elastic; one made with -1 keeps the default.
  if (height != -1) canvas->elastic = 0;
  pw::SetPropW(window, u"FP", reinterpret_cast<pw::HANDLE>(1));
  pw::SetPropW(window, u"Owner", frame->window());
  pw::SetPropW(frame->window(), u"CANV", window);
  tk_InsertPane(frame, canvas, index);
  if (pw::HPALETTE palette = tk_State().palette) {
    pw::WindowDC dc(window);
    pw::SelectPalette(dc, palette, pw::TRUE);
    pw::RealizePalette(dc);
  }
  pw::ShowWindow(window, pw::SW_SHOWNORMAL);
  // A pane made between others takes its place in the stack at once.
  tk_LayoutPanes(frame, client.right, client.bottom);
  return canvas;
}

// Answers the identifier used before, also when the new one is out of range or cannot be loaded,
// in which case nothing changes; a null view gives -1. System cursors are loaded on first use and
// kept for all canvases.
int tk_SetCursor(CanvasView* view, int identifier) {
  if (view == nullptr) return -1;
  int previous = view->cursor;
  if (identifier == TK_CURSOR_ARROW) identifier = TK_CURSOR_NORMAL;
  if (identifier < 0 || identifier >= kCursorCount) return previous;
  CanvasState& s = Canvases();
  pw::HCURSOR& cursor = s.cursors[static_cast<size_t>(identifier)];
  if (cursor == nullptr) cursor = pw::LoadCursorW(nullptr, pw::MAKEINTRESOURCEW(SystemCursorOf(identifier)));
  if (cursor == nullptr) return previous;
  view->cursor = identifier;
  s.current_cursor = cursor;
  // While the left button is down the pointer keeps its present shape; the new cursor is only
  // recorded.
  if (pw::GetKeyState(pw::VK_LBUTTON) >= 0) pw::SetCursor(cursor);
  return previous;
}

namespace {

// Without a separate window the record refers to the canvas's own standard bar. An earlier record
// of the same direction is destroyed.
void AttachBar(CanvasView* view, pw::HWND window, int vertical) {
  if (view == nullptr) return;
  auto record = std::make_unique<ScrollBarRecord>();
  record->window = window != nullptr ? window : view->window();
  record->vertical = vertical;
  record->owner = view;
  (vertical ? view->vscroll : view->hscroll) = std::move(record);
}

int BarOf(const ScrollBarRecord& bar) { return bar.vertical ? pw::SB_VERT : pw::SB_HORZ; }

void SetAll(ScrollBarRecord& bar) {
  pw::SCROLLINFO info{};
  info.fMask = pw::SIF_RANGE | pw::SIF_PAGE | pw::SIF_POS;
  info.nMin = 0;
  // Positions count from 0, so a total of 100 gives a range of 0 to 99; with a page of 20 the bar
  // then stops at 80, the limit Scroll works out as well.
  info.nMax = bar.total - 1;
  info.nPage = static_cast<pw::UINT>(bar.page);
  info.nPos = bar.position;
  pw::SetScrollInfo(bar.window, BarOf(bar), &info, pw::TRUE);
}

// Read from the window style each time, so it holds even if the system itself has hidden the bar.
bool BarVisible(const ScrollBarRecord& bar) {
  pw::DWORD style = static_cast<pw::DWORD>(pw::GetWindowLongPtrW(bar.window, pw::GWL_STYLE));
  return (style & (bar.vertical ? pw::WS_VSCROLL : pw::WS_HSCROLL)) != 0;
}

}  // namespace

void tk_CreateVScrollBar(CanvasView* view, pw::HWND window) { AttachBar(view, window, 1); }
void tk_CreateHScrollBar(CanvasView* view, pw::HWND window) { AttachBar(view, window, 0); }

// Answers 1 only when the visibility changes. The recorded values are set before the bar appears,
// because changes made while it was hidden went into the record alone.
int tk_ShowScrollBar(CanvasView* view, int vertical, int show) {
  if (view == nullptr) return 0;
  ScrollBarRecord* bar = vertical ? view->vscroll.get() : view->hscroll.get();
  if (bar == nullptr || BarVisible(*bar) == (show != 0)) return 0;
  if (show) SetAll(*bar);
  pw::ShowScrollBar(bar->window, BarOf(*bar), show ? pw::TRUE : pw::FALSE);
  return 1;
}

void tk_SetScrollPosition(ScrollBarRecord* bar, int position) {
  if (bar == nullptr) return;
  if (bar->position != position && BarVisible(*bar)) pw::SetScrollPos(bar->window, BarOf(*bar), position, pw::TRUE);
  bar->position = position;
}

void tk_SetScrollRange(ScrollBarRecord* bar, int total, int page) {
  if (bar == nullptr) return;
  bool changed = bar->total != total || bar->page != page;
  bar->total = total;
  bar->page = page;
  if (!BarVisible(*bar) || !changed) return;
  SetAll(*bar);
  // The system hides a bar whose page covers its whole range, so here it is brought back.
  if (page == total) pw::ShowScrollBar(bar->window, BarOf(*bar), pw::TRUE);
}

int tk_GetViewWidth(CanvasView* view) {
  if (view == nullptr || view->window() == nullptr) return 0;
  // A minimised frame leaves no useful client width, so a fixed 100 stands for it.
  if (view->frame() != nullptr && view->frame()->window() != nullptr && pw::IsIconic(view->frame()->window()))
    return 100;
  pw::RECT r;
  pw::GetClientRect(view->window(), &r);
  return r.right;  // the window layer draws in device units only
}

int tk_GetViewHeight(CanvasView* view) {
  if (view == nullptr || view->window() == nullptr) return 0;
  pw::RECT r;
  pw::GetClientRect(view->window(), &r);
  return r.bottom;
}

void tk_ForgetCanvases() { Canvases() = CanvasState{}; }

void tk_SetCanvasControlHandlers(const CanvasControlHandlers& handlers) { ControlHandlers() = handlers; }
