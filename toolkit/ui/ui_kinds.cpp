/*
 * Makes the controls that a parent UI object may hold and lays out the children of containers.
 * Each Create turns a creator code into a toolkit control wrapped in a widget, answers null when
 * the toolkit fails, and hands codes it does not serve to Refuse, which reports an error. A
 * container gives each child it makes a position in a row and records how wide the children are;
 * Adjust later reads positions and widths to place the children run by run. Creating a child
 * clears the layout flag, so the next Adjust lays out again, while one with nothing new answers
 * the stored edge.
 */
#include "toolkit/ui/ui_kinds.h"

#include <algorithm>

#include "toolkit/controls/tk_buttons.h"
#include "toolkit/controls/tk_fields.h"
#include "toolkit/frames/tk_frame.h"
#include "toolkit/controls/tk_lists.h"
#include "toolkit/frames/tk_menu.h"
#include "toolkit/controls/tk_combos.h"
#include "toolkit/controls/tk_multiline.h"
#include "toolkit/controls/tk_panel.h"
#include "toolkit/controls/tk_static.h"
#include "toolkit/controls/tk_tabs.h"
#include "toolkit/controls/tk_toolbar.h"
#include "toolkit/ui/ui_file_panel.h"

// --- Menus and pop-ups --------------------------------------------------------------

std::unique_ptr<UiWidget> UiMenu::Create(UiCreator creator, const UiCreateArgs& args, UiObject&) {
  // Covers both a missing widget and a control that is no pop-up menu; either way the caller gets
  // null without a report, unlike a refused creator.
  auto* menu = dynamic_cast<PopupMenu*>(widget() != nullptr ? widget()->control() : nullptr);
  if (menu == nullptr) return nullptr;
  WString label = ui_Wide(args.label);
  switch (creator) {
    case UiCreator::kMenu: {
      // The unique_ptr deletes the submenu if it cannot be attached; it is released to the widget
      // only after the attach answered 0.
      std::unique_ptr<PopupMenu> submenu(tk_CreateSubmenu(label, menu, args.code, args.receiver));
      if (submenu == nullptr || tk_AddSubmenu(menu, submenu.get(), label, 0) != 0) return nullptr;
      return std::make_unique<SubmenuWidget>(submenu.release(), true);
    }
    case UiCreator::kButton:
    case UiCreator::kCheckBox: {
      MenuCommand* command = tk_AddMenuCommand(menu, label, args.code, args.receiver, 0);
      if (command == nullptr) return nullptr;
      if (creator == UiCreator::kButton) return std::make_unique<MenuItemWidget>(command, true);
      return std::make_unique<CheckMenuItemWidget>(command, true);
    }
    case UiCreator::kSeparator: {
      MenuCommand* separator = tk_AddMenuSeparator(menu);
      if (separator == nullptr) return nullptr;
      return std::make_unique<SeparatorWidget>(separator, 0);
    }
    case UiCreator::kPanel: {
      // Two steps can fail here. Until the widget exists the panel is a bare pointer, so a failed
      // menu entry has to delete it by hand.
      PanelWindow* panel =
          tk_CreatePanel(args.frame, label, 100, 100, WString(""), WString(""), args.code, args.receiver);
      if (panel == nullptr) return nullptr;
      std::unique_ptr<ToolkitWindow> command(tk_AddMenuPanelEntry(menu, panel, label));
      if (command == nullptr) {
        delete panel;
        return nullptr;
      }
      return std::make_unique<MenuPanelWidget>(panel, std::move(command));
    }
    case UiCreator::kDialog: {
      // The dialog comes first because the menu command needs its receiver: activation goes to the
      // dialog's own command object, not to args.receiver. If the opener fails, the unique_ptr
      // takes the dialog down again. A menu has no rows, hence position 0.
      auto dialog = std::make_unique<FilePanelWidget>(args.frame, args.label, args.text, args.dialog_kind,
                                                      args.flag, FilePanelWidget::kInMenu);
      if (!dialog->valid()) return nullptr;
      std::unique_ptr<ToolkitWindow> opener(tk_AddMenuCommand(menu, label, args.code, dialog->command(), 0));
      if (opener == nullptr) return nullptr;
      dialog->SetOpener(std::move(opener), 0);
      return dialog;
    }
    default: return Refuse(creator);
  }
}

// --- Buttons, check boxes, radio groups, dialogs, tab controls -------------------------

std::unique_ptr<UiWidget> UiButton::Create(UiCreator creator, const UiCreateArgs&, UiObject&) {
  // No toolkit control is made for a text field under a button; the child gets only a holder
  // widget.
  if (creator == UiCreator::kTextField) return std::make_unique<TextHolderWidget>();
  return Refuse(creator);
}

