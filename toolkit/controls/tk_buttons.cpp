// Push buttons, check boxes, group boxes and radio buttons.
#include "toolkit/controls/tk_buttons.h"

#include <algorithm>
#include <cstdint>

#include "platform/core/dc_guards.h"
#include "platform/controls/controls.h"
#include "platform/core/gdi.h"
#include "platform/core/message.h"
#include "platform/core/paint.h"
#include "platform/core/window.h"
#include "toolkit/windows/tk_fonts.h"
#include "toolkit/frames/tk_frame.h"
#include "toolkit/controls/tk_panel.h"
#include "toolkit/windows/tk_state.h"
#include "toolkit/windows/tk_text.h"

namespace {

// Makes a child "button" window of the container; null when the container
// has none.
pw::HWND MakeButton(ToolkitWindow* container, const WString& label, pw::DWORD style, int x, int y, int w, int h,
                    int identifier) {
  if (container == nullptr || container->window() == nullptr) return nullptr;
  std::u16string text = tk_Widen(label);
  // For a child window the menu argument carries the control identifier; the step through intptr_t
  // widens the int to pointer size before the cast.
  return pw::CreateWindowExW(0, u"button", text.c_str(), pw::WS_CHILD | pw::WS_VISIBLE | style, x, y, w, h,
                             container->window(),
                             reinterpret_cast<pw::HMENU>(static_cast<std::intptr_t>(identifier)),
                             tk_State().instance, nullptr);
}

// Places a control of w x h through the container's layout: false when
// there is no layout or it refuses.
bool PlaceIn(ToolkitWindow* container, int w, int h, int& x, int& y) {
  FlowLayout* layout = container != nullptr ? container->Layout() : nullptr;
  if (layout == nullptr) return false;
  // Both go in as -1, and what Place leaves in them is the position the caller creates the window
  // at. An answer of 0 from Place means success.
  x = -1;
  y = -1;
  return layout->Place(x, y, w, h) == 0;
}

PanelWindow* PanelIn(ToolkitWindow* container) {
  // The unchecked cast relies on AsPanel answering non-null only for a PanelWindow.
  return container != nullptr ? static_cast<PanelWindow*>(container->AsPanel()) : nullptr;
}

int CheckWidth(const WString& label) {
  // Short labels still get six character widths, plus 25 pixels beside the text: with a character
  // width of 8, a label 40 wide gives max(40, 48) + 25 = 73.
  return std::max(tk_LabelWidth(label), 6 * tk_ToolkitCharWidth()) + 25;
}

}  // namespace

int tk_LabelWidth(const WString& label) {
  std::u16string text = u" " + tk_Widen(label) + u" ";
  pw::WindowDC dc(tk_MainWindow());
  // Without a DC the width is estimated from the character count, blanks included: "OK" counts as
  // 4 characters, so 32 at a width of 8.
  if (dc == nullptr) return static_cast<int>(text.size()) * tk_ToolkitCharWidth();
  pw::Selection font(dc, tk_ToolkitFont());
  pw::SIZE size{0, 0};
  pw::GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &size);
  return size.cx;
}

// Multiplying first keeps the fraction: a line height of 13 gives 91 / 4 = 22, whereas 7 / 4 taken
// first would be 1.
int tk_StandardHeight() { return tk_ToolkitLineHeight() * 7 / 4; }

PushButton* tk_CreatePushButton(ToolkitWindow* container, const WString& label, int identifier,
                                EventReceiver* receiver) {
  int w = std::max(6 * tk_ToolkitCharWidth(), tk_LabelWidth(label));
  int h = tk_StandardHeight();
  PanelWindow* panel = PanelIn(container);
  // Only panels and tab pages place push buttons through their layout. In any other container the
  // button is created at -w, -h, just outside the client area, until something moves it.
  bool laid_out = panel != nullptr || (container != nullptr && container->AsTabPage() != nullptr);
  int x = -w, y = -h;
  pw::HWND window = nullptr;
  // The first button created in a panel becomes its default, as long as none has been declared.
  bool make_default = panel != nullptr && panel->declared_default == nullptr;
  if (!laid_out || PlaceIn(container, w, h, x, y)) {
    pw::DWORD style = make_default ? pw::BS_DEFPUSHBUTTON : pw::BS_PUSHBUTTON;
    window = MakeButton(container, label, style, x, y, w, h, identifier);
  }
  // The object is made even when the layout refused or the window failed, so callers get a button
  // in either case and must expect a null window().
  auto* button = new PushButton(window, receiver, container);
  button->SetIdentifier(identifier);
  if (window != nullptr) {
    tk_Subclass(button, tk_ControlKeyProc);
    // Recorded only once the window exists; after a failed creation the next button can still
    // become the default.
    if (make_default) {
      panel->declared_default = window;
      panel->current_default = window;
    }
  }
  return button;
}

// A nonzero flag makes ClosesPanel answer 0 for this button.
void tk_SetButtonKeepsPanel(PushButton* button, int flag) {
  if (button != nullptr) button->keep_open = flag;
}

