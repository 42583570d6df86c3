// Answers to boxes: queued in advance, checked against the box, or the
// default taken and the box written to stderr.
#include "platform/core/tests/platform_fixture.h"

namespace pw::testing {
namespace {

using AnswersTest = PlatformTest;

// Checks how message boxes and other questions get their answers without a person: from the
// scripted queue, or by default when nothing queued fits. Answers are queued first, then a box is
// raised, and the returned code, the text on stderr and the fixture's failures_ list show which
// way was taken. The last test covers the fixed system values and the screen size instead.
TEST_F(AnswersTest, QueuedAnswersAreTakenInOrderAndMatchTheirBox) {
  ScriptedAnswers* answers = GetScriptedAnswers();
  ASSERT_NE(answers, nullptr);
  answers->Queue(AnswerKind::kMessageBox, Answer{IDNO, u""}, u"Orva - Warning");
  answers->Queue(AnswerKind::kOpenFile, Answer{1, u"/srv/p/doc.txt"});
  EXPECT_EQ(MessageBoxW(nullptr, u"Replace it?", u"Orva - Warning", MB_YESNO | MB_ICONEXCLAMATION), IDNO);
  Answer file = Ask(Question{AnswerKind::kOpenFile, u"Open", u"", 0, u""});
  EXPECT_EQ(file.code, 1);
  EXPECT_EQ(file.text, u"/srv/p/doc.txt");
  EXPECT_EQ(answers->Left(), 0u);
}

TEST_F(AnswersTest, WithNoneQueuedTheDefaultIsTakenAndTheBoxWritten) {
  struct Case {
    UINT type;
    int expected;
  };
  // The default button decides the result: the first one unless MB_DEFBUTTON2 or 3 moves it, so
  // the third of Yes, No, Cancel gives IDCANCEL.
  const Case cases[] = {
      {MB_OK, IDOK},           {MB_OKCANCEL | MB_DEFBUTTON2, IDCANCEL}, {MB_YESNO, IDYES},
      {MB_YESNOCANCEL | MB_DEFBUTTON3, IDCANCEL}, {MB_RETRYCANCEL, IDRETRY},
  };
  for (const Case& c : cases) {
    ::testing::internal::CaptureStderr();
    // Byte 0x80 is read as the euro sign in the narrow form and must reach stderr as UTF-8.
    EXPECT_EQ(MessageBoxA(nullptr, "Pris \x80 5", "Orva", c.type), c.expected);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "[box] Orva: Pris \u20ac 5\n");
  }
}

TEST_F(AnswersTest, AMismatchedAnswerIsAFailureAndTheDefaultIsTaken) {
  // The kind fits but the title does not, so the queued IDCANCEL must not come back; OK, the first
  // button, does.
  GetScriptedAnswers()->Queue(AnswerKind::kMessageBox, Answer{IDCANCEL, u""}, u"Orva - Error");
  EXPECT_EQ(MessageBoxW(nullptr, u"Done.", u"Orva - Information", MB_OKCANCEL), IDOK);
  ASSERT_EQ(failures_.size(), 1u);
  EXPECT_EQ(failures_[0],
            "answer queued for message box \"Orva - Error\" but the box was message box \"Orva - Information\": Done.");
  // Here the kind itself differs: a popup menu answer meets an assertion, and the IDOK given in
  // the question is returned instead of 12.
  GetScriptedAnswers()->Queue(AnswerKind::kPopupMenu, Answer{12, u""});
  EXPECT_EQ(Ask(Question{AnswerKind::kAssertion, u"Assertion", u"x", IDOK, u""}).code, IDOK);
  // The list still holds the first mismatch, so the second brings it to two.
  EXPECT_EQ(failures_.size(), 2u);
  failures_.clear();  // expected here
}

TEST_F(AnswersTest, SystemDescribesItselfClassically) {
  OSVERSIONINFOW v;
  ASSERT_TRUE(GetVersionExW(&v));
  EXPECT_EQ(v.dwPlatformId, VER_PLATFORM_WIN32_NT);
  // Starts at 0 so that the 3 can only come from the call.
  UINT lines = 0;
  SystemParametersInfoW(SPI_GETWHEELSCROLLLINES, 0, &lines, 0);
  EXPECT_EQ(lines, 3u);
  EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), 1024);
  EXPECT_EQ(GetSystemMetrics(SM_CYSCREEN), 768);
  EXPECT_EQ(GetBackend().Dpi(), 96);
  EXPECT_EQ(GetSystemMetrics(SM_CYCAPTION), 18);
  EXPECT_EQ(GetSysColor(COLOR_BTNFACE), RGB(192, 192, 192));
  EXPECT_EQ(GetSysColor(COLOR_WINDOW), RGB(255, 255, 255));
}

}  // namespace
}  // namespace pw::testing
