// The window services on real frames of the headless toolkit: the answers
// before Bind, the paned delegate, text trimming, button styles, the
// background menu's place, whole long texts, the footers and Front.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "bridge_fixture.h"
#include "platform/controls/controls.h"
#include "platform/core/input.h"
#include "platform/core/window.h"
#include "platform/core/window_icon.h"
#include "toolkit/controls/tk_buttons.h"
#include "toolkit/controls/tk_panel.h"

namespace {

using bridgetest::BridgeTest;

// Runs the services on real frames with an otherwise idle script. The tests reach the two service
// objects through product() and version(), and a derived fixture can switch to the paned layout by
// overriding Paned.
class WindowServicesTest : public BridgeTest {
 protected:
  virtual bool Paned() const { return false; }
  void SetUp() override {
    BridgeTest::SetUp();
    // The frames and the binding take the same Paned() value; with different ones the services
    // would be bound for a layout the windows do not have.
    MakeWindows(Paned());
    ASSERT_TRUE(Load("void StartUp() {}"));
    BindAll(Paned());
  }
  // The order of the hosts is fixed: index 0 serves the product window and index 1 the version
  // window.
  WindowServices& product() { return app->hosts[0]; }
  WindowServices& version() { return app->hosts[1]; }
  // A panel /P with a text field T and a button B in the product window.
  void MakePanel() {
    ASSERT_EQ(product().Panel("/P", "Form", 0), 1);
    ASSERT_EQ(product().TextField("/P/T", 20), 1);
    ASSERT_EQ(product().Button("/P/B", "", 7), 1);
    // A second button is needed because the tests of the styles want one that is not the panel's
    // default at the start.
    ASSERT_EQ(product().Button("/P/C", "", 8), 1);
  }
};

TEST(UnboundWindowServices, AnswerTheirFixedValuesAndDoNothing) {
  WindowServices ws;
  // Filled beforehand, so that the empty list checked at the end shows that GetList clears its
  // output even without a window.
  std::vector<std::string> list{"left", "over"};
  // Each row holds the call as a function, so one loop runs them all and a failure names its row.
  // The actions answer 1 as if done, the questions answer 0, and SetIconLabel answers 0 because
  // there is no icon to label.
  const struct {
    const char* what;
    std::function<int()> call;
    int want;
  } cases[] = {
      {"CD", [&] { return ws.CD("/a"); }, 1},
      {"Remove", [&] { return ws.Remove("/a"); }, 1},
      {"Menu", [&] { return ws.Menu("/File", 1); }, 1},
      {"Button", [&] { return ws.Button("/P/B", "OK", 1); }, 1},
      {"Panel", [&] { return ws.Panel("/P", "P", 1); }, 1},
      {"TextField", [&] { return ws.TextField("/P/T", 3); }, 1},
      {"SetList", [&] { return ws.SetList("/P/L", {"a"}); }, 1},
      {"PanelShow", [&] { return ws.PanelShow("/P", 1); }, 1},
      {"BGMenuShow", [&] { return ws.BGMenuShow("/M"); }, 1},
      {"ButtonStyle", [&] { return ws.ButtonStyle("/P/B", 7); }, 1},
      {"Front", [&] { return ws.Front(); }, 1},
      {"Show", [&] { return ws.Show(1); }, 1},
      {"Label", [&] { return ws.Label("t"); }, 1},
      {"LeftFoot", [&] { return ws.LeftFoot("t"); }, 1},
      {"OKNotice", [&] { return ws.OKNotice("t"); }, 1},
      {"Adjust", [&] { return ws.Adjust("/P"); }, 1},
      {"Enable", [&] { return ws.Enable("/P", 0); }, 1},
      {"Exist", [&] { return ws.Exist("/P"); }, 0},
      {"Confirm", [&] { return ws.Confirm("Sure?"); }, 0},
      {"GetInt", [&] { return ws.GetInt("/P/T"); }, 0},
      {"IsAdjusted", [&] { return ws.IsAdjusted("/P"); }, 0},
      {"IsEnable", [&] { return ws.IsEnable("/P"); }, 0},
      {"IsVisible", [&] { return ws.IsVisible("/P"); }, 0},
      {"SetIconLabel", [&] { return ws.SetIconLabelResult("me"); }, 0},
  };
  for (const auto& c : cases) EXPECT_EQ(c.call(), c.want) << c.what;
  EXPECT_EQ(ws.PWD("/a/b"), "");
  EXPECT_EQ(ws.GetString("/P/T"), "");
  ws.GetList("/P/L", list);
  EXPECT_TRUE(list.empty());
  // None of the calls above may create a tree on the way, not even those that build objects, such
  // as Panel and Button.
  EXPECT_EQ(ws.ui().root(), nullptr) << "an unbound object built a UI tree";
}

// Overrides only the layout. The tests of the base fixture are not repeated for it; just those
// written with this class's name run paned.
class PanedServicesTest : public WindowServicesTest {
 protected:
  bool Paned() const override { return true; }
};

TEST_F(PanedServicesTest, TheVersionServicesBuildInTheProductTreeAndKeepItsTitle) {
  // Built through the version services, the panel and its text must turn up in the product
  // window's tree, while the version object's own tree stays without a root.
  ASSERT_EQ(version().Panel("/P", "Versions", 0), 1);
  EXPECT_EQ(version().Static("/P/S", "hello", 0), 1);
  EXPECT_NE(product().ui().Find("/P/S"), nullptr);
  EXPECT_EQ(version().ui().root(), nullptr);
  EXPECT_EQ(version().Exist("/P/S"), 1);
  // The current path is shared as well: after the version side moves to /P, the product side
  // resolves the relative name S to /P/S.
  EXPECT_EQ(version().CD("/P"), 1);
  EXPECT_EQ(product().PWD("S"), "/P/S");
  // The answer is 1 although nothing changes: in the paned layout the frame's title belongs to the
  // product side, so a version label must not replace it.
  EXPECT_EQ(version().Label("Versions"), 1);
  EXPECT_EQ(product_window->label().ToLatin1(), "Product");
  EXPECT_EQ(product().Label("Products"), 1);
  EXPECT_EQ(product_window->label().ToLatin1(), "Products");
}

TEST_F(WindowServicesTest, GetStringCutsTrailingWhiteSpaceAndLeadingOnlyAfterABlank) {
  MakePanel();
  const struct {
    const char* set;
    const char* want;
  } cases[] = {{"  abc  ", "abc"}, {"\tabc ", "\tabc"}, {" \tabc\t", "abc"}, {"", ""}, {"a b", "a b"}};
  // The first character decides about the front of the text. \"\\tabc \" starts with a tab, so the
  // tab stays and only the end is cut. \" \\tabc\\t\" starts with a blank, so the blank and the
  // tab after it both go, leaving \"abc\".
  for (const auto& c : cases) {
    ASSERT_EQ(product().SetString("/P/T", c.set), 1);
    EXPECT_EQ(product().GetString("/P/T"), c.want) << "[" << c.set << "]";
  }
  EXPECT_EQ(product().GetString("/P/none"), "");
}

TEST_F(WindowServicesTest, ButtonStylesSetDefaultDestructiveAndStayAndStopAtAMissingButton) {
  MakePanel();
  // The tests look at the controls themselves, since the effect of a style shows in the button's
  // keep_open and in the panel's declared_default and not in the return value.
  auto* button = dynamic_cast<PushButton*>(product().ui().Find("/P/C")->widget()->control());
  auto* panel = dynamic_cast<PanelWindow*>(product().ui().Find("/P")->widget()->control());
  ASSERT_TRUE(button && panel);
  const pw::HWND first_default = panel->declared_default;
  // If C were the default already, the check that style 5 makes it the default could not fail.
  ASSERT_NE(first_default, button->window());
  // Style 0 is accepted and leaves the button closing its panel, with the default where it was.
  EXPECT_EQ(product().ButtonStyle("/P/C", 0), 1);
  EXPECT_EQ(button->keep_open, 0);
  EXPECT_EQ(panel->declared_default, first_default);
  EXPECT_EQ(product().ButtonStyle("/P/C", -3), 1) << "a negative style changes nothing";
  EXPECT_EQ(button->keep_open, 0);
  EXPECT_EQ(panel->declared_default, first_default);
  // Style 5 does two things in one call: the button keeps the panel open and becomes its default.
  EXPECT_EQ(product().ButtonStyle("/P/C", 5), 1);
  EXPECT_EQ(button->keep_open, 1);
  EXPECT_EQ(panel->declared_default, button->window());
  EXPECT_EQ(product().ButtonStyle("/P/C", 7), 1);
  // With a missing button the answer is 0 for a style that asks for everything as well as for one
  // that asks for a single change.
  EXPECT_EQ(product().ButtonStyle("/P/none", 7), 0);
  EXPECT_EQ(product().ButtonStyle("/P/none", 1), 0);
}

TEST_F(WindowServicesTest, ABackgroundMenuOpensSixPixelsUpAndLeftOfThePointer) {
  ASSERT_EQ(product().BackgroundMenu("/M", "", 0), 1);
  ASSERT_EQ(product().Button("/M/Copy", "", 5), 1);
  pw::POINT pointer{100, 50};
  // The point is given in the canvas's own coordinates, but SetCursorPos takes screen coordinates.
  pw::ClientToScreen(product_canvas->window(), &pointer);
  pw::SetCursorPos(pointer.x, pointer.y);
  // The popup shows as a window, tracked on virtual time.
  pw::SetAnswers(std::make_unique<pw::ScriptedAnswers>());
  headless_->SetShowBoxes(true);
  // These values match no expected position, so the test fails if the step below never finds the
  // popup.
  pw::RECT seen{-1, -1, -1, -1};
  // The step is queued before the menu is opened because BGMenuShow returns only after the popup
  // has closed. It runs while the menu is up, notes the popup's place and then sends Escape to let
  // the call return.
  headless_->QueueStep(20, [&] {
    // The popup is the top-level window of the menu class.
    for (pw::HWND h = pw::GetWindow(product_window->window(), pw::GW_HWNDFIRST); h != nullptr;
         h = pw::GetWindow(h, pw::GW_HWNDNEXT)) {
      // Sixteen characters hold the six of the menu class name with its terminator. A longer class
      // name is cut short and cannot compare equal.
      char16_t name[16] = {};
      pw::GetClassNameW(h, name, 16);
      if (std::u16string(name) == u"#32768") pw::GetWindowRect(h, &seen);
    }
    pw::input::Key(pw::VK_ESCAPE);
  });
  EXPECT_EQ(product().BGMenuShow("/M"), 1);
  // The pointer is at 100, 50 in the canvas, so six pixels up and left of it is 94, 44, converted
  // to the screen like the rectangle it is compared with.
  pw::POINT want{94, 44};
  pw::ClientToScreen(product_canvas->window(), &want);
  EXPECT_EQ(seen.left, want.x);
  EXPECT_EQ(seen.top, want.y);
  EXPECT_EQ(product().BGMenuShow("/none"), 0);
}

TEST_F(WindowServicesTest, LongTextsAndListsComeBackWhole) {
  ASSERT_EQ(product().Panel("/P", "Form", 0), 1);
  ASSERT_EQ(product().MultiText("/P/M", "", 40, 5), 1);
  std::string text;
  // Each round adds ten characters: five for \"line \", one digit and four more. A hundred rounds
  // make 1000, and every seventh round ends in a line break, so the text has 14 breaks that must
  // come back unchanged and uncounted.
  for (int i = 0; i < 100; ++i) text += "line " + std::to_string(i % 10) + (i % 7 == 6 ? "abc\n" : "abcd");
  ASSERT_EQ(text.size(), 1000u);
  ASSERT_EQ(product().SetString("/P/M", text), 1);
  const std::string back = product().GetString("/P/M");
  EXPECT_EQ(back, text) << back.size();
  ASSERT_EQ(product().ScrollList("/P/L", "", 20, 4, 0, 0), 1);
  // A row far longer than the 20 asked for as the list's width, to show that the width limits the
  // display and not the stored text.
  const std::string long_row(400, 'r');
  EXPECT_EQ(product().SetList("/P/L", {"one", "", long_row}), 1);
  std::vector<std::string> rows;
  product().GetList("/P/L", rows);
  // An empty row comes back as one blank, the same form an empty footer has, while its place in
  // the list is kept.
  EXPECT_EQ(rows, (std::vector<std::string>{"one", " ", long_row}));
  ASSERT_EQ(product().ScrollList("/P/L2", "", 20, 4, 0, 0), 1);
  product().SetStringList("/P/L2", {"", "b"});
  // The rows of the first list are still in the vector; they must be replaced, not added to.
  product().GetList("/P/L2", rows);
  EXPECT_EQ(rows, (std::vector<std::string>{" ", "b"}));
  EXPECT_EQ(product().SetList("/P/none", {"a"}), 0);
  const std::string deep = "/" + std::string(350, 'd');
  EXPECT_EQ(product().PWD(deep), deep);
}

TEST_F(WindowServicesTest, FootersBelowAMenuBarAFrontThatShowsAHiddenWindowAndTheIcon) {
  // A menu bar made by the script takes room from the client area: the
  // footer stays in sight below the canvas.
  ASSERT_EQ(product().Menu("/File", 0), 1);
  ASSERT_EQ(product().Button("/File/Open", "", 3), 1);
  pw::RECT canvas, footer;
  pw::GetWindowRect(product_canvas->window(), &canvas);
  pw::GetWindowRect(product_window->footer()->window(), &footer);
  // The client rectangle is relative to the window, but the footer's and canvas's rectangles are
  // on the screen, so the bottom edge is converted before the comparison.
  pw::POINT client_bottom{0, 0};
  pw::RECT client;
  pw::GetClientRect(product_window->window(), &client);
  client_bottom.y = client.bottom;
  pw::ClientToScreen(product_window->window(), &client_bottom);
  EXPECT_EQ(footer.bottom, client_bottom.y);
  // The canvas ends exactly where the footer begins, with neither a gap nor an overlap after the
  // menu bar has taken its room.
  EXPECT_EQ(canvas.bottom, footer.top);
  ASSERT_EQ(product().RightFoot("right"), 1);
  ASSERT_EQ(product().LeftFoot("left"), 1);
  EXPECT_EQ(Footer(product_window, 0), "left");
  EXPECT_EQ(Footer(product_window, 1), "right");
  // Clearing the left footer leaves one blank there and does not touch the right one.
  ASSERT_EQ(product().LeftFoot(""), 1);
  EXPECT_EQ(Footer(product_window, 0), " ");
  EXPECT_EQ(Footer(product_window, 1), "right");
  ASSERT_FALSE(pw::IsWindowVisible(version_window->window()));
  EXPECT_EQ(version().Front(), 1);
  EXPECT_TRUE(pw::IsWindowVisible(version_window->window()));
  // SetIconLabelResult does not create a record by itself. It answers 0 until EnsureIcon or an
  // icon file has made one.
  EXPECT_EQ(product().SetIconLabelResult("me"), 0) << "no icon record yet";
  ASSERT_EQ(product().Label("Kivrasto - /store/cilbase.cil"), 1);
  IconRecord* icon = product().EnsureIcon();
  ASSERT_NE(icon, nullptr);
  EXPECT_EQ(product_window->icon(), icon);
  // A second call hands back the same record, so pointers to it stay usable and a label set on it
  // is not lost.
  EXPECT_EQ(product().EnsureIcon(), icon);
  // The iconic window is named by its title, and follows it.
  EXPECT_EQ(icon->label.ToLatin1(), "Kivrasto - /store/cilbase.cil");
  EXPECT_EQ(pw::GetWindowIconName(product_window->window()), u"Kivrasto - /store/cilbase.cil");
  ASSERT_EQ(product().Label("Kivrasto - /other/cilbase.cil"), 1);
  EXPECT_EQ(icon->label.ToLatin1(), "Kivrasto - /other/cilbase.cil");
  // A label set this way ends the tie between icon and title: the next Label call changes the
  // window's title only.
  EXPECT_EQ(product().SetIconLabelResult("someone"), 1);
  EXPECT_EQ(icon->label.ToLatin1(), "someone");
  ASSERT_EQ(product().Label("Kivrasto - /store/cilbase.cil"), 1);
  EXPECT_EQ(icon->label.ToLatin1(), "someone") << "the script's own label stays";
  // A file read after the record was made changes nothing.
  product().SetIcon("KIVRASTO_ROOT:/binder/lockdoc.ico");
  EXPECT_EQ(product_window->icon(), icon);
}

// A footer quoting a damaged line shows its control bytes
// as the console writes them: a NUL does not end the text, an ESC is not
// drawn as a box glyph; an escape of a character the window draws stays it.
TEST_F(WindowServicesTest, AFooterShowsControlBytesAsTheConsoleWritesThem) {
  using namespace std::string_literals;
  const struct {
    // Held as std::string and written with the s suffix, because a plain C string would end at the
    // NUL and the rest of the row would be lost.
    std::string text;
    std::string shown;
  } cases[] = {
      {"line 5 ('r9\x1B[31m'): why"s, "line 5 ('r9\\x1B[31m'): why"},
      {"field 3 ('r9\0'): why"s, "field 3 ('r9\\x00'): why"},
      {"caf\x1B\0\xE9"s, "caf\\x1B\\x00\xE9"},
      {"\x1B\0\x1B"s, "\\x1B\\x00\\x1B"},
  };
  // An ESC becomes the four characters \\x1B and a NUL becomes \\x00, whereas the byte E9, a
  // letter in Latin-1, is shown as it is.
  for (const auto& c : cases) {
    ASSERT_EQ(product().LeftFoot(c.text), 1);
    EXPECT_EQ(Footer(product_window, 0), c.shown);
  }
}

TEST_F(WindowServicesTest, EnableOfAMissingObjectIsReportedAndAnswersZero) {
  MakePanel();
  EXPECT_EQ(product().Enable("/P/T", 0), 1);
  EXPECT_EQ(product().IsEnable("/P/T"), 0);
  EXPECT_EQ(product().Enable("/P/T", 1), 1);
  EXPECT_EQ(product().IsEnable("/P/T"), 1);
  exec_test::ReportCollector reports;
  {
    // The collector is in place only inside this block, so the text compared below comes from this
    // single call.
    CatcherScope catcher(&reports);
    EXPECT_EQ(product().Enable("/P/none", 1), 0);
  }
  EXPECT_EQ(reports.texts, "Set Enable: /P/none does not exist|8\n");
  EXPECT_EQ(product().AboutMultiText("/P/About", 20, 3), 1);
  EXPECT_EQ(product().Exist("/P/About"), 1);
  // A bound service answers -1 for a missing object; an unbound one answers 0 to the same
  // question.
  EXPECT_EQ(product().GetInt("/P/none"), -1);
}

}  // namespace

