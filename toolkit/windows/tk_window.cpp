/*
 * Ties toolkit objects to window handles, places children in flow layouts and offers window calls
 * that tolerate null objects. The constructor stores the object as a property of its window,
 * FromWindow reads it back, and Detach breaks the tie, after which the object's handle is null and
 * its methods do nothing to the window. ToolkitState keeps the window under the pointer, so the
 * teardown paths clear it when that window goes. FlowLayout's Place and Extend update the extents,
 * then call Grow and Arrange in that order.
 */
#include "toolkit/windows/tk_window.h"

#include <algorithm>
#include <vector>

#include "platform/core/input.h"
#include "platform/controls/menu.h"
#include "platform/core/message.h"
#include "platform/core/paint.h"
#include "platform/core/window.h"
#include "toolkit/windows/tk_state.h"
#include "toolkit/windows/tk_tick.h"

namespace {

// The property that leads from a window to its object. tk_DetachDyingWindow spells the same name
// out, so the two must change together.
constexpr const char16_t* kObjectProperty = u"P";

}  // namespace

ToolkitWindow::ToolkitWindow(pw::HWND window, EventReceiver* receiver) : window_(window), receiver_(receiver) {
  if (window_ != nullptr) pw::SetPropW(window_, kObjectProperty, this);
}

ToolkitWindow::~ToolkitWindow() {
  // The entries go first so that no later tick runs a callback registered for this object.
  tk_DropTickEntries(this);
  ToolkitState& s = tk_State();
  if (window_ != nullptr && s.current_window == window_) s.current_window = nullptr;
  if (window_ != nullptr && pw::IsWindow(window_)) {
    // Detach clears window_, so the handle is kept here for the destroy call.
    pw::HWND window = window_;
    Detach();  // no call through "P" may reach this half-destroyed object
    pw::DestroyWindow(window);
  }
}

ToolkitWindow* ToolkitWindow::FromWindow(pw::HWND window) {
  if (window == nullptr) return nullptr;
  return static_cast<ToolkitWindow*>(pw::GetPropW(window, kObjectProperty));
}

void ToolkitWindow::Detach() {
  if (window_ == nullptr) return;
  // The window gets back the procedure tk_Subclass replaced, so later messages no longer reach the
  // toolkit's procedure.
  if (saved_procedure_ != nullptr) pw::SetWindowLongPtrW(window_, pw::GWLP_WNDPROC, reinterpret_cast<pw::LONG_PTR>(saved_procedure_));
  pw::RemovePropW(window_, kObjectProperty);
  // The window owns the menu stored under this property, so it is destroyed here, before the
  // general sweep below would drop the handle.
  auto popup = static_cast<pw::HMENU>(pw::RemovePropW(window_, u"Popup"));
  if (popup != nullptr) pw::DestroyMenu(popup);
  // Names are collected first and removed afterwards, so the property list does not change while
  // it is being walked.
  std::vector<std::u16string> names;
  pw::EnumPropsW(window_, [&names](pw::HWND, const char16_t* name, pw::HANDLE) {
    names.emplace_back(name);
    return pw::TRUE;
  });
  for (const std::u16string& name : names) pw::RemovePropW(window_, name.c_str());
  ToolkitState& s = tk_State();
  if (s.current_window == window_) s.current_window = nullptr;
  window_ = nullptr;
}

int ToolkitWindow::Show(int flag) {
  if (window_ == nullptr) return 1;
  bool visible = pw::IsWindowVisible(window_);
  // The window is touched only when its visibility has to change, so a repeated call has no
  // effect.
  if (visible != (flag != 0)) pw::ShowWindow(window_, flag ? pw::SW_SHOWNORMAL : pw::SW_HIDE);
  return 1;
}

void ToolkitWindow::Move(const Rect& r) {
  if (window_ != nullptr) pw::MoveWindow(window_, r.left, r.top, r.right - r.left, r.bottom - r.top, pw::TRUE);
}

int ToolkitWindow::TakeFocus() {
  if (window_ == nullptr || pw::GetFocus() == window_) return 0;
  // A hidden window is not given the focus. The result is 0 whichever path is taken.
  if (pw::IsWindowVisible(window_)) pw::SetFocus(window_);
  return 0;
}

void ToolkitWindow::SetNames(const WString& name1, const WString& name2) {
  name1_.Assign(name1);
  name2_.Assign(name2);
}

