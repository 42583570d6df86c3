/*
 * Keeps a tree of named UI objects and turns paths into its nodes. The creators pack their
 * arguments into a UiCreateArgs and meet in Create, which uses FindParent to reach the place,
 * appends a node and has the parent make the widget for it. Getters and setters go through Find
 * and hand the request to the node or its widget. Both lookups depend on the current path, but
 * only FindParent makes the root. Nodes are owned by the tree while the member list holds bare
 * pointers, so Remove clears those pointers before it deletes anything.
 */
#include "toolkit/ui/ui_context.h"

#include <algorithm>

#include "base/text/message.h"
#include "platform/core/window.h"
#include "toolkit/ui/ui_file_panel.h"

namespace {

// The stored name of a component: cut at its first TAB.
std::string NameOf(std::string_view component) { return std::string(component.substr(0, component.find('\t'))); }

// The label of a component: backslashes removed, the character after one
// kept, the TAB part kept.
std::string LabelOf(std::string_view component) {
  std::string label;
  for (size_t i = 0; i < component.size(); ++i) {
    // A backslash at the very end has nothing to protect and is kept as it is: "a\/b" reads "a/b",
    // while "a\" stays "a\".
    if (component[i] == '\\' && i + 1 < component.size()) ++i;
    label += component[i];
  }
  return label;
}

// Null when no child has that name. The cast rests on the nodes of this tree being UiObjects,
// which Create assumes as well when it appends one.
UiObject* ChildNamed(UiObject& parent, const std::string& name) {
  EntryVisitor visitor;
  visitor.SetName(name);
  return static_cast<UiObject*>(EntryTree_SkipWhile(visitor, parent.child()));
}

// Deletes a detached subtree, each node after its children: a control
// goes before the container that holds it.
void DeleteTree(std::unique_ptr<EntryNode> tree) {
  EntryVisitor visitor;
  EntryTree_Walk(visitor, std::move(tree));
}

// The arguments of a creator.
UiCreateArgs Args(std::string_view label = {}, int code = 0, int columns = 0, int rows = 0) {
  UiCreateArgs args;
  args.label = std::string(label);
  args.code = code;
  args.columns = columns;
  args.rows = rows;
  return args;
}

}  // namespace

// Escaped pairs are copied whole, so an escaped slash does not split: "/a\/b/c" gives "a\/b" and
// "c". The backslash has to stay, because names are stored and compared with it; LabelOf is what
// strips it.
std::vector<std::string> ui_SplitPath(std::string_view path) {
  std::vector<std::string> components;
  std::string current;
  for (size_t i = 0; i < path.size(); ++i) {
    char c = path[i];
    if (c == '\\' && i + 1 < path.size()) {
      current += c;
      current += path[++i];
    } else if (c == '/') {
      // Leading, doubled and trailing slashes leave empty components, which are dropped, so "/"
      // gives an empty list. The clear() puts the moved-from string back into a known state before
      // it is filled again.
      if (!current.empty()) components.push_back(std::move(current));
      current.clear();
    } else {
      current += c;
    }
  }
  if (!current.empty()) components.push_back(std::move(current));
  return components;
}

// Cuts at the last slash that is neither escaped nor the final character: "/Edit/Copy" and
// "/Edit/Copy/" both give "/Edit". A cut at position 0, or none, means the parent is the root.
std::string ui_ParentPath(std::string_view path) {
  size_t cut = std::string_view::npos;
  for (size_t i = 0; i < path.size(); ++i) {
    if (path[i] == '\\' && i + 1 < path.size()) {
      ++i;
    } else if (path[i] == '/' && i + 1 < path.size()) {
      cut = i;
    }
  }
  if (cut == std::string_view::npos || cut == 0) return "/";
  return std::string(path.substr(0, cut));
}

UiContext::UiContext(FrameWindow* frame, EventReceiver* receiver) : frame_(frame), receiver_(receiver) {}

