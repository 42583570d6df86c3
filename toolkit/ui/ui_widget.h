// The widgets of the script's UI objects: each holds the toolkit control
// that its object's creator made (a menu entry, a push button, an edit
// field, a panel window, a file dialog) and turns the objects' requests
// (set the integer, read the text, enable, show, place in a row) into
// toolkit calls.
//
// Life: made by the creator of a UI object (ui_object.h) around a new
// control, deleted with the object; deleting a widget deletes the control
// it owns. Some controls are only borrowed: the container's control of a
// group, the dialog of a file mask, the rows of a list (they live in the
// list), the toolbar (the frame owns it).
//
// Operations a widget does not have do nothing and answer the defaults:
// GetInt -1, GetString "", GetList none, IsEnabled 1, RightEdge -1.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "toolkit/windows/tk_events.h"
#include "toolkit/controls/tk_panel.h"
#include "toolkit/windows/tk_window.h"

class CheckBoxControl;
class FileDialog;
class FrameWindow;
class GroupPanel;
class ListBoxControl;
class MenuBar;
class PanelWindow;
class PrintSetupDialog;

// What Place gets for one child of a row (ui_object.h, Adjust).
struct PlaceArgs {
  int all_uniform = 0;
  int count = 1;
  int widest_field = 0;
  int widest_uniform = 0;
  int content_width = 0;
  int run_width = 0;
  int previous_edge = -1;
};

// How a widget places its control when it is alone in its row.
enum class UiPlaceRule { kFlow, kUniform, kField, kContentWidth };

// The escaped 8-bit text as the toolkit's 16-bit text.
WString ui_Wide(std::string_view text);

class UiWidget {
 public:
  UiWidget(ToolkitWindow* control, bool owned, int position = 0);
  virtual ~UiWidget();
  UiWidget(const UiWidget&) = delete;
  UiWidget& operator=(const UiWidget&) = delete;

  virtual ToolkitWindow* Companion() { return nullptr; }
  virtual void SetCompanion(ToolkitWindow*) {}
  virtual ToolkitWindow* DialogHandle() { return nullptr; }
  virtual ToolkitWindow* Frame() { return nullptr; }
  virtual void Place(const PlaceArgs& args);
  virtual int RightEdge();
  virtual int Width();
  virtual void SetStay(int) {}
  virtual void Enable(int) {}
  virtual int IsEnabled() { return 1; }
  virtual void SetInt(int) {}
  virtual void SetString(const std::string&) {}
  virtual void SetList(const std::vector<std::string>&) {}
  virtual std::optional<std::vector<std::string>> GetList() { return std::nullopt; }
  virtual int GetInt() { return -1; }
  virtual void GetString(std::string& out) { out.clear(); }
  virtual void SetEditable(int) {}
  virtual void ShowAt(int, int, int, int) {}
  virtual int MoveAt(int, int, int, int) { return 0; }
  virtual void Hide(int) {}
  virtual int Reserved() { return 0; }
  virtual void Centre(int) {}
  virtual void DialogOption(int) {}
  virtual int IsHorizontal() { return -1; }
  virtual void SetHorizontal(int) {}
  virtual void SetTexts(const std::string& text1, const std::string& text2);
  virtual void Extra1(int) {}
  virtual void Extra2(int) {}
  virtual int IsActive();

  ToolkitWindow* control() const { return control_; }
  int position() const { return position_; }
  void SetPosition(int position) { position_ = position; }
  // The control no longer exists (a list rebuilt its rows).
  void ReplaceControl(ToolkitWindow* control) { control_ = control; }

 protected:
  // The rule Place follows for this widget's control.
  virtual UiPlaceRule PlaceRule() { return UiPlaceRule::kFlow; }
  // The view that Place moves and measures (the opener for panels).
  virtual ToolkitWindow* PlacedView() { return control_; }

  ToolkitWindow* control_;
  bool owned_;
  int position_;
};

// The window itself: its menu bar, made with the first pulldown menu.
class WindowWidget : public UiWidget {
 public:
  explicit WindowWidget(FrameWindow* frame);
  ~WindowWidget() override;
  ToolkitWindow* Frame() override;
  FrameWindow* frame() const { return frame_; }
  // The menu bar, made when there is none.
  MenuBar* Bar();

