// Editable combos and drop-down lists.
#include "toolkit/controls/tk_combos.h"

#include <cstdint>

#include "platform/controls/controls.h"
#include "platform/core/message.h"
#include "platform/core/paint.h"
#include "platform/core/window.h"
#include "toolkit/controls/tk_buttons.h"
#include "toolkit/windows/tk_fonts.h"
#include "toolkit/windows/tk_init.h"
#include "toolkit/windows/tk_state.h"

namespace {

// Makes either kind of combo: finds its place, creates the window and the view, then sets the
// closed height. An empty label text gives no label, because tk_PlaceLabelled is called with
// always_label false. The view takes over the label. If a step fails before that, label_view still
// owns the label and drops it on return, and the caller gets null.
template <class Combo>
Combo* MakeCombo(ToolkitWindow* container, const WString& label, int characters, int identifier,
                 int dropdown_identifier, EventReceiver* receiver, EventReceiver* dropdown_receiver,
                 pw::DWORD style) {
  int w = tk_LabelledWidth(characters);
  int h = tk_FieldHeight();
  std::unique_ptr<FieldLabel> label_view;
  int x = -1, y = -1;
  if (!tk_PlaceLabelled(container, label, false, w, h, label_view, x, y)) return nullptr;
  // Room under the field for the dropped list.
  pw::HWND window = pw::CreateWindowExW(pw::WS_EX_CLIENTEDGE, u"combobox", u"",
                                        pw::WS_CHILD | pw::WS_VISIBLE | pw::WS_VSCROLL | style, x, y, w,
                                        h + 12 * tk_ToolkitLineHeight(), container->window(),
                                        reinterpret_cast<pw::HMENU>(static_cast<std::intptr_t>(identifier)),
                                        tk_State().instance, nullptr);
  if (window == nullptr) return nullptr;
  // With the extended interface the Down key opens the list instead of stepping through the rows.
  pw::SendMessageW(window, pw::CB_SETEXTENDEDUI, 1, 0);
  auto* combo = new Combo(window, receiver, container, std::move(label_view));
  // The closed box shows only its field, as tall as the other fields: the
  // height the layout counted.
  pw::RECT shown;
  pw::GetWindowRect(window, &shown);
  // The wParam -1 means the field itself, not the rows of the list. Window height minus field
  // height is the frame, and the frame is taken off the wanted height. With h 25, a closed box of
  // 28 and a field of 22, the frame is 6 and the field becomes 19, so the box ends up 25 high.
  auto text_room = pw::SendMessageW(window, pw::CB_GETITEMHEIGHT, static_cast<pw::WPARAM>(-1), 0);
  pw::SendMessageW(window, pw::CB_SETITEMHEIGHT, static_cast<pw::WPARAM>(-1),
                   h - ((shown.bottom - shown.top) - text_room));
  combo->SetIdentifier(identifier);
  combo->dropdown_identifier = dropdown_identifier;
  combo->dropdown_receiver = dropdown_receiver;
  tk_Subclass(combo, tk_ControlKeyProc);
  return combo;
}

}  // namespace

// Undoes the binding made in tk_CreateEditableCombo. The edit gets its own procedure back and
// loses the pointer to this object, so neither outlives the view. The handle is trusted only while
// it is still a child of this combo. That test reads window_, so it comes before the base class's
// Detach. The members are cleared, so a second call skips the block.
void EditableCombo::Detach() {
  if (edit != nullptr && pw::IsWindow(edit) && window_ != nullptr && pw::GetParent(edit) == window_) {
    if (edit_procedure != nullptr)
      pw::SetWindowLongPtrW(edit, pw::GWLP_WNDPROC, reinterpret_cast<pw::LONG_PTR>(edit_procedure));
    pw::RemovePropW(edit, u"P");
  }
  edit = nullptr;
  edit_procedure = nullptr;
  ComboBase::Detach();
}

// The window is enabled only when the view is not disabled and editable is exactly 1.
// tk_SetComboEditable applies the same condition, so the two can be called in either order.
void EditableCombo::SetDisabled(int flag) {
  disabled_ = flag;
  if (window_ != nullptr) pw::EnableWindow(window_, flag == 0 && editable == 1 ? pw::TRUE : 0);
}

void EditableCombo::GetLayoutRect(Rect& out) {
  LabelledView::GetLayoutRect(out);
  // The bottom edge is inclusive: a top of 10 and a field height of 25 give 34. The room for the
  // dropped list is thus not counted.
  out.bottom = out.top + tk_FieldHeight() - 1;
}

