// Panels: creation, self-sizing, showing (with the modal loop), the default
// button, focus memory and the panel procedure.
#include "toolkit/controls/tk_panel.h"

#include <algorithm>
#include <cstdint>

#include "platform/core/dc_guards.h"
#include "platform/controls/controls.h"
#include "platform/core/message.h"
#include "platform/core/paint.h"
#include "platform/core/window.h"
#include "toolkit/controls/tk_buttons.h"
#include "toolkit/controls/tk_combos.h"
#include "toolkit/windows/tk_events.h"
#include "toolkit/windows/tk_fonts.h"
#include "toolkit/frames/tk_frame.h"
#include "toolkit/controls/tk_lists.h"
#include "toolkit/windows/tk_state.h"
#include "toolkit/controls/tk_tabs.h"
#include "toolkit/windows/tk_text.h"
#include "toolkit/controls/tk_toolbar.h"

namespace {

pw::HWND OwnerOf(pw::HWND panel) { return static_cast<pw::HWND>(pw::GetPropW(panel, u"Owner")); }

void EnableOwner(pw::HWND panel, bool enable) {
  pw::HWND owner = OwnerOf(panel);
  if (owner != nullptr) pw::EnableWindow(owner, enable ? pw::TRUE : 0);
}

void RaiseFor(ToolkitWindow* object, int detail, pw::HWND window) {
  tk_PostEvent(object->receiver(), TK_COMMAND, detail, 0, 0, 0, &object->name1(), &object->name2(), window, 0);
}

std::u16string ClassOf(pw::HWND h) {
  char16_t buffer[64] = {};
  int n = pw::GetClassNameW(h, buffer, 64);
  std::u16string name(buffer, static_cast<size_t>(std::max(n, 0)));
  // Window class names ignore case, so a name such as ListBox is made listbox to suit the
  // comparisons in tk_PanelCommand.
  for (char16_t& c : name)
    if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c - u'A' + u'a');
  return name;
}

// The first child that takes Tab; a group gives its first child instead,
// down through nested groups.
pw::HWND FirstTabStop(pw::HWND parent) {
  for (pw::HWND c = tk_FirstChild(parent); c != nullptr; c = tk_NextChild(c)) {
    ToolkitWindow* object = ToolkitWindow::FromWindow(c);
    if (object == nullptr || !object->AcceptsKey(TK_KEY_TAB)) continue;
    // The descent takes a first child without asking whether it accepts Tab. An empty group is
    // returned itself, and a group that refuses Tab was skipped above with its children.
    while (object != nullptr && object->AsGroup() != nullptr) {
      pw::HWND inner = tk_FirstChild(c);
      if (inner == nullptr) break;
      c = inner;
      object = ToolkitWindow::FromWindow(c);
    }
    return c;
  }
  return nullptr;
}

}  // namespace

