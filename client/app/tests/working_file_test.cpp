// The shipped start script on a fresh demo database, the whole client in
// this process on the headless window layer: what a drop or a menu command
// does with a working file that holds more than its stored copy, or that
// is gone.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "base/sys/sys_env.h"
#include "base/sys/sys_state.h"
#include "base/sys/tests/tool_run.h"
#include "client/app/gui_application.h"
#include "client/app/tests/running_client_fixture.h"
#include "client/items/item_kinds.h"
#include "client/items/tree_item.h"
#include "client/views/product_view.h"
#include "client/views/view_coordinator.h"
#include "platform/core/input.h"
#include "platform/core/window.h"
#include "toolkit/frames/tk_frame.h"

namespace {

using tooltest::ReadFile;
using tooltest::WriteFile;

class WorkingFileTest : public clientrun::RunningClientTest {
 protected:
  void SetUp() override {
    RunningClientTest::SetUp();
    demo_ = tree_.Path("demo");
    const auto made = tooltest::RunTool(std::string(KV_SOURCE_DIR) + "/scripts/make-demo-db", {demo_},
                                        {std::string("KIVRASTO_PROGRAM=") + KV_KIVRASTO, "PATH=/usr/bin:/bin"},
                                        tree_.Root(), 120);
    ASSERT_EQ(made.exit_code, 0) << made.out << made.err;
    saved_.emplace_back("KIVRASTO_ROOT", std::getenv("KIVRASTO_ROOT") != nullptr ? std::getenv("KIVRASTO_ROOT") : "");
    env_Set("CILBASE", demo_ + "/cilbase.cil");
    env_Set("KIVRASTO_ROOT", demo_);
    sys_ResetForTests();
    script_ = ReadFile(std::string(KV_SOURCE_DIR) + "/svx/sorvelain.svx");
    work_ = demo_ + "/docs/manual/wmanual/";
  }

  static ProductViewController& Products(ClientProgram& program) {
    return *program.application().coordinator()->coordinator().product_view();
  }
  static TreeItem* Manual(ClientProgram& p) {
    for (TreeItem* item = Products(p).root(); item != nullptr; item = item->next())
      if (item->IsKind(KIND_ANY_PRODUCT) && item->GetText(SLOT_PRODUCT) == "manual") return item;
    return nullptr;
  }
  static TreeItem* Document(ClientProgram& p, const std::string& name) {
    TreeItem* manual = Manual(p);
    for (TreeItem* item = manual != nullptr ? manual->children() : nullptr; item != nullptr; item = item->next())
      if (item->IsKind(KIND_DOCUMENT) && item->GetText(SLOT_DOCUMENT) == name) return item;
    return nullptr;
  }
  static void Center(ClientProgram& p, TreeItem* item, int& x, int& y) {
    ASSERT_NE(item, nullptr);
    const Rect box = item->WindowOuter(Products(p).scroll());
    x = (box.left + box.right) / 2;
    y = (box.top + box.bottom) / 2;
  }
  static void Click(ClientProgram& p, TreeItem* item, int count) {
    int x = 0, y = 0;
    Center(p, item, x, y);
    if (count == 2) Products(p).DoubleClick(x, y);
    else Products(p).Click(x, y);
  }
  static void Select(ClientProgram& p, const std::string& name) {
    TreeItem* document = Document(p, name);
    ASSERT_NE(document, nullptr) << name;
    Click(p, document, 1);
  }
  // A file of the text dropped on the document; the drop's answer.
  int DropOn(ClientProgram& p, const std::string& document, const std::string& file, const std::string& text) {
    WriteFile(file, text);
    int x = 0, y = 0;
    Center(p, Document(p, document), x, y);
    return Products(p).DropFile(file, std::filesystem::path(file).filename().string(), x, y);
  }
  // A command of the console program on the demo database.
  void Console(const std::vector<std::string>& words) {
    const auto run = tooltest::RunTool(KV_KIVRASTO, words,
                                       {"CILBASE=" + demo_ + "/cilbase.cil", "KIVRASTO_ROOT=" + demo_, "PATH=/usr/bin:/bin"},
                                       demo_, 60);
    ASSERT_EQ(run.exit_code, 0) << run.out << run.err;
  }
  // A step after one that should have asked nothing: a question it asked
  // all the same is a failure, answered No so that the run goes on.
  static void NoQuestion(ClientProgram& p) {
    if (pw::GetActiveWindow() == p.application().product_window()->window()) return;
    ADD_FAILURE() << "a question was asked: " << Footer(p);
    pw::input::Key('N');
  }
  static std::string Footer(ClientProgram& p) {
    return p.application().product_window()->footer()->text(0).ToLatin1();
  }
  // The text of the question that waits for an answer now ("" when none
  // is asked).
  static std::string Question(ClientProgram& p) {
    const pw::HWND box = pw::GetActiveWindow();
    if (box == p.application().product_window()->window()) return "";
    char16_t text[1024] = {};
    for (pw::HWND child = pw::GetWindow(box, pw::GW_CHILD); child != nullptr;
         child = pw::GetWindow(child, pw::GW_HWNDNEXT)) {
      char16_t kind[16] = {};
      pw::GetClassNameW(child, kind, 16);
      if (std::u16string_view(kind) == u"static" && pw::GetWindowTextW(child, text, 1024) > 0) break;
    }
    std::string latin1;
    for (const char16_t* c = text; *c != 0; ++c) latin1.push_back(static_cast<char>(*c));
    return latin1;
  }
  bool Working(ClientProgram& p, const std::string& name) {
    TreeItem* document = Document(p, name);
    return document != nullptr && document->Has(ITEM_WORKING);
  }