void tk_MakeDefaultButton(PushButton* button, int flag) {
  if (button == nullptr) return;
  PanelWindow* panel = PanelIn(button->parent());
  pw::HWND h = button->window();
  if (panel != nullptr) {
    // The old default gives up its heavy border before the new one is recorded. The IsWindow check
    // covers a declared button whose window has since been destroyed.
    if (panel->declared_default != nullptr && pw::IsWindow(panel->declared_default))
      pw::SendMessageW(panel->declared_default, pw::BM_SETSTYLE, pw::BS_PUSHBUTTON, pw::TRUE);
    panel->declared_default = flag ? h : nullptr;
    tk_SetDefaultButton(panel, panel->declared_default);
  }
  // Must come after the old default's reset: when this button was already the declared one, it has
  // just been set to the plain style and gets its default style back here.
  if (h != nullptr) pw::SendMessageW(h, pw::BM_SETSTYLE, flag ? pw::BS_DEFPUSHBUTTON : pw::BS_PUSHBUTTON, pw::TRUE);
}

void CheckBoxControl::AutoSize() { Resize(CheckWidth(text_), tk_StandardHeight()); }

CheckBoxControl* tk_CreateCheckBox(ToolkitWindow* container, const WString& label, int identifier,
                                   EventReceiver* receiver) {
  int w = CheckWidth(label), h = tk_StandardHeight();
  int x = 0, y = 0;
  pw::HWND window = nullptr;
  // Unlike a push button, a check box always needs a layout: with no layout or a refusal it exists
  // without a window. The automatic style makes the native control flip its own mark on a click.
  if (PlaceIn(container, w, h, x, y)) window = MakeButton(container, label, pw::BS_AUTOCHECKBOX, x, y, w, h, identifier);
  auto* box = new CheckBoxControl(window, receiver, container);
  box->SetIdentifier(identifier);
  if (window != nullptr) tk_Subclass(box, tk_ControlKeyProc);
  return box;
}

void tk_SetCheck(ToolkitWindow* check_box, int flag) {
  if (check_box != nullptr && check_box->window() != nullptr)
    pw::SendMessageW(check_box->window(), pw::BM_SETCHECK, flag ? pw::BST_CHECKED : pw::BST_UNCHECKED, 0);
}

int tk_GetCheck(ToolkitWindow* check_box) {
  if (check_box == nullptr || check_box->window() == nullptr) return 0;
  // Only the plain checked state counts; an indeterminate mark reads as 0.
  return pw::SendMessageW(check_box->window(), pw::BM_GETCHECK, 0, 0) == static_cast<pw::LRESULT>(pw::BST_CHECKED)
             ? 1
             : 0;
}

int tk_IsControlEnabled(ToolkitWindow* view) {
  return view != nullptr && view->window() != nullptr && pw::IsWindowEnabled(view->window()) ? 1 : 0;
}

void tk_SetViewCheck(ToolkitWindow* view, int flag) {
  // The AsCheckBox test keeps the message away from other native buttons, such as radio buttons,
  // which would take BM_SETCHECK as well.
  if (view != nullptr && view->AsCheckBox() != nullptr) tk_SetCheck(view, flag);
}

int tk_GetViewCheck(ToolkitWindow* view) {
  return view != nullptr && view->AsCheckBox() != nullptr ? tk_GetCheck(view) : 0;
}

void tk_SetCheckBoxDisabled(ToolkitWindow* view, int flag) {
  if (view == nullptr || view->AsCheckBox() == nullptr) return;
  if (auto* box = dynamic_cast<CheckBoxControl*>(view)) box->SetDisabled(flag);
}

void GroupLayout::Arrange() {
  pw::HWND h = group_->window();
  // A group without a window keeps its dirty mark, because the mark is cleared only after the box
  // has really been sized.
  if (!dirty || h == nullptr) return;
  pw::RECT r;
  // The rectangle is needed in the parent's coordinates, as MoveWindow takes those for a child
  // window.
  tk_GetRectInParent(group_, r);
  // The box grows to hold its buttons, with room for its frame.
  int w = std::max(needed_width + 15, static_cast<int>(r.right - r.left));
  // The larger value wins, so the box never shrinks: a needed height of 70 asks for 80, and a box
  // already 100 high stays at 100.
  int ht = std::max(needed_height + 10, static_cast<int>(r.bottom - r.top));
  pw::MoveWindow(h, r.left, r.top, w, ht, pw::TRUE);
  // The container places in its children's own coordinates: the whole box,
  // frame included, lies above whatever it stacks next.
  FlowLayout* outer = group_->parent() != nullptr ? group_->parent()->Layout() : nullptr;
  if (outer != nullptr) outer->Extend(r.left, r.top, w, ht);
  dirty = 0;
}

GroupPanel::GroupPanel(pw::HWND window, ToolkitWindow* parent, int labelled)
    : ToolkitView(window, nullptr, parent), layout_(this) {
  // The layout's starting point depends on the label: with one, the first button begins a standard
  // height down, clear of the text in the frame; without one, everything starts at 0.
  layout_.mode = 1;
  layout_.horizontal_gap = 0;
  layout_.vertical_gap = 0;
  layout_.left_margin = labelled ? 5 : 0;
  layout_.top_margin = labelled ? 2 : 0;
  layout_.current_y = labelled ? tk_StandardHeight() : 0;
}

