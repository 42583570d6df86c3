#include "script/running/symbol.h"

#include <optional>

#include "base/text/message.h"
#include "script/running/compiled_body.h"
#include "script/host/gui_host.h"
#include "script/running/exec_block.h"
#include "script/values/scalar_values.h"
#include "script/running/interpreter.h"
#include "script/running/register_code.h"
#include "script/values/value_stack.h"

void Symbol::MarkUsed(bool also_owners) {
  for (Symbol* symbol = this; symbol != nullptr; symbol = symbol->owner_) {
    symbol->used_ = true;
    if (!also_owners) break;
  }
}

// --- Variables ----------------------------------------------------------------

int VariableSymbol::IsSet(std::string_view member) {
  if (member == "SetNull") set_ = true;
  return set_ ? 1 : 0;
}

int VariableSymbol::CanBeCopied(std::string_view member) const {
  return holder_ != nullptr ? holder_->CanBeCopied(member) : 0;
}

int VariableSymbol::Assign(std::unique_ptr<ValueHolder> value) {
  if (value == nullptr) return 0;
  // The resolver keeps memos of holders by scope epoch; this one goes.
  ScopeEpoch_Advance();
  holder_ = std::move(value);
  set_ = true;
  return 1;
}

int VariableSymbol::Invoke(std::string_view member, ScriptApplication& app, std::string_view, int) {
  return holder_ != nullptr ? holder_->CallMember(member, app.GetValueStack(), 0) : 0;
}

int VariableSymbol::GetValue(std::string_view member, ScriptApplication& app, std::string_view) {
  return holder_ != nullptr ? holder_->CallMember(member, app.GetValueStack(), 1) : 0;
}

::TypeCode VariableSymbol::TypeOf(std::string_view member) const {
  return holder_ != nullptr ? holder_->MemberResultType(member) : 0;
}

int VariableSymbol::ArgCountIs(std::string_view member, int count) const {
  return holder_ != nullptr ? holder_->MemberArgCountIs(member, count) : 0;
}

int VariableSymbol::ArgTypeIs(std::string_view member, int index, ::TypeCode type) const {
  return holder_ != nullptr ? holder_->MemberArgTypeIs(member, index, type) : 0;
}

int VariableSymbol::HasMember(std::string_view member) const {
  return holder_ != nullptr ? holder_->HasMember(member) : 0;
}

// --- Functions ----------------------------------------------------------------

FunctionSymbol::~FunctionSymbol() = default;

int FunctionSymbol::CanBeCopied(std::string_view) const {
  return ReturnType() == TC_VOID && parameters_->empty() ? 1 : 0;
}

int FunctionSymbol::GetValue(std::string_view, ScriptApplication& app, std::string_view) {
  return PushFunctionValue(app, *this, FullName(""));
}

::TypeCode FunctionSymbol::TypeOf(std::string_view) const {
  if (ReturnType() == TC_VOID && parameters_->empty()) return TC_FUNCTION;
  return ReturnType();
}

int FunctionSymbol::ArgCountIs(std::string_view, int count) const {
  return static_cast<std::size_t>(count) == parameters_->size() && count >= 0 ? 1 : 0;
}

int FunctionSymbol::ArgTypeIs(std::string_view, int index, ::TypeCode type) const {
  if (index < 1 || static_cast<std::size_t>(index) > parameters_->size()) return 0;
  return (*parameters_)[static_cast<std::size_t>(index - 1)].Type() == type ? 1 : 0;
}

int FunctionSymbol::CheckInterface(std::string_view name, const ValueHolder* return_type,
                                   const ParameterList& parameters) const {
  return Owner() != nullptr ? Owner()->CheckInterface(name, return_type, parameters) : 1;
}

int FunctionSymbol::IsExpectedFunction(std::string_view name) const {
  return Owner() != nullptr ? Owner()->IsExpectedFunction(name) : 0;
}

std::string FunctionSymbol::FullName(std::string_view) const {
  std::string prefix = Owner() != nullptr ? Owner()->FullName(name_) : std::string();
  if (!prefix.empty()) prefix += '.';
  return prefix + name_;
}

void FunctionSymbol::BindCallback(GuiHost* host, std::string_view path) {
  callback_host_ = host;
  callback_path_.assign(path);
  // A call of a bound function changes the host's current object: compiled
  // callers that call it directly must look at it again.
  ++DeclarationEpoch();
}

void FunctionSymbol::ReportDepthExceeded() const {
  msg_Report(msg_Format("Call depth exceeded: %s", FullName("")), MSG_ERROR);
}

