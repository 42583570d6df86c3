// Tab controls: the control with its font, pages and their layout, the
// selection notification a panel receives, and the two procedures (the
// page procedure of page windows, the keys of the tab control itself).
#include "toolkit/controls/tk_tabs.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string>

#include "platform/core/dc_guards.h"
#include "platform/core/answers.h"
#include "platform/controls/common_controls.h"
#include "platform/controls/controls.h"
#include "platform/core/gdi.h"
#include "platform/core/input.h"
#include "platform/core/message.h"
#include "platform/core/paint.h"
#include "platform/core/window.h"
#include "toolkit/windows/tk_events.h"
#include "toolkit/controls/tk_lists.h"
#include "toolkit/windows/tk_state.h"
#include "toolkit/windows/tk_text.h"
#include "toolkit/controls/tk_toolbar.h"

namespace {

// Builds tab controls whose tabs each have a child window of their own, and keeps three things in
// step: the tabs of the system control, the list of page windows in the same order, and the one
// page shown. Layout runs from the inside out: a page sizes itself to its controls, widens the tab
// control around it, then reports that size to the outer container. A changed selection arrives as
// a notification, switches the visible page and posts the page's event. Pages and tab control
// point at each other, so each destructor undoes its side of the link, whichever goes first.
TabControl* TabOf(ToolkitWindow* object) {
  return object != nullptr ? static_cast<TabControl*>(object->AsTabControl()) : nullptr;
}

// The display area of the tab control: its client rectangle less the tab
// row and the border.
pw::RECT DisplayArea(pw::HWND tab) {
  pw::RECT r{0, 0, 0, 0};
  pw::GetClientRect(tab, &r);
  // A zero wParam turns the control's rectangle into the display area inside it;
  // TabPageLayout::Arrange sends the same message with TRUE for the opposite direction.
  pw::SendMessageW(tab, pw::TCM_ADJUSTRECT, 0, reinterpret_cast<pw::LPARAM>(&r));
  return r;
}

pw::HFONT MakeTabFont() {
  int dpi = pw::GetDeviceCaps(pw::WindowDC(nullptr), pw::LOGPIXELSY);
  // The negative height asks for a character height rather than a cell height. Eight points at 96
  // dpi give 8 * 96 / 72 = 10 in integer arithmetic, so -10 is passed.
  return pw::CreateFontW(-(8 * dpi / 72), 0, 0, 0, 400, 0, 0, 0, 0, 0, 0, 0, 0, u"MS Sans Serif");
}

// Gives the focus as the key procedure does: a radio button takes it
// without being checked.
void GiveFocus(pw::HWND h) {
  ToolkitWindow* object = ToolkitWindow::FromWindow(h);
  if (object != nullptr && object->AsRadioButton() != nullptr)
    object->TakeFocus();
  else
    pw::SetFocus(h);
}

}  // namespace

void TabPageLayout::Arrange() {
  // Without a change since the last run there is nothing to do, so repeated calls move no windows.
  if (!dirty) return;
  dirty = 0;
  TabControl* tab = page_->tab_control;
  pw::HWND h = page_->window();
  if (h == nullptr || tab == nullptr || tab->window() == nullptr) return;
  pw::HWND t = tab->window();
  pw::RECT area = DisplayArea(t);
  // The page covers at least the whole display area, so a page with few controls still fills the
  // tab control, while a fuller one is larger than the area until the tab control is enlarged
  // below.
  int width = std::max(needed_width, static_cast<int>(area.right - area.left));
  int height = std::max(needed_height, static_cast<int>(area.bottom - area.top));
  pw::MoveWindow(h, area.left, area.top, width, height, pw::TRUE);
  // The tab control grows until its display area holds the page.
  pw::RECT wanted{area.left, area.top, area.left + width, area.top + height};
  // Turns the page's rectangle into the outer size the tab control needs. If the control takes 4
  // on each side and 24 at the top, a 200 x 100 page at (4, 24) becomes (0, 0, 208, 128), hence
  // 208 x 128.
  pw::SendMessageW(t, pw::TCM_ADJUSTRECT, pw::TRUE, reinterpret_cast<pw::LPARAM>(&wanted));
  pw::RECT now;
  tk_GetRectInParent(tab, now);
  // Taking the larger of the present and wanted size means the control only grows here: one 300
  // wide stays 300 for a page that wants 208, so a small page never cuts off a larger one.
  int tab_width = std::max(now.right - now.left, wanted.right - wanted.left);
  int tab_height = std::max(now.bottom - now.top, wanted.bottom - wanted.top);
  pw::MoveWindow(t, now.left, now.top, tab_width, tab_height, pw::TRUE);
  // The container takes the whole tab control: taking 20 less would lay
  // the next control over the page's last one.
  FlowLayout* outer = tab->container != nullptr ? tab->container->Layout() : nullptr;
  if (outer != nullptr) outer->Extend(now.left, now.top, tab_width, tab_height);
}

