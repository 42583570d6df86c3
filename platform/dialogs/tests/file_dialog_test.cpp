// The file choosers over a real directory: answered headless, and shown
// as a dialog driven by keys (listing order, filters, typed names,
// directories, the checks of existing and missing files).
#include <filesystem>
#include <fstream>

#include "base/sys/sys_path.h"
#include "base/sys/proc/sys_process.h"
#include "platform/dialogs/common_dialogs.h"
#include "platform/controls/controls.h"
#include "platform/controls/dialog.h"
#include "platform/core/tests/platform_fixture.h"

namespace pw::testing {
namespace {

namespace fs = std::filesystem;

// Drives the open and save choosers against a scratch directory that is built afresh for each
// test. Record fills a request whose pointers lead into the fixture's own buffers, so the results
// are read from file_ and title_ after the call. Headless tests queue an answer before calling;
// shown tests queue steps that press keys while the chooser's modal loop is running. Either way
// the queue must be filled first, since the call does not return until the chooser ends.
class FileDialogTest : public FixedFontTest {
 protected:
  void SetUp() override {
    FixedFontTest::SetUp();
    // The returned former setting is kept so that TearDown can put it back.
    wasUtf8_ = sys_SetNamesUtf8(true);
    // The process id keeps test programs running at the same time apart; a leftover directory
    // under the same id is cleared next.
    dir_ = fs::temp_directory_path() / ("pw-files-" + std::to_string(sys_ProcessId()));
    fs::remove_all(dir_);
    // The mixed case shows whether sorting ignores it: by character code zdir would still follow
    // Adir, but the files below add b.txt and A.txt, created out of order.
    fs::create_directories(dir_ / "zdir");
    fs::create_directories(dir_ / "Adir");
    for (const char* name : {"b.txt", "A.txt", "c.doc", "\xC3\xA9t\xC3\xA9.txt"}) std::ofstream(dir_ / name) << "x";
    dirText_ = Wide(dir_.string());
  }
  void TearDown() override {
    fs::remove_all(dir_);
    sys_SetNamesUtf8(wasUtf8_);
    FixedFontTest::TearDown();
  }
  // Widens byte by byte, which is right for ASCII only, so the temporary directory's path must be
  // ASCII too.
  static std::u16string Wide(const std::string& ascii) { return std::u16string(ascii.begin(), ascii.end()); }
  OPENFILENAMEW Record(DWORD flags = OFN_HIDEREADONLY | OFN_NOCHANGEDIR) {
    OPENFILENAMEW ofn;
    // The list ends with two zeros: the one written last and the literal's own terminator.
    ofn.lpstrFilter = u"Text\0*.txt\0All\0*.*\0";
    ofn.nFilterIndex = 1;
    ofn.lpstrFile = file_;
    ofn.nMaxFile = 256;
    ofn.lpstrFileTitle = title_;
    ofn.nMaxFileTitle = 256;
    ofn.lpstrInitialDir = dirText_.c_str();
    ofn.Flags = flags;
    // The buffer is shared by all records of a test, so a name left by an earlier call is wiped
    // here.
    file_[0] = 0;
    return ofn;
  }
  static void Type(std::u16string_view text) {
    for (char16_t c : text) input::Text(c);
  }
  // Reads the file list as the user sees it, in order; a row must fit 63 characters and its
  // terminator.
  static std::vector<std::u16string> Rows(HWND dialog) {
    std::vector<std::u16string> out;
    HWND list = GetDlgItem(dialog, kFileList);
    for (LRESULT i = 0; i < SendMessageW(list, LB_GETCOUNT, 0, 0); ++i) {
      char16_t row[64];
      SendMessageW(list, LB_GETTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(row));
      out.push_back(row);
    }
    return out;
  }

