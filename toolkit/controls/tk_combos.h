// Combo boxes: the editable combo (an edit with a list under it) and the
// drop-down list, each with an optional label to its left. The window is
// made tall enough for the dropped list; the layout sees only the field.
#pragma once

#include <memory>

#include "base/text/wstring.h"
#include "platform/base/pw_types.h"
#include "toolkit/controls/tk_fields.h"
#include "toolkit/windows/tk_window.h"

class ComboBase : public LabelledView {
 public:
  using LabelledView::LabelledView;
  ToolkitWindow* AsComboBox() override { return this; }

  EventReceiver* dropdown_receiver = nullptr;
  int dropdown_identifier = 0;
  // Text changes made by the toolkit itself, not to be reported.
  int changes = 0;
  // 1 while the user may choose or type.
  int editable = 1;
};

class EditableCombo : public ComboBase {
 public:
  using ComboBase::ComboBase;
  ToolkitWindow* AsEditableCombo() override { return this; }
  void Detach() override;
  void SetDisabled(int flag) override;
  void GetLayoutRect(Rect& out) override;

  // The edit part of the box, bound to this object too and carrying the
  // combo-edit procedure in front of its own.
  pw::HWND edit = nullptr;
  pw::WNDPROC edit_procedure = nullptr;
};

class DropDownList : public ComboBase {
 public:
  using ComboBase::ComboBase;
  ToolkitWindow* AsDropDownList() override { return this; }
};

// The option argument is not used.
EditableCombo* tk_CreateEditableCombo(ToolkitWindow* container, const WString& label, int option, int characters,
                                      int identifier, int dropdown_identifier, EventReceiver* receiver,
                                      EventReceiver* dropdown_receiver);
DropDownList* tk_CreateDropDownList(ToolkitWindow* container, const WString& label, int option, int characters,
                                    int identifier, int dropdown_identifier, EventReceiver* receiver,
                                    EventReceiver* dropdown_receiver);
// Only an editable combo takes rows this way; answers 0.
int tk_ComboAddString(ToolkitWindow* view, const WString& text);
void tk_ComboReset(ToolkitWindow* view);
// The selected row + 1, 0 when none.
int tk_ComboCurrentRow(ComboBase* combo);
// Row 0 leaves nothing selected; row n selects the n-th row.
void tk_ComboSelect(ComboBase* combo, int row);
// Sets the text without its change being reported.
void tk_ComboSetText(ComboBase* combo, const WString& text);
WString tk_ComboGetText(ComboBase* combo);
void tk_SetComboEditable(ComboBase* combo, int flag);

// The procedure of an editable combo's edit part (tk_keys.cpp): the dialog
// keys typed in the edit reach the box and the panel.
pw::LRESULT tk_ComboEditProc(pw::HWND h, pw::UINT m, pw::WPARAM w, pw::LPARAM l);
