/*
 * Stacks the panes of a frame window and lets a splitter bar between two of them be dragged.
 * Heights are not stored: a layout reads them from the windows, so code that resizes a neighbour
 * sets its edges first and then runs the layout, which gives what is left over to one elastic
 * pane. Splitting and removing also rewire the links between canvases and bars, which must agree
 * with the order of the frame's list. A drag passes through the bar's window procedure and keeps
 * its state in one static record from press to release, so only one can run at a time.
 */
#include "toolkit/frames/tk_panes.h"

#include <algorithm>
#include <cstdlib>

#include "platform/core/dc_guards.h"
#include "platform/core/answers.h"
#include "platform/core/gdi.h"
#include "platform/core/paint.h"
#include "platform/core/window.h"
#include "toolkit/frames/tk_canvas.h"
#include "toolkit/frames/tk_frame.h"
#include "toolkit/windows/tk_init.h"

namespace {

constexpr int kBarHeight = 4;
// A pane a drag or a layout would leave lower than this keeps its height.
constexpr int kLeastPaneHeight = 15;

// The frame's window context is held from the press to the release, with
// the drag pen selected into it (the selection ends first).
struct DragState {
  // Stands before window_dc because assigning a fresh DragState replaces the members in this
  // order, and the selection must end while the context still exists.
  std::unique_ptr<pw::Selection> pen_selection = nullptr;
  std::unique_ptr<pw::WindowDC> window_dc = nullptr;
  pw::HDC dc = nullptr;
  pw::HWND frame_window = nullptr;
  int saved_mode = 0;
  pw::HPEN pen = nullptr;
  int start_y = 0;
  int current_y = 0;
  int accepted_y = 0;
  // Negative until the first press reads the border width; the release carries it over to the next
  // drag.
  int inset = -1;
  // Whether the inverted line stands at current_y: the pointer can come
  // back to where it was pressed, and a line drawn there must go too.
  bool line_shown = false;
};

DragState& Drag() {
  static DragState state;
  return state;
}

// The full window height, borders included. A pane without a window answers 0 and so adds nothing
// to a sum.
int HeightOf(ToolkitWindow* pane) {
  pw::RECT r;
  if (pane->window() == nullptr || !pw::GetWindowRect(pane->window(), &r)) return 0;
  return r.bottom - r.top;
}

// A client rectangle starts at 0, so its bottom is the height. The 0 for a missing pane makes
// Accepted refuse the move.
int ClientHeightOf(ToolkitWindow* pane) {
  pw::RECT r;
  if (pane == nullptr || pane->window() == nullptr || !pw::GetClientRect(pane->window(), &r)) return 0;
  return r.bottom;
}

// The pane's rectangle in its frame's client coordinates.
pw::RECT RectInFrame(ToolkitWindow* pane) {
  pw::RECT r{};
  tk_GetRectInParent(pane, r);
  return r;
}

CanvasView* AsCanvasView(ToolkitWindow* pane) { return static_cast<CanvasView*>(pane->AsCanvas()); }

// A canvas marked as shown counts even when IsWindowVisible says no, as it does for a child of a
// hidden frame, so a layout made then still keeps room for it.
bool Counted(ToolkitWindow* pane) {
  if (pane->window() != nullptr && pw::IsWindowVisible(pane->window())) return true;
  CanvasView* canvas = AsCanvasView(pane);
  return canvas != nullptr && canvas->shown;
}

Rect MarginsOf(ToolkitWindow* pane) {
  CanvasView* canvas = AsCanvasView(pane);
  return canvas != nullptr ? canvas->margins : Rect{0, 0, 0, 0};
}

void Erase(std::vector<ToolkitWindow*>& panes, ToolkitWindow* pane) {
  panes.erase(std::remove(panes.begin(), panes.end(), pane), panes.end());
}

// Moves the two edges independently: a pane from 100 to 200 ends at 210 with deltas 0 and 10, and
// starts at 110, 10 shorter, with deltas 10 and 0.
void MoveEdges(ToolkitWindow* pane, int top_delta, int bottom_delta) {
  pw::RECT r = RectInFrame(pane);
  pw::MoveWindow(pane->window(), r.left, r.top + top_delta, r.right - r.left,
                 (r.bottom + bottom_delta) - (r.top + top_delta), pw::TRUE);
}

void FrameClientSize(FrameWindow* frame, int& width, int& height) {
  pw::RECT r{};
  pw::GetClientRect(frame->window(), &r);
  width = r.right;
  height = r.bottom;
}

void Relayout(FrameWindow* frame) {
  int width = 0, height = 0;
  FrameClientSize(frame, width, height);
  tk_LayoutPanes(frame, width, height);
}

// The inverted line of a drag at frame client y.
void DragLine(int y) {
  // The context inverts what it draws on, so a second call with the same y takes the line away
  // again.
  DragState& d = Drag();
  pw::RECT window, client;
  pw::GetWindowRect(d.frame_window, &window);
  pw::GetClientRect(d.frame_window, &client);
  pw::POINT origin{0, 0};
  pw::ClientToScreen(d.frame_window, &origin);
  // The context covers the whole window, so a client y needs the height of what lies above the
  // client area: a window top of 100 and a client origin of 130 give 30, and y 50 is drawn at 80.
  int top_border = origin.y - window.top;
  int width = window.right - window.left;
  pw::MoveToEx(d.dc, d.inset, y + top_border, nullptr);
  pw::LineTo(d.dc, width - d.inset, y + top_border);
}

bool Accepted(SplitterBar* bar, int delta) {
  // A move up shrinks the upper pane, any other the lower one. From a client height of 40, a delta
  // of -25 leaves 15 and passes; -26 does not.
  CanvasView* shrinking = delta < 0 ? bar->upper : bar->lower;
  return ClientHeightOf(shrinking) - std::abs(delta) >= kLeastPaneHeight;
}

// The pointer's y in the frame's client area; the 16-bit coordinate is
// signed so that rows above the bar stay negative on any screen height.
int FrameY(pw::HWND bar_window, pw::HWND frame_window, pw::LPARAM l) {
  pw::POINT p{static_cast<pw::SHORT>(pw::LOWORD(static_cast<std::uintptr_t>(l))),
              static_cast<pw::SHORT>(pw::HIWORD(static_cast<std::uintptr_t>(l)))};
  pw::ClientToScreen(bar_window, &p);
  pw::ScreenToClient(frame_window, &p);
  return p.y;
}

// A toolbar, or none, that shows.
bool Shown(ToolkitWindow* window) {
  // The style bit is the toolbar's own, whereas IsWindowVisible also asks the parents, so the
  // toolbar keeps its room while the frame is hidden.
  return window != nullptr && window->window() != nullptr &&
         (pw::GetWindowLongW(window->window(), pw::GWL_STYLE) & pw::WS_VISIBLE) != 0;
}

}  // namespace

