// The script's UI object tree: paths, creation through the parent's kind,
// refusals, removal with refill, the row layout, lists, radio groups and
// the dialog objects, on a headless frame.
#include <gtest/gtest.h>

#include "base/text/message.h"
#include "platform/core/answers.h"
#include "platform/controls/controls.h"
#include "platform/controls/menu.h"
#include "platform/core/message.h"
#include "platform/core/window.h"
#include "toolkit/startup/tests/tk_fixture.h"
#include "toolkit/frames/tk_frame.h"
#include "toolkit/controls/tk_combos.h"
#include "toolkit/controls/tk_lists.h"
#include "toolkit/frames/tk_menu.h"
#include "toolkit/controls/tk_wrappers.h"
#include "toolkit/ui/ui_context.h"
#include "toolkit/ui/ui_kinds.h"

namespace {

// Collects the reported texts in order. Each is copied into a string, since the view need not
// outlive the call.
class Reports : public ReportCatcher {
 public:
  void Catch(std::string_view text, int) override { lines.emplace_back(text); }
  std::vector<std::string> lines;
};

class UiContextTest : public tktest::ToolkitTest {
 protected:
  void SetUp() override {
    ToolkitTest::SetUp();
    frame_ = tk_CreateMainFrame(Rect{0, 0, 399, 299}, WString("Main"), 0, 0);
    ASSERT_NE(frame_, nullptr);
    ui_ = std::make_unique<UiContext>(frame_);
    // After the fixture's reset of the message state.
    catcher_ = std::make_unique<CatcherScope>(&reports_);
  }
  // The catcher goes first, as it points to reports_ and must not stay installed past it. The
  // object tree goes before the frame it was built on.
  void TearDown() override {
    catcher_.reset();
    ui_.reset();
    tk_DestroyFrame(frame_);
    ToolkitTest::TearDown();
  }
  // For paths that exist and have a widget only: nothing is checked for null on the way.
  ToolkitWindow* Control(std::string_view path) { return ui_->Find(path)->widget()->control(); }
  // The edges are inclusive, so the tests get a width as right - left + 1.
  Rect ViewRect(std::string_view path) {
    Rect r;
    tk_GetViewRect(Control(path), r);
    return r;
  }
  // Asks the native list box and not the object tree, so that a test can compare the two.
  int ListCount(std::string_view path) {
    return static_cast<int>(pw::SendMessageW(Control(path)->window(), pw::LB_GETCOUNT, 0, 0));
  }