 private:
  FrameWindow* frame_;
  std::unique_ptr<MenuBar> bar_;
};

class PopupMenuWidget : public UiWidget {
 public:
  using UiWidget::UiWidget;
  void Enable(int flag) override;
  void ShowAt(int mode, int x, int y, int extra) override;
  void SetOwner(ToolkitWindow* owner) { owner_ = owner; }

 private:
  ToolkitWindow* owner_ = nullptr;
};

class SubmenuWidget : public PopupMenuWidget {
 public:
  using PopupMenuWidget::PopupMenuWidget;
};

class MenuItemWidget : public UiWidget {
 public:
  using UiWidget::UiWidget;
  void Enable(int flag) override;
  int IsEnabled() override { return enabled_; }
  void SetString(const std::string& text) override;

 private:
  int enabled_ = 1;
};

class CheckMenuItemWidget : public MenuItemWidget {
 public:
  using MenuItemWidget::MenuItemWidget;
  void SetInt(int n) override;
  int GetInt() override;
};

// A panel window or child panel; the orientation starts horizontal.
class PanelWidget : public UiWidget {
 public:
  PanelWidget(PanelWindow* panel, int position, bool child);
  void Enable(int flag) override;
  int IsEnabled() override { return enabled_; }
  void ShowAt(int mode, int x, int y, int extra) override;
  int MoveAt(int mode, int x, int y, int extra) override;
  void Hide(int value) override;
  void Centre(int value) override;
  int IsHorizontal() override { return horizontal_; }
  void SetHorizontal(int flag) override { horizontal_ = flag; }
  PanelWindow* panel() const;

 protected:
  UiPlaceRule PlaceRule() override { return child_ ? UiPlaceRule::kUniform : UiPlaceRule::kFlow; }
  ToolkitWindow* PlacedView() override;

  bool child_;
  int enabled_ = 1;
  int horizontal_ = 1;
};

// A panel window opened by a menu command (the companion).
class MenuPanelWidget : public PanelWidget {
 public:
  MenuPanelWidget(PanelWindow* panel, std::unique_ptr<ToolkitWindow> command);
  ~MenuPanelWidget() override;
  ToolkitWindow* Companion() override { return command_.get(); }
  void Enable(int flag) override;

 private:
  std::unique_ptr<ToolkitWindow> command_;
};

class ToolbarWidget : public UiWidget {
 public:
  explicit ToolbarWidget(PanelWindow* toolbar);
  void ShowAt(int mode, int x, int y, int extra) override;
  void Hide(int value) override;
  int IsHorizontal() override { return horizontal_; }
  void SetHorizontal(int flag) override { horizontal_ = flag; }

 private:
  int horizontal_ = 1;
};

class TabControlWidget : public UiWidget {
 public:
  TabControlWidget(ToolkitWindow* tabs, int position) : UiWidget(tabs, true, position) {}
};

class TabPageWidget : public UiWidget {
 public:
  explicit TabPageWidget(ToolkitWindow* page) : UiWidget(page, true) {}
  int IsHorizontal() override { return horizontal_; }
  void SetHorizontal(int flag) override { horizontal_ = flag; }

 private:
  int horizontal_ = 1;
};

// Shares its container's control; the orientation is the container's.
class GroupWidget : public UiWidget {
 public:
  GroupWidget(ToolkitWindow* container, int position, int horizontal)
      : UiWidget(container, false, position), horizontal_(horizontal) {}
  int IsHorizontal() override { return horizontal_; }
  void SetHorizontal(int flag) override { horizontal_ = flag; }
  int RightEdge() override { return -1; }
  int Width() override { return 0; }
  void Place(const PlaceArgs&) override {}

 private:
  int horizontal_;
};

// A push button, a radio choice, an icon button.
class ButtonWidget : public UiWidget {
 public:
  ButtonWidget(ToolkitWindow* button, int position) : UiWidget(button, true, position) {}
  void SetStay(int flag) override;
  void Enable(int flag) override;
  int IsEnabled() override;
  void SetString(const std::string& text) override;

 protected:
  UiPlaceRule PlaceRule() override { return UiPlaceRule::kUniform; }
};

class StaticWidget : public UiWidget {
 public:
  StaticWidget(ToolkitWindow* label, int position) : UiWidget(label, true, position) {}

 protected:
  UiPlaceRule PlaceRule() override { return UiPlaceRule::kUniform; }
};

