// Frames: footer parts, closing the main and a secondary frame, minimum
// tracking size, footer texts, labels on minimising, and moving a window
// out of a screen band.
#include <algorithm>

#include "platform/controls/common_controls.h"
#include "platform/controls/menu.h"
#include "platform/core/message.h"
#include "platform/core/window.h"
#include "platform/core/window_icon.h"
#include "toolkit/icon/icon_file.h"
#include "toolkit/startup/tests/frame_fixture.h"
#include "toolkit/windows/tk_events.h"
#include "toolkit/windows/tk_fonts.h"
#include "toolkit/frames/tk_frame.h"

namespace {

using tktest::FrameTest;

// A client rectangle starts at 0, 0, so its right edge is also its width.
int ClientWidth(pw::HWND h) {
  pw::RECT r;
  pw::GetClientRect(h, &r);
  return r.right;
}

TEST_F(FrameTest, FooterPartsEndAtSevenTenthsAndTheFullWidth) {
  FrameWindow* frame = tk_CreateMainFrame(Rect{0, 0, 499, 399}, WString("Main"), TK_FRAME_FOOTER, 0);
  ASSERT_NE(frame, nullptr);
  pw::RECT window;
  pw::GetWindowRect(frame->window(), &window);
  // Make the client area exactly 1000 wide.
  int extra = (window.right - window.left) - ClientWidth(frame->window());
  // MoveWindow takes the outer size, so the width of the borders, measured above, is added to the
  // 1000. The frame was created narrower, so the part ends checked below also show that a resize
  // lays the footer out again.
  pw::MoveWindow(frame->window(), 0, 0, 1000 + extra, 400, pw::TRUE);
  ASSERT_EQ(ClientWidth(frame->window()), 1000);
  ASSERT_NE(frame->footer(), nullptr);
  EXPECT_EQ(frame->footer()->part_end(0), 700);
  EXPECT_EQ(frame->footer()->part_end(1), 1000);
  int shown[4] = {};
  // The control itself is asked as well as the footer object. The answer is the number of parts,
  // 2, although the array has room for 4.
  EXPECT_EQ(pw::SendMessageW(frame->footer()->window(), pw::SB_GETPARTS, 4, reinterpret_cast<pw::LPARAM>(shown)), 2);
  EXPECT_EQ(shown[0], 700);
  EXPECT_EQ(shown[1], 1000);
  EXPECT_GT(frame->footer_height(), 0);
  pw::RECT footer;
  pw::GetWindowRect(frame->footer()->window(), &footer);
  pw::RECT client;
  pw::GetClientRect(frame->window(), &client);
  pw::POINT bottom{0, client.bottom};
  // The footer's rectangle is in screen coordinates and the client area's is not, so the bottom
  // edge is converted before the two are compared.
  pw::ClientToScreen(frame->window(), &bottom);
  EXPECT_EQ(footer.bottom, bottom.y) << "the footer lies along the bottom of the client area";
  tk_DestroyFrame(frame);
}

TEST_F(FrameTest, TheMainFrameBringsTheToolkitFont) {
  // This holds only while no main frame has been created since the toolkit started, which is why
  // each test needs the fixture's fresh toolkit.
  EXPECT_EQ(tk_ToolkitFont(), nullptr);
  FrameWindow* frame = tk_CreateMainFrame(Rect{0, 0, 399, 299}, WString("Main"), 0, 0);
  ASSERT_NE(tk_ToolkitFont(), nullptr);
  EXPECT_GT(tk_ToolkitCharWidth(), 0);
  EXPECT_GT(tk_ToolkitCharHeight(), 0);
  EXPECT_GE(tk_ToolkitLineHeight(), tk_ToolkitCharHeight());
  tk_DestroyFrame(frame);
}

TEST_F(FrameTest, AnEmptyFooterTextLeavesItsPart) {
  FrameWindow* frame = tk_CreateMainFrame(Rect{0, 0, 399, 299}, WString("Main"), TK_FRAME_FOOTER, 0);
  tk_SetFooterTexts(frame, WString("ready"), WString("line 1"));
  tk_SetFooterTexts(frame, WString(""), WString("line 2"));
  EXPECT_EQ(frame->footer()->text(0).ToLatin1(), "ready");
  EXPECT_EQ(frame->footer()->text(1).ToLatin1(), "line 2");
  char16_t text[32] = {};
  // SB_GETTEXTW is given a part number but no buffer size, so the array must be large enough for
  // the longest text set here. Asking the control shows that its text and the one kept by the
  // footer object agree.
  pw::SendMessageW(frame->footer()->window(), pw::SB_GETTEXTW, 0, reinterpret_cast<pw::LPARAM>(text));
  EXPECT_EQ(std::u16string(text), u"ready");
  pw::SendMessageW(frame->footer()->window(), pw::SB_GETTEXTW, 1, reinterpret_cast<pw::LPARAM>(text));
  EXPECT_EQ(std::u16string(text), u"line 2");
  tk_DestroyFrame(frame);
}

TEST_F(FrameTest, ClosingTheMainFrameOnlyRaisesEvent16) {
  FrameWindow* frame = tk_CreateMainFrame(Rect{0, 0, 399, 299}, WString("Main"), 0, 0);
  frame->Show(1);
  recorder.events.clear();  // the focus event of showing
  pw::SendMessageW(frame->window(), pw::WM_CLOSE, 0, 0);
  // The recorder stores kind * 100000 + detail, so this is a close with detail 0. Comparing the
  // whole list also proves that nothing else was raised; SendMessageW returns only after the frame
  // has handled the message, so no loop has to run.
  EXPECT_EQ(recorder.events, std::vector<int>{TK_CLOSE * 100000});
  EXPECT_TRUE(pw::IsWindow(frame->window()));
  EXPECT_TRUE(pw::IsWindowVisible(frame->window()));
  tk_DestroyFrame(frame);
}

TEST_F(FrameTest, ClosingASecondaryFrameHidesItAndActivatesItsOwner) {
  FrameWindow* main = tk_CreateMainFrame(Rect{0, 0, 399, 299}, WString("Main"), 0, 0);
  main->Show(1);
  FrameWindow* doc = tk_CreateDocumentWindow(main, WString("Doc"), 300, 200, TK_FRAME_OWNED);
  doc->Show(1);
  EXPECT_EQ(pw::GetActiveWindow(), doc->window());
  // Closing only hides a secondary frame. Its window and its object stay valid, so the test still
  // has to destroy it.
  pw::SendMessageW(doc->window(), pw::WM_CLOSE, 0, 0);
  EXPECT_FALSE(pw::IsWindowVisible(doc->window()));
  EXPECT_TRUE(pw::IsWindow(doc->window()));
  EXPECT_EQ(pw::GetActiveWindow(), main->window());
  // Only closes are counted, because showing and activating the frames may record other events,
  // such as focus.
  EXPECT_EQ(std::count(recorder.events.begin(), recorder.events.end(), TK_CLOSE * 100000), 0)
      << "a secondary frame raises no event 16 when closed";
  tk_DestroyFrame(doc);
  tk_DestroyFrame(main);
}

TEST_F(FrameTest, FramesAskForAMinimumTrackingSizeOf50) {
  FrameWindow* frame = tk_CreateMainFrame(Rect{0, 0, 399, 299}, WString("Main"), 0, 0);
  // The structure starts zeroed, so the 50s can only come from the handling of the message.
  pw::MINMAXINFO info{};
  pw::SendMessageW(frame->window(), pw::WM_GETMINMAXINFO, 0, reinterpret_cast<pw::LPARAM>(&info));
  EXPECT_EQ(info.ptMinTrackSize.x, 50);
  EXPECT_EQ(info.ptMinTrackSize.y, 50);
  tk_DestroyFrame(frame);
}

TEST_F(FrameTest, AMinimisedTopLevelFrameKeepsItsTitleAndShowsTheLabelAsIconName) {
  FrameWindow* frame = tk_CreateMainFrame(Rect{0, 0, 399, 299}, WString("Main"), 0, 0);
  frame->Show(1);
  IconRecord* icon = tk_LoadIcon(frame, WString("ORVA"));
  ASSERT_NE(icon, nullptr);
  EXPECT_EQ(tk_LoadIcon(frame, WString("")), nullptr);
  tk_SetWindowIcon(frame, icon);
  tk_SetIconLabel(icon, WString("3 files"));
  char16_t title[64] = {};
  pw::ShowWindow(frame->window(), pw::SW_MINIMIZE);
  pw::GetWindowTextW(frame->window(), title, 64);
  EXPECT_EQ(std::u16string(title), u"Main") << "a task bar lists the window by its own name";
  // The label changes while the frame is already minimised. It has to reach the icon name at once
  // and still leave the title alone.
  tk_SetIconLabel(icon, WString("root"));
  pw::GetWindowTextW(frame->window(), title, 64);
  EXPECT_EQ(std::u16string(title), u"Main");
  EXPECT_EQ(pw::GetWindowIconName(frame->window()), u"root");
  pw::ShowWindow(frame->window(), pw::SW_RESTORE);
  pw::GetWindowTextW(frame->window(), title, 64);
  EXPECT_EQ(std::u16string(title), u"Main");
  // The icon is taken off the frame before it is freed, so that the frame is not left holding a
  // freed record.
  tk_SetWindowIcon(frame, nullptr);
  tk_FreeIconRecord(icon);
  tk_DestroyFrame(frame);
}

TEST_F(FrameTest, TheIconRecordIsTheWindowsIconAndIconName) {
  FrameWindow* frame = tk_CreateMainFrame(Rect{0, 0, 399, 299}, WString("Main"), 0, 0);
  IconRecord* icon = tk_LoadIcon(frame, WString("ConfORVA"));
  tk_SetIconLabel(icon, WString("anna"));
  // Here the label is set before the icon is attached, so attaching must carry it to the window;
  // the minimising test sets it afterwards.
  tk_SetWindowIcon(frame, icon);
  EXPECT_EQ(pw::GetWindowIconName(frame->window()), u"anna");
  EXPECT_EQ(pw::GetWindowIcon(frame->window()), nullptr) << "no icon resource is delivered";
  // An icon file's picture: the file's 0 bits are the picture's black.
  std::vector<std::string> lines{"/* Format_version=1, Width=16, Height=2, Depth=1 */", "0x0FFF, 0xFFFE"};
  std::size_t next = 0;
  IconImage image;
  // The reader hands out one line per call and answers false when none are left, which ends the
  // parsing.
  ASSERT_EQ(tk_ParseIconLines(
                [&](std::string& line) { return next < lines.size() ? (line = lines[next++], true) : false; }, image),
            0);
  // The icon already belongs to the frame, so the new picture has to show on the window without
  // attaching the icon again.
  ASSERT_EQ(tk_SetIconImage(icon, image), 0);
  auto shown = pw::GetWindowIcon(frame->window());
  ASSERT_NE(shown, nullptr);
  ASSERT_EQ(shown->width, 16);
  ASSERT_EQ(shown->height, 2);
  // The highest bit is the leftmost pixel. 0x0FFF begins with four 0 bits, so pixels 0 to 3 are
  // black and pixel 4 is white. In the second row, which starts at index 16, 0xFFFE has its only 0
  // bit last, so pixel 14 is white and pixel 15 black.
  EXPECT_EQ(shown->argb[0], 0xFF000000u);
  EXPECT_EQ(shown->argb[3], 0xFF000000u);
  EXPECT_EQ(shown->argb[4], 0xFFFFFFFFu);
  EXPECT_EQ(shown->argb[16 + 14], 0xFFFFFFFFu);
  EXPECT_EQ(shown->argb[16 + 15], 0xFF000000u);
  tk_SetIconLabel(icon, WString(std::string(100, 'x')));
  EXPECT_EQ(pw::GetWindowIconName(frame->window()), std::u16string(80, u'x')) << "the label's limit holds";
  IconImage::Free(image);
  tk_SetWindowIcon(frame, nullptr);
  tk_FreeIconRecord(icon);
  tk_DestroyFrame(frame);
}

TEST_F(FrameTest, MoveOutOfBand) {
  // The window lies at top 300, 200 high (to 500), on a 768-high screen.
  struct Case {
    // y grows downwards, so lower is the larger number: the band runs from upper down to lower.
    int x, lower, upper;
    int moved, top;
  };
  // Going below puts the top at lower; going above puts it at upper - 200. For 600 and 490, below
  // would end at 600 + 200 = 800, past 768, so the top becomes 490 - 200 = 290. For 480 and 450,
  // below would fit, ending at 680, but the band's place in the lower half already sends the
  // window up, to 250.
  const Case cases[] = {
      {-1, -1, -1, 0, 300},   // nothing asked
      {150, 100, 50, 0, 300},  // the band lies above the window
      {900, 400, 350, 0, 300},  // x beside the window
      {150, 400, 350, 1, 400},  // band in the upper half: the window goes below it
      {150, 480, 450, 1, 250},  // band in the lower half: the window goes above it
      {150, 600, 490, 1, 290},  // below would pass the screen: above
      {150, 700, 150, 0, 300},  // no edge inside the window
      {150, 650, 320, 1, 120},  // below would pass the screen: above
  };
  FrameWindow* frame = tk_CreateMainFrame(Rect{100, 300, 399, 499}, WString("Main"), 0, 0);
  for (const Case& c : cases) {
    // Each case starts from the same place, since an earlier one may have moved the window; the
    // expected tops count on 300.
    pw::MoveWindow(frame->window(), 100, 300, 300, 200, pw::TRUE);
    EXPECT_EQ(tk_MoveOutOfBand(frame, c.x, c.lower, c.upper), c.moved) << c.x << " " << c.lower << " " << c.upper;
    pw::RECT r;
    pw::GetWindowRect(frame->window(), &r);
    EXPECT_EQ(r.top, c.top) << c.x << " " << c.lower << " " << c.upper;
    // The move is vertical only: the left edge and the height stay as they were.
    EXPECT_EQ(r.left, 100);
    EXPECT_EQ(r.bottom - r.top, 200);
  }
  tk_DestroyFrame(frame);
}

}  // namespace
