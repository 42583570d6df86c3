/*
 * Makes the console, letter case, quit and command line functions callable from scripts. Each is a
 * plain function over the application, wrapped in one shared symbol class that carries its name,
 * result type and argument types. The installer registers a maker for each name; a maker builds a
 * fresh symbol, and running that symbol forwards to the plain function, which takes its argument
 * from the value stack and answers a status.
 */
#include "script/builtins/console_builtins.h"

#include <memory>
#include <string>
#include <vector>

#include "base/sys/sys_path.h"
#include "base/text/cstr.h"
#include "base/text/message.h"
#include "script/builtins/argument_builtins.h"
#include "script/running/builtin_registry.h"
#include "script/running/script_application.h"

namespace {

// An array cannot have zero elements, so this holds a filler; the count of 0 given with it makes
// the span empty.
constexpr ::TypeCode kNoArgs[] = {0};
constexpr ::TypeCode kOneString[] = {TC_STRING};

using RunFunction = int (*)(ScriptApplication&);

// A built-in whose work is one function over the application.
class SimpleBuiltin final : public BuiltinFunction {
 public:
  // The span only points at its types; the arrays passed here have static storage, so it stays
  // valid as long as the symbol lives.
  SimpleBuiltin(const char* name, ::TypeCode result, std::span<const ::TypeCode> args, RunFunction run)
      : BuiltinFunction(name, result, args), run_(run) {}
  int Run(ScriptApplication& app) override { return run_(app); }
  // Each pushes a value of its result type or fails.
  bool AlwaysGivesValue() const override { return true; }

 private:
  RunFunction run_;
};

int RunStdOut(ScriptApplication& app) {
  std::string text;
  if (vstack_PopString(app.GetValueStack(), text) == 0) return 0;
  msg_PrintStdout(sys_ToNativeText(text), MSG_INFO);
  // 1 reports success with nothing pushed, in keeping with the TC_VOID result; the functions that
  // give a value return the status of their push instead.
  return 1;
}

int RunStdErr(ScriptApplication& app) {
  std::string text;
  if (vstack_PopString(app.GetValueStack(), text) == 0) return 0;
  msg_PrintStderr(sys_ToNativeText(text), MSG_ERROR);
  return 1;
}

int RunStdIn(ScriptApplication& app) {
  std::vector<std::string> lines;
  app.ReadStdIn(lines);
  return vstack_PushStringList(app.GetValueStack(), lines);
}

int RunToLower(ScriptApplication& app) {
  std::string text;
  if (vstack_PopString(app.GetValueStack(), text) == 0) return 0;
  cstr_ToLower(text);
  return vstack_PushString(app.GetValueStack(), std::move(text));
}

int RunToUpper(ScriptApplication& app) {
  std::string text;
  if (vstack_PopString(app.GetValueStack(), text) == 0) return 0;
  cstr_ToUpper(text);
  return vstack_PushString(app.GetValueStack(), std::move(text));
}

// Leaves the stack alone and answers 3, a status no other function in this file returns itself.
int RunQuit(ScriptApplication&) { return 3; }

// Everything a symbol needs is a template argument, so each instance is an ordinary function
// without parameters or captured state.
template <const char* Name, ::TypeCode Result, const ::TypeCode* Args, size_t Count, RunFunction Run>
std::unique_ptr<Symbol> Make() {
  return std::make_unique<SimpleBuiltin>(Name, Result, std::span<const ::TypeCode>(Args, Count), Run);
}

// Named arrays, because a string literal cannot be a template argument.
constexpr char kArgExists[] = "ArgExists";
constexpr char kArgGet[] = "ArgGet";
constexpr char kArgGetArgv[] = "ArgGetArgv";
constexpr char kArgIsPattern[] = "ArgIsPattern";
constexpr char kArgMarkError[] = "ArgMarkError";
constexpr char kStdOut[] = "StdOut";
constexpr char kStdErr[] = "StdErr";
constexpr char kStdIn[] = "StdIn";
constexpr char kToLower[] = "ToLower";
constexpr char kToUpper[] = "ToUpper";
constexpr char kQuit[] = "Quit";

}  // namespace

// The compiler does not check a row against its function: the types and count must agree with what
// it pops and pushes, and both mentions of the name must match.
void InstallConsoleBuiltins() {
  SetGeneralBuiltinMaker(kArgExists, Make<kArgExists, TC_INT, kOneString, 1, builtin_ArgExists>);
  SetGeneralBuiltinMaker(kArgGet, Make<kArgGet, TC_STRING, kOneString, 1, builtin_ArgGet>);
  SetGeneralBuiltinMaker(kArgGetArgv, Make<kArgGetArgv, TC_STRING, kNoArgs, 0, builtin_ArgGetArgv>);
  SetGeneralBuiltinMaker(kArgIsPattern, Make<kArgIsPattern, TC_INT, kOneString, 1, builtin_ArgIsPattern>);
  SetGeneralBuiltinMaker(kArgMarkError, Make<kArgMarkError, TC_STRING, kNoArgs, 0, builtin_ArgMarkError>);
  SetGeneralBuiltinMaker(kStdOut, Make<kStdOut, TC_VOID, kOneString, 1, RunStdOut>);
  SetGeneralBuiltinMaker(kStdErr, Make<kStdErr, TC_VOID, kOneString, 1, RunStdErr>);
  SetGeneralBuiltinMaker(kStdIn, Make<kStdIn, TC_STRINGLIST, kNoArgs, 0, RunStdIn>);
  SetGeneralBuiltinMaker(kToLower, Make<kToLower, TC_STRING, kOneString, 1, RunToLower>);
  SetGeneralBuiltinMaker(kToUpper, Make<kToUpper, TC_STRING, kOneString, 1, RunToUpper>);
  SetGeneralBuiltinMaker(kQuit, Make<kQuit, TC_VOID, kNoArgs, 0, RunQuit>);
}
