// The client's start-up in this process on the headless window layer: the
// settings it reads and what they do, the windows of both styles, the
// layout it saves, and the command callbacks of the loop. A real database
// session on a store of its own; the start script is the test's.
#include <sys/stat.h>

#include <memory>
#include <string>

#include "base/sys/env/client_env.h"
#include "base/sys/sys_env.h"
#include "base/sys/sys_state.h"
#include "base/sys/tests/program_runner.h"
#include "base/sys/tests/tool_run.h"
#include "client/app/gui_application.h"
#include "client/app/tests/running_client_fixture.h"
#include "client/views/view_coordinator.h"
#include "objects/session/kv_database_binding.h"
#include "objects/dispatch/object_values.h"
#include "platform/core/window.h"
#include "script/builtins/console_builtins.h"
#include "script/builtins/general_builtins.h"
#include "script/builtins/ui_builtins.h"
#include "script/running/interpreter.h"
#include "toolkit/frames/tk_canvas.h"
#include "toolkit/frames/tk_frame.h"
#include "toolkit/startup/tests/tk_fixture.h"

namespace {

using tooltest::ReadFile;
using tooltest::WriteFile;

// Start writes the input files, opens the database session and brings the application up; TearDown
// undoes that in reverse. A test that needs a second start calls TearDown and SetUp itself, and
// must end on SetUp because the framework runs TearDown once more after the body. What lies in the
// file tree outlives such a pair: the layout one start saves is read by the next.
class StartUpTest : public clientrun::RunningClientTest {
 protected:
  void SetUp() override {
    RunningClientTest::SetUp();
    // The mask can only be read by setting one, so 022 goes in for a moment and the old value is
    // put straight back. TearDown needs it, as the umask setting changes the mask of the whole
    // process.
    mask_ = sys_SetUmask(022);
    sys_SetUmask(mask_);
  }
  void TearDown() override {
    // The pointer is null when the test made no Start since the last SetUp; then no session was
    // opened and there is none to close.
    if (application_ != nullptr) {
      application_->TakeDown();
      application_->Cleanup();
      application_.reset();
      int flag = 0;
      // The session closes last, after reset() has destroyed the application together with the
      // binding it owns.
      KVDatabaseBinding::CloseSession(flag);
    }
    sys_SetUmask(mask_);
    RunningClientTest::TearDown();
  }

  // Settings, then the client's start-up on the script: StartUp's answer.
  int Start(const std::string& settings, const std::string& script, const std::string& options = "") {
    // Both files must be written before the application exists, because its arguments name the
    // script and its start-up acts on the settings.
    WriteFile(tree_.Path("proj/kvr5.cfg"), settings);
    WriteFile(tree_.Path("t.svx"), script);
    // Beginning with 1 makes the check below prove that OpenSession itself wrote the 0.
    int flag = 1;
    KVDatabaseBinding::OpenSession(flag);
    EXPECT_EQ(flag, 0);
    application_ = std::make_unique<GuiApplication>(std::make_unique<KVDatabaseBinding>());
    std::string rest;
    application_->ParseProgramArguments("-xprogram=" + tree_.Path("t.svx") + " " + options, rest);
    // EXPECT is used since ASSERT cannot stand in a function that returns a value. A failed step
    // is therefore reported, but the steps after it still run.
    EXPECT_EQ(application_->Initialize(0), 0);
    EXPECT_EQ(application_->LoadScripts("KIVRASTO_ROOT:/svx/sorvelain.svx", "sorvelain.svx"), 0);
    return application_->StartUp();
  }
  int CurrentMask() {
    // The mask is 0 between these two calls, so no file should be created in that moment.
    int mask = sys_SetUmask(0);
    sys_SetUmask(mask);
    return mask;
  }
  int WindowHeight(CanvasView* canvas) {
    pw::RECT r;
    pw::GetWindowRect(canvas->window(), &r);
    // The bottom edge of a pw::RECT lies just outside the window, so the plain difference is the
    // height. The toolkit's Rect includes its last row and needs one added, as the tests below do.
    return r.bottom - r.top;
  }

