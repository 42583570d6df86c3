// The fixture of the tests that run programs both in their compiled form
// and by the tree walk and compare what each run showed (status, result,
// output, reports, call stack, value-stack height, call depth).
#pragma once

#include <filesystem>
#include <fstream>
#include <span>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "script/running/compiled_body.h"
#include "script/console/tests/exec_test_support.h"

namespace exec_test {

// A stand-in for the built-in Time (the registry knows only the built-ins'
// own names): it shows the names on the call stack, newest first, as a
// failing call would dump them, and answers 0. Called unboxed it declines
// every other time, so that compiled bodies take both ways to it.
class TestWhere : public BuiltinFunction {
 public:
  TestWhere() : BuiltinFunction("Time", TC_INT, {}) {}
  int Run(ScriptApplication& app) override {
    ShowStack(app);
    return vstack_PushInt(app.GetValueStack(), 0);
  }
  int RunUnboxed(ScriptApplication& app, std::span<const ScalarValue> args, ScalarValue& result) override {
    declined_ = !declined_;
    if (declined_ || !args.empty()) return -1;
    ShowStack(app);
    result = ScalarValue::Int(0);
    return 2;
  }

 private:
  static void ShowStack(ScriptApplication& app) {
    Output() += "stack:";
    for (const std::string& name : app.GetCallStack().Names()) Output() += " " + name;
    Output() += '\n';
  }
  bool declined_ = false;
};

struct Case {
  const char* name;
  std::string script;
  const char* function;  // called without arguments
  bool stack_dump = false;  // a failing call dumps the call stack (reports)
};

// What a run showed.
struct Outcome {
  int status = -1;
  std::string result;  // the text of a returned value
  std::string output;
  std::string reports;
  std::vector<std::string> calls;  // the call stack after the run
  std::size_t stack_height = 0;
  int call_depth = 0;
};

class CompiledBodies : public ScriptFixture {
 protected:
  void SetUp() override {
    ScriptFixture::SetUp();
    SetGeneralBuiltinMaker("Time", [] { return std::unique_ptr<Symbol>(new TestWhere()); });
  }
  void TearDown() override {
    SetCompiledBodies(true);
    ScriptFixture::TearDown();
  }

  Outcome RunCase(const Case& c, bool compiled) {
    SetCompiledBodies(compiled);
    Outcome run;
    Output().clear();
    reports_.texts.clear();
    EXPECT_TRUE(Load(c.script)) << c.name << ": " << errors_;
    if (program_ == nullptr) return run;
    if (c.stack_dump) app().EnableStackDump();
    run.status = Call(c.function);
    if (run.status == 2) vstack_PopString(app().GetValueStack(), run.result);
    run.output = Output();
    run.reports = reports_.texts;
    run.calls = app().GetCallStack().Names();
    run.stack_height = app().GetValueStack().Height();
    run.call_depth = CallDepth();
    Unload();
    return run;
  }

  // The script function the name denotes in the loaded program.
  FunctionSymbol* FunctionNamed(const char* name) {
    std::string member;
    auto* found = dynamic_cast<FunctionSymbol*>(ResolveName(InterpreterOf(app()).Scopes(), name, member));
    EXPECT_NE(found, nullptr) << name;
    return found;
  }

  void ExpectSame(const Case& c) {
    Outcome walked = RunCase(c, false);
    Outcome compiled = RunCase(c, true);
    EXPECT_EQ(compiled.status, walked.status) << c.name;
    EXPECT_EQ(compiled.result, walked.result) << c.name;
    EXPECT_EQ(compiled.output, walked.output) << c.name;
    EXPECT_EQ(compiled.reports, walked.reports) << c.name;
    EXPECT_EQ(compiled.calls, walked.calls) << c.name;
    EXPECT_EQ(compiled.stack_height, walked.stack_height) << c.name;
    EXPECT_EQ(compiled.call_depth, walked.call_depth) << c.name;
  }
};

inline std::string ReadBenchmark(const std::string& name) {
  std::ifstream in(std::filesystem::path(KV_SOURCE_DIR) / "bench/svx" / (name + ".svx"));
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

}  // namespace exec_test
