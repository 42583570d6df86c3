/*
 * Carries one script application from its command line to its teardown. The constructor obtains a
 * runtime, ParseProgramArguments fills the options that Initialize, LoadScripts and StartSession
 * read later, and those three reset the state, compile the programs and start them. While scripts
 * run, calls by name or by callback id are handed to the runtime or to a bound symbol, and the
 * call stack is kept for a dump on failure. EndSession drops the settings, and Cleanup takes down
 * the rest, the options last.
 */
#include "script/running/script_application.h"

#include <utility>

#include "base/doc/file_type_access.h"
#include "base/names/path_names.h"
#include "base/text/message.h"
#include "base/text/scrambler.h"
#include "script/running/symbol.h"
#include "script/values/item_cache.h"
#include "script/values/native_holders.h"
#include "script/values/script_file.h"
#include "script/values/value_factory.h"

namespace {

// One slot shared by the setter and CreateScriptRuntime, hence the reference.
ScriptRuntimeFactory& RuntimeFactory() {
  static ScriptRuntimeFactory factory = nullptr;
  return factory;
}

}  // namespace

// Answers the previous factory so that a caller can put it back. An application takes its runtime
// in its constructor, so a change reaches only those constructed later.
ScriptRuntimeFactory SetScriptRuntimeFactory(ScriptRuntimeFactory factory) {
  return std::exchange(RuntimeFactory(), factory);
}

// Never answers null: without a factory, or when the factory yields nothing, the null runtime
// stands in. The application's methods rely on this and call through runtime_ unchecked.
std::unique_ptr<ScriptRuntime> CreateScriptRuntime() {
  if (RuntimeFactory() != nullptr) {
    if (std::unique_ptr<ScriptRuntime> runtime = RuntimeFactory()()) return runtime;
  }
  return std::make_unique<NullScriptRuntime>();
}

ScriptApplication::ScriptApplication(std::unique_ptr<DatabaseTarget> database)
    : database_(std::move(database)),
      runtime_(CreateScriptRuntime()),
      product_view_("SVProductView", kProductViewMembers),
      version_view_("SVVersionView", kVersionViewMembers),
      log_view_("SVLogView", kLogViewMembers) {}

// Takes the sink out only when it is this application's own; one installed by somebody else stays.
ScriptApplication::~ScriptApplication() {
  // Messages may still arrive while the rest is taken down; they must not
  // reach a sink that is going away.
  if (::GetMessageSink() == &sink_) ::SetMessageSink(nullptr);
}

// Answers the stack that was current, so the caller can set it again afterwards.
ScopeStack* ScriptApplication::SetScopeStack(ScopeStack* scopes) { return std::exchange(scopes_, scopes); }

// The dump has to come before Clear, which empties what it prints.
void ScriptApplication::FailCall() {
  if (stack_dump_ != 0 && !calls_.Empty()) {
    CallStackDump(calls_);
  }
  calls_.Clear();
}

// A callback bound to a symbol is invoked directly, between EnterCall and LeaveCall. One that has
// only a name goes through CallFunction, whose found flag is dropped here. With neither, the
// answer is 1.
int ScriptApplication::RunBoundCallback(int callback_id) {
  std::string name;
  Symbol* target = GetCallbackTable().Lookup(callback_id, name);
  if (target != nullptr) {
    EnterCall(name);
    const int status = target->Invoke("", *this, name, 0);
    LeaveCall();
    return status;
  }
  if (name.empty()) return 1;
  int found = 0;
  return CallFunction(name, found);
}

// The flag is set for the length of this call and then put back, because calls nest: a
// CallFunction made inside a CallDefinedFunction runs with false, and the outer call goes on with
// true.
int ScriptApplication::CallFunction(std::string_view name, int& found, int arg_count) {
  found = 0;
  const bool outer = std::exchange(member_required_, false);
  const int status = runtime_->CallByName(*this, name, found, arg_count);
  member_required_ = outer;
  return status;
}

// Differs from CallFunction only in the flag the runtime runs under.
int ScriptApplication::CallDefinedFunction(std::string_view name, int& found, int arg_count) {
  found = 0;
  const bool outer = std::exchange(member_required_, true);
  const int status = runtime_->CallByName(*this, name, found, arg_count);
  member_required_ = outer;
  return status;
}

std::string ScriptApplication::GetCopyright() const {
  return "Kivrasto configuration management. All rights reserved.";
}

int ScriptApplication::SetConfigValue(std::string_view name, std::string_view value) {
  if (!settings_loaded_) return 0;
  return settings_.StoreHomeValue(settings_file_, name, value);
}

// Empty when no config file is loaded, which ApplyScramblerKeys takes as no setting.
std::string ScriptApplication::GetConfigValue(std::string_view name) {
  std::string out;
  if (!settings_loaded_) return out;
  int level = 0;
  settings_.GetValue(name, out, level, 0);
  return out;
}

// Answers -1 with out empty both when the name gives no path and when the file has no description.
int ScriptApplication::GetFileType(std::string_view file_name, std::string& out) {
  out.clear();
  // Through the document layer, so that a managed identity is described by
  // its stored file like any other document.
  ScriptFile file(file_name);
  std::string path = file.GetFilespec();
  if (path.empty()) return -1;
  out = ftype_Describe(path);
  return out.empty() ? -1 : 0;
}

