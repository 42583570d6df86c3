// Message boxes shown as windows (as on a screen), driven by scripted
// input: their buttons, default, Esc, mnemonics and layout.
#include "platform/controls/controls.h"
#include "platform/controls/dialog.h"
#include "platform/core/tests/platform_fixture.h"

namespace pw::testing {
namespace {

// Has message boxes open as real windows and answers them with scripted input. MessageBoxW does
// not return until the box is answered, so each test that uses keys queues a step first; the step
// runs while the box is open, can inspect it, and presses the key that ends it. What a step sees
// is kept in locals of the test and checked after the call. The last test needs no step, because
// an installed answer object replies instead.
class MessageBoxTest : public FixedFontTest {
 protected:
  void SetUp() override {
    FixedFontTest::SetUp();
    headless_->SetShowBoxes(true);
  }
  // The box open at the moment (the active window).
  static HWND Box() { return GetActiveWindow(); }
};

TEST_F(MessageBoxTest, KeysAnswerByDefaultButtonMnemonicTabAndEsc) {
  struct Case {
    const char* what;
    UINT type;
    std::vector<int> keys;  // virtual keys, or a character as -c
    int expected;
  };
  const Case cases[] = {
      {"Enter on the default", MB_YESNO | MB_DEFBUTTON2, {VK_RETURN}, IDNO},
      {"Tab moves to the next button", MB_YESNOCANCEL, {VK_TAB, VK_RETURN}, IDNO},
      {"Space presses the focused one", MB_OKCANCEL | MB_DEFBUTTON2, {VK_SPACE}, IDCANCEL},
      {"the mnemonic letter", MB_ABORTRETRYIGNORE, {-'i'}, IDIGNORE},
      {"Esc is Cancel", MB_RETRYCANCEL, {VK_ESCAPE}, IDCANCEL},
      {"Esc on a lone OK is OK", MB_OK | MB_ICONHAND, {VK_ESCAPE}, IDOK},
      {"Esc without Cancel does nothing", MB_YESNO, {VK_ESCAPE, -'y'}, IDYES},
  };
  HWND owner = Top(10, 10, 300, 200);
  for (const Case& c : cases) {
    headless_->QueueStep(10, [&c] {
      for (int k : c.keys) {
        // The sign picks the kind of input: -'i' is typed as the character i, while VK_TAB is
        // pressed as a key. Both kinds fit into one list this way.
        if (k < 0) input::Text(static_cast<char16_t>(-k));
        else input::Key(k);
      }
    });
    EXPECT_EQ(MessageBoxW(owner, u"Replace the file?", u"Orva - Warning", c.type), c.expected) << c.what;
    EXPECT_TRUE(IsWindowEnabled(owner)) << c.what;
  }
  // No step may be left over, which shows that every box took the one queued for it.
  EXPECT_EQ(headless_->StepsLeft(), 0u);
}

TEST_F(MessageBoxTest, ShowsItsLinesIconAndButtonsWhileTheOwnerWaits) {
  HWND owner = Top(10, 10, 300, 200);
  std::u16string longLine(120, u'w');
  // Puts a space at 10, 21 and so on up to 109, which makes eleven words of ten letters to wrap
  // between.
  for (size_t i = 10; i < longLine.size(); i += 11) longLine[i] = u' ';
  std::vector<std::pair<LONG, std::u16string>> lines;  // by their top
  int buttons = 0;
  bool ownerEnabled = true;
  RECT box{};
  headless_->QueueStep(10, [&] {
    HWND b = Box();
    ownerEnabled = IsWindowEnabled(owner) != FALSE;
    GetWindowRect(b, &box);
    // Children of class "static" are taken as text lines and the rest are counted as buttons, so a
    // count of 2 also means the box has no other kind of child.
    for (HWND h = GetWindow(b, GW_CHILD); h != nullptr; h = GetWindow(h, GW_HWNDNEXT)) {
      char16_t cls[16];
      GetClassNameW(h, cls, 16);
      char16_t text[200];
      GetWindowTextW(h, text, 200);
      RECT r;
      GetWindowRect(h, &r);
      if (std::u16string(cls) == u"static") lines.emplace_back(r.top, text);
      else ++buttons;
    }
    input::Key(VK_RETURN);
  });
  std::u16string text = u"First line\n" + longLine;
  EXPECT_EQ(MessageBoxW(owner, text.c_str(), u"Orva - Error", MB_OKCANCEL | MB_ICONHAND), IDOK);
  EXPECT_FALSE(ownerEnabled) << "the box is modal to its owner";
  EXPECT_EQ(buttons, 2);
  // Pairs sort by their top edge first, which puts the lines in reading order whatever the order
  // of the child windows.
  std::sort(lines.begin(), lines.end());
  std::vector<std::u16string> statics;
  for (auto& [top, line] : lines) statics.push_back(line);
  ASSERT_GE(statics.size(), 3u) << "the long line wraps between words";
  EXPECT_EQ(statics[0], u"First line");
  std::u16string joined;
  // Each wrap replaces one space, so joining the lines with single spaces must give the original
  // text back.
  for (size_t i = 1; i < statics.size(); ++i) joined += (i > 1 ? u" " : u"") + statics[i];
  EXPECT_EQ(joined, longLine);
  EXPECT_LE(box.right - box.left, 600) << "wrapped to a readable width";
}

TEST_F(MessageBoxTest, TaskModalWithoutOwnerHoldsEveryWindowAndFreesOnlyThose) {
  HWND a = Top(10, 10, 200, 100);
  HWND b = Top(300, 10, 200, 100);
  HWND off = Top(10, 300, 200, 100);
  // Disabled by the test before the box opens, to tell windows the box held from those it found
  // disabled.
  EnableWindow(off, FALSE);
  bool aHeld = false;
  bool bHeld = false;
  headless_->QueueStep(10, [&] {
    aHeld = !IsWindowEnabled(a);
    bHeld = !IsWindowEnabled(b);
    input::Key(VK_RETURN);
  });
  EXPECT_EQ(MessageBoxW(nullptr, u"Line Number=7", u"Assertion", MB_OKCANCEL | MB_ICONEXCLAMATION | MB_TASKMODAL),
            IDOK);
  EXPECT_TRUE(aHeld);
  EXPECT_TRUE(bHeld);
  EXPECT_TRUE(IsWindowEnabled(a));
  EXPECT_TRUE(IsWindowEnabled(b));
  EXPECT_FALSE(IsWindowEnabled(off)) << "a window disabled before stays so";
}

TEST_F(MessageBoxTest, ProgramInstalledAnswersStillAnswer) {
  struct Fixed final : Answers {
    Answer Ask(const Question&) override { return Answer{IDRETRY, u""}; }
  };
  // The installed object takes precedence even though SetUp asked for visible boxes; no input is
  // queued that could have answered a window.
  SetAnswers(std::make_unique<Fixed>());
  EXPECT_EQ(MessageBoxW(nullptr, u"Again?", u"Orva", MB_RETRYCANCEL), IDRETRY);
}

}  // namespace
}  // namespace pw::testing
