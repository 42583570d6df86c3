// Combo boxes: their size beside the label, rows and selection, text set by
// the toolkit, the editable flag, the notifications the panel reports, and
// the dialog keys typed into an editable combo.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "toolkit/startup/tests/panel_fixture.h"
#include "platform/controls/controls.h"
#include "platform/core/input.h"
#include "toolkit/controls/tk_buttons.h"
#include "toolkit/controls/tk_combos.h"
#include "toolkit/windows/tk_fonts.h"

namespace {

namespace in = pw::input;

// Tests both kinds of combo box on a panel: their geometry, their rows, their enabled state and
// the commands they raise. The helpers create the controls with fixed identifiers, and the tests
// look either at the control itself or at the TK_COMMAND details in log. Some notifications are
// handed straight to the panel by Notify, while the key tests further down type real keys and let
// the combo raise its own. Because log keeps growing, tests clear it once their preparation is
// done, so that only the commands under test remain.
class ComboTest : public tktest::PanelFixture {
 protected:
  // Creates the combo with identifier 40, reported for a choice, and 41, reported when the list
  // drops. The 20 is its width in characters.
  EditableCombo* Editable() {
    auto* c = tk_CreateEditableCombo(panel.get(), WString("Name"), 0, 20, 40, 41, nullptr, nullptr);
    views.emplace_back(c);
    return c;
  }
  // Passes 0 as the drop-down identifier, so dropping this list raises no event, and an empty
  // label text, so label stays null.
  DropDownList* DropDown() {
    auto* c = tk_CreateDropDownList(panel.get(), WString(""), 0, 10, 50, 0, nullptr, nullptr);
    views.emplace_back(c);
    return c;
  }
  // Sends the WM_COMMAND a control would send its parent, with the identifier in the low word, the
  // code in the high word and the control's window in the last parameter. The combo's own state
  // does not change, so a test that needs a selection must set it first.
  void Notify(ToolkitWindow* combo, int id, int code) {
    pw::SendMessageW(panel->window(), pw::WM_COMMAND, pw::MAKEWPARAM(id, code),
                     reinterpret_cast<pw::LPARAM>(combo->window()));
  }
};

TEST_F(ComboTest, TheLayoutSeesTheFieldBesideItsCentredLabelAndTheClosedBoxShowsOnlyTheField) {
  EditableCombo* c = Editable();
  ASSERT_NE(c, nullptr);
  ASSERT_NE(c->label, nullptr);
  Rect r, l;
  c->GetLayoutRect(r);
  c->label->GetLayoutRect(l);
  // A layout Rect includes its right and bottom edges, hence the + 1 here and below; a pw::RECT
  // excludes them.
  EXPECT_EQ(r.bottom - r.top + 1, tk_FieldHeight());
  EXPECT_EQ(r.left, l.left) << "the pair starts at its label";
  pw::RECT window, label;
  pw::GetWindowRect(c->window(), &window);
  pw::GetWindowRect(c->label->window(), &label);
  // The 22 is the 20 characters asked for plus two more.
  EXPECT_EQ(window.right - window.left, pw::GetSystemMetrics(pw::SM_CXBORDER) + 22 * tk_ToolkitCharWidth());
  EXPECT_EQ(r.right - r.left + 1, window.right - label.left);
  EXPECT_EQ(window.bottom - window.top, tk_FieldHeight()) << "the dropped list is a popup of its own";
  EXPECT_GT(window.left, label.right);
  int field_centre = window.top + tk_FieldHeight() / 2, label_centre = (label.top + label.bottom) / 2;
  // Both centres are halved in whole numbers, so they may differ by one pixel.
  EXPECT_NEAR(label_centre, field_centre, 1);
  EXPECT_EQ(DropDown()->label, nullptr) << "an empty label text makes none";
}

TEST_F(ComboTest, ThePanelHoldsTheBoxAndStackedControlsFollowItsField) {
  tk_SetFlowMode(panel->Layout(), 0);
  EditableCombo* c = Editable();
  ASSERT_NE(c, nullptr);
  for (const char* row : {"text", "binary", "link"}) tk_ComboAddString(c, WString(row));
  pw::RECT box, client;
  tk_GetRectInParent(c, box);
  EXPECT_EQ(box.bottom - box.top, tk_FieldHeight());
  tk_ShowPanel(panel.get(), 1, 0);
  pw::GetClientRect(panel->window(), &client);
  EXPECT_GE(client.bottom, box.bottom) << "last on its panel, the box lies inside the client area";

  pw::SendMessageW(c->window(), pw::CB_SHOWDROPDOWN, pw::TRUE, 0);
  // Stays empty if the loop finds no list, and a height of 0 then fails the check for three rows.
  pw::RECT list{0, 0, 0, 0};
  // The dropped list is a top-level window and no child of the panel, so the search walks the
  // top-level windows and knows the list by its user data, which holds the combo's window.
  for (pw::HWND h = pw::GetTopWindow(nullptr); h != nullptr; h = pw::GetWindow(h, pw::GW_HWNDNEXT))
    if (pw::GetWindowLongPtrW(h, pw::GWLP_USERDATA) == reinterpret_cast<pw::LONG_PTR>(c->window()))
      pw::GetWindowRect(h, &list);
  pw::RECT shown;
  pw::GetWindowRect(c->window(), &shown);
  EXPECT_EQ(list.top, shown.bottom) << "dropped, the list opens below the field";
  EXPECT_GE(list.bottom - list.top, 3 * tk_ToolkitLineHeight()) << "with room for the three rows";
  // Closes the list again before the next control is created and measured.
  pw::SendMessageW(c->window(), pw::CB_SHOWDROPDOWN, 0, 0);

  PushButton* after = tk_CreatePushButton(panel.get(), WString("After"), 9, nullptr);
  views.emplace_back(after);
  ASSERT_NE(after->window(), nullptr);
  pw::RECT button;
  tk_GetRectInParent(after, button);
  EXPECT_EQ(button.top, box.top + tk_FieldHeight() + panel->Layout()->vertical_gap)
      << "the next control follows the field, not the room of the list";
}

TEST_F(ComboTest, RowsAreAddedOnlyToEditableCombosAndSelectedByNumber) {
  EditableCombo* c = Editable();
  DropDownList* d = DropDown();
  for (const char* t : {"one", "two", "three"}) {
    tk_ComboAddString(c, WString(t));
    tk_ComboAddString(d, WString(t));
  }
  EXPECT_EQ(pw::SendMessageW(c->window(), pw::CB_GETCOUNT, 0, 0), 3);
  // The same call that fills the editable combo leaves the drop-down list empty.
  EXPECT_EQ(pw::SendMessageW(d->window(), pw::CB_GETCOUNT, 0, 0), 0);
  // Rows count from 1 here, so 3 is the last of three, and 0 means no row is selected. The CB_
  // messages count from 0 instead.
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
  // Lifting the disabled state is not enough to enable the window: the editable flag must be set
  // as well, which happens two lines further on.
  c->SetDisabled(0);
  EXPECT_FALSE(pw::IsWindowEnabled(c->window())) << "not editable stays disabled";
  tk_SetComboEditable(c, 1);
  EXPECT_TRUE(pw::IsWindowEnabled(c->window()));
  DropDownList* d = tk_CreateDropDownList(panel.get(), WString("Kind"), 0, 10, 51, 0, nullptr, nullptr);
  views.emplace_back(d);
  // Only the view is disabled here; its label is a window of its own and must be disabled along
  // with it.
  d->SetDisabled(1);
  EXPECT_FALSE(pw::IsWindowEnabled(d->label->window())) << "the label follows a drop-down list";
}

TEST_F(ComboTest, ThePanelReportsTheDropDownAndAChoiceKeepingTheChosenText) {
  EditableCombo* c = Editable();
  tk_ComboAddString(c, WString("alpha"));
  tk_ComboAddString(c, WString("beta"));
  DropDownList* d = DropDown();
  log.events.clear();
  Notify(c, 40, pw::CBN_DROPDOWN);
  EXPECT_EQ(log.Details(TK_COMMAND), (std::vector<int>{41}));
  Notify(d, 50, pw::CBN_DROPDOWN);
  EXPECT_EQ(log.Details(TK_COMMAND), (std::vector<int>{41})) << "no drop-down identifier, no event";
  // Index 1 is the second row, "beta". Setting the selection by message sends no notification to
  // the parent, so the next line supplies it.
  pw::SendMessageW(c->window(), pw::CB_SETCURSEL, 1, 0);
  Notify(c, 40, pw::CBN_SELENDOK);
  EXPECT_EQ(log.Details(TK_COMMAND), (std::vector<int>{41, 40}));
  // The panel has taken the chosen row's text over into the combo by the time the notification
  // returns.
  EXPECT_EQ(c->text().View(), u"beta");
  Notify(c, 40, pw::CBN_SELCHANGE);
  EXPECT_EQ(log.Details(TK_COMMAND).size(), 2u) << "other combo notifications are not reported";
}

TEST_F(ComboTest, ADropDownListReportsEveryNotificationButItsDropDownAsItsCommand) {
  DropDownList* d = tk_CreateDropDownList(panel.get(), WString(""), 0, 10, 50, 51, nullptr, nullptr);
  views.emplace_back(d);
  CheckBoxControl* box = tk_CreateCheckBox(panel.get(), WString("Keep"), 60, nullptr);
  views.emplace_back(box);
  // One notification and the details it must raise. The identifier travels in the message, so the
  // check box can appear twice, once with its own 60 and once with 0 as a control without an
  // identifier would.
  struct Case {
    ToolkitWindow* control;
    int id;
    int code;
    std::vector<int> details;
  };
  const Case cases[] = {
      {d, 50, pw::CBN_DROPDOWN, {51}},   // the drop-down event only
      {d, 50, pw::CBN_SELCHANGE, {50}},
      {d, 50, pw::CBN_SELENDOK, {50}},
      {d, 50, pw::CBN_CLOSEUP, {50}},
      {d, 50, pw::CBN_SETFOCUS, {50}},
      {box, 60, pw::BN_CLICKED, {60}},
      {box, 0, pw::BN_CLICKED, {}},      // no identifier, no event
  };
  for (const Case& c : cases) {
    log.events.clear();
    Notify(c.control, c.id, c.code);
    EXPECT_EQ(log.Details(TK_COMMAND), c.details) << "notification " << c.code << " of control " << c.id;
  }
}

// A panel with an edit, an editable combo of three rows and a button that
// keeps the panel open; the focus in the combo's edit.
class ComboKeyTest : public ComboTest {
 protected:
  // Tab follows the order in which the controls are created, so the edit must come before the
  // combo and the button after it. The button keeps the panel open, or Enter would hide it and the
  // focus could not stay in the combo. The log is cleared last, after the panel is shown and the
  // focus set.
  void SetUp() override {
    ComboTest::SetUp();
    before = tk_CreateEditField(panel.get(), WString("Before"), 10, 30, nullptr);
    views.emplace_back(before);
    combo = Editable();
    for (const char* t : {"one", "two", "three"}) tk_ComboAddString(combo, WString(t));
    ok = tk_CreatePushButton(panel.get(), WString("OK"), 7, nullptr);
    views.emplace_back(ok);
    tk_SetButtonKeepsPanel(ok, 1);
    tk_ShowPanel(panel.get(), 1, 0);
    pw::SetFocus(combo->window());
    log.events.clear();
  }
  // Asks the combo itself whether its list is open.
  bool Dropped() { return pw::SendMessageW(combo->window(), pw::CB_GETDROPPEDSTATE, 0, 0) != 0; }