namespace {

// Before the default icon exists, an icon file named by the script becomes
// the window's icon; with a delegate it goes to the delegate's window.
TEST_F(PanedServicesTest, SetIconGivesTheWindowThePictureReadAndEnsureIconKeepsIt) {
  const std::string path = std::string(::testing::TempDir()) + "/svicon.txt";
  {
    std::FILE* f = std::fopen(path.c_str(), "w");
    ASSERT_NE(f, nullptr);
    // A small picture in text form: 16 by 2 pixels at depth 1 are 32 bits, which the two 16-bit
    // words supply.
    std::fputs("/* Format_version=1, Width=16, Height=2, Depth=1 */\n0x0000, 0xFFFF\n", f);
    std::fclose(f);
  }
  // Neither an empty name nor a file that is not there may leave a record behind, or the readable
  // file after them would come too late to be used.
  product().SetIcon("");
  version().SetIcon(path + ".missing");
  EXPECT_EQ(product().icon(), nullptr);
  // Whatever the reader writes to the error stream is taken off the test's output and dropped; the
  // test does not depend on it.
  testing::internal::CaptureStderr();
  // Set through the version services, the icon must appear on the product window, as this layout
  // has the version side delegate to it.
  version().SetIcon(path);
  testing::internal::GetCapturedStderr();
  IconRecord* icon = product().icon();
  ASSERT_NE(icon, nullptr);
  EXPECT_NE(icon->image, nullptr);
  EXPECT_EQ(product_window->icon(), icon);
  // EnsureIcon finds the record that was read and returns it, so the default icon does not replace
  // the script's picture.
  EXPECT_EQ(version().EnsureIcon(), icon) << "the record read stays the window's";
  EXPECT_EQ(version().SetIconLabelResult("me"), 1);
  EXPECT_EQ(icon->label.ToLatin1(), "me");
  std::remove(path.c_str());
}

}  // namespace