TabControl::TabControl(pw::HWND window, ToolkitWindow* container_object, pw::HFONT tab_font)
    : ToolkitWindow(window, nullptr), container(container_object), font(tab_font) {}

TabControl::~TabControl() {
  // Pages still held by their makers outlive their windows; they must not
  // reach back into this object.
  for (pw::HWND p : pages)
    if (auto* page = dynamic_cast<TabPage*>(ToolkitWindow::FromWindow(p))) page->tab_control = nullptr;
  pages.clear();
  // The window goes before its font, which it draws with until then.
  if (window_ != nullptr && pw::IsWindow(window_)) {
    // The handle is kept in a local so that destroying the window does not depend on window_ after
    // Detach.
    pw::HWND h = window_;
    Detach();
    pw::DestroyWindow(h);
  }
  if (font != nullptr) pw::DeleteObject(font);
}

TabPage::TabPage(pw::HWND window, EventReceiver* receiver, TabControl* tab)
    : PanelWindow(window, receiver, 0, 0), tab_control(tab), page_layout_(this) {}

TabPage::~TabPage() {
  // A null tab_control means the tab control was deleted first and has already cut the link, so
  // there is no tab or list entry to remove.
  if (tab_control == nullptr || window_ == nullptr) return;
  auto& pages = tab_control->pages;
  auto it = std::find(pages.begin(), pages.end(), window_);
  if (it == pages.end()) return;
  // The position in the list is also the tab's index in the system control, so it is taken from
  // the iterator before erase invalidates it.
  auto index = it - pages.begin();
  pages.erase(it);
  if (tab_control->window() != nullptr)
    pw::SendMessageW(tab_control->window(), pw::TCM_DELETEITEM, static_cast<pw::WPARAM>(index), 0);
  --tab_control->page_count;
  // Forgetting the window keeps tk_SelectTabPage from hiding a page that is gone. No other page is
  // shown in its place here; that waits for the next selection or added page.
  if (tab_control->shown_page == window_) tab_control->shown_page = nullptr;
}

TabControl* tk_CreateTabControl(ToolkitWindow* container) {
  FlowLayout* layout = container != nullptr ? container->Layout() : nullptr;
  if (layout == nullptr) return nullptr;
  int x = -1, y = -1;
  // Only a position is wanted at this point, so the size is 0 x 0; the real size reaches the
  // container later through Extend, once a page is arranged.
  layout->Place(x, y, 0, 0);
  pw::HWND h = pw::CreateWindowExW(0, u"SysTabControl32", u"", pw::WS_CHILD | pw::WS_VISIBLE | pw::TCS_HOTTRACK, x, y,
                                   0, 0, container->window(), nullptr, tk_State().instance, nullptr);
  pw::HFONT font = nullptr;
  if (h == nullptr) {
    std::u16string text = tk_Widen(std::strerror(errno));
    pw::MessageBoxW(nullptr, text.c_str(), u"Error", pw::MB_OK | pw::MB_ICONINFORMATION);
  } else {
    // WM_SETFONT does not hand the font over to the window, so the TabControl object keeps it and
    // deletes it in its destructor.
    font = MakeTabFont();
    pw::SendMessageW(h, pw::WM_SETFONT, reinterpret_cast<pw::WPARAM>(font), 0);
  }
  auto* tab = new TabControl(h, container, font);
  tk_Subclass(tab, tk_TabControlProc);
  return tab;
}