// remaining is filled even when parsing fails; the status is that of Parse alone.
int ScriptApplication::ParseProgramArguments(std::string_view line, std::string& remaining) {
  arguments_.Clear();
  int status = arguments_.Parse(line, true);
  AfterOptionsParsed();
  remaining = arguments_.ToText(false);
  return status;
}

int ScriptApplication::Initialize(int checking) {
  ItemCache_Init();
  InstallNativeValueHolders();
  values_.Reset();
  calls_.Clear();
  callbacks_.Clear();
  // A nonzero argument forces checking; with 0 the option decides, so the arguments must be parsed
  // before this runs.
  checking_ = checking != 0 ? 1 : arguments_.HasOption("xsemcheck");
  database_holder_.SetTarget(database_.get());
  SetSvProvider(GetSvProvider());
  product_view_.SetProvider(GetProductViewProvider());
  version_view_.SetProvider(GetVersionViewProvider());
  log_view_.SetProvider(GetLogViewProvider());
  return runtime_->Initialize(*this);
}

// The first source that yields a path wins: -xprogram as given, -xsvx searched for, default_name
// searched for, then default_path as given. With -xsvx=foo not found, a default that is found runs
// after a warning; with no default either, path becomes "foo" and the compile reports it.
int ScriptApplication::LoadScripts(std::string_view default_path, std::string_view default_name) {
  std::string path = arguments_.GetOptionValue("xprogram");
  if (path.empty()) {
    const std::string named = arguments_.HasOption("xsvx") ? arguments_.GetOptionValue("xsvx") : std::string();
    if (!named.empty()) path = path_FindFile(named, "KIVRASTO_ROOT", "svx");
    const bool named_missing = !named.empty() && path.empty();
    if (path.empty() && !default_name.empty()) path = path_FindFile(default_name, "KIVRASTO_ROOT", "svx");
    if (path.empty()) path = std::string(default_path);
    // A start script that was asked for and not found is said, whether
    // another one runs in its place or none does.
    if (named_missing && path.empty()) {
      path = named;  // compiling it names the missing file
    } else if (named_missing) {
      msg_ReportF(MSG_WARNING, "xsvx: no start script %s in the svx folders; %s runs instead", named,
                  path);
    }
  }
  if (path.empty()) {
    msg_Report("No start script: name one, or give -xprogram=FILE or -xsvx=NAME", MSG_ERROR);
    return -1;
  }
  start_program_ = CompileScript(*this, path);
  if (start_program_ == nullptr) return -1;
  // Set only once the start script has compiled, so a failed compile leaves the former path.
  start_script_path_ = path;
  if (arguments_.HasOption("xuser")) {
    user_program_ = CompileScript(*this, arguments_.GetOptionValue("xuser"));
    if (user_program_ == nullptr) return -1;
  }
  return 0;
}

int ScriptApplication::LoadConfigFile(std::string_view file_name) {
  settings_.Open(file_name);
  settings_loaded_ = true;
  settings_file_ = std::string(file_name);
  return 0;
}

// The flag makes a second call, or one without a loaded file, do nothing.
void ScriptApplication::FreeConfigFile() {
  if (!settings_loaded_) return;
  settings_.Close();
  settings_file_.clear();
  settings_loaded_ = false;
}

// The settings must be loaded before the keys are read from them, and the sinks are connected
// before the programs start, so that messages from their initialization reach this application.
int ScriptApplication::StartSession() {
  if (arguments_.HasOption("xstackdump")) stack_dump_ = 1;
  LoadConfigFile("kvr5.cfg");
  ApplyScramblerKeys();
  sink_.Init(this);
  SetMessageSink(&sink_);
  database_->SetOwner(&sink_);
  catcher_.SetSink(&sink_);
  database_->InstallMessageSink(&catcher_);
  // InitializeProgram answers 1 for success, unlike the methods here that answer 0. The user
  // program starts only after the start program has succeeded.
  if (start_program_ != nullptr && runtime_->InitializeProgram(*this, *start_program_) != 1) return -1;
  if (user_program_ != nullptr && runtime_->InitializeProgram(*this, *user_program_) != 1) return -1;
  return 0;
}

void ScriptApplication::ApplyScramblerKeys() {
  std::string keys = GetConfigValue("ScramblerKeys");
  // The value itself is never shown: it is the key of a peer's protocol.
  if (!keys.empty() && scrambler_SetKeys(keys) != 0)
    msg_Report("ScramblerKeys: the setting is not understood, the built-in keys stay", MSG_WARNING);
}

int ScriptApplication::EndSession() {
  FreeConfigFile();
  return 0;
}

int ScriptApplication::Cleanup() {
  product_view_.SetProvider(nullptr);
  version_view_.SetProvider(nullptr);
  log_view_.SetProvider(nullptr);
  // Runs while both programs still exist; they are freed only afterwards.
  runtime_->Cleanup(*this);
  start_program_.reset();
  user_program_.reset();
  calls_.Clear();
  values_.Reset();
  callbacks_.Clear();
  ItemCache_Free();
  arguments_.Clear();
  return 0;
}