// One control notification to a panel or a tab page (steps in the order
// they are tried).
pw::LRESULT tk_PanelCommand(PanelWindow* panel, pw::WPARAM w, pw::LPARAM l, bool page) {
  pw::HWND control = reinterpret_cast<pw::HWND>(l);
  int id = pw::LOWORD(w);
  int code = pw::HIWORD(w);
  ToolkitWindow* object = ToolkitWindow::FromWindow(control);
  pw::HWND h = panel->window();
  if (!page && object != nullptr && object->AsEditField() != nullptr) {
    // An edit field on a panel reports changes of its text and nothing else; the event carries the
    // panel's place and the panel's parent window.
    if (code == pw::EN_CHANGE) {
      pw::RECT r;
      tk_GetRectInParent(panel, r);
      tk_PostEvent(object->receiver(), TK_TEXT_CHANGED, id, 0, r.left, r.top, &object->name1(), &object->name2(),
                   pw::GetParent(h), reinterpret_cast<long>(object));
    }
    return 0;
  }
  std::u16string cls = control != nullptr ? ClassOf(control) : std::u16string();
  if (cls == u"listbox") {
    // LB_GETCURSEL counts from 0 and gives -1 for none, so the events carry row + 1: the third row
    // is 3, no selection 0.
    int row = static_cast<int>(pw::SendMessageW(control, pw::LB_GETCURSEL, 0, 0));
    if (code == pw::LBN_SELCHANGE && object != nullptr)
      tk_PostEvent(object->receiver(), TK_COMMAND, id, row + 1, 0, 0, &object->name1(), &object->name2(), h, 0);
    if (code == pw::LBN_DBLCLK && object != nullptr) {
      // A double click on a check row toggles its box as a click on it would.
      ListRow* record =
          row >= 0 ? tk_ListRowOf(static_cast<pw::UINT_PTR>(pw::SendMessageW(control, pw::LB_GETITEMDATA, row, 0)))
                   : nullptr;
      if (!page && record != nullptr && record->check_window != nullptr) {
        pw::HWND box = record->check_window;
        if (!pw::IsWindowEnabled(box)) return 0;
        bool checked = pw::SendMessageW(box, pw::BM_GETCHECK, 0, 0) == static_cast<pw::LRESULT>(pw::BST_CHECKED);
        // BM_SETCHECK changes the mark without a notification, so a WM_COMMAND with the box's
        // identifier follows it. A disabled box has already ended the double click without an
        // event.
        pw::SendMessageW(box, pw::BM_SETCHECK, checked ? pw::BST_UNCHECKED : pw::BST_CHECKED, 0);
        pw::SendMessageW(box, pw::WM_COMMAND, static_cast<pw::WPARAM>(pw::GetDlgCtrlID(box)), 0);
      }
      int detail = static_cast<int>(reinterpret_cast<std::intptr_t>(pw::GetPropW(control, u"DBLCLK")));
      tk_PostEvent(object->receiver(), TK_COMMAND, detail, row + 1, 0, 0, &object->name1(), &object->name2(), h, 0);
    }
    return 0;
  }
  if (cls == u"edit") return 0;
  if (control != nullptr) {
    // tk_CreatePanelButton put this property on its button. The panel is shown without a modal
    // loop, and the event raised afterwards is the panel's own, not the button's.
    pw::HWND opened = static_cast<pw::HWND>(pw::GetPropW(control, u"Panel"));
    ToolkitWindow* opened_object = ToolkitWindow::FromWindow(opened);
    if (opened_object != nullptr) {
      if (!page) tk_CenterWindow(opened_object);
      pw::ShowWindow(opened, pw::SW_SHOWNORMAL);
      RaiseFor(opened_object, opened_object->identifier(), opened);
      return 0;
    }
  }
  ToolkitView* view = object != nullptr ? dynamic_cast<ToolkitView*>(object) : nullptr;
  // A page is no window to close: DefWindowProc would destroy it.
  if (!page && view != nullptr && view->ClosesPanel() && pw::GetPropW(h, u"FramePanel") == nullptr) {
    // WM_CLOSE is sent, not posted, so the panel is hidden before the control's event goes out
    // below.
    pw::SendMessageW(h, pw::WM_CLOSE, 0, 0);
    // Closing may have ended a modal loop but leaves the object alive.
  }
  auto* combo = object != nullptr ? dynamic_cast<ComboBase*>(object) : nullptr;
  if (combo != nullptr && code == pw::CBN_DROPDOWN) {
    // CBN_DROPDOWN comes before the list opens; the event goes out when a receiver or an
    // identifier was set for it.
    if (combo->dropdown_receiver != nullptr || combo->dropdown_identifier != 0)
      tk_PostEvent(combo->dropdown_receiver, TK_COMMAND, combo->dropdown_identifier, 0, 0, 0, &combo->name1(),
                   &combo->name2(), h, 0);
    return 0;
  }
  if (combo != nullptr && combo->AsEditableCombo() != nullptr) {
    if (code != pw::CBN_SELENDOK || id == 0) return 0;
    // The edit shows the chosen row only after this notification; choose it
    // again so that the text read below is the row's.
    auto row = pw::SendMessageW(control, pw::CB_GETCURSEL, 0, 0);
    if (row >= 0 && pw::SendMessageW(control, pw::CB_GETCOUNT, 0, 0) > 0)
      pw::SendMessageW(control, pw::CB_SETCURSEL, static_cast<pw::WPARAM>(row), 0);
    WString text = tk_ComboGetText(combo);
    if (!text.View().empty()) combo->KeepText(text);
    tk_PostEvent(combo->receiver(), TK_COMMAND, id, 0, 0, 0, &combo->name1(), &combo->name2(), h, 0);
    return 0;
  }
  // Every other notification of a control with an identifier is its
  // command: a drop-down list choosing, getting or losing the focus, too.
  if (id != 0) {
    EventReceiver* receiver = object != nullptr ? object->receiver() : nullptr;
    static const WString kNone;
    tk_PostEvent(receiver, TK_COMMAND, id, 0, 0, 0, object != nullptr ? &object->name1() : &kNone,
                 object != nullptr ? &object->name2() : &kNone, h, 0);
  }
  return 0;
}

