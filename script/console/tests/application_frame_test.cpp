// The application frame in process, over a scripted stand-in for the
// interpreter: start-up, command lines, message routing to MessageHandler,
// the call-stack dump, the built-in objects and the argument built-ins.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "base/sys/sys_state.h"
#include "base/text/message.h"
#include "base/text/scrambler.h"
#include "script/builtins/argument_builtins.h"
#include "script/console/console_application.h"
#include "script/values/value_stack.h"

namespace {

using Function = std::function<int(ScriptApplication&)>;

// Script functions by name, called like the interpreter calls them.
class FakeRuntime final : public ScriptRuntime {
 public:
  // The map stays with the fixture and is only pointed to, so a test can add, replace or erase
  // functions after the application is built.
  explicit FakeRuntime(std::map<std::string, Function>* functions) : functions_(functions) {}
  int Initialize(ScriptApplication&) override { return 0; }
  int DeclareProgram(ScriptApplication&, ProgramNode&) override { return 1; }
  void CheckProgram(ScriptApplication&, ProgramNode&) override {}
  int CheckErrorsFound() const override { return 0; }
  int InitializeProgram(ScriptApplication&, ProgramNode&) override { return 1; }
  void EnterApplicationClass(ScriptApplication&) override {}
  void LeaveApplicationClass(ScriptApplication&) override {}
  // A missing name returns 0 and leaves found as the caller set it, so callers start it at 0; a
  // function that ran and failed also returns 0 but with found at 1. Only the pair tells the two
  // apart.
  int CallByName(ScriptApplication& application, std::string_view name, int& found, int) override {
    auto it = functions_->find(std::string(name));
    if (it == functions_->end()) return 0;
    found = 1;
    application.EnterCall(name);
    int status = it->second(application);
    // EnterCall needs exactly one counterpart: LeaveCall after success, FailCall after status 0.
    // When Inner fails and Command passes its 0 on, FailCall runs for both, innermost first.
    if (status != 0) {
      application.LeaveCall();
    } else {
      application.FailCall();
    }
    return status;
  }
  void Cleanup(ScriptApplication&) override {}

 private:
  std::map<std::string, Function>* functions_;
};

// MakeFakeRuntime takes no arguments, so the current test's map reaches it through this global,
// which must be set before a runtime is made.
std::map<std::string, Function>* g_functions = nullptr;
std::unique_ptr<ScriptRuntime> MakeFakeRuntime() { return std::make_unique<FakeRuntime>(g_functions); }

// The database as the built-in object sees it; reports of Command go to the
// installed catcher like the real session's.
class FakeDatabase final : public DatabaseTarget, public ReportCatcher {
 public:
  ~FakeDatabase() override {
    if (installed_) msg_SetCatcher(previous_);
  }
  void SetOwner(MessageSink*) override {}
  void InstallMessageSink(MessageCatcher* catcher) override {
    catcher_ = catcher;
    // Only the first call saves the previous catcher. Saving it again could store this object as
    // its own predecessor, and the destructor would then leave a destroyed catcher installed.
    if (!installed_) previous_ = msg_SetCatcher(this);
    installed_ = true;
  }
  // Errors go on as level 2 and all else as 0, so a warning reported through msg_Report loses its
  // own level here. previous_ gets no copy.
  void Catch(std::string_view text, int level) override { catcher_->Catch(text, level == MSG_ERROR ? 2 : 0); }
  void Command(std::string_view line, int& failed) override {
    lines.emplace_back(line);
    failed = line == "bogus" ? 1 : 0;
    if (failed != 0) msg_Report("kivrasto: Invalid command:", MSG_ERROR);
  }
  void CheckAll(int& failed) override { failed = 0; }
  void CheckView(int& failed) override { failed = 0; }
  BindingList ShowAll(int& failed) override { return Fail(failed); }
  BindingList ShowView(int& failed) override { return Fail(failed); }
  BindingList ShowBase(int& failed) override { return Fail(failed); }
  BindingList ShowOverride(int& failed) override { return Fail(failed); }
  std::string ShowPath(const ScriptObject*, int& failed) override { return FailText(failed); }
  BindingList ShowAllPaths(int& failed) override { return Fail(failed); }
  std::string ShowRootpath(std::string_view, int& failed) override { return FailText(failed); }
  void RestoreProduct(std::string_view, int& failed) override { failed = 1; }
  void SetPath(const ScriptObject*, int& failed) override { failed = 1; }
  void SetVersion(const ScriptObject*, int& failed) override { failed = 1; }
  int Exists(std::string_view product, int& failed) override {
    failed = 0;
    return product == "alpha" ? 1 : 0;
  }
  int ExistOnDisk(std::string_view, std::string_view, int& failed) override {
    failed = 0;
    return 0;
  }
  int IsValidProductName(std::string_view) override { return 1; }
  int IsValidVersionName(std::string_view) override { return 1; }
  int IsValidDocumentName(std::string_view) override { return 0; }
  int IsValidBranchName(std::string_view) override { return 1; }
  std::vector<std::string> ShowUniqueRootpath(int& failed) override {
    failed = 0;
    return {"/a/", "/b/"};
  }
  void SetCilbase(std::string_view, int& failed) override { failed = 0; }
  std::string GetCilbase(int& failed) override {
    failed = 0;
    return "base.cil";
  }
  std::string ShowFilespec(const ScriptObject*, int& failed) override { return FailText(failed); }