SplitterBar::SplitterBar(pw::HWND window, FrameWindow* frame) : ToolkitWindow(window, nullptr), frame_(frame) {}

void tk_InsertPane(FrameWindow* frame, CanvasView* canvas, int index) {
  auto& panes = frame->panes;
  int seen = 0;
  for (auto it = panes.begin(); it != panes.end(); ++it) {
    CanvasView* other = AsCanvasView(*it);
    // Bars and hidden canvases do not advance the count: in A, bar, B with index 1 the canvas goes
    // in between the bar and B.
    if (other == nullptr || !other->shown) continue;
    if (seen++ == index) {
      panes.insert(it, canvas);
      return;
    }
  }
  panes.push_back(canvas);
}

// Adds up the counted panes with their margins. The toolbar and the footer are not in the sum; the
// layout subtracts them itself.
int tk_UsedPaneHeight(FrameWindow* frame) {
  if (frame == nullptr) return 0;
  int used = 0;
  for (ToolkitWindow* pane : frame->panes) {
    if (!Counted(pane)) continue;
    Rect m = MarginsOf(pane);
    used += HeightOf(pane) + m.top + m.bottom;
  }
  return used;
}

void tk_LayoutPanes(FrameWindow* frame, int width, int height) {
  if (frame == nullptr) return;
  int toolbar = tk_GetToolbarHeight(frame);
  // Negative when the panes need more than there is: a height of 400 with a footer of 20, a
  // toolbar of 30 and 400 used gives -50, which an elastic pane then loses.
  int free_height =
      static_cast<short>(height) - frame->footer_height() - toolbar - tk_UsedPaneHeight(frame);
  int y = toolbar;
  struct Placed {
    ToolkitWindow* pane;
    pw::RECT r;
  };
  // The positions are worked out from top to bottom before a window moves, so that the moves
  // themselves can run in either order.
  std::vector<Placed> placed;
  bool grown = false;
  for (ToolkitWindow* pane : frame->panes) {
    if (!Counted(pane)) continue;
    int h = HeightOf(pane);
    // One pane takes the whole amount, and the 0 left behind keeps the others as they are. A pane
    // that would end too low is passed over for the next elastic one: 40 with -25 is refused, 40
    // with -24 becomes 16.
    if (free_height != 0 && pane->IsElastic() && h + free_height > kLeastPaneHeight) {
      h += free_height;
      free_height = 0;
      grown = true;
    }
    Rect m = MarginsOf(pane);
    pw::RECT r{m.left, y + m.top, width - m.right, y + m.top + h};
    y = r.bottom + m.bottom;
    placed.push_back(Placed{pane, r});
  }
  // A pane that grew would cover the ones below until they move: move
  // those first.
  if (grown) std::reverse(placed.begin(), placed.end());
  for (const Placed& p : placed) {
    pw::MoveWindow(p.pane->window(), p.r.left, p.r.top, p.r.right - p.r.left, p.r.bottom - p.r.top, pw::TRUE);
    if (p.pane->AsSplitterBar() != nullptr) pw::ShowWindow(p.pane->window(), pw::SW_SHOWNORMAL);
  }
}

