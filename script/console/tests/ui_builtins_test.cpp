// The UI built-ins against a host that records every call: paths, callback
// ids in script order, the paths callbacks are bound to, ButtonStyle after a
// failing Button, and the directory browser over a real directory tree.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "script/running/compiled_body.h"
#include "script/console/console_application.h"
#include "script/builtins/directory_browser.h"
#include "script/host/gui_host.h"
#include "script/console/tests/exec_test_support.h"
#include "script/builtins/ui_builtins.h"

namespace {

// Keeps a current position like a real host and logs every call but PWD.
class RecordingHost final : public GuiHost {
 public:
  std::string log;
  std::string current = "/pv";
  // What Button answers; 0 makes it fail while the call is still logged.
  int button_answer = 1;
  int adjusted = 0;
  std::map<std::string, std::string> strings;  // GetString answers by path

  // Completes a path against the current position. From "/pv", "File" gives "/pv/File", ".." gives
  // "/" because the only slash is at 0, and an empty path gives "/pv" itself; from "/pv/Dirs",
  // ".." gives "/pv". Only a path that is exactly ".." climbs.
  std::string Join(std::string_view path) const {
    if (path.empty()) return current;
    if (path.front() == '/') return std::string(path);
    if (path == "..") {
      size_t slash = current.rfind('/');
      return slash == 0 || slash == std::string::npos ? "/" : current.substr(0, slash);
    }
    // The root is replaced by nothing here, so "File" below "/" gives "/File" and not "//File".
    return (current == "/" ? "" : current) + "/" + std::string(path);
  }
  int Log(std::string text, int answer = 1) {
    log += text + "\n";
    return answer;
  }
  static std::string S(std::string_view text) { return std::string(text); }
  static std::string N(int n) { return std::to_string(n); }

