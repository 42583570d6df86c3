#include "script/int_code.h"

#include "base/expr/expr_node.h"
#include "script/script_application.h"
#include "script/script_resolver.h"
#include "script/symbol.h"
#include "script/value_stack.h"

namespace {

std::int32_t Wrap(std::uint32_t value) { return static_cast<std::int32_t>(value); }
std::uint32_t Bits(std::int32_t value) { return static_cast<std::uint32_t>(value); }

inline bool ReadLocal(LocalFrames& frames, std::size_t slot, std::int32_t& out) {
  ExpressionValueHolder* holder = LocalSlotHolder(frames.Slot(slot));
  if (holder == nullptr) return false;
  const auto& scalar = holder->Scalar();
  if (!scalar.has_value() || scalar->kind != ScalarValue::Kind::kInt) return false;
  out = scalar->integer;
  return true;
}

// Leaves are read here without a call: the operands of a loop's arithmetic
// nearly always are leaves.
inline bool Operand(const IntCode& code, ScriptApplication& app, LocalFrames& frames, std::int32_t& out) {
  if (code.kind == IntCode::Kind::kConstant) {
    out = code.value;
    return true;
  }
  if (code.kind == IntCode::Kind::kLocal) return ReadLocal(frames, code.slot, out);
  return intcode_Eval(code, app, frames, out);
}

// One argument of a call, pushed as the resolver's evaluation of it would
// leave it: an integer in a new holder, or for a local without an integer
// (a null value) the value the name gives.
bool PushArgument(const IntCode& code, ScriptApplication& app, LocalFrames& frames) {
  ValueStack& stack = app.GetValueStack();
  std::int32_t integer = 0;
  if (code.kind == IntCode::Kind::kLocal && !ReadLocal(frames, code.slot, integer)) {
    VariableSymbol* symbol = frames.Slot(code.slot).symbol;
    if (symbol == nullptr) return false;
    ValueStackFrame frame(stack, 0);
    return frame.Close(symbol->GetValue("", app, "")) == 2;
  }
  if (!Operand(code, app, frames, integer)) return false;
  return vstack_Push(stack, MakeScalarHolder(ScalarValue::Int(integer))) == 2;
}

// The call as the resolver runs a call by name: arguments in order (the
// first that fails ends it), the call entered on the call stack, the
// callee in a frame over its arguments, its int result taken off the stack.
bool Call(const IntCode& code, ScriptApplication& app, LocalFrames& frames, std::int32_t& out) {
  ValueStack& stack = app.GetValueStack();
  const std::size_t base = stack.Height();
  for (const std::unique_ptr<IntCode>& argument : code.arguments) {
    if (!PushArgument(*argument, app, frames)) {
      stack.CutTo(base);
      return false;
    }
  }
  const int count = static_cast<int>(code.arguments.size());
  app.EnterCall(code.name);
  int status;
  {
    ValueStackFrame frame(stack, count);
    status = frame.Close(code.callee->Invoke("", app, code.name, count));
  }
  if (status != 0) {
    app.LeaveCall();
  } else {
    app.FailCall();
  }
  if (status != 2) return false;
  auto* holder = AsExpressionHolder(stack.Top());
  const ScalarValue* scalar = holder != nullptr ? holder->MutableScalar() : nullptr;
  bool is_int = scalar != nullptr && scalar->kind == ScalarValue::Kind::kInt;
  if (is_int) out = scalar->integer;
  stack.CutTo(base);
  return is_int;
}

}  // namespace

bool intcode_Eval(const IntCode& code, ScriptApplication& app, LocalFrames& frames, std::int32_t& out) {
  switch (code.kind) {
    case IntCode::Kind::kConstant:
    case IntCode::Kind::kLocal:
      return Operand(code, app, frames, out);
    case IntCode::Kind::kCall:
      return Call(code, app, frames, out);
    case IntCode::Kind::kUnary: {
      std::int32_t r = 0;
      if (!Operand(*code.right, app, frames, r)) return false;
      switch (code.op) {
        case OP_NEGATE: out = Wrap(0U - Bits(r)); return true;
        case OP_PLUS: out = r; return true;
        default: out = r == 0 ? 1 : 0; return true;  // OP_NOT
      }
    }
    case IntCode::Kind::kBinary:
      break;
  }
  std::int32_t l = 0;
  std::int32_t r = 0;
  const bool has_left = Operand(*code.left, app, frames, l);
  const int op = code.op;
  // A settled AND or OR answers its left value without the right operand.
  if (has_left && ((op == OP_AND && l == 0) || (op == OP_OR && l != 0))) {
    out = l;
    return true;
  }
  // The resolver evaluates the right operand even after the left one
  // failed: its calls happen all the same.
  if (!has_left && !code.right->has_call) return false;
  const bool has_right = Operand(*code.right, app, frames, r);
  if (!has_left || !has_right) return false;
  switch (op) {
    case OP_ADD: out = Wrap(Bits(l) + Bits(r)); return true;
    case OP_SUBTRACT: out = Wrap(Bits(l) - Bits(r)); return true;
    case OP_MULTIPLY: out = Wrap(Bits(l) * Bits(r)); return true;
    case OP_EQUAL: out = l == r; return true;
    case OP_NOTEQUAL: out = l != r; return true;
    case OP_GREATER: out = l > r; return true;
    case OP_GREATEREQUAL: out = l >= r; return true;
    case OP_LESS: out = l < r; return true;
    case OP_LESSEQUAL: out = l <= r; return true;
    case OP_AND: out = l != 0 && r != 0; return true;
    default: out = l != 0 || r != 0; return true;  // OP_OR
  }
}
