// Multi-line edits: lines joined with CR LF, split again on reading, and
// the read-only flag.
#include <memory>
#include <string>
#include <vector>

#include "toolkit/startup/tests/panel_fixture.h"
#include "platform/controls/controls.h"
#include "toolkit/windows/tk_fonts.h"
#include "toolkit/controls/tk_multiline.h"

namespace {

using Lines = std::vector<std::string>;

TEST(SplitText, BreaksAtLineFeedsAndCutsLongPieces) {
  // The carriage return is dropped with its line feed, and the empty line between the two breaks
  // comes back as a single blank, not as an empty string.
  EXPECT_EQ(tk_SplitText("a\r\n\nb"), (Lines{"a", " ", "b"}));
  // A piece holds at most 250 characters, so 600 without a blank become 250, 250 and 100.
  Lines parts = tk_SplitText(std::string(600, 'x'));
  ASSERT_EQ(parts.size(), 3u);
  EXPECT_EQ(parts[0].size(), 250u);
  EXPECT_EQ(parts[1].size(), 250u);
  EXPECT_EQ(parts[2].size(), 100u);
  // These 301 characters have their blank at position 200, inside the first 250. The cut is made
  // there and the blank is dropped, which leaves 200 and 100.
  std::string words = std::string(200, 'a') + " " + std::string(100, 'b');
  EXPECT_EQ(tk_SplitText(words), (Lines{std::string(200, 'a'), std::string(100, 'b')})) << "cut at the blank";
}

class MultiLineTest : public tktest::PanelFixture {
 protected:
  void TearDown() override {
    // The edit is a control of the panel, so it is released first.
    edit.reset();
    PanelFixture::TearDown();
  }
  std::unique_ptr<MultiLineEdit> edit;
};

TEST_F(MultiLineTest, LinesGoInJoinedWithCrLfAndComeBackSplit) {
  edit.reset(tk_CreateMultiLineEdit(panel.get(), 4, 30, 1, 0));
  ASSERT_NE(edit, nullptr);
  EXPECT_TRUE(tk_GetMultiLineText(edit.get()).empty());
  ASSERT_EQ(tk_SetMultiLineText(edit.get(), Lines{"a", "b"}), 0);
  WString text;
  tk_GetWindowText(edit->window(), text);
  // The break stands between lines only; none follows the last one.
  EXPECT_EQ(text.View(), u"a\r\nb");
  EXPECT_EQ(tk_GetMultiLineText(edit.get()), (Lines{"a", "b"}));
}

TEST_F(MultiLineTest, SizeFollowsWrapAndTheBorderlessFlag) {
  edit.reset(tk_CreateMultiLineEdit(panel.get(), 4, 30, 1, 0));
  pw::RECT r;
  pw::GetWindowRect(edit->window(), &r);
  EXPECT_EQ(r.right - r.left, 30 * tk_ToolkitCharWidth() + 5);
  // A line counts 16 pixels, so four lines give 4 * 16 + 5 = 69.
  EXPECT_EQ(r.bottom - r.top, 4 * 16 + 5);
  // This edit does not wrap and has no border, and its size includes room for both scroll bars. It
  // is a local, so it is gone before TearDown releases the panel.
  std::unique_ptr<MultiLineEdit> plain(tk_CreateMultiLineEdit(panel.get(), 4, 30, 0, 128));
  pw::GetWindowRect(plain->window(), &r);
  EXPECT_EQ(r.right - r.left,
            30 * tk_ToolkitCharWidth() + 5 + pw::GetSystemMetrics(pw::SM_CXBORDER) + pw::GetSystemMetrics(pw::SM_CXVSCROLL));
  EXPECT_EQ(r.bottom - r.top,
            4 * 16 + 5 + 2 * pw::GetSystemMetrics(pw::SM_CYBORDER) + pw::GetSystemMetrics(pw::SM_CYHSCROLL));
  EXPECT_EQ(pw::GetWindowLongW(plain->window(), pw::GWL_STYLE) & pw::WS_BORDER, 0);
}

TEST_F(MultiLineTest, AReadOnlyEditTakesNoTypingAndStaysDisabledWhenEnabled) {
  edit.reset(tk_CreateMultiLineEdit(panel.get(), 2, 10, 1, 0));
  tk_SetMultiLineEditable(edit.get(), 0);
  EXPECT_NE(pw::GetWindowLongW(edit->window(), pw::GWL_STYLE) & pw::ES_READONLY, 0);
  // Enabling is refused while the edit is read-only. Once it is editable again, the same call
  // takes effect.
  edit->SetDisabled(0);
  EXPECT_FALSE(pw::IsWindowEnabled(edit->window()));
  tk_SetMultiLineEditable(edit.get(), 1);
  edit->SetDisabled(0);
  EXPECT_TRUE(pw::IsWindowEnabled(edit->window()));
}

}  // namespace