// Sizes the panel to what the layout needs. The dirty mark is cleared after the move, so a panel
// still without a window can be arranged at a later call.
void PanelLayout::Arrange() {
  if (!dirty) return;
  pw::HWND h = panel_->window();
  if (h == nullptr) return;
  pw::RECT window, client;
  pw::GetWindowRect(h, &window);
  pw::GetClientRect(h, &client);
  // The needed sizes are for the client area, while MoveWindow wants the whole window: with a
  // window 320 wide and a client area of 312, a needed width of 200 becomes 208.
  int border_x = (window.right - window.left) - client.right;
  int border_y = (window.bottom - window.top) - client.bottom;
  int x = 0, y = 0;
  if (pw::GetPropW(h, u"FramePanel") == nullptr) {
    pw::RECT r;
    tk_GetRectInParent(panel_, r);
    x = r.left;
    y = r.top;
  }
  int width = needed_width + border_x;
  if (panel_->embedded) {
    pw::RECT owner_client{0, 0, 0, 0};
    pw::GetClientRect(OwnerOf(h), &owner_client);
    width = owner_client.right;
  }
  pw::MoveWindow(h, x, y, width, needed_height + border_y, pw::TRUE);
  dirty = 0;
}

PanelWindow::PanelWindow(pw::HWND window, EventReceiver* receiver, int minimum_width, int embedded_flag)
    : ToolkitWindow(window, receiver), embedded(embedded_flag), layout_(this) {
  layout_.needed_width = minimum_width;
}

PanelWindow::~PanelWindow() = default;

PanelWindow* tk_CreatePanel(ToolkitWindow* owner, const WString& title, int width, int height, const WString& name1,
                            const WString& name2, int identifier, EventReceiver* receiver) {
  pw::HWND owner_window = owner != nullptr ? owner->window() : nullptr;
  // Room for the whole title in the caption, with the caption's buttons.
  int title_width = static_cast<int>(title.View().size()) * tk_ToolkitCharWidth() + 50;
  // The result is also the layout's starting width: 20 characters of 8 pixels need 210, so a width
  // of 100 becomes 210.
  int w = std::max(width, title_width);
  std::u16string text = tk_Widen(title);
  pw::HWND h = pw::CreateWindowExW(pw::WS_EX_DLGMODALFRAME, u"PanelClass", text.c_str(),
                                   pw::WS_POPUP | pw::WS_CAPTION | pw::WS_SYSMENU | pw::WS_MINIMIZEBOX,
                                   pw::CW_USEDEFAULT, pw::CW_USEDEFAULT, w, height, owner_window, nullptr,
                                   tk_State().instance, nullptr);
  if (h == nullptr) return nullptr;
  pw::SetPropW(h, u"Owner", owner_window);
  auto* panel = new PanelWindow(h, receiver, w, 0);
  // The procedure goes in after the object exists, as tk_PanelProc leaves messages without an
  // object to DefWindowProcW.
  pw::SetWindowLongPtrW(h, pw::GWLP_WNDPROC, reinterpret_cast<pw::LONG_PTR>(tk_PanelProc));
  panel->SetNames(name1, name2);
  panel->SetIdentifier(identifier);
  return panel;
}

PanelWindow* tk_CreateOwnedPanel(ToolkitWindow* object, const WString& title, int identifier,
                                 EventReceiver* receiver) {
  return tk_CreatePanel(object, title, 100, 100, WString(""), WString(""), identifier, receiver);
}

