// Keyboard navigation: panels are plain windows, not system dialogs, so
// the controls the toolkit makes carry a procedure that does the dialog
// keys themselves (Tab and the arrows move the focus, Enter presses the
// default button, Esc hides the panel); group boxes check their radio
// buttons.
#include <cstdint>
#include <vector>

#include "platform/controls/controls.h"
#include "platform/core/gdi.h"
#include "platform/core/input.h"
#include "platform/core/message.h"
#include "platform/core/paint.h"
#include "platform/core/window.h"
#include "toolkit/controls/tk_bubble.h"
#include "toolkit/controls/tk_buttons.h"
#include "toolkit/controls/tk_combos.h"
#include "toolkit/frames/tk_frame.h"
#include "toolkit/windows/tk_events.h"
#include "toolkit/controls/tk_lists.h"
#include "toolkit/controls/tk_panel.h"

namespace {

bool HasClass(pw::HWND h, std::u16string_view name) {
  char16_t buffer[64] = {};
  int n = pw::GetClassNameW(h, buffer, 64);
  if (n != static_cast<int>(name.size())) return false;
  for (int i = 0; i < n; ++i) {
    char16_t a = buffer[i], b = name[static_cast<size_t>(i)];
    if (a >= u'A' && a <= u'Z') a = static_cast<char16_t>(a - u'A' + u'a');
    if (b >= u'A' && b <= u'Z') b = static_cast<char16_t>(b - u'A' + u'a');
    if (a != b) return false;
  }
  return true;
}

pw::LONG_PTR StyleOf(pw::HWND h) { return pw::GetWindowLongPtrW(h, pw::GWL_STYLE); }

// The windows one key stroke may move the focus among, in Z order.
struct FocusChain {
  std::vector<pw::HWND> windows;
  int index = -1;
};

// The one stop of a radio group for Tab: the focused button when the focus
// is in the group, else the checked button, else the first.
void CollectGroup(FocusChain& chain, pw::HWND focused, pw::HWND group) {
  pw::HWND stop = nullptr;
  for (pw::HWND c = tk_FirstChild(group); c != nullptr; c = tk_NextChild(c)) {
    if (c == focused) {
      chain.index = static_cast<int>(chain.windows.size());
      chain.windows.push_back(c);
      return;
    }
    if (pw::SendMessageW(c, pw::BM_GETCHECK, 0, 0) == static_cast<pw::LRESULT>(pw::BST_CHECKED) && stop == nullptr)
      stop = c;
  }
  if (stop == nullptr) stop = tk_FirstChild(group);
  ToolkitWindow* object = stop != nullptr ? ToolkitWindow::FromWindow(stop) : nullptr;
  if (object != nullptr && pw::IsWindowVisible(stop) && object->AcceptsKey(TK_KEY_TAB))
    chain.windows.push_back(stop);
}

void Collect(FocusChain& chain, pw::HWND focused, pw::HWND start, int key) {
  pw::HWND focused_parent = pw::GetParent(focused);
  for (pw::HWND h = start; h != nullptr; h = tk_NextChild(h)) {
    ToolkitWindow* object = ToolkitWindow::FromWindow(h);
    if (h == focused) {
      chain.index = static_cast<int>(chain.windows.size());
      chain.windows.push_back(h);
    } else if (key == TK_KEY_TAB && object != nullptr && object->AsGroup() != nullptr) {
      // Tab leaves a radio group and comes back to it at one button; the
      // arrows move among its buttons.
      CollectGroup(chain, focused, h);
    } else if (key == TK_KEY_TAB && pw::GetWindow(h, pw::GW_CHILD) != nullptr) {
      if (object != nullptr && object->AsTabControl() != nullptr) chain.windows.push_back(h);
      Collect(chain, focused, tk_FirstChild(h), key);
    } else if (object != nullptr && h != focused_parent && pw::IsWindowVisible(h) && object->AcceptsKey(key)) {
      chain.windows.push_back(h);
    }
  }
}

bool IsPlainPushButton(pw::HWND h) {
  return HasClass(h, u"button") && (StyleOf(h) & pw::BS_TYPEMASK) <= pw::BS_DEFPUSHBUTTON;
}

// Moves the focus from the control for the key (Tab, or an arrow).
void Navigate(ToolkitWindow* control, int key) {
  pw::HWND h = control->window();
  pw::HWND parent = pw::GetParent(h);
  ToolkitWindow* parent_object = ToolkitWindow::FromWindow(parent);
  pw::HWND start = tk_FirstSibling(h);
  if (parent_object != nullptr && parent_object->AsTabPage() != nullptr) {
    PanelWindow* panel = tk_PanelOf(control);
    if (panel != nullptr) start = tk_FirstChild(panel->window());
  } else if (key == pw::VK_TAB && parent_object != nullptr && parent_object->AsGroup() != nullptr) {
    // Tab leaves the group; the arrows stay in it.
    start = tk_FirstSibling(parent);
  }
  FocusChain chain;
  Collect(chain, h, start, key);
  int count = static_cast<int>(chain.windows.size());
  if (chain.index < 0 || count == 0) return;
  bool backward = key == pw::VK_LEFT || key == pw::VK_UP ||
                  (key == pw::VK_TAB && (pw::GetKeyState(pw::VK_SHIFT) & 0x8000) != 0);
  pw::HWND next = chain.windows[static_cast<size_t>(backward ? (chain.index + count - 1) % count
                                                             : (chain.index + 1) % count)];
  ToolkitWindow* next_object = ToolkitWindow::FromWindow(next);
  if (next_object != nullptr && next_object->AsRadioButton() != nullptr)
    next_object->TakeFocus();
  else
    pw::SetFocus(next);
  PanelWindow* panel = tk_PanelOf(control);
  if (panel != nullptr) tk_SetDefaultButton(panel, IsPlainPushButton(next) ? next : panel->declared_default);
}

bool IsMultiLine(ToolkitWindow* control) {
  return control->AsMultiLineEdit() != nullptr || (HasClass(control->window(), u"edit") &&
                                                   (StyleOf(control->window()) & pw::ES_MULTILINE) != 0);
}

// The container whose Esc hides it: the panel of the control.
void HideContainer(ToolkitWindow* control) {
  PanelWindow* panel = tk_PanelOf(control);
  if (panel != nullptr && pw::GetPropW(panel->window(), u"FramePanel") == nullptr) panel->Show(0);
}

// Enter in a control: answers true when the key was used up here.
bool Enter(ToolkitWindow* control) {
  if (control->AsEditField() != nullptr && !control->name1().View().empty()) {
    tk_PostEvent(control->receiver(), TK_COMMAND, pw::GetDlgCtrlID(control->window()), 0, 0, 0, &control->name1(),
                 &control->name2(), control->window(), 0);
    return false;
  }
  if (IsMultiLine(control) && (StyleOf(control->window()) & pw::ES_WANTRETURN) != 0) return false;
  tk_PressDefaultButton(tk_PanelOf(control));
  return true;
}

// A click on the check box of a list row selects the row and raises the
// box's command.
void CheckRowClicked(ToolkitWindow* list, pw::WPARAM w, pw::HWND sender) {
  ToolkitWindow* sender_object = ToolkitWindow::FromWindow(sender);
  auto* box = sender_object != nullptr ? static_cast<CheckBoxControl*>(sender_object->AsCheckBox()) : nullptr;
  if (box == nullptr || box->row < 0 || pw::GetParent(sender) != list->window()) return;
  pw::SendMessageW(list->window(), pw::LB_SETCURSEL, static_cast<pw::WPARAM>(box->row), 0);
  tk_PostEvent(box->receiver(), TK_COMMAND, pw::LOWORD(w), box->row, 0, 0, &box->name1(), &box->name2(),
               list->window(), 0);
}

pw::LRESULT PassOn(ToolkitWindow* object, pw::HWND h, pw::UINT m, pw::WPARAM w, pw::LPARAM l) {
  pw::WNDPROC saved = object->saved_procedure();
  return saved != nullptr ? pw::CallWindowProcW(saved, h, m, w, l) : pw::DefWindowProcW(h, m, w, l);
}

}  // namespace