// Without a widget, or with a control that is no PushButton, the call does nothing. The base kind
// reports an error instead.
void UiButton::SetDefaultButton(int flag) {
  if (auto* button = dynamic_cast<PushButton*>(widget() != nullptr ? widget()->control() : nullptr))
    tk_MakeDefaultButton(button, flag);
}

std::unique_ptr<UiWidget> UiCheckBox::Create(UiCreator creator, const UiCreateArgs&, UiObject&) {
  if (creator == UiCreator::kTextField) return std::make_unique<TextHolderWidget>();
  return Refuse(creator);
}

// Adds one choice to the radio group. The widget must already be set and be a RadioGroupWidget,
// since the cast is unchecked. The choice gets position 0: the group as a whole took the place in
// the container's row.
std::unique_ptr<UiWidget> UiRadioButton::Create(UiCreator creator, const UiCreateArgs& args, UiObject&) {
  if (creator != UiCreator::kButton) return Refuse(creator);
  auto* group = static_cast<RadioGroupWidget*>(widget());
  RadioButtonControl* choice =
      tk_CreateRadioButton(group->container(), group->group(), ui_Wide(args.label), args.code, args.receiver);
  if (choice == nullptr) return nullptr;
  return std::make_unique<ButtonWidget>(choice, 0);
}

void UiRadioButton::SetHorizontal(int flag) {
  auto* group = static_cast<RadioGroupWidget*>(widget());
  if (group != nullptr && group->group() != nullptr) tk_SetFlowMode(group->group()->Layout(), flag != 0 ? 1 : 0);
}

// The mask widget keeps a bare pointer to the file dialog, so it must not be used after this
// object's widget is gone. A dialog object without a file dialog answers null with no report.
std::unique_ptr<UiWidget> UiDialog::Create(UiCreator creator, const UiCreateArgs&, UiObject&) {
  if (creator != UiCreator::kFileMask) return Refuse(creator);
  auto* dialog = dynamic_cast<FilePanelWidget*>(widget());
  if (dialog == nullptr || dialog->file_dialog() == nullptr) return nullptr;
  return std::make_unique<FileMaskWidget>(dialog->file_dialog());
}

void UiDialog::DialogOption(int value) {
  if (widget() != nullptr) widget()->DialogOption(value);
}

std::unique_ptr<UiWidget> UiTabControl::Create(UiCreator creator, const UiCreateArgs& args, UiObject&) {
  if (creator != UiCreator::kTabItem) return Refuse(creator);
  TabPage* page = tk_AddTabPage(widget() != nullptr ? widget()->control() : nullptr, ui_Wide(args.label),
                                args.code, args.receiver);
  if (page == nullptr) return nullptr;
  return std::make_unique<TabPageWidget>(page);
}

// --- Containers ---------------------------------------------------------------------

ToolkitWindow* UiContainer::Holder() { return widget() != nullptr ? widget()->control() : nullptr; }

// A group has no control of its own for its children, so it asks its parent; nested groups climb
// until a container with its own control answers. Under a parent that is no container the result
// is null, and Create then makes nothing.
ToolkitWindow* UiGroup::Holder() {
  auto* container = dynamic_cast<UiContainer*>(parent());
  return container != nullptr ? container->Holder() : nullptr;
}

// Position 1 starts a row, and PlaceChildren splits the children there. Three children made while
// horizontal get 1, 2, 3 and raise widest_row_ to 3; made while vertical, each gets 1 and so a row
// to itself.
int UiContainer::NextPosition() {
  bool horizontal = widget() != nullptr && widget()->IsHorizontal() != 0;
  int position = horizontal ? counter_ + 1 : 1;
  counter_ = position;
  widest_row_ = std::max(widest_row_, position);
  return position;
}

// Keeps two running maxima that are only ever raised: one for fields, one for button-like
// controls, which also get a gap of two millimetres. With a gap of 7 pixels, a button of Width()
// 59 records 59 + 1 + 7 = 67. Creators not listed count only through their right edge in
// ContentWidth.
void UiContainer::Record(UiCreator creator, UiWidget& widget) {
  switch (creator) {
    case UiCreator::kTextField:
    case UiCreator::kPasswordTextField:
    case UiCreator::kMessage:
    case UiCreator::kRadioButton:
    case UiCreator::kCheckBox:
    case UiCreator::kOptionList:
    case UiCreator::kComboBox:
      widest_field_ = std::max(widest_field_, widget.Width() + 1);
      break;
    case UiCreator::kButton:
    case UiCreator::kStatic:
    case UiCreator::kIconButton:
    case UiCreator::kPanel:
    case UiCreator::kDialog:
      widest_uniform_ = std::max(widest_uniform_, widget.Width() + 1 + ui_TwoMillimetres());
      break;
    default: break;
  }
}

