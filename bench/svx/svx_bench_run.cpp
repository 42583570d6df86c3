// svx_bench_run SCRIPT: compiles the script, calls its function Main and
// prints the text Main returns. Exit code 0 when Main returned a value.
//
// The general built-ins belong to their own layer; until it is linked here
// the one built-in the benchmarks need, Str (int to text), is defined below.
#include <cstdio>
#include <memory>
#include <string>

#include "script/running/builtin_registry.h"
#include "script/syntax/compile_script.h"
#include "script/console/console_application.h"
#include "script/compile/body_compiler.h"
#include "script/values/value_stack.h"

namespace {

class BenchStr : public BuiltinFunction {
 public:
  static constexpr ::TypeCode kArgs[] = {TC_INT};
  BenchStr() : BuiltinFunction("Str", TC_STRING, kArgs) {}
  int Run(ScriptApplication& app) override {
    std::int32_t value = 0;
    if (vstack_PopInt(app.GetValueStack(), value) == 0) return 0;
    return vstack_PushString(app.GetValueStack(), std::to_string(value));
  }
  int RunUnboxed(ScriptApplication&, std::span<const ScalarValue> args, ScalarValue& result) override {
    if (args.size() != 1 || args[0].kind != ScalarValue::Kind::kInt) return -1;
    result.SetDecimalText(args[0].integer);
    return 2;
  }
};

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: svx_bench_run SCRIPT\n");
    return 2;
  }
  SetGeneralBuiltinMaker("Str", [] { return std::unique_ptr<Symbol>(new BenchStr()); });
  InstallScriptInterpreter();
  // No database: the benchmarks do not touch KVDatabase.
  ConsoleApplication app(nullptr);
  app.Initialize(0);
  std::unique_ptr<ProgramNode> program = CompileScript(app, argv[1]);
  if (program == nullptr || app.GetRuntime().InitializeProgram(app, *program) != 1) return 1;
  app.EnterApplicationClass();
  app.MarkStarted();
  int found = 0;
  int status = app.CallFunction("Main", found);
  std::string text;
  if (status == 2) vstack_PopString(app.GetValueStack(), text);
  // The symbols go before the program they point into.
  app.Cleanup();
  if (status != 2) {
    std::fprintf(stderr, "svx_bench_run: Main failed\n");
    return 1;
  }
  std::printf("%s\n", text.c_str());
  return 0;
}
