/*
 * Turns the requests of the script's UI objects into toolkit and platform calls, one widget per
 * control. The base class owns or borrows the control and does the row layout, while derived
 * classes choose a placement rule and the view it applies to, and override the requests their
 * control can answer. Text travels through ui_Wide on the way in and ToEscaped on the way out.
 * Several methods check the control's class with a dynamic_cast and do nothing when it does not
 * fit; others cast or pass it on unchecked, so a widget must be built around the matching control.
 */
#include <algorithm>

#include "base/text/message.h"
#include "platform/core/window.h"
#include "toolkit/controls/tk_buttons.h"
#include "toolkit/controls/tk_combos.h"
#include "toolkit/controls/tk_fields.h"
#include "toolkit/frames/tk_frame.h"
#include "toolkit/controls/tk_lists.h"
#include "toolkit/frames/tk_menu.h"
#include "toolkit/controls/tk_multiline.h"
#include "toolkit/controls/tk_panel.h"
#include "toolkit/windows/tk_init.h"
#include "toolkit/windows/tk_text.h"
#include "toolkit/controls/tk_toolbar.h"
#include "toolkit/controls/tk_wrappers.h"
#include "toolkit/ui/ui_widget.h"

WString ui_Wide(std::string_view text) { return WString::FromWide(tk_Widen(text)); }

// --- The base -----------------------------------------------------------------------

UiWidget::UiWidget(ToolkitWindow* control, bool owned, int position)
    : control_(control), owned_(owned), position_(position) {}

// Runs after the derived destructors, so a derived class that has already disposed of its control
// must null control_ first. Borrowed controls are left to their owner, and deleting a null one
// does nothing.
UiWidget::~UiWidget() {
  if (owned_) delete control_;
}

// PlacedView decides what is moved: widgets without a view to place answer null and are left out
// of the layout. The sizes in args must already be measured over the whole row, because each
// widget is placed on its own.
void UiWidget::Place(const PlaceArgs& args) {
  auto* view = dynamic_cast<ToolkitView*>(PlacedView());
  if (view == nullptr) return;
  switch (PlaceRule()) {
    case UiPlaceRule::kUniform: {
      // A row of buttons: all as wide as the widest, spread evenly over
      // the content width; one alone is centred.
      int width = args.widest_uniform - 2;
      tk_ResizeView(view, width, 0);
      Rect at;
      tk_GetViewRect(view, at);
      int x;
      if (args.count <= 1) {
        // With content_width 400 and width 80 a lone button starts at 200 - 40 = 160. The maximum
        // keeps a button wider than the content at the left edge.
        x = std::max(0, args.content_width / 2 - width / 2);
      } else {
        // The count is at least 2 here, so the division is sound. Positions count from 1: with
        // content_width 400, widest_uniform 82 and three buttons of width 80, q is 318 / 2 = 159
        // and the buttons start at 0, 161 and 320, the last one ending at 400.
        int q = (args.content_width - args.widest_uniform) / (args.count - 1);
        x = q * (position_ - 1) + 2 * position_ - 2;
      }
      tk_PutViewAt(view, x, at.top);
      break;
    }
    case UiPlaceRule::kField:
      // Only a field alone in its row is aligned to the content width; fields sharing a row stay
      // as they are. The next rule has the same condition.
      if (args.count == 1) tk_AlignLabel(view, args.content_width, 2);
      break;
    case UiPlaceRule::kContentWidth:
      if (args.count == 1) tk_SetViewWidth(view, args.content_width);
      break;
    case UiPlaceRule::kFlow:
      break;
  }
}

int UiWidget::RightEdge() {
  ToolkitWindow* view = PlacedView();
  if (view == nullptr) return -1;
  Rect r;
  tk_GetViewRect(view, r);
  return r.right;
}

int UiWidget::Width() {
  ToolkitWindow* view = PlacedView();
  if (view == nullptr) return 0;
  Rect r;
  tk_GetViewRect(view, r);
  // The right edge is inclusive, hence the 1: left 10 and right 89 give a width of 80.
  return r.right - r.left + 1;
}