int FlowLayout::Place(int& x, int& y, int width, int height) {
  int remembered_y = 0;
  // One negative coordinate is enough to hand the placing to the flow; x and y then return the
  // chosen position.
  bool explicit_position = x >= 0 && y >= 0;
  if (!explicit_position) {
    if (mode == 1) {
      // Mode 1 continues the row. With a left margin of 10 and a gap of 5, two children 50 wide
      // start at 10 and at 60 + 5 = 65.
      current_x = right_extent < 1 ? left_margin : right_extent + horizontal_gap;
      bottom_extent = std::max(bottom_extent, current_y + height);
    } else {
      // Other modes start a new row below everything placed so far: a bottom extent of 30 and a
      // gap of 5 put the child at y = 35. The right extent then restarts from this child, so a
      // switch to mode 1 continues beside it.
      current_x = left_margin;
      if (bottom_extent > 0) current_y = bottom_extent + vertical_gap;
      bottom_extent = current_y + height;
    }
    right_extent = current_x + width;
  } else {
    remembered_y = current_y;
    current_x = x;
    current_y = y;
    // An explicit child can only widen the extents, never pull them back.
    right_extent = std::max(right_extent, current_x + width);
    bottom_extent = std::max(bottom_extent, current_y + height);
  }
  Grow();
  Arrange();
  x = current_x;
  y = current_y;
  // An explicitly placed child does not move the row of the flow.
  if (explicit_position && remembered_y != 0) current_y = remembered_y;
  return 0;
}

int FlowLayout::Extend(int x, int y, int width, int height) {
  if (x < 0 || y < 0) return 0;
  int saved_right = right_extent, saved_bottom = bottom_extent, saved_x = current_x, saved_y = current_y;
  // The extents stand for this rectangle alone while Grow and Arrange run, and are then merged
  // with the saved ones: a saved right of 200 and a rectangle from 150 with width 100 leave 250.
  // The flow position is put back, so the next flowing child is placed as if this call had not
  // moved it.
  right_extent = x + width;
  bottom_extent = y + height;
  Grow();
  Arrange();
  right_extent = std::max(saved_right, right_extent);
  bottom_extent = std::max(saved_bottom, bottom_extent);
  current_x = saved_x;
  current_y = saved_y;
  return 0;
}

// The needed size never shrinks here, and dirty is set only when it grows. Flowing children
// already start at the left margin, so adding it again leaves equal room on the right: margin 10
// and right extent 115 need 125.
void FlowLayout::Grow() {
  if (left_margin + right_extent > needed_width) {
    needed_width = left_margin + right_extent;
    dirty = 1;
  }
  if (top_margin + bottom_extent > needed_height) {
    needed_height = top_margin + bottom_extent;
    dirty = 1;
  }
}

void tk_Subclass(ToolkitWindow* object, pw::WNDPROC procedure) {
  if (object == nullptr || object->window_ == nullptr) return;
  // The call returns the procedure it replaces, which is kept for Detach to restore.
  object->saved_procedure_ = reinterpret_cast<pw::WNDPROC>(
      pw::SetWindowLongPtrW(object->window_, pw::GWLP_WNDPROC, reinterpret_cast<pw::LONG_PTR>(procedure)));
  object->installed_procedure_ = procedure;
}

void tk_GetRectInParent(ToolkitWindow* object, pw::RECT& out) {
  out = pw::RECT{0, 0, 0, 0};
  if (object == nullptr || object->window() == nullptr) return;
  pw::GetWindowRect(object->window(), &out);
  pw::HWND parent = pw::GetParent(object->window());
  // GetParent answers the owner for an owned top-level window, so the style is tested too: only a
  // real child is converted, and other windows keep screen coordinates. The rectangle is mapped as
  // two points, its top-left and bottom-right corners.
  if (parent != nullptr && (pw::GetWindowLongW(object->window(), pw::GWL_STYLE) & pw::WS_CHILD))
    pw::MapWindowPoints(nullptr, parent, reinterpret_cast<pw::POINT*>(&out), 2);
}

void tk_RelayoutOwner(ToolkitWindow* object) {
  if (object == nullptr || object->window() == nullptr) return;
  auto owner = static_cast<pw::HWND>(pw::GetPropW(object->window(), u"Owner"));
  if (owner == nullptr) return;
  pw::RECT client;
  pw::GetClientRect(owner, &client);
  // The owner is sent its present client size as if it had just been resized, so its size handling
  // runs again before this call returns.
  pw::SendMessageW(owner, pw::WM_SIZE, 0, pw::MAKELPARAM(client.right, client.bottom));
}

void tk_SetEventNames(ToolkitWindow* object, const WString& name1, const WString& name2) {
  if (object != nullptr) object->SetNames(name1, name2);
}

void tk_ShowWindow(ToolkitWindow* object, int flag) {
  if (object != nullptr) object->Show(flag);
}

void tk_BringToFront(ToolkitWindow* object) {
  if (object == nullptr || object->window() == nullptr) return;
  pw::HWND w = object->window();
  if (pw::IsIconic(w)) {
    pw::ShowWindow(w, pw::SW_RESTORE);
  } else if (!pw::IsWindowVisible(w)) {
    // A hidden owned frame (closed by its user, which only hides it) comes
    // back: the script asked to see it.
    object->Show(1);
  }
  // A window can still be invisible after being shown, for example a child whose parent is hidden;
  // it is then left where it is.
  if (!pw::IsWindowVisible(w)) return;
  pw::BringWindowToTop(w);
  // A window brought forward is the one the user asked to work in: a
  // top-level one becomes the active window, which a window manager is
  // asked to raise and focus. Only on top of the layer's own windows, it
  // would stay behind a maximised window the manager keeps in front.
  pw::ShowWindow(w, pw::SW_SHOW);
}