// The canvas keeps the given height, a bar follows, and the new canvas that is returned takes the
// rest down to the footer. In a frame 400 high with a footer of 20, a canvas at 30 split at 100
// gets its bar at 130 and the new pane at 134, 246 high.
CanvasView* tk_CreateSplitter(CanvasView* canvas, int height, int event_mask) {
  if (canvas == nullptr || canvas->frame() == nullptr) return nullptr;
  FrameWindow* frame = canvas->frame();
  int width = 0, frame_height = 0;
  FrameClientSize(frame, width, frame_height);
  pw::RECT r = RectInFrame(canvas);
  pw::MoveWindow(canvas->window(), r.left, r.top, r.right - r.left, height, pw::TRUE);
  pw::HWND bar_window =
      pw::CreateWindowExW(0, u"SplitterClass", u"", pw::WS_CHILD | pw::WS_VISIBLE | pw::WS_CLIPCHILDREN | pw::WS_BORDER,
                          0, r.top + height, width, kBarHeight, frame->window(), nullptr, tk_Instance(), nullptr);
  if (bar_window == nullptr) {
    pw::MessageBoxW(nullptr, u"Splitter creation failed", u"SEVERE ERROR !", pw::MB_OK);
    return nullptr;
  }
  pw::SetWindowLongPtrW(bar_window, pw::GWLP_WNDPROC, reinterpret_cast<pw::LONG_PTR>(tk_SplitterProc));
  // tk_SplitterProc finds the frame through this property and leaves messages to the default
  // procedure without it.
  pw::SetPropW(bar_window, u"owner", frame->window());
  auto* bar = new SplitterBar(bar_window, frame);
  int lower_top = r.top + height + kBarHeight;
  pw::HWND lower_window = pw::CreateWindowExW(pw::WS_EX_STATICEDGE, u"CanvasClass", u"",
                                              pw::WS_CHILD | pw::WS_CLIPCHILDREN, 0, lower_top, width,
                                              // the footer keeps its own strip at the bottom
                                              std::max(0, frame_height - frame->footer_height() - r.top - height -
                                                              kBarHeight),
                                              frame->window(),
                                              nullptr, tk_Instance(), nullptr);
  pw::SetWindowLongPtrW(lower_window, pw::GWLP_WNDPROC, reinterpret_cast<pw::LONG_PTR>(tk_CanvasProc));
  auto* lower = new CanvasView(lower_window, frame, event_mask);
  pw::SetPropW(lower_window, u"owner", frame->window());
  pw::SetPropW(lower_window, u"FP", reinterpret_cast<pw::HANDLE>(1));
  // The window was created without WS_VISIBLE and shows only now that its procedure, object and
  // properties are set.
  pw::ShowWindow(lower_window, pw::SW_SHOWNORMAL);
  auto& panes = frame->panes;
  auto at = std::find(panes.begin(), panes.end(), canvas);
  at = at == panes.end() ? panes.end() : at + 1;
  // Inserting into a vector can move its elements, so the second insertion starts from the
  // iterator that the first one returned.
  at = panes.insert(at, bar);
  panes.insert(at + 1, lower);
  bar->upper = canvas;
  bar->lower = lower;
  lower->bar_above = bar;
  // The new canvas takes over the bar that was below the split one. The order becomes canvas, bar,
  // lower, old bar, and the old bar's upper must follow, or its drag would resize the wrong pane.
  lower->bar_below = canvas->bar_below;
  if (lower->bar_below != nullptr) lower->bar_below->upper = lower;
  canvas->bar_below = bar;
  return lower;
}

