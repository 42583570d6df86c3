// The log window of a running client, on the headless window layer: the
// lines a script logs before the window shows are there when it shows, the
// window follows new lines, keeps them when it is made larger, and scrolls
// by its arrow. Each state is checked on a snapshot of the log canvas: a
// line of n '#' characters is a band of ink about n characters wide, so the
// bands from top to bottom tell which lines show.
#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "client/app/tests/running_client_fixture.h"
#include "platform/core/input.h"
#include "platform/core/window.h"
#include "toolkit/frames/tk_canvas.h"
#include "toolkit/windows/tk_fonts.h"

namespace {

using clientrun::Picture;

std::string Hashes(int n) { return std::string(static_cast<size_t>(n), '#'); }

// The script logs lines 1 to 3 while it builds its interface, 4 to 8 at
// its start, shows the log in ShowLog and logs lines 9 to 40 in More;
// line n is n '#' characters.
std::string Script() {
  std::string script = "class LogView\n{\n  void ShowWindow()\n  {\n    Show(1);\n    Front();\n  }\n}\n";
  script += "void ShowLog()\n{\n  LogView.ShowWindow();\n}\n";
  script += "void StartUpInterface()\n{\n";
  for (int n = 1; n <= 3; ++n) script += "  SVLogView.LogMess(\"" + Hashes(n) + "\");\n";
  script += "}\nvoid StartUp()\n{\n";
  for (int n = 4; n <= 8; ++n) script += "  SVLogView.LogMess(\"" + Hashes(n) + "\");\n";
  script += "}\nvoid More()\n{\n";
  for (int n = 9; n <= 40; ++n) script += "  SVLogView.LogMess(\"" + Hashes(n) + "\");\n";
  script += "}\n";
  return script;
}

class LogWindowTest : public clientrun::RunningClientTest {
 protected:
  void SetUp() override {
    RunningClientTest::SetUp();
    std::unique_ptr<ToolkitFont> font = tk_CreateStockFont(0);
    int baseline = 0, descent = 0;
    tk_GetFontMetrics(font.get(), char_width_, line_height_, baseline, descent);
  }

  // The lines the log canvas shows, top to bottom, by their lengths, read
  // from a snapshot of the canvas's inside.
  std::vector<int> ShownLines(ClientProgram& program, const std::string& name) {
    pw::HWND window = program.application().log_canvas()->window();
    Picture picture = Snap(window, name);
    if (picture.rgb.empty()) return {-1};
    pw::RECT outer, inner;
    pw::GetWindowRect(window, &outer);
    pw::GetClientRect(window, &inner);
    pw::POINT origin{0, 0};
    pw::ClientToScreen(window, &origin);
    const int left = origin.x - outer.left, top = origin.y - outer.top;
    auto ink = [&](int x, int y) {
      const unsigned char* p = picture.At(left + x, top + y);
      return p[0] + p[1] + p[2] < 3 * 128;
    };
    std::vector<int> lines;
    int band_right = -1;
    for (int y = 0; y <= inner.bottom; ++y) {
      int right = -1;
      if (y < inner.bottom)
        for (int x = 0; x < inner.right; ++x)
          if (ink(x, y)) right = x;
      if (right >= 0) {
        band_right = std::max(band_right, right);
      } else if (band_right >= 0) {
        lines.push_back((band_right + char_width_ / 2) / char_width_);
        band_right = -1;
      }
    }
    return lines;
  }

  static std::vector<int> Run(int from, int to) {
    std::vector<int> run;
    for (int n = from; n <= to; ++n) run.push_back(n);
    return run;
  }

  int char_width_ = 0;
  int line_height_ = 0;
};

TEST_F(LogWindowTest, ShowsEarlierLinesFollowsNewOnesKeepsThemOnResizeAndScrollsByTheArrow) {
  std::vector<int> at_show, after_more, after_resize, after_arrow;
  int rows_before = 0;
  const int result = RunClient(
      Script(),
      {[&](ClientProgram& program) {
         Call(program, "ShowLog");
         at_show = ShownLines(program, "at-show");
       },
       [&](ClientProgram& program) {
         Call(program, "More");
         after_more = ShownLines(program, "after-more");
       },
       [&](ClientProgram& program) {
         pw::HWND canvas = program.application().log_canvas()->window();
         pw::HWND top = pw::GetAncestor(canvas, pw::GA_ROOT);
         pw::RECT r, inner;
         pw::GetWindowRect(top, &r);
         pw::GetClientRect(canvas, &inner);
         rows_before = inner.bottom / line_height_;
         pw::MoveWindow(top, r.left, r.top, r.right - r.left + 100, r.bottom - r.top + 10 * line_height_, pw::TRUE);
       },
       [&](ClientProgram& program) { after_resize = ShownLines(program, "after-resize"); },
       [&](ClientProgram& program) {
         // The up arrow of the vertical scroll bar: its top end, right of
         // the canvas's inside.
         pw::HWND canvas = program.application().log_canvas()->window();
         pw::RECT inner;
         pw::GetClientRect(canvas, &inner);
         pw::POINT origin{0, 0};
         pw::ClientToScreen(canvas, &origin);
         const int arrow = pw::GetSystemMetrics(pw::SM_CXVSCROLL);
         pw::input::Click(pw::input::kLeft, origin.x + inner.right + arrow / 2, origin.y + arrow / 2);
       },
       [&](ClientProgram& program) { after_arrow = ShownLines(program, "after-arrow"); }});
  ASSERT_EQ(result, 0);

  EXPECT_EQ(at_show, Run(1, 8)) << "the lines logged before the window showed";
  ASSERT_FALSE(after_more.empty());
  EXPECT_EQ(after_more.back(), 40) << "the newest line shows";
  EXPECT_EQ(after_more, Run(after_more.front(), 40));
  ASSERT_FALSE(after_resize.empty());
  EXPECT_EQ(after_resize, Run(after_resize.front(), 40)) << "consecutive lines to the newest, none lost";
  EXPECT_LE(after_resize.front(), after_more.front()) << "a taller window (" << rows_before << " rows before) shows no less";
  ASSERT_FALSE(after_arrow.empty());
  EXPECT_EQ(after_arrow.front(), after_resize.front() - 1) << "the up arrow shows the line above";
  EXPECT_EQ(after_arrow, Run(after_arrow.front(), after_arrow.back()));
}

}  // namespace