  FrameWindow* frame_ = nullptr;
  std::unique_ptr<UiContext> ui_;
  Reports reports_;
  std::unique_ptr<CatcherScope> catcher_;
};

TEST_F(UiContextTest, PathsResolveAgainstTheCurrentPath) {
  // The steps build on each other, each starting from the path the one before left. At the root ..
  // stays there, and an empty change keeps the path. An escaped slash belongs to the name, so one
  // .. from the path ending in c leaves the whole escaped name, and the next reaches the root.
  struct Step {
    const char* change;
    const char* current;
  } steps[] = {
      {"/a/b", "/a/b"}, {"..", "/a"}, {"..", "/"}, {"..", "/"}, {"x", "/x"}, {"/p", "/p"}, {"x", "/p/x"},
      {"", "/p/x"},     {"/a\\/b/c", "/a\\/b/c"}, {"..", "/a\\/b"}, {"..", "/"},
  };
  for (const Step& step : steps) {
    EXPECT_EQ(ui_->ChangePath(step.change), 1);
    EXPECT_EQ(ui_->current_path(), step.current) << "after cd " << step.change;
  }
  std::string out;
  ui_->ChangePath("/p");
  ui_->ResolvePath("..", out);
  EXPECT_EQ(out, "/");
  // Empty parts between slashes are dropped. The escaped slash does not split and keeps its
  // backslash, and a lone backslash at the end stays in the name.
  EXPECT_EQ(ui_SplitPath("//a/\\/b\\"), (std::vector<std::string>{"a", "\\/b\\"}));
}

TEST_F(UiContextTest, NamesIgnoreCaseEscapesStayInTheNameAndTheTabPartOnlyInTheLabel) {
  ASSERT_EQ(ui_->CreateMenu("/file", "", 1), 1);
  EXPECT_EQ(ui_->CreateMenu("/File", "", 2), 0);
  EXPECT_EQ(reports_.lines, std::vector<std::string>{"menu: /File already exist"});
  // The parent was created as /file and is found as /File. The name ends before the TAB, so the
  // node answers to open alone.
  ASSERT_EQ(ui_->CreateButton("/File/Open\tCtrl+O", "", 3), 1);
  ASSERT_EQ(ui_->CreateButton("/File/a\\/b", "", 4), 1);
  EXPECT_EQ(ui_->Exists("/FILE/open"), 1);
  EXPECT_EQ(ui_->Exists("/file/A\\/B"), 1);
  EXPECT_EQ(ui_->Exists("/file/a"), 0);
  auto* menu = static_cast<PopupMenu*>(Control("/file"));
  char16_t text[64] = {};
  pw::GetMenuStringW(menu->native(), 0, text, 64, pw::MF_BYPOSITION);
  // Searched for and not compared whole, so that the rest of the label does not matter here.
  EXPECT_NE(std::u16string(text).find(u"\tCtrl+O"), std::u16string::npos) << "the TAB part stays in the label";
  pw::GetMenuStringW(menu->native(), 1, text, 64, pw::MF_BYPOSITION);
  EXPECT_NE(std::u16string(text).find(u"/"), std::u16string::npos) << "the label reads a/b";
}

TEST_F(UiContextTest, RefusedOrParentlessCreationsLeaveNoNode) {
  ASSERT_EQ(ui_->CreatePanel("/P", "Panel", 1), 1);
  ASSERT_EQ(ui_->CreateStatic("/P/s", "", 2), 1);
  ASSERT_EQ(ui_->CreateDialog("/P/open", "Open...", "", "filepanel-open", 3, 0), 1);
  // A static and a dialog take no button, and a panel takes no tab item: each of these is refused
  // with a report. The missing parent and the unknown dialog kind return 0 without one, which the
  // exact list of four lines below proves.
  EXPECT_EQ(ui_->CreateButton("/P/s/b", "", 4), 0);
  EXPECT_EQ(ui_->CreateTabItem("/P/t", "", 5), 0);
  EXPECT_EQ(ui_->CreateButton("/P/open/x", "", 6), 0);
  EXPECT_EQ(ui_->CreateButton("/nope/x", "", 7), 0);
  EXPECT_EQ(ui_->CreateDialog("/P/d", "", "", "filepanel-unknown", 8, 0), 0);
  EXPECT_EQ(ui_->SetEnable("/P/none", 0), 0);
  EXPECT_EQ(reports_.lines, (std::vector<std::string>{"create button: Illegal in static",
                                                      "create tabitem: Illegal in panel",
                                                      "create button: Illegal in dialog",
                                                      "Set Enable: /P/none does not exist"}));
  // /nope is in the list because a missing parent must not be created on the way to its child.
  for (const char* path : {"/P/s/b", "/P/t", "/P/open/x", "/nope", "/P/d"}) EXPECT_EQ(ui_->Exists(path), 0) << path;
}

TEST_F(UiContextTest, RemovingTheRootDeletesEverythingAndANewRootFollows) {
  ASSERT_EQ(ui_->CreateMenu("/Edit", "", 1), 1);
  ASSERT_EQ(ui_->CreateButton("/Edit/Copy", "", 2), 1);
  // Puts the node among members(). Removing the node must take it out there as well, or the list
  // would keep a pointer to a deleted object.
  ui_->Register(ui_->Find("/Edit/Copy"));
  EXPECT_EQ(ui_->Remove("/Edit/Copy"), 1);
  EXPECT_TRUE(ui_->members().empty());
  EXPECT_EQ(ui_->Remove("/Edit/Copy"), 0);
  EXPECT_EQ(ui_->Remove("/"), 1);
  EXPECT_EQ(ui_->root(), nullptr);
  EXPECT_EQ(ui_->Exists("/Edit"), 0);
  // With no root left, the creation has to make one before it can add the menu.
  EXPECT_EQ(ui_->CreateMenu("/Edit", "", 1), 1);
  EXPECT_NE(ui_->root(), nullptr);
}

TEST_F(UiContextTest, AButtonRowIsSpreadEvenlyOnceAndALoneButtonIsCentred) {
  ASSERT_EQ(ui_->CreatePanel("/P", "Panel", 1), 1);
  for (const char* path : {"/P/a", "/P/bb", "/P/cccc"}) ASSERT_EQ(ui_->CreateButton(path, "", 2), 1);
  auto* panel = static_cast<UiContainer*>(ui_->Find("/P"));
  EXPECT_EQ(ui_->IsAdjusted("/P"), 0);
  ASSERT_EQ(ui_->Adjust("/P"), 1);
  // The second call finds the row adjusted and does nothing, so layouts() stays at 1.
  ASSERT_EQ(ui_->Adjust("/P"), 1);
  EXPECT_EQ(panel->layouts(), 1);
  EXPECT_EQ(ui_->IsAdjusted("/P"), 1);
  int widest = panel->widest_uniform();
  // Three buttons have two gaps, hence the division by 2. With a content width of 300 and a widest
  // of 80, q is 110: each button is 78 wide, and the left edges are 0, 112 and 224.
  int q = (panel->content_width() - widest) / 2;
  int left = 0;
  for (const char* path : {"/P/a", "/P/bb", "/P/cccc"}) {
    Rect r = ViewRect(path);
    EXPECT_EQ(r.right - r.left + 1, widest - 2) << path;
    EXPECT_EQ(r.left, left) << path;
    left += q + 2;
  }
  // A new child makes the earlier layout stale, so the panel counts as not adjusted again.
  ASSERT_EQ(ui_->CreateButton("/P/more", "", 3), 1);
  EXPECT_EQ(ui_->IsAdjusted("/P"), 0);

  ASSERT_EQ(ui_->CreatePanel("/Q", "Panel", 1), 1);
  ASSERT_EQ(ui_->CreateButton("/Q/alone", "", 2), 1);
  ASSERT_EQ(ui_->Adjust("/Q"), 1);
  auto* lone = static_cast<UiContainer*>(ui_->Find("/Q"));
  Rect r = ViewRect("/Q/alone");
  // Half the content width less half the button: with 300 and 80 that is 150 - 39 = 111.
  EXPECT_EQ(r.left, lone->content_width() / 2 - (lone->widest_uniform() - 2) / 2);
}

TEST_F(UiContextTest, ListRowsFollowTheChildren) {
  ASSERT_EQ(ui_->CreatePanel("/P", "Panel", 1), 1);
  ASSERT_EQ(ui_->CreateScrollList("/P/l", "Rows", 4, 0, 2), 1);
  ASSERT_EQ(ui_->SetList("/P/l", {"a", "b"}), 1);
  // Setting a list adds to it and skips names already there, whatever their case. B meets b, whose
  // first spelling stays, and only c is new, which makes three rows.
  ASSERT_EQ(ui_->SetList("/P/l", {"B", "c"}), 1);
  EXPECT_EQ(ui_->GetList("/P/l"), (std::vector<std::string>{"a", "b", "c"}));
  EXPECT_EQ(ListCount("/P/l"), 3);
  // For a list the string is the selection. It is matched without regard to case and read back in
  // the row's own spelling.
  ui_->SetString("/P/l", "C");
  std::string selected;
  ui_->GetString("/P/l", selected);
  EXPECT_EQ(selected, "c");
  // Rows are children of the list in the tree, so one can be removed by its path, and the native
  // row must go with it.
  EXPECT_EQ(ui_->Remove("/P/l/a"), 1);
  EXPECT_EQ(ListCount("/P/l"), 2);
  EXPECT_EQ(ui_->GetList("/P/l"), (std::vector<std::string>{"b", "c"}));
  // An empty string does more than clear the selection: it empties the list, both the native rows
  // and the children.
  ui_->SetString("/P/l", "");
  EXPECT_EQ(ListCount("/P/l"), 0);
  EXPECT_EQ(ui_->GetList("/P/l"), std::vector<std::string>{});

  // A combo box keeps a text of any length whole.
  ASSERT_EQ(ui_->CreateComboBox("/P/c", "Kind", 12, 4, 3), 1);
  ASSERT_EQ(ui_->SetList("/P/c", {"text", "binary"}), 1);
  std::string long_text(400, 'x');
  long_text += "end";
  ui_->SetString("/P/c", long_text);
  std::string back;
  ui_->GetString("/P/c", back);
  EXPECT_EQ(back, long_text);
}

TEST_F(UiContextTest, ListsTakeRowsAndMillimetresAndKeepBothCallbacks) {
  ASSERT_EQ(ui_->CreatePanel("/P", "Panel", 1), 1);
  // Ten rows a hundred millimetres wide: the list of the directory browser.
  ASSERT_EQ(ui_->CreateScrollList("/P/l", "", 10, 100, 4, 5), 1);
  Rect r = ViewRect("/P/l");
  // The height must hold ten rows but stay below thirteen, which leaves room for a border and
  // would expose 100 being taken for the row count.
  const int row_room = 10 * kListRowHeight;
  EXPECT_GE(r.bottom - r.top + 1, row_room);
  EXPECT_LT(r.bottom - r.top + 1, row_room + 3 * kListRowHeight) << "rows, not a hundred of them";
  // 96 dots an inch: a hundred millimetres are 378 pixels inside.
  EXPECT_GE(r.right - r.left + 1, 378);
  // 100 / 25.4 * 96 is 377.95, rounded to 378; the 40 pixels above that leave room for what
  // surrounds the rows.
  EXPECT_LT(r.right - r.left + 1, 378 + 40);
  pw::HWND list = Control("/P/l")->window();
  // A window object has one identifier, used for the choice, so the double click's callback is
  // kept as a property of the native window.
  EXPECT_EQ(reinterpret_cast<std::intptr_t>(pw::GetPropW(list, u"DBLCLK")), 5) << "the double click's callback";
  EXPECT_EQ(Control("/P/l")->identifier(), 4) << "the choice's callback";

  ASSERT_EQ(ui_->CreateComboBox("/P/c", "Kind", 12, 4, 6, 7), 1);
  auto* combo = dynamic_cast<ComboBase*>(Control("/P/c"));
  ASSERT_NE(combo, nullptr);
  EXPECT_EQ(combo->identifier(), 6);
  EXPECT_EQ(combo->dropdown_identifier, 7) << "opening the list calls the second callback";
}

TEST_F(UiContextTest, ValuesOfRadioGroupsCheckBoxesAndMenus) {
  ASSERT_EQ(ui_->CreatePanel("/P", "Panel", 1), 1);
  ASSERT_EQ(ui_->CreateRadioButton("/P/mode"), 1);
  // Buttons created below a group become its choices, counted from 1 in the order of creation.
  for (const char* path : {"/P/mode/fast", "/P/mode/safe", "/P/mode/slow"}) ASSERT_EQ(ui_->CreateButton(path, "", 2), 1);
  EXPECT_EQ(ui_->GetInt("/P/mode"), 1) << "a new group checks its first choice";
  ui_->SetInt("/P/mode", 2);
  EXPECT_EQ(ui_->GetInt("/P/mode"), 2);
  // 0 names no choice, so the group keeps the one it has.
  ui_->SetInt("/P/mode", 0);
  EXPECT_EQ(ui_->GetInt("/P/mode"), 2);

  ASSERT_EQ(ui_->CreateCheckBox("/P/keep", 3), 1);
  // For a check box this flag works the other way round from its name: 1 disables it and 0 enables
  // it.
  ui_->SetEditable("/P/keep", 1);
  EXPECT_EQ(ui_->IsEnable("/P/keep"), 0);
  ui_->SetEditable("/P/keep", 0);
  EXPECT_EQ(ui_->IsEnable("/P/keep"), 1);
  ui_->SetInt("/P/keep", 1);
  EXPECT_EQ(ui_->GetInt("/P/keep"), 1);

  ASSERT_EQ(ui_->CreateStatic("/P/label", "", 4), 1);
  ASSERT_EQ(ui_->CreateButton("/P/go", "", 5), 1);
  EXPECT_EQ(ui_->GetInt("/P/label"), -1);
  // Filled beforehand to show that a button, which has no text value, clears the string and does
  // not leave it alone.
  std::string text = "stale";
  ui_->GetString("/P/go", text);
  EXPECT_EQ(text, "");
  EXPECT_EQ(ui_->SetDestructive("/P/go", 1), 1);

  ASSERT_EQ(ui_->CreateMenu("/View", "", 6), 1);
  ASSERT_EQ(ui_->CreateCheckBox("/View/Wrap", 7), 1);
  ui_->SetInt("/View/Wrap", 1);
  EXPECT_EQ(ui_->GetInt("/View/Wrap"), 1);
  // The message after the check is built only on failure, when there is a line, so front() is not
  // called on an empty vector.
  EXPECT_TRUE(reports_.lines.empty()) << reports_.lines.front();
}

TEST_F(UiContextTest, DialogObjectsAnswerTheirNames) {
  auto scripted = std::make_unique<pw::ScriptedAnswers>();
  pw::ScriptedAnswers* answers = scripted.get();
  pw::SetAnswers(std::move(scripted));
  ASSERT_EQ(ui_->CreatePanel("/P", "Panel", 1), 1);
  ASSERT_EQ(ui_->CreateDialog("/P/open", "Open...", "start.txt", "filepanel-open", 2, 0), 1);
  std::string name;
  ui_->GetString("/P/open", name);
  EXPECT_EQ(name, "start.txt");
  // 329 characters, more than the 260 of MAX_PATH, so a name cut to a fixed buffer of that size
  // would be noticed. All are ASCII, so they can be widened one by one below.
  std::string chosen = "/tmp/" + std::string(320, 'n') + ".txt";
  answers->Queue(pw::AnswerKind::kOpenFile, pw::Answer{1, std::u16string(chosen.begin(), chosen.end())});
  ASSERT_EQ(ui_->ShowAt(0, "/P/open", 0, 0), 1);
  EXPECT_EQ(answers->Left(), 0u);
  ui_->GetString("/P/open", name);
  EXPECT_EQ(name, chosen);

  ASSERT_EQ(ui_->CreateDialog("/File Setup", "", "", "printpanel-setup", 3, 0), 1);
  // The printer setup holds no text: the string set is dropped, and reading gives an empty one
  // over the long name still in the variable.
  ui_->SetString("/File Setup", "kept");
  ui_->GetString("/File Setup", name);
  EXPECT_EQ(name, "");

  ASSERT_EQ(ui_->CreateDialog("/P/save", "Save as...", "", "filepanel-saveasformat", 4, 0), 1);
  // The format list is a child that the dialog creates by itself, under this fixed name. Its value
  // is matched without regard to case and comes back in the list's spelling.
  ASSERT_EQ(ui_->Exists("/P/save/Format:"), 1);
  ui_->SetString("/P/save/Format:", "orvaml");
  ui_->GetString("/P/save/Format:", name);
  EXPECT_EQ(name, "ORVAML");
}

}  // namespace