void UiWidget::SetTexts(const std::string& text1, const std::string& text2) {
  if (control_ != nullptr) tk_SetEventNames(control_, ui_Wide(text1), ui_Wide(text2));
}

int UiWidget::IsActive() {
  // The null test on the control's own window matters: without it, a control that has no window
  // would count as active whenever GetActiveWindow answers null.
  return control_ != nullptr && control_->window() != nullptr && control_->window() == pw::GetActiveWindow() ? 1 : 0;
}

// --- Menus -----------------------------------------------------------------------

WindowWidget::WindowWidget(FrameWindow* frame) : UiWidget(nullptr, false), frame_(frame) {}

WindowWidget::~WindowWidget() {
  // release gives the bar up to the toolkit call, so that bar_ does not delete it a second time
  // when the members are destroyed.
  if (bar_ != nullptr && frame_ != nullptr) tk_RemoveMenuBar(frame_, bar_.release());
}

ToolkitWindow* WindowWidget::Frame() { return frame_; }

// Makes the bar on the first call and answers the same one afterwards. The widget keeps ownership,
// so callers must not delete the result; it is null without a frame, and a failed creation is
// tried again on the next call.
MenuBar* WindowWidget::Bar() {
  if (bar_ == nullptr && frame_ != nullptr) bar_.reset(tk_CreateMenuBar(frame_));
  return bar_.get();
}

void PopupMenuWidget::Enable(int flag) { tk_EnableMenuEntry(control_, flag); }

// Uses the owner given by SetOwner, which therefore has to be called before the menu is shown;
// until then a null owner is passed on.
void PopupMenuWidget::ShowAt(int, int x, int y, int) {
  auto* popup = dynamic_cast<PopupMenu*>(control_);
  if (popup != nullptr) tk_TrackPopupMenu(owner_, popup, x, y);
}

void MenuItemWidget::Enable(int flag) {
  // The state is remembered here because IsEnabled answers from this field and does not ask the
  // menu.
  enabled_ = flag != 0 ? 1 : 0;
  tk_EnableMenuEntry(control_, flag);
}

void MenuItemWidget::SetString(const std::string& text) { tk_RenameMenuEntry(control_, ui_Wide(text)); }

void CheckMenuItemWidget::SetInt(int n) { tk_CheckMenuEntry(control_, n != 0 ? 1 : 0); }

int CheckMenuItemWidget::GetInt() { return tk_IsMenuEntryChecked(control_); }

// --- Panels, toolbars, tab pages ----------------------------------------------------

PanelWidget::PanelWidget(PanelWindow* panel, int position, bool child)
    : UiWidget(panel, true, position), child_(child) {}

PanelWindow* PanelWidget::panel() const { return static_cast<PanelWindow*>(control_); }

// A child panel is represented in its parent's row by its opener, the companion. Any other panel
// has no place in a row, so the null makes Place do nothing, RightEdge answer -1 and Width answer
// 0.
ToolkitWindow* PanelWidget::PlacedView() { return child_ ? panel()->companion.get() : nullptr; }

void PanelWidget::Enable(int flag) {
  enabled_ = flag != 0 ? 1 : 0;
  // For a child panel the opener is switched, and the toolkit call takes the opposite sense: flag
  // 0 becomes disabled 1. A panel window is switched itself, provided its window exists.
  if (child_) tk_SetOpenerDisabled(panel(), flag == 0 ? 1 : 0);
  else if (control_->window() != nullptr) pw::EnableWindow(control_->window(), flag != 0 ? pw::TRUE : pw::FALSE);
}

// The coordinates are ignored here; moving the panel is left to MoveAt.
void PanelWidget::ShowAt(int, int, int, int extra) { tk_ShowPanel(panel(), 1, extra); }