  fs::path dir_;
  std::u16string dirText_;
  char16_t file_[256] = {};
  char16_t title_[256] = {};
  bool wasUtf8_ = false;
};

TEST_F(FileDialogTest, HeadlessTheAnswersChooseAndTheRecordIsFilled) {
  // The answer is relative and has a detour, so the expected path shows that it is resolved
  // against the initial directory and tidied.
  GetScriptedAnswers()->Queue(AnswerKind::kOpenFile, Answer{1, u"Adir/../b.txt"}, u"Open");
  OPENFILENAMEW ofn = Record();
  ASSERT_TRUE(GetOpenFileNameW(&ofn));
  std::u16string want = dirText_ + u"/b.txt";
  EXPECT_EQ(std::u16string(file_), want);
  EXPECT_EQ(ofn.nFileOffset, dirText_.size() + 1);
  // The offset points at the first letter of "txt", just past the dot.
  EXPECT_EQ(ofn.nFileExtension, want.size() - 3);
  EXPECT_EQ(std::u16string(title_), u"b.txt");
  EXPECT_EQ(CommDlgExtendedError(), 0u);

  GetScriptedAnswers()->Queue(AnswerKind::kSaveFile, Answer{0, u""});
  ofn = Record();
  EXPECT_FALSE(GetSaveFileNameW(&ofn));
  EXPECT_EQ(CommDlgExtendedError(), 0u) << "a cancel is no error";

  GetScriptedAnswers()->Queue(AnswerKind::kOpenFile, Answer{1, u"/a/rather/long/name.txt"});
  ofn = Record();
  ofn.nMaxFile = 8;
  EXPECT_FALSE(GetOpenFileNameW(&ofn));
  EXPECT_EQ(CommDlgExtendedError(), FNERR_BUFFERTOOSMALL);
  // The path has 23 characters and needs one more for the terminator; the size is returned in the
  // first element of the buffer.
  EXPECT_EQ(file_[0], 24) << "the size it needs";

  ofn = Record();
  ofn.lStructSize = 12;
  EXPECT_FALSE(GetOpenFileNameW(&ofn));
  EXPECT_EQ(CommDlgExtendedError(), CDERR_STRUCTSIZE);
}

TEST_F(FileDialogTest, ShownItListsDirectoriesFirstFiltersAndTakesATypedName) {
  headless_->SetShowBoxes(true);
  std::vector<std::u16string> first, all, inside;
  std::u16string shownDir;
  // Each step runs inside the modal loop of the call below, and takes whichever window is active
  // by then.
  headless_->QueueStep(10, [&] {
    HWND d = GetActiveWindow();
    first = Rows(d);
    char16_t text[300];
    GetDlgItemTextW(d, kFileDirectory, text, 300);
    shownDir = text;
    input::KeyDown(VK_MENU);
    input::Key('T');  // "Files of &type": the filter list
    input::KeyUp(VK_MENU);
    // Moves from the first filter to the second, which is why nFilterIndex is expected to come
    // back as 2.
    input::Key(VK_DOWN, true);
  });
  headless_->QueueStep(10, [&] {
    all = Rows(GetActiveWindow());
    input::KeyDown(VK_MENU);
    input::Key('N');  // "File &name"
    input::KeyUp(VK_MENU);
    // Typing a directory's name enters it and leaves the chooser open, so the next step sees
    // zdir's listing.
    Type(u"zdir");
    input::Key(VK_RETURN);
  });
  headless_->QueueStep(10, [&] {
    inside = Rows(GetActiveWindow());
    Type(u"../\u00e9t\u00e9.txt");
    input::Key(VK_RETURN);
  });
  OPENFILENAMEW ofn = Record(OFN_FILEMUSTEXIST);
  ASSERT_TRUE(GetOpenFileNameW(&ofn));
  EXPECT_EQ(shownDir, dirText_);
  // The pattern *.txt hides c.doc but leaves directories alone.
  EXPECT_EQ(first, (std::vector<std::u16string>{u"../", u"Adir/", u"zdir/", u"A.txt", u"b.txt", u"\u00e9t\u00e9.txt"}));
  EXPECT_EQ(all, (std::vector<std::u16string>{u"../", u"Adir/", u"zdir/", u"A.txt", u"b.txt", u"c.doc",
                                               u"\u00e9t\u00e9.txt"}));
  // The directory zdir is empty, so only the way up is listed.
  EXPECT_EQ(inside, (std::vector<std::u16string>{u"../"}));
  EXPECT_EQ(std::u16string(file_), dirText_ + u"/\u00e9t\u00e9.txt") << "the name as it is on disk";
  EXPECT_EQ(ofn.nFilterIndex, 2u);
}

TEST_F(FileDialogTest, MissingAndExistingFilesAreCheckedBeforeTheDialogEnds) {
  headless_->SetShowBoxes(true);
  std::vector<std::u16string> boxes;
  auto noteBox = [&] {
    char16_t title[64];
    GetWindowTextW(GetActiveWindow(), title, 64);
    boxes.push_back(title);
  };
  headless_->QueueStep(10, [] {
    Type(u"nothing.txt");
    input::Key(VK_RETURN);
  });
  headless_->QueueStep(10, [&] {
    noteBox();  // "File not found": OK goes back to the chooser
    input::Key(VK_RETURN);
  });
  // Back in the chooser, Escape cancels it; the call then fails without an error code.
  headless_->QueueStep(10, [] { input::Key(VK_ESCAPE); });
  OPENFILENAMEW ofn = Record(OFN_FILEMUSTEXIST);
  EXPECT_FALSE(GetOpenFileNameW(&ofn));
  EXPECT_EQ(CommDlgExtendedError(), 0u);

  headless_->QueueStep(10, [] {
    Type(u"b.txt");
    input::Key(VK_RETURN);
  });
  headless_->QueueStep(10, [&] {
    noteBox();  // "already exists": No keeps the chooser open
    input::Text(u'n');
  });
  headless_->QueueStep(10, [] {
    // The refused name is still in the field, and five backspaces remove the five characters of
    // "b.txt".
    for (int i = 0; i < 5; ++i) input::Key(VK_BACK);
    Type(u"fresh");
    input::Key(VK_RETURN);
  });
  ofn = Record(OFN_OVERWRITEPROMPT);
  ofn.lpstrDefExt = u"txt";
  ASSERT_TRUE(GetSaveFileNameW(&ofn));
  EXPECT_EQ(std::u16string(file_), dirText_ + u"/fresh.txt") << "the default extension added";
  // Each message box carries its chooser's title, and exactly one was noted in each call.
  EXPECT_EQ(boxes, (std::vector<std::u16string>{u"Open", u"Save As"}));
}

}  // namespace
}  // namespace pw::testing
