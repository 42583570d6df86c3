#include "client/views/view_input.h"

#include <algorithm>
#include <cstdlib>

#include "client/views/view_base.h"
#include "platform/core/window.h"
#include "toolkit/frames/tk_canvas.h"
#include "toolkit/windows/tk_dnd.h"
#include "toolkit/windows/tk_init.h"

ViewInput::~ViewInput() { tk_UnchainProgram(this); }

int ViewInput::HandleEvent(const ToolkitEvent& event) {
  if (event.kind == TK_LOOP_START) {
    // Every input hears the start of the loop: the canvases have their
    // final size only now.
    view_->ReadWindowSize();
    tk_SetCursor(canvas_, TK_CURSOR_NORMAL);
    return PassOn(event);
  }
  if (event.kind == TK_FRAME_FOCUS) {
    // The view's frame went to the front: a drag or pan the pointer held
    // ends here.
    if (canvas_ != nullptr && pw::GetCapture() == canvas_->window()) pw::ReleaseCapture();
    tk_SetCursor(canvas_, TK_CURSOR_NORMAL);
    return PassOn(event);
  }
  if (event.target == nullptr || event.target != canvas_) return PassOn(event);
  switch (event.kind) {
    case TK_CANVAS_FOCUS:
      view_->ReadWindowSize();
      tk_SetCursor(canvas_, TK_CURSOR_NORMAL);
      return 0;
    case TK_RESIZE:
      view_->ReadWindowSize();
      view_->UpdateScrollBars();
      resized_ = true;
      return 0;
    case TK_EXPOSE:
      if (resized_) {
        resized_ = false;
        view_->Repaint(0, 0, 0, 0);
        view_->DumpItems();
      } else {
        view_->Repaint(event.x, event.y, event.detail, event.value);
      }
      return 0;
    case TK_VSCROLL:
      view_->ScrollBy(0, event.y * view_->step_y());
      return 0;
    case TK_HSCROLL:
      view_->ScrollBy(event.x * view_->step_x(), 0);
      return 0;
    case TK_BUTTON_HELD:
      OnHeld(event.detail & ~TK_MODIFIER_BITS, event.x, event.y);
      return 0;
    case TK_KEY:
      return OnCommand(event.detail, event.x, event.y);
    case TK_WHEEL:
      OnWheel(event.detail);
      return PassOn(event);
    default:
      return PassOn(event);
  }
}

void ViewInput::OnWheel(int code) {
  if (canvas_ == nullptr) return;
  const int rotation = static_cast<short>(pw::HIWORD(static_cast<std::uintptr_t>(canvas_->wheel_parameter)));
  // Each notch moves the system's wheel line count in view steps; away from
  // the user (and a sideways wheel's left) moves towards the start.
  const int lines = static_cast<int>(tk_WheelScrollLines()) * rotation / pw::WHEEL_DELTA;
  // With Shift the upright wheel scrolls sideways: a product's documents
  // extend to the right.
  const bool sideways = canvas_->wheel_sideways != 0 || (code & TK_SHIFT_BIT) != 0;
  // The wheel stops where the scroll bars do: at the start, and where the
  // last step of the content shows.
  auto within = [](int offset, int by, int content, int window, int step) {
    const int last = std::max(offset, std::max(0, content + step - window));
    return std::clamp(offset + by, 0, last) - offset;
  };
  const int x = scroll_Round(view_->scroll().x);
  const int y = scroll_Round(view_->scroll().y);
  if (sideways) {
    const int steps = canvas_->wheel_sideways != 0 ? lines : -lines;
    view_->ScrollBy(within(x, steps * view_->step_x(), view_->content_width(), view_->window_width(),
                           view_->step_x()),
                    0);
  } else {
    view_->ScrollBy(0, within(y, -lines * view_->step_y(), view_->content_height(), view_->window_height(),
                              view_->step_y()));
  }
}

void ViewInput::OnHeld(int code, int x, int y) {
  if (code != TK_LEFT_PRESS || x != held_x_ || y != held_y_) {
    held_count_ = 0;
    held_x_ = code == TK_LEFT_PRESS ? x : -1;
    held_y_ = code == TK_LEFT_PRESS ? y : -1;
    if (code != TK_LEFT_PRESS) return;
  }
  if (++held_count_ != kDragTicks) return;
  // The hold ticks go on while a drag runs: none starts inside another.
  if (dnd_DragRunning() || canvas_ == nullptr || view_->BeginDrag(x, y) == 0) return;
  const int items = static_cast<int>(view_->drag().items.size());
  dnd_StartDrag(canvas_->window(), items);
  // A drag that could not start ends the view's drag all the same.
  if (view_->drag().own) view_->DragEnded();
}

int ViewInput::OnCommand(int code, int x, int y) {
  const int base = code & ~TK_MODIFIER_BITS;
  switch (base) {
    case TK_LEFT_PRESS:
      last_x_ = x;
      last_y_ = y;
      held_count_ = 0;
      if (code & TK_CONTROL_BIT) view_->ToggleSelect(x, y);
      else view_->Click(x, y);
      return 0;
    case TK_MIDDLE_PRESS:
      view_->ModifiedClick(x, y);
      return 0;
    case TK_RIGHT_PRESS:
      // The right press: where a pan would start from.
      pan_pressed_ = true;
      panning_ = false;
      pan_x_ = pan_last_x_ = x;
      pan_y_ = pan_last_y_ = y;
      view_->MiddleClick(x, y);
      return 0;
    case TK_LEFT_DOUBLE:
      view_->DoubleClick(x, y);
      return 0;
    case TK_MIDDLE_DOUBLE:
      view_->OtherClick(x, y);
      return 0;
    case TK_LEFT_DRAG:
    case TK_MIDDLE_DRAG:
      // Drags with the left or middle button: a drag starts from the held
      // press, not from motion.
      return 0;
    case TK_RIGHT_DRAG:
      if (!pan_pressed_) return 0;
      if (!panning_ && (std::abs(x - pan_x_) >= kPanDistance || std::abs(y - pan_y_) >= kPanDistance)) {
        panning_ = true;
        tk_SetCursor(canvas_, TK_CURSOR_MOVE);
      }
      if (panning_) {
        view_->ScrollBy(pan_last_x_ - x, pan_last_y_ - y);
        pan_last_x_ = x;
        pan_last_y_ = y;
      }
      return 0;
    case TK_LEFT_RELEASE:
    case TK_MIDDLE_RELEASE:
    case TK_RIGHT_RELEASE: {
      last_x_ = x;
      last_y_ = y;
      held_count_ = 0;
      const bool panned = panning_;
      pan_pressed_ = false;
      panning_ = false;
      if (panned) {
        tk_SetCursor(canvas_, TK_CURSOR_NORMAL);
        return 0;
      }
      view_->ClearSearch();
      if (base == TK_RIGHT_RELEASE) view_->ContextMenu(x, y);
      return 0;
    }
    default:
      view_->KeyPressed(base);
      return 0;
  }
}
