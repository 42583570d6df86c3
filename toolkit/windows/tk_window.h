// Room toolkit/windows: toolkit windows and views, events and the message loop,
// start-up values, named colours and fonts, message boxes and debugging.
//
// Toolkit windows: the small object bound to each native window (property
// "P"), views (controls and drawable windows) and the flow layout of
// containers.
//
// Life of a ToolkitWindow: made by the creator of its kind around a native
// window (or none, for menu objects), which it binds at once. Before the
// native window dies, the window layer's removal hook calls Detach: the
// saved procedure goes back, "P", the "Popup" menu and every other property
// go, and the object forgets the window. The object itself is deleted by
// whoever made it (its container or the script UI layer); deleting it
// destroys a native window that is still there.
//
// Kinds are told apart by queries (AsCanvas, AsPanel, ...): the base
// answers null and each kind's class answers itself.
#pragma once

#include <string_view>

#include "base/text/rect.h"
#include "base/text/wstring.h"
#include "platform/base/pw_types.h"

class BubbleHelp;
class EventReceiver;
class FlowLayout;
class ToolkitWindow;

class ToolkitWindow {
 public:
  ToolkitWindow(pw::HWND window, EventReceiver* receiver);
  virtual ~ToolkitWindow();
  ToolkitWindow(const ToolkitWindow&) = delete;
  ToolkitWindow& operator=(const ToolkitWindow&) = delete;

  // The object bound to a native window, or null.
  static ToolkitWindow* FromWindow(pw::HWND window);

  virtual void Detach();
  virtual int Show(int flag);
  virtual int IsElastic() { return 0; }
  virtual ToolkitWindow* AsSplitterBar() { return nullptr; }
  virtual ToolkitWindow* AsCanvas() { return nullptr; }
  virtual ToolkitWindow* AsComboBox() { return nullptr; }
  virtual ToolkitWindow* AsDropDownList() { return nullptr; }
  virtual ToolkitWindow* AsEditableCombo() { return nullptr; }
  virtual ToolkitWindow* AsListBox() { return nullptr; }
  virtual ToolkitWindow* AsCheckBox() { return nullptr; }
  virtual ToolkitWindow* AsEditField() { return nullptr; }
  virtual ToolkitWindow* AsPanel() { return nullptr; }
  virtual ToolkitWindow* AsPopupMenu() { return nullptr; }
  virtual ToolkitWindow* AsRadioButton() { return nullptr; }
  virtual ToolkitWindow* AsGroup() { return nullptr; }
  virtual ToolkitWindow* AsStaticText() { return nullptr; }
  virtual ToolkitWindow* AsBitmapButton() { return nullptr; }
  virtual ToolkitWindow* AsMenuCommand() { return nullptr; }
  virtual ToolkitWindow* AsMenuBar() { return nullptr; }
  virtual void* GetMenu() { return nullptr; }
  virtual void* GetMenuItem() { return nullptr; }
  virtual ToolkitWindow* AsTabControl() { return nullptr; }
  virtual ToolkitWindow* AsTabPage() { return nullptr; }
  virtual ToolkitWindow* AsMultiLineEdit() { return nullptr; }
  // Moves to left, top with width right - left and height bottom - top.
  virtual void Move(const Rect& r);
  virtual int TakeFocus();
  virtual int AcceptsKey(int /*key*/) { return 1; }
  virtual void Paint() {}
  virtual void PointerEnter() {}
  virtual void PointerLeave() {}
  virtual int IsHeld() { return 0; }
  // The placement state of a container, or null for windows that hold no
  // placed children.
  virtual FlowLayout* Layout() { return nullptr; }

  pw::HWND window() const { return window_; }
  EventReceiver* receiver() const { return receiver_; }
  const WString& name1() const { return name1_; }
  const WString& name2() const { return name2_; }
  void SetNames(const WString& name1, const WString& name2);
  int identifier() const { return identifier_; }
  void SetIdentifier(int id) { identifier_ = id; }
  int menu_command() const { return menu_command_; }
  // The number of the menu command that shows this object when chosen.
  void SetMenuCommand(int number) { menu_command_ = number; }
  pw::WNDPROC saved_procedure() const { return saved_procedure_; }

 protected:
  friend void tk_Subclass(ToolkitWindow* object, pw::WNDPROC procedure);
  pw::HWND window_ = nullptr;
  pw::WNDPROC saved_procedure_ = nullptr;
  pw::WNDPROC installed_procedure_ = nullptr;
  EventReceiver* receiver_ = nullptr;
  WString name1_;
  WString name2_;
  int identifier_ = 0;
  int spare_ = -1;
  int menu_command_ = 0;
};

