// A window's UI object tree, addressed by "/" paths: the script builds
// menus, panels and controls by name (/Edit/Copy) and reads and sets
// their values through here.
//
// Paths: an empty path is the current path, one starting with "/" is
// absolute, ".." alone is the parent of the current path, anything else is
// relative to it. "/" separates components; a backslash makes the next
// character part of the component (and stays in the stored name). The
// stored name of a new object is its last component cut at a TAB; its
// label is that component without backslashes, TAB part kept (/File/Open,
// TAB, Ctrl+O is named Open and reads "Open<TAB>Ctrl+O"). Names compare
// ignoring case.
//
// Life: the root (the window itself) is made by the first creation; each
// creation appends a node under its parent and asks the parent's kind to
// make the control (ui_object.h), removing the node again when it refuses.
// Remove deletes a subtree, children first; removing "/" deletes the whole
// tree and the next creation builds a new root. Objects the owner
// registered as members are taken out of that list when removed.
//
// Results: creators and setters 1 or 0; getters as each says. Refusals
// and duplicates are reported at level 8.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "toolkit/ui/ui_object.h"

class FrameWindow;

class UiContext {
 public:
  explicit UiContext(FrameWindow* frame = nullptr, EventReceiver* receiver = nullptr);
  ~UiContext();
  UiContext(const UiContext&) = delete;
  UiContext& operator=(const UiContext&) = delete;

  void SetFrame(FrameWindow* frame) { frame_ = frame; }
  void SetReceiver(EventReceiver* receiver) { receiver_ = receiver; }
  const std::string& current_path() const { return current_; }
  UiObject* root() const { return root_.get(); }

  void ResolvePath(std::string_view path, std::string& out) const;
  // 1; an empty path changes nothing.
  int ChangePath(std::string_view path);
  UiObject* Find(std::string_view path);
  int Exists(std::string_view path) { return Find(path) != nullptr ? 1 : 0; }
  // The node under which the path's last component lives, with its name
  // and label; none for an empty path or a missing intermediate component.
  // Makes the root when there is none.
  UiObject* FindParent(std::string_view path, std::string& name, std::string& label);

  int CreateMenu(std::string_view path, std::string_view label, int code);
  int CreatePopup(std::string_view path, std::string_view label, int code);
  int CreateButton(std::string_view path, std::string_view label, int code);
  int CreateStatic(std::string_view path, std::string_view label, int code);
  int CreateIconButton(std::string_view path, std::string_view icon, int code);
  int CreatePanel(std::string_view path, std::string_view label, int code);
  int CreateTabControl(std::string_view path);
  int CreateTabItem(std::string_view path, std::string_view label, int code);
  int CreateToolbar(std::string_view path);
  int CreateTextField(std::string_view path, int size);
  int CreatePasswordTextField(std::string_view path, int size);
  int CreateRadioButton(std::string_view path);
  int CreateCheckBox(std::string_view path, int code);
  int CreateSeparator(std::string_view path);
  // The dialog kind by name (ui_file_panel.h); text is its default text.
  int CreateDialog(std::string_view path, std::string_view label, std::string_view text,
                   std::string_view kind_name, int code, int flag);
  // A list box number1 rows high (5 for 0 or less) and number2 millimetres
  // wide (0: 24 average characters); code is the callback of a choice,
  // second_code that of a double click (none for 0).
  int CreateScrollList(std::string_view path, std::string_view label, int number1, int number2, int code,
                       int second_code = 0);
  // An editable combo box with a field of number1 characters (20 for 0 or
  // less); number2 is handed to the toolkit, which does not use it; code
  // is the callback of a choice, second_code that of opening the list.
  int CreateComboBox(std::string_view path, std::string_view label, int number1, int number2, int code,
                     int second_code = 0);
  int CreateMultiText(std::string_view path, std::string_view label, int columns, int rows);
  int CreateGroup(std::string_view path);
  int CreateFileMask(std::string_view path, std::string_view label);

  int Remove(std::string_view path);

  int SetInt(std::string_view path, int n);
  int SetString(std::string_view path, const std::string& text);
  int SetList(std::string_view path, const std::vector<std::string>& list);
  // -1 when absent.
  int GetInt(std::string_view path);
  int GetString(std::string_view path, std::string& out);
  std::optional<std::vector<std::string>> GetList(std::string_view path);
  // "Set Enable: <path> does not exist" when absent.
  int SetEnable(std::string_view path, int flag);
  int IsEnable(std::string_view path);
  int SetHorizontal(std::string_view path, int flag);
  int SetStay(std::string_view path, int flag);
  int SetDefaultButton(std::string_view path, int flag);
  int SetDestructive(std::string_view path, int flag);
  int SetEditable(std::string_view path, int flag);
  int ShowAt(int mode, std::string_view path, int x, int y);
  int Hide(int value, std::string_view path);
  int IsVisible(std::string_view path);
  int Adjust(std::string_view path);
  int IsAdjusted(std::string_view path);

  // The owner's list of objects it keeps track of (not owned).
  void Register(UiObject* object) { members_.push_back(object); }
  const std::vector<UiObject*>& members() const { return members_; }

 private:
  int Create(UiCreator creator, const char* word, std::string_view path, UiCreateArgs args);
  void Forget(UiObject* subtree);

  FrameWindow* frame_;
  EventReceiver* receiver_;
  std::unique_ptr<UiObject> root_;
  std::string current_ = "/";
  std::vector<UiObject*> members_;
};

// Path helpers: the components of a resolved path (escapes kept), and
// its parent ("/" for "/a" and for "/").
std::vector<std::string> ui_SplitPath(std::string_view path);
std::string ui_ParentPath(std::string_view path);