  std::unique_ptr<GuiApplication> application_;
  int mask_ = 022;
};

// It defines neither ProductView nor StartUpInterface, so a start on it shows what the client does
// by itself, and StartUp must still answer 0.
constexpr const char* kEmptyScript = "void Helper()\n{\n}\n";

TEST_F(StartUpTest, UmaskOfOctalDigitsBecomesTheMaskAnythingElseIsReported) {
  // A known mask other than 027 makes the change visible. SetUp has already noted the real one for
  // TearDown.
  sys_SetUmask(022);
  ASSERT_EQ(Start("umask := '027';\r\n", kEmptyScript), 0);
  EXPECT_EQ(CurrentMask(), 027);
  TearDown();
  SetUp();
  // TearDown has put the process's own mask back, so the known value is set again; otherwise
  // "stays" could not be checked against 022.
  sys_SetUmask(022);
  testing::internal::CaptureStderr();
  ASSERT_EQ(Start("umask := '-1';\r\n", kEmptyScript), 0);
  std::string err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(CurrentMask(), 022) << "the mask stays";
  EXPECT_NE(err.find("Setting umask: -1 is no octal mask up to 0777; the file-creation mask stays"),
            std::string::npos)
      << err;
}

TEST_F(StartUpTest, IconsAndTheCopyFlagFollowTheirSettingsExactly) {
  struct Case {
    const char* settings;
    int icons;
    int copy;
  };
  // Icons are on when the setting is missing and go off for '0' or 'no'. The copy flag is off
  // unless the value is exactly '1': a leading blank, as in ' 1', or the word 'yes' leaves it off.
  const Case cases[] = {
      {"", 1, 0},
      {"DisplayIcons := '1';\r\nlaunch_released_doc := '1';\r\n", 1, 1},
      {"DisplayIcons := '0';\r\nlaunch_released_doc := ' 1';\r\n", 0, 0},
      {"DisplayIcons := 'no';\r\nlaunch_released_doc := 'yes';\r\n", 0, 0},
  };
  for (const Case& c : cases) {
    ASSERT_EQ(Start(c.settings, kEmptyScript), 0) << c.settings;
    ASSERT_NE(application_->coordinator(), nullptr);
    ViewCoordinator& coordinator = application_->coordinator()->coordinator();
    // Any nonzero answer counts as set, so it is folded to 0 or 1 before the comparison.
    EXPECT_EQ(coordinator.TestOptions(VIEW_OPTION_ICONS) != 0 ? 1 : 0, c.icons) << c.settings;
    EXPECT_EQ(coordinator.TestOptions(VIEW_OPTION_COPY) != 0 ? 1 : 0, c.copy) << c.settings;
    TearDown();
    SetUp();
  }
}

TEST_F(StartUpTest, PanedStyleVersionPaneIsTheSavedHeightButAtLeast100) {
  for (int saved : {80, 250}) {
    // The layout has to be on disk before Start, which applies it. A saved 80 is raised to 100,
    // while 250 is taken as it is.
    WriteFile(tree_.Path("home/kivrasto.cfg"), "sorvelain.versionwindow.h: " + std::to_string(saved) + "\r\n");
    ASSERT_EQ(Start("", kEmptyScript, "-xpanedwindowstyle"), 0);
    // In this style both accessors give the same frame; only the two canvases differ, which is why
    // the heights are taken from those.
    EXPECT_EQ(application_->version_window(), application_->product_window()) << "one window";
    // The version pane below the bar gets the height; the product pane
    // above keeps the rest of the window.
    const int given = saved < 100 ? 100 : saved;
    EXPECT_EQ(WindowHeight(application_->version_canvas()), given) << saved;
    EXPECT_GT(WindowHeight(application_->product_canvas()), 15) << saved;
    TearDown();
    SetUp();
  }
}

TEST_F(StartUpTest, SavingInThePanedStyleWritesNoVersionLines) {
  ASSERT_EQ(Start("", kEmptyScript, "-xpanedwindowstyle"), 0);
  application_->SaveWindowLayout();
  std::string text = ReadFile(tree_.Path("home/kivrasto.cfg"));
  EXPECT_NE(text.find("sorvelain.productwindow.w: 602\r\n"), std::string::npos) << text;
  EXPECT_NE(text.find("sorvelain.logwindow.w: 600\r\n"), std::string::npos) << text;
  // The search is for the bare word, so a version line with any ending would fail the test.
  EXPECT_EQ(text.find("versionwindow"), std::string::npos) << text;
  TearDown();
  SetUp();
  // The same save without the option does write a version height, which ties the missing lines to
  // the paned style.
  ASSERT_EQ(Start("", kEmptyScript), 0);
  application_->SaveWindowLayout();
  EXPECT_NE(ReadFile(tree_.Path("home/kivrasto.cfg")).find("sorvelain.versionwindow.h: 300\r\n"), std::string::npos);
}

TEST_F(StartUpTest, SavedPlacesAreAppliedToTheWindows) {
  // The file is left incomplete on purpose: the product window has no height and the log window
  // only a height. What is missing must come from the defaults.
  WriteFile(tree_.Path("home/kivrasto.cfg"),
            "sorvelain.productwindow.x: 10\r\nsorvelain.productwindow.y: 20\r\nsorvelain.productwindow.w: 700\r\n"
            "sorvelain.logwindow.h: 222\r\n");
  ASSERT_EQ(Start("", kEmptyScript), 0);
  Rect r;
  tk_GetWindowRect(application_->product_window(), r);
  EXPECT_EQ(r.left, 10);
  EXPECT_EQ(r.top, 20);
  EXPECT_EQ(r.right - r.left + 1, 700);
  // No height was saved, so the default 402 applies although x, y and width came from the file.
  EXPECT_EQ(r.bottom - r.top + 1, 402);
  tk_GetWindowRect(application_->log_window(), r);
  EXPECT_EQ(r.bottom - r.top + 1, 222);
}

TEST_F(StartUpTest, CommandCallbacksRunQuitOrNothingAndKeepTheStack) {
  ASSERT_EQ(Start("",
                  "class ProductView\n{\n"
                  "  void OnSay() { StdOut(\"said\"); }\n"
                  "  void OnExit() { Quit(); }\n"
                  "  void Build()\n  {\n"
                  "    Menu(\"File\", NULL);\n"
                  "    Button(\"File/Say\", \"\", OnSay);\n"
                  "    Button(\"File/Exit\", \"\", OnExit);\n"
                  "  }\n}\n"
                  "void StartUpInterface()\n{\n  ProductView.Build();\n}\n"),
            0);
  // The height is taken after start-up and compared once the four callbacks have run, so a value
  // left behind by a quit or by an unknown id would show.
  ValueStack& stack = application_->GetValueStack();
  const std::size_t height = stack.Height();
  testing::internal::CaptureStdout();
  // The buttons get their ids in the order the script creates them, from 1: Say is 1 and Exit is
  // 2. The menu takes no id.
  int said = application_->RunCallback(1);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "said\n");
  EXPECT_EQ(said, 0);
  EXPECT_EQ(application_->RunCallback(2), 2) << "a quit ends every loop";
  EXPECT_EQ(application_->RunCallback(99), 0) << "an unknown id runs nothing";
  EXPECT_EQ(application_->RunCallback(0), 0);
  EXPECT_EQ(stack.Height(), height);
  EXPECT_TRUE(answers_->shown.empty()) << "nothing is reported";
}