UiContext::~UiContext() {
  // The children are detached and deleted while the root still exists, so that the controls go
  // before the area that holds them.
  if (root_) {
    DeleteTree(std::move(root_->Link(ENTRY_LINK_CHILD)));
    root_.reset();
  }
}

// With "/Edit" as the current path, "Copy" becomes "/Edit/Copy" and ".." becomes "/". The root has
// its own case so that no doubled slash arises. Since ".." counts only as the whole path, in
// "../Copy" it is taken as an ordinary component name.
void UiContext::ResolvePath(std::string_view path, std::string& out) const {
  if (path.empty()) out = current_;
  else if (path.front() == '/') out = std::string(path);
  else if (path == "..") out = ui_ParentPath(current_);
  else if (current_ == "/") out = "/" + std::string(path);
  else out = current_ + "/" + std::string(path);
}

// The new path is not looked up in the tree, so it may name an object that is made later; a wrong
// one shows only when a later lookup fails.
int UiContext::ChangePath(std::string_view path) {
  if (!path.empty()) {
    std::string resolved;
    ResolvePath(path, resolved);
    current_ = resolved;
  }
  return 1;
}

// "/" has no components and so gives the root itself. Each component is cut by NameOf first, so a
// path that still carries its TAB part finds the object stored without it. Before the first
// creation there is no root and the answer is null.
UiObject* UiContext::Find(std::string_view path) {
  if (!root_) return nullptr;
  std::string resolved;
  ResolvePath(path, resolved);
  UiObject* node = root_.get();
  for (const std::string& component : ui_SplitPath(resolved)) {
    node = ChildNamed(*node, NameOf(component));
    if (node == nullptr) return nullptr;
  }
  return node;
}

UiObject* UiContext::FindParent(std::string_view path, std::string& name, std::string& label) {
  name.clear();
  label.clear();
  std::string resolved;
  ResolvePath(path, resolved);
  if (resolved.empty()) return nullptr;
  if (!root_) root_ = std::make_unique<UiPulldownArea>(frame_);
  std::vector<std::string> components = ui_SplitPath(resolved);
  UiObject* node = root_.get();
  // The root comes back with an empty name. Callers must test for that: Create refuses it, and
  // Remove takes it to mean the whole tree.
  if (components.empty()) return node;
  // Stops one short of the last component, which need not exist yet: for "/Edit/Copy" the walk
  // ends at Edit and the name is "Copy". A missing component on the way ends the lookup, as
  // parents are not made on demand.
  for (size_t i = 0; i + 1 < components.size(); ++i) {
    node = ChildNamed(*node, NameOf(components[i]));
    if (node == nullptr) return nullptr;
  }
  name = NameOf(components.back());
  label = LabelOf(components.back());
  return node;
}

// The common path of all creators. The word names the kind of object in the duplicate message;
// null refuses a duplicate without a message. The result is 1 only when both node and widget
// exist.
int UiContext::Create(UiCreator creator, const char* word, std::string_view path, UiCreateArgs args) {
  std::string name;
  std::string label;
  UiObject* parent = FindParent(path, name, label);
  if (parent == nullptr || name.empty()) return 0;
  if (ChildNamed(*parent, name) != nullptr) {
    // The path is a string_view that need not end in a NUL, hence the length passed along with the
    // pointer.
    if (word != nullptr) msg_ReportF(MSG_ERROR, "%s: %.*s already exist", word, static_cast<int>(path.size()), path.data());
    return 0;
  }
  // The node goes into the tree before its widget is made, because the parent's Create is handed
  // the node. The duplicate test above must come first, or FindOrAppend could return an existing
  // node.
  std::unique_ptr<UiKindFactory> factory = ui_FactoryFor(creator, name);
  auto* node = static_cast<UiObject*>(EntryTree_FindOrAppend(*factory, *parent));
  // A label given by the caller wins; otherwise the path supplies it, so "/File/Open" reads "Open"
  // without further arguments.
  if (args.label.empty()) args.label = label;
  // These are the frame and receiver in force now, so SetFrame and SetReceiver have to be called
  // before the creations that depend on them.
  args.frame = frame_;
  args.receiver = receiver_;
  std::unique_ptr<UiWidget> widget = parent->Create(creator, args, *node);
  if (widget == nullptr) {
    // Takes the node out again, so that the name is free and a second attempt is not refused as a
    // duplicate.
    EntryTree_Walk(*factory, EntryTree_Unlink(*factory, *node, *parent));
    return 0;
  }
  node->SetWidget(std::move(widget));
  return 1;
}