void tk_ShowPanel(PanelWindow* panel, int show, int modal) {
  if (panel == nullptr || panel->window() == nullptr) return;
  pw::HWND h = panel->window();
  // Set before the panel is shown, because WM_SHOWWINDOW disables the owner by it.
  panel->modal = modal;
  bool was_visible = pw::IsWindowVisible(h) != 0;
  if (show) RaiseFor(panel, panel->identifier(), h);
  if (!pw::IsWindow(h)) return;  // the event's handler removed the panel
  // Fetched now, since the property can no longer be read once the window is destroyed.
  pw::HWND owner = OwnerOf(h);
  if (show && modal && !was_visible) {
    // The minimize box is off during the loop; a minimized modal panel would leave the user with a
    // disabled owner.
    pw::LONG_PTR style = pw::GetWindowLongPtrW(h, pw::GWL_STYLE);
    pw::SetWindowLongPtrW(h, pw::GWL_STYLE, style & ~static_cast<pw::LONG_PTR>(pw::WS_MINIMIZEBOX));
    pw::InvalidateRect(h, nullptr, pw::TRUE);
    panel->Show(1);
    bool events = tk_SetEventsEnabled(true);
    pw::SetWindowPos(h, pw::HWND_TOPMOST, 0, 0, 0, 0, pw::SWP_NOMOVE | pw::SWP_NOSIZE);
    pw::MSG msg;
    // The window is checked before the object: a callback may have deleted
    // both, and then the handle is dead and the object must not be read.
    while (pw::IsWindow(h) && panel->modal) {
      tk_BeforeWait();
      // 0 is WM_QUIT and -1 a failure; either ends the loop. Otherwise it ends when tk_PanelProc
      // sets modal to 0 as the panel is closed or hidden.
      if (pw::GetMessageW(&msg, nullptr, 0, 0) <= 0) break;
      pw::TranslateMessage(&msg);
      pw::DispatchMessageW(&msg);
    }
    tk_SetEventsEnabled(events);
    // A panel destroyed inside its loop never hid: its owner is given back
    // here.
    if (!pw::IsWindow(h) && owner != nullptr && pw::IsWindow(owner)) pw::EnableWindow(owner, pw::TRUE);
    if (pw::IsWindow(h)) {
      // The style is read again and just the minimize bit put back; writing the saved style would
      // undo other changes made since, such as the visible bit.
      pw::LONG_PTR now = pw::GetWindowLongPtrW(h, pw::GWL_STYLE);
      pw::SetWindowLongPtrW(h, pw::GWL_STYLE, (now & ~static_cast<pw::LONG_PTR>(pw::WS_MINIMIZEBOX)) |
                                                   (style & static_cast<pw::LONG_PTR>(pw::WS_MINIMIZEBOX)));
    }
    return;
  }
  // A panel already in the wanted state is switched to the opposite first, so that the next call
  // is a real change: show 1 on a visible panel runs Show(0), then Show(1). A modal request for a
  // visible panel also comes here and gets no loop.
  if ((show != 0) == was_visible) panel->Show(show ? 0 : 1);
  panel->Show(show);
}

PanelWindow* tk_CreatePanelButton(ToolkitWindow* container, const WString& button_label, const WString& panel_title,
                                  int identifier, EventReceiver* receiver) {
  PanelWindow* panel =
      tk_CreatePanel(container, panel_title, 0, 0, WString(""), WString(""), identifier, receiver);
  if (panel == nullptr) return nullptr;
  // A failed button does not undo the panel: the caller then gets a panel without one. Otherwise
  // the panel owns the button object from here on.
  PushButton* button = tk_CreatePushButton(container, button_label, 0, nullptr);
  if (button != nullptr) {
    tk_SetButtonKeepsPanel(button, 1);
    if (button->window() != nullptr) pw::SetPropW(button->window(), u"Panel", panel->window());
    panel->companion.reset(button);
  }
  return panel;
}