std::vector<pw::HWND> tk_FocusChain(pw::HWND start, int key) {
  FocusChain chain;
  Collect(chain, nullptr, start, key);
  return chain.windows;
}

pw::LRESULT tk_ControlKeyProc(pw::HWND h, pw::UINT m, pw::WPARAM w, pw::LPARAM l) {
  ToolkitWindow* object = ToolkitWindow::FromWindow(h);
  if (object == nullptr) return pw::DefWindowProcW(h, m, w, l);
  switch (m) {
    case pw::WM_CTLCOLORSTATIC:
      // The check boxes of a list's rows sit on its white rows. The stock
      // brush: a new one for every painting would never be freed.
      if (object->AsListBox() != nullptr) {
        pw::SetBkColor(reinterpret_cast<pw::HDC>(w), pw::RGB(255, 255, 255));
        return reinterpret_cast<pw::LRESULT>(pw::GetStockObject(pw::WHITE_BRUSH));
      }
      break;
    case pw::WM_COMMAND:
      if (object->AsListBox() != nullptr) CheckRowClicked(object, w, reinterpret_cast<pw::HWND>(l));
      break;
    case pw::WM_MOUSEMOVE: {
      auto* view = dynamic_cast<ToolkitView*>(object);
      if (view != nullptr && view->bubble() != nullptr && tk_ApplicationActive() &&
          tk_BubbleState() != TK_BUBBLE_SHOWN)
        tk_BubbleTrack(view->bubble(), 1);
      tk_TrackPointer(object);
      break;
    }
    case pw::WM_KEYDOWN: {
      PanelWindow* panel = tk_PanelOf(object);
      if (panel != nullptr && panel->embedded) break;
      int key = static_cast<int>(w);
      bool arrow = key == pw::VK_LEFT || key == pw::VK_UP || key == pw::VK_RIGHT || key == pw::VK_DOWN;
      bool keeps_arrows = object->AsEditField() != nullptr || object->AsListBox() != nullptr || IsMultiLine(object) ||
                          HasClass(h, u"edit") || HasClass(h, u"listbox");
      if (key == pw::VK_TAB || (arrow && !keeps_arrows)) {
        Navigate(object, key);
        return 0;
      }
      if (key == pw::VK_RETURN) {
        if (Enter(object)) return 0;
        break;
      }
      if (key == pw::VK_ESCAPE) {
        HideContainer(object);
        return 0;
      }
      tk_BubbleKeyPressed();
      break;
    }
    case pw::WM_CHAR:
      if (w == '\t' || w == 0x1B) return 0;
      if (w == '\r' && !IsMultiLine(object)) return 0;
      break;
    default:
      break;
  }
  return PassOn(object, h, m, w, l);
}