// Answers -1 without a layout when the pane is already in the wanted state. Any show other than 0
// counts as 1.
int tk_ShowPane(CanvasView* canvas, int show) {
  if (canvas == nullptr || canvas->shown == (show != 0 ? 1 : 0)) return -1;
  canvas->shown = show != 0 ? 1 : 0;
  // The layout counts visible panes: it runs once the pane is in its new state.
  int result = canvas->Show(show) > 0 ? 0 : -1;
  if (canvas->frame() != nullptr) Relayout(canvas->frame());
  return result;
}

// The room goes to the pane above when there is a bar above, else to the pane below, and that bar
// goes too. The canvas is deleted, so the caller's pointer is dead after a 0.
int tk_RemovePane(CanvasView* canvas) {
  if (canvas == nullptr || canvas->frame() == nullptr || canvas->frame()->window() == nullptr) return -1;
  FrameWindow* frame = canvas->frame();
  auto& panes = frame->panes;
  int h = HeightOf(canvas);
  pw::RECT r = RectInFrame(canvas);
  if (SplitterBar* above = canvas->bar_above) {
    CanvasView* upper = above->upper;
    if (upper != nullptr) {
      // The layout keeps the heights it finds, so the neighbour grows here; otherwise the room
      // would go to the first elastic pane, wherever it stands.
      MoveEdges(upper, 0, h + kBarHeight);
      upper->bar_below = canvas->bar_below;
      if (upper->bar_below != nullptr) upper->bar_below->upper = upper;
    }
    // Taken off the list before it is deleted, because the layout at the end walks the list.
    Erase(panes, above);
    delete above;
  } else if (SplitterBar* below = canvas->bar_below) {
    if (CanvasView* lower = below->lower) {
      pw::RECT lr = RectInFrame(lower);
      // Lifts the lower pane's top to that of the removed pane and leaves its bottom: tops of 30
      // and 134 give a delta of -104.
      MoveEdges(lower, r.top - lr.top, 0);
      lower->bar_above = nullptr;
    }
    Erase(panes, below);
    delete below;
  }
  Erase(panes, canvas);
  Relayout(frame);
  delete canvas;
  return 0;
}