int PanelWidget::MoveAt(int, int x, int y, int) {
  pw::HWND h = control_->window();
  if (h == nullptr) return 0;
  pw::RECT r{0, 0, 0, 0};
  pw::GetWindowRect(h, &r);
  // The rectangle serves only to keep the size: one from 100 to 400 across stays 300 wide at the
  // new x. The result is 0 if there is no window to move and 1 after the call.
  pw::MoveWindow(h, x, y, r.right - r.left, r.bottom - r.top, pw::TRUE);
  return 1;
}

void PanelWidget::Hide(int) { tk_ShowPanel(panel(), 0, 0); }

void PanelWidget::Centre(int) { tk_CenterWindow(control_); }

MenuPanelWidget::MenuPanelWidget(PanelWindow* panel, std::unique_ptr<ToolkitWindow> command)
    : PanelWidget(panel, 0, false), command_(std::move(command)) {}

// The command goes before the panel it opens.
MenuPanelWidget::~MenuPanelWidget() { command_.reset(); }

// Switches the menu command that opens the panel, not the panel's window. The base version is not
// called, so enabled_ has to be set here too.
void MenuPanelWidget::Enable(int flag) {
  enabled_ = flag != 0 ? 1 : 0;
  tk_EnableMenuEntry(command_.get(), flag);
}

ToolbarWidget::ToolbarWidget(PanelWindow* toolbar) : UiWidget(toolbar, false) {}

void ToolbarWidget::ShowAt(int, int, int, int) { tk_ShowToolbar(static_cast<PanelWindow*>(control_), 1); }

void ToolbarWidget::Hide(int) { tk_ShowToolbar(static_cast<PanelWindow*>(control_), 0); }

// --- Controls ----------------------------------------------------------------------

void ButtonWidget::SetStay(int flag) {
  if (auto* button = dynamic_cast<PushButton*>(control_)) tk_SetButtonKeepsPanel(button, flag);
}

void ButtonWidget::Enable(int flag) { tk_EnableView(control_, flag); }

int ButtonWidget::IsEnabled() { return tk_IsViewEnabled(control_); }

void ButtonWidget::SetString(const std::string& text) { tk_SetTextAutoSize(control_, ui_Wide(text)); }

void TextFieldWidget::Enable(int flag) { tk_EnableView(control_, flag); }

int TextFieldWidget::IsEnabled() { return tk_IsViewEnabled(control_); }

void TextFieldWidget::SetString(const std::string& text) { tk_SetViewText(control_, ui_Wide(text)); }

void TextFieldWidget::GetString(std::string& out) {
  WString text;
  tk_GetViewText(control_, text);
  out = text.ToEscaped();
}

void TextFieldWidget::SetEditable(int flag) {
  if (auto* field = dynamic_cast<EditField*>(control_)) tk_SetEditFieldEditable(field, flag);
}

MultiTextWidget::MultiTextWidget(ToolkitWindow* edit, std::unique_ptr<ToolkitWindow> label, int position)
    : UiWidget(edit, true, position), label_(std::move(label)) {}

MultiTextWidget::~MultiTextWidget() = default;

void MultiTextWidget::Enable(int flag) {
  tk_EnableView(control_, flag);
  // The label is a separate control and must follow the edit field; it may be absent.
  if (label_ != nullptr) tk_EnableView(label_.get(), flag);
}

// The text goes in and comes back whole: lines are not cut into pieces,
// so what a script reads is what it (or the user) wrote. Line ends are CR
// LF in the control and LF for the script.
void MultiTextWidget::SetString(const std::string& text) {
  auto* edit = dynamic_cast<MultiLineEdit*>(control_);
  // The text is written straight to the window, so nothing is stored while the control has none.
  if (edit == nullptr || edit->window() == nullptr) return;
  std::string lines;
  lines.reserve(text.size() + text.size() / 16);
  for (std::size_t i = 0; i < text.size(); ++i) {
    // A CR is added only where the LF has none before it, so "a\nb\r\nc" becomes "a\r\nb\r\nc" and
    // existing pairs are not doubled.
    if (text[i] == '\n' && (i == 0 || text[i - 1] != '\r')) lines += '\r';
    lines += text[i];
  }
  tk_SetWindowText(edit->window(), ui_Wide(lines));
}

