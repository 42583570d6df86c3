// What controls placed on a canvas (in-place edit fields, combo boxes,
// buttons) tell it: their notifications become events 28 and 10 for the
// program, and owner-drawn ones draw as they do on panels.
#include <cstdint>

#include "toolkit/controls/tk_canvas_controls.h"

#include "platform/controls/controls.h"
#include "platform/core/message.h"
#include "platform/core/window.h"
#include "toolkit/controls/tk_buttons.h"
#include "toolkit/frames/tk_canvas.h"
#include "toolkit/controls/tk_combos.h"
#include "toolkit/windows/tk_events.h"
#include "toolkit/frames/tk_graphics.h"
#include "toolkit/windows/tk_init.h"
#include "toolkit/controls/tk_panel.h"

namespace {

// On a drop-down list: the window that had the focus before the list took it.
constexpr const char16_t* kFocusBefore = u"FocusBefore";

struct Notice {
  CanvasView* canvas;
  ToolkitWindow* control;
  int x;
  int y;
};

void Raise(const Notice& n, int kind, int detail) {
  tk_PostEvent(nullptr, kind, detail, 0, n.x, n.y, &n.control->name1(), &n.control->name2(), n.canvas->window(),
               static_cast<long>(reinterpret_cast<std::intptr_t>(n.control)));
}

// A value was entered: TK_TEXT_CHANGED with the control's identifier, then
// TK_VALUE_ENTERED.
void Entered(const Notice& n, int identifier) {
  Raise(n, TK_TEXT_CHANGED, identifier);
  Raise(n, TK_KEY, tk_ModifierBits(TK_VALUE_ENTERED));
}

// The combo keeps the text its window shows (an empty one is not kept).
void MirrorText(ToolkitWindow* control) {
  auto* combo = dynamic_cast<ComboBase*>(control);
  if (combo == nullptr) return;
  WString text;
  tk_GetWindowText(combo->window(), text);
  if (text.Length() > 0) combo->KeepText(text);
}

}  // namespace

bool tk_CanvasControlCommand(CanvasView* canvas, pw::WPARAM w, pw::LPARAM l, pw::LRESULT* result) {
  auto control_window = reinterpret_cast<pw::HWND>(l);
  ToolkitWindow* control = ToolkitWindow::FromWindow(control_window);
  if (canvas == nullptr || control == nullptr) return false;
  int identifier = pw::LOWORD(w);
  int code = pw::HIWORD(w);
  pw::RECT r;
  tk_GetRectInParent(control, r);
  Notice n{canvas, control, static_cast<int>(r.left) + 1, static_cast<int>(r.top) + 1};
  auto* combo = dynamic_cast<ComboBase*>(control);
  bool drop_down_list = control->AsDropDownList() != nullptr;
  *result = 0;
  if (combo != nullptr && code == pw::CBN_SELENDOK) {
    if (tk_ComboCurrentRow(combo) == 0) return true;  // nothing chosen
    Entered(n, identifier);
    MirrorText(combo);
    return true;
  }
  if (code == pw::BN_CLICKED || (combo != nullptr && code == pw::CBN_SELCHANGE)) {
    auto* radio = dynamic_cast<RadioButtonControl*>(control);
    // A radio button that only takes the focus was not chosen.
    if (radio != nullptr && radio->taking_focus) radio->taking_focus = 0;
    else Entered(n, identifier);
    return false;
  }
  if (combo != nullptr && code == pw::CBN_DROPDOWN) {
    Raise(n, TK_KEY, tk_ModifierBits(TK_CONTROL_FOCUS));
    return false;
  }
  if (drop_down_list && code == pw::CBN_SETFOCUS) {
    pw::SetPropW(control_window, kFocusBefore, pw::GetPreviousFocus());
    return false;
  }
  if (drop_down_list && code == pw::CBN_CLOSEUP) {
    pw::DefWindowProcW(canvas->window(), pw::WM_COMMAND, w, l);
    auto before = static_cast<pw::HWND>(pw::GetPropW(control_window, kFocusBefore));
    if (before != nullptr && pw::IsWindow(before)) pw::SetFocus(before);
    return true;
  }
  if (combo != nullptr && code == pw::CBN_SELENDCANCEL) return true;
  if (code == pw::EN_CHANGE) {
    // A change the toolkit made itself is not the user's.
    if (combo != nullptr && combo->changes > 0) {
      --combo->changes;
      return true;
    }
    Entered(n, identifier);
    MirrorText(control);
    return true;
  }
  return false;
}

pw::LRESULT tk_CanvasDrawItem(CanvasView* canvas, pw::LPARAM l) {
  auto* item = reinterpret_cast<pw::DRAWITEMSTRUCT*>(l);
  if (canvas == nullptr || item == nullptr) return 1;
  // A page being printed takes the canvas's buttons too.
  pw::DRAWITEMSTRUCT drawn = *item;
  if (pw::HDC printing = tk_PrintingDC()) drawn.hDC = printing;
  tk_PanelProc(canvas->window(), pw::WM_DRAWITEM, 0, reinterpret_cast<pw::LPARAM>(&drawn));
  return 1;
}