int UiContext::CreateMenu(std::string_view path, std::string_view label, int code) {
  return Create(UiCreator::kMenu, "menu", path, Args(label, code));
}

int UiContext::CreatePopup(std::string_view path, std::string_view label, int code) {
  return Create(UiCreator::kPopup, "popup", path, Args(label, code));
}

int UiContext::CreateButton(std::string_view path, std::string_view label, int code) {
  return Create(UiCreator::kButton, "button", path, Args(label, code));
}

int UiContext::CreateStatic(std::string_view path, std::string_view label, int code) {
  return Create(UiCreator::kStatic, nullptr, path, Args(label, code));
}

// The icon travels in the label argument, so an empty one is replaced by the path's last component
// like any other label.
int UiContext::CreateIconButton(std::string_view path, std::string_view icon, int code) {
  return Create(UiCreator::kIconButton, nullptr, path, Args(icon, code));
}

int UiContext::CreatePanel(std::string_view path, std::string_view label, int code) {
  return Create(UiCreator::kPanel, "panel", path, Args(label, code));
}

int UiContext::CreateTabControl(std::string_view path) { return Create(UiCreator::kTabControl, "tabcontrol", path, {}); }

int UiContext::CreateTabItem(std::string_view path, std::string_view label, int code) {
  return Create(UiCreator::kTabItem, "tabitem", path, Args(label, code));
}

int UiContext::CreateToolbar(std::string_view path) { return Create(UiCreator::kToolbar, "toolbar", path, {}); }

// The size is passed on as the number of columns.
int UiContext::CreateTextField(std::string_view path, int size) {
  return Create(UiCreator::kTextField, "textfield", path, Args({}, 0, size));
}

int UiContext::CreatePasswordTextField(std::string_view path, int size) {
  return Create(UiCreator::kPasswordTextField, "passwordtextfield", path, Args({}, 0, size));
}

int UiContext::CreateRadioButton(std::string_view path) {
  return Create(UiCreator::kRadioButton, "radio button", path, {});
}

int UiContext::CreateCheckBox(std::string_view path, int code) {
  return Create(UiCreator::kCheckBox, "checkbox", path, Args({}, code));
}

int UiContext::CreateSeparator(std::string_view path) { return Create(UiCreator::kSeparator, "separator", path, {}); }

int UiContext::CreateDialog(std::string_view path, std::string_view label, std::string_view text,
                            std::string_view kind_name, int code, int flag) {
  int kind = ui_DialogKind(kind_name);
  std::string title(label);
  // "Save As..." is the usual wording of a menu entry; the dialog's title becomes "Save As".
  if (title.size() >= 3 && title.compare(title.size() - 3, 3, "...") == 0) title.resize(title.size() - 3);
  if (kind == 0) {
    // An unknown kind makes nothing: the node would only be removed again.
    std::string name;
    std::string leaf;
    // The lookup still runs so that a name already taken is reported, as Create would do for a
    // known kind.
    UiObject* parent = FindParent(path, name, leaf);
    if (parent != nullptr && !name.empty() && ChildNamed(*parent, name) != nullptr)
      msg_ReportF(MSG_ERROR, "dialog: %.*s already exist", static_cast<int>(path.size()), path.data());
    return 0;
  }
  // Create would take an empty label from the path by itself, but with the dots left on. Fetching
  // it here lets "/File/Save As..." be trimmed to "Save As" too.
  if (title.empty()) {
    std::string name;
    FindParent(path, name, title);
    if (title.size() >= 3 && title.compare(title.size() - 3, 3, "...") == 0) title.resize(title.size() - 3);
  }
  UiCreateArgs args = Args(title, code);
  args.text = std::string(text);
  args.dialog_kind = kind;
  args.flag = flag;
  int made = Create(UiCreator::kDialog, "dialog", path, args);
  // The save dialog with formats gets its format choice as a child node, which needs the dialog's
  // node to be in place. Whether that child could be made does not change the result.
  if (made == 0 || kind != UI_DIALOG_SAVE_FORMAT) return made;
  std::string resolved;
  ResolvePath(path, resolved);
  CreateFileMask(resolved + "/Format:", "Format:");
  return made;
}

