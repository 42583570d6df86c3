#include "script/running/interpreter.h"

#include <new>

#include "base/text/message.h"
#include "script/running/builtin_registry.h"
#include "script/running/script_resolver.h"
#include "script/running/symbol.h"

Interpreter::~Interpreter() { global_scope_.Release(); }

int Interpreter::Initialize(ScriptApplication& application) {
  entered_class_ = nullptr;
  scopes_.Clear();
  global_scope_.Release();
  call_depth_ = 0;
  scopes_.Push(&global_scope_);
  application.SetScopeStack(&scopes_);
  checker_.Init(application.CheckingEnabled());
  return 0;
}

int Interpreter::DeclareProgram(ScriptApplication& application, ProgramNode& program) {
  return program.Declare(application, nullptr);
}

void Interpreter::CheckProgram(ScriptApplication& application, ProgramNode& program) {
  program.Check(application);
  program.CheckPass2(application);
}

int Interpreter::InitializeProgram(ScriptApplication& application, ProgramNode& program) {
  return program.Initialize(application);
}

void Interpreter::EnterApplicationClass(ScriptApplication& application) {
  Symbol* application_class = scopes_.LookupInnermost(kApplicationClassName);
  if (application_class == nullptr || entered_class_ != nullptr) return;
  application_class->EnterScope(application);
  entered_class_ = application_class;
}

void Interpreter::LeaveApplicationClass(ScriptApplication& application) {
  if (entered_class_ == nullptr) return;
  entered_class_->LeaveScope(application);
  entered_class_ = nullptr;
}

int Interpreter::CallByName(ScriptApplication& application, std::string_view name, int& found,
                            int arg_count) {
  auto mark = scopes_.Mark();
  failure_said_ = false;
  try {
    ScriptResolver resolver(application);
    return resolver.CallByName(name, found, arg_count);
  } catch (const std::bad_alloc&) {
    // A script that allocates without end fails like any script error:
    // the values it built are freed by the unwinding, and the scopes of
    // the abandoned calls go before anything looks at them again.
    scopes_.Restore(mark);
    msg_Report("Script error: out of memory", MSG_ERROR);
    CallStack& calls = application.GetCallStack();
    if (calls.Empty()) calls.Push(name);
    CallStackDump(calls);
    return 0;
  }
}

void Interpreter::Cleanup(ScriptApplication& application) {
  entered_class_ = nullptr;
  scopes_.Clear();
  // Symbols point into the programs' nodes (function bodies): they go
  // before the frame deletes the programs.
  global_scope_.Release();
  if (application.GetScopeStack() == &scopes_) application.SetScopeStack(nullptr);
}
