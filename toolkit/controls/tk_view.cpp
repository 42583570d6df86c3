// Views: the geometry of controls and drawable windows inside their
// container's layout, their text mirror and disabling.
#include <algorithm>
#include <string>

#include "platform/controls/controls.h"
#include "platform/core/input.h"
#include "platform/core/message.h"
#include "platform/core/paint.h"
#include "platform/core/window.h"
#include "toolkit/windows/tk_events.h"
#include "toolkit/windows/tk_fonts.h"
#include "toolkit/windows/tk_text.h"
#include "toolkit/windows/tk_window.h"
#include "toolkit/controls/tk_bubble.h"

namespace {

// The layout's margins: a placed child's window lies this far right of and
// below its layout position.
constexpr int kMargin = 10;

// The window's rectangle in its parent, and the size asked for with a value
// below 1 keeping that direction's current size.
pw::RECT SizeKeeping(ToolkitView* view, int width, int height, int& w, int& h) {
  pw::RECT r;
  tk_GetRectInParent(view, r);
  // A Win32 rectangle's right and bottom lie one past the window, so plain differences give sizes.
  // A width of -1 for a window from 110 to 210 gives 100.
  w = width < 1 ? r.right - r.left : width;
  h = height < 1 ? r.bottom - r.top : height;
  return r;
}

// The buffer has one unit more than the reported length for the terminator. The result is cut to
// what was really copied, since the reported length may be larger than the text.
std::u16string WindowText(pw::HWND window) {
  int length = pw::GetWindowTextLengthW(window);
  std::u16string text(static_cast<size_t>(length) + 1, u'\0');
  int got = pw::GetWindowTextW(window, text.data(), length + 1);
  text.resize(static_cast<size_t>(std::max(got, 0)));
  return text;
}

}  // namespace

ToolkitView::ToolkitView(pw::HWND window, EventReceiver* receiver, ToolkitWindow* parent)
    : ToolkitWindow(window, receiver), parent_(parent) {
  if (window != nullptr && tk_ToolkitFont() != nullptr)
    pw::SendMessageW(window, pw::WM_SETFONT, reinterpret_cast<pw::WPARAM>(tk_ToolkitFont()), 0);
}

ToolkitView::~ToolkitView() { delete bubble_; }

// The view owns its bubble and deletes the old one on a change; the comparison keeps a bubble that
// is set twice from being deleted while still in use.
void ToolkitView::SetBubble(BubbleHelp* bubble) {
  if (bubble_ != bubble) delete bubble_;
  bubble_ = bubble;
}

int ToolkitView::AcceptsKey(int key) { return !disabled_ && key == TK_KEY_TAB ? 1 : 0; }

// The flag is kept even without a window, because AcceptsKey reads it to leave a disabled view out
// of Tab handling.
void ToolkitView::SetDisabled(int flag) {
  disabled_ = flag;
  if (window_ != nullptr) pw::EnableWindow(window_, flag == 0 ? pw::TRUE : 0);
}

// Turns window coordinates into layout coordinates with inclusive edges. A window from 30 to 130
// becomes 20 to 119, which is still 100 pixels wide.
void ToolkitView::GetLayoutRect(Rect& out) {
  pw::RECT r;
  tk_GetRectInParent(this, r);
  out = Rect{r.left - kMargin, r.top - kMargin, r.right - kMargin - 1, r.bottom - kMargin - 1};
}

void ToolkitView::GetRect(Rect& out) {
  pw::RECT r;
  tk_GetRectInParent(this, r);
  out = Rect{r.left, r.top, r.right - 1, r.bottom - 1};
}

// Takes the position in the parent's coordinates and removes the margin for the layout. Extend
// runs first and may itself move the window, so the rectangle is read afresh and MoveWindow is
// called only if something still differs.
void ToolkitView::PlaceThroughLayout(int x, int y, int w, int h) {
  FlowLayout* layout = parent_ != nullptr ? parent_->Layout() : nullptr;
  if (layout != nullptr) layout->Extend(x - kMargin, y - kMargin, w, h);
  // The layout's arrangement may already have put the window there.
  pw::RECT now;
  tk_GetRectInParent(this, now);
  if (now.left != x || now.top != y || now.right - now.left != w || now.bottom - now.top != h)
    pw::MoveWindow(window_, x, y, w, h, pw::TRUE);
}

void ToolkitView::Resize(int width, int height) {
  if (window_ == nullptr) return;
  int w, h;
  pw::RECT r = SizeKeeping(this, width, height, w, h);
  PlaceThroughLayout(r.left, r.top, w, h);
}

// Takes layout coordinates, so an x of 5 puts the window at 15. A value below 1, zero included,
// keeps that coordinate.
void ToolkitView::MoveTo(int x, int y) {
  if (window_ == nullptr) return;
  pw::RECT r;
  tk_GetRectInParent(this, r);
  int nx = x < 1 ? r.left : x + kMargin;
  int ny = y < 1 ? r.top : y + kMargin;
  PlaceThroughLayout(nx, ny, r.right - r.left, r.bottom - r.top);
}

// Unlike MoveTo this takes parent coordinates and bypasses the layout. While the view is held the
// pointer is shifted by the same distance, so it stays over the same spot of the view.
void ToolkitView::DragTo(int x, int y) {
  if (window_ == nullptr) return;
  pw::RECT r;
  tk_GetRectInParent(this, r);
  if (r.left == x && r.top == y) return;
  pw::MoveWindow(window_, x, y, r.right - r.left, r.bottom - r.top, pw::TRUE);
  if (IsHeld()) {
    pw::POINT p;
    pw::GetCursorPos(&p);
    pw::SetCursorPos(p.x + x - r.left, p.y + y - r.top);
  }
}

// Changes the size without telling the layout; the zeros passed as position are ignored because of
// SWP_NOMOVE.
void ToolkitView::ResizeKeep(int width, int height) {
  if (window_ == nullptr) return;
  int w, h;
  SizeKeeping(this, width, height, w, h);
  pw::SetWindowPos(window_, nullptr, 0, 0, w, h, pw::SWP_NOMOVE | pw::SWP_NOZORDER);
  pw::InvalidateRect(window_, nullptr, 0);
}

void ToolkitView::InsertText(const WString& text) {
  if (window_ == nullptr) return;
  std::u16string wide(text.View());
  pw::SendMessageW(window_, pw::EM_REPLACESEL, pw::TRUE, reinterpret_cast<pw::LPARAM>(wide.c_str()));
  // The mirror is read back from the window, as the control decides what the text is after the
  // insertion.
  text_.AssignWide(WindowText(window_));
}

void ToolkitView::AutoSize() {
  if (window_ == nullptr) return;
  std::u16string wide = WindowText(window_);
  if (wide.empty()) return;
  WString text = WString::FromWide(u" " + wide + u" ");
  ToolkitFont font;
  font.font = tk_ToolkitFont();
  // The font is the toolkit's shared one, so this temporary record must not claim it.
  font.owns_font = false;
  int w = 0, h = 0;
  tk_GetTextExtent(&font, text.ToEscaped(), w, h);
  // At least six characters wide and one and three quarter lines high: a line height of 16 gives
  // 28.
  Resize(std::max(w, 6 * tk_ToolkitCharWidth()), 7 * tk_ToolkitLineHeight() / 4);
}