int UiContext::CreateScrollList(std::string_view path, std::string_view label, int number1, int number2, int code,
                                int second_code) {
  UiCreateArgs args = Args(label, code);
  args.rows = number1;
  args.width_mm = number2;
  args.second_code = second_code;
  return Create(UiCreator::kScrollingList, "scroll list", path, args);
}

int UiContext::CreateComboBox(std::string_view path, std::string_view label, int number1, int number2, int code,
                              int second_code) {
  UiCreateArgs args = Args(label, code);
  args.columns = number1;
  args.option = number2;
  args.second_code = second_code;
  return Create(UiCreator::kComboBox, "combo box", path, args);
}

// The label goes into the text argument here; the label argument stays empty and Create fills it
// from the path.
int UiContext::CreateMultiText(std::string_view path, std::string_view label, int columns, int rows) {
  UiCreateArgs args = Args({}, 0, columns, rows);
  args.text = std::string(label);
  return Create(UiCreator::kMultiText, "multi text", path, args);
}

int UiContext::CreateGroup(std::string_view path) { return Create(UiCreator::kGroup, "group", path, {}); }

int UiContext::CreateFileMask(std::string_view path, std::string_view label) {
  return Create(UiCreator::kFileMask, "filemask", path, Args(label));
}

// Must run before the subtree is deleted, since it follows the links of its nodes. An explicit
// stack gathers the subtree, and the members are then compared by address, so an object registered
// twice is dropped twice.
void UiContext::Forget(UiObject* subtree) {
  // The members inside the subtree go with it.
  std::vector<UiObject*> inside;
  std::vector<UiObject*> pending{subtree};
  while (!pending.empty()) {
    UiObject* node = pending.back();
    pending.pop_back();
    inside.push_back(node);
    for (UiObject* child = node->first_child(); child != nullptr; child = child->next_sibling())
      pending.push_back(child);
  }
  std::erase_if(members_, [&inside](UiObject* member) {
    return std::find(inside.begin(), inside.end(), member) != inside.end();
  });
}

int UiContext::Remove(std::string_view path) {
  std::string name;
  std::string label;
  UiObject* parent = FindParent(path, name, label);
  if (parent == nullptr) return 0;
  // FindParent has made a root if there was none, so root_ is set here, and removing "/" from an
  // empty tree also gives 1. All members go, as no node survives.
  if (name.empty()) {
    members_.clear();
    DeleteTree(std::move(root_->Link(ENTRY_LINK_CHILD)));
    root_.reset();
    return 1;
  }
  UiObject* child = ChildNamed(*parent, name);
  if (child == nullptr) return 0;
  Forget(child);
  EntryVisitor visitor;
  DeleteTree(EntryTree_Unlink(visitor, *child, *parent));
  // Called last, when the parent no longer has the child among its children.
  parent->Refill();
  return 1;
}

// --- Value operations ------------------------------------------------------------------

int UiContext::SetInt(std::string_view path, int n) {
  // As in the setters that follow, 1 means that the path was found; it does not tell whether the
  // object made use of the value.
  UiObject* object = Find(path);
  if (object == nullptr) return 0;
  object->SetInt(n);
  return 1;
}