std::unique_ptr<UiWidget> UiContainer::Create(UiCreator creator, const UiCreateArgs& args, UiObject&) {
  ToolkitWindow* holder = Holder();
  if (holder == nullptr) return nullptr;
  WString label = ui_Wide(args.label);
  std::unique_ptr<UiWidget> made;
  // Called only once the control exists, so a failed creation uses up no position and leaves no
  // hole in the row.
  auto position = [this] { return NextPosition(); };
  switch (creator) {
    case UiCreator::kButton:
      if (PushButton* button = tk_CreatePushButton(holder, label, args.code, args.receiver))
        made = std::make_unique<ButtonWidget>(button, position());
      break;
    case UiCreator::kStatic:
      if (StaticText* text = tk_CreateStaticText(holder, label, args.code, args.receiver))
        made = std::make_unique<StaticWidget>(text, position());
      break;
    case UiCreator::kIconButton:
      if (BitmapButton* button = tk_CreateBitmapButton(holder, args.label, 0, 0, args.code, args.receiver))
        made = std::make_unique<ButtonWidget>(button, position());
      break;
    case UiCreator::kPanel: {
      // The panel's title falls back to the button's label when no text is given.
      WString title = ui_Wide(args.text.empty() ? args.label : args.text);
      if (PanelWindow* panel = tk_CreatePanelButton(holder, label, title, args.code, args.receiver))
        made = std::make_unique<PanelWidget>(panel, position(), true);
      break;
    }
    case UiCreator::kTabControl:
      if (TabControl* tabs = tk_CreateTabControl(holder))
        made = std::make_unique<TabControlWidget>(tabs, position());
      break;
    case UiCreator::kTextField:
    case UiCreator::kPasswordTextField: {
      int characters = args.columns > 0 ? args.columns : 20;
      EditField* field = creator == UiCreator::kTextField
                             ? tk_CreateEditField(holder, label, characters, args.code, args.receiver)
                             : tk_CreatePasswordField(holder, label, characters, args.code, args.receiver);
      if (field != nullptr) made = std::make_unique<TextFieldWidget>(field, position());
      break;
    }
    case UiCreator::kRadioButton:
      // This makes the empty group; its choices come later through UiRadioButton::Create.
      if (GroupPanel* group = tk_CreateGroup(holder, label))
        made = std::make_unique<RadioGroupWidget>(group, holder, position());
      break;
    case UiCreator::kCheckBox:
      if (CheckBoxControl* box = tk_CreateCheckBox(holder, label, args.code, args.receiver))
        made = std::make_unique<CheckBoxWidget>(box, position());
      break;
    case UiCreator::kSeparator:
      // A separator here has no control, yet it takes a position and so counts in the row.
      made = std::make_unique<SeparatorWidget>(nullptr, position());
      break;
    case UiCreator::kDialog: {
      // The push button sends its events to the command object inside the dialog widget, so the
      // dialog must exist first. The early returns drop it before a position is taken.
      auto dialog = std::make_unique<FilePanelWidget>(args.frame, args.label, args.text, args.dialog_kind,
                                                      args.flag, FilePanelWidget::kInContainer);
      if (!dialog->valid()) return nullptr;
      PushButton* opener = tk_CreatePushButton(holder, label, args.code, dialog->command());
      if (opener == nullptr) return nullptr;
      // Opening the dialog leaves the panel where it is.
      tk_SetButtonKeepsPanel(opener, 1);
      dialog->SetOpener(std::unique_ptr<ToolkitWindow>(opener), position());
      made = std::move(dialog);
      break;
    }
    case UiCreator::kScrollingList:
      if (ListBoxControl* list = tk_CreateListBox(holder, args.rows > 0 ? args.rows : 5, args.code,
                                                  args.second_code, args.receiver, 0, args.width_mm, label))
        made = std::make_unique<ScrollListWidget>(list, position());
      break;
    case UiCreator::kComboBox: {
      int characters = args.columns > 0 ? args.columns : 20;
      // The receiver is passed a second time only when a second code is set; otherwise that slot
      // gets null.
      if (EditableCombo* combo =
              tk_CreateEditableCombo(holder, label, args.option, characters, args.code, args.second_code,
                                     args.receiver, args.second_code != 0 ? args.receiver : nullptr))
        made = std::make_unique<ComboBoxWidget>(combo, position());
      break;
    }
    case UiCreator::kMultiText: {
      // Owned here until the edit control exists, so a failed edit also removes the caption.
      std::unique_ptr<ToolkitWindow> caption;
      if (!args.text.empty()) caption.reset(tk_CreateLabel(holder, ui_Wide(args.text)));
      if (MultiLineEdit* edit = tk_CreateMultiLineEdit(holder, args.rows > 0 ? args.rows : 5,
                                                       args.columns > 0 ? args.columns : 40, 1, 0))
        made = std::make_unique<MultiTextWidget>(edit, std::move(caption), position());
      break;
    }
    case UiCreator::kGroup: {
      // The group starts with the direction of its container, or horizontal if there is no widget
      // to ask.
      int horizontal = widget() != nullptr ? widget()->IsHorizontal() : 1;
      made = std::make_unique<GroupWidget>(holder, position(), horizontal);
      break;
    }
    default: return Refuse(creator);
  }
  if (made == nullptr) return nullptr;
  Record(creator, *made);
  // The stored layout no longer covers all children, so the next Adjust has to run again.
  adjusted_ = 0;
  return made;
}