GroupPanel* tk_CreateGroup(ToolkitWindow* container, const WString& label) {
  // Only a starting size; GroupLayout::Arrange widens and heightens the box once buttons are
  // placed in it. Unlike the push button and check box, a group that cannot be placed is not
  // created at all, and the caller gets null.
  int w = 20, h = tk_StandardHeight();
  int x = 0, y = 0;
  if (!PlaceIn(container, w, h, x, y)) return nullptr;
  pw::HWND window = MakeButton(container, label, pw::BS_GROUPBOX, x, y, w, h, 0);
  if (window == nullptr) return nullptr;
  auto* group = new GroupPanel(window, container, label.View().empty() ? 0 : 1);
  tk_Subclass(group, tk_RadioGroupProc);
  return group;
}

void tk_GroupGetRect(GroupPanel* group, Rect& out) {
  if (group != nullptr) group->GetLayoutRect(out);
}

void tk_GroupMoveTo(GroupPanel* group, int x, int y) {
  if (group != nullptr) group->MoveTo(x, y);
}

int tk_SetGroupFlowMode(GroupPanel* group, int mode) {
  return group != nullptr ? tk_SetFlowMode(group->Layout(), mode) : 0;
}

int tk_DeleteGroup(GroupPanel* group) {
  // Deleting null is allowed, so a null group needs no test.
  delete group;
  return 0;
}

int RadioButtonControl::TakeFocus() {
  if (window_ == nullptr) return 0;
  // SetFocus delivers the focus messages before it returns, so the flag is set exactly while their
  // handlers run and tells them this focus must not check the button.
  taking_focus = 1;
  pw::SetFocus(window_);
  taking_focus = 0;
  return 1;
}

void RadioButtonControl::AutoSize() { Resize(CheckWidth(text_), tk_StandardHeight()); }

void RadioButtonControl::SetCheck(int flag) { tk_SetCheck(this, flag); }
int RadioButtonControl::GetCheck() { return tk_GetCheck(this); }

// The container argument is ignored: the group is the parent window, and its layout places the
// button.
RadioButtonControl* tk_CreateRadioButton(ToolkitWindow*, GroupPanel* group, const WString& label, int identifier,
                                         EventReceiver* receiver) {
  if (group == nullptr) return nullptr;
  int w = CheckWidth(label), h = tk_StandardHeight();
  int x = 0, y = 0;
  if (!PlaceIn(group, w, h, x, y)) return nullptr;
  // This style does not move the mark by itself on a click, so the check has to be set in code, as
  // tk_SetCheckedRadio does for a whole group.
  pw::HWND window = MakeButton(group, label, pw::BS_RADIOBUTTON, x, y, w, h, identifier);
  if (window == nullptr) return nullptr;
  auto* radio = new RadioButtonControl(window, receiver, group);
  radio->SetIdentifier(identifier);
  tk_Subclass(radio, tk_ControlKeyProc);
  // The group's first button is its focus and starts checked.
  if (pw::GetPropW(group->window(), u"Focus") == nullptr) {
    pw::SetPropW(group->window(), u"Focus", window);
    radio->SetCheck(1);
  }
  return radio;
}

int tk_GetCheckedRadio(GroupPanel* group) {
  if (group == nullptr || group->window() == nullptr) return 0;
  int n = 0;
  for (pw::HWND c = tk_FirstChild(group->window()); c != nullptr; c = tk_NextChild(c)) {
    ++n;
    // Positions count from 1 in child window order: with the second of three buttons checked the
    // answer is 2.
    if (pw::SendMessageW(c, pw::BM_GETCHECK, 0, 0) == static_cast<pw::LRESULT>(pw::BST_CHECKED)) return n;
  }
  return n;
}

void tk_SetCheckedRadio(GroupPanel* group, int n) {
  // Zero or a negative number leaves the marks as they are, while a number beyond the last button
  // clears them all.
  if (group == nullptr || group->window() == nullptr || n <= 0) return;
  int i = 0;
  for (pw::HWND c = tk_FirstChild(group->window()); c != nullptr; c = tk_NextChild(c))
    pw::SendMessageW(c, pw::BM_SETCHECK, ++i == n ? pw::BST_CHECKED : pw::BST_UNCHECKED, 0);
}

void tk_EnableGroup(GroupPanel* group, int enable) {
  if (group == nullptr) return;
  group->SetDisabled(enable ? 0 : 1);
  if (group->window() == nullptr) return;
  // Disabling the box alone would block input to its buttons but leave them looking enabled, so
  // each one is switched too. Children without a ToolkitView object are skipped.
  for (pw::HWND c = tk_FirstChild(group->window()); c != nullptr; c = tk_NextChild(c)) {
    auto* view = dynamic_cast<ToolkitView*>(ToolkitWindow::FromWindow(c));
    if (view != nullptr) view->SetDisabled(enable ? 0 : 1);
  }
}