TEST_F(StartUpTest, WhatACommandSaysStaysInTheFooterUntilTheNextCommand) {
  ASSERT_EQ(Start("",
                  "class ProductView\n{\n"
                  "  void OnUpdate() { LeftFoot(\"Updated (manual;w)intro.txt\"); }\n"
                  "  void OnQuiet() { }\n"
                  "  void Build()\n  {\n"
                  "    Menu(\"File\", NULL);\n"
                  "    Button(\"File/Update\", \"\", OnUpdate);\n"
                  "    Button(\"File/Quiet\", \"\", OnQuiet);\n"
                  "  }\n}\n"
                  "void StartUpInterface()\n{\n  ProductView.Build();\n}\n"),
            0);
  FrameWindow* frame = application_->product_window();
  // The old text stands in for an earlier command's message, so the first callback has something
  // to replace.
  tk_SetFooterTexts(frame, WString("an old error"), WString());
  EXPECT_EQ(application_->RunCallback(1), 0);
  EXPECT_EQ(frame->footer()->text(0), WString("Updated (manual;w)intro.txt"));
  // OnQuiet writes nothing, so the blank must come from the clearing before a command. It cannot
  // come after one, or the text of OnUpdate would have been gone in the check above.
  EXPECT_EQ(application_->RunCallback(2), 0);
  // The next command empties it (an empty footer text is one blank).
  EXPECT_EQ(frame->footer()->text(0), WString(" "));
}