int UiContext::SetString(std::string_view path, const std::string& text) {
  UiObject* object = Find(path);
  if (object == nullptr) return 0;
  object->SetString(text);
  return 1;
}

int UiContext::SetList(std::string_view path, const std::vector<std::string>& list) {
  UiObject* object = Find(path);
  if (object == nullptr) return 0;
  object->SetList(list);
  return 1;
}

int UiContext::GetInt(std::string_view path) {
  UiObject* object = Find(path);
  return object != nullptr ? object->GetInt() : -1;
}

int UiContext::GetString(std::string_view path, std::string& out) {
  out.clear();
  UiObject* object = Find(path);
  if (object == nullptr) return 0;
  object->GetString(out);
  return 1;
}

std::optional<std::vector<std::string>> UiContext::GetList(std::string_view path) {
  UiObject* object = Find(path);
  return object != nullptr ? object->GetList() : std::nullopt;
}

int UiContext::SetEnable(std::string_view path, int flag) {
  UiObject* object = Find(path);
  // The other setters stay silent about a missing path; this one reports it.
  if (object == nullptr) {
    msg_ReportF(MSG_ERROR, "Set Enable: %.*s does not exist", static_cast<int>(path.size()), path.data());
    return 0;
  }
  // A node can be without a widget; the call then changes nothing and still gives 1.
  if (object->widget() != nullptr) object->widget()->Enable(flag);
  return 1;
}

// 0 stands for a missing object as well as a disabled one; Exists tells them apart.
int UiContext::IsEnable(std::string_view path) {
  UiObject* object = Find(path);
  return object != nullptr ? object->IsEnable() : 0;
}

int UiContext::SetHorizontal(std::string_view path, int flag) {
  UiObject* object = Find(path);
  if (object == nullptr) return 0;
  object->SetHorizontal(flag);
  return 1;
}

int UiContext::SetStay(std::string_view path, int flag) {
  UiObject* object = Find(path);
  if (object == nullptr) return 0;
  if (object->widget() != nullptr) object->widget()->SetStay(flag);
  return 1;
}

int UiContext::SetDefaultButton(std::string_view path, int flag) {
  UiObject* object = Find(path);
  if (object == nullptr) return 0;
  object->SetDefaultButton(flag);
  return 1;
}

int UiContext::SetDestructive(std::string_view path, int flag) {
  UiObject* object = Find(path);
  if (object == nullptr) return 0;
  object->SetDestructive(flag);
  return 1;
}

int UiContext::SetEditable(std::string_view path, int flag) {
  UiObject* object = Find(path);
  if (object == nullptr) return 0;
  object->SetEditable(flag);
  return 1;
}

int UiContext::ShowAt(int mode, std::string_view path, int x, int y) {
  UiObject* object = Find(path);
  if (object == nullptr) return 0;
  object->ShowAt(mode, x, y, 0);
  return 1;
}

int UiContext::Hide(int value, std::string_view path) {
  UiObject* object = Find(path);
  if (object == nullptr) return 0;
  if (object->widget() != nullptr) object->widget()->Hide(value);
  return 1;
}

// The chain from node to widget, control and window may end at any link, and each gap gives 0.
// What is tested is that the window exists; IsWindow does not ask whether it is shown.
int UiContext::IsVisible(std::string_view path) {
  UiObject* object = Find(path);
  if (object == nullptr || object->widget() == nullptr || object->widget()->control() == nullptr) return 0;
  pw::HWND window = object->widget()->control()->window();
  return window != nullptr && pw::IsWindow(window) ? 1 : 0;
}

int UiContext::Adjust(std::string_view path) {
  UiObject* object = Find(path);
  if (object == nullptr) return 0;
  object->Adjust();
  return 1;
}

int UiContext::IsAdjusted(std::string_view path) {
  UiObject* object = Find(path);
  return object != nullptr ? object->IsAdjusted() : 0;
}
