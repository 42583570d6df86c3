// The view callbacks calling a compiled script: defaults into the window
// footers, questions answered only by a returned value, the text questions
// before and after the application is ready, fresh argument values, the
// drag ends, and a value stack that no callback changes.
#include <gtest/gtest.h>

#include <string>

#include "bridge_fixture.h"
#include "platform/core/window.h"

namespace {

using bridgetest::BridgeTest;

// Stands in for the version view. Each refresh becomes one line of text holding its flag, so a
// single comparison shows how often it was called and with what.
class Refresher final : public VersionViewRefresher {
 public:
  void RefreshFromDisk(int flag) override { calls += "refresh " + std::to_string(flag) + "\n"; }
  std::string calls;
};

class ViewCallbacksTest : public BridgeTest {
 protected:
  // The base fixture is set up first, then the frames are made, so the footers and the windows'
  // visibility can be read once a test has loaded its own script.
  void SetUp() override {
    BridgeTest::SetUp();
    MakeWindows();
  }
  // Loads the script, then binds the view services and hooks in the refresher. With started false
  // the application stays in the state before it is ready until the test calls MarkStarted. A
  // false result means the script did not load, and the callers then print errors.
  bool Start(std::string_view text, bool started = true) {
    if (!Load(text, started)) return false;
    BindAll();
    // Without a view set here the version side's DragEnded would skip its refresh, and
    // refresher.calls would stay empty.
    app->version.SetVersionView(&refresher);
    return true;
  }
  Refresher refresher;
};

TEST_F(ViewCallbacksTest, WithoutTheScriptFunctionsTheTextsReachTheFooters) {
  ASSERT_TRUE(Start("void StartUp() {}")) << errors;
  app->product.FootMessage("searching p");
  app->version.ProductChanged("p");
  app->version.FootMessage("versions of p");
  EXPECT_EQ(Footer(product_window, 0), "searching p");
  EXPECT_EQ(Footer(version_window, 1), "p");
  EXPECT_EQ(Footer(version_window, 0), "versions of p");
  // DragEnded refreshes through the application, which counts it, and then sends an empty foot
  // message. No script function takes that message, so the default writes it to the left footer,
  // where an empty text reads back as one blank.
  app->product.DragEnded();
  EXPECT_EQ(app->refreshes, 1);
  EXPECT_EQ(Footer(product_window, 0), " ") << "the drag's end clears the foot message";
  // On the version side the same step ends in DragEnded too, but the refresh goes to the view that
  // was set, with flag 0, and not to the application.
  app->version.DragItemsHandled();
  EXPECT_EQ(refresher.calls, "refresh 0\n");
  EXPECT_EQ(Footer(version_window, 0), " ");
  // The window has to start hidden, or the visible state after DisplayWindow would prove nothing
  // about the default.
  ASSERT_FALSE(pw::IsWindowVisible(version_window->window()));
  app->version.DisplayWindow();
  EXPECT_TRUE(pw::IsWindowVisible(version_window->window()));
}

TEST_F(ViewCallbacksTest, TheScriptsFunctionsReplaceTheDefaults) {
  ASSERT_TRUE(Start(R"(
class ProductView
{
  void FootMessage(String text) { StdOut("foot " + text); }
}
class VersionView
{
  void ProductChanged(String product) { StdOut("product " + product); }
  void DisplayWindow() { StdOut("display"); }
}
)")) << errors;
  // The footers are read before the calls, because the check is that they stay as they were,
  // whatever text they start with.
  const std::string left = Footer(product_window, 0);
  const std::string right = Footer(version_window, 1);
  app->product.FootMessage("searching");
  app->version.ProductChanged("p");
  app->version.DisplayWindow();
  EXPECT_EQ(Output(), "foot searching\nproduct p\ndisplay\n");
  EXPECT_EQ(Footer(product_window, 0), left);
  EXPECT_EQ(Footer(version_window, 1), right);
  // The script's DisplayWindow was found, so the default that shows the frame did not run.
  EXPECT_FALSE(pw::IsWindowVisible(version_window->window()));
}

TEST_F(ViewCallbacksTest, QuestionsAnswerOnlyWhatTheFunctionReturned) {
  ASSERT_TRUE(Start(R"(
class VersionView
{
  int ValidateDrag() { return 1; }
  int ValidateDropOnVersion(int flag, SVVersion v) { if (flag == 9) return 0; }
  int ValidateDropOnDocVers(int flag, SVDocVers d) { Quit(); return 1; }
}
class ProductView
{
  int ValidateDropOnProduct(int flag, SVProduct p) { return flag + 1; }
}
)")) << errors;
  SvVersionBinding version("p", "w");
  SvDocVersBinding doc_version("p", "w", "d", "1");
  SvProductBinding product("p", "w", "");
  EXPECT_EQ(app->version.ValidateDrag(), 1);
  // The flag is 3, not 9, so the function runs off its end without returning. The call then does
  // not end with status 2, and Answer gives 0 without touching the stack.
  EXPECT_EQ(app->version.ValidateDropOnVersion(3, &version), 0) << "no value returned";
  EXPECT_EQ(app->version.ValidateDropOnDocVers(3, &doc_version), 0) << "a quit answers 0";
  // The flag travels to the script as its first argument and the result comes back from the stack:
  // 41 + 1 = 42.
  EXPECT_EQ(app->product.ValidateDropOnProduct(41, &product), 42);
  EXPECT_EQ(app->product.ValidateDrag(), 0) << "no such function";
}

TEST_F(ViewCallbacksTest, ProductTextQuestionsAreAskedOnlyWhenReadyAndBothTextsAreGiven) {
  ASSERT_TRUE(Start(R"(
class ProductView
{
  String GetProductLabel(String product, String version) { return product + "/" + version; }
}
)",
                    false))
      << errors;
  // Starts with an old text, and not_asked starts at 0, so the empty text and the 1 expected below
  // must have been written by the call itself.
  std::string out = "stale";
  int not_asked = 0;
  app->product.GetProductIcon("p", "w", out, not_asked);
  EXPECT_EQ(out, "");
  EXPECT_EQ(not_asked, 1) << "before the application is ready";
  // The script does have this function, yet it is not run: the missing start decides before the
  // name is looked up.
  app->product.GetProductLabel("p", "w", out, not_asked);
  EXPECT_EQ(not_asked, 1);
  app->MarkStarted();
  app->product.GetProductIcon("p", "w", out, not_asked);
  EXPECT_EQ(out, "");
  EXPECT_EQ(not_asked, 0) << "a missing function is an answer the painter keeps";
  app->product.GetProductLabel("p", "w", out, not_asked);
  EXPECT_EQ(out, "p/w");
  EXPECT_EQ(not_asked, 0);
  // An empty version ends the question before any script call is made. The text \"p/w\" from the
  // call above is cleared all the same, and not_asked goes back to 1.
  app->product.GetProductLabel("p", "", out, not_asked);
  EXPECT_EQ(out, "");
  EXPECT_EQ(not_asked, 1);
}

TEST_F(ViewCallbacksTest, InertUntilTheApplicationIsReady) {
  ASSERT_TRUE(Start(R"(
class ProductView
{
  void SelectionChanged() { StdOut("selection"); }
  int ValidateDrag() { return 1; }
}
)",
                    false))
      << errors;
  // Taken before the calls below, to show that an application which is not ready suppresses the
  // built-in default as well as the script function.
  const std::string left = Footer(product_window, 0);
  app->product.SelectionChanged();
  EXPECT_EQ(app->product.ValidateDrag(), 0);
  app->product.FootMessage("quiet");
  // DragEnded checks the start by itself before it refreshes, which is why the count of refreshes
  // stays 0.
  app->product.DragEnded();
  EXPECT_EQ(Output(), "");
  EXPECT_EQ(Footer(product_window, 0), left);
  EXPECT_EQ(app->refreshes, 0);
  // The same two calls now reach the script, so the silence before came from the start state and
  // not from a wrong function name.
  app->MarkStarted();
  app->product.SelectionChanged();
  EXPECT_EQ(app->product.ValidateDrag(), 1);
  EXPECT_EQ(Output(), "selection\n");
}

TEST_F(ViewCallbacksTest, ArgumentsAreFreshCopiesTheScriptMayDrop) {
  ASSERT_TRUE(Start(R"(
class VersionView
{
  void DropFileOnDocVers(SVExternalFile f, SVDocVers d)
  {
    StdOut(f.GetFilespec() + " " + f.GetDataLabel() + " on " + d.GetIdentity());
    f.SetNull();
    d.SetNull();
  }
}
class ProductView
{
  void DropDocumentOnProduct(SVDocument d, SVProduct p)
  {
    try { StdOut(d.GetDocumentName()); } catch { StdOut("none"); }
    StdOut(p.GetProductPath());
  }
}
)")) << errors;
  SvExternalFileBinding file("/tmp/a b.txt", "Talvrind-file");
  SvDocVersBinding doc_version("p", "w", "d.txt", "3");
  app->version.DropFileOnDocVers(&file, &doc_version);
  // The script called SetNull on both arguments. The values here keep their contents because the
  // script was handed clones.
  EXPECT_EQ(file.GetFilespec(), "/tmp/a b.txt");
  EXPECT_EQ(doc_version.GetIdentity(), "(p;w)d.txt;3");
  SvProductBinding product("p", "w", "/a;1");
  // A null document is still pushed as an argument, so the product keeps its place as the second
  // one. Asking the null document for its name fails inside the script and lands in its catch,
  // which prints \"none\"; the next line then prints the product's path.
  app->product.DropDocumentOnProduct(nullptr, &product);
  EXPECT_EQ(Output(), "/tmp/a b.txt Talvrind-file on (p;w)d.txt;3\nnone\n/a;1/p;w\n");
}

// Fails as a member call of the object model does: the error is reported,
// then the call fails (to the nearest catch). It stands in for StdErr, a
// name the registry takes, which the scripts below use for nothing else.
class TestFail : public BuiltinFunction {
 public:
  // The list has static storage, so it already exists when it is passed to the base class
  // constructor.
  static constexpr ::TypeCode kArgs[] = {TC_STRING};
  TestFail() : BuiltinFunction("StdErr", TC_VOID, kArgs) {}
  int Run(ScriptApplication& app) override {
    std::string text;
    vstack_PopString(app.GetValueStack(), text);
    // The report raises the sink's error count, which the drop callback compares before and after
    // the call. Returning 0 then makes the call itself fail, so both signs of an error are
    // present.
    app.GetMessageSink().SystemError(text);
    return 0;
  }
};

// The program a drop came from is told from this whether anything arrived:
// an error, even one the script caught, means it did not.
TEST_F(ViewCallbacksTest, ADropFromElsewhereAnswersWhatTheScriptMadeOfIt) {
  // The maker is set before Start, so that the StdErr calls in the script are bound to TestFail
  // when it is loaded.
  SetGeneralBuiltinMaker("StdErr", [] { return std::unique_ptr<Symbol>(new TestFail()); });
  ASSERT_TRUE(Start(R"(
class ProductView
{
  void DropFileOnProduct(SVExternalFile f, SVProduct p)
  {
    if (f.GetDataLabel() == "caught.txt")
    {
      try { StdErr("illegal document identity"); } catch { }
    }
    if (f.GetDataLabel() == "failed.txt")
    {
      StdErr("could not copy");
    }
    StdOut("made " + f.GetDataLabel());
  }
}
)")) << errors;
  SvProductBinding product("p", "w", "/a");
  SvDocumentBinding document("p", "w", "d.txt", "/a");
  struct Case {
    const char* label;
    int outcome;
  };
  // One function takes three paths, chosen by the file's label. The first reports no error and
  // counts as made. The second reports one, catches it and runs to its end, yet counts as failed
  // because the error count moved. The third is stopped by its error.
  for (const Case& c : {Case{"good.txt", DROP_MADE}, Case{"caught.txt", DROP_FAILED}, Case{"failed.txt", DROP_FAILED}}) {
    SvExternalFileBinding file(std::string("/tmp/") + c.label, c.label);
    EXPECT_EQ(app->product.DropFileOnProduct(&file, &product), c.outcome) << c.label;
  }
  // The failed drop stopped at its error; the caught one went on.
  EXPECT_EQ(Output(), "made good.txt\nmade caught.txt\n");
  // No function for it: nothing was made, and nothing said.
  SvExternalFileBinding file("/tmp/good.txt", "good.txt");
  EXPECT_EQ(app->product.DropFileOnDocument(&file, &document), DROP_IGNORED);
}

TEST_F(ViewCallbacksTest, NoCallbackChangesTheHeightOfTheValueStack) {
  ASSERT_TRUE(Start(R"(
class ProductView
{
  int leftover;
  void SelectionChanged() { leftover = 1; }
  void BGMenuAction() { Quit(); }
  int ValidateDrag() { return 7; }
  String GetProductIcon(String product, String version) { return "p.ico"; }
  void FootMessage(String text) { StdOut(text); }
}
class VersionView
{
  void VersionAction(SVVersion v) { StdOut(v.GetVersionName()); }
}
)")) << errors;
  // Values a script below the callbacks is waiting with.
  ValueStack& stack = app->GetValueStack();
  // The text goes in first and the number on top of it. Any callback that popped one value too
  // many, or left one behind, would disturb this pair.
  vstack_PushString(stack, "waiting");
  vstack_PushInt(stack, 5);
  SvVersionBinding version("p", "w");
  std::string out;
  int not_asked = 0;
  app->product.SelectionChanged();
  // Quit ends this one function only as far as the views are concerned: the callbacks after it
  // still reach the script, as the output at the end shows.
  app->product.BGMenuAction();
  EXPECT_EQ(app->product.ValidateDrag(), 7);
  app->product.GetProductIcon("p", "w", out, not_asked);
  EXPECT_EQ(out, "p.ico");
  app->product.FootMessage("foot");
  // The script has no DocumentAction. The null argument was pushed before that became known, so it
  // has to be cut away again.
  app->product.DocumentAction(nullptr);
  app->version.VersionAction(&version);
  app->version.DisplayWindow();
  app->version.ProductChanged("q");
  // Exactly the two waiting values must be left. The test stops here otherwise, since the pops
  // below would then read something else.
  ASSERT_EQ(stack.Height(), 2u);
  std::int32_t five = 0;
  std::string waiting;
  // Values come off in reverse order, so the number is popped before the text.
  EXPECT_EQ(vstack_PopInt(stack, five), 1);
  EXPECT_EQ(vstack_PopString(stack, waiting), 1);
  EXPECT_EQ(five, 5);
  EXPECT_EQ(waiting, "waiting");
  EXPECT_EQ(Output(), "foot\nw\n");
}

TEST_F(ViewCallbacksTest, TheCallbackSetHandsOutBothObjectsAndShowsTheVersionWindow) {
  ASSERT_TRUE(Start("void StartUp() {}")) << errors;
  // The set must hand out the application's own callback objects, not copies, hence the comparison
  // of addresses.
  EXPECT_EQ(app->set.GetProductCallbacks(), &app->product);
  EXPECT_EQ(app->set.GetVersionCallbacks(), &app->version);
  // The base application has no version window to show: nothing happens.
  app->set.DisplayVersionWindow();
  EXPECT_FALSE(pw::IsWindowVisible(version_window->window()));
}

}  // namespace
