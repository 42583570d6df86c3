// Panels and keyboard navigation: self-sizing to the title, showing a
// visible panel again, the default button and Enter, panel buttons, the
// modal loop (ended by Esc, and by a callback that deletes the panel), Tab
// and Shift+Tab wrapping, arrows among radio buttons, Tab in and out of a
// radio group, Esc and "FramePanel".
#include <functional>
#include <memory>

#include "toolkit/startup/tests/canvas_fixture.h"
#include "platform/controls/controls.h"
#include "toolkit/controls/tk_buttons.h"
#include "toolkit/controls/tk_fields.h"
#include "toolkit/windows/tk_fonts.h"
#include "toolkit/controls/tk_panel.h"

namespace {

namespace in = pw::input;
using tktest::CanvasTest;

// A receiver that runs a function for each event it takes.
class Callback : public EventReceiver {
 public:
  // Buttons are given a pointer to this object, so it has to live as long as events can still
  // reach it.
  explicit Callback(std::function<void(int)> f) : f_(std::move(f)) {}
  int OnEvent(int detail) override {
    f_(detail);
    return 0;
  }

 private:
  std::function<void(int)> f_;
};

class PanelTest : public CanvasTest {
 protected:
  void SetUp() override {
    CanvasTest::SetUp();
    // The font is made from the frame's window, so the base class must have run first. The control
    // sizes the tests expect are measured with it.
    tk_CreateToolkitFont(frame->window());
  }
  // The fixture owns the panel made here. A test whose panel is deleted on the way must call
  // tk_CreatePanel itself, or TearDown would delete it twice.
  PanelWindow* MakePanel(int identifier = 500) {
    PanelWindow* p = tk_CreatePanel(frame, WString("Options"), 100, 60, WString("opt"), WString(""), identifier,
                                    nullptr);
    panels.emplace_back(p);
    return p;
  }
  PushButton* Button(ToolkitWindow* container, const char* label, int id) {
    PushButton* b = tk_CreatePushButton(container, WString(label), id, nullptr);
    views.emplace_back(b);
    return b;
  }
  int Count(int kind, int detail) const {
    int n = 0;
    // The comparison adds 1 for an event in which both kind and detail match, and 0 otherwise.
    for (const tktest::Seen& s : log.events) n += s.kind == kind && s.detail == detail;
    return n;
  }
  // A group "Mode" of three radio buttons (identifiers 20 to 22); null
  // when any could not be made.
  GroupPanel* ThreeRadios(PanelWindow* p, std::vector<RadioButtonControl*>& out) {
    // The group goes into views and its buttons into radios, so that TearDown can release the
    // buttons first. The out list may be partly filled when null is returned.
    GroupPanel* g = tk_CreateGroup(p, WString("Mode"));
    if (g == nullptr) return nullptr;
    views.emplace_back(g);
    for (int i = 0; i < 3; ++i) {
      RadioButtonControl* r = tk_CreateRadioButton(p, g, WString("choice"), 20 + i, nullptr);
      if (r == nullptr) return nullptr;
      radios.emplace_back(r);
      out.push_back(r);
    }
    return g;
  }
  void TearDown() override {
    // Children go before what holds them: the radio buttons, then groups and other controls, then
    // the panels, and last the frame in the base class.
    radios.clear();  // before their group
    views.clear();
    panels.clear();
    CanvasTest::TearDown();
  }
  std::vector<std::unique_ptr<PanelWindow>> panels;
  std::vector<std::unique_ptr<ToolkitWindow>> views;
  std::vector<std::unique_ptr<RadioButtonControl>> radios;
};

int WidthOf(pw::HWND h) {
  pw::RECT r;
  pw::GetWindowRect(h, &r);
  return r.right - r.left;
}

TEST_F(PanelTest, ALongTitleWidensThePanel) {
  int average = tk_ToolkitCharWidth();
  ASSERT_GT(average, 0);
  // The panel asks for a width of 10, so the width found below can only come from the title. With
  // a character width of 6 that is 40 * 6 + 50 = 290.
  std::unique_ptr<PanelWindow> p(tk_CreatePanel(frame, WString(std::string(40, 'T')), 10, 60, WString(""),
                                                WString(""), 1, nullptr));
  ASSERT_NE(p, nullptr);
  EXPECT_GE(WidthOf(p->window()), 40 * average + 50);
  if (average == 6) {
    EXPECT_GE(WidthOf(p->window()), 290);
  }
  // Placing a control keeps the width the title needs.
  Button(p.get(), "OK", 1);
  EXPECT_GE(WidthOf(p->window()), 40 * average + 50);
  // The panel is a local and is gone before TearDown runs, so its button has to be released here,
  // while the panel still exists.
  views.clear();
}

// Records every WM_SHOWWINDOW a panel gets before its own procedure.
std::vector<int> g_shows;
// The wParam of WM_SHOWWINDOW is 1 for showing and 0 for hiding. The list is a global because a
// window procedure is a plain function with no object to write to. The message is passed on, so
// the panel behaves as usual.
pw::LRESULT CountShows(pw::HWND h, pw::UINT m, pw::WPARAM w, pw::LPARAM l) {
  if (m == pw::WM_SHOWWINDOW) g_shows.push_back(static_cast<int>(w));
  return tk_PanelProc(h, m, w, l);
}

TEST_F(PanelTest, ShowingAVisiblePanelHidesAndShowsItAgain) {
  PanelWindow* p = MakePanel();
  // The procedure is replaced after the panel exists, so nothing from its creation is recorded.
  pw::SetWindowLongPtrW(p->window(), pw::GWLP_WNDPROC, reinterpret_cast<pw::LONG_PTR>(CountShows));
  g_shows.clear();
  tk_ShowPanel(p, 1, 0);
  EXPECT_EQ(g_shows, (std::vector<int>{1}));
  tk_ShowPanel(p, 1, 0);
  // The second call adds 0 and 1: the visible panel is hidden and then shown. The list would still
  // end at the first 1 if the call did nothing.
  EXPECT_EQ(g_shows, (std::vector<int>{1, 0, 1}));
  EXPECT_TRUE(pw::IsWindowVisible(p->window()));
  // The 500 is the identifier MakePanel uses when none is given.
  EXPECT_EQ(Count(TK_COMMAND, 500), 2) << "each showing raises the panel's event first";
}

TEST_F(PanelTest, EnterPressesTheDefaultButtonOnlyWhenItIsEnabled) {
  PanelWindow* p = MakePanel();
  PushButton* ok = Button(p, "OK", 7);
  Button(p, "Other", 8);
  EXPECT_EQ(p->declared_default, ok->window()) << "the first button of a panel is its default";
  tk_ShowPanel(p, 1, 0);
  ok->SetDisabled(1);
  // The key goes straight to the panel's window, so the result does not depend on which control
  // has the focus.
  pw::SendMessageW(p->window(), pw::WM_KEYDOWN, pw::VK_RETURN, 0);
  EXPECT_EQ(Count(TK_COMMAND, 7), 0);
  // With its default button disabled, Enter neither raises an event nor closes the panel.
  EXPECT_TRUE(pw::IsWindowVisible(p->window()));
  ok->SetDisabled(0);
  pw::SendMessageW(p->window(), pw::WM_KEYDOWN, pw::VK_RETURN, 0);
  EXPECT_EQ(Count(TK_COMMAND, 7), 1);
  EXPECT_FALSE(pw::IsWindowVisible(p->window())) << "a plain push button closes its panel";
}

TEST_F(PanelTest, APanelButtonCentresAndShowsItsPanelAndRaisesThePanelsEvent) {
  PanelWindow* outer = MakePanel(1);
  // One call makes two things: a button in the outer panel and the panel it opens. The returned
  // panel reaches its button through companion.
  PanelWindow* inner = tk_CreatePanelButton(outer, WString("More..."), WString("More"), 42, nullptr);
  ASSERT_NE(inner, nullptr);
  panels.emplace_back(inner);
  ASSERT_NE(inner->companion, nullptr);
  pw::HWND button = inner->companion->window();
  tk_ShowPanel(outer, 1, 0);
  log.events.clear();
  // This is the message a clicked button sends its parent, with the control's identifier in the
  // low word and the notification in the high word.
  pw::SendMessageW(outer->window(), pw::WM_COMMAND, pw::MAKEWPARAM(pw::GetDlgCtrlID(button), pw::BN_CLICKED),
                   reinterpret_cast<pw::LPARAM>(button));
  EXPECT_TRUE(pw::IsWindowVisible(inner->window()));
  EXPECT_TRUE(pw::IsWindowVisible(outer->window())) << "the button keeps its own panel open";
  // One click gives one event, with the inner panel's identifier 42; the button adds none of its
  // own.
  ASSERT_EQ(log.events.size(), 1u);
  EXPECT_EQ(log.events[0].detail, 42);
  pw::RECT r;
  pw::GetWindowRect(inner->window(), &r);
  int screen = pw::GetSystemMetrics(pw::SM_CXSCREEN);
  // Halving whole pixels can lose one, so a difference of 1 is accepted.
  EXPECT_NEAR(r.left + (r.right - r.left) / 2, screen / 2, 1);
}

TEST_F(PanelTest, AModalPanelEndedByEscEnablesItsOwnerAgain) {
  PanelWindow* p = MakePanel();
  Button(p, "OK", 7);
  bool owner_disabled_inside = false;
  // The last argument of tk_ShowPanel makes the panel modal, and the call returns only when its
  // loop has ended. The steps must therefore be queued first, and the disabled owner can be seen
  // only from inside one of them.
  headless_->QueueStep(20, [&] { owner_disabled_inside = !pw::IsWindowEnabled(frame->window()); });
  headless_->QueueStep(10, [] { in::Key(pw::VK_ESCAPE); });
  tk_ShowPanel(p, 1, 1);
  EXPECT_TRUE(owner_disabled_inside);
  EXPECT_TRUE(pw::IsWindowEnabled(frame->window()));
  EXPECT_FALSE(pw::IsWindowVisible(p->window()));
  EXPECT_EQ(p->modal, 0);
  EXPECT_NE(pw::GetWindowLongPtrW(p->window(), pw::GWL_STYLE) & pw::WS_MINIMIZEBOX, 0)
      << "the minimise box comes back";
}

TEST_F(PanelTest, ACallbackThatDeletesTheModalPanelEndsItsLoop) {
  // The callback deletes this panel, so it is made without MakePanel and nothing else owns it.
  PanelWindow* p = tk_CreatePanel(frame, WString("Gone"), 100, 60, WString(""), WString(""), 1, nullptr);
  Callback drop([&](int) { delete p; });
  // The button object stays in views although its window dies with the panel, which is why
  // window() can be asked for at the end and gives null.
  views.emplace_back(tk_CreatePushButton(p, WString("Drop"), 9, &drop));
  // Enter presses the panel's first button, its default, and the callback deletes the panel while
  // the modal loop is running. From then on neither the loop nor the test may touch p.
  headless_->QueueStep(20, [] { in::Key(pw::VK_RETURN); });
  tk_ShowPanel(p, 1, 1);
  EXPECT_TRUE(pw::IsWindowEnabled(frame->window()));
  EXPECT_EQ(views.back()->window(), nullptr) << "the button went with its panel";
}

TEST_F(PanelTest, TabWrapsBothWays) {
  PanelWindow* p = MakePanel();
  PushButton* a = Button(p, "A", 1);
  Button(p, "B", 2);
  PushButton* c = Button(p, "C", 3);
  tk_ShowPanel(p, 1, 0);
  pw::SetFocus(c->window());
  Run({{10, [] { in::Key(pw::VK_TAB); }}});
  EXPECT_EQ(pw::GetFocus(), a->window());
  // The current default follows the focus, apart from declared_default, which names the button the
  // panel was given at first.
  EXPECT_EQ(p->current_default, a->window()) << "a push button reached by Tab becomes the default";
  // Shift is pressed and released in steps of its own, so it is held down while Tab is handled.
  // Going back from A, the first, leads to C, the last.
  Run({{10, [] { in::KeyDown(pw::VK_SHIFT); }}, {10, [] { in::Key(pw::VK_TAB); }}, {10, [] { in::KeyUp(pw::VK_SHIFT); }}});
  EXPECT_EQ(pw::GetFocus(), c->window());
}

TEST_F(PanelTest, ArrowsMoveAmongRadioButtonsWithoutCheckingThem) {
  PanelWindow* p = MakePanel();
  Button(p, "OK", 1);
  std::vector<RadioButtonControl*> r;
  GroupPanel* g = ThreeRadios(p, r);
  ASSERT_NE(g, nullptr);
  tk_ShowPanel(p, 1, 0);
  r[0]->TakeFocus();
  log.events.clear();
  Run({{10, [] { in::Key(pw::VK_DOWN, true); }}});
  EXPECT_EQ(pw::GetFocus(), r[1]->window());
  // The first Up goes from the second button to the first, and the next one wraps to the third.
  Run({{10, [] { in::Key(pw::VK_UP, true); }}, {10, [] { in::Key(pw::VK_UP, true); }}});
  EXPECT_EQ(pw::GetFocus(), r[2]->window()) << "the arrows wrap inside the group";
  // The answer counts from 1, so 1 is r[0]. It was checked when it was made, and the three arrow
  // keys have not changed that.
  EXPECT_EQ(tk_GetCheckedRadio(g), 1) << "only the first, checked when it was made";
  for (RadioButtonControl* b : {r[1], r[2]}) EXPECT_EQ(b->GetCheck(), 0);
  EXPECT_TRUE(log.events.empty());
  // A click checks the one button and raises its event.
  pw::SendMessageW(g->window(), pw::WM_COMMAND, pw::MAKEWPARAM(21, pw::BN_CLICKED),
                   reinterpret_cast<pw::LPARAM>(r[1]->window()));
  EXPECT_EQ(tk_GetCheckedRadio(g), 2);
  EXPECT_EQ(Count(TK_COMMAND, 21), 1);
}

TEST_F(PanelTest, TabLeavesARadioGroupAndEntersItAtItsCheckedButton) {
  PanelWindow* p = MakePanel();
  PushButton* a = Button(p, "A", 1);
  std::vector<RadioButtonControl*> r;
  GroupPanel* g = ThreeRadios(p, r);
  ASSERT_NE(g, nullptr);
  PushButton* b = Button(p, "B", 2);
  tk_ShowPanel(p, 1, 0);
  // Holds Shift around the key when asked to, each part in its own step.
  auto tab = [this](bool shift) {
    if (shift) Run({{10, [] { in::KeyDown(pw::VK_SHIFT); }}, {10, [] { in::Key(pw::VK_TAB); }},
                    {10, [] { in::KeyUp(pw::VK_SHIFT); }}});
    else Run({{10, [] { in::Key(pw::VK_TAB); }}});
  };
  // The number counts from 1, so this checks r[1]. The group then has a checked button that is not
  // its first, and entering at either one can be told apart.
  tk_SetCheckedRadio(g, 2);
  pw::SetFocus(a->window());
  tab(false);
  EXPECT_EQ(pw::GetFocus(), r[1]->window()) << "Tab enters the group at its checked button";
  tab(false);
  EXPECT_EQ(pw::GetFocus(), b->window()) << "and leaves it with the next Tab";
  // Going backwards also enters at the checked button, not at the last one, and the next Shift+Tab
  // goes on to A.
  tab(true);
  EXPECT_EQ(pw::GetFocus(), r[1]->window());
  tab(true);
  EXPECT_EQ(pw::GetFocus(), a->window());
  // From a button the arrows reached, Tab still leaves the group.
  r[2]->TakeFocus();
  // The focus is on r[2] while r[1] is checked. Tab still goes to B, so leaving does not depend on
  // standing on the checked button.
  tab(false);
  EXPECT_EQ(pw::GetFocus(), b->window());
  for (RadioButtonControl* c : r) c->SetCheck(0);
  tab(true);
  EXPECT_EQ(pw::GetFocus(), r[0]->window()) << "with none checked, at its first";
  // With all three unchecked the answer is 3, not 0. A 1 here would mean that the focus had
  // checked r[0].
  EXPECT_EQ(tk_GetCheckedRadio(g), 3) << "moving the focus checks nothing";
}

TEST_F(PanelTest, EscHidesThePanelUnlessItIsAFramePanel) {
  PanelWindow* p = MakePanel();
  PushButton* b = Button(p, "OK", 1);
  // The round with the property comes first and leaves the panel visible. The second round takes
  // the property away, and the same key then hides the panel.
  for (bool frame_panel : {true, false}) {
    if (frame_panel)
      pw::SetPropW(p->window(), u"FramePanel", reinterpret_cast<pw::HANDLE>(1));
    else
      pw::RemovePropW(p->window(), u"FramePanel");
    tk_ShowPanel(p, 1, 0);
    pw::SetFocus(b->window());
    Run({{10, [] { in::Key(pw::VK_ESCAPE); }}});
    // The comparison with 0 turns the integer result into a bool, so that it can equal
    // frame_panel.
    EXPECT_EQ(pw::IsWindowVisible(p->window()) != 0, frame_panel);
  }
}

TEST_F(PanelTest, EnterInAnEditPressesTheDefaultButtonUnlessTheEditHasAName) {
  PanelWindow* p = MakePanel();
  EditField* plain = tk_CreateEditField(p, WString("Name"), 20, 30, nullptr);
  EditField* named = tk_CreateEditField(p, WString("Find"), 20, 31, nullptr);
  ASSERT_NE(plain, nullptr);
  ASSERT_NE(named, nullptr);
  views.emplace_back(plain);
  views.emplace_back(named);
  // The name given here is what separates the two edits; both were made the same way, without a
  // receiver.
  named->SetNames(WString("find"), WString(""));
  PushButton* ok = Button(p, "OK", 7);
  // A plain push button would close the panel on the first Enter, and the second half of the test
  // needs it open.
  tk_SetButtonKeepsPanel(ok, 1);
  tk_ShowPanel(p, 1, 0);
  pw::SetFocus(plain->window());
  Run({{10, [] { in::Key(pw::VK_RETURN); }}});
  EXPECT_EQ(Count(TK_COMMAND, 7), 1);
  // Enter in the edit without a name goes to the default button alone; the edit's own 30 is not
  // raised.
  EXPECT_EQ(Count(TK_COMMAND, 30), 0);
  pw::SetFocus(named->window());
  Run({{10, [] { in::Key(pw::VK_RETURN); }}});
  EXPECT_EQ(Count(TK_COMMAND, 31), 1) << "the named edit raises its own event";
  EXPECT_EQ(Count(TK_COMMAND, 7), 1);
  // The label sits left of its field, centred on it.
  pw::RECT label, field;
  pw::GetWindowRect(plain->label->window(), &label);
  pw::GetWindowRect(plain->window(), &field);
  EXPECT_LT(label.right, field.left);
  // Dividing by 2.0 keeps half pixels, and the tolerance of 1 allows for a label and a field whose
  // heights differ by an odd number.
  EXPECT_NEAR((label.top + label.bottom) / 2.0, (field.top + field.bottom) / 2.0, 1.0);
}

}  // namespace
