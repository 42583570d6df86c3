// Tab controls on a panel: pages growing the control and the panel, the
// first page shown and the others hidden, a chosen tab showing its page
// and raising the page's event, the tab control's keys, controls on a page
// reporting through the page, and deleting pages and the control in either
// order, and a control whose window cannot be made.
#include <memory>

#include "toolkit/startup/tests/panel_fixture.h"
#include "platform/controls/common_controls.h"
#include "platform/controls/controls.h"
#include "platform/core/paint.h"
#include "toolkit/controls/tk_buttons.h"
#include "toolkit/controls/tk_fields.h"
#include "toolkit/controls/tk_lists.h"
#include "toolkit/controls/tk_tabs.h"

namespace {

namespace in = pw::input;

class TabTest : public tktest::PanelFixture {
 protected:
  void TearDown() override {
    views.clear();
    pages.clear();
    tabs.reset();
    PanelFixture::TearDown();
  }
  // The panel: an edit, the tab control with pages "One" (41) and "Two"
  // (42), then an OK button (7) that keeps the panel open.
  void MakeTabs() {
    edit = Keep(tk_CreateEditField(panel.get(), WString("Name"), 10, 30, nullptr));
    tabs.reset(tk_CreateTabControl(panel.get()));
    ASSERT_NE(tabs, nullptr);
    ASSERT_NE(tabs->window(), nullptr);
    one = Page("One", 41);
    two = Page("Two", 42);
    p1 = Keep(tk_CreatePushButton(one, WString("P1"), 51, nullptr));
    p2 = Keep(tk_CreatePushButton(one, WString("P2"), 52, nullptr));
    q = Keep(tk_CreatePushButton(two, WString("Q"), 53, nullptr));
    ok = Keep(tk_CreatePushButton(panel.get(), WString("OK"), 7, nullptr));
    tk_SetButtonKeepsPanel(ok, 1);
    tk_MakeDefaultButton(ok, 1);
  }
  TabPage* Page(const char* label, int id) {
    pages.emplace_back(tk_AddTabPage(tabs.get(), WString(label), id, nullptr));
    return pages.back().get();
  }
  template <typename T>
  T* Keep(T* view) {
    views.emplace_back(view);
    return view;
  }
  void Press(int key, bool shift = false) {
    if (shift) {
      Run({{10, [] { in::KeyDown(pw::VK_SHIFT); }}, {10, [key] { in::Key(key); }}, {10, [] { in::KeyUp(pw::VK_SHIFT); }}});
    } else {
      Run({{10, [key] { in::Key(key); }}});
    }
  }
  pw::RECT InPanel(pw::HWND h) {
    pw::RECT r;
    pw::GetWindowRect(h, &r);
    pw::MapWindowPoints(nullptr, panel->window(), reinterpret_cast<pw::POINT*>(&r), 2);
    return r;
  }