  int CD(std::string_view path) override {
    // The position moves to the completed path, while the log keeps the path as the caller wrote
    // it.
    current = Join(path);
    return Log("CD " + S(path));
  }
  std::string PWD(std::string_view path) override { return Join(path); }
  int Remove(std::string_view p) override { return Log("Remove " + S(p)); }
  int Menu(std::string_view p, int cb) override { return Log("Menu " + S(p) + " " + N(cb)); }
  int BackgroundMenu(std::string_view p, std::string_view t, int cb) override {
    return Log("BackgroundMenu " + S(p) + " " + S(t) + " " + N(cb));
  }
  int Button(std::string_view p, std::string_view t, int cb) override {
    // The quotes keep an empty text visible in the log, as in "Button Go '' 0".
    return Log("Button " + S(p) + " '" + S(t) + "' " + N(cb), button_answer);
  }
  int Static(std::string_view p, std::string_view t, int cb) override {
    return Log("Static " + S(p) + " " + S(t) + " " + N(cb));
  }
  int Panel(std::string_view p, std::string_view t, int cb) override {
    return Log("Panel " + S(p) + " " + S(t) + " " + N(cb));
  }
  int TabItem(std::string_view p, std::string_view, int cb) override { return Log("TabItem " + S(p) + " " + N(cb)); }
  int IconButton(std::string_view p, std::string_view, int cb) override {
    return Log("IconButton " + S(p) + " " + N(cb));
  }
  int Group(std::string_view p) override { return Log("Group " + S(p)); }
  int TabControl(std::string_view p) override { return Log("TabControl " + S(p)); }
  int Toolbar(std::string_view p) override { return Log("Toolbar " + S(p)); }
  int TextField(std::string_view p, int n) override { return Log("TextField " + S(p) + " " + N(n)); }
  int PasswordTextField(std::string_view p, int n) override { return Log("PasswordTextField " + S(p) + " " + N(n)); }
  int MultiText(std::string_view p, std::string_view, int, int) override { return Log("MultiText " + S(p)); }
  int AboutMultiText(std::string_view p, int, int) override { return Log("AboutMultiText " + S(p)); }
  int ScrollList(std::string_view p, std::string_view t, int c, int r, int cb, int dcb) override {
    return Log("ScrollList " + S(p) + " " + S(t) + " " + N(c) + " " + N(r) + " " + N(cb) + " " + N(dcb));
  }
  int ComboBox(std::string_view p, std::string_view t, int c, int r, int cb, int dcb) override {
    return Log("ComboBox " + S(p) + " " + S(t) + " " + N(c) + " " + N(r) + " " + N(cb) + " " + N(dcb));
  }
  int PanelShow(std::string_view p, int) override { return Log("PanelShow " + S(p)); }
  int BGMenuShow(std::string_view p) override { return Log("BGMenuShow " + S(p)); }
  int Separator(std::string_view p) override { return Log("Separator " + S(p)); }
  int CheckBox(std::string_view p, int cb) override { return Log("CheckBox " + S(p) + " " + N(cb)); }
  int RadioButton(std::string_view p) override { return Log("RadioButton " + S(p)); }
  int FileBrowser(std::string_view p, std::string_view, int cb) override {
    return Log("FileBrowser " + S(p) + " " + N(cb));
  }
  int GetInt(std::string_view) override { return 7; }
  int SetInt(std::string_view p, int n) override { return Log("SetInt " + S(p) + " " + N(n)); }
  // Writes nothing to the log, so reading a field leaves no trace there; a path without an entry
  // in strings gives an empty text. The path is looked up as passed, not completed with the
  // current position.
  std::string GetString(std::string_view p) override {
    auto found = strings.find(S(p));
    return found != strings.end() ? found->second : std::string();
  }
  int SetString(std::string_view p, std::string_view t) override { return Log("SetString " + S(p) + " " + S(t)); }
  int SetList(std::string_view p, const std::vector<std::string>& items) override {
    std::string text = "SetList " + S(p);
    for (const std::string& item : items) text += " " + item;
    return Log(text);
  }
  void GetList(std::string_view, std::vector<std::string>& items) override { items = {"x", "y"}; }
  void SetStringList(std::string_view p, const std::vector<std::string>& items) override {
    std::string text = "SetStringList " + S(p);
    for (const std::string& item : items) text += " " + item;
    Log(text);
  }
  int Front() override { return Log("Front"); }
  int Show(int f) override { return Log("Show " + N(f)); }
  int Label(std::string_view t) override { return Log("Label " + S(t)); }
  int LeftFoot(std::string_view t) override { return Log("LeftFoot " + S(t)); }
  int RightFoot(std::string_view t) override { return Log("RightFoot " + S(t)); }
  int Confirm(std::string_view t) override { return Log("Confirm " + S(t)); }
  int OKNotice(std::string_view t) override { return Log("OKNotice " + S(t)); }
  void SetIcon(std::string_view) override {}
  void SetIconLabel(std::string_view) override {}
  // Logged as well as answered, so a test can show that a panel was only asked about and not built
  // again.
  int IsAdjusted(std::string_view p) override { return Log("IsAdjusted " + S(p), adjusted); }
  int Adjust(std::string_view p) override { return Log("Adjust " + S(p)); }
  int Enable(std::string_view p, int f) override { return Log("Enable " + S(p) + " " + N(f)); }
  int IsEnable(std::string_view) override { return 1; }
  int IsVisible(std::string_view) override { return 1; }
  int Exist(std::string_view) override { return 1; }
  int Editable(std::string_view p, int f) override { return Log("Editable " + S(p) + " " + N(f)); }
  int SetHorizontal(std::string_view p, int f) override { return Log("SetHorizontal '" + S(p) + "' " + N(f)); }
  int ButtonStyle(std::string_view p, int s) override { return Log("ButtonStyle " + S(p) + " " + N(s)); }
};

// All three views share one host, so a single log holds the calls of every view in the order they
// came.
class RecordingApplication final : public ScriptApplication {
 public:
  RecordingApplication() : ScriptApplication(nullptr) {}
  GuiHost* GetProductViewHost() override { return &host; }
  GuiHost* GetVersionViewHost() override { return &host; }
  GuiHost* GetLogViewHost() override { return &host; }
  RecordingHost host;
};

std::string ReadAll(const std::string& path) {
  std::ifstream in(path);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// Each test runs twice, the parameter choosing between the tree walk (false) and compiled bodies
// (true). A test goes through Load, then Call, then Callback where it follows a callback id.
class UiBuiltins : public testing::TestWithParam<bool> {
 protected:
  // The registry, the output text and the compiled-bodies switch outlive a single test, so each is
  // set afresh here. StdOut and Str come from the test support, which lets a test read the
  // script's output from Output().
  void SetUp() override {
    BuiltinRegistry_ResetForTests();
    InstallUiBuiltins();
    SetGeneralBuiltinMaker("StdOut", [] { return std::unique_ptr<Symbol>(new exec_test::TestStdOut()); });
    SetGeneralBuiltinMaker("Str", [] { return std::unique_ptr<Symbol>(new exec_test::TestStr()); });
    exec_test::Output().clear();
    InstallScriptInterpreter();
    SetCompiledBodies(GetParam());
  }
  // The program was compiled against the application, so it is destroyed after Cleanup but while
  // the application still exists. The switch, the runtime factory and the registry are put back
  // last, when neither object is left to use them. A test that never reached Load has no
  // application, hence the null test.
  void TearDown() override {
    if (app_ != nullptr) app_->Cleanup();
    program_.reset();
    app_.reset();
    SetCompiledBodies(false);
    SetScriptRuntimeFactory(nullptr);
    BuiltinRegistry_ResetForTests();
  }

  // Answers false when the compile gives no program or when initializing it fails; only after both
  // does the application enter its class and get marked as started.
  bool Load(std::string_view text) {
    app_ = std::make_unique<RecordingApplication>();
    app_->Initialize(1);
    testing::internal::CaptureStderr();
    TextLineSource source(text);
    program_ = CompileScriptLines(*app_, source);
    // Taken back before any return, because googletest allows one stderr capture at a time. What
    // the steps after the compile print is not in errors_.
    errors_ = testing::internal::GetCapturedStderr();
    if (program_ == nullptr) return false;
    if (app_->GetRuntime().InitializeProgram(*app_, *program_) != 1) return false;
    app_->EnterApplicationClass();
    app_->MarkStarted();
    return true;
  }

  int Call(std::string_view name) {
    int found = 0;
    int status = app_->CallFunction(name, found);
    EXPECT_EQ(found, 1) << name;
    return status;
  }

  // Calls the callback of an id as the host would; answers the host's log
  // of that call.
  std::string Callback(int id) {
    std::string name;
    Symbol* target = app_->GetCallbackTable().Lookup(id, name);
    EXPECT_NE(target, nullptr) << id;
    app_->host.log.clear();
    // The null test is needed although EXPECT_NE has looked at the target: it reports a failure
    // and goes on.
    if (target != nullptr) target->Invoke("", *app_, name, 0);
    return app_->host.log;
  }

  std::unique_ptr<RecordingApplication> app_;
  std::unique_ptr<ProgramNode> program_;
  std::string errors_;
};

TEST_P(UiBuiltins, ViewScriptGivesHostCallsIdsAndBindingsInScriptOrder) {
  ASSERT_TRUE(Load(ReadAll(std::string(KV_SOURCE_DIR) + "/script/console/tests/data/ui_builtins.svx"))) << errors_;
  ASSERT_EQ(Call("StartUp"), 1) << errors_;
  // Callback ids are given out from 1 in script order, and 0 stands for none. Id 5 does not show:
  // DirectoryBrowser takes it for OnPick, then 6 for its panel's map callback, and the dialog
  // passes the former to the host only with the Ok button, once the panel is built. The two CD
  // lines come from the built-in, as the dialog's Setup alone logs just the Panel line.
  EXPECT_EQ(app_->host.log,
            "Menu /pv/File 1\n"
            "Panel Main Main panel 0\n"
            "Button Go 'Go' 2\n"
            "ScrollList List Items 10 5 3 0\n"
            "ComboBox Combo Kinds 10 5 0 4\n"
            "Button Go '' 0\n"
            "ButtonStyle Go 1\n"
            "CD /pv/Dirs\n"
            "Panel /pv/Dirs Pick 6\n"
            "CD /pv\n"
            "Confirm Sure?\n"
            "IsAdjusted Main\n");
  EXPECT_EQ(exec_test::Output(), "Confirm 1 GetString [] IsAdjusted 0\n");
  CallbackTable& table = app_->GetCallbackTable();
  ASSERT_EQ(table.Count(), 6);
  // OnPick takes a new id each time it is passed, so it fills five entries; ids start at 1, hence
  // the index id - 1.
  const char* names[] = {"ProductView.OnPick", "ProductView.OnPick", "ProductView.OnPick",
                         "ProductView.OnPick", "ProductView.OnPick", "DIRBROWSER_MAP"};
  for (int id = 1; id <= 6; ++id) EXPECT_EQ(table.GetEntry(id)->name, names[id - 1]) << id;
  // A callback enters the path its function was last bound to: Menu binds
  // to the menu's complete path, Button, the lists and DirectoryBrowser to
  // where the script was (the browser's parent).
  EXPECT_EQ(Callback(1), "CD /pv\n");
  app_->host.current = "/elsewhere";
  EXPECT_EQ(Callback(2), "CD /pv\n");
}

// Here nothing binds OnPick after Menu, so the menu's own path stays; in the test above later
// built-ins had replaced it with "/pv".
TEST_P(UiBuiltins, MenuBindsItsCallbackToTheMenuPath) {
  ASSERT_TRUE(Load(R"(
class ProductView
{
  void OnPick() {}
  void Build() { Menu("File", OnPick); }
}
)")) << errors_;
  ASSERT_EQ(Call("ProductView.Build"), 1) << errors_;
  app_->host.current = "/elsewhere";
  EXPECT_EQ(Callback(1), "CD /pv/File\n");
}

TEST_P(UiBuiltins, ButtonStyleAfterAFailingButtonFailsWithoutStyling) {
  ASSERT_TRUE(Load(R"(
class ProductView
{
  void Build()
  {
    try { ButtonStyle("Go", BS_DEFAULT, NULL); StdOut("styled"); } catch { StdOut("failed"); }
  }
}
)")) << errors_;
  // The ButtonStyle built-in creates its button first. When that answers 0 the style call must not
  // follow and the script's catch must run; Build itself still answers 1, as the failure was
  // caught.
  app_->host.button_answer = 0;
  ASSERT_EQ(Call("ProductView.Build"), 1) << errors_;
  EXPECT_EQ(app_->host.log, "Button Go '' 0\n");
  EXPECT_EQ(exec_test::Output(), "failed\n");
}

INSTANTIATE_TEST_SUITE_P(TreeWalkAndCompiled, UiBuiltins, testing::Bool());

// The directory browser over a real tree: tree/a holds b and c.
class DirectoryBrowserTest : public testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps test runs that go on at the same time out of each other's tree.
    root_ = std::filesystem::temp_directory_path() / ("kvdirbrowser-" + std::to_string(::getpid()));
    std::filesystem::create_directories(root_ / "a" / "b");
    std::filesystem::create_directories(root_ / "a" / "c");
    // A plain file beside b and c, which the directory rows expected below leave out.
    std::ofstream(root_ / "a" / "file.txt") << "x";
    app_.host.current = "/pv";
  }
  void TearDown() override { std::filesystem::remove_all(root_); }
  // Adds the closing slash, the form in which the dialog keeps and shows a directory.
  std::string Dir(const std::string& name) const { return (root_ / name).string() + "/"; }

  std::filesystem::path root_;
  RecordingApplication app_;
};

TEST_F(DirectoryBrowserTest, MapCallbackBuildsThePanelOnce) {
  DirectoryBrowserDialog dialog(app_, app_.host);
  // Setup makes the panel alone, with id 1 for the map callback; the content waits until that
  // callback comes. The 9 is kept for the Ok button.
  EXPECT_EQ(dialog.Setup("/pv/Dirs", "Pick", "Directory:", 9), 1);
  EXPECT_EQ(app_.host.log, "Panel /pv/Dirs Pick 1\n");
  app_.host.log.clear();
  dialog.OnCallback(DIRBROWSER_MAP);
  std::string log = app_.host.log;
  // The list's content depends on the home directory; the frame does not.
  EXPECT_EQ(log.substr(0, log.find("CD /pv/Dirs\nSetString")),
            "IsAdjusted /pv/Dirs\n"
            "CD /pv/Dirs\n"
            "SetHorizontal '' 0\n"
            "TextField Directory: 40\n"
            "Button Apply '' 2\n"
            "ButtonStyle Apply 5\n"
            "SetHorizontal '' 1\n"
            "Button Home '' 3\n"
            "ButtonStyle Home 1\n"
            "SetHorizontal '' 0\n"
            "Separator DIRBROWSER_INTERNAL_SEP1\n"
            "ScrollList DIRBROWSER_INTERNAL_DIRLIST  10 100 4 5\n");
  // The start directory is written as "~/", not expanded, so this line is the same on every
  // machine.
  EXPECT_NE(log.find("SetString Directory: ~/\n"), std::string::npos) << log;
  // Ok carries the id given to Setup and Cancel none. Adjust gets an empty path, which stands for
  // the current position: the panel entered before.
  EXPECT_NE(log.find("Separator DIRBROWSER_INTERNAL_SEP2\n"
                     "Button Ok '' 9\n"
                     "SetHorizontal '' 1\n"
                     "Button Cancel '' 0\n"
                     "ButtonStyle Cancel 2\n"
                     "Adjust \n"),
            std::string::npos)
      << log;
  // A panel the host reports laid out is not built again.
  app_.host.log.clear();
  app_.host.adjusted = 1;
  dialog.OnCallback(DIRBROWSER_MAP);
  EXPECT_EQ(app_.host.log, "IsAdjusted /pv/Dirs\n");
}

TEST_F(DirectoryBrowserTest, SelectExpandApplyAndHomeFollowTheEntry) {
  DirectoryBrowserDialog dialog(app_, app_.host);
  dialog.Setup("/pv/Dirs", "Pick", "Directory:", 0);
  dialog.ShowDirectory(Dir("a"));
  app_.host.log.clear();
  // Plays the user's choice in the list. The key is the bare name because the dialog reads the
  // list by its relative path, after its CD to the panel.
  auto choose = [&](const std::string& entry) { app_.host.strings["DIRBROWSER_INTERNAL_DIRLIST"] = entry; };
  // The rows of the directory shown before are cleared first.
  std::string list_of_a =
      "SetString DIRBROWSER_INTERNAL_DIRLIST \nSetStringList DIRBROWSER_INTERNAL_DIRLIST [..] [.] b c\n";

  // Selecting only writes the directory into the field: "[..]" below a gives the parent of a,
  // while Current stays a.
  choose("[..]");
  dialog.OnCallback(DIRBROWSER_SELECT);
  EXPECT_EQ(app_.host.log, "CD /pv/Dirs\nSetString Directory: " + root_.string() + "/\n");
  EXPECT_EQ(dialog.Current(), Dir("a"));

  app_.host.log.clear();
  choose("[.]");
  dialog.OnCallback(DIRBROWSER_SELECT);
  EXPECT_EQ(app_.host.log, "CD /pv/Dirs\nSetString Directory: " + Dir("a") + "\n");
  app_.host.log.clear();
  // "[.]" is the directory already shown, so expanding it enters the panel and lists nothing anew.
  dialog.OnCallback(DIRBROWSER_EXPAND);
  EXPECT_EQ(app_.host.log, "CD /pv/Dirs\n");

  app_.host.log.clear();
  choose("b");
  dialog.OnCallback(DIRBROWSER_SELECT);
  EXPECT_EQ(app_.host.log, "CD /pv/Dirs\nSetString Directory: " + Dir("a/b") + "\n");
  app_.host.log.clear();
  dialog.OnCallback(DIRBROWSER_EXPAND);
  // The first CD is the callback's own; the second belongs to showing the directory, which then
  // writes the field, empties the list and fills it. As b holds nothing, only the two bracketed
  // rows remain.
  EXPECT_EQ(app_.host.log, "CD /pv/Dirs\nCD /pv/Dirs\nSetString Directory: " + Dir("a/b") +
                               "\nSetString DIRBROWSER_INTERNAL_DIRLIST \nSetStringList DIRBROWSER_INTERNAL_DIRLIST [..] [.]\n");
  EXPECT_EQ(dialog.Current(), Dir("a/b"));

  app_.host.log.clear();
  choose("[..]");
  dialog.OnCallback(DIRBROWSER_EXPAND);
  EXPECT_EQ(app_.host.log, "CD /pv/Dirs\nCD /pv/Dirs\nSetString Directory: " + Dir("a") + "\n" + list_of_a);

  // Apply lists what the field holds, with the separator added.
  app_.host.log.clear();
  app_.host.strings["Directory:"] = (root_ / "a").string();
  dialog.OnCallback(DIRBROWSER_APPLY);
  EXPECT_EQ(app_.host.log, "CD /pv/Dirs\nCD /pv/Dirs\nSetString Directory: " + Dir("a") + "\n" + list_of_a);

  app_.host.log.clear();
  dialog.OnCallback(DIRBROWSER_HOME);
  // 35 is the length of "CD /pv/Dirs" with its newline (12) plus "SetString Directory: ~/" (23);
  // what follows depends on the home directory.
  EXPECT_EQ(app_.host.log.substr(0, 35), "CD /pv/Dirs\nSetString Directory: ~/");
  EXPECT_EQ(dialog.Current(), "~/");

  // The root has no parent entry.
  app_.host.log.clear();
  dialog.ShowDirectory("/");
  EXPECT_EQ(app_.host.log.find("[..]"), std::string::npos) << app_.host.log;
}

}  // namespace