// Centres on the first showing only; later ones leave out that step. The base kind centres each
// time.
void UiContainer::ShowAt(int mode, int x, int y, int extra) {
  if (widget() == nullptr) return;
  if (!shown_) widget()->Centre(0);
  shown_ = 1;
  widget()->ShowAt(mode, x, y, extra);
}

void UiContainer::SetHorizontal(int flag) {
  if (widget() == nullptr) return;
  bool horizontal = flag != 0;
  if (horizontal == (widget()->IsHorizontal() != 0)) return;
  // Starts the next horizontal row afresh. After children 1, 2, 3, switching to vertical and
  // straight back makes the next child 1, a new row. If a child is made while vertical, it gets 1,
  // and the first one after switching back gets 2 and joins its row. A call that repeats the
  // current direction returns above and keeps the count.
  if (!horizontal) counter_ = 0;
  widget()->SetHorizontal(horizontal ? 1 : 0);
  if (ToolkitWindow* holder = Holder()) tk_SetFlowMode(holder->Layout(), horizontal ? 1 : 0);
}

// Takes the larger of the furthest right edge plus one and a full row of widest uniform controls.
// With a furthest edge of 180, a uniform width of 67 and rows of 3, that is max(181, 201) = 201.
// No children give 0.
int UiContainer::ContentWidth() {
  int widest_edge = -1;
  for (UiObject* child = first_child(); child != nullptr; child = child->next_sibling())
    widest_edge = std::max(widest_edge, child->RightEdge());
  return std::max(widest_edge + 1, widest_uniform_ * widest_row_);
}

// Answers the right edge of the last child placed, which need not be the furthest one, or -1
// without children.
int UiContainer::PlaceChildren(int content_width, int widest_field, int widest_uniform) {
  int last_edge = -1;
  UiObject* child = first_child();
  while (child != nullptr) {
    // One run: this child and those after it up to the next that starts
    // a row.
    PlaceArgs args;
    args.widest_field = widest_field;
    args.widest_uniform = widest_uniform;
    args.content_width = content_width;
    args.all_uniform = 1;
    args.count = 0;
    UiObject* end = child;
    // The first pass only measures: Place needs the count, total width and uniformity of the whole
    // run before its first child is placed. Positions 1, 2, 3, 1 give a run of three and a run of
    // one. A child without a widget never starts a run, and one non-uniform child clears
    // all_uniform for its run.
    do {
      ++args.count;
      args.run_width += end->widget() != nullptr ? end->widget()->Width() : 0;
      args.all_uniform &= end->IsUniform();
      end = end->next_sibling();
    } while (end != nullptr && (end->widget() == nullptr || end->widget()->position() != 1));
    // -1 tells the first child of the run that nothing stands to its left.
    args.previous_edge = -1;
    for (; child != end; child = child->next_sibling()) {
      child->Place(args);
      last_edge = child->RightEdge();
      args.previous_edge = last_edge;
    }
  }
  return last_edge;
}

// The content width is taken before anything moves, so it rests on the edges the children have at
// that moment.
int UiContainer::Adjust() {
  if (adjusted_) return adjusted_edge_;
  content_width_ = ContentWidth();
  adjusted_edge_ = PlaceChildren(content_width_, widest_field_, widest_uniform_);
  adjusted_ = 1;
  ++layouts_;
  return adjusted_edge_;
}

// Measured from the children, not asked of the widget, so the parent's ContentWidth sees how far
// the nested rows reach.
int UiTabPage::RightEdge() { return ContentWidth(); }

// Lays out the nested rows with the page's own content width but the larger of both widest values:
// with 50 here and 80 in the parent, fields use 80 and line up with the parent's. It bypasses the
// stored result of Adjust, so each call places the children again.
void UiTabPage::Place(const PlaceArgs& args) {
  PlaceChildren(ContentWidth(), std::max(widest_field(), args.widest_field),
                std::max(widest_uniform(), args.widest_uniform));
}
