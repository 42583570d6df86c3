// Room script/running: a script from its syntax tree to its run: the parser, the
// application frame, the declare, check and initialise passes and the interpreter.
//
// ScriptApplication: the host of the svx language in every script program.
//
// It owns the program's options (the argument list), the compiled scripts,
// the run-time stacks, the callback table, the built-in objects, the
// settings and the routing of messages to the script. Programs derive their
// own application (ConsoleApplication) and drive it through its life:
//
//   constructed -> Initialize (stacks emptied, interpreter ready, built-in
//   objects bound) -> LoadScripts (start script and user script compiled)
//   -> StartSession (settings loaded, messages routed to the sink, top-level
//   declarations initialised) -> MarkStarted (from here on messages go to the
//   script's MessageHandler functions) -> running (CallFunction) ->
//   EndSession -> Cleanup (scripts, scopes and stacks freed) -> destroyed.
//
// The database session is opened before the application exists and closed
// after its run; the application only holds the database binding, which
// the built-in object KVDatabase calls.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "base/names/logical_names.h"
#include "script/host/argument_list.h"
#include "script/host/builtin_objects.h"
#include "script/host/call_stack.h"
#include "script/host/callback_table.h"
#include "script/host/command_capture.h"
#include "script/syntax/compile_script.h"
#include "script/values/database_target.h"
#include "script/running/message_routing.h"
#include "script/host/script_runtime.h"
#include "script/values/value_stack.h"

class GuiHost;
class ScopeStack;
class SvValueProvider;

class ScriptApplication : public ScriptCompileHost {
 public:
  // The database binding is the target of the built-in object KVDatabase.
  explicit ScriptApplication(std::unique_ptr<DatabaseTarget> database);
  ~ScriptApplication() override;
  ScriptApplication(const ScriptApplication&) = delete;
  ScriptApplication& operator=(const ScriptApplication&) = delete;

  int IsStarted() const { return started_; }
  ArgumentList& GetArgumentList() { return arguments_; }
  CallbackTable& GetCallbackTable() { return callbacks_; }
  // The interpreter keeps its scope stack here; answers the previous one.
  ScopeStack* SetScopeStack(ScopeStack* scopes);
  ScopeStack* GetScopeStack() const { return scopes_; }
  ValueStack& GetValueStack() { return values_; }
  CallStack& GetCallStack() { return calls_; }
  ScriptRuntime& GetRuntime() { return *runtime_; }
  void EnterCall(std::string_view name) { calls_.Push(name); }
  // name outlives the call (CallStack::PushKept).
  void EnterKeptCall(const std::string& name) { calls_.PushKept(name); }
  void LeaveCall() { calls_.Pop(); }
  // A failed call: the call-stack dump when the option xstackdump is on.
  void FailCall();

  virtual GuiHost* GetProductViewHost() = 0;
  virtual GuiHost* GetVersionViewHost() = 0;
  virtual GuiHost* GetLogViewHost() = 0;
  KVDatabaseHolder& GetKVDatabaseHolder() { return database_holder_; }
  ViewHolder& GetProductViewHolder() { return product_view_; }
  ViewHolder& GetVersionViewHolder() { return version_view_; }
  ViewHolder& GetLogViewHolder() { return log_view_; }
  CommandCapture& GetCommandCapture() { return capture_; }

  // Calls a script function (the name may be dotted) with the arg_count
  // values the caller pushed for its parameters. found = 1 when the name
  // resolved. Call status: 0 failure, 1 done, 2 a value left on the value
  // stack, 3 quit.
  int CallFunction(std::string_view name, int& found, int arg_count = 0);
  // The same, but a class that lacks the function counts as not found
  // (found 0, nothing called): for callers with a default of their own to
  // run in its place, such as the views' actions.
  int CallDefinedFunction(std::string_view name, int& found, int arg_count = 0);
  // Runs what a command id is bound to: a symbol the script bound, else a
  // function by its name. Answers the call status as CallFunction does,
  // 1 when nothing is bound to the id.
  int RunBoundCallback(int callback_id);
  // True while the look-up of CallDefinedFunction is asked for.
  bool MemberRequired() const { return member_required_; }

