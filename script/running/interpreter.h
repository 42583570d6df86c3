// The svx interpreter: the script runtime behind the application frame.
//
// It owns the scopes (the global scope with the application class and
// everything declared), the checker context and the count of nested script
// calls, and it runs the passes over the syntax tree: declare, check,
// initialise. The frame reaches it through the ScriptRuntime interface; the
// node operations, symbols and the resolver reach it through InterpreterOf.
//
// Life: made by the frame at construction (InstallScriptInterpreter, in
// script/compile, puts its factory in place) -> Initialize (global scope pushed, checking
// decided) -> DeclareProgram / CheckProgram per compiled script ->
// InitializeProgram -> EnterApplicationClass -> CallByName ... ->
// LeaveApplicationClass -> Cleanup (every symbol released before the
// programs they point into are deleted).
#pragma once

#include <cstddef>
#include <cstdint>

#include "script/running/local_slots.h"
#include "script/running/scope.h"
#include "script/running/script_application.h"
#include "script/host/script_runtime.h"
#include "script/running/semantic_check.h"

class Symbol;

class Interpreter final : public ScriptRuntime {
 public:
  // Script function calls nest at most this deep; a deeper call fails with
  // "Call depth exceeded: %s".
  static constexpr int kMaxCallDepth = 1000;
  // Nested calls of scripts whose expressions nest deeply use more machine
  // stack per level; past this many bytes below the outermost script call
  // a call fails the same way instead of overflowing the stack (8 MB by
  // default on Linux, part of it already used by the program below).
  static constexpr std::uintptr_t kMaxStackBytes = 6U << 20;

  // compile_body: the compiler of function bodies; null to run every body
  // by the tree walk.
  explicit Interpreter(CompileBodyFunction compile_body) : compile_body_(compile_body) {}
  ~Interpreter() override;

  int Initialize(ScriptApplication& application) override;
  int DeclareProgram(ScriptApplication& application, ProgramNode& program) override;
  void CheckProgram(ScriptApplication& application, ProgramNode& program) override;
  int CheckErrorsFound() const override { return checker_.HasErrors(); }
  int InitializeProgram(ScriptApplication& application, ProgramNode& program) override;
  void EnterApplicationClass(ScriptApplication& application) override;
  void LeaveApplicationClass(ScriptApplication& application) override;
  int CallByName(ScriptApplication& application, std::string_view name, int& found,
                 int arg_count) override;
  void Cleanup(ScriptApplication& application) override;

  ScopeStack& Scopes() { return scopes_; }
  CheckerContext& Checker() { return checker_; }
  int& CallDepth() { return call_depth_; }
  // Set once the cause of a failed statement has been said: the statements
  // of the calling frames that fail with it say nothing more. Cleared when
  // a failure is caught (try) and at each outermost call.
  bool& FailureSaid() { return failure_said_; }
  // The stack address of the outermost script call in progress.
  std::uintptr_t& StackBase() { return stack_base_; }
  // The slots of the compiled calls in progress.
  LocalFrames& Frames() { return frames_; }
  CompileBodyFunction BodyCompiler() const { return compile_body_; }

 private:
  Scope global_scope_;
  ScopeStack scopes_;
  CheckerContext checker_;
  int call_depth_ = 0;
  bool failure_said_ = false;
  std::uintptr_t stack_base_ = 0;
  Symbol* entered_class_ = nullptr;
  LocalFrames frames_;
  CompileBodyFunction compile_body_;
};

// One script call counted in the call depth while it lives. The stack grows
// downwards: the distance from the outermost call's frame is what the
// nested calls use.
class CallDepthGuard {
 public:
  explicit CallDepthGuard(Interpreter& interpreter) : depth_(interpreter.CallDepth()) {
    ++depth_;
    char marker = 0;
    auto here = reinterpret_cast<std::uintptr_t>(&marker);
    std::uintptr_t& base = interpreter.StackBase();
    if (depth_ == 1) base = here;
    std::uintptr_t used = base > here ? base - here : 0;
    exceeded_ = depth_ > Interpreter::kMaxCallDepth || used > Interpreter::kMaxStackBytes;
  }
  ~CallDepthGuard() { --depth_; }
  CallDepthGuard(const CallDepthGuard&) = delete;
  CallDepthGuard& operator=(const CallDepthGuard&) = delete;
  // The call goes deeper than allowed: it fails with "Call depth exceeded".
  bool Exceeded() const { return exceeded_; }

 private:
  int& depth_;
  bool exceeded_ = false;
};

// The interpreter of an application. Node operations, symbols and the
// resolver run only inside the interpreter's own passes and calls, so the
// application's runtime is always the interpreter there.
inline Interpreter& InterpreterOf(ScriptApplication& application) {
  return static_cast<Interpreter&>(application.GetRuntime());
}