void tk_GetWindowRect(ToolkitWindow* object, Rect& out) {
  out = Rect{};
  if (object == nullptr || object->window() == nullptr) return;
  pw::RECT r;
  pw::GetWindowRect(object->window(), &r);
  // The window layer's right and bottom lie outside the window; a toolkit
  // rectangle holds its last pixels, as tk_MoveWindow takes them, so that a
  // rectangle read and given back leaves the window as it was.
  rect_FromCorners(out, r.left, r.top, r.right - 1, r.bottom - 1);
}

void tk_MoveWindow(ToolkitWindow* object, const Rect& r) {
  if (object == nullptr || object->window() == nullptr) return;
  // The last pixels are inclusive, so a left of 10 and a right of 109 make a width of 100.
  pw::MoveWindow(object->window(), r.left, r.top, r.right - r.left + 1, r.bottom - r.top + 1, pw::TRUE);
}

// Gives the rectangle the window has when restored, even while it is maximised or minimised. The
// result stays empty when there is no window or the query fails.
void tk_GetNormalRect(ToolkitWindow* object, Rect& out) {
  out = Rect{};
  if (object == nullptr || object->window() == nullptr) return;
  pw::WINDOWPLACEMENT placement;
  if (!pw::GetWindowPlacement(object->window(), &placement)) return;
  const pw::RECT& r = placement.rcNormalPosition;
  // A child's normal rectangle is in its parent's coordinates: only the
  // frames the layout keeps are top-level, whose rectangles are the
  // screen's.
  rect_FromCorners(out, r.left, r.top, r.right - 1, r.bottom - 1);
}

int tk_IsMaximised(ToolkitWindow* object) {
  return object != nullptr && object->window() != nullptr && pw::IsZoomed(object->window()) ? 1 : 0;
}

void tk_Maximise(ToolkitWindow* object) {
  if (object == nullptr || object->window() == nullptr) return;
  pw::ShowWindow(object->window(), pw::SW_SHOWMAXIMIZED);
}

int tk_IsVisible(ToolkitWindow* object) {
  return object != nullptr && object->window() != nullptr && pw::IsWindowVisible(object->window()) ? 1 : 0;
}

// On -1 the two outputs keep what the caller had in them.
int tk_ClientToScreen(ToolkitWindow* object, int x, int y, int& screen_x, int& screen_y) {
  if (object == nullptr || object->window() == nullptr) return -1;
  pw::POINT p{x, y};
  if (!pw::ClientToScreen(object->window(), &p)) return -1;
  screen_x = p.x;
  screen_y = p.y;
  return 0;
}

int tk_FocusIfActive(ToolkitView* view) {
  // With no active window on this thread, the focus is left alone.
  if (pw::GetActiveWindow() == nullptr || view == nullptr) return 0;
  return view->TakeFocus();
}

namespace {

pw::POINT CursorIn(ToolkitWindow* object) {
  pw::POINT p{0, 0};
  pw::GetCursorPos(&p);
  // Without an object or a window the point stays in screen coordinates.
  if (object != nullptr && object->window() != nullptr) pw::ScreenToClient(object->window(), &p);
  return p;
}

}  // namespace

// X and Y each read the pointer anew, so a pair of calls may mix two positions if it moves in
// between.
int tk_GetCursorX(ToolkitWindow* object) { return CursorIn(object).x; }
int tk_GetCursorY(ToolkitWindow* object) { return CursorIn(object).y; }

void tk_TrackPointer(ToolkitWindow* object) {
  if (object == nullptr) return;
  ToolkitState& s = tk_State();
  // Repeated reports for the same window stop here, so enter and leave run only on a change.
  if (object->window() == s.current_window) return;
  if (ToolkitWindow* previous = ToolkitWindow::FromWindow(s.current_window)) previous->PointerLeave();
  // Stored after the old window's leave but before the new one's enter, so a nested call for the
  // new object finds it already current.
  s.current_window = object->window();
  object->PointerEnter();
}

int tk_SetFlowMode(FlowLayout* container, int mode) {
  if (container == nullptr) return 0;
  int old = container->mode;
  container->mode = static_cast<short>(mode);
  return old;
}

void tk_SetFlowGap(FlowLayout* container, int n) {
  // The gap is kept in tens: n = 2 gives 20.
  if (container != nullptr) container->horizontal_gap = n * 10;
}

void tk_DetachDyingWindow(pw::HWND window) {
  if (ToolkitWindow* object = ToolkitWindow::FromWindow(window)) {
    // A part of a control (the edit of a combo box) is bound to the
    // control's object; its death detaches only the part.
    if (object->window() == window || object->window() == nullptr)
      object->Detach();
    else
      pw::RemovePropW(window, u"P");
  }
  ToolkitState& s = tk_State();
  if (s.current_window == window) s.current_window = nullptr;
}