  std::string GetAppVersion() const { return "R5A2"; }
  const std::string& GetStartScriptPath() const { return start_script_path_; }
  std::string GetCopyright() const;
  virtual void SpareHook() {}
  virtual void AfterDialog() {}
  virtual void BeforeDialog() {}
  virtual void GlobalRefresh() {}
  virtual void GlobalEnableIcons(int) {}
  virtual void RefreshFromDisk() {}
  // Shows the version window the way the application shows it (the
  // graphical client asks its script first); nothing by default.
  virtual void DisplayVersionWindow() {}
  // Rewrites the setting in the user's own copy of the settings file; 0
  // when no settings file is loaded.
  int SetConfigValue(std::string_view name, std::string_view value);
  // The first value of the setting, "" when none.
  std::string GetConfigValue(std::string_view name);
  // The file-type description of a file into out: 0, or -1 when the name
  // does not resolve or nothing describes it.
  int GetFileType(std::string_view file_name, std::string& out);
  // Answers the previous trace flag of the message sink.
  int EnableInternalLog(int flag) { return sink_.SetTraceFlag(flag); }
  virtual void SaveWindowLayout() {}
  // Lines of standard input for the built-in ReadStdIn.
  virtual void ReadStdIn(std::vector<std::string>& out) { out.clear(); }
  virtual void ShowProgress(std::string_view text) override { (void)text; }
  virtual SvValueProvider* GetSvProvider() { return nullptr; }
  virtual ViewProvider* GetProductViewProvider() { return nullptr; }
  virtual ViewProvider* GetVersionViewProvider() { return nullptr; }
  virtual ViewProvider* GetLogViewProvider() { return nullptr; }
  virtual void AfterOptionsParsed() {}

  // Fills the argument list from the program's command line with option
  // recognition on; the words that are not options come back as text.
  // Non-zero when the line does not parse.
  int ParseProgramArguments(std::string_view line, std::string& remaining);
  // checking: 1 turns the semantic check on; 0 leaves it to xsemcheck.
  int Initialize(int checking);
  // The start script: xprogram, else xsvx searched, else the default name
  // searched, else the default path; then the xuser script. 0 or -1.
  int LoadScripts(std::string_view default_path, std::string_view default_name);
  // Settings, message routing and the initialise pass; 0 or -1.
  int StartSession();
  int EndSession();
  void EnterApplicationClass() { runtime_->EnterApplicationClass(*this); }
  void LeaveApplicationClass() { runtime_->LeaveApplicationClass(*this); }
  void MarkStarted() { started_ = 1; }
  int Cleanup();

  MessageSink& GetMessageSink() { return sink_; }
  MessageCatcher& GetMessageCatcher() { return catcher_; }
  DatabaseTarget& GetDatabase() { return *database_; }
  int StackDumpEnabled() const { return stack_dump_; }
  // What the option xstackdump turns on at the start of a session, for
  // applications run without one.
  void EnableStackDump() { stack_dump_ = 1; }
  ProgramNode* StartProgram() const { return start_program_.get(); }
  ProgramNode* UserProgram() const { return user_program_.get(); }

  // ScriptCompileHost: the passes belong to the interpreter.
  int DeclareProgram(ProgramNode& program) override { return runtime_->DeclareProgram(*this, program); }
  int CheckingEnabled() const override { return checking_; }
  void CheckProgram(ProgramNode& program) override { runtime_->CheckProgram(*this, program); }
  int CheckErrorsFound() const override { return runtime_->CheckErrorsFound(); }

 private:
  int LoadConfigFile(std::string_view file_name);
  void FreeConfigFile();
  // The setting "ScramblerKeys" replaces the built-in scrambler keys; a
  // value that does not read is warned about and changes nothing.
  void ApplyScramblerKeys();

  std::unique_ptr<DatabaseTarget> database_;
  std::unique_ptr<ScriptRuntime> runtime_;
  int started_ = 0;
  int stack_dump_ = 0;
  int checking_ = 0;
  ProgramArgumentList arguments_;
  MessageSink sink_;
  MessageCatcher catcher_;
  LogicalNames settings_;
  bool settings_loaded_ = false;
  std::string settings_file_;
  CommandCapture capture_;
  bool member_required_ = false;
  CallbackTable callbacks_;
  ScopeStack* scopes_ = nullptr;  // the interpreter's
  ValueStack values_;
  CallStack calls_;
  std::unique_ptr<ProgramNode> start_program_;
  std::unique_ptr<ProgramNode> user_program_;
  std::string start_script_path_;
  KVDatabaseHolder database_holder_;
  ViewHolder product_view_;
  ViewHolder version_view_;
  ViewHolder log_view_;
};
