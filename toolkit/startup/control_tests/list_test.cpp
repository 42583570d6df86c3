// List boxes: their width, the horizontal extent of wide rows, selecting
// rows, and check rows toggled by a double click through the panel.
#include <memory>
#include <string>

#include "toolkit/startup/tests/panel_fixture.h"
#include "platform/core/dc_guards.h"
#include "platform/controls/controls.h"
#include "platform/core/input.h"
#include "platform/core/paint.h"
#include "toolkit/windows/tk_fonts.h"
#include "toolkit/controls/tk_lists.h"

namespace {

class ListTest : public tktest::PanelFixture {
 protected:
  // The list lives in the panel's window, so it is released before the fixture releases the panel.
  void TearDown() override {
    list.reset();
    PanelFixture::TearDown();
  }
  // The 30 is the control's identifier, which DoubleClick must repeat. The double_click value is
  // the detail of the event that a double click raises.
  ListBoxControl* MakeList(int double_click = 77) {
    list.reset(tk_CreateListBox(panel.get(), 5, 30, double_click, nullptr, 0, 0, WString("Rows")));
    return list.get();
  }
  // Sends the panel the notification that a list box sends its parent. No mouse position is
  // involved, so the row acted on is the current one and a test must select it first.
  void DoubleClick() {
    pw::SendMessageW(panel->window(), pw::WM_COMMAND, pw::MAKEWPARAM(30, pw::LBN_DBLCLK),
                     reinterpret_cast<pw::LPARAM>(list->window()));
  }
  std::unique_ptr<ListBoxControl> list;
};

TEST_F(ListTest, AListWithoutAWidthIsTwentyFourCharactersWideInsideAndGoesBelowItsLabel) {
  ASSERT_NE(MakeList(), nullptr);
  pw::RECT r;
  pw::GetWindowRect(list->window(), &r);
  // With a character width of 6, for example, the text part is 24 * 6 = 144 pixels, and the
  // border, the scroll bar and 3 more pixels come on top.
  int expected = 24 * tk_ToolkitCharWidth() + pw::GetSystemMetrics(pw::SM_CXBORDER) +
                 pw::GetSystemMetrics(pw::SM_CXVSCROLL) + 3;
  EXPECT_EQ(r.right - r.left, expected);
  pw::RECT label;
  pw::GetWindowRect(list->label->window(), &label);
  EXPECT_GT(r.top, label.top);
  EXPECT_EQ(r.left, label.left);
  // The detail for double clicks is kept as a window property of the list.
  EXPECT_EQ(reinterpret_cast<std::intptr_t>(pw::GetPropW(list->window(), u"DBLCLK")), 77);
}

TEST_F(ListTest, OnlyARowWiderThanEveryEarlierOneSetsTheHorizontalExtent) {
  ASSERT_NE(MakeList(), nullptr);
  // The extent is asked of the window each time, so it can be compared with the list's own widest
  // field.
  auto extent = [&] { return pw::SendMessageW(list->window(), pw::LB_GETHORIZONTALEXTENT, 0, 0); };
  pw::LRESULT before = extent();
  EXPECT_GE(tk_ListAddRow(list.get(), WString("short")), 0);
  EXPECT_EQ(extent(), before) << "narrower than 24 characters";
  tk_ListAddRow(list.get(), WString(std::string(60, 'W')));
  pw::LRESULT wide = extent();
  EXPECT_GT(wide, 24 * tk_ToolkitCharWidth());
  EXPECT_EQ(list->widest, wide);
  // Forty letters are narrower than the sixty before them, so the extent must neither shrink nor
  // grow.
  tk_ListAddRow(list.get(), WString(std::string(40, 'W')));
  EXPECT_EQ(extent(), wide);
  tk_ListClear(list.get());
  // The widest field has to go back to 0 with the rows; otherwise new rows would be measured
  // against one that is gone.
  EXPECT_EQ(list->widest, 0);
  EXPECT_EQ(pw::SendMessageW(list->window(), pw::LB_GETCOUNT, 0, 0), 0);
  EXPECT_TRUE(list->rows.empty());
}

TEST_F(ListTest, SelectingRowZeroLeavesNoneAndRowNSelectsTheNth) {
  ASSERT_NE(MakeList(), nullptr);
  tk_ListSelect(list.get(), 2);
  EXPECT_EQ(tk_ListCurrentRow(list.get()), 0) << "an empty list selects nothing";
  for (const char* t : {"a", "b", "c", "d"}) tk_ListAddRow(list.get(), WString(t));
  // Rows count from 1 here, so 3 is "c"; the list box messages used elsewhere in these tests count
  // from 0.
  tk_ListSelect(list.get(), 3);
  EXPECT_EQ(tk_ListCurrentRow(list.get()), 3);
  tk_ListSelect(list.get(), 0);
  EXPECT_EQ(tk_ListCurrentRow(list.get()), 0);
}

TEST_F(ListTest, ADoubleClickTogglesAnEnabledCheckRowAndReportsTheRow) {
  ASSERT_NE(MakeList(), nullptr);
  tk_ListAddRow(list.get(), WString("plain"));
  CheckBoxControl* box = tk_ListAddCheckRow(list.get(), WString("checked"), 31, nullptr);
  ASSERT_NE(box, nullptr);
  ASSERT_NE(box->window(), nullptr);
  // The box stores its row counted from 0: the second row is 1 here, and the same row is selected
  // below as 2.
  EXPECT_EQ(box->row, 1);
  EXPECT_EQ(pw::GetParent(box->window()), list->window());
  tk_ShowPanel(panel.get(), 1, 0);
  // Showing a panel raises an event of its own, so the log is emptied before anything is counted.
  log.events.clear();

  tk_ListSelect(list.get(), 2);
  DoubleClick();
  EXPECT_EQ(tk_GetCheck(box), 1);
  EXPECT_EQ(Count(TK_COMMAND, 77), 1);
  // The second double click takes the check away again but is reported just like the first.
  DoubleClick();
  EXPECT_EQ(tk_GetCheck(box), 0);
  EXPECT_EQ(Count(TK_COMMAND, 77), 2);

  // A text row only reports; a disabled box is left alone and ends it.
  tk_ListSelect(list.get(), 1);
  DoubleClick();
  EXPECT_EQ(Count(TK_COMMAND, 77), 3);
  box->SetDisabled(1);
  tk_ListSelect(list.get(), 2);
  DoubleClick();
  EXPECT_EQ(tk_GetCheck(box), 0);
  // The count stays at 3: a double click on a row with a disabled box does not even raise the
  // list's own event.
  EXPECT_EQ(Count(TK_COMMAND, 77), 3);
}

TEST_F(ListTest, DrawingACheckRowMovesItsBoxToTheRowTop) {
  ASSERT_NE(MakeList(), nullptr);
  tk_ListAddRow(list.get(), WString("one"));
  CheckBoxControl* box = tk_ListAddCheckRow(list.get(), WString("two"), 31, nullptr);
  ASSERT_NE(box->window(), nullptr);
  pw::RECT row;
  // The item index counts from 0, so 1 is the check row. The rectangle is in the list's client
  // coordinates, which is why the box's screen position is converted before the two are compared.
  ASSERT_NE(pw::SendMessageW(list->window(), pw::LB_GETITEMRECT, 1, reinterpret_cast<pw::LPARAM>(&row)), pw::LB_ERR);
  tk_ShowPanel(panel.get(), 1, 0);
  // The box is moved while its row is drawn, so the painting is forced now. Without it the box
  // could still be where it was created.
  pw::UpdateWindow(list->window());
  pw::RECT r;
  pw::GetWindowRect(box->window(), &r);
  pw::POINT p{r.left, r.top};
  pw::ScreenToClient(list->window(), &p);
  EXPECT_EQ(p.y, row.top);
}

TEST_F(ListTest, AClickOnARowsCheckBoxSelectsTheRowAndRaisesTheBoxsCommand) {
  ASSERT_NE(MakeList(), nullptr);
  tk_ListAddRow(list.get(), WString("plain"));
  CheckBoxControl* box = tk_ListAddCheckRow(list.get(), WString("checked"), 31, nullptr);
  ASSERT_NE(box->window(), nullptr);
  tk_ShowPanel(panel.get(), 1, 0);
  // The row has to be drawn before the box's rectangle is read, or the click could land beside the
  // box.
  pw::UpdateWindow(list->window());
  log.events.clear();
  pw::RECT r;
  pw::GetWindowRect(box->window(), &r);
  // This is a real click at the middle of the box in screen coordinates, unlike the notification
  // sent by DoubleClick.
  Run({{10, [&] { pw::input::Click(pw::input::kLeft, (r.left + r.right) / 2, (r.top + r.bottom) / 2); }}});
  EXPECT_EQ(tk_GetCheck(box), 1);
  EXPECT_EQ(tk_ListCurrentRow(list.get()), 2);
  // Only the box's own 31 is raised; selecting the row in passing does not raise the list's 77.
  ASSERT_EQ(log.Details(TK_COMMAND), std::vector<int>{31});
  EXPECT_EQ(log.events.back().value, 1) << "the box's row";
  // The boxes sit on white: the list answers the same stock brush each time.
  pw::WindowDC dc(list->window());
  // The list is asked directly for the background brush, with the box as the control, the way a
  // static control asks its parent while it paints.
  auto first = pw::SendMessageW(list->window(), pw::WM_CTLCOLORSTATIC, reinterpret_cast<pw::WPARAM>(dc.get()),
                                reinterpret_cast<pw::LPARAM>(box->window()));
  auto second = pw::SendMessageW(list->window(), pw::WM_CTLCOLORSTATIC, reinterpret_cast<pw::WPARAM>(dc.get()),
                                 reinterpret_cast<pw::LPARAM>(box->window()));
  EXPECT_EQ(first, reinterpret_cast<pw::LRESULT>(pw::GetStockObject(pw::WHITE_BRUSH)));
  EXPECT_EQ(second, first);
}

}  // namespace