void tk_SetDefaultButton(PanelWindow* panel, pw::HWND button) {
  if (panel == nullptr) return;
  // The old default may have been destroyed since. It goes back to a plain button first, so that
  // two are not marked at once. A null button leaves the panel without a default, and Enter
  // presses nothing.
  if (panel->current_default != nullptr && pw::IsWindow(panel->current_default))
    pw::SendMessageW(panel->current_default, pw::BM_SETSTYLE, pw::BS_PUSHBUTTON, pw::TRUE);
  if (button != nullptr) pw::SendMessageW(button, pw::BM_SETSTYLE, pw::BS_DEFPUSHBUTTON, pw::TRUE);
  panel->current_default = button;
}

void tk_RememberFocus(PanelWindow* panel) {
  if (panel == nullptr) return;
  pw::HWND focus = pw::GetFocus();
  // IsChild also accepts controls deep inside groups. A focus outside the panel clears the memory,
  // and tk_RestoreFocus then leaves the focus alone.
  panel->remembered_focus = focus != nullptr && pw::IsChild(panel->window(), focus) ? focus : nullptr;
}

void tk_RestoreFocus(PanelWindow* panel) {
  if (panel == nullptr) return;
  pw::HWND f = panel->remembered_focus;
  if (f != nullptr && pw::IsWindow(f) && pw::IsWindowVisible(f)) pw::SetFocus(f);
}

// Answers 1 once the event has been raised and 0 when there is no enabled button to press. Unlike
// a click in tk_PanelCommand, the event goes out before the panel is closed.
int tk_PressDefaultButton(PanelWindow* panel) {
  if (panel == nullptr) return 0;
  pw::HWND button = panel->current_default;
  if (button == nullptr || !pw::IsWindow(button) || !pw::IsWindowEnabled(button)) return 0;
  ToolkitWindow* object = ToolkitWindow::FromWindow(button);
  pw::SendMessageW(button, pw::BM_SETSTATE, pw::TRUE, 0);
  int id = pw::GetDlgCtrlID(button);
  if (object != nullptr) {
    tk_PostEvent(object->receiver(), TK_COMMAND, id, 0, 0, 0, &object->name1(), &object->name2(), button, 0);
  } else {
    tk_PostEvent(nullptr, TK_COMMAND, id, 0, 0, 0, nullptr, nullptr, button, 0);
  }
  if (!pw::IsWindow(button)) return 1;
  pw::SendMessageW(button, pw::BM_SETSTATE, 0, 0);
  // The object is looked up again rather than reused, as the event's handler has run in between.
  auto* view = dynamic_cast<ToolkitView*>(ToolkitWindow::FromWindow(button));
  if (view != nullptr && view->ClosesPanel() && pw::IsWindow(panel->window()) &&
      pw::GetPropW(panel->window(), u"FramePanel") == nullptr)
    pw::SendMessageW(panel->window(), pw::WM_CLOSE, 0, 0);
  return 1;
}

PanelWindow* tk_PanelOf(ToolkitWindow* control) {
  auto container_of = [](ToolkitWindow* object) {
    auto* view = dynamic_cast<ToolkitView*>(object);
    return view != nullptr ? view->parent() : tk_TabContainerOf(object);
  };
  // For a radio button in a group on a tab page the walk starts at the group, passes over the page
  // even where it answers AsPanel, and ends at the panel around the tabs. The result is null when
  // no panel holds the control.
  ToolkitWindow* container = container_of(control);
  // A group or a tab page hands keys to the panel that holds it.
  while (container != nullptr && (container->AsPanel() == nullptr || container->AsTabPage() != nullptr))
    container = container_of(container);
  return container != nullptr ? static_cast<PanelWindow*>(container->AsPanel()) : nullptr;
}

