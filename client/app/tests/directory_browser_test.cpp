// The built-in directory browser in a running client, on the headless
// window layer (a 1024 x 768 screen): its panel fits the screen with every
// button on it, a double click on a directory's row enters it, and Ok hands
// the chosen path to the script.
#include <algorithm>
#include <string>
#include <vector>

#include "client/app/tests/running_client_fixture.h"
#include "client/bridges/window_services.h"
#include "toolkit/controls/tk_lists.h"
#include "platform/core/input.h"
#include "platform/core/window.h"
#include "toolkit/ui/ui_context.h"
#include "toolkit/ui/ui_object.h"
#include "toolkit/ui/ui_widget.h"
#include "toolkit/windows/tk_window.h"

namespace {

// Builds a panel with a Pick button from a small script and works the browser by mouse clicks at
// computed screen positions. Clicks take effect in the client's loop between steps, so each step
// first reads what the step before it caused and then clicks again. The readings are kept in the
// test's locals and compared after the run. The script's Picked prints the path to the captured
// standard output, which shows that Ok reached the script.
constexpr const char* kScript =
    "class ProductView\n{\n"
    "  void Picked()\n  {\n    StdOut(\"picked \" + GetString(\"/Form/Dirs/Directory:\"));\n  }\n"
    "  void Build()\n  {\n    Panel(\"/Form\", \"Form\", NULL);\n"
    "    DirectoryBrowser(\"/Form/Dirs\", \"Pick\", \"Directory:\", Picked);\n"
    "    PanelShow(\"/Form\", 1);\n  }\n}\n"
    "void StartUpInterface()\n{\n  ProductView.Build();\n}\n";

// The script never names this object: the browser creates it below the path given to
// DirectoryBrowser.
constexpr const char* kList = "/Form/Dirs/DIRBROWSER_INTERNAL_DIRLIST";

class DirectoryBrowserTest : public clientrun::RunningClientTest {
 protected:
  static UiContext& Ui(ClientProgram& program) {
    return static_cast<WindowServices*>(program.application().GetProductViewHost())->ui();
  }
  // Gives null when the object, its widget or its control is missing, so that a step can assert on
  // the window before using it.
  static pw::HWND WindowOf(ClientProgram& program, const std::string& path) {
    UiObject* object = Ui(program).Find(path);
    return object != nullptr && object->widget() != nullptr && object->widget()->control() != nullptr
               ? object->widget()->control()->window()
               : nullptr;
  }
  // The child of the window (at any depth) showing the text.
  static pw::HWND ChildWithText(pw::HWND window, const std::u16string& text) {
    // The callback captures nothing, as a plain function pointer requires, so the wanted text and
    // the result travel through the LPARAM. The struct may live on the stack because the
    // enumeration ends before this method returns.
    struct Search {
      std::u16string text;
      pw::HWND found = nullptr;
    } search{text};
    pw::EnumChildWindows(
        window,
        [](pw::HWND child, pw::LPARAM l) -> pw::BOOL {
          auto* s = reinterpret_cast<Search*>(l);
          // Holds 63 characters and the terminator, so a longer text would be cut and never match.
          char16_t buffer[64] = {};
          pw::GetWindowTextW(child, buffer, 64);
          // The first match is kept even though the enumeration goes on through the remaining
          // children.
          if (s->found == nullptr && std::u16string(buffer) == s->text) s->found = child;
          return pw::TRUE;
        },
        reinterpret_cast<pw::LPARAM>(&search));
    return search.found;
  }
  // The centre of the window on the screen.
  static pw::POINT Centre(pw::HWND window) {
    pw::RECT r;
    pw::GetWindowRect(window, &r);
    return pw::POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
  }
};

TEST_F(DirectoryBrowserTest, FitsTheScreenEntersADirectoryByDoubleClickAndOkHandsOverThePath) {
  // The two directories have different contents, so the rows tell which one the browser is
  // listing.
  tree_.Dir("home/alpha/inner");
  tree_.Dir("home/beta");
  pw::RECT panel{};
  std::vector<std::string> home_rows, alpha_rows;
  std::string field_after_select, field_after_enter;
  testing::internal::CaptureStdout();
  const int result = RunClient(
      kScript,
      {[&](ClientProgram& program) {
         // The panel's button opens the browser.
         pw::HWND form = WindowOf(program, "/Form");
         // A failed assertion leaves only this step's lambda; the later steps still run, and the
         // last one still ends the loop.
         ASSERT_NE(form, nullptr);
         pw::HWND pick = ChildWithText(form, u"Pick");
         ASSERT_NE(pick, nullptr);
         const pw::POINT at = Centre(pick);
         pw::input::Click(pw::input::kLeft, at.x, at.y);
       },
       [&](ClientProgram& program) {
         pw::HWND list = WindowOf(program, kList);
         ASSERT_NE(list, nullptr);
         // The list is a child window, so its root is taken to measure the whole browser panel, in
         // screen coordinates.
         pw::GetWindowRect(pw::GetAncestor(list, pw::GA_ROOT), &panel);
         home_rows = Ui(program).GetList(kList).value_or(std::vector<std::string>{});
         // One click on alpha's row chooses it; a second one at once
         // makes the double click.
         const auto row = std::find(home_rows.begin(), home_rows.end(), "alpha") - home_rows.begin();
         pw::RECT inside;
         pw::GetClientRect(list, &inside);
         // The middle of the row, counted from the top of an unscrolled list: alpha has index 2
         // after "[..]" and "[.]", which gives two and a half row heights.
         pw::POINT at{inside.right / 2, static_cast<int>(row) * kListRowHeight + kListRowHeight / 2};
         pw::ClientToScreen(list, &at);
         pw::input::Click(pw::input::kLeft, at.x, at.y);
       },
       [&](ClientProgram& program) {
         // Read before the next clicks, so it holds what the single click alone chose.
         Ui(program).GetString("/Form/Dirs/Directory:", field_after_select);
         pw::HWND list = WindowOf(program, kList);
         pw::POINT at{0, 0};
         pw::RECT inside;
         pw::GetClientRect(list, &inside);
         // The rows read earlier still apply, because the single click chose alpha without
         // entering it.
         const auto row = std::find(home_rows.begin(), home_rows.end(), "alpha") - home_rows.begin();
         at = pw::POINT{inside.right / 2, static_cast<int>(row) * kListRowHeight + kListRowHeight / 2};
         pw::ClientToScreen(list, &at);
         // Steps lie 600 ms apart, so the earlier click cannot pair with this one; the double
         // click comes from these two alone.
         pw::input::Click(pw::input::kLeft, at.x, at.y);
         pw::input::Click(pw::input::kLeft, at.x, at.y);
       },
       [&](ClientProgram& program) {
         Ui(program).GetString("/Form/Dirs/Directory:", field_after_enter);
         alpha_rows = Ui(program).GetList(kList).value_or(std::vector<std::string>{});
         const pw::POINT ok = Centre(WindowOf(program, "/Form/Dirs/Ok"));
         pw::input::Click(pw::input::kLeft, ok.x, ok.y);
       },
       [&](ClientProgram&) {}});
  const std::string out = testing::internal::GetCapturedStdout();
  ASSERT_EQ(result, 0);

  EXPECT_GE(panel.left, 0);
  EXPECT_GE(panel.top, 0);
  // The right and bottom edges of a window rectangle are exclusive, so exactly 1024 and 768 still
  // fit.
  EXPECT_LE(panel.right, 1024) << "the panel is " << panel.right - panel.left << " wide";
  EXPECT_LE(panel.bottom, 768) << "the panel is " << panel.bottom - panel.top << " high";
  EXPECT_EQ(home_rows, (std::vector<std::string>{"[..]", "[.]", "alpha", "beta"}));
  const std::string alpha = tree_.Path("home/alpha") + "/";
  EXPECT_EQ(field_after_select, alpha) << "one click chooses the directory";
  // The field reads the same before and after entering, so only the rows checked next prove that
  // the double click went into alpha.
  EXPECT_EQ(field_after_enter, alpha);
  EXPECT_EQ(alpha_rows, (std::vector<std::string>{"[..]", "[.]", "inner"})) << "the double click entered alpha";
  EXPECT_NE(out.find("picked " + alpha), std::string::npos) << out;
}

}  // namespace
