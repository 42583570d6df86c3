// The file dialog object over a real temporary directory: the chosen path
// with "/", a name in parentheses kept as it is, the directory kept after
// an open, the filter chosen last by name, and a cancelled save.
#include <filesystem>
#include <fstream>

#include "base/sys/proc/sys_process.h"
#include "toolkit/startup/tests/canvas_fixture.h"
#include "platform/dialogs/common_dialogs.h"
#include "platform/controls/controls.h"
#include "toolkit/controls/tk_file_dialog.h"

namespace {

namespace fs = std::filesystem;
namespace in = pw::input;
using tktest::CanvasTest;
using tktest::Narrow;

// Answers file choices from a queue and keeps every question asked.
class FileAnswers : public pw::Answers {
 public:
  // The question is recorded before the queue is looked at, so a question that finds no answer
  // still counts in asked. An empty queue gives result 0 with no text, the same answer the
  // cancelled save test queues by hand.
  pw::Answer Ask(const pw::Question& q) override {
    asked.push_back(q);
    if (queue.empty()) return pw::Answer{0, {}};
    pw::Answer a = queue.front();
    queue.pop_front();
    return a;
  }
  std::deque<pw::Answer> queue;
  std::vector<pw::Question> asked;
};

class FileDialogTest : public CanvasTest {
 protected:
  void SetUp() override {
    CanvasTest::SetUp();
    // The process id in the name keeps test processes that run at the same time out of each
    // other's files. remove_all clears what an earlier run with the same id may have left.
    dir = fs::temp_directory_path() / ("tk-files-" + std::to_string(sys_ProcessId()));
    fs::remove_all(dir);
    fs::create_directories(dir / "docs");
    // The docs directory has to exist by now, because an ofstream creates a file but not the
    // directory above it.
    for (const char* name : {"b.txt", "c.doc", "(scratch)", "docs/d.txt"}) std::ofstream(dir / name) << "x";
    auto a = std::make_unique<FileAnswers>();
    // The raw pointer is taken before the move gives up ownership. A test that installs other
    // answers must not use this pointer afterwards.
    answers = a.get();
    pw::SetAnswers(std::move(a));
  }
  void TearDown() override {
    // The dialog was created on the frame, so it goes before the base class takes its own fixture
    // down.
    dialog.reset();
    fs::remove_all(dir);
    CanvasTest::TearDown();
  }
  FileDialog* Make(int kind, const char* initial, const char* filter, const char* title = "Pick") {
    // The buffer starts with text in it, so the check below proves that creating the dialog
    // cleared it and not that it happened to be zero.
    char result[8] = "stale";
    // The 42 is the detail a completed choice raises, as the logs in the tests show. The new
    // dialog is created before reset destroys the one from an earlier call, so pointers returned
    // earlier are dead after each call.
    dialog.reset(tk_CreateFileDialog(frame, title, kind, initial, result, filter, nullptr, 42, nullptr, nullptr));
    EXPECT_EQ(result[0], 0);
    return dialog.get();
  }
  // Widens byte by byte, which is right only for ASCII; a multi-byte character in the temporary
  // path would not match the dialog's text.
  static std::u16string Wide(const std::string& s) { return std::u16string(s.begin(), s.end()); }

