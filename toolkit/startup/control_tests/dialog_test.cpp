// The block dialog: the confirmation's keys, mnemonics (folded letters,
// digits that do not answer to control keys, labels without one), the
// least width, arrow keys around the row, the owner disabled meanwhile.
#include <functional>

#include "toolkit/startup/tests/canvas_fixture.h"
#include "platform/controls/controls.h"
#include "toolkit/windows/tk_dialogs.h"
#include "toolkit/windows/tk_fonts.h"

namespace {

namespace in = pw::input;
using tktest::CanvasTest;

// Runs modal dialogs to their end and checks the answer that a key, a click or a close gives. Both
// dialog calls return only once the dialog has been answered, so a test queues its steps first and
// the dialog's own wait carries them out. Whatever a test wants to know about the open dialog must
// therefore be read inside a step. The last step has to close the dialog, or the call would not
// return.
class DialogTest : public CanvasTest {
 protected:
  void SetUp() override {
    CanvasTest::SetUp();
    tk_CreateToolkitFont(frame->window());
    pw::SetActiveWindow(frame->window());
  }
  // The dialog's window while it runs (the topmost "BlockClass" window).
  static pw::HWND Dialog() {
    pw::HWND h = pw::GetActiveWindow();
    // Zeroed, so that without an active window the name stays empty and the result is null.
    char16_t name[32] = {};
    pw::GetClassNameW(h, name, 32);
    return std::u16string(name) == u"blockclass" || std::u16string(name) == u"BlockClass" ? h : nullptr;
  }
  // Runs a block dialog while the steps are fed on virtual time.
  int Answer(const char* buttons, std::vector<std::function<void()>> steps) {
    for (auto& step : steps) headless_->QueueStep(20, step);
    return tk_BlockDialog(nullptr, "Question", "Go on?", buttons, "");
  }
};

// Holds Alt down around the key, so the key arrives as an Alt combination.
void Alt(int vk) {
  in::KeyDown(pw::VK_MENU);
  in::Key(vk);
  in::KeyUp(pw::VK_MENU);
}

TEST_F(DialogTest, ConfirmBoxKeys) {
  // The wanted answer is 1 for the first button, Yes, and 0 for No, Esc or closing the window.
  struct Case {
    const char* what;
    std::function<void()> step;
    int want;
  };
  const Case cases[] = {
      {"Enter on the first button", [] { in::Key(pw::VK_RETURN); }, 1},
      {"Y", [] { in::Key('Y'); }, 1},
      {"Alt+Y", [] { Alt('Y'); }, 1},
      {"N", [] { in::Key('N'); }, 0},
      {"Right then Enter", [] { in::Key(pw::VK_RIGHT, true); in::Key(pw::VK_RETURN); }, 0},
      {"Esc", [] { in::Key(pw::VK_ESCAPE); }, 0},
      {"closed", [] { pw::PostMessageW(Dialog(), pw::WM_CLOSE, 0, 0); }, 0},
      {"a click on Yes", [] {
         // Yes has the focus when the dialog opens, so the focus window is the button to click,
         // here in its middle.
         pw::HWND yes = pw::GetFocus();
         pw::RECT r;
         pw::GetWindowRect(yes, &r);
         in::Click(in::kLeft, (r.left + r.right) / 2, (r.top + r.bottom) / 2);
       }, 1},
  };
  for (const Case& c : cases) {
    headless_->QueueStep(20, c.step);
    EXPECT_EQ(tk_ConfirmBox(nullptr, "Sure", "Remove it?"), c.want) << c.what;
    // The owner is disabled while the dialog runs and must be usable again whichever way it ended.
    EXPECT_TRUE(pw::IsWindowEnabled(frame->window())) << c.what;
  }
}

TEST_F(DialogTest, MnemonicsAndLabelsWithoutOne) {
  EXPECT_EQ(Answer("&Retry|&Cancel|Skip", {[] { in::Key('C'); }}), 1);
  // S must leave the dialog open, so that Esc gives the -1; had it chosen Skip, the answer would
  // be 2.
  EXPECT_EQ(Answer("&Retry|&Cancel|Skip", {[] { in::Key('S'); }, [] { in::Key(pw::VK_ESCAPE); }}), -1)
      << "the third label has no mnemonic";
  EXPECT_EQ(Answer("&yes|&no", {[] { in::Key('Y'); }}), 0) << "a lower-case mnemonic answers to its letter";
  EXPECT_EQ(Answer("&0|&1", {[] { in::Key('1'); }}), 1);
  // Clearing the bit that tells lower from upper case turns '1', 0x31, into 0x11, which is
  // VK_CONTROL. Digits must therefore be compared unfolded, or Ctrl would answer 1 here.
  EXPECT_EQ(Answer("&0|&1", {[] { in::Key(pw::VK_CONTROL); }, [] { in::Key(pw::VK_ESCAPE); }}), -1)
      << "a digit does not answer to the Ctrl key";
  EXPECT_EQ(tk_MnemonicKey(u"&1"), '1');
  EXPECT_EQ(tk_MnemonicKey(u"&-"), 0);
  EXPECT_EQ(tk_MnemonicKey(u"none"), 0);
}

TEST_F(DialogTest, OneShortButtonGivesTheLeastWidthAndTheOwnerWaits) {
  // Both starting values would fail the checks below, so the test cannot pass without its first
  // step having run.
  int width = 0;
  bool owner_enabled = true;
  Answer("OK", {[&] {
                  pw::RECT r;
                  pw::GetWindowRect(Dialog(), &r);
                  width = r.right - r.left;
                  owner_enabled = pw::IsWindowEnabled(frame->window()) != 0;
                },
                [] { in::Key(pw::VK_RETURN); }});
  EXPECT_EQ(width, 106);
  EXPECT_FALSE(owner_enabled);
}

TEST_F(DialogTest, RightOnTheLastButtonGoesToTheFirst) {
  pw::HWND first = nullptr, after = nullptr;
  pw::LONG_PTR first_style = 0;
  // Three moves over three buttons go from A to B, to C and back to A. Focus and style are read
  // before Esc, while the buttons still exist, and the style shows that the default button moved
  // along with the focus.
  Answer("&A|&B|&C", {[&] { first = pw::GetFocus(); },
                      [] { in::Key(pw::VK_RIGHT, true); },
                      [] { in::Key(pw::VK_RIGHT, true); },
                      [] { in::Key(pw::VK_RIGHT, true); },
                      [&] {
                        after = pw::GetFocus();
                        first_style = pw::GetWindowLongPtrW(first, pw::GWL_STYLE) & pw::BS_TYPEMASK;
                      },
                      [] { in::Key(pw::VK_ESCAPE); }});
  EXPECT_EQ(after, first);
  EXPECT_EQ(first_style, static_cast<pw::LONG_PTR>(pw::BS_DEFPUSHBUTTON));
}

}  // namespace