  std::vector<std::string> lines;

 private:
  static BindingList Fail(int& failed) {
    failed = 1;
    return {};
  }
  static std::string FailText(int& failed) {
    failed = 1;
    return {};
  }
  MessageCatcher* catcher_ = nullptr;
  ReportCatcher* previous_ = nullptr;
  // Kept apart from previous_, since a null previous catcher has to be put back as well.
  bool installed_ = false;
};

class FrameTest : public ::testing::Test {
 protected:
  // Map and factory must be in place before the application is built. The raw database_ pointer is
  // taken before the move, because afterwards the application owns the object and the local
  // pointer is empty.
  void SetUp() override {
    g_functions = &functions_;
    previous_factory_ = SetScriptRuntimeFactory(MakeFakeRuntime);
    auto database = std::make_unique<FakeDatabase>();
    database_ = database.get();
    application_ = std::make_unique<ConsoleApplication>(std::move(database));
  }
  void TearDown() override {
    // The application goes first: its runtime points to functions_ and its database still has to
    // hand back the catcher. database_ dangles from here on.
    application_.reset();
    SetScriptRuntimeFactory(previous_factory_);
    g_functions = nullptr;
  }
  // Options, initialisation and StartUp, as the run loop does them.
  int Start(std::string_view options = "") {
    std::string rest;
    application_->ParseProgramArguments(options, rest);
    EXPECT_EQ(application_->Initialize(0), 0);
    // The 0 selects a run that is not interactive. LoadScripts has no counterpart here, as the
    // fake runtime finds its functions in functions_ without a script.
    return application_->StartUp(0);
  }
  ValueStack& Stack() { return application_->GetValueStack(); }

