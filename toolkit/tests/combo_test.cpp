// Combo boxes: their size beside the label, rows and selection, text set by
// the toolkit, the editable flag, and the notifications the panel reports.
#include <memory>

#include "panel_fixture.h"
#include "platform/controls.h"
#include "toolkit/tk_combos.h"
#include "toolkit/tk_fonts.h"

namespace {

// Both helpers make their combo on the fixture's panel and record it in views; the identifiers
// they pass are the numbers the last test looks for in the event log.
class ComboTest : public tktest::PanelFixture {
 protected:
  EditableCombo* Editable() {
    auto* c = tk_CreateEditableCombo(panel.get(), WString("Name"), 0, 20, 40, 41, nullptr, nullptr);
    views.emplace_back(c);
    return c;
  }
  DropDownList* DropDown() {
    auto* c = tk_CreateDropDownList(panel.get(), WString(""), 0, 10, 50, 0, nullptr, nullptr);
    views.emplace_back(c);
    return c;
  }
  // Plays the combo box's part towards its parent: identifier in the low word, notification code
  // in the high word, the control's window as lParam. SendMessageW returns after the panel has
  // handled it, so the log can be read straight away.
  void Notify(ToolkitWindow* combo, int id, int code) {
    pw::SendMessageW(panel->window(), pw::WM_COMMAND, pw::MAKEWPARAM(id, code),
                     reinterpret_cast<pw::LPARAM>(combo->window()));
  }
};

TEST_F(ComboTest, TheLayoutSeesTheFieldBesideItsCentredLabelWhileTheWindowHasRoomForTheList) {
  EditableCombo* c = Editable();
  ASSERT_NE(c, nullptr);
  ASSERT_NE(c->label, nullptr);
  Rect r;
  c->GetLayoutRect(r);
  // Layout rectangles include their last row and column, hence the + 1; the ones from
  // GetWindowRect exclude them.
  EXPECT_EQ(r.bottom - r.top + 1, tk_FieldHeight());
  // Editable() asks for 20 characters, and the layout width comes to 22 character widths plus one
  // border.
  EXPECT_EQ(r.right - r.left + 1, pw::GetSystemMetrics(pw::SM_CXBORDER) + 22 * tk_ToolkitCharWidth());
  pw::RECT window, label;
  pw::GetWindowRect(c->window(), &window);
  pw::GetWindowRect(c->label->window(), &label);
  EXPECT_EQ(window.bottom - window.top, tk_FieldHeight() + 12 * tk_ToolkitLineHeight());
  EXPECT_GT(window.left, label.right);
  // The field's centre is measured from the window's top, as the window's own middle would lie in
  // the room kept for the list.
  int field_centre = window.top + tk_FieldHeight() / 2, label_centre = (label.top + label.bottom) / 2;
  EXPECT_NEAR(label_centre, field_centre, 1);
  EXPECT_EQ(DropDown()->label, nullptr) << "an empty label text makes none";
}

TEST_F(ComboTest, RowsAreAddedOnlyToEditableCombosAndSelectedByNumber) {
  EditableCombo* c = Editable();
  DropDownList* d = DropDown();
  for (const char* t : {"one", "two", "three"}) {
    tk_ComboAddString(c, WString(t));
    tk_ComboAddString(d, WString(t));
  }
  EXPECT_EQ(pw::SendMessageW(c->window(), pw::CB_GETCOUNT, 0, 0), 3);
  EXPECT_EQ(pw::SendMessageW(d->window(), pw::CB_GETCOUNT, 0, 0), 0);
  // Rows count from 1, so 3 is the last of the three, and 0 stands for no selection.
  tk_ComboSelect(c, 3);
  EXPECT_EQ(tk_ComboCurrentRow(c), 3);
  EXPECT_EQ(tk_ComboGetText(c).View(), u"three");
  tk_ComboSelect(c, 0);
  EXPECT_EQ(tk_ComboCurrentRow(c), 0);
  tk_ComboReset(c);
  EXPECT_EQ(pw::SendMessageW(c->window(), pw::CB_GETCOUNT, 0, 0), 0);
}

TEST_F(ComboTest, TextSetByTheToolkitIsCountedAndTheEditableFlagHoldsTheWindowDisabled) {
  EditableCombo* c = Editable();
  tk_ComboSetText(c, WString("typed"));
  EXPECT_EQ(c->changes, 1);
  EXPECT_EQ(tk_ComboGetText(c).View(), u"typed");
  tk_SetComboEditable(c, 0);
  EXPECT_FALSE(pw::IsWindowEnabled(c->window()));
  c->SetDisabled(0);
  EXPECT_FALSE(pw::IsWindowEnabled(c->window())) << "not editable stays disabled";
  tk_SetComboEditable(c, 1);
  EXPECT_TRUE(pw::IsWindowEnabled(c->window()));
  // Made here and not by DropDown(), whose empty text gives no label to look at.
  DropDownList* d = tk_CreateDropDownList(panel.get(), WString("Kind"), 0, 10, 51, 0, nullptr, nullptr);
  views.emplace_back(d);
  d->SetDisabled(1);
  EXPECT_FALSE(pw::IsWindowEnabled(d->label->window())) << "the label follows a drop-down list";
}

TEST_F(ComboTest, ThePanelReportsTheDropDownAndAChoiceKeepingTheChosenText) {
  EditableCombo* c = Editable();
  tk_ComboAddString(c, WString("alpha"));
  tk_ComboAddString(c, WString("beta"));
  DropDownList* d = DropDown();
  // Drops anything logged during set-up, so the details below come from the notifications sent
  // here.
  log.events.clear();
  Notify(c, 40, pw::CBN_DROPDOWN);
  EXPECT_EQ(log.Details(TK_COMMAND), (std::vector<int>{41}));
  Notify(d, 50, pw::CBN_DROPDOWN);
  EXPECT_EQ(log.Details(TK_COMMAND), (std::vector<int>{41})) << "no drop-down identifier, no event";
  // CB_SETCURSEL counts from 0, so 1 picks "beta". It sends the parent no notification, which is
  // why the choice is announced by hand.
  pw::SendMessageW(c->window(), pw::CB_SETCURSEL, 1, 0);
  Notify(c, 40, pw::CBN_SELENDOK);
  EXPECT_EQ(log.Details(TK_COMMAND), (std::vector<int>{41, 40}));
  EXPECT_EQ(c->text().View(), u"beta");
  Notify(c, 40, pw::CBN_SELCHANGE);
  EXPECT_EQ(log.Details(TK_COMMAND).size(), 2u) << "other combo notifications are not reported";
}

}  // namespace
