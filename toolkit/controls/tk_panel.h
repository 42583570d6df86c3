// Room toolkit/controls: the controls scripts place (buttons, fields, lists,
// combos, tabs) and the panels, toolbars and tooltips that hold them.
//
// Panels: the toolkit's dialogs. A panel is a pop-up window of class
// "PanelClass" (toolbars: "ToolbarClass", embedded in their frame) whose
// controls are placed by its flow layout; placing a control resizes the
// panel to what it holds.
//
// Life of a panel: made hidden by tk_CreatePanel, filled with controls,
// shown modeless or modal by tk_ShowPanel. Closing hides it (it can be
// shown again); deleting the object destroys the window and the companion
// panel button, if any.
//
// A modal panel runs a loop of its own until it is closed, the queue gives
// WM_QUIT, or its window is destroyed (so a callback inside the loop may
// delete the panel safely). While it is shown modally its owner window is
// disabled.
#pragma once

#include <memory>
#include <vector>

#include "base/text/wstring.h"
#include "platform/base/pw_types.h"
#include "toolkit/windows/tk_window.h"

class PanelWindow;

// The layout of a panel: placing a child sizes the panel window.
class PanelLayout : public FlowLayout {
 public:
  explicit PanelLayout(PanelWindow* panel) : panel_(panel) {}
  void Arrange() override;

 private:
  PanelWindow* panel_;
};

class PanelWindow : public ToolkitWindow {
 public:
  PanelWindow(pw::HWND window, EventReceiver* receiver, int minimum_width, int embedded);
  ~PanelWindow() override;

  ToolkitWindow* AsPanel() override { return this; }
  FlowLayout* Layout() override { return &layout_; }

  pw::HWND declared_default = nullptr;
  pw::HWND current_default = nullptr;
  pw::HMENU system_menu = nullptr;
  // The panel button that opens this panel; deleted with it.
  std::unique_ptr<ToolkitWindow> companion;
  int embedded = 0;
  int modal = 0;
  pw::HWND remembered_focus = nullptr;

 private:
  PanelLayout layout_;
};

PanelWindow* tk_CreatePanel(ToolkitWindow* owner, const WString& title, int width, int height, const WString& name1,
                            const WString& name2, int identifier, EventReceiver* receiver);
PanelWindow* tk_CreateOwnedPanel(ToolkitWindow* object, const WString& title, int identifier,
                                 EventReceiver* receiver);
void tk_ShowPanel(PanelWindow* panel, int show, int modal);
PanelWindow* tk_CreatePanelButton(ToolkitWindow* container, const WString& button_label, const WString& panel_title,
                                  int identifier, EventReceiver* receiver);
void tk_SetDefaultButton(PanelWindow* panel, pw::HWND button);
void tk_RememberFocus(PanelWindow* panel);
void tk_RestoreFocus(PanelWindow* panel);

// The window procedure of panels and toolbars.
pw::LRESULT tk_PanelProc(pw::HWND h, pw::UINT m, pw::WPARAM w, pw::LPARAM l);
// A control's WM_COMMAND to a panel, or (page set) to a tab page: a page
// does not report edits, toggles no check rows, leaves a panel button's
// panel where it is and closes nothing.
pw::LRESULT tk_PanelCommand(PanelWindow* panel, pw::WPARAM w, pw::LPARAM l, bool page);
// The panel a control belongs to for keys: its own container, or for a
// control on a tab page the panel that holds the tab control. Null when
// there is none.
PanelWindow* tk_PanelOf(ToolkitWindow* control);
// Presses the panel's current default button as Enter does: nothing when
// there is none or it is disabled. Answers 1 when a button was pressed.
int tk_PressDefaultButton(PanelWindow* panel);

// Child windows in the order they were made, which is the order Tab visits
// them in (the window layer keeps the newest child on top).
pw::HWND tk_FirstChild(pw::HWND parent);
pw::HWND tk_NextChild(pw::HWND child);
// The first-made sibling of a child (itself when it is the first).
pw::HWND tk_FirstSibling(pw::HWND child);
// The windows Tab (key 9) or an arrow visits from `start` and the siblings
// made after it, as the keyboard procedure collects them when no control
// of theirs has the focus (tk_keys.cpp).
std::vector<pw::HWND> tk_FocusChain(pw::HWND start, int key);
