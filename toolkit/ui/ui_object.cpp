/*
 * Gives UI objects their default behaviour, picks the factory for each creator code, and makes the
 * controls that stand directly under the root. An object passes most calls on to its widget and
 * falls back to a fixed answer while it has none. The factories make the named tree nodes and tell
 * a child who its parent is; the widget is made by the parent's Create and set on the node
 * afterwards. The root carries the frame window as its widget and makes menus, pop-ups, panels,
 * toolbars and dialogs for it.
 */
#include "toolkit/ui/ui_object.h"

#include "base/text/message.h"
#include "platform/core/dc_guards.h"
#include "platform/core/gdi.h"
#include "toolkit/frames/tk_frame.h"
#include "toolkit/frames/tk_menu.h"
#include "toolkit/controls/tk_panel.h"
#include "toolkit/controls/tk_toolbar.h"
#include "toolkit/ui/ui_file_panel.h"
#include "toolkit/ui/ui_kinds.h"

namespace {

// Indexed by the numeric value of UiCreator, so the order must follow that enum and a new creator
// needs its name at the same place.
constexpr const char* kCreatorNames[] = {
    "create menue",          "create button",         "create static",      "create icon button",
    "create panel",          "create tabcontrol",     "create toolbar",     "create frame",
    "create textfield",      "create passwordtextfield", "create message",  "create radio button",
    "create check box",      "create separator",      "create popup",       "create dialog",
    "create scrolling list", "create scrolling panel", "create option list", "create combo box",
    "create multi text",     "create group",          "create filemask",    "create tabitem",
};

}  // namespace

const char* ui_CreatorName(UiCreator creator) { return kCreatorNames[static_cast<int>(creator)]; }

int ui_TwoMillimetres() {
  // Worked out once, at the first call, and kept for the whole run. Screen lines divided by screen
  // height in millimetres, times two: 1080 lines on 300 mm give 7.2, cut to 7. A device that
  // reports no height gives 0, which avoids the division.
  static const int pixels = [] {
    pw::MemoryDC dc(nullptr);
    int resolution = pw::GetDeviceCaps(dc, pw::VERTRES);
    int size = pw::GetDeviceCaps(dc, pw::VERTSIZE);
    return size > 0 ? static_cast<int>(2.0 * resolution / size) : 0;
  }();
  return pixels;
}

// --- The base kind -------------------------------------------------------------------

UiObject::~UiObject() = default;

// Always answers null, so a Create can report and fail in one return statement.
std::unique_ptr<UiWidget> UiObject::Refuse(UiCreator creator) const {
  msg_ReportF(MSG_ERROR, "%s: Illegal in %s", ui_CreatorName(creator), KindName());
  return nullptr;
}

// By default an object takes no children; kinds that do override this.
std::unique_ptr<UiWidget> UiObject::Create(UiCreator creator, const UiCreateArgs&, UiObject&) {
  return Refuse(creator);
}

void UiObject::SetInt(int n) {
  if (widget_) widget_->SetInt(n);
}

void UiObject::SetString(const std::string& text) {
  if (widget_) widget_->SetString(text);
}

// -1 stands for an object without a widget.
int UiObject::GetInt() { return widget_ ? widget_->GetInt() : -1; }

// Cleared first, so that without a widget the caller gets an empty string and not its old content.
void UiObject::GetString(std::string& out) {
  out.clear();
  if (widget_) widget_->GetString(out);
}

// Answers 1 whatever the widget does with the list, and also without a widget; the list kinds
// override this and can answer 0.
int UiObject::SetList(const std::vector<std::string>& list) {
  if (widget_) widget_->SetList(list);
  return 1;
}

std::optional<std::vector<std::string>> UiObject::GetList() {
  return widget_ ? widget_->GetList() : std::nullopt;
}

void UiObject::SetEditable(int flag) {
  if (widget_) widget_->SetEditable(flag);
}

// Centres before every showing; containers override this to centre only once.
void UiObject::ShowAt(int mode, int x, int y, int extra) {
  if (!widget_) return;
  widget_->Centre(0);
  widget_->ShowAt(mode, x, y, extra);
}

// Without a widget an object counts as enabled, though IsActive below answers 0 for it.
int UiObject::IsEnable() { return widget_ ? widget_->IsEnabled() : 1; }

void UiObject::SetDefaultButton(int) { msg_ReportF(MSG_ERROR, "%s: Illegal in %s", "set defbutton", KindName()); }

int UiObject::IsActive() { return widget_ ? widget_->IsActive() : 0; }

// -1 means no extent: a container adds 1 to the furthest edge, so such a child adds nothing to the
// content width.
int UiObject::RightEdge() { return widget_ ? widget_->RightEdge() : -1; }

void UiObject::Place(const PlaceArgs& args) {
  if (widget_) widget_->Place(args);
}

void UiObject::Extra1(int value) {
  if (widget_) widget_->Extra1(value);
}

void UiObject::Extra2(int value) {
  if (widget_) widget_->Extra2(value);
}

// --- Factories ------------------------------------------------------------------------

std::unique_ptr<EntryNode> UiKindFactory::NewNode() {
  // The node is named before it is handed out, because list rows take their text from the node's
  // name.
  std::unique_ptr<UiObject> object = MakeObject();
  object->SetText(name());
  return object;
}

