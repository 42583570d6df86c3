// Print set-up with the one printer: defaults without a dialog, the set-up
// answered headless and shown, the page contexts and their orientation.
#include "platform/dialogs/common_dialogs.h"
#include "platform/core/gdi.h"
#include "platform/core/tests/platform_fixture.h"

namespace pw::testing {
namespace {

// Checks PrintDlgW by what it leaves in the caller's record: the two global memory handles, the
// page context and the error code. The tests cover the defaults, a scripted answer and a dialog
// worked by keys. A record is often used for a second call, so that the settings of the first
// become the starting point of the next. Free ends a record's life and must come after the last
// read of its handles.
class PrintDialogTest : public FixedFontTest {
 protected:
  static short Orientation(HGLOBAL mode) {
    auto* m = static_cast<DEVMODEW*>(GlobalLock(mode));
    // 0 is neither orientation, so a block that cannot be locked fails the comparison.
    short o = m != nullptr ? m->dmOrientation : 0;
    GlobalUnlock(mode);
    return o;
  }
  static void Free(PRINTDLGW& pd) {
    if (pd.hDC != nullptr) DeleteDC(pd.hDC);
    // GlobalFree returns null on success. The handles in pd are not cleared, which lets a test
    // check afterwards that they are dead.
    EXPECT_EQ(GlobalFree(pd.hDevMode), nullptr);
    EXPECT_EQ(GlobalFree(pd.hDevNames), nullptr);
  }
};

TEST_F(PrintDialogTest, DefaultsComeWithoutADialogWithAnA4PageContext) {
  PRINTDLGW pd;
  pd.Flags = PD_RETURNDEFAULT | PD_RETURNDC;
  ASSERT_TRUE(PrintDlgW(&pd));
  EXPECT_EQ(CommDlgExtendedError(), 0u);
  auto* mode = static_cast<DEVMODEW*>(GlobalLock(pd.hDevMode));
  ASSERT_NE(mode, nullptr);
  EXPECT_EQ(std::u16string(mode->dmDeviceName), u"default");
  EXPECT_EQ(mode->dmOrientation, DMORIENT_PORTRAIT);
  EXPECT_EQ(mode->dmPaperSize, DMPAPER_A4);
  EXPECT_TRUE(mode->dmFields & DM_ORIENTATION);
  GlobalUnlock(pd.hDevMode);
  auto* names = static_cast<char16_t*>(GlobalLock(pd.hDevNames));
  // The offset counts characters, so it is added to a char16_t pointer.
  EXPECT_EQ(std::u16string(names + reinterpret_cast<DEVNAMES*>(names)->wDeviceOffset), u"default");
  GlobalUnlock(pd.hDevNames);

  ASSERT_NE(pd.hDC, nullptr);
  EXPECT_EQ(GetDeviceCaps(pd.hDC, TECHNOLOGY), DT_RASPRINTER);
  EXPECT_EQ(GetDeviceCaps(pd.hDC, LOGPIXELSY), 150);
  // A4 at 150 dots per inch: 210 mm gives 1240 pixels and 297 mm gives 1754.
  EXPECT_EQ(GetDeviceCaps(pd.hDC, HORZRES), 1240);
  EXPECT_EQ(GetDeviceCaps(pd.hDC, VERTRES), 1754);
  EXPECT_EQ(GetDeviceCaps(pd.hDC, HORZSIZE), 210);
  EXPECT_EQ(GetDeviceCaps(nullptr, LOGPIXELSY), 96) << "the screen keeps its own";
  HBRUSH ink = CreateSolidBrush(RGB(0, 0, 0));
  // The right and bottom edges are exclusive, so the last pixel filled is (1239, 1753), the page's
  // far corner.
  RECT corner{1230, 1740, 1240, 1754};
  EXPECT_TRUE(FillRect(pd.hDC, &corner, ink));
  EXPECT_EQ(GetPixel(pd.hDC, 1239, 1753), RGB(0, 0, 0));
  EXPECT_EQ(GetPixel(pd.hDC, 10, 10), RGB(255, 255, 255));
  DeleteObject(ink);

  DEVMODEW across;
  across.dmFields = DM_ORIENTATION;
  across.dmOrientation = DMORIENT_LANDSCAPE;
  EXPECT_EQ(ResetDCW(pd.hDC, &across), pd.hDC);
  EXPECT_EQ(GetDeviceCaps(pd.hDC, HORZRES), 1754);
  EXPECT_EQ(GetDeviceCaps(pd.hDC, VERTRES), 1240);
  Free(pd);
  EXPECT_EQ(GlobalLock(pd.hDevMode), nullptr) << "a freed handle stays dead";

  PRINTDLGW given;
  given.Flags = PD_RETURNDEFAULT;
  // Any handle that is not null is refused here, whatever its size.
  given.hDevMode = GlobalAlloc(GHND, 8);
  EXPECT_FALSE(PrintDlgW(&given));
  EXPECT_EQ(CommDlgExtendedError(), PDERR_RETDEFFAILURE);
  GlobalFree(given.hDevMode);
  // The size is checked before the handles, so the block just freed is not touched.
  given.lStructSize = 4;
  EXPECT_FALSE(PrintDlgW(&given));
  EXPECT_EQ(CommDlgExtendedError(), CDERR_STRUCTSIZE);
}

TEST_F(PrintDialogTest, SetupAnsweredHeadlessKeepsTheRecordAndCancelIsNoError) {
  PRINTDLGW pd;
  pd.Flags = PD_RETURNDEFAULT;
  ASSERT_TRUE(PrintDlgW(&pd));
  HGLOBAL mode = pd.hDevMode;
  pd.Flags = PD_PRINTSETUP | PD_RETURNDC;
  GetScriptedAnswers()->Queue(AnswerKind::kPrint, Answer{1, u"landscape"}, u"Print Setup");
  ASSERT_TRUE(PrintDlgW(&pd));
  EXPECT_EQ(pd.hDevMode, mode) << "the caller's record is updated in place";
  EXPECT_EQ(Orientation(pd.hDevMode), DMORIENT_LANDSCAPE);
  EXPECT_EQ(GetDeviceCaps(pd.hDC, HORZRES), 1754);
  DeleteDC(pd.hDC);
  // Cleared so that Free does not delete the context a second time.
  pd.hDC = nullptr;

  ::testing::internal::CaptureStderr();
  // No answer is queued now, so the question is written to stderr and counts as a cancel. Its text
  // says landscape because the first call updated the record.
  EXPECT_FALSE(PrintDlgW(&pd));
  std::string err = ::testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("[box] Print Setup: printer default, A4, landscape"), std::string::npos) << err;
  EXPECT_EQ(CommDlgExtendedError(), 0u);
  Free(pd);
}

TEST_F(PrintDialogTest, ShownTheOrientationIsChosenByItsLetter) {
  headless_->SetShowBoxes(true);
  PRINTDLGW pd;
  pd.Flags = PD_PRINTSETUP;
  headless_->QueueStep(10, [] {
    input::KeyDown(VK_MENU);
    // Alt+L picks "&Landscape", and Enter then presses the default button, OK.
    input::Key('L');
    input::KeyUp(VK_MENU);
    input::Key(VK_RETURN);
  });
  ASSERT_TRUE(PrintDlgW(&pd));
  EXPECT_EQ(Orientation(pd.hDevMode), DMORIENT_LANDSCAPE);
  EXPECT_EQ(pd.hDC, nullptr) << "no context unless asked";
  // The second call starts from the landscape record, and Escape must leave it so.
  headless_->QueueStep(10, [] { input::Key(VK_ESCAPE); });
  EXPECT_FALSE(PrintDlgW(&pd));
  EXPECT_EQ(Orientation(pd.hDevMode), DMORIENT_LANDSCAPE) << "a cancel changes nothing";
  Free(pd);
}

}  // namespace
}  // namespace pw::testing