  EditField* before = nullptr;
  EditableCombo* combo = nullptr;
  PushButton* ok = nullptr;
};

TEST_F(ComboKeyTest, TheComboEditIsBoundToTheComboAndHoldsTheFocus) {
  ASSERT_NE(combo->edit, nullptr);
  EXPECT_EQ(pw::GetFocus(), combo->edit);
  // The edit is a window inside the combo, yet looking it up yields the combo's view, so keys that
  // reach the edit can be traced to their control.
  EXPECT_EQ(ToolkitWindow::FromWindow(combo->edit), combo);
  // Tab from the edit before it lands in the combo's edit part.
  pw::SetFocus(before->window());
  Run({{10, [] { in::Key(pw::VK_TAB); }}});
  EXPECT_EQ(pw::GetFocus(), combo->edit);
}

TEST_F(ComboKeyTest, DialogKeysInTheComboEdit) {
  // One run of keys and the state expected after it. A null focus means the focus is not checked,
  // as when Esc has hidden the panel.
  struct Case {
    const char* name;
    std::vector<std::function<void()>> keys;
    std::function<pw::HWND()> focus;  // where the focus ends
    std::vector<int> details;         // the commands raised
    bool panel_visible;
  };
  // The inner lambda copies vk, because it runs long after this call has returned.
  auto key = [](int vk) { return [vk] { in::Key(vk); }; };
  const Case cases[] = {
      {"Tab goes on to the next control", {key(pw::VK_TAB)}, [this] { return ok->window(); }, {}, true},
      {"Shift+Tab goes back",
       {[] { in::KeyDown(pw::VK_SHIFT); }, key(pw::VK_TAB), [] { in::KeyUp(pw::VK_SHIFT); }},
       [this] { return before->window(); },
       {},
       true},
      {"Enter presses the default button", {key(pw::VK_RETURN)}, [this] { return combo->edit; }, {7}, true},
      {"Enter in the open list chooses a row",
       {key(pw::VK_F4), key(pw::VK_DOWN), key(pw::VK_RETURN)},
       [this] { return combo->edit; },
       {41, 40},
       true},
      {"Esc closes the open list only", {key(pw::VK_F4), key(pw::VK_ESCAPE)}, [this] { return combo->edit; }, {41},
       true},
      {"Esc hides the panel", {key(pw::VK_ESCAPE)}, nullptr, {}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The cases share one panel, so each starts by showing it, putting the focus back in the edit
    // and setting the text to "x". This undoes a hidden panel or a chosen row from the case
    // before.
    tk_ShowPanel(panel.get(), 1, 0);
    pw::SetFocus(combo->edit);
    tk_ComboSetText(combo, WString("x"));
    // Must come after the preparation above, so that nothing it raises counts as a command of the
    // case.
    log.events.clear();
    std::vector<std::pair<int, std::function<void()>>> steps;
    for (const auto& k : c.keys) steps.emplace_back(10, k);
    Run(steps);
    EXPECT_FALSE(Dropped());
    if (c.focus) {
      EXPECT_EQ(pw::GetFocus(), c.focus());
    }
    EXPECT_EQ(log.Details(TK_COMMAND), c.details);
    EXPECT_EQ(pw::IsWindowVisible(panel->window()) != 0, c.panel_visible);
    // The details 41 and 40 mark the case that drops the list and chooses a row. There the row's
    // text replaces the "x", so the text is compared in the other cases only.
    if (c.details != std::vector<int>{41, 40}) {
      EXPECT_EQ(tk_ComboGetText(combo).View(), u"x") << "Tab, Enter and Esc type nothing into the edit";
    }
  }
}

}  // namespace