TEST_F(StartUpTest, AMenuBarFromTheScriptLeavesTheFooterInTheWindow) {
  ASSERT_EQ(Start("", "class ProductView\n{\n  void Build() { Menu(\"&File\", NULL); }\n}\n"
                      "void StartUpInterface()\n{\n  ProductView.Build();\n}\n"),
            0);
  FrameWindow* frame = application_->product_window();
  pw::RECT client, canvas, footer;
  pw::GetClientRect(frame->window(), &client);
  pw::GetWindowRect(application_->product_canvas()->window(), &canvas);
  pw::GetWindowRect(frame->footer()->window(), &footer);
  // GetClientRect answers in the window's own coordinates and GetWindowRect in those of the
  // screen, so the client's bottom edge is converted before the two are compared.
  pw::POINT bottom{0, client.bottom};
  pw::ClientToScreen(frame->window(), &bottom);
  EXPECT_EQ(footer.bottom, bottom.y) << "the footer ends where the client area ends";
  EXPECT_EQ(canvas.bottom, footer.top) << "the view ends where the footer begins";
}

TEST_F(StartUpTest, AClassWithoutTheFunctionLeavesItMissingSoTheDefaultRuns) {
  ASSERT_EQ(Start("", "class ProductView\n{\n  void Build() { Menu(\"&File\", NULL); }\n}\n"), 0);
  // The views' callbacks ask with the strict look-up.
  int found = 7;
  // The 7 that found starts with is neither answer, so the 0 expected next must have been written
  // by the call. A missing function and a missing class give the same result: 0 returned and found
  // 0.
  EXPECT_EQ(application_->CallDefinedFunction("ProductView.FootMessage", found), 0);
  EXPECT_EQ(found, 0) << "the class has no FootMessage";
  EXPECT_EQ(application_->CallDefinedFunction("ProductView.Build", found), 1);
  EXPECT_EQ(found, 1);
  EXPECT_EQ(application_->CallDefinedFunction("NoClass.Build", found), 0);
  EXPECT_EQ(found, 0);
}

TEST_F(StartUpTest, EntryFunctionsAreJudgedByStatusAndPresence) {
  // The first argument is the status of the call, the second whether the function was found.
  // Status 3 quits either way, and 1 and 2 go on. Status 0 depends on presence: an absent entry
  // function is optional and start-up goes on, but one that exists and gives 0 is a failure.
  EXPECT_EQ(gui_JudgeEntry(3, 1), EntryOutcome::kQuit);
  EXPECT_EQ(gui_JudgeEntry(3, 0), EntryOutcome::kQuit);
  EXPECT_EQ(gui_JudgeEntry(1, 1), EntryOutcome::kGoOn);
  EXPECT_EQ(gui_JudgeEntry(2, 1), EntryOutcome::kGoOn);
  EXPECT_EQ(gui_JudgeEntry(0, 0), EntryOutcome::kGoOn);
  EXPECT_EQ(gui_JudgeEntry(0, 1), EntryOutcome::kFail);
}

}  // namespace