  std::map<std::string, Function> functions_;
  ScriptRuntimeFactory previous_factory_ = nullptr;
  FakeDatabase* database_ = nullptr;
  std::unique_ptr<ConsoleApplication> application_;
};

// Covers both halves of the condition in ConsoleApplication::StartUp: with no such function found
// and result are both 0, which still counts as success, while found at 1 with result 0 gives -1.
TEST_F(FrameTest, StartUpFailsOnlyWhenTheFunctionExistsAndFails) {
  EXPECT_EQ(Start(), 0);
  EXPECT_EQ(application_->IsStarted(), 1);
  for (int status : {1, 2, 3}) {
    functions_["StartUp"] = [status](ScriptApplication&) { return status; };
    EXPECT_EQ(application_->StartUp(0), 0) << status;
  }
  functions_["StartUp"] = [](ScriptApplication&) { return 0; };
  EXPECT_EQ(application_->StartUp(0), -1);
}

// The value is asked for at three moments: before the start and after ShutDown it is empty, in
// between it comes from the file.
TEST_F(FrameTest, SettingsFileIsReadAtStartUpAndFreedAtTheEnd) {
  std::string dir = std::filesystem::temp_directory_path() / ("kvframe-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  // The unnamed stream is closed at the end of the statement, so the file is complete before Start
  // reads it. The line ends in CR LF, and neither byte may end up in the value.
  std::ofstream(dir + "/kvr5.cfg") << "Greeting := 'hello';\r\n";
  ::setenv("ORVA_PROJ", dir.c_str(), 1);
  sys_ResetForTests();
  EXPECT_EQ(application_->GetConfigValue("Greeting"), "");
  ASSERT_EQ(Start(), 0);
  EXPECT_EQ(application_->GetConfigValue("Greeting"), "hello");
  EXPECT_EQ(application_->GetConfigValue("Missing"), "");
  application_->ShutDown();
  EXPECT_EQ(application_->GetConfigValue("Greeting"), "");
  ::unsetenv("ORVA_PROJ");
  sys_ResetForTests();
  std::filesystem::remove_all(dir);
}

TEST_F(FrameTest, ScramblerKeysComeFromTheSettingsAndAreNeverShown) {
  struct Reports : ReportCatcher {
    void Catch(std::string_view text, int level) override { lines.push_back(std::to_string(level) + ":" + std::string(text)); }
    std::vector<std::string> lines;
  } reports;
  // FakeDatabase passes nothing to previous_, so a report can land in this catcher only while the
  // database has not yet put itself in front.
  CatcherScope catching(&reports);
  std::string dir = std::filesystem::temp_directory_path() / ("kvkeys-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  ::setenv("ORVA_PROJ", dir.c_str(), 1);
  sys_ResetForTests();
  const ScramblerKey built_in = scrambler_Key(ScramblerUse::kLineProtocol);
  std::ofstream(dir + "/kvr5.cfg") << "ScramblerKeys := 'protocol=98765,x';\r\n";
  ASSERT_EQ(Start(), 0);
  application_->ShutDown();
  EXPECT_EQ(scrambler_Key(ScramblerUse::kLineProtocol).seed_a, built_in.seed_a);
  ASSERT_EQ(reports.lines.size(), 1u);
  EXPECT_EQ(reports.lines[0], "4:ScramblerKeys: the setting is not understood, the built-in keys stay")
      << "the value is never shown";

  std::ofstream(dir + "/kvr5.cfg", std::ios::trunc) << "ScramblerKeys := 'protocol=11,22,3';\r\n";
  // The same application starts a second time after ShutDown and has to read the rewritten file:
  // 22 is the second number of 11,22,3.
  ASSERT_EQ(Start(), 0);
  EXPECT_EQ(scrambler_Key(ScramblerUse::kLineProtocol).seed_b, 22u);
  application_->ShutDown();
  // The database put itself in front of this test's catcher; it must hand
  // the reports back while that catcher still lives, not in TearDown.
  application_.reset();
  ::unsetenv("ORVA_PROJ");
  sys_ResetForTests();
  // scrambler_Key works without an application, so the key just set would otherwise still be there
  // for later tests.
  scrambler_ResetForTests();
  std::filesystem::remove_all(dir);
}

TEST_F(FrameTest, FileTypeOfAMissingFileFails) {
  std::string out = "old";
  EXPECT_EQ(application_->GetFileType("/nonexistent/dir/file.txt", out), -1);
  EXPECT_EQ(out, "");
}

TEST_F(FrameTest, CommandLinesReachCommandWithTheirWords) {
  std::vector<std::string> seen;
  // Returning 2 says that a value was left on the stack. RunCommand turns it into 1 and clears the
  // stack, so the 7 never reaches the caller.
  functions_["Command"] = [&](ScriptApplication& app) {
    seen.push_back(app.GetArgumentList().ToText(false));
    vstack_PushInt(app.GetValueStack(), 7);
    return 2;
  };
  ASSERT_EQ(Start(), 0);
  EXPECT_EQ(application_->RunCommand("show  'a b'"), 1);  // a value left counts as done
  EXPECT_EQ(Stack().Height(), 0u);
  // A quote never closed is part of its word: Command sees the line.
  EXPECT_EQ(application_->RunCommand("show 'open"), 1);
  // The two spaces after show come back as one, because ToText gives the parsed words and not the
  // typed line; the quotes around a b are kept.
  EXPECT_EQ(seen, (std::vector<std::string>{"show 'a b'", "show 'open"}));
  functions_.erase("Command");
  EXPECT_EQ(application_->RunCommand("show"), 0);
  // Status 3 passes through unchanged, which is what PromptLoop waits for to end.
  functions_["Command"] = [](ScriptApplication&) { return 3; };
  EXPECT_EQ(application_->RunCommand("quit"), 3);
}

TEST_F(FrameTest, MessagesReachTheHandlerOnceAndLeaveTheStackAsItWas) {
  std::vector<std::string> handled;
  // This handler fails, raises an error of its own and leaves two numbers behind; the value that
  // lies below them on the stack must survive all that.
  functions_["MessageHandler.SystemError"] = [&](ScriptApplication& app) {
    std::string text;
    vstack_PopString(app.GetValueStack(), text);
    handled.push_back(text);
    // A handler that reports an error itself and leaves values behind.
    msg_Report("inner failure", MSG_ERROR);
    vstack_PushInt(app.GetValueStack(), 1);
    vstack_PushInt(app.GetValueStack(), 2);
    return 0;
  };
  ASSERT_EQ(Start(), 0);
  vstack_PushInt(Stack(), 42);
  testing::internal::CaptureStderr();
  // Travels from msg_Report through FakeDatabase::Catch as level 2 to the application's catcher,
  // which calls the handler. The inner error takes the same way while the handler runs and must be
  // printed instead of handled, or the handler would call itself without end.
  msg_Report("outer failure", MSG_ERROR);
  std::string printed = testing::internal::GetCapturedStderr();
  EXPECT_EQ(handled, (std::vector<std::string>{"outer failure"}));
  EXPECT_EQ(printed, "inner failure\n");
  // One value is left: the handler's 1 and 2 are gone and the 42 pushed beforehand is intact.
  ASSERT_EQ(Stack().Height(), 1u);
  std::int32_t value = 0;
  EXPECT_EQ(vstack_PopInt(Stack(), value), 1);
  EXPECT_EQ(value, 42);
}

TEST_F(FrameTest, WithoutAHandlerMessagesArePrintedByKind) {
  ASSERT_EQ(Start(), 0);
  testing::internal::CaptureStderr();
  testing::internal::CaptureStdout();
  application_->GetMessageCatcher().Catch("an error", 2);
  application_->GetMessageCatcher().Catch("a warning", 1);
  application_->GetMessageCatcher().Catch("a note", 0);
  application_->GetMessageSink().InternalMessage("internal");
  std::string out = testing::internal::GetCapturedStdout();
  std::string err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(err, "an error\na warning\n");
  EXPECT_EQ(out, "a note\ninternal\n");
}

TEST_F(FrameTest, BeforeTheStartInternalMessagesAreDropped) {
  testing::internal::CaptureStderr();
  testing::internal::CaptureStdout();
  application_->GetMessageSink().Init(application_.get());
  application_->GetMessageSink().SystemWarning("early warning");
  application_->GetMessageSink().InternalMessage("early internal");
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "early warning\n");
}

TEST_F(FrameTest, FailedCallDumpsTheCallStackOnlyWithTheOption) {
  functions_["Inner"] = [](ScriptApplication&) { return 0; };
  functions_["Command"] = [](ScriptApplication& app) {
    int found = 0;
    // Command hands on Inner's 0, so both calls fail and the dump has two names to show.
    return app.CallFunction("Inner", found);
  };
  ASSERT_EQ(Start(), 0);
  testing::internal::CaptureStderr();
  EXPECT_EQ(application_->RunCommand("x"), 0);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");

  ASSERT_EQ(Start("-xstackdump"), 0);
  testing::internal::CaptureStderr();
  EXPECT_EQ(application_->RunCommand("x"), 0);
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "---------------- Execution error. ----------------\nInner\nCommand\n" + std::string(50, '-') + "\n");
}

TEST_F(FrameTest, KVDatabaseMembers) {
  ASSERT_EQ(Start(), 0);
  KVDatabaseHolder& db = application_->GetKVDatabaseHolder();
  vstack_PushString(Stack(), "alpha");
  // The result follows the script convention: 2 means a value was pushed, 1 done without one, 0
  // failed.
  EXPECT_EQ(db.CallMember("Exists", Stack(), 0), 2);
  std::int32_t answer = 0;
  EXPECT_EQ(vstack_PopInt(Stack(), answer), 1);
  EXPECT_EQ(answer, 1);

  vstack_PushString(Stack(), "help");
  EXPECT_EQ(db.CallMember("Command", Stack(), 0), 1);
  testing::internal::CaptureStderr();
  vstack_PushString(Stack(), "bogus");
  // The refusal shows twice: as status 0 and as a report that goes through FakeDatabase::Catch to
  // standard error.
  EXPECT_EQ(db.CallMember("Command", Stack(), 0), 0);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "kivrasto: Invalid command:\n");
  EXPECT_EQ(database_->lines, (std::vector<std::string>{"help", "bogus"}));
  // Both calls took their argument off the stack, the failed one too.
  EXPECT_EQ(Stack().Height(), 0u);

