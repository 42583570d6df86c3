// Printer setup: the saved record starts with the default printer, an
// accepted setup replaces it (upright), a cancelled one changes nothing.
#include <gtest/gtest.h>

#include "platform/core/answers.h"
#include "platform/dialogs/common_dialogs.h"
#include "toolkit/startup/tests/tk_fixture.h"
#include "toolkit/shell/tk_print_setup.h"

namespace {

// The saved record outlives a single test, so it is reset on both sides: no test starts with the
// printer of the one before.
class PrintSetupTest : public tktest::ToolkitTest {
 protected:
  void SetUp() override {
    ToolkitTest::SetUp();
    print_ResetForTests();
  }
  void TearDown() override {
    print_ResetForTests();
    ToolkitTest::TearDown();
  }
  // Reads the orientation from the locked device mode of the saved record. It gives 0 if the lock
  // fails, which is neither portrait nor landscape, so a missing mode cannot pass for an upright
  // one.
  static short SavedOrientation() {
    const pw::PRINTDLGW& saved = print_SavedRecord();
    auto* mode = static_cast<pw::DEVMODEW*>(pw::GlobalLock(saved.hDevMode));
    short orientation = mode != nullptr ? mode->dmOrientation : 0;
    pw::GlobalUnlock(saved.hDevMode);
    return orientation;
  }
};

TEST_F(PrintSetupTest, ACancelledSetupChangesNothing) {
  int valid = 0;
  auto dialog = print_CreateSetupDialog(nullptr, "Printer Setup", 0, 0, valid);
  ASSERT_EQ(valid, 1);
  // A copy, not a reference: the record is read again after the dialog, and a reference would only
  // be compared with itself.
  pw::PRINTDLGW before = print_SavedRecord();
  ASSERT_NE(before.hDevMode, nullptr);
  ASSERT_NE(before.hDC, nullptr);
  // With 0 the call succeeds without asking anything; the log stays empty until Show(1).
  EXPECT_EQ(dialog->Show(0), 1);
  EXPECT_TRUE(answers_->shown.empty());
  EXPECT_EQ(dialog->Show(1), 1);  // the answer log cancels
  ASSERT_EQ(answers_->shown.size(), 1u);
  EXPECT_EQ(answers_->shown[0].kind, pw::AnswerKind::kPrint);
  const pw::PRINTDLGW& after = print_SavedRecord();
  EXPECT_EQ(after.hDevMode, before.hDevMode);
  EXPECT_EQ(after.hDevNames, before.hDevNames);
  EXPECT_EQ(after.hDC, before.hDC);
  EXPECT_EQ(SavedOrientation(), pw::DMORIENT_PORTRAIT);
}

TEST_F(PrintSetupTest, AnAcceptedSetupBecomesTheSavedRecordUpright) {
  auto scripted = std::make_unique<pw::ScriptedAnswers>();
  scripted->Queue(pw::AnswerKind::kPrint, pw::Answer{1, u"landscape"}, u"Print Setup");
  // The queue moves into the window layer on the next line, so a plain pointer is kept to ask
  // afterwards whether the answer was used. From there on the fixture's answer log is no longer
  // the one asked.
  pw::ScriptedAnswers* queue = scripted.get();
  pw::SetAnswers(std::move(scripted));
  PrintSetupDialog dialog(nullptr);
  ASSERT_EQ(dialog.valid(), 1);
  pw::HDC first = print_SavedRecord().hDC;
  EXPECT_EQ(dialog.Show(1), 1);
  EXPECT_EQ(queue->Left(), 0u);
  EXPECT_NE(print_SavedRecord().hDC, first);
  // The queued answer says landscape, so portrait here shows that the orientation was set back
  // after the dialog was accepted.
  EXPECT_EQ(SavedOrientation(), pw::DMORIENT_PORTRAIT);
}

TEST(PrintErrorName, NamesTheCommonDialogCodes) {
  struct Case {
    unsigned long code;
    const char* name;
  } cases[] = {
      {0x0001, "CDERR_STRUCTSIZE"},          {0x000B, "CDERR_NOHOOK"},
      {0x1007, "No printer drivers found"},  {0x1008, "No default printer chosen"},
      {0x100C, "PDERR_DEFAULTDIFFERENT"},    {0x0000, "Unknown error"},
      {0x3002, "Unknown error"},
  };
  for (const Case& c : cases) EXPECT_STREQ(print_ErrorName(c.code), c.name) << c.code;
}

}  // namespace