void UiKindFactory::Linked(EntryNode& node, int kind, EntryNode& at) {
  // Only for a child link is the other node the parent; for other kinds of link the parent is left
  // untouched here.
  if (kind == ENTRY_LINK_CHILD) static_cast<UiObject&>(node).SetParent(static_cast<UiObject*>(&at));
}

// The factory decides the class of the node, and with it which children the node will accept
// later. Creators without a case, such as kMessage and kOptionList, get a plain UiObject, which
// refuses all children.
std::unique_ptr<UiKindFactory> ui_FactoryFor(UiCreator creator, std::string_view name) {
  switch (creator) {
    case UiCreator::kMenu: return std::make_unique<UiFactoryOf<UiMenu>>(name);
    case UiCreator::kPopup: return std::make_unique<UiFactoryOf<UiPopup>>(name);
    case UiCreator::kButton: return std::make_unique<UiFactoryOf<UiButton>>(name);
    case UiCreator::kIconButton: return std::make_unique<UiFactoryOf<UiIconButton>>(name);
    case UiCreator::kStatic: return std::make_unique<UiFactoryOf<UiStatic>>(name);
    case UiCreator::kPanel: return std::make_unique<UiFactoryOf<UiPanel>>(name);
    case UiCreator::kTabItem: return std::make_unique<UiFactoryOf<UiTabPage>>(name);
    case UiCreator::kTabControl: return std::make_unique<UiFactoryOf<UiTabControl>>(name);
    case UiCreator::kToolbar: return std::make_unique<UiFactoryOf<UiToolbar>>(name);
    case UiCreator::kGroup: return std::make_unique<UiFactoryOf<UiGroup>>(name);
    case UiCreator::kTextField: return std::make_unique<UiFactoryOf<UiTextField>>(name);
    case UiCreator::kPasswordTextField: return std::make_unique<UiFactoryOf<UiPasswordTextField>>(name);
    case UiCreator::kRadioButton: return std::make_unique<UiFactoryOf<UiRadioButton>>(name);
    case UiCreator::kCheckBox: return std::make_unique<UiFactoryOf<UiCheckBox>>(name);
    case UiCreator::kSeparator: return std::make_unique<UiFactoryOf<UiSeparator>>(name);
    case UiCreator::kDialog: return std::make_unique<UiFactoryOf<UiDialog>>(name);
    case UiCreator::kScrollingList: return std::make_unique<UiFactoryOf<UiScrollList>>(name);
    case UiCreator::kComboBox: return std::make_unique<UiFactoryOf<UiComboBox>>(name);
    case UiCreator::kMultiText: return std::make_unique<UiFactoryOf<UiMultiText>>(name);
    case UiCreator::kFileMask: return std::make_unique<UiFactoryOf<UiFileMask>>(name);
    default: return std::make_unique<UiFactoryOf<UiObject>>(name);
  }
}

// --- The root --------------------------------------------------------------------------

UiPulldownArea::UiPulldownArea(FrameWindow* frame) : frame_(frame) {
  SetWidget(std::make_unique<WindowWidget>(frame));
  // The result is dropped on purpose: the call makes the measurement happen now, and later calls
  // read the stored value.
  ui_TwoMillimetres();
}

std::unique_ptr<UiWidget> UiPulldownArea::Create(UiCreator creator, const UiCreateArgs& args, UiObject&) {
  WString label = ui_Wide(args.label);
  switch (creator) {
    case UiCreator::kMenu: {
      auto* window = static_cast<WindowWidget*>(widget());
      MenuBar* bar = window->Bar();
      // Without a menu bar there is nothing to attach to, and the creation fails without a report.
      if (bar == nullptr) return nullptr;
      std::unique_ptr<PopupMenu> menu(tk_CreateSubmenu(label, bar, args.code, args.receiver));
      // As with submenus, the menu stays owned here until the bar has accepted it, and is deleted
      // if it has not.
      if (menu == nullptr || tk_AddMenuBarEntry(frame_, bar, menu.get(), label, 0) != 0) return nullptr;
      return std::make_unique<SubmenuWidget>(menu.release(), true);
    }
    case UiCreator::kPopup: {
      // The pop-up is made without a parent menu, so the frame is set as its owner separately.
      PopupMenu* menu = tk_CreatePopupMenu(nullptr, label, args.code, args.receiver);
      if (menu == nullptr) return nullptr;
      auto popup = std::make_unique<PopupMenuWidget>(menu, true);
      popup->SetOwner(frame_);
      return popup;
    }
    case UiCreator::kPanel: {
      PanelWindow* panel =
          tk_CreatePanel(frame_, label, 100, 100, WString(""), WString(""), args.code, args.receiver);
      if (panel == nullptr) return nullptr;
      // Position 0, since the root has no rows. The last argument differs from that of a panel
      // made in a container, which comes with a button to open it.
      return std::make_unique<PanelWidget>(panel, 0, false);
    }
    case UiCreator::kToolbar: {
      PanelWindow* toolbar = tk_CreateToolbar(frame_);
      if (toolbar == nullptr) return nullptr;
      return std::make_unique<ToolbarWidget>(toolbar);
    }
    case UiCreator::kDialog: {
      // No opener is made under the root, so nothing here activates the dialog; it appears when
      // ShowAt is called on the object.
      auto dialog = std::make_unique<FilePanelWidget>(frame_, args.label, args.text, args.dialog_kind, args.flag,
                                                      FilePanelWidget::kUnderRoot);
      if (!dialog->valid()) return nullptr;
      return dialog;
    }
    default: return Refuse(creator);
  }
}