EditableCombo* tk_CreateEditableCombo(ToolkitWindow* container, const WString& label, int, int characters,
                                      int identifier, int dropdown_identifier, EventReceiver* receiver,
                                      EventReceiver* dropdown_receiver) {
  EditableCombo* combo =
      MakeCombo<EditableCombo>(container, label, characters, identifier, dropdown_identifier, receiver,
                               dropdown_receiver, pw::WS_GROUP | pw::WS_TABSTOP | pw::CBS_DROPDOWN | pw::CBS_AUTOHSCROLL);
  if (combo == nullptr) return nullptr;
  // A combo without a label passes null here, which tk_CentreLabel accepts.
  tk_CentreLabel(combo->label.get(), tk_FieldHeight());
  // Keys typed into the box land in its edit part; bound to the combo, the
  // edit hands Tab, Enter and Esc on and takes its place in the focus chain.
  pw::HWND edit = pw::GetWindow(combo->window(), pw::GW_CHILD);
  if (edit != nullptr) {
    combo->edit = edit;
    // The pointer is set before the procedure is replaced, so the new procedure never runs on an
    // edit that has no object bound to it. The old procedure is kept for Detach to put back.
    pw::SetPropW(edit, u"P", combo);
    combo->edit_procedure = reinterpret_cast<pw::WNDPROC>(
        pw::SetWindowLongPtrW(edit, pw::GWLP_WNDPROC, reinterpret_cast<pw::LONG_PTR>(tk_ComboEditProc)));
  }
  return combo;
}

DropDownList* tk_CreateDropDownList(ToolkitWindow* container, const WString& label, int, int characters,
                                    int identifier, int dropdown_identifier, EventReceiver* receiver,
                                    EventReceiver* dropdown_receiver) {
  return MakeCombo<DropDownList>(container, label, characters, identifier, dropdown_identifier, receiver,
                                 dropdown_receiver, pw::CBS_DROPDOWNLIST);
}

int tk_ComboAddString(ToolkitWindow* view, const WString& text) {
  if (view == nullptr || view->AsEditableCombo() == nullptr || view->window() == nullptr) return 0;
  // The copy guarantees the closing 0 that CB_ADDSTRING relies on.
  std::u16string wide(text.View());
  pw::SendMessageW(view->window(), pw::CB_ADDSTRING, 0, reinterpret_cast<pw::LPARAM>(wide.c_str()));
  // Marks the whole client area as painted, which drops the repaint pending for it.
  pw::ValidateRect(view->window(), nullptr);
  return 0;
}

// Clears the rows and the text of an editable combo; other views are left alone without notice.
void tk_ComboReset(ToolkitWindow* view) {
  if (view != nullptr && view->AsEditableCombo() != nullptr && view->window() != nullptr)
    pw::SendMessageW(view->window(), pw::CB_RESETCONTENT, 0, 0);
}

int tk_ComboCurrentRow(ComboBase* combo) {
  if (combo == nullptr || combo->window() == nullptr) return 0;
  auto row = pw::SendMessageW(combo->window(), pw::CB_GETCURSEL, 0, 0);
  // CB_GETCURSEL answers -1 when nothing is selected, which becomes 0; index 0 becomes 1.
  // tk_CanvasControlCommand relies on 0 to mean that nothing was chosen.
  return row < 0 ? 0 : static_cast<int>(row) + 1;
}

void tk_ComboSelect(ComboBase* combo, int row) {
  if (combo == nullptr || combo->window() == nullptr || row < 0) return;
  pw::HWND h = combo->window();
  if (pw::SendMessageW(h, pw::CB_GETCOUNT, 0, 0) <= 0) return;
  pw::SendMessageW(h, pw::CB_SETCURSEL, 0, 0);
  // Rows count from 1 here and from 0 in the control, so row 3 selects index 2. Row 0 sends -1,
  // which clears the selection. CB_SETCURSEL sends no selection notice, so this is not reported as
  // a user's choice.
  pw::SendMessageW(h, pw::CB_SETCURSEL, static_cast<pw::WPARAM>(row - 1), 0);
}

void tk_ComboSetText(ComboBase* combo, const WString& text) {
  if (combo == nullptr || combo->window() == nullptr) return;
  // Raised before the text is set, so a change notice arriving during the call already finds it.
  // tk_CanvasControlCommand takes one off for each EN_CHANGE it swallows on this account.
  ++combo->changes;
  tk_SetWindowText(combo->window(), text);
}

WString tk_ComboGetText(ComboBase* combo) {
  WString out;
  if (combo != nullptr && combo->window() != nullptr) tk_GetWindowText(combo->window(), out);
  return out;
}

// Only flag 1 enables the window; other values count as not editable. The flag is stored even when
// there is no window.
void tk_SetComboEditable(ComboBase* combo, int flag) {
  if (combo == nullptr) return;
  combo->editable = flag;
  if (combo->window() != nullptr)
    pw::EnableWindow(combo->window(), flag == 1 && combo->disabled() == 0 ? pw::TRUE : 0);
}
