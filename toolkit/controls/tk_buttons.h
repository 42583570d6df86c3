// Push buttons, check boxes, and group boxes that hold radio buttons.
//
// Every control here is a ToolkitView over a native "button" window with
// the toolkit font and the control keyboard procedure. A control that
// cannot be placed in its container still exists, without a window.
// Controls belong to whoever made them (the script UI layer); a panel
// button belongs to the panel it opens.
#pragma once

#include "base/text/rect.h"
#include "base/text/wstring.h"
#include "platform/base/pw_types.h"
#include "toolkit/windows/tk_window.h"

class PushButton : public ToolkitView {
 public:
  using ToolkitView::ToolkitView;
  int ClosesPanel() override { return keep_open == 0 ? 1 : 0; }
  int keep_open = 0;
};

class CheckBoxControl : public ToolkitView {
 public:
  using ToolkitView::ToolkitView;
  ToolkitWindow* AsCheckBox() override { return this; }
  void AutoSize() override;

  // The row of a list box the box sits on; -1 elsewhere.
  int row = -1;
};

class GroupPanel;

// The layout of a group box; it grows the box with its radio buttons.
class GroupLayout : public FlowLayout {
 public:
  explicit GroupLayout(GroupPanel* group) : group_(group) {}
  void Arrange() override;

 private:
  GroupPanel* group_;
};

class GroupPanel : public ToolkitView {
 public:
  GroupPanel(pw::HWND window, ToolkitWindow* parent, int labelled);
  ToolkitWindow* AsGroup() override { return this; }
  FlowLayout* Layout() override { return &layout_; }

 private:
  GroupLayout layout_;
};

class RadioButtonControl : public ToolkitView {
 public:
  RadioButtonControl(pw::HWND window, EventReceiver* receiver, GroupPanel* group)
      : ToolkitView(window, receiver, group), group(group) {}
  ToolkitWindow* AsRadioButton() override { return this; }
  // Gives the focus without checking the button.
  int TakeFocus() override;
  int AcceptsKey(int) override { return 1; }
  void AutoSize() override;
  void SetCheck(int flag);
  int GetCheck();

  int taking_focus = 0;
  GroupPanel* group;
};

// Width and height of a control with this label: the label with a blank on
// each side in the toolkit font, and 7/4 of the line height.
int tk_LabelWidth(const WString& label);
int tk_StandardHeight();

PushButton* tk_CreatePushButton(ToolkitWindow* container, const WString& label, int identifier,
                                EventReceiver* receiver);
void tk_SetButtonKeepsPanel(PushButton* button, int flag);
void tk_MakeDefaultButton(PushButton* button, int flag);
CheckBoxControl* tk_CreateCheckBox(ToolkitWindow* container, const WString& label, int identifier,
                                   EventReceiver* receiver);
void tk_SetCheck(ToolkitWindow* check_box, int flag);
int tk_GetCheck(ToolkitWindow* check_box);
int tk_IsControlEnabled(ToolkitWindow* view);
// The same for any view: they act only when the view is a check box, and
// answer 0 (or do nothing) for anything else, a null view among them.
void tk_SetViewCheck(ToolkitWindow* view, int flag);
int tk_GetViewCheck(ToolkitWindow* view);
void tk_SetCheckBoxDisabled(ToolkitWindow* view, int flag);
GroupPanel* tk_CreateGroup(ToolkitWindow* container, const WString& label);
int tk_DeleteGroup(GroupPanel* group);
RadioButtonControl* tk_CreateRadioButton(ToolkitWindow* container, GroupPanel* group, const WString& label,
                                         int identifier, EventReceiver* receiver);
int tk_GetCheckedRadio(GroupPanel* group);
void tk_SetCheckedRadio(GroupPanel* group, int n);
void tk_EnableGroup(GroupPanel* group, int enable);
// A group's layout rectangle, moving it, and the flow mode of the layout
// that places its radio buttons (the old mode; 0 for a null group).
void tk_GroupGetRect(GroupPanel* group, Rect& out);
void tk_GroupMoveTo(GroupPanel* group, int x, int y);
int tk_SetGroupFlowMode(GroupPanel* group, int mode);

// The keyboard procedures (tk_keys.cpp): the control keyboard procedure
// installed on controls, and the radio-group procedure on group boxes.
pw::LRESULT tk_ControlKeyProc(pw::HWND h, pw::UINT m, pw::WPARAM w, pw::LPARAM l);
pw::LRESULT tk_RadioGroupProc(pw::HWND h, pw::UINT m, pw::WPARAM w, pw::LPARAM l);