namespace {

// The edges of a Rect belong to it, hence <= on both sides. A window ending at column 601 and one
// starting at 602 are apart; if both have column 601 they overlap, provided their rows meet too.
bool Overlap(const Rect& a, const Rect& b) {
  return a.left <= b.right && b.left <= a.right && a.top <= b.bottom && b.top <= a.bottom;
}

TEST_F(StartUpTest, TheThreeWindowsShowApartOnTheScreenWithoutASavedLayout) {
  for (const char* options : {"", "-xpanedwindowstyle"}) {
    ASSERT_EQ(Start("", kEmptyScript, options), 0) << options;
    const int screen_width = pw::GetSystemMetrics(pw::SM_CXSCREEN);
    const int screen_height = pw::GetSystemMetrics(pw::SM_CYSCREEN);
    std::vector<FrameWindow*> windows = {application_->product_window(), application_->log_window()};
    // In the paned style the version window is the product window; listing it twice would make it
    // overlap itself.
    if (application_->version_window() != application_->product_window())
      windows.push_back(application_->version_window());
    std::vector<Rect> rects;
    for (FrameWindow* window : windows) {
      EXPECT_EQ(tk_IsVisible(window), 1) << options;
      Rect r;
      tk_GetWindowRect(window, r);
      EXPECT_GE(r.left, 0) << options;
      EXPECT_GE(r.top, 0) << options;
      // The right edge is the last column used, so it may be at most the screen width less one.
      EXPECT_LT(r.right, screen_width) << options;
      EXPECT_LT(r.bottom, screen_height) << options;
      // Comparing with the rectangles gathered so far checks each pair once.
      for (const Rect& other : rects)
        EXPECT_FALSE(Overlap(r, other)) << options << ": " << r.left << "," << r.top << " - " << r.right << ","
                                        << r.bottom << " covers " << other.left << "," << other.top;
      rects.push_back(r);
    }
    EXPECT_EQ(pw::GetActiveWindow(), application_->product_window()->window()) << "the product window takes the keys";
    TearDown();
    SetUp();
  }
}

TEST_F(StartUpTest, AWindowLeftMaximisedComesBackMaximisedAndRestoresToItsNormalPlace) {
  ASSERT_EQ(Start("", kEmptyScript), 0);
  // The normal place is set before maximising, so the numbers to be saved are known: columns 30 to
  // 529 make a width of 500.
  tk_MoveWindow(application_->log_window(), Rect{30, 40, 529, 339});
  tk_Maximise(application_->log_window());
  ASSERT_EQ(tk_IsMaximised(application_->log_window()), 1);
  application_->SaveWindowLayout();
  const std::string text = ReadFile(tree_.Path("home/kivrasto.cfg"));
  // The lines must hold the normal place beside the maximised flag, not the size of the maximised
  // window; without it the next start could not restore to 30, 40.
  for (const char* line : {"sorvelain.logwindow.x: 30\r\n", "sorvelain.logwindow.w: 500\r\n",
                           "sorvelain.logwindow.maximized: 1\r\n", "sorvelain.productwindow.maximized: 0\r\n"})
    EXPECT_NE(text.find(line), std::string::npos) << line << " in\n" << text;
  TearDown();
  SetUp();
  ASSERT_EQ(Start("", kEmptyScript), 0);
  FrameWindow* log = application_->log_window();
  EXPECT_EQ(tk_IsVisible(log), 1);
  EXPECT_EQ(tk_IsMaximised(log), 1) << "the log window comes back maximised";
  EXPECT_EQ(tk_IsMaximised(application_->product_window()), 0);
  // Restoring brings out the normal place behind the maximised state, which must be the rectangle
  // set before the save.
  pw::ShowWindow(log->window(), pw::SW_RESTORE);
  Rect r;
  tk_GetWindowRect(log, r);
  EXPECT_EQ(r.left, 30);
  EXPECT_EQ(r.top, 40);
  EXPECT_EQ(r.right, 529);
  EXPECT_EQ(r.bottom, 339);
}

}  // namespace