pw::LRESULT tk_PanelProc(pw::HWND h, pw::UINT m, pw::WPARAM w, pw::LPARAM l) {
  ToolkitWindow* object = ToolkitWindow::FromWindow(h);
  PanelWindow* panel = object != nullptr ? static_cast<PanelWindow*>(object->AsPanel()) : nullptr;
  if (object == nullptr) return pw::DefWindowProcW(h, m, w, l);
  switch (m) {
    case pw::WM_ACTIVATE:
      if (panel != nullptr) {
        if (pw::LOWORD(w) == pw::WA_INACTIVE)
          tk_RememberFocus(panel);
        else
          tk_RestoreFocus(panel);
      }
      break;
    case pw::WM_SETFOCUS:
      // Focus on the bare panel is handed to the control that last had it.
      if (panel != nullptr && !panel->embedded) {
        tk_RestoreFocus(panel);
        return 0;
      }
      break;
    case pw::WM_PAINT: {
      pw::PaintScope validate(h);
      if (pw::GetPropW(h, u"FP") != nullptr) {
        pw::RemovePropW(h, u"FP");
        pw::RECT r;
        pw::GetClientRect(h, &r);
        pw::SendMessageW(h, pw::WM_SIZE, 0, pw::MAKELPARAM(r.right, r.bottom));
      }
      return 0;
    }
    case pw::WM_CLOSE:
      // The owner is enabled before the panel hides; with it still disabled, Windows would
      // activate some other window. Clearing modal ends tk_ShowPanel's loop, and answering 0 keeps
      // DefWindowProcW from destroying the window, so the panel can be shown again.
      if (panel != nullptr && panel->modal) EnableOwner(h, true);
      object->Show(0);
      if (panel != nullptr) panel->modal = 0;
      return 0;
    case pw::WM_SHOWWINDOW:
      // Hiding by Esc comes through here without a WM_CLOSE, so the owner is given back and the
      // modal loop ended here too.
      if (!w || panel == nullptr) {
        EnableOwner(h, true);
        if (panel != nullptr) panel->modal = 0;
      } else {
        // A showing starts anew: focus on the first stop, the declared default button, and a
        // disabled owner if modal was set.
        pw::HWND first = FirstTabStop(h);
        if (first != nullptr) pw::SetFocus(first);
        tk_SetDefaultButton(panel, panel->declared_default);
        if (panel->modal) EnableOwner(h, false);
      }
      break;
    case pw::WM_DRAWITEM: {
      auto* item = reinterpret_cast<pw::DRAWITEMSTRUCT*>(l);
      ToolkitWindow* control = item != nullptr ? ToolkitWindow::FromWindow(item->hwndItem) : nullptr;
      if (control != nullptr && control->AsListBox() != nullptr) return tk_DrawListRow(*item);
      if (item != nullptr && tk_DrawBitmapButton(*item)) return 1;
      break;
    }
    case pw::WM_NOTIFY:
      tk_TabNotify(l);
      break;
    case pw::WM_MEASUREITEM: {
      auto* record = reinterpret_cast<pw::MEASUREITEMSTRUCT*>(l);
      // Windows asks this while the list is being created, before its object exists, so the height
      // is given without looking at the control.
      if (record != nullptr) record->itemHeight = kListRowHeight;
      return 1;
    }
    case pw::WM_KEYDOWN:
      if (panel != nullptr && w == pw::VK_RETURN) tk_PressDefaultButton(panel);
      if (w == pw::VK_ESCAPE && pw::IsWindow(h)) object->Show(0);
      break;
    case pw::WM_COMMAND:
      if (panel != nullptr) return tk_PanelCommand(panel, w, l, false);
      return 0;
    default:
      break;
  }
  return pw::DefWindowProcW(h, m, w, l);
}

pw::HWND tk_FirstChild(pw::HWND parent) {
  // Children are walked from the bottom of the Z order to the top: GW_CHILD gives the top one, and
  // GW_HWNDLAST goes from there to the bottom. With C, B, A from the top down, the walk is A, B,
  // C.
  pw::HWND top = pw::GetWindow(parent, pw::GW_CHILD);
  return top != nullptr ? pw::GetWindow(top, pw::GW_HWNDLAST) : nullptr;
}

// One step up the Z order; the null after the top window ends the callers' loops.
pw::HWND tk_NextChild(pw::HWND child) { return pw::GetWindow(child, pw::GW_HWNDPREV); }

// The same start as tk_FirstChild, so a walk from here also meets the siblings that come before
// the given window.
pw::HWND tk_FirstSibling(pw::HWND child) { return pw::GetWindow(child, pw::GW_HWNDLAST); }