  EXPECT_EQ(db.CallMember("GetCilbase", Stack(), 0), 2);
  std::string text;
  EXPECT_EQ(vstack_PopString(Stack(), text), 1);
  EXPECT_EQ(text, "base.cil");
  EXPECT_EQ(db.CallMember("ShowUniqueRootpath", Stack(), 0), 2);
  std::vector<std::string> roots;
  EXPECT_EQ(vstack_PopStringList(Stack(), roots), 1);
  EXPECT_EQ(roots, (std::vector<std::string>{"/a/", "/b/"}));

  EXPECT_EQ(db.CallMember("NoSuchMember", Stack(), 0), 0);
  EXPECT_EQ(db.CallMember("GetCilbase", Stack(), 1), 0);
  EXPECT_EQ(db.CallMember("Exists", Stack(), 0), 0);  // its argument is missing
  EXPECT_EQ(Stack().Height(), 0u);
}

TEST_F(FrameTest, ConsoleViewsAndHostsDoNothing) {
  ASSERT_EQ(Start(), 0);
  EXPECT_EQ(application_->GetLogViewHolder().CallMember("Clear", Stack(), 0), 0);
  vstack_PushString(Stack(), "text");
  // The call fails, yet it has to take its argument along, or each log call would leave a text on
  // the stack.
  EXPECT_EQ(application_->GetLogViewHolder().CallMember("LogMess", Stack(), 0), 0);
  EXPECT_EQ(Stack().Height(), 0u);
  // Argument types are still told apart although the member calls fail: Select takes a document
  // but no version as its first argument.
  EXPECT_EQ(application_->GetProductViewHolder().MemberArgTypeIs("Select", 1, TC_SVDOCUMENT), 1);
  EXPECT_EQ(application_->GetProductViewHolder().MemberArgTypeIs("Select", 1, TC_SVVERSION), 0);

  GuiHost& host = *application_->GetProductViewHost();
  EXPECT_EQ(host.Confirm("sure?"), 0);
  EXPECT_EQ(host.GetString("a/b"), "");
  EXPECT_EQ(host.GetInt("a"), 0);
  EXPECT_EQ(host.Exist("a"), 0);
  EXPECT_EQ(host.IsEnable("a"), 0);
  EXPECT_EQ(host.IsVisible("a"), 0);
  EXPECT_EQ(host.IsAdjusted("a"), 1);
  EXPECT_EQ(host.Button("a", "OK", 3), 1);
  EXPECT_EQ(host.Menu("m", 0), 1);
  std::vector<std::string> items = {"left over"};
  host.GetList("a", items);
  EXPECT_TRUE(items.empty());
}

