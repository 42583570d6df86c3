// Push buttons outside panels, and a group of three radio buttons: the
// first checked at creation, one checked at a time, none checked; what is
// stacked after a group lies below its frame.
#include "toolkit/startup/tests/panel_fixture.h"
#include "platform/controls/controls.h"
#include "toolkit/controls/tk_buttons.h"

namespace {

using tktest::PanelFixture;

// Builds push buttons, a group and radio buttons through the toolkit's creators and checks them
// against the style bits, properties and rectangles of the windows behind them. The creators
// return raw pointers, which the tests hand to `views` in the order the controls must go.
// Placement follows the parent: a push button made on a group stays outside its visible area,
// while one made on the panel joins the panel's flow.
class ButtonTest : public PanelFixture {};

TEST_F(ButtonTest, APushButtonOutsideAPanelWaitsAtNegativeCoordinates) {
  PanelWindow* p = panel.get();
  PushButton* first = tk_CreatePushButton(p, WString("First"), 1, nullptr);
  views.emplace_back(first);
  PushButton* second = tk_CreatePushButton(p, WString("Second"), 2, nullptr);
  views.emplace_back(second);
  // The second button already exists here, so this also shows that a later button does not take
  // over the default.
  EXPECT_EQ(p->declared_default, first->window());
  EXPECT_EQ(pw::GetWindowLongW(second->window(), pw::GWL_STYLE) & pw::BS_TYPEMASK, pw::BS_PUSHBUTTON);

  GroupPanel* group = tk_CreateGroup(p, WString("Box"));
  ASSERT_NE(group, nullptr);
  views.emplace_back(group);
  PushButton* loose = tk_CreatePushButton(group, WString("Loose"), 3, nullptr);
  views.emplace_back(loose);
  ASSERT_NE(loose->window(), nullptr);
  pw::RECT r;
  tk_GetRectInParent(loose, r);
  // The parent here is the group, not a panel. A button 80 wide lies at left -80, so its right
  // edge is at 0 and nothing of it shows until it is placed.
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
  // The group's window carries the handle of its first, checked button in this property.
  EXPECT_EQ(pw::GetPropW(group->window(), u"Focus"), radios[0]->window());
  // The number counts from 1, so 2 checks radios[1] and must also clear radios[0].
  tk_SetCheckedRadio(group, 2);
  EXPECT_EQ(checks(), (std::vector<int>{0, 1, 0}));
  EXPECT_EQ(tk_GetCheckedRadio(group), 2);
  tk_SetCheckedRadio(group, 0);
  EXPECT_EQ(checks(), (std::vector<int>{0, 1, 0})) << "n below 1 changes nothing";
  // SetCheck acts on one button without checking another, which is how the group gets to a state
  // with none checked.
  for (RadioButtonControl* r : radios) r->SetCheck(0);
  EXPECT_EQ(tk_GetCheckedRadio(group), 3) << "none checked answers the number of buttons";
}

TEST_F(ButtonTest, AControlStackedAfterAGroupLiesBelowItsFrame) {
  // Set before anything is created, since the group and the button after it are both placed under
  // this mode.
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
  tk_GetRectInParent(group, box);
  tk_GetRectInParent(after, button);
  for (RadioButtonControl* r : radios) {
    pw::RECT radio;
    tk_GetRectInParent(r, radio);
    // The radio's rectangle is measured from the group's top and the box's from the panel's, so
    // the limit is the box's height and not box.bottom.
    EXPECT_LE(radio.bottom, box.bottom - box.top) << "the box holds its buttons";
  }
  EXPECT_EQ(button.top, box.bottom + panel->Layout()->vertical_gap);
  // The top margin is used again below the last control: a button ending at 90 with a margin of 6
  // needs a height of 96.
  EXPECT_EQ(panel->Layout()->needed_height, button.bottom + panel->Layout()->top_margin);
}

}  // namespace