  std::unique_ptr<TabControl> tabs;
  std::vector<std::unique_ptr<TabPage>> pages;
  EditField* edit = nullptr;
  TabPage* one = nullptr;
  TabPage* two = nullptr;
  PushButton *p1 = nullptr, *p2 = nullptr, *q = nullptr, *ok = nullptr;
};

TEST_F(TabTest, PagesGrowTheTabControlAndThePanelAndOnlyTheFirstIsShown) {
  MakeTabs();
  ASSERT_NE(one, nullptr);
  ASSERT_NE(two, nullptr);
  tk_ShowPanel(panel.get(), 1, 0);
  EXPECT_EQ(pw::SendMessageW(tabs->window(), pw::TCM_GETITEMCOUNT, 0, 0), 2);
  EXPECT_EQ(tabs->page_count, 2);
  EXPECT_TRUE(pw::IsWindowVisible(one->window()));
  EXPECT_FALSE(pw::IsWindowVisible(two->window())) << "later pages wait until chosen";
  EXPECT_EQ(tabs->shown_page, one->window());
  EXPECT_EQ(reinterpret_cast<pw::HFONT>(pw::SendMessageW(tabs->window(), pw::WM_GETFONT, 0, 0)), tabs->font);

  // The page holds its buttons, the display area the page.
  pw::RECT page, button, display;
  pw::GetWindowRect(one->window(), &page);
  pw::GetWindowRect(p2->window(), &button);
  EXPECT_LE(button.right, page.right);
  EXPECT_LE(button.bottom, page.bottom);
  pw::GetClientRect(tabs->window(), &display);
  pw::SendMessageW(tabs->window(), pw::TCM_ADJUSTRECT, 0, reinterpret_cast<pw::LPARAM>(&display));
  EXPECT_GE(display.right - display.left, page.right - page.left);
  EXPECT_GE(display.bottom - display.top, page.bottom - page.top);
  // The panel's layout takes the whole tab control: what comes next goes
  // below it.
  pw::RECT t = InPanel(tabs->window());
  EXPECT_EQ(panel->Layout()->needed_height, panel->Layout()->top_margin + t.bottom);
  EXPECT_GE(panel->Layout()->needed_width, t.right);
  tk_SetFlowMode(panel->Layout(), 0);
  PushButton* below = Keep(tk_CreatePushButton(panel.get(), WString("Below"), 8, nullptr));
  EXPECT_GE(InPanel(below->window()).top, t.bottom);
}

TEST_F(TabTest, ChoosingATabShowsItsPageAndRaisesThePagesEvent) {
  MakeTabs();
  tk_ShowPanel(panel.get(), 1, 0);
  pw::SetFocus(tabs->window());
  log.events.clear();
  Press(pw::VK_RIGHT);
  EXPECT_EQ(pw::SendMessageW(tabs->window(), pw::TCM_GETCURSEL, 0, 0), 1);
  EXPECT_TRUE(pw::IsWindowVisible(two->window()));
  EXPECT_FALSE(pw::IsWindowVisible(one->window()));
  EXPECT_EQ(Count(TK_COMMAND, 42), 1) << "the chosen page's event";
  EXPECT_EQ(log.events.size(), 1u);
  // Selecting by index shows the page only; an index without page keeps it.
  EXPECT_EQ(tk_SelectTabPage(tabs.get(), 0), one->window());
  EXPECT_EQ(tk_SelectTabPage(tabs.get(), 5), one->window());
  EXPECT_EQ(tk_SelectTabPage(tabs.get(), -1), one->window());
  EXPECT_FALSE(pw::IsWindowVisible(two->window()));
  EXPECT_EQ(tk_AddTabPage(edit, WString("no"), 1, nullptr), nullptr) << "an edit is no tab control";
}

TEST_F(TabTest, TheTabControlsKeysAndTabThroughThePage) {
  MakeTabs();
  tk_ShowPanel(panel.get(), 1, 0);
  struct Case {
    const char* what;
    pw::HWND from;
    int key;
    bool shift;
    pw::HWND to;
  };
  const Case cases[] = {
      {"Tab in the tab control: the page's first", tabs->window(), pw::VK_TAB, false, p1->window()},
      {"Down in the tab control: the page's first", tabs->window(), pw::VK_DOWN, false, p1->window()},
      {"Shift+Tab in the tab control: the page's last", tabs->window(), pw::VK_TAB, true, p2->window()},
      {"Tab from the edit: the tab control", edit->window(), pw::VK_TAB, false, tabs->window()},
      {"Tab from the page's last: past the hidden page", p2->window(), pw::VK_TAB, false, ok->window()},
      {"Shift+Tab from the page's first: the tab control", p1->window(), pw::VK_TAB, true, tabs->window()},
      {"Tab from OK wraps to the edit", ok->window(), pw::VK_TAB, false, edit->window()},
  };
  for (const Case& c : cases) {
    pw::SetFocus(c.from);
    Press(c.key, c.shift);
    EXPECT_EQ(pw::GetFocus(), c.to) << c.what;
  }
  // Enter in the tab control presses the panel's default; Esc hides it.
  pw::SetFocus(tabs->window());
  log.events.clear();
  Press(pw::VK_RETURN);
  EXPECT_EQ(Count(TK_COMMAND, 7), 1);
  EXPECT_TRUE(pw::IsWindowVisible(panel->window()));
  // Enter on a page's button presses the holding panel's default too.
  pw::SetFocus(p1->window());
  Press(pw::VK_RETURN);
  EXPECT_EQ(Count(TK_COMMAND, 7), 2);
  pw::SetFocus(tabs->window());
  Press(pw::VK_ESCAPE);
  EXPECT_FALSE(pw::IsWindowVisible(panel->window()));
}

TEST_F(TabTest, APagesControlsReportThroughThePageWhichClosesNothing) {
  MakeTabs();
  ListBoxControl* list = Keep(tk_CreateListBox(one, 3, 60, 61, nullptr, 0, 0, WString("")));
  ASSERT_NE(list, nullptr);
  CheckBoxControl* box = tk_ListAddCheckRow(list, WString("row"), 62, nullptr);
  ASSERT_NE(box, nullptr);
  tk_ShowPanel(panel.get(), 1, 0);
  log.events.clear();
  // P1 closes its panel when pressed in a panel; on a page it only reports.
  pw::SendMessageW(one->window(), pw::WM_COMMAND, pw::MAKEWPARAM(51, pw::BN_CLICKED),
                   reinterpret_cast<pw::LPARAM>(p1->window()));
  EXPECT_EQ(Count(TK_COMMAND, 51), 1);
  EXPECT_TRUE(pw::IsWindow(one->window()));
  EXPECT_TRUE(pw::IsWindowVisible(panel->window()));
  // A double click on a check row reports the row but leaves its box.
  tk_ListSelect(list, 1);
  pw::SendMessageW(one->window(), pw::WM_COMMAND, pw::MAKEWPARAM(60, pw::LBN_DBLCLK),
                   reinterpret_cast<pw::LPARAM>(list->window()));
  EXPECT_EQ(Count(TK_COMMAND, 61), 1);
  EXPECT_EQ(tk_GetCheck(box), 0);
}

TEST_F(TabTest, PagesAndTheTabControlGoInEitherOrder) {
  MakeTabs();
  TabPage* three = Page("Three", 43);
  ASSERT_NE(three, nullptr);
  pages.pop_back();  // the page object goes first: its tab with it
  EXPECT_EQ(tabs->page_count, 2);
  EXPECT_EQ(pw::SendMessageW(tabs->window(), pw::TCM_GETITEMCOUNT, 0, 0), 2);
  EXPECT_EQ(tabs->pages.size(), 2u);
  views.clear();  // the buttons go before their pages
  pw::HWND page_window = one->window();
  EXPECT_EQ(tk_DeleteTabControl(tabs.release()), 0);
  EXPECT_FALSE(pw::IsWindow(page_window)) << "the page windows went with the control";
  EXPECT_EQ(one->tab_control, nullptr);
  pages.clear();  // the pages held on forget it without reaching back
}

TEST_F(TabTest, ATabControlWithoutAWindowIsReportedAndStillMade) {
  // A panel whose window is gone keeps its layout but can hold no child.
  pw::DestroyWindow(panel->window());
  tabs.reset(tk_CreateTabControl(panel.get()));
  ASSERT_NE(tabs, nullptr);
  EXPECT_EQ(tabs->window(), nullptr);
  ASSERT_EQ(answers_->shown.size(), 1u);
  EXPECT_EQ(answers_->shown[0].title, u"Error");
  EXPECT_EQ(tk_AddTabPage(tabs.get(), WString("One"), 41, nullptr), nullptr);
  EXPECT_EQ(tk_SelectTabPage(tabs.get(), 0), nullptr);
  EXPECT_EQ(tk_CreateTabControl(nullptr), nullptr);
}

}  // namespace