TEST_F(FrameTest, ArgumentBuiltinsReadTheCurrentLine) {
  functions_["Command"] = [](ScriptApplication&) { return 1; };
  ASSERT_EQ(Start(), 0);
  ASSERT_EQ(application_->RunCommand("copy a -f b"), 1);
  vstack_PushString(Stack(), "copy <from> <to> [-force]");
  EXPECT_EQ(builtin_ArgIsPattern(*application_), 2);
  std::int32_t matched = 1;
  EXPECT_EQ(vstack_PopInt(Stack(), matched), 1);
  EXPECT_EQ(matched, 0);
  EXPECT_EQ(builtin_ArgMarkError(*application_), 2);
  std::string text;
  EXPECT_EQ(vstack_PopString(Stack(), text), 1);
  EXPECT_EQ(text, "copy a ?" "?-f=b");
  // The name from is still bound to a although the pattern as a whole did not match.
  vstack_PushString(Stack(), "from");
  EXPECT_EQ(builtin_ArgGet(*application_), 2);
  EXPECT_EQ(vstack_PopString(Stack(), text), 1);
  EXPECT_EQ(text, "a");
  EXPECT_EQ(builtin_ArgGetArgv(*application_), 2);
  EXPECT_EQ(vstack_PopString(Stack(), text), 1);
  EXPECT_EQ(text, "copy a -f=b");
  vstack_PushString(Stack(), "force");
  EXPECT_EQ(builtin_ArgExists(*application_), 2);
  EXPECT_EQ(vstack_PopInt(Stack(), matched), 1);
  // The typed -f does not count as force, so the option is reported as absent.
  EXPECT_EQ(matched, 0);
}

}  // namespace
