// Room toolkit/ui: the script's UI objects (menus, panels, dialogs) and the
// widgets the toolkit builds for them.
//
// The script's UI objects: the nodes of a window's UI object tree
// (ui_context.h), each of one kind, each owning the widget (ui_widget.h)
// that its parent's creator made for it.
//
// The kind decides which children an object can create (a menu holds
// commands but no text field, a panel holds controls but no menus), what
// the value operations mean (the integer of a check box is its state, the
// text of a scroll list its selected row) and how a container lays its
// children out. A creator a kind does not have is refused with
// "%s: Illegal in %s" (the creator's name and the kind's name, level 8)
// and answers no widget, so the context removes the new node again.
//
// Life of an object: made empty by a UiKindFactory and linked under its
// parent, given its widget when the parent's creator succeeded, deleted
// with its subtree (children first) by the context; deleting it deletes
// its widget and with it the control. A container's adjusted flag is set
// by Adjust and cleared by every child creation.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/doc/entry_tree.h"
#include "toolkit/ui/ui_widget.h"

class FrameWindow;

// The creators, in the order of their names in kUiCreatorNames.
enum class UiCreator {
  kMenu, kButton, kStatic, kIconButton, kPanel, kTabControl, kToolbar, kFrame, kTextField, kPasswordTextField,
  kMessage, kRadioButton, kCheckBox, kSeparator, kPopup, kDialog, kScrollingList, kScrollingPanel, kOptionList,
  kComboBox, kMultiText, kGroup, kFileMask, kTabItem,
};
// "create menue", "create button", ...: the words a refusal names.
const char* ui_CreatorName(UiCreator creator);

// What a creator gets: the label, a second text (a panel's title, a
// dialog's default text, an icon's name), the dialog kind, the callback
// code, sizes, and the window and event receiver of the context.
struct UiCreateArgs {
  std::string label;
  std::string text;
  int dialog_kind = 0;
  int code = 0;
  int columns = 0;
  int rows = 0;
  int width_mm = 0;      // lists
  int option = 0;        // combo boxes
  int second_code = 0;   // a list's double click, a combo box's drop-down
  int flag = 0;
  FrameWindow* frame = nullptr;
  EventReceiver* receiver = nullptr;
};

class UiObject : public EntryNode {
 public:
  explicit UiObject(std::string name = {}) : EntryNode(std::move(name)) {}
  ~UiObject() override;

  const std::string& name() const { return text(); }
  UiObject* first_child() const { return static_cast<UiObject*>(child()); }
  UiObject* next_sibling() const { return static_cast<UiObject*>(next()); }
  UiObject* parent() const { return parent_; }
  void SetParent(UiObject* parent) { parent_ = parent; }
  UiWidget* widget() const { return widget_.get(); }
  void SetWidget(std::unique_ptr<UiWidget> widget) { widget_ = std::move(widget); }

  virtual const char* KindName() const { return "base"; }
  virtual int IsButtonKind() const { return 0; }
  virtual int IsContainerKind() const { return 0; }
  virtual int IsUniform() const { return 0; }
  virtual int IsAdjusted() { return 0; }
  // Rebuilds what the control shows of the children (after one was removed).
  virtual void Refill() {}
  // Makes the control and widget of the new child `node`; none after a
  // refusal or when the toolkit could not make the control.
  virtual std::unique_ptr<UiWidget> Create(UiCreator creator, const UiCreateArgs& args, UiObject& node);

  virtual void SetInt(int n);
  virtual void SetString(const std::string& text);
  virtual int GetInt();
  virtual void GetString(std::string& out);
  virtual int SetIcon(int, int) { return 0; }
  virtual int SetList(const std::vector<std::string>& list);
  virtual std::optional<std::vector<std::string>> GetList();
  virtual void SetEditable(int flag);
  virtual void ShowAt(int mode, int x, int y, int extra);
  virtual int MoveAt(int, int, int, int) { return 0; }
  virtual int IsEnable();
  virtual void SetHorizontal(int) {}
  virtual void SetHint(int) {}
  virtual void SetDefaultButton(int flag);
  virtual void SetDestructive(int) {}
  virtual int IsActive();
  virtual int Adjust() { return 0; }
  virtual int RightEdge();
  virtual void Place(const PlaceArgs& args);
  virtual void ClearItems() {}
  virtual void DialogOption(int) {}
  virtual void Extra1(int value);
  virtual void Extra2(int value);

 protected:
  // Reports "<creator>: Illegal in <kind>" at level 8; answers none.
  std::unique_ptr<UiWidget> Refuse(UiCreator creator) const;

 private:
  UiObject* parent_ = nullptr;
  std::unique_ptr<UiWidget> widget_;
};

// Makes the nodes of one kind for the entry-tree operations: the wanted
// name is compared ignoring case, a new node is of the kind and named so,
// and a node handed back is deleted through its own destructor.
class UiKindFactory : public EntryVisitor {
 public:
  virtual std::unique_ptr<UiObject> MakeObject() = 0;
  std::unique_ptr<EntryNode> NewNode() override;
  void Linked(EntryNode& node, int kind, EntryNode& at) override;
};

template <class Kind>
class UiFactoryOf : public UiKindFactory {
 public:
  explicit UiFactoryOf(std::string_view name) { SetName(name); }
  std::unique_ptr<UiObject> MakeObject() override { return std::make_unique<Kind>(); }
};

// A factory for the kind a creator makes (UiCreator::kTabItem: a tab page;
// kIconButton: an icon button).
std::unique_ptr<UiKindFactory> ui_FactoryFor(UiCreator creator, std::string_view name);

// The root of a window's tree: the window itself.
class UiPulldownArea : public UiObject {
 public:
  explicit UiPulldownArea(FrameWindow* frame);
  const char* KindName() const override { return "pulldown area"; }
  std::unique_ptr<UiWidget> Create(UiCreator creator, const UiCreateArgs& args, UiObject& node) override;
  FrameWindow* frame() const { return frame_; }

 private:
  FrameWindow* frame_;
};

// Pixels of two millimetres of screen, measured once.
int ui_TwoMillimetres();
