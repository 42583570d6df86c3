// The kinds of UI objects (besides the root, ui_object.h): menus and
// pop-ups, buttons, containers (panels, tab pages, toolbars, groups) with
// their row layout, radio groups, check boxes, lists and the rest.
#pragma once

#include "toolkit/ui/ui_object.h"

// Menus and pop-up menus: commands, submenus, panels and dialogs opened
// by a command, check marks and separators.
class UiMenu : public UiObject {
 public:
  const char* KindName() const override { return "menu"; }
  std::unique_ptr<UiWidget> Create(UiCreator creator, const UiCreateArgs& args, UiObject& node) override;
};

class UiPopup : public UiMenu {
 public:
  const char* KindName() const override { return "popup"; }
};

class UiButton : public UiObject {
 public:
  const char* KindName() const override { return "button"; }
  int IsButtonKind() const override { return 1; }
  int IsUniform() const override { return 1; }
  std::unique_ptr<UiWidget> Create(UiCreator creator, const UiCreateArgs& args, UiObject& node) override;
  void SetDefaultButton(int flag) override;
};

class UiIconButton : public UiButton {};

class UiStatic : public UiObject {
 public:
  const char* KindName() const override { return "static"; }
};

// Panels, tab pages, toolbars and groups: they make controls inside their
// control and lay them out in rows.
class UiContainer : public UiObject {
 public:
  int IsContainerKind() const override { return 1; }
  int IsAdjusted() override { return adjusted_; }
  std::unique_ptr<UiWidget> Create(UiCreator creator, const UiCreateArgs& args, UiObject& node) override;
  void ShowAt(int mode, int x, int y, int extra) override;
  void SetHorizontal(int flag) override;
  // Places the children row by row, once until the next child creation;
  // answers the last right edge.
  int Adjust() override;

  int widest_row() const { return widest_row_; }
  int widest_field() const { return widest_field_; }
  int widest_uniform() const { return widest_uniform_; }
  int content_width() const { return content_width_; }
  // How many times the layout ran.
  int layouts() const { return layouts_; }
  // The control the children are made in.
  virtual ToolkitWindow* Holder();

 protected:
  // Walks the runs of children and places each; the content width given.
  int PlaceChildren(int content_width, int widest_field, int widest_uniform);
  int ContentWidth();

 private:
  int NextPosition();
  void Record(UiCreator creator, UiWidget& widget);

  int counter_ = 0;
  int adjusted_ = 0;
  int adjusted_edge_ = -1;
  int shown_ = 0;
  int widest_row_ = 0;
  int widest_field_ = 0;
  int widest_uniform_ = 0;
  int content_width_ = 0;
  int layouts_ = 0;
};

class UiPanel : public UiContainer {
 public:
  const char* KindName() const override { return "panel"; }
  int IsUniform() const override { return 1; }
};

class UiToolbar : public UiContainer {
 public:
  const char* KindName() const override { return "toolbar"; }
  int IsUniform() const override { return 1; }
};

// Tab pages and groups lay their own children out inside their parent's
// row, with the parent's widest values when those are larger.
class UiTabPage : public UiContainer {
 public:
  const char* KindName() const override { return "panel"; }
  int RightEdge() override;
  void Place(const PlaceArgs& args) override;
};

class UiGroup : public UiTabPage {
 public:
  const char* KindName() const override { return "group"; }
  ToolkitWindow* Holder() override;
};

class UiTabControl : public UiObject {
 public:
  const char* KindName() const override { return "tabcontrol"; }
  std::unique_ptr<UiWidget> Create(UiCreator creator, const UiCreateArgs& args, UiObject& node) override;
};

class UiTextField : public UiObject {
 public:
  const char* KindName() const override { return "text field"; }
};

class UiPasswordTextField : public UiObject {
 public:
  const char* KindName() const override { return "password text field"; }
};

class UiRadioButton : public UiObject {
 public:
  const char* KindName() const override { return "radio button"; }
  std::unique_ptr<UiWidget> Create(UiCreator creator, const UiCreateArgs& args, UiObject& node) override;
  void SetHorizontal(int flag) override;
};

class UiCheckBox : public UiObject {
 public:
  const char* KindName() const override { return "check box"; }
  std::unique_ptr<UiWidget> Create(UiCreator creator, const UiCreateArgs& args, UiObject& node) override;
};

class UiSeparator : public UiObject {
 public:
  const char* KindName() const override { return "separator"; }
};

class UiDialog : public UiObject {
 public:
  const char* KindName() const override { return "dialog"; }
  int IsUniform() const override { return 1; }
  std::unique_ptr<UiWidget> Create(UiCreator creator, const UiCreateArgs& args, UiObject& node) override;
  void DialogOption(int value) override;
};

// Scroll lists and combo boxes: their rows are their children.
class UiListKind : public UiObject {
 public:
  std::unique_ptr<UiWidget> Create(UiCreator creator, const UiCreateArgs& args, UiObject& node) override;
  // Appends a row for every text no child is named yet; the first failure
  // stops. 1, or 0 after a failure.
  int SetList(const std::vector<std::string>& list) override;
  std::optional<std::vector<std::string>> GetList() override;
  void ClearItems() override;

 protected:
  virtual bool AddRow(const std::string& text) = 0;
  virtual void ClearRows() = 0;
};

class UiScrollList : public UiListKind {
 public:
  const char* KindName() const override { return "scroll list"; }
  std::unique_ptr<UiWidget> Create(UiCreator creator, const UiCreateArgs& args, UiObject& node) override;
  void Refill() override;
  void SetString(const std::string& text) override;
  void GetString(std::string& out) override;

 protected:
  bool AddRow(const std::string& text) override;
  void ClearRows() override;
};

class UiComboBox : public UiListKind {
 public:
  const char* KindName() const override { return "combobox"; }

 protected:
  bool AddRow(const std::string& text) override;
  void ClearRows() override;
};

class UiMultiText : public UiObject {
 public:
  const char* KindName() const override { return "multi text"; }
};

class UiFileMask : public UiObject {
 public:
  const char* KindName() const override { return "filemask"; }
};

// A row's text: the child's name without its backslashes.
std::string ui_RowText(const std::string& name);