TabPage* tk_AddTabPage(ToolkitWindow* object, const WString& label, int identifier, EventReceiver* receiver) {
  TabControl* tab = TabOf(object);
  if (tab == nullptr || tab->window() == nullptr) return nullptr;
  pw::HWND t = tab->window();
  std::u16string text = tk_Widen(label);
  pw::TCITEMW item;
  item.mask = pw::TCIF_TEXT;
  item.pszText = text.data();
  // The count of existing pages is the index just past the last tab, so the new tab is appended
  // and matches the push_back below.
  int index = tab->page_count;
  pw::SendMessageW(t, pw::TCM_INSERTITEMW, static_cast<pw::WPARAM>(index), reinterpret_cast<pw::LPARAM>(&item));
  pw::RECT area = DisplayArea(t);
  pw::HWND h = pw::CreateWindowExW(0, u"STATIC", u"", pw::WS_CHILD, area.left, area.top,
                                   std::max(0, static_cast<int>(area.right - area.left)),
                                   std::max(0, static_cast<int>(area.bottom - area.top)), t, nullptr,
                                   tk_State().instance, nullptr);
  if (h == nullptr) {
    // Takes the new tab back out, so that tabs and page windows still match one to one.
    pw::SendMessageW(t, pw::TCM_DELETEITEM, static_cast<pw::WPARAM>(index), 0);
    return nullptr;
  }
  ++tab->page_count;
  // The procedure is replaced before the TabPage object exists; messages in between find no object
  // and go to DefWindowProcW. The STATIC class's own procedure is not called from then on.
  pw::SetWindowLongPtrW(h, pw::GWLP_WNDPROC, reinterpret_cast<pw::LONG_PTR>(tk_TabPageProc));
  tab->pages.push_back(h);
  auto* page = new TabPage(h, receiver, tab);
  page->SetIdentifier(identifier);
  // For the first page, index 0 is the page just added. If the shown page was deleted earlier,
  // index 0 is the oldest remaining page, which need not be the new one.
  if (tab->shown_page == nullptr) tk_SelectTabPage(tab, 0);
  return page;
}

pw::HWND tk_SelectTabPage(ToolkitWindow* object, int index) {
  TabControl* tab = TabOf(object);
  if (tab == nullptr) return nullptr;
  // This also covers the -1 that TCM_GETCURSEL answers when no tab is selected: the shown page
  // stays.
  if (index < 0 || index >= static_cast<int>(tab->pages.size())) return tab->shown_page;
  pw::HWND page = tab->pages[static_cast<size_t>(index)];
  if (page != tab->shown_page) {
    if (tab->shown_page != nullptr) pw::ShowWindow(tab->shown_page, pw::SW_HIDE);
    pw::ShowWindow(page, pw::SW_SHOW);
    tab->shown_page = page;
  }
  return tab->shown_page;
}

int tk_DeleteTabControl(TabControl* tab) {
  delete tab;
  return 0;
}

ToolkitWindow* tk_TabContainerOf(ToolkitWindow* object) {
  if (object == nullptr) return nullptr;
  if (TabControl* tab = TabOf(object)) return tab->container;
  if (object->AsTabPage() != nullptr) {
    TabControl* tab = static_cast<TabPage*>(object->AsTabPage())->tab_control;
    return tab != nullptr ? tab->container : nullptr;
  }
  return nullptr;
}