namespace {

// Gives a call its own scope stack (the caller's scopes become invisible)
// and the scopes of the enclosing classes, and puts everything back on
// every exit path.
class CallScopes {
 public:
  CallScopes(ScriptApplication& app, Symbol* owner)
      : app_(app), owner_(owner), mark_(InterpreterOf(app).Scopes().BeginCall()) {
    parameters_.MarkTransient();
    if (owner_ != nullptr) owner_->EnterForCall(app_);
    InterpreterOf(app_).Scopes().Push(&parameters_);
  }
  ~CallScopes() {
    ScopeStack& scopes = InterpreterOf(app_).Scopes();
    scopes.Remove(&parameters_);
    parameters_.Release();
    if (owner_ != nullptr) owner_->LeaveForCall(app_);
    scopes.EndCall(mark_);
  }
  CallScopes(const CallScopes&) = delete;
  CallScopes& operator=(const CallScopes&) = delete;
  Scope& Parameters() { return parameters_; }

 private:
  ScriptApplication& app_;
  Symbol* owner_;
  std::size_t mark_;
  Scope parameters_;
};

// A compiled call's frame of local slots, current while the call runs.
class FrameGuard {
 public:
  FrameGuard(LocalFrames& frames, std::size_t count) : frames_(frames), previous_(frames.Enter(count)) {}
  ~FrameGuard() { frames_.Leave(previous_); }
  FrameGuard(const FrameGuard&) = delete;
  FrameGuard& operator=(const FrameGuard&) = delete;

 private:
  LocalFrames& frames_;
  std::size_t previous_;
};

}  // namespace

void FunctionSymbol::Compile(ScriptApplication& app) {
  if (compiled_ != nullptr || compiling_ || !CompiledBodiesOn() || InterpreterOf(app).BodyCompiler() == nullptr) {
    return;
  }
  CallScopes scopes(app, Owner());
  CompileInCallScopes(app);
}

void FunctionSymbol::CompileInCallScopes(ScriptApplication& app) {
  if (compiled_ != nullptr || compiling_ || !CompiledBodiesOn()) return;
  // A callee compiled on the way that calls this function back finds no
  // register form here and makes none of its own for that call.
  CompileBodyFunction compile_body = InterpreterOf(app).BodyCompiler();
  if (compile_body == nullptr) return;
  compiling_ = true;
  compiled_ = compile_body(app, *body_, *parameters_, ReturnType(), this);
  compiling_ = false;
}

bool FunctionSymbol::RegistersReady(ScriptApplication& app) {
  regcode::Function* registers = Registers();
  if (registers == nullptr) return false;
  if (registers->ReadyEpoch() == DeclarationEpoch()) return true;
  CallScopes scopes(app, Owner());
  return registers->Ready(app, *this);
}

// The body run on its parameters: inserted into the call's scope, last
// first, each also in its frame slot when the body is compiled.
StatementStatus FunctionSymbol::RunBody(ScriptApplication& app, Scope& parameters) {
  ValueStack& stack = app.GetValueStack();
  Interpreter& interpreter = InterpreterOf(app);
  FrameGuard frame_slots(interpreter.Frames(), compiled_ != nullptr ? compiled_->SlotCount() : 0);
  for (std::size_t i = parameters_->size(); i > 0; --i) {
    const ParameterDecl& parameter = (*parameters_)[i - 1];
    std::unique_ptr<ValueHolder> value = vstack_Pop(stack);
    if (parameter.name.empty()) continue;  // an unnamed parameter drops its value
    // The parameter's name belongs to the function, which outlives the call.
    Symbol* symbol = parameters.InsertKeptName(
        parameter.name, std::make_unique<VariableSymbol>(nullptr, Line(), std::move(value)));
    if (compiled_ != nullptr) interpreter.Frames().Slot(i - 1).symbol = static_cast<VariableSymbol*>(symbol);
  }
  // A function bound to a user-interface object works relative to it.
  if (callback_host_ != nullptr && !callback_path_.empty()) callback_host_->CD(callback_path_);
  return compiled_ != nullptr ? compiled_->Run(app) : nodelist_ExecuteBlock(*body_, app);
}