  fs::path dir;
  FileAnswers* answers = nullptr;
  std::unique_ptr<FileDialog> dialog;
};

TEST_F(FileDialogTest, AnOpenReportsThePathAndKeepsItsDirectoryAParenthesisedNameStaysAName) {
  FileDialog* d = Make(TK_FILE_OPEN, nullptr, "Text|*.txt|All|*.*|");
  tk_FileDialogSetDirectory(d, WString(dir.string()));
  tk_FileDialogSetNotifyDetail(d, 7);
  // Both answers are relative. The first is taken against the directory set above, and the second
  // belongs to a run that already starts in docs.
  answers->queue = {pw::Answer{1, u"docs/./d.txt"}, pw::Answer{1, u"../(scratch)"}};

  EXPECT_EQ(d->Show(1), 1);
  // The "./" in the answer is gone: "docs/./d.txt" comes back as the full path ending in
  // "/docs/d.txt".
  EXPECT_EQ(tk_FileDialogGetFileName(d), dir.string() + "/docs/d.txt");
  ASSERT_EQ(answers->asked.size(), 1u);
  EXPECT_EQ(answers->asked[0].kind, pw::AnswerKind::kOpenFile);
  EXPECT_EQ(answers->asked[0].title, u"Pick");
  EXPECT_EQ(answers->asked[0].text, Wide(dir.string()));
  EXPECT_EQ(log.Details(TK_COMMAND), (std::vector<int>{7, 42})) << "the notice first, then the choice";
  // The stored directory ends with a slash, while the question of the next run carries the same
  // directory without one.
  EXPECT_EQ(Narrow(std::u16string(d->initial_directory.View())), dir.string() + "/docs/");

  // The next run starts in the directory of the last open, offering the
  // name chosen last.
  EXPECT_EQ(d->Show(1), 1);
  ASSERT_EQ(answers->asked.size(), 2u);
  EXPECT_EQ(answers->asked[1].text, Wide(dir.string() + "/docs"));
  EXPECT_EQ(answers->asked[1].defaultText, u"d.txt");
  // The parenthesised answer comes back as the bare name, without "../" and without a directory in
  // front, unlike the first one.
  EXPECT_EQ(tk_FileDialogGetFileName(d), "(scratch)");
  EXPECT_EQ(log.Details(TK_COMMAND), (std::vector<int>{7, 42, 7, 42}));

  // Show returns 1 here as well, so the return value cannot tell whether a dialog was asked for;
  // the unchanged number of questions does.
  EXPECT_EQ(d->Show(0), 1);
  EXPECT_EQ(answers->asked.size(), 2u) << "Show(0) does nothing";
}

TEST_F(FileDialogTest, ACancelledSaveEmptiesTheNameAndRaisesNoChoice) {
  FileDialog* d = Make(TK_FILE_SAVE, "keep.txt", nullptr, nullptr);
  tk_FileDialogSetDirectory(d, WString(dir.string()));
  // The initial name can be read before the dialog has been shown, which makes the empty name
  // after the cancel a real change.
  EXPECT_EQ(tk_FileDialogGetFileName(d), "keep.txt");
  answers->queue = {pw::Answer{0, {}}};
  // A cancelled run also returns 1. What marks the cancel is the emptied name and the missing 42
  // in the log.
  EXPECT_EQ(d->Show(1), 1);
  ASSERT_EQ(answers->asked.size(), 1u);
  EXPECT_EQ(answers->asked[0].kind, pw::AnswerKind::kSaveFile);
  EXPECT_EQ(answers->asked[0].defaultText, u"keep.txt");
  EXPECT_EQ(tk_FileDialogGetFileName(d), "");
  // No notify detail was set in this test, so the notice carries 0.
  EXPECT_EQ(log.Details(TK_COMMAND), (std::vector<int>{0})) << "only the notice";

  // A kind that is neither open nor save shows nothing.
  d->kind = 3;
  EXPECT_EQ(d->Show(1), 1);
  EXPECT_EQ(answers->asked.size(), 1u);
}

TEST_F(FileDialogTest, TheFilterNameIsTheDescriptionOfThePairChosenLast) {
  // The filter is a list of description and pattern pairs, split at "|" or ";", and the index
  // counts pairs from 1. For "Text|*.txt|All|*.*|" index 2 skips one pair, two pieces, and lands
  // on "All". Index 0 names no pair and gives an empty name, while a null or empty filter falls
  // back to the built-in description.
  struct Case {
    const char* filter;
    unsigned index;
    const char* name;
  } cases[] = {
      {nullptr, 1, "All Files(*.*)"},
      {"", 1, "All Files(*.*)"},
      {"Text|*.txt|All|*.*|", 1, "Text"},
      {"Text|*.txt|All|*.*|", 2, "All"},
      {"Docs(*.doc);*.doc;Pics;*.png;", 1, "Docs(*.doc)"},
      {"Text|*.txt|All|*.*|", 0, ""},
  };
  for (const Case& c : cases) {
    FileDialog* d = Make(TK_FILE_OPEN, nullptr, c.filter);
    // Writing the index into the record stands in for a user's choice, so no dialog has to be
    // shown.
    d->record.nFilterIndex = c.index;
    // The null filter is replaced for the message, because a null char pointer must not be
    // streamed.
    EXPECT_EQ(tk_FileDialogGetFilterName(d), c.name) << (c.filter ? c.filter : "null") << " " << c.index;
  }
  EXPECT_EQ(tk_FileDialogGetFilterName(nullptr), "");
  EXPECT_EQ(tk_FileDialogGetFileName(nullptr), "");
}

// The dialog shown and driven by keys: the second filter chosen in the
// list is the one the object names afterwards.
TEST_F(FileDialogTest, TheFilterChosenInTheShownDialogIsNamed) {
  // These answers replace the queue from SetUp, so the answers member is not used in this test.
  pw::SetAnswers(std::make_unique<pw::ScriptedAnswers>());
  headless_->SetShowBoxes(true);
  FileDialog* d = Make(TK_FILE_OPEN, nullptr, "Text|*.txt|All|*.*|");
  tk_FileDialogSetDirectory(d, WString(dir.string()));
  std::vector<std::u16string> rows;
  // The steps are queued before Show, because Show returns only when the dialog has closed. This
  // one moves to the filter list with Alt+T and goes down one entry, from "Text" to "All".
  headless_->QueueStep(10, [] {
    in::KeyDown(pw::VK_MENU);
    in::Key('T');
    in::KeyUp(pw::VK_MENU);
    in::Key(pw::VK_DOWN, true);
  });
  // Reading the rows is a step of its own, so it comes after the filter keys. It then goes to the
  // name field with Alt+N, types a name and closes the dialog with Enter.
  headless_->QueueStep(10, [&] {
    pw::HWND list = pw::GetDlgItem(pw::GetActiveWindow(), pw::kFileList);
    for (pw::LRESULT i = 0; i < pw::SendMessageW(list, pw::LB_GETCOUNT, 0, 0); ++i) {
      // LB_GETTEXT is given no buffer size, so a row must fit in 64 units with its terminating
      // zero; the names made in SetUp are far shorter.
      char16_t row[64] = {};
      pw::SendMessageW(list, pw::LB_GETTEXT, static_cast<pw::WPARAM>(i), reinterpret_cast<pw::LPARAM>(row));
      rows.push_back(row);
    }
    in::KeyDown(pw::VK_MENU);
    in::Key('N');
    in::KeyUp(pw::VK_MENU);
    for (char16_t ch : std::u16string(u"c.doc")) in::Text(ch);
    in::Key(pw::VK_RETURN);
  });
  EXPECT_EQ(tk_FileDialogGetFilterName(d), "Text");
  EXPECT_EQ(d->Show(1), 1);
  // The rows "(scratch)" and "c.doc" show that the second filter is active, since "*.txt" would
  // leave b.txt as the one file. The parent comes first, then the directory, then the files by
  // name.
  EXPECT_EQ(rows, (std::vector<std::u16string>{u"../", u"docs/", u"(scratch)", u"b.txt", u"c.doc"}));
  EXPECT_EQ(tk_FileDialogGetFilterName(d), "All");
  EXPECT_EQ(tk_FileDialogGetFileName(d), dir.string() + "/c.doc");
}

}  // namespace