void tk_TabNotify(pw::LPARAM l) {
  const auto* header = reinterpret_cast<const pw::NMHDR*>(l);
  if (header == nullptr || header->code != pw::TCN_SELCHANGE) return;
  TabControl* tab = TabOf(ToolkitWindow::FromWindow(header->hwndFrom));
  if (tab == nullptr) return;
  // TCN_SELCHANGE is sent after the selection has moved, so this reads the newly chosen tab.
  int selected = static_cast<int>(pw::SendMessageW(header->hwndFrom, pw::TCM_GETCURSEL, 0, 0));
  pw::HWND shown = tk_SelectTabPage(tab, selected);
  ToolkitWindow* page = ToolkitWindow::FromWindow(shown);
  if (page == nullptr) return;
  tk_PostEvent(page->receiver(), TK_COMMAND, page->identifier(), 0, 0, 0, &page->name1(), &page->name2(), shown, 0);
}

pw::LRESULT tk_TabPageProc(pw::HWND h, pw::UINT m, pw::WPARAM w, pw::LPARAM l) {
  ToolkitWindow* object = ToolkitWindow::FromWindow(h);
  auto* page = object != nullptr ? static_cast<TabPage*>(object->AsTabPage()) : nullptr;
  if (page != nullptr && m == pw::WM_COMMAND) return tk_PanelCommand(page, w, l, true);
  // Owner-drawn controls ask their parent to paint them, and for controls on a page that parent is
  // the page window, not the panel.
  if (page != nullptr && m == pw::WM_DRAWITEM) {
    const auto* item = reinterpret_cast<const pw::DRAWITEMSTRUCT*>(l);
    ToolkitWindow* control = item != nullptr ? ToolkitWindow::FromWindow(item->hwndItem) : nullptr;
    // A page leaves its rows' check boxes where they are.
    if (control != nullptr && control->AsListBox() != nullptr) return tk_DrawListRow(*item, false);
    if (item != nullptr && tk_DrawBitmapButton(*item)) return 1;
  }
  return pw::DefWindowProcW(h, m, w, l);
}

pw::LRESULT tk_TabControlProc(pw::HWND h, pw::UINT m, pw::WPARAM w, pw::LPARAM l) {
  ToolkitWindow* object = ToolkitWindow::FromWindow(h);
  TabControl* tab = TabOf(object);
  // Without its object the saved procedure cannot be reached, so the default one answers.
  if (tab == nullptr) return pw::DefWindowProcW(h, m, w, l);
  if (m == pw::WM_KEYDOWN) {
    if (w == pw::VK_TAB || w == pw::VK_DOWN) {
      // Into the shown page: its first control, or with Shift its last.
      std::vector<pw::HWND> chain;
      if (tab->shown_page != nullptr && pw::IsWindowVisible(tab->shown_page))
        chain = tk_FocusChain(tk_FirstChild(tab->shown_page), pw::VK_TAB);
      // The high bit of the key state says that Shift is held. With nothing to focus on the page,
      // the key is still consumed and the focus stays on the tab row.
      if (!chain.empty()) GiveFocus((pw::GetKeyState(pw::VK_SHIFT) & 0x8000) != 0 ? chain.back() : chain.front());
      return 0;
    }
    if (w == pw::VK_RETURN) {
      tk_PressDefaultButton(tk_PanelOf(tab));
      return 0;
    }
    if (w == pw::VK_ESCAPE) {
      PanelWindow* panel = tk_PanelOf(tab);
      if (panel != nullptr) panel->Show(0);
      return 0;
    }
  }
  // Keys not handled above, such as Left and Right, reach the system control's own procedure,
  // which moves the selection and so leads to tk_TabNotify.
  pw::WNDPROC saved = tab->saved_procedure();
  return saved != nullptr ? pw::CallWindowProcW(saved, h, m, w, l) : pw::DefWindowProcW(h, m, w, l);
}