int FunctionSymbol::Invoke(std::string_view member, ScriptApplication& app, std::string_view,
                           int arg_count) {
  ValueStack& stack = app.GetValueStack();
  // The frame covers exactly the caller's arguments: whatever happens in
  // the body, the caller finds the stack as the status promises.
  ValueStackFrame frame(stack, arg_count);
  if (!member.empty() || !frame.ArgumentsPresent()) return frame.Close(0);
  // A call with another number of values than parameters would take its
  // caller's values or leave some behind.
  if (static_cast<std::size_t>(arg_count) != parameters_->size()) return frame.Close(0);
  Interpreter& interpreter = InterpreterOf(app);
  CallDepthGuard depth(interpreter);
  if (depth.Exceeded()) {
    ReportDepthExceeded();
    return frame.Close(0);
  }

  std::optional<StatementStatus> status;
  // Register code sees no scope: when its names were checked in this state
  // of declarations, the call needs none.
  if (Registers() != nullptr && Registers()->ReadyEpoch() == DeclarationEpoch()) {
    status = compiled_->RunOnRegisters(app, *this);
  }
  if (!status) {
    CallScopes scopes(app, Owner());
    CompileInCallScopes(app);
    if (compiled_ != nullptr && callback_host_ == nullptr) status = compiled_->RunOnRegisters(app, *this);
    if (!status) status = RunBody(app, scopes.Parameters());
  }

  switch (*status) {
    case StatementStatus::kNormal:
    case StatementStatus::kReturn: {
      ::TypeCode type = ReturnType();
      if (type == TC_VOID) return frame.Close(1);
      // A value function must end in a return that left one value of its
      // declared type.
      if (*status != StatementStatus::kReturn || stack.Height() != frame.Base() + 1) return frame.Close(0);
      const ValueHolder* result = stack.Top();
      if (result == nullptr || result->TypeCode() != type) return frame.Close(0);
      return frame.Close(2);
    }
    case StatementStatus::kQuit:
      return frame.Close(3);
    default:
      return frame.Close(0);
  }
}

// --- Classes ------------------------------------------------------------------

int ClassSymbol::IsSet(std::string_view member) {
  Symbol* found = FindMember(member);
  return found != nullptr ? found->IsSet("") : 0;
}

int ClassSymbol::CanBeCopied(std::string_view member) const {
  Symbol* found = FindMember(member);
  return found != nullptr ? found->CanBeCopied("") : 0;
}

int ClassSymbol::Invoke(std::string_view member, ScriptApplication& app, std::string_view called,
                        int arg_count) {
  Symbol* found = FindMember(member);
  return found != nullptr ? found->Invoke("", app, called, arg_count) : 0;
}

int ClassSymbol::GetValue(std::string_view member, ScriptApplication& app, std::string_view called) {
  Symbol* found = FindMember(member);
  return found != nullptr ? found->GetValue("", app, called) : 0;
}

::TypeCode ClassSymbol::TypeOf(std::string_view member) const {
  Symbol* found = FindMember(member);
  return found != nullptr ? found->TypeOf("") : 0;
}

int ClassSymbol::ArgCountIs(std::string_view member, int count) const {
  Symbol* found = FindMember(member);
  return found != nullptr ? found->ArgCountIs("", count) : 0;
}

int ClassSymbol::ArgTypeIs(std::string_view member, int index, ::TypeCode type) const {
  Symbol* found = FindMember(member);
  return found != nullptr ? found->ArgTypeIs("", index, type) : 0;
}

int ClassSymbol::HasMember(std::string_view member) const { return FindMember(member) != nullptr ? 1 : 0; }

void ClassSymbol::EnterForCall(ScriptApplication& app) {
  if (Owner() != nullptr) Owner()->EnterForCall(app);
  EnterScope(app);
}

void ClassSymbol::LeaveForCall(ScriptApplication& app) {
  LeaveScope(app);
  if (Owner() != nullptr) Owner()->LeaveForCall(app);
}

void ClassSymbol::EnterScope(ScriptApplication& app) { InterpreterOf(app).Scopes().Push(&scope_); }

void ClassSymbol::LeaveScope(ScriptApplication& app) { InterpreterOf(app).Scopes().Remove(&scope_); }

std::string ClassSymbol::FullName(std::string_view name) const {
  if (name.empty()) {
    std::string out = Owner() != nullptr ? Owner()->FullName("") : std::string();
    if (!out.empty()) out += '.';
    return out + name_;
  }
  if (FindMember(name) != nullptr) return FullName("");
  return Owner() != nullptr ? Owner()->FullName(name) : std::string();
}

int PushFunctionValue(ScriptApplication& app, Symbol& function, std::string full_name) {
  auto holder = std::make_unique<FunctionValueHolder>();
  holder->SetFunction(std::move(full_name), &function);
  return vstack_Push(app.GetValueStack(), std::move(holder));
}