pw::LRESULT tk_RadioGroupProc(pw::HWND h, pw::UINT m, pw::WPARAM w, pw::LPARAM l) {
  ToolkitWindow* object = ToolkitWindow::FromWindow(h);
  if (object == nullptr) return pw::DefWindowProcW(h, m, w, l);
  if (m == pw::WM_COMMAND) {
    pw::HWND sender = reinterpret_cast<pw::HWND>(l);
    ToolkitWindow* sender_object = ToolkitWindow::FromWindow(sender);
    auto* radio = sender_object != nullptr ? static_cast<RadioButtonControl*>(sender_object->AsRadioButton()) : nullptr;
    if (radio != nullptr && !radio->taking_focus) {
      for (pw::HWND c = tk_FirstChild(h); c != nullptr; c = tk_NextChild(c))
        pw::SendMessageW(c, pw::BM_SETCHECK, c == sender ? pw::BST_CHECKED : pw::BST_UNCHECKED, 0);
      tk_PostEvent(radio->receiver(), TK_COMMAND, pw::LOWORD(w), 0, 0, 0, &radio->name1(), &radio->name2(), h, 0);
      return 0;
    }
  }
  return PassOn(object, h, m, w, l);
}

pw::LRESULT tk_ComboEditProc(pw::HWND h, pw::UINT m, pw::WPARAM w, pw::LPARAM l) {
  ToolkitWindow* object = ToolkitWindow::FromWindow(h);
  auto* combo = object != nullptr ? static_cast<EditableCombo*>(object->AsEditableCombo()) : nullptr;
  if (combo == nullptr || combo->edit != h || combo->edit_procedure == nullptr) return pw::DefWindowProcW(h, m, w, l);
  pw::WNDPROC own = combo->edit_procedure;
  pw::HWND box = combo->window();
  // An open list takes Enter (a choice) and Esc (a cancel) itself.
  bool dropped = box != nullptr && pw::SendMessageW(box, pw::CB_GETDROPPEDSTATE, 0, 0) != 0;
  if (m == pw::WM_KEYDOWN && box != nullptr) {
    if (w == pw::VK_TAB || (w == pw::VK_ESCAPE && !dropped)) {
      // The box's own keyboard procedure moves the focus or hides the panel.
      pw::SendMessageW(box, pw::WM_KEYDOWN, w, l);
      return 0;
    }
    if (w == pw::VK_RETURN && !dropped) {
      tk_PressDefaultButton(tk_PanelOf(combo));
      return 0;
    }
  }
  if (m == pw::WM_CHAR && (w == '\t' || w == '\r' || w == 0x1B)) return 0;
  return pw::CallWindowProcW(own, h, m, w, l);
}
