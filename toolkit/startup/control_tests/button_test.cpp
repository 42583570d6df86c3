// Push buttons outside panels, and a group of three radio buttons: the
// first checked at creation, one checked at a time, none checked; what is
// stacked after a group lies below its frame.
#include "toolkit/startup/tests/panel_fixture.h"
#include "platform/controls/controls.h"
#include "toolkit/controls/tk_buttons.h"

namespace {

using tktest::PanelFixture;

class ButtonTest : public PanelFixture {};

TEST_F(ButtonTest, APushButtonOutsideAPanelWaitsAtNegativeCoordinates) {
  PanelWindow* p = panel.get();
  PushButton* first = tk_CreatePushButton(p, WString("First"), 1, nullptr);
  views.emplace_back(first);
  PushButton* second = tk_CreatePushButton(p, WString("Second"), 2, nullptr);
  views.emplace_back(second);
  // The panel remembers its first button as the default, while the second keeps the plain push
  // button style.
  EXPECT_EQ(p->declared_default, first->window());
  EXPECT_EQ(pw::GetWindowLongW(second->window(), pw::GWL_STYLE) & pw::BS_TYPEMASK, pw::BS_PUSHBUTTON);

  GroupPanel* group = tk_CreateGroup(p, WString("Box"));
  ASSERT_NE(group, nullptr);
  views.emplace_back(group);
  // The parent here is the group, not the panel, so the panel's layout does not place this button.
  PushButton* loose = tk_CreatePushButton(group, WString("Loose"), 3, nullptr);
  views.emplace_back(loose);
  ASSERT_NE(loose->window(), nullptr);
  pw::RECT r;
  tk_GetRectInParent(loose, r);
  // The button sits up and left by its own size: one of 80 by 24 would lie at (-80, -24), with its
  // right and bottom edges at 0, just out of sight.
  EXPECT_EQ(r.left, -(r.right - r.left));
  EXPECT_EQ(r.top, -(r.bottom - r.top));
  EXPECT_EQ(pw::GetWindowLongW(loose->window(), pw::GWL_STYLE) & pw::BS_TYPEMASK, pw::BS_PUSHBUTTON)
      << "only a panel's first button becomes its default";
}

TEST_F(ButtonTest, AGroupOfThreeStartsWithTheFirstCheckedAndChecksOneAtATime) {
  GroupPanel* group = tk_CreateGroup(panel.get(), WString("Mode"));
  ASSERT_NE(group, nullptr);
  std::vector<RadioButtonControl*> radios;
  for (int i = 0; i < 3; ++i) {
    radios.push_back(tk_CreateRadioButton(panel.get(), group, WString("choice"), 10 + i, nullptr));
    ASSERT_NE(radios.back(), nullptr);
    views.emplace_back(radios.back());
  }
  views.emplace_back(group);  // the buttons go before their group
  auto checks = [&] {
    std::vector<int> out;
    for (RadioButtonControl* r : radios) out.push_back(r->GetCheck());
    return out;
  };
  EXPECT_EQ(checks(), (std::vector<int>{1, 0, 0}));
  // The group's window property "Focus" holds the window of the first radio button from the start.
  EXPECT_EQ(pw::GetPropW(group->window(), u"Focus"), radios[0]->window());
  // Buttons are counted from 1 here, so 2 checks the middle one and unchecks the first.
  tk_SetCheckedRadio(group, 2);
  EXPECT_EQ(checks(), (std::vector<int>{0, 1, 0}));
  EXPECT_EQ(tk_GetCheckedRadio(group), 2);
  tk_SetCheckedRadio(group, 0);
  EXPECT_EQ(checks(), (std::vector<int>{0, 1, 0})) << "n below 1 changes nothing";
  // Passing 0 to tk_SetCheckedRadio does not clear a group, so each button is unchecked directly.
  for (RadioButtonControl* r : radios) r->SetCheck(0);
  EXPECT_EQ(tk_GetCheckedRadio(group), 3) << "none checked answers the number of buttons";
}

TEST_F(ButtonTest, AControlStackedAfterAGroupLiesBelowItsFrame) {
  // Mode 0 stacks controls below each other; the positions checked at the end depend on it.
  tk_SetFlowMode(panel->Layout(), 0);
  GroupPanel* group = tk_CreateGroup(panel.get(), WString("Mode"));
  ASSERT_NE(group, nullptr);
  std::vector<RadioButtonControl*> radios;
  for (const char* label : {"fast", "safe"}) {
    radios.push_back(tk_CreateRadioButton(panel.get(), group, WString(label), 10, nullptr));
    ASSERT_NE(radios.back(), nullptr);
  }
  PushButton* after = tk_CreatePushButton(panel.get(), WString("After"), 1, nullptr);
  views.emplace_back(after);
  for (RadioButtonControl* r : radios) views.emplace_back(r);
  views.emplace_back(group);
  pw::RECT box, button;
  // The box is measured in the panel, but each radio button in its own parent, the group. That is
  // why a button's bottom is compared with the height of the box and not with the box's bottom
  // edge.
  tk_GetRectInParent(group, box);
  tk_GetRectInParent(after, button);
  for (RadioButtonControl* r : radios) {
    pw::RECT radio;
    tk_GetRectInParent(r, radio);
    EXPECT_LE(radio.bottom, box.bottom - box.top) << "the box holds its buttons";
  }
  // With a box ending at 90 and a gap of 6, the next control would start at 96.
  EXPECT_EQ(button.top, box.bottom + panel->Layout()->vertical_gap);
  // The layout's needed height ends one top margin below the last control, so the same margin
  // serves above and below.
  EXPECT_EQ(panel->Layout()->needed_height, button.bottom + panel->Layout()->top_margin);
}

// The same calls are made on a check box, another kind of control and null; only the check box may
// change, and the others answer 0.
TEST_F(ButtonTest, TheViewCheckCallsActOnCheckBoxesOnly) {
  CheckBoxControl* box = tk_CreateCheckBox(panel.get(), WString("Box"), 1, nullptr);
  views.emplace_back(box);
  PushButton* button = tk_CreatePushButton(panel.get(), WString("Button"), 2, nullptr);
  views.emplace_back(button);
  ASSERT_NE(box->window(), nullptr);
  ASSERT_NE(button->window(), nullptr);
  struct Case {
    const char* what;
    ToolkitWindow* view;
    int checked_after_set;
    bool enabled_after_disable;
  };
  const Case cases[] = {
      {"a check box", box, 1, false},
      {"a push button", button, 0, true},
      {"no view", nullptr, 0, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    tk_SetViewCheck(c.view, 1);
    EXPECT_EQ(tk_GetViewCheck(c.view), c.checked_after_set);
    tk_SetCheckBoxDisabled(c.view, 1);
    // The null view takes part in the calls above but has no window to ask.
    if (c.view != nullptr) {
      EXPECT_EQ(pw::IsWindowEnabled(c.view->window()) != 0, c.enabled_after_disable);
    }
  }
  // Asking the window itself shows that the check was not set behind the answer of
  // tk_GetViewCheck.
  EXPECT_EQ(pw::SendMessageW(button->window(), pw::BM_GETCHECK, 0, 0), pw::BST_UNCHECKED);
  // The way back is tried too: the check box can be unchecked and enabled again.
  tk_SetViewCheck(box, 0);
  EXPECT_EQ(tk_GetViewCheck(box), 0);
  tk_SetCheckBoxDisabled(box, 0);
  EXPECT_TRUE(pw::IsWindowEnabled(box->window()));
}

TEST_F(ButtonTest, AGroupMovesReportsItsRectangleAndChangesItsFlow) {
  struct Case {
    int mode;
    bool beside;  // the second button beside the first, else below it
  };
  GroupPanel* group = nullptr;
  // Each round makes a fresh group, so the starting mode is seen both times. The variable outlives
  // the loop and then holds the last group, the one in mode 0.
  for (Case c : {Case{1, true}, Case{0, false}}) {
    SCOPED_TRACE("mode " + std::to_string(c.mode));
    group = tk_CreateGroup(panel.get(), WString("Mode"));
    ASSERT_NE(group, nullptr);
    // The call returns the mode that was in force before, so it gives 1 in both rounds.
    EXPECT_EQ(tk_SetGroupFlowMode(group, c.mode), 1) << "a group starts in mode 1";
    std::vector<RadioButtonControl*> radios;
    for (const char* label : {"fast", "safe"}) {
      radios.push_back(tk_CreateRadioButton(panel.get(), group, WString(label), 10, nullptr));
      ASSERT_NE(radios.back(), nullptr);
    }
    for (RadioButtonControl* r : radios) views.emplace_back(r);
    views.emplace_back(group);
    pw::RECT first, second;
    tk_GetRectInParent(radios[0], first);
    tk_GetRectInParent(radios[1], second);
    // Beside means the same top and a larger left; below means a different top and a left that is
    // no larger. Both lines are needed to tell the two flows apart.
    EXPECT_EQ(second.top == first.top, c.beside);
    EXPECT_EQ(second.left > first.left, c.beside);
  }

  tk_GroupMoveTo(group, 30, 40);
  Rect r;
  tk_GroupGetRect(group, r);
  EXPECT_EQ(r.left, 30);
  EXPECT_EQ(r.top, 40);
  pw::RECT box;
  tk_GetRectInParent(group, box);
  // The right edge of Rect is inclusive, that of RECT is not. A box 100 wide at 30 has a Rect
  // right of 129, and 129 - 30 + 1 gives the 100 again.
  EXPECT_EQ(r.right - r.left + 1, box.right - box.left);

  // A null group is accepted by all three calls: the mode call answers 0, the move does nothing
  // and the caller's rectangle is left as it was.
  EXPECT_EQ(tk_SetGroupFlowMode(nullptr, 1), 0);
  tk_GroupMoveTo(nullptr, 1, 1);
  Rect untouched{1, 2, 3, 4};
  tk_GroupGetRect(nullptr, untouched);
  EXPECT_EQ(untouched.left, 1);
}

}  // namespace