// The placement state of a container: children are placed in a row from
// left to right (mode 1) or stacked from top to bottom, with margins and
// gaps; needed width and height follow what was placed.
class FlowLayout {
 public:
  virtual ~FlowLayout() = default;
  virtual void Arrange() {}
  // x and y below 0 ask for an automatic position; both get the position used.
  virtual int Place(int& x, int& y, int width, int height);
  // A placed child changed: its new rectangle grows the needed size.
  int Extend(int x, int y, int width, int height);
  void Grow();

  int mode = 1;
  int right_extent = 0;
  int bottom_extent = 0;
  int current_x = 0;
  int current_y = 10;
  int horizontal_gap = 10;
  int vertical_gap = 5;
  int left_margin = 10;
  int top_margin = 10;
  int needed_width = 0;
  int needed_height = 0;
  int dirty = 0;
};

// A control or drawable window: geometry in its parent's layout, text,
// disabling.
class ToolkitView : public ToolkitWindow {
 public:
  ToolkitView(pw::HWND window, EventReceiver* receiver, ToolkitWindow* parent);
  ~ToolkitView() override;

  int AcceptsKey(int key) override;
  int IsHeld() override { return held_; }
  virtual void SetDisabled(int flag);
  virtual int ClosesPanel() { return 0; }
  // The window rectangle in its parent's client coordinates less the
  // layout margins.
  virtual void GetLayoutRect(Rect& out);
  // The window rectangle in parent coordinates, corners inclusive.
  virtual void GetRect(Rect& out);
  // A size below 1 keeps that direction.
  virtual void Resize(int width, int height);
  // Layout coordinates (the window goes 10 pixels further right and down);
  // a value below 1 keeps that coordinate.
  virtual void MoveTo(int x, int y);
  virtual void DragTo(int x, int y);
  virtual void ResizeKeep(int width, int height);
  virtual void InsertText(const WString& text);
  virtual void AutoSize();

  ToolkitWindow* parent() const { return parent_; }
  int disabled() const { return disabled_; }
  const WString& text() const { return text_; }
  // The text mirror: the view's text as the toolkit last knew it.
  void KeepText(const WString& text) { text_ = text; }
  void SetHeld(int held) { held_ = held; }
  BubbleHelp* bubble() const { return bubble_; }
  // The view owns its bubble; one it had before is deleted.
  void SetBubble(BubbleHelp* bubble);

 protected:
  // Puts the window at x, y with width w and height h (parent client
  // coordinates) through the parent's layout.
  void PlaceThroughLayout(int x, int y, int w, int h);

  ToolkitWindow* parent_ = nullptr;
  int disabled_ = 0;
  int enable_pending_ = 0;
  BubbleHelp* bubble_ = nullptr;
  WString text_;
  int held_ = 0;
};

void tk_Subclass(ToolkitWindow* object, pw::WNDPROC procedure);
void tk_GetRectInParent(ToolkitWindow* object, pw::RECT& out);
void tk_RelayoutOwner(ToolkitWindow* object);
void tk_SetEventNames(ToolkitWindow* object, const WString& name1, const WString& name2);
void tk_ShowWindow(ToolkitWindow* object, int flag);
// Restores a minimised window, shows a hidden one, raises it and, when it
// is a top-level window, makes it the active one.
void tk_BringToFront(ToolkitWindow* object);
// The window's screen rectangle with inclusive corners (what tk_MoveWindow
// takes back unchanged).
void tk_GetWindowRect(ToolkitWindow* object, Rect& out);
void tk_MoveWindow(ToolkitWindow* object, const Rect& r);
// The rectangle (inclusive corners) the window has when it is neither
// minimised nor maximised, and whether it is maximised (1) now.
void tk_GetNormalRect(ToolkitWindow* object, Rect& out);
int tk_IsMaximised(ToolkitWindow* object);
// Maximises the window and shows it; a restore gives back the rectangle it
// had before.
void tk_Maximise(ToolkitWindow* object);
int tk_IsVisible(ToolkitWindow* object);
int tk_ClientToScreen(ToolkitWindow* object, int x, int y, int& screen_x, int& screen_y);
int tk_FocusIfActive(ToolkitView* view);
int tk_GetCursorX(ToolkitWindow* object);
int tk_GetCursorY(ToolkitWindow* object);
void tk_TrackPointer(ToolkitWindow* object);
int tk_SetFlowMode(FlowLayout* container, int mode);
void tk_SetFlowGap(FlowLayout* container, int n);
// The window layer's removal hook: detaches the object bound to a window
// that is being destroyed.
void tk_DetachDyingWindow(pw::HWND window);
