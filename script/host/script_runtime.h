// Room script/host: what a script program hosts the language with: options, the
// call stack, callbacks, built-in objects and the interfaces to views and the runtime.
//
// The seam between the application frame and the interpreter.
//
// The frame owns the run (options, scripts, stacks, messages); the
// interpreter owns scopes, symbols, the passes over the syntax tree and the
// calls of script functions by name. The frame reaches it only through this
// interface, made by the factory the program installs at start. Without one
// the frame runs with NullScriptRuntime: scripts compile, but no function is
// ever found, so StartUp is skipped and every command line fails.
#pragma once

#include <memory>
#include <string_view>

class ProgramNode;
class ScriptApplication;

class ScriptRuntime {
 public:
  virtual ~ScriptRuntime() = default;
  // Creates the scope stack with the global scope and the built-in names
  // (the application's built-in objects included). 0 or an error status.
  virtual int Initialize(ScriptApplication& application) = 0;
  // The declare pass over a new program: 1 on success.
  virtual int DeclareProgram(ScriptApplication& application, ProgramNode& program) = 0;
  // Both semantic check passes; CheckErrorsFound tells whether one failed.
  virtual void CheckProgram(ScriptApplication& application, ProgramNode& program) = 0;
  virtual int CheckErrorsFound() const = 0;
  // The initialise pass over the top-level declarations: 1 on success.
  virtual int InitializeProgram(ScriptApplication& application, ProgramNode& program) = 0;
  // Enter and leave the scope of the class "XXXSVApplication" when the
  // scripts declare it.
  virtual void EnterApplicationClass(ScriptApplication& application) = 0;
  virtual void LeaveApplicationClass(ScriptApplication& application) = 0;
  // Resolves a possibly dotted name through the scopes and calls the
  // function with the arg_count values the caller pushed: found = 1 when the name resolved, and then
  // the call runs between application.EnterCall(name) and LeaveCall (or
  // FailCall when it answered 0). Call status: 0 failure, 1 done, 2 a
  // value left on the value stack, 3 quit.
  virtual int CallByName(ScriptApplication& application, std::string_view name, int& found,
                         int arg_count) = 0;
  // Releases the symbols of the global scope and the scope stack; before
  // the programs are deleted.
  virtual void Cleanup(ScriptApplication& application) = 0;
};

class NullScriptRuntime final : public ScriptRuntime {
 public:
  int Initialize(ScriptApplication&) override { return 0; }
  int DeclareProgram(ScriptApplication&, ProgramNode&) override { return 1; }
  void CheckProgram(ScriptApplication&, ProgramNode&) override {}
  int CheckErrorsFound() const override { return 0; }
  int InitializeProgram(ScriptApplication&, ProgramNode&) override { return 1; }
  void EnterApplicationClass(ScriptApplication&) override {}
  void LeaveApplicationClass(ScriptApplication&) override {}
  int CallByName(ScriptApplication&, std::string_view, int& found, int) override {
    found = 0;
    return 0;
  }
  void Cleanup(ScriptApplication&) override {}
};

using ScriptRuntimeFactory = std::unique_ptr<ScriptRuntime> (*)();
// Installs the factory applications make their runtime with; answers the
// previous one (null: NullScriptRuntime).
ScriptRuntimeFactory SetScriptRuntimeFactory(ScriptRuntimeFactory factory);
std::unique_ptr<ScriptRuntime> CreateScriptRuntime();
