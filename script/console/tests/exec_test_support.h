// A script application for tests: compiles svx text, runs the initialise
// pass and calls functions by name. A few stand-in built-ins (StdOut
// collecting its texts, Str, Quit) let scripts show what they computed.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include <memory>

#include "base/text/message.h"
#include "script/running/builtin_registry.h"
#include "script/compile/body_compiler.h"
#include "script/console/console_application.h"
#include "script/running/interpreter.h"
#include "script/values/scalar_values.h"
#include "script/lexing/script_source.h"
#include "script/values/value_stack.h"

namespace exec_test {

inline std::string& Output() {
  static std::string output;
  return output;
}

class TestStdOut : public BuiltinFunction {
 public:
  static constexpr ::TypeCode kArgs[] = {TC_STRING};
  TestStdOut() : BuiltinFunction("StdOut", TC_VOID, kArgs) {}
  int Run(ScriptApplication& app) override {
    std::string text;
    if (vstack_PopString(app.GetValueStack(), text) == 0) return 0;
    Output() += text;
    Output() += '\n';
    return 1;
  }
};

class TestStr : public BuiltinFunction {
 public:
  static constexpr ::TypeCode kArgs[] = {TC_INT};
  TestStr() : BuiltinFunction("Str", TC_STRING, kArgs) {}
  int Run(ScriptApplication& app) override {
    std::int32_t value = 0;
    if (vstack_PopInt(app.GetValueStack(), value) == 0) return 0;
    return vstack_PushString(app.GetValueStack(), std::to_string(value));
  }
};

class TestQuit : public BuiltinFunction {
 public:
  TestQuit() : BuiltinFunction("Quit", TC_VOID, {}) {}
  int Run(ScriptApplication&) override { return 3; }
};

// Collects reports instead of printing them.
class ReportCollector : public ReportCatcher {
 public:
  void Catch(std::string_view text, int level) override {
    texts += std::string(text) + "|" + std::to_string(level) + "\n";
  }
  std::string texts;
};

class ScriptFixture : public testing::Test {
 protected:
  void SetUp() override {
    BuiltinRegistry_ResetForTests();
    SetGeneralBuiltinMaker("StdOut", [] { return std::unique_ptr<Symbol>(new TestStdOut()); });
    SetGeneralBuiltinMaker("Str", [] { return std::unique_ptr<Symbol>(new TestStr()); });
    SetGeneralBuiltinMaker("Quit", [] { return std::unique_ptr<Symbol>(new TestQuit()); });
    Output().clear();
    InstallScriptInterpreter();
  }
  void TearDown() override {
    Unload();
    SetScriptRuntimeFactory(nullptr);
    BuiltinRegistry_ResetForTests();
  }

  // Compiles and initialises; the compile's standard error in errors.
  bool Load(std::string_view text, int checking = 0) {
    Unload();
    // The application has no database: nothing here calls KVDatabase.
    application_ = std::make_unique<ConsoleApplication>(nullptr);
    application_->Initialize(checking);
    testing::internal::CaptureStderr();
    TextLineSource source(text);
    program_ = CompileScriptLines(*application_, source);
    errors_ = testing::internal::GetCapturedStderr();
    if (program_ == nullptr) return false;
    if (application_->GetRuntime().InitializeProgram(*application_, *program_) != 1) return false;
    application_->EnterApplicationClass();
    application_->MarkStarted();
    return true;
  }

  // The symbols go before the program they point into.
  void Unload() {
    if (application_ != nullptr) application_->Cleanup();
    program_.reset();
    application_.reset();
  }

  int CallDepth() { return InterpreterOf(app()).CallDepth(); }
  ScriptApplication& app() { return *application_; }

  // Calls a function; found must be 1. Reports go to reports_.
  int Call(std::string_view name) {
    CatcherScope catcher(&reports_);
    int found = 0;
    int status = application_->CallFunction(name, found);
    EXPECT_EQ(found, 1) << name;
    return status;
  }

  // Calls a function that returns a value and takes its text.
  std::string CallForText(std::string_view name) {
    std::size_t height = application_->GetValueStack().Height();
    int status = Call(name);
    if (status != 2) return "status " + std::to_string(status);
    std::string text;
    vstack_PopString(application_->GetValueStack(), text);
    EXPECT_EQ(application_->GetValueStack().Height(), height);
    return text;
  }

  std::unique_ptr<ConsoleApplication> application_;
  std::unique_ptr<ProgramNode> program_;
  std::string errors_;
  ReportCollector reports_;
};

}  // namespace exec_test
