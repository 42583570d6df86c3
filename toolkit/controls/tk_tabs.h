// Tab controls and their pages.
//
// A tab control is a "SysTabControl32" window placed in its container's
// layout (at first 0 x 0; it grows with its pages). Each page is a small
// panel: a hidden "STATIC" child of the tab control covering its display
// area, with the page procedure in place of its own, whose controls are
// placed by the page's layout. Placing a control on a page grows the page,
// then the tab control around it, then the container around the tab control.
//
// Life: tk_CreateTabControl makes the control (the object even when the
// window cannot be made); tk_AddTabPage adds a tab and its page, the first
// page shown at once, later ones hidden until selected. Choosing a tab
// (click, or Left/Right in the tab row) reaches the container as WM_NOTIFY;
// the panel procedure then shows that page and raises the page's event.
// Deleting a page takes its tab away; deleting the tab control destroys its
// window with every page window in it, and the pages still held by their
// makers forget it.
#pragma once

#include <vector>

#include "base/text/wstring.h"
#include "platform/core/gdi.h"
#include "platform/base/pw_types.h"
#include "toolkit/controls/tk_panel.h"
#include "toolkit/windows/tk_window.h"

class TabControl;
class TabPage;

// The layout of a page: placing a control grows the page, the tab control
// and the container.
class TabPageLayout : public FlowLayout {
 public:
  explicit TabPageLayout(TabPage* page) : page_(page) {}
  void Arrange() override;

 private:
  TabPage* page_;
};

class TabControl : public ToolkitWindow {
 public:
  TabControl(pw::HWND window, ToolkitWindow* container, pw::HFONT font);
  ~TabControl() override;

  ToolkitWindow* AsTabControl() override { return this; }
  int AcceptsKey(int) override { return 1; }

  int page_count = 0;
  int flag = 1;
  // The page windows in tab order.
  std::vector<pw::HWND> pages;
  pw::HWND shown_page = nullptr;
  ToolkitWindow* container = nullptr;
  // The font the tab row is drawn in; deleted with the control.
  pw::HFONT font = nullptr;
};

class TabPage : public PanelWindow {
 public:
  TabPage(pw::HWND window, EventReceiver* receiver, TabControl* tab_control);
  ~TabPage() override;

  ToolkitWindow* AsTabPage() override { return this; }
  int AcceptsKey(int) override { return 1; }
  FlowLayout* Layout() override { return &page_layout_; }

  // Null once the tab control is gone.
  TabControl* tab_control = nullptr;

 private:
  TabPageLayout page_layout_;
};

// The tab control, also when its window could not be made (a box titled
// "Error" then says why); null without a container.
TabControl* tk_CreateTabControl(ToolkitWindow* container);
// Null when the view is not a tab control (or has no window).
TabPage* tk_AddTabPage(ToolkitWindow* tab_control, const WString& label, int identifier, EventReceiver* receiver);
// Shows the page at that index and hides the one shown before; an index
// without a page changes nothing. Answers the shown page window.
pw::HWND tk_SelectTabPage(ToolkitWindow* tab_control, int index);
// Deletes the object (its font with it); 0.
int tk_DeleteTabControl(TabControl* tab_control);

// The container of a tab control or of a tab page's tab control, for the
// keys that go to the panel holding it; null for any other object.
ToolkitWindow* tk_TabContainerOf(ToolkitWindow* object);
// WM_NOTIFY in a panel: a changed selection of one of its tab controls
// shows that page and raises the page's event.
void tk_TabNotify(pw::LPARAM l);

// The page procedure (on page windows) and the tab-control procedure.
pw::LRESULT tk_TabPageProc(pw::HWND h, pw::UINT m, pw::WPARAM w, pw::LPARAM l);
pw::LRESULT tk_TabControlProc(pw::HWND h, pw::UINT m, pw::WPARAM w, pw::LPARAM l);