pw::LRESULT tk_SplitterProc(pw::HWND h, pw::UINT m, pw::WPARAM w, pw::LPARAM l) {
  ToolkitWindow* object = ToolkitWindow::FromWindow(h);
  auto* bar = object != nullptr ? static_cast<SplitterBar*>(object->AsSplitterBar()) : nullptr;
  auto frame_window = static_cast<pw::HWND>(pw::GetPropW(h, u"owner"));
  // A disabled bar gets the default handling only. The messages handled below go on to the default
  // procedure as well.
  if (bar == nullptr || !bar->enabled || frame_window == nullptr) return pw::DefWindowProcW(h, m, w, l);
  DragState& d = Drag();
  switch (m) {
    case pw::WM_LBUTTONDOWN: {
      if (d.inset < 0) d.inset = 2 * pw::GetSystemMetrics(pw::SM_CXBORDER);
      // The bar is so thin that the pointer soon leaves it; the capture still brings the moves and
      // the release here.
      pw::SetCapture(h);
      d.frame_window = frame_window;
      d.window_dc = std::make_unique<pw::WindowDC>(pw::WindowDC::Whole(frame_window));
      d.dc = *d.window_dc;
      d.saved_mode = pw::SetROP2(d.dc, pw::R2_NOT);
      d.pen = pw::CreatePen(pw::PS_SOLID, kBarHeight, 0);
      d.pen_selection = std::make_unique<pw::Selection>(d.dc, d.pen);
      d.start_y = d.current_y = d.accepted_y = FrameY(h, frame_window, l);
      break;
    }
    case pw::WM_MOUSEMOVE: {
      // Without a context no press has begun a drag.
      if (d.dc == nullptr || (w & pw::MK_LBUTTON) == 0) break;
      int y = FrameY(h, frame_window, l);
      // A refused position leaves the line at the last accepted one. The delta counts from the
      // press because the panes stay where they are until the release.
      if (!Accepted(bar, y - d.start_y)) break;
      if (d.line_shown) DragLine(d.current_y);
      d.current_y = y;
      DragLine(y);
      d.line_shown = true;
      d.accepted_y = y;
      break;
    }
    case pw::WM_LBUTTONUP: {
      if (d.dc == nullptr) break;
      int y = FrameY(h, frame_window, l);
      // The line must go while the pen and the inverting mode are still set, since only the same
      // stroke undoes it.
      if (d.line_shown) DragLine(d.current_y);
      pw::SetROP2(d.dc, d.saved_mode);
      // A pen still selected into a context must not be deleted, so the selection ends first and
      // the context is released last.
      d.pen_selection.reset();
      pw::DeleteObject(d.pen);
      d.window_dc.reset();
      pw::ReleaseCapture();
      // Past the limit the last accepted place counts: pressed at 130, accepted at 60 and released
      // at 20 over an upper pane 100 high, the delta is -70.
      int final_y = Accepted(bar, y - d.start_y) ? y : d.accepted_y;
      int delta = final_y - d.start_y;
      d = DragState{.inset = d.inset};
      if (delta == 0) break;
      pw::RECT r = RectInFrame(bar);
      pw::MoveWindow(h, r.left, r.top + delta, r.right - r.left, kBarHeight, pw::TRUE);
      // One pane gains what the other loses, so the sum of the heights stays and the layout has
      // nothing new to share out.
      if (bar->upper != nullptr) MoveEdges(bar->upper, 0, delta);
      if (bar->lower != nullptr) MoveEdges(bar->lower, delta, 0);
      Relayout(bar->frame());
      break;
    }
    default:
      break;
  }
  return pw::DefWindowProcW(h, m, w, l);
}

// Clears the cached inset too, so the next press reads the border width again.
void tk_ForgetPanes() { Drag() = DragState{}; }

int tk_GetToolbarHeight(FrameWindow* frame) {
  if (frame == nullptr || !Shown(frame->toolbar.get())) return 0;
  pw::RECT r{0, 0, 0, 0};
  pw::GetClientRect(frame->toolbar->window(), &r);
  return r.bottom;
}

void tk_PlaceToolbar(FrameWindow* frame, int width) {
  if (frame == nullptr || !Shown(frame->toolbar.get())) return;
  pw::HWND h = frame->toolbar->window();
  pw::RECT r;
  pw::GetWindowRect(h, &r);
  pw::MoveWindow(h, 0, 0, width, r.bottom - r.top, pw::TRUE);
}
