#include "script/running/register_code.h"

#include <algorithm>
#include <optional>
#include <span>

#include "base/expr/expr_node.h"
#include "script/running/interpreter.h"
#include "script/running/script_resolver.h"
#include "script/running/stop_check.h"
#include "script/running/symbol.h"
#include "script/values/scalar_values.h"

namespace regcode {
namespace {

std::int32_t Wrap(std::uint32_t value) { return static_cast<std::int32_t>(value); }
std::uint32_t Bits(std::int32_t value) { return static_cast<std::uint32_t>(value); }

bool Eval(const Expr& expr, Frame& frame, std::int32_t& out);
inline bool Operand(const Expr& expr, Frame& frame, std::int32_t& out);
inline bool BinaryValue(const Expr& expr, Frame& frame, std::int32_t& out);

// Registers of a call kept on the machine stack when there are few.
constexpr std::size_t kInlineRegisters = 16;

// The expression holder of the field's variable; null when it holds none.
inline ExpressionValueHolder* FieldHolder(const FieldSlot& field) {
  if (field.epoch != ScopeEpoch()) {
    field.holder = AsExpressionHolder(field.variable->VariableSymbol::Holder());
    field.epoch = ScopeEpoch();
  }
  return field.holder;
}

// The int a holder holds; false when it holds none.
inline bool ReadInt(const ExpressionValueHolder* holder, std::int32_t& out) {
  if (holder == nullptr || !holder->Scalar().has_value() || holder->Scalar()->kind != ScalarValue::Kind::kInt) {
    return false;
  }
  out = holder->Scalar()->integer;
  return true;
}

// The int a field holds; false when it holds none (only a message handler
// run by a failing call in between can have changed it).
inline bool ReadField(const FieldSlot& field, std::int32_t& out) { return ReadInt(FieldHolder(field), out); }
// ReadField called, not inlined: the operands of recursive calls (fib's
// n - 1) go through Operand, whose frame stays small without it.
[[gnu::noinline]] bool ReadFieldCalled(const FieldSlot& field, std::int32_t& out) { return ReadField(field, out); }

// An assignment of an int field as the tree walk's stores it.
inline bool WriteField(const FieldSlot& field, std::int32_t value) {
  ExpressionValueHolder* holder = FieldHolder(field);
  if (holder == nullptr || holder->Code() != TC_INT) return false;
  holder->SetInt(value);
  field.variable->VariableSymbol::MarkSet();
  return true;
}

// The value of a leaf: a register, a literal or a field.
[[gnu::always_inline]] inline bool LeafValue(const Expr& leaf, const std::int32_t* regs, std::int32_t& out) {
  if (leaf.kind == Expr::Kind::kRegister) {
    out = regs[leaf.reg];
    return true;
  }
  if (leaf.kind == Expr::Kind::kConstant) {
    out = leaf.value;
    return true;
  }
  return ReadField(leaf.field, out);
}

bool IsLeaf(const Expr& expr) {
  return expr.kind == Expr::Kind::kRegister || expr.kind == Expr::Kind::kConstant || expr.kind == Expr::Kind::kField;
}

// The value of a statement of the kLeaves shape. A leaf has no call: after
// a failed left operand the right one need not be read.
inline bool LeavesValue(const Statement& statement, const std::int32_t* regs, std::int32_t& out) {
  std::int32_t l = 0;
  std::int32_t r = 0;
  const Expr& value = *statement.value;
  if (!LeafValue(*value.left, regs, l) || !LeafValue(*value.right, regs, r)) return false;
  return IntegerOperation(statement.op, l, r, out);
}

// The call of a function on registers holding its arguments, with the
// call stack and the call depth as a call through Invoke has them: 2 with
// the value in out, 1 done without a value, 0 failed.
[[gnu::always_inline]] inline int Enter(ScriptApplication& app, const FunctionSymbol& symbol, const Function& callee, const std::string& name,
          bool answers_int, std::int32_t* regs, std::int32_t& out) {
  app.EnterKeptCall(name);
  int status = 0;
  {
    CallDepthGuard depth(InterpreterOf(app));
    if (depth.Exceeded()) {
      symbol.ReportDepthExceeded();
    } else {
      status = callee.Run(app, regs, out);
    }
  }
  // A value function that ends without a return fails.
  if (status == (answers_int ? 2 : 1)) {
    app.LeaveCall();
    return status;
  }
  app.FailCall();
  return 0;
}

// The arguments of the call into regs, then the call: CallDirect's work
// once the registers are there.
[[gnu::always_inline]] inline bool PassAndEnter(const Call& call, const Function& callee, Frame& frame,
                                                std::int32_t* regs, std::int32_t& out) {
  // The first argument that fails ends the call before it starts.
  const std::unique_ptr<Expr>* arguments = call.arguments.data();
  const std::size_t argument_count = call.arguments.size();
  for (std::size_t i = 0; i < argument_count; ++i) {
    if (!Operand(*arguments[i], frame, regs[i])) return false;
  }
  return Enter(frame.app, *call.callee, callee, call.name, call.answers_int, regs, out) != 0;
}

// CallDirect for a callee with more registers than fit on the machine
// stack: rare, so its heap array stays out of CallDirect's frame.
[[gnu::noinline]] bool CallOnHeap(const Call& call, const Function& callee, Frame& frame, std::int32_t& out) {
  auto regs = std::make_unique<std::int32_t[]>(callee.RegisterCount());
  return PassAndEnter(call, callee, frame, regs.get(), out);
}

// A call of a ready function: the arguments straight into its registers,
// the call stack and the call depth as a call through Invoke has them.
// out: the value of a callee answering an int.
bool CallDirect(const Call& call, Frame& frame, std::int32_t& out) {
  if (call.registers == nullptr) call.registers = call.callee->Registers();
  const Function& callee = *call.registers;
  if (callee.RegisterCount() > kInlineRegisters) return CallOnHeap(call, callee, frame, out);
  // Not cleared: a register is read only where every path has assigned it.
  std::int32_t regs[kInlineRegisters];
  return PassAndEnter(call, callee, frame, regs, out);
}

// The operand of an operator: leaves and calls without the switch.
inline bool Operand(const Expr& expr, Frame& frame, std::int32_t& out) {
  if (expr.kind == Expr::Kind::kRegister) {
    out = frame.regs[expr.reg];
    return true;
  }
  if (expr.kind == Expr::Kind::kConstant) {
    out = expr.value;
    return true;
  }
  if (expr.kind == Expr::Kind::kRegisterConstant) {
    // The argument of most recursive calls (n - 1), without the switch.
    if (expr.op == OP_SUBTRACT) {
      out = Wrap(Bits(frame.regs[expr.reg]) - Bits(expr.value));
      return true;
    }
    return IntegerOperation(expr.op, frame.regs[expr.reg], expr.value, out);
  }
  if (expr.kind == Expr::Kind::kCall) return CallDirect(*expr.call, frame, out);
  if (expr.kind == Expr::Kind::kField) return ReadFieldCalled(expr.field, out);
  return Eval(expr, frame, out);
}

bool Eval(const Expr& expr, Frame& frame, std::int32_t& out) {
  switch (expr.kind) {
    case Expr::Kind::kConstant:
      out = expr.value;
      return true;
    case Expr::Kind::kRegister:
      out = frame.regs[expr.reg];
      return true;
    case Expr::Kind::kField:
      return ReadFieldCalled(expr.field, out);
    case Expr::Kind::kCall:
      return CallDirect(*expr.call, frame, out);
    case Expr::Kind::kRegisterConstant:
      return IntegerOperation(expr.op, frame.regs[expr.reg], expr.value, out);
    case Expr::Kind::kUnary: {
      std::int32_t r = 0;
      if (!Operand(*expr.right, frame, r)) return false;
      return IntegerUnary(expr.op, r, out);
    }
    case Expr::Kind::kBinary:
      break;
  }
  return BinaryValue(expr, frame, out);
}

// The value of a kBinary expression.
[[gnu::always_inline]] inline bool BinaryValue(const Expr& expr, Frame& frame, std::int32_t& out) {
  std::int32_t l = 0;
  std::int32_t r = 0;
  const bool has_left = Operand(*expr.left, frame, l);
  const int op = expr.op;
  // A settled AND or OR answers its left value without the right operand.
  if (has_left && ((op == OP_AND && l == 0) || (op == OP_OR && l != 0))) {
    out = l;
    return true;
  }
  // The resolver evaluates the right operand even after the left one
  // failed: its calls happen all the same.
  if (!has_left && !expr.right->has_call) return false;
  const bool has_right = Operand(*expr.right, frame, r);
  if (!has_left || !has_right) return false;
  return IntegerOperation(op, l, r, out);
}

// The value of a shaped assignment or condition.
inline bool ShapedValue(const Statement& statement, const std::int32_t* regs, std::int32_t& out) {
  const std::int32_t right =
      statement.shape == Statement::Shape::kRegisterConstant ? statement.constant : regs[statement.right];
  return IntegerOperation(statement.op, regs[statement.left], right, out);
}

inline void Assigned(Frame& frame, std::uint32_t reg) {
  if (frame.written != nullptr) frame.written[reg] = true;
}

// One pass of a flat loop's body: kNormal when it breaks, kFailed when it
// fails, nothing when the loop goes on. mark: note the registers assigned
// (needed in the first pass alone: every later pass assigns the same ones).
template <bool mark>
inline std::optional<StatementStatus> FlatPass(const std::vector<Statement>& body, Frame& frame) {
  using Step = Statement::Step;
  std::int32_t* regs = frame.regs;
  for (const Statement& statement : body) {
    std::int32_t value = 0;
    switch (statement.step) {
      case Step::kAddConstant:
        regs[statement.reg] = Wrap(Bits(regs[statement.left]) + Bits(statement.constant));
        break;
      case Step::kAddRegister:
        regs[statement.reg] = Wrap(Bits(regs[statement.left]) + Bits(regs[statement.right]));
        break;
      case Step::kAssignShaped:
        if (!ShapedValue(statement, regs, value)) return StatementStatus::kFailed;
        regs[statement.reg] = value;
        break;
      default:  // Step::kBreakIf
        if (!ShapedValue(statement, regs, value)) return StatementStatus::kFailed;
        if (value != 0) return StatementStatus::kNormal;
        continue;
    }
    if constexpr (mark) Assigned(frame, statement.reg);
  }
  return std::nullopt;
}

// Every round of a loop that may never end reads this: a loop without an
// observable effect in its rounds is one the compiler may assume to end,
// and then it makes of `loop { }` whatever it likes. A signal still ends
// the program between two rounds as it would anywhere else.
volatile const int loop_round = 0;
inline void LoopRound() { [[maybe_unused]] const int round = loop_round; }

// A flat loop (Statement::flat) in one frame of the machine: kNormal when
// it breaks. Not inlined: Run's frame and code stay small for the calls.
[[gnu::noinline]] StatementStatus RunFlatLoop(const std::vector<Statement>& body, Frame& frame) {
  if (std::optional<StatementStatus> status = FlatPass<true>(body, frame)) return *status;
  // A pass costs a few instructions: the look comes every so many.
  constexpr unsigned kPassesPerLook = 4096;
  for (unsigned pass = 1;; ++pass) {
    LoopRound();
    if (std::optional<StatementStatus> status = FlatPass<false>(body, frame)) return *status;
    if (pass % kPassesPerLook == 0 && script_StopAsked()) return kStoppedStatus;
  }
}

// The kLeaves shape and the step for it when the statement's value is an
// operator of that kind on two leaves.
void SetLeaves(Statement& statement, Statement::Step step) {
  const Expr& value = *statement.value;
  // A register op literal keeps its operands as they were compiled.
  if ((value.kind != Expr::Kind::kBinary && value.kind != Expr::Kind::kRegisterConstant) || value.op == OP_AND ||
      value.op == OP_OR || value.left == nullptr || value.right == nullptr || !IsLeaf(*value.left) ||
      !IsLeaf(*value.right)) {
    return;
  }
  statement.shape = Statement::Shape::kLeaves;
  statement.op = value.op;
  statement.step = step;
}

}  // namespace

void SetStep(Statement& statement) {
  using Step = Statement::Step;
  switch (statement.kind) {
    case Statement::Kind::kLoop:
      statement.step = Step::kLoop;
      statement.flat = std::all_of(statement.body.begin(), statement.body.end(), [](const Statement& inner) {
        return inner.step == Step::kAddConstant || inner.step == Step::kAddRegister ||
               inner.step == Step::kAssignShaped || inner.step == Step::kBreakIf;
      });
      return;
    case Statement::Kind::kBreak: statement.step = Step::kBreak; return;
    case Statement::Kind::kReturn: statement.step = Step::kReturn; return;
    case Statement::Kind::kCall: statement.step = Step::kCall; return;
    case Statement::Kind::kAssignField:
      statement.step = Step::kAssignField;
      SetLeaves(statement, Step::kAssignFieldLeaves);
      return;
    case Statement::Kind::kAssign:
      statement.step = statement.value->kind == Expr::Kind::kCall ? Step::kAssignCall : Step::kAssign;
      break;
    case Statement::Kind::kIf: statement.step = Step::kIf; break;
  }
  const Expr& value = *statement.value;
  if (value.kind == Expr::Kind::kRegisterConstant) {
    statement.op = value.op;
    statement.left = value.reg;
    statement.shape = Statement::Shape::kRegisterConstant;
    statement.constant = value.value;
  } else if (value.kind != Expr::Kind::kBinary || value.op == OP_AND || value.op == OP_OR ||
             value.left->kind != Expr::Kind::kRegister) {
    SetLeaves(statement, statement.kind == Statement::Kind::kIf ? Step::kIfLeaves : Step::kAssignLeaves);
    return;
  } else if (value.right->kind == Expr::Kind::kConstant) {
    statement.op = value.op;
    statement.left = value.left->reg;
    statement.shape = Statement::Shape::kRegisterConstant;
    statement.constant = value.right->value;
  } else if (value.right->kind == Expr::Kind::kRegister) {
    statement.op = value.op;
    statement.left = value.left->reg;
    statement.shape = Statement::Shape::kRegisterRegister;
    statement.right = value.right->reg;
  } else {
    SetLeaves(statement, statement.kind == Statement::Kind::kIf ? Step::kIfLeaves : Step::kAssignLeaves);
    return;
  }
  if (statement.kind == Statement::Kind::kIf) {
    // A loop's exit test.
    const bool breaks = statement.body.size() == 1 && statement.body.front().kind == Statement::Kind::kBreak &&
                        statement.other.empty();
    statement.step = breaks ? Step::kBreakIf : Step::kIfShaped;
    // An exit with a value read without walking an expression.
    const Statement* exit = statement.body.size() == 1 && statement.other.empty() ? &statement.body.front() : nullptr;
    const Expr* returned = exit != nullptr && exit->kind == Statement::Kind::kReturn ? exit->value.get() : nullptr;
    if (returned != nullptr && (returned->kind == Expr::Kind::kRegister || returned->kind == Expr::Kind::kConstant ||
                                returned->kind == Expr::Kind::kRegisterConstant)) {
      statement.step = Step::kReturnIf;
      statement.returned = returned;
    }
  } else if (statement.op == OP_ADD) {
    statement.step = statement.shape == Statement::Shape::kRegisterConstant ? Step::kAddConstant : Step::kAddRegister;
  } else {
    statement.step = Step::kAssignShaped;
  }
}

StatementStatus Run(const std::vector<Statement>& statements, Frame& frame) {
  using Step = Statement::Step;
  std::int32_t* regs = frame.regs;
  for (const Statement& statement : statements) {
    switch (statement.step) {
      case Step::kAddConstant:
        regs[statement.reg] = Wrap(Bits(regs[statement.left]) + Bits(statement.constant));
        Assigned(frame, statement.reg);
        break;
      case Step::kAddRegister:
        regs[statement.reg] = Wrap(Bits(regs[statement.left]) + Bits(regs[statement.right]));
        Assigned(frame, statement.reg);
        break;
      case Step::kAssignShaped: {
        std::int32_t value = 0;
        if (!ShapedValue(statement, regs, value)) return StatementStatus::kFailed;
        regs[statement.reg] = value;
        Assigned(frame, statement.reg);
        break;
      }
      case Step::kAssign:
      case Step::kAssignLeaves:
      case Step::kAssignCall: {
        std::int32_t value = 0;
        const bool has_value = statement.step == Step::kAssignLeaves ? LeavesValue(statement, regs, value)
                               : statement.step == Step::kAssignCall ? CallDirect(*statement.value->call, frame, value)
                                                                     : Eval(*statement.value, frame, value);
        if (!has_value) return StatementStatus::kFailed;
        regs[statement.reg] = value;
        Assigned(frame, statement.reg);
        break;
      }
      case Step::kAssignFieldLeaves: {
        std::int32_t value = 0;
        if (!LeavesValue(statement, regs, value) || !WriteField(statement.field, value)) {
          return StatementStatus::kFailed;
        }
        break;
      }
      case Step::kAssignField: {
        std::int32_t value = 0;
        if (!Eval(*statement.value, frame, value) || !WriteField(statement.field, value)) {
          return StatementStatus::kFailed;
        }
        break;
      }
      case Step::kCall: {
        // A value the callee answers is dropped.
        std::int32_t value = 0;
        if (!CallDirect(*statement.value->call, frame, value)) return StatementStatus::kFailed;
        break;
      }
      case Step::kBreakIf: {
        std::int32_t truth = 0;
        if (!ShapedValue(statement, regs, truth)) return StatementStatus::kFailed;
        if (truth != 0) return StatementStatus::kBreak;
        break;
      }
      case Step::kReturnIf: {
        std::int32_t truth = 0;
        if (!ShapedValue(statement, regs, truth)) return StatementStatus::kFailed;
        if (truth == 0) break;
        const Expr& returned = *statement.returned;
        if (returned.kind == Expr::Kind::kRegister) {
          frame.result = regs[returned.reg];
        } else if (returned.kind == Expr::Kind::kConstant) {
          frame.result = returned.value;
        } else if (!IntegerOperation(returned.op, regs[returned.reg], returned.value, frame.result)) {
          return StatementStatus::kFailed;
        }
        frame.valued = true;
        return StatementStatus::kReturn;
      }
      case Step::kIf:
      case Step::kIfShaped:
      case Step::kIfLeaves: {
        std::int32_t truth = 0;
        const bool has_value = statement.step == Step::kIfShaped   ? ShapedValue(statement, regs, truth)
                               : statement.step == Step::kIfLeaves ? LeavesValue(statement, regs, truth)
                                                                   : Eval(*statement.value, frame, truth);
        if (!has_value) return StatementStatus::kFailed;
        const std::vector<Statement>& part = truth != 0 ? statement.body : statement.other;
        if (part.empty()) break;
        if (StatementStatus status = Run(part, frame); status != StatementStatus::kNormal) return status;
        break;
      }
      case Step::kLoop:
        if (statement.flat) {
          if (StatementStatus status = RunFlatLoop(statement.body, frame); status != StatementStatus::kNormal) {
            return status;
          }
          break;
        }
        // A round holds no call of a built-in: the look every so many
        // rounds comes soon enough.
        for (unsigned round = 1;; ++round) {
          LoopRound();
          if (round % 256 == 0 && script_StopAsked()) return kStoppedStatus;
          StatementStatus status = Run(statement.body, frame);
          if (status == StatementStatus::kNormal) continue;
          if (status != StatementStatus::kBreak) return status;
          break;
        }
        break;
      case Step::kBreak:
        return StatementStatus::kBreak;
      case Step::kReturn:
        frame.valued = statement.value != nullptr;
        // A register alone (most functions' last return) is read in place,
        // an operator (a recursion's Fib(n - 1) + Fib(n - 2)) without a
        // frame of Eval between this call and the ones it makes.
        if (frame.valued && statement.value->kind == Expr::Kind::kRegister) {
          frame.result = regs[statement.value->reg];
        } else if (frame.valued && statement.value->kind == Expr::Kind::kBinary) {
          if (!BinaryValue(*statement.value, frame, frame.result)) return StatementStatus::kFailed;
        } else if (frame.valued && !Eval(*statement.value, frame, frame.result)) {
          return StatementStatus::kFailed;
        }
        return StatementStatus::kReturn;
    }
  }
  return StatementStatus::kNormal;
}

int CallWithArguments(ScriptApplication& app, const FunctionSymbol& callee, const std::string& name,
                      std::span<const std::int32_t> arguments, std::int32_t& out) {
  const Function* registers = callee.Registers();
  if (registers == nullptr || registers->ReadyEpoch() != DeclarationEpoch() || !registers->Uses().FieldsHoldInts()) {
    return -1;
  }
  std::int32_t inline_regs[kInlineRegisters];
  std::unique_ptr<std::int32_t[]> heap_regs;
  std::int32_t* regs = inline_regs;
  if (registers->RegisterCount() > kInlineRegisters) {
    heap_regs = std::make_unique<std::int32_t[]>(registers->RegisterCount());
    regs = heap_regs.get();
  }
  std::copy(arguments.begin(), arguments.end(), regs);
  return Enter(app, callee, *registers, name, callee.ReturnType() == TC_INT, regs, out);
}

bool HoldsInt(const VariableSymbol& field) {
  std::int32_t value = 0;
  return ReadInt(AsExpressionHolder(field.VariableSymbol::Holder()), value);
}

void Callees::Add(const Call& call) {
  calls_.emplace_back(call.name, call.callee);
  if (const Function* registers = call.callee->Registers(); registers != nullptr) {
    for (VariableSymbol* field : registers->Uses().all_fields_) AddToAll(field);
  }
}

void Callees::AddField(const std::string& name, VariableSymbol* field) {
  fields_.emplace_back(name, field);
  AddToAll(field);
}

void Callees::AddToAll(VariableSymbol* field) {
  // Checked before every run: each field once.
  if (std::find(all_fields_.begin(), all_fields_.end(), field) == all_fields_.end()) all_fields_.push_back(field);
}

bool Callees::Ready(ScriptApplication& app, const FunctionSymbol* self) {
  if (ready_epoch_ == DeclarationEpoch()) return true;
  const ScopeStack& scopes = InterpreterOf(app).Scopes();
  std::string member;
  for (const auto& [name, field] : fields_) {
    if (ResolveName(scopes, name, member) != field || !member.empty()) return false;
  }
  for (const auto& [name, callee] : calls_) {
    if (ResolveName(scopes, name, member) != callee || !member.empty()) return false;
    if (callee == self) continue;
    // Checked in the callee's own scopes.
    if (!callee->RegistersReady(app)) return false;
  }
  ready_epoch_ = DeclarationEpoch();
  return true;
}

bool Callees::FieldsHoldInts() const {
  for (const VariableSymbol* field : all_fields_) {
    if (!HoldsInt(*field)) return false;
  }
  return true;
}

int Function::Run(ScriptApplication& app, std::int32_t* regs, std::int32_t& result) const {
  Frame frame{app, regs, nullptr};
  const StatementStatus status = regcode::Run(body_, frame);
  if (status == StatementStatus::kReturn && frame.valued) {
    result = frame.result;
    return 2;
  }
  // A stop ends the script as a quit does.
  if (status == kStoppedStatus) return 4;
  // Falling off the end leaves no value: a call of a value function fails.
  // A stray break fails any call, as it does in the tree walk.
  return status == StatementStatus::kNormal || status == StatementStatus::kReturn ? 1 : 0;
}

}  // namespace regcode