  std::string demo_;
  std::string script_;
  std::string work_;
};

// The demo's manual w has intro.txt in work, its working file as r2 stored
// it, and install.txt released.
TEST_F(WorkingFileTest, ADropOnAChangedWorkingFileAsksAndKeepsEveryOldTextInABackupOfItsOwn) {
  const std::string install = work_ + "install.txt";
  const std::string edited = "The install, edited in work.\r\n";
  const std::string first = tree_.Path("first.txt"), second = tree_.Path("second.txt"), third = tree_.Path("third.txt");
  int answer = 1;
  RunClient(script_,
            {
                [&](ClientProgram& p) { Click(p, Manual(p), 2); },
                // A working file as stored takes a drop without a question.
                [&](ClientProgram& p) {
                  EXPECT_EQ(DropOn(p, "intro.txt", first, "Dropped on intro.\r\n"), 0);
                  EXPECT_EQ(ReadFile(work_ + "intro.txt"), "Dropped on intro.\r\n");
                  EXPECT_FALSE(std::filesystem::exists(work_ + "intro.BAK"));
                  EXPECT_EQ(Footer(p), "Copied " + first + " onto (manual;w)intro.txt;3");
                  Select(p, "install.txt");
                  Call(p, "ProductView.OnUpdate");
                  ASSERT_TRUE(std::filesystem::exists(install));
                  WriteFile(install, edited);
                },
                // Changed: the drop asks; Yes keeps the edited text.
                [&](ClientProgram& p) { answer = DropOn(p, "install.txt", first, "The first drop.\r\n"); },
                [&](ClientProgram&) { pw::input::Key('Y'); },
                [&](ClientProgram& p) {
                  EXPECT_EQ(answer, 0);
                  EXPECT_EQ(ReadFile(install), "The first drop.\r\n");
                  EXPECT_EQ(ReadFile(work_ + "install.BAK"), edited);
                  EXPECT_EQ(Footer(p), "Copied " + first + " onto (manual;w)install.txt;2; its working file is kept as " +
                                           work_ + "install.BAK");
                },
                // A second drop asks again and leaves the first backup alone.
                [&](ClientProgram& p) { answer = DropOn(p, "install.txt", second, "The second drop.\r\n"); },
                [&](ClientProgram&) { pw::input::Key('Y'); },
                [&](ClientProgram& p) {
                  EXPECT_EQ(answer, 0);
                  EXPECT_EQ(ReadFile(install), "The second drop.\r\n");
                  EXPECT_EQ(ReadFile(work_ + "install.BAK"), edited);
                  EXPECT_EQ(ReadFile(work_ + "install.1.BAK"), "The first drop.\r\n");
                  EXPECT_EQ(Footer(p), "Copied " + second + " onto (manual;w)install.txt;2; its working file is kept as " +
                                           work_ + "install.1.BAK");
                },
                // No: nothing is replaced or kept, and the drop is not taken.
                [&](ClientProgram& p) { answer = DropOn(p, "install.txt", third, "The third drop.\r\n"); },
                [&](ClientProgram&) { pw::input::Key('N'); },
                [&](ClientProgram& p) {
                  EXPECT_NE(answer, 0);
                  EXPECT_EQ(ReadFile(install), "The second drop.\r\n");
                  EXPECT_FALSE(std::filesystem::exists(work_ + "install.2.BAK"));
                  EXPECT_TRUE(Working(p, "install.txt"));
                  // The drop's end leaves the script's reason in the footer,
                  // and the log ends on it too.
                  Products(p).DropEnded();
                  const std::string kept = "Not copied onto (manual;w)install.txt;2: its changed working file stays as it is";
                  EXPECT_EQ(Footer(p), kept);
                  const std::vector<std::string> log = LogLines(p);
                  ASSERT_FALSE(log.empty());
                  EXPECT_EQ(log.back(), kept);
                },
            });
}

// A document a drop made and nobody released has no stored copy: its
// working file is all there is. A drop on it asks, and says so.
TEST_F(WorkingFileTest, ADropOnADocumentNeverStoredAsksSayingItHasNoStoredCopy) {
  const std::string made = tree_.Path("notes.txt"), second = tree_.Path("second.txt");
  const std::string working = work_ + "notes.txt";
  int answer = 1;
  RunClient(script_,
            {
                [&](ClientProgram& p) { Click(p, Manual(p), 2); },
                [&](ClientProgram& p) {
                  WriteFile(made, "Notes made by a drop.\r\n");
                  int x = 0, y = 0;
                  Center(p, Manual(p), x, y);
                  ASSERT_EQ(Products(p).DropFile(made, "notes.txt", x, y), 0) << Footer(p);
                  ASSERT_EQ(ReadFile(working), "Notes made by a drop.\r\n");
                },
                [&](ClientProgram& p) { answer = DropOn(p, "notes.txt", second, "The second drop.\r\n"); },
                [&](ClientProgram& p) {
                  const std::string asked = Question(p);
                  EXPECT_NE(asked.find("(manual;w)notes.txt;1 has no stored copy"), std::string::npos) << asked;
                  EXPECT_EQ(asked.find("changed"), std::string::npos) << asked;
                  pw::input::Key('N');
                },
                [&](ClientProgram& p) {
                  EXPECT_NE(answer, 0);
                  EXPECT_EQ(ReadFile(working), "Notes made by a drop.\r\n");
                  EXPECT_EQ(Footer(p), "Not copied onto (manual;w)notes.txt;1: its working file, which has no stored "
                                       "copy, stays as it is");
                },
            });
}

// A drop on a released document takes it into work first: the footer names
// the document as the view shows it then, and a working file the update
// found in its way stays named there, and in the log, with its backup.
TEST_F(WorkingFileTest, ADropOnAReleasedDocumentNamesItsNewNumberAndTheBackupTheUpdateKept) {
  const std::string install = work_ + "install.txt", dropped = tree_.Path("dropped.txt");
  RunClient(script_,
            {
                [&](ClientProgram& p) {
                  Click(p, Manual(p), 2);
                  WriteFile(install, "Left over from earlier work.\r\n");
                },
                [&](ClientProgram& p) {
                  EXPECT_EQ(DropOn(p, "install.txt", dropped, "Dropped on install.\r\n"), 0);
                  EXPECT_EQ(ReadFile(install), "Dropped on install.\r\n");
                  EXPECT_EQ(ReadFile(work_ + "install.BAK"), "Left over from earlier work.\r\n");
                  const std::string said = "Copied " + dropped +
                                           " onto (manual;w)install.txt;2; update document: a working file was there "
                                           "already: kept as " + work_ + "install.BAK";
                  EXPECT_EQ(Footer(p), said);
                  const std::vector<std::string> log = LogLines(p);
                  ASSERT_FALSE(log.empty());
                  EXPECT_EQ(log.back(), said);
                },
            });
}

TEST_F(WorkingFileTest, UnUpdateKeepsEachChangedTextAndEndsTheWorkOfADocumentWhoseFileIsGone) {
  const std::string intro = work_ + "intro.txt";
  RunClient(script_,
            {
                [&](ClientProgram& p) { Click(p, Manual(p), 2); },
                // Nothing selected: each command says so.
                [&](ClientProgram& p) {
                  Products(p).DeselectAll();
                  for (const char* command : {"Open", "Edit", "Update", "UnUpdate"}) {
                    Call(p, (std::string("ProductView.On") + command).c_str());
                    EXPECT_EQ(Footer(p), std::string(command) + ": no document is selected");
                  }
                  Call(p, "ProductView.OnReleaseProduct");
                  EXPECT_EQ(Footer(p), "Release: no product is selected");
                  Select(p, "intro.txt");
                  WriteFile(intro, "The first change.\r\n");
                },
                [&](ClientProgram& p) { Call(p, "ProductView.OnUnUpdate"); },
                [&](ClientProgram&) { pw::input::Key('Y'); },
                [&](ClientProgram& p) {
                  EXPECT_EQ(ReadFile(work_ + "intro.BAK"), "The first change.\r\n");
                  EXPECT_FALSE(Working(p, "intro.txt"));
                  Select(p, "intro.txt");
                  Call(p, "ProductView.OnUpdate");
                  EXPECT_TRUE(Working(p, "intro.txt"));
                  WriteFile(intro, "The second change.\r\n");
                  Select(p, "intro.txt");
                },
                // The second UnUpdate keeps its text beside the first.
                [&](ClientProgram& p) { Call(p, "ProductView.OnUnUpdate"); },
                [&](ClientProgram&) { pw::input::Key('Y'); },
                [&](ClientProgram& p) {
                  const std::string kept = work_ + "intro.1.BAK";
                  EXPECT_EQ(Footer(p), "Unupdated (manual;w)intro.txt;2; its working file is kept as " + kept);
                  EXPECT_EQ(ReadFile(kept), "The second change.\r\n");
                  EXPECT_EQ(ReadFile(work_ + "intro.BAK"), "The first change.\r\n");
                  // The update after it finds the old working file in the way
                  // and keeps it too, without writing over a backup.
                  Select(p, "intro.txt");
                  Call(p, "ProductView.OnUpdate");
                  EXPECT_TRUE(Working(p, "intro.txt"));
                  EXPECT_EQ(ReadFile(work_ + "intro.BAK"), "The first change.\r\n");
                  EXPECT_EQ(ReadFile(kept), "The second change.\r\n");
                },
                // The working file removed: UnUpdate asks whether the work ends.
                [&](ClientProgram& p) {
                  std::filesystem::remove(intro);
                  Select(p, "intro.txt");
                  Call(p, "ProductView.OnUnUpdate");
                },
                [&](ClientProgram&) { pw::input::Key('N'); },
                [&](ClientProgram& p) {
                  EXPECT_EQ(Footer(p), "Not unupdated: (manual;w)intro.txt;3; its working file is gone");
                  EXPECT_TRUE(Working(p, "intro.txt"));
                  Select(p, "intro.txt");
                  Call(p, "ProductView.OnUnUpdate");
                },
                [&](ClientProgram&) { pw::input::Key('Y'); },
                [&](ClientProgram& p) {
                  EXPECT_EQ(Footer(p), "Unupdated (manual;w)intro.txt;2; its working file was gone");
                  ASSERT_NE(Document(p, "intro.txt"), nullptr);
                  EXPECT_FALSE(Working(p, "intro.txt"));
                },
            });
}

// faq.txt released on its own eight times (2 to 9) and taken into work
// again as 10: its working file was made from the single release 9, which
// no version holds any more. While it holds that release, a drop and
// UnUpdate replace it without a question; once it holds something else
// they ask.
TEST_F(WorkingFileTest, AWorkingFileIsComparedWithTheSingleReleaseItWasMadeFrom) {
  const std::string faq = work_ + "faq.txt";
  for (int single = 2; single <= 9; ++single) {
    Console({"update", "document", "(manual;w)faq.txt"});
    WriteFile(faq, "The faq, release " + std::to_string(single) + ".\r\n");
    Console({"release", "document", "(manual;w)faq.txt"});
  }
  Console({"update", "document", "(manual;w)faq.txt"});
  ASSERT_EQ(ReadFile(faq), "The faq, release 9.\r\n");
  const std::string first = tree_.Path("first.txt"), second = tree_.Path("second.txt");
  int answer = 1;
  RunClient(script_,
            {
                [&](ClientProgram& p) { Click(p, Manual(p), 2); },
                [&](ClientProgram& p) { answer = DropOn(p, "faq.txt", first, "Dropped on the faq.\r\n"); },
                NoQuestion,
                [&](ClientProgram& p) {
                  EXPECT_EQ(answer, 0);
                  EXPECT_EQ(ReadFile(faq), "Dropped on the faq.\r\n");
                  EXPECT_FALSE(std::filesystem::exists(work_ + "faq.BAK"));
                  EXPECT_EQ(Footer(p), "Copied " + first + " onto (manual;w)faq.txt;10");
                },
                // It holds the drop now: the next drop asks.
                [&](ClientProgram& p) { answer = DropOn(p, "faq.txt", second, "The second drop.\r\n"); },
                [&](ClientProgram&) { pw::input::Key('N'); },
                [&](ClientProgram& p) {
                  EXPECT_NE(answer, 0);
                  EXPECT_EQ(ReadFile(faq), "Dropped on the faq.\r\n");
                  Select(p, "faq.txt");
                  Call(p, "ProductView.OnUnUpdate");
                },
                // UnUpdate asks too, and goes back to the release 9.
                [&](ClientProgram&) { pw::input::Key('Y'); },
                [&](ClientProgram& p) {
                  EXPECT_EQ(Footer(p), "Unupdated (manual;w)faq.txt;9; its working file is kept as " + work_ + "faq.BAK");
                  EXPECT_EQ(ReadFile(work_ + "faq.BAK"), "Dropped on the faq.\r\n");
                  std::filesystem::remove(faq);
                  Select(p, "faq.txt");
                  Call(p, "ProductView.OnUpdate");
                  ASSERT_EQ(ReadFile(faq), "The faq, release 9.\r\n");
                  // As the update made it: no question, and no backup.
                  Select(p, "faq.txt");
                },
                [&](ClientProgram& p) { Call(p, "ProductView.OnUnUpdate"); },
                NoQuestion,
                [&](ClientProgram& p) {
                  EXPECT_EQ(Footer(p), "Unupdated (manual;w)faq.txt;9");
                  EXPECT_FALSE(Working(p, "faq.txt"));
                  EXPECT_FALSE(std::filesystem::exists(work_ + "faq.1.BAK"));
                },
            });
}

}  // namespace