void MultiTextWidget::GetString(std::string& out) {
  out.clear();
  auto* edit = dynamic_cast<MultiLineEdit*>(control_);
  if (edit == nullptr) return;
  WString text;
  tk_GetViewText(edit, text);
  const std::string escaped = text.ToEscaped();
  out.reserve(escaped.size());
  for (std::size_t i = 0; i < escaped.size(); ++i) {
    // Drops a CR only when an LF follows directly; a CR standing alone or at the very end is kept.
    // A script that wrote CR LF therefore reads back a plain LF.
    if (escaped[i] == '\r' && i + 1 < escaped.size() && escaped[i + 1] == '\n') continue;
    out += escaped[i];
  }
}

void MultiTextWidget::SetEditable(int flag) {
  if (auto* edit = dynamic_cast<MultiLineEdit*>(control_)) tk_SetMultiLineEditable(edit, flag);
}

// The cast is unchecked although the constructor accepts any ToolkitWindow, so the widget must be
// made with a GroupPanel.
GroupPanel* RadioGroupWidget::group() const { return static_cast<GroupPanel*>(control_); }

// The choices are the radio object's children and go first; only the box
// is left.
RadioGroupWidget::~RadioGroupWidget() {
  tk_DeleteGroup(group());
  // The base destructor runs next and deletes what control_ points to, since the group is owned;
  // the null keeps it from deleting the group again.
  control_ = nullptr;
}

void RadioGroupWidget::Enable(int flag) { tk_EnableGroup(group(), flag); }

void RadioGroupWidget::SetInt(int n) {
  // Choices count from 1. Zero and negative numbers are ignored, so they leave the current choice
  // unchanged and cannot clear it.
  if (n >= 1) tk_SetCheckedRadio(group(), n);
}

int RadioGroupWidget::GetInt() { return tk_GetCheckedRadio(group()); }

void CheckBoxWidget::Enable(int flag) { tk_EnableView(control_, flag); }

int CheckBoxWidget::IsEnabled() { return tk_IsViewEnabled(control_); }

void CheckBoxWidget::SetInt(int n) { tk_SetCheck(control_, n != 0 ? 1 : 0); }

int CheckBoxWidget::GetInt() { return tk_GetCheck(control_); }

void CheckBoxWidget::SetString(const std::string& text) { tk_SetTextAutoSize(control_, ui_Wide(text)); }

// Unchecked like the group's cast: the widget must have been made with a ListBoxControl.
ListBoxControl* ScrollListWidget::list() const { return static_cast<ListBoxControl*>(control_); }

void ComboBoxWidget::Enable(int flag) { tk_EnableView(control_, flag); }

void ComboBoxWidget::SetEditable(int flag) {
  if (auto* combo = dynamic_cast<ComboBase*>(control_)) tk_SetComboEditable(combo, flag);
}

void ComboBoxWidget::SetString(const std::string& text) {
  if (auto* combo = dynamic_cast<ComboBase*>(control_)) tk_ComboSetText(combo, ui_Wide(text));
}

void ComboBoxWidget::GetString(std::string& out) {
  // Cleared first, so the caller gets an empty text and not its old contents when the control is
  // no combo box.
  out.clear();
  if (auto* combo = dynamic_cast<ComboBase*>(control_)) out = tk_ComboGetText(combo).ToEscaped();
}

// The box belongs to the list's row record. After the list has rebuilt its rows, ReplaceControl
// must supply the current box before this or the two methods below are used, as they pass control_
// on unchecked.
void CheckRowWidget::Enable(int flag) { tk_EnableView(control_, flag); }

void CheckRowWidget::SetInt(int n) { tk_SetCheck(control_, n != 0 ? 1 : 0); }

int CheckRowWidget::GetInt() { return tk_GetCheck(control_); }