// An edit field with its label; also the password field.
class TextFieldWidget : public UiWidget {
 public:
  TextFieldWidget(ToolkitWindow* field, int position) : UiWidget(field, true, position) {}
  void Enable(int flag) override;
  int IsEnabled() override;
  void SetString(const std::string& text) override;
  void GetString(std::string& out) override;
  void SetEditable(int flag) override;

 protected:
  UiPlaceRule PlaceRule() override { return UiPlaceRule::kField; }
};

class MultiTextWidget : public UiWidget {
 public:
  MultiTextWidget(ToolkitWindow* edit, std::unique_ptr<ToolkitWindow> label, int position);
  ~MultiTextWidget() override;
  ToolkitWindow* Companion() override { return label_.get(); }
  void Enable(int flag) override;
  void SetString(const std::string& text) override;
  void GetString(std::string& out) override;
  void SetEditable(int flag) override;

 protected:
  UiPlaceRule PlaceRule() override { return UiPlaceRule::kContentWidth; }

 private:
  std::unique_ptr<ToolkitWindow> label_;
};

// A group box of radio choices, in the container that holds it.
class RadioGroupWidget : public UiWidget {
 public:
  RadioGroupWidget(ToolkitWindow* group, ToolkitWindow* container, int position)
      : UiWidget(group, true, position), container_(container) {}
  ~RadioGroupWidget() override;
  void Enable(int flag) override;
  void SetInt(int n) override;
  int GetInt() override;
  ToolkitWindow* container() const { return container_; }
  GroupPanel* group() const;

 private:
  ToolkitWindow* container_;
};

class CheckBoxWidget : public UiWidget {
 public:
  CheckBoxWidget(ToolkitWindow* box, int position) : UiWidget(box, true, position) {}
  void Enable(int flag) override;
  int IsEnabled() override;
  void SetInt(int n) override;
  int GetInt() override;
  void SetString(const std::string& text) override;
  void SetEditable(int flag) override { Enable(flag == 0 ? 1 : 0); }
};

class ScrollListWidget : public UiWidget {
 public:
  ScrollListWidget(ToolkitWindow* list, int position) : UiWidget(list, true, position) {}
  void Enable(int flag) override { enabled_ = flag; }
  int IsEnabled() override { return enabled_ == 0 ? 1 : 0; }
  ListBoxControl* list() const;

 protected:
  UiPlaceRule PlaceRule() override { return UiPlaceRule::kContentWidth; }

 private:
  int enabled_ = 1;
};

class ComboBoxWidget : public UiWidget {
 public:
  ComboBoxWidget(ToolkitWindow* combo, int position) : UiWidget(combo, true, position) {}
  void Enable(int flag) override;
  void SetEditable(int flag) override;
  // The whole text, however long.
  void SetString(const std::string& text) override;
  void GetString(std::string& out) override;

 protected:
  UiPlaceRule PlaceRule() override { return UiPlaceRule::kContentWidth; }
};

// A text row of a list box or an item of a combo box: no control.
class ListRowWidget : public UiWidget {
 public:
  ListRowWidget() : UiWidget(nullptr, false) {}
  int RightEdge() override { return -1; }
  int Width() override { return 0; }
};

// A row with a check box; the box lives in the list's row record.
class CheckRowWidget : public UiWidget {
 public:
  explicit CheckRowWidget(ToolkitWindow* box) : UiWidget(box, false) {}
  void Enable(int flag) override;
  void SetInt(int n) override;
  int GetInt() override;
  int RightEdge() override { return -1; }
  int Width() override { return 0; }
};

// A menu separator, or an empty place in a row (no control).
class SeparatorWidget : public UiWidget {
 public:
  SeparatorWidget(ToolkitWindow* entry, int position) : UiWidget(entry, entry != nullptr, position) {}
  void Place(const PlaceArgs&) override {}
  int RightEdge() override { return control_ != nullptr ? -1 : UiWidget::RightEdge(); }
};

// Keeps a text for a script (a text attached to a button).
class TextHolderWidget : public UiWidget {
 public:
  TextHolderWidget() : UiWidget(nullptr, false) {}
  void SetString(const std::string& text) override { text_ = text; }
  void GetString(std::string& out) override { out = text_; }

 private:
  std::string text_;
};
