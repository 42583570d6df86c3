#include "script/running/compiled_expressions.h"

#include <memory>
#include <new>
#include <span>

#include "base/expr/expr_node.h"
#include "script/running/builtin_registry.h"
#include "script/running/interpreter.h"
#include "script/running/register_code.h"
#include "script/running/script_application.h"
#include "script/running/script_resolver.h"
#include "script/running/symbol.h"
#include "script/values/value_stack.h"

namespace {

using compiled_detail::ReadLocal;

// The text of a literal or of a local holding a text, read in place; null
// for anything else.
const std::string* TextLeaf(const TextCode& code, LocalFrames& frames) {
  if (code.kind == TextCode::Kind::kLiteral) return &code.text;
  if (code.kind == TextCode::Kind::kLocal) return LocalText(frames, code.slot);
  return nullptr;
}

// Leaves are read here without a call: the operands of a loop's arithmetic
// nearly always are leaves.
inline bool Operand(const IntCode& code, ScriptApplication& app, LocalFrames& frames, std::int32_t& out) {
  if (code.kind == IntCode::Kind::kConstant) {
    out = code.value;
    return true;
  }
  if (code.kind == IntCode::Kind::kLocal) return ReadLocal(frames, code.slot, out);
  if (code.kind == IntCode::Kind::kField) return fieldcode_ReadInt(*code.field, app, out);
  return intcode_Eval(code, app, frames, out);
}

// One argument, pushed as the resolver's evaluation of it would leave it:
// a value in a new holder, or for a local without an expression value (a
// null value, an object) the value the name gives.
bool PushArgument(const ArgumentCode& argument, ScriptApplication& app, LocalFrames& frames) {
  ValueStack& stack = app.GetValueStack();
  if (argument.is_local) {
    ExpressionValueHolder* holder = LocalSlotHolder(frames.Slot(argument.slot));
    if (holder != nullptr && holder->Scalar().has_value()) {
      return vstack_Push(stack, MakeScalarHolder(*holder->Scalar())) == 2;
    }
    VariableSymbol* symbol = frames.Slot(argument.slot).symbol;
    if (symbol == nullptr) return false;
    ValueStackFrame frame(stack, 0);
    return frame.Close(symbol->GetValue("", app, "")) == 2;
  }
  if (argument.integer != nullptr) {
    std::int32_t integer = 0;
    if (!Operand(*argument.integer, app, frames, integer)) return false;
    return vstack_Push(stack, MakeScalarHolder(ScalarValue::Int(integer))) == 2;
  }
  std::string text;
  if (!textcode_Eval(*argument.text, app, frames, text)) return false;
  auto holder = std::make_unique<ExpressionValueHolder>(TC_STRING);
  holder->SetText(std::move(text));
  return vstack_Push(stack, std::move(holder)) == 2;
}

// The scalar a call left on the stack, taken off; false (the value cut)
// when it left none of the kind.
bool TakeResult(ScriptApplication& app, std::size_t base, ScalarValue::Kind kind, ScalarValue& out) {
  ValueStack& stack = app.GetValueStack();
  auto* holder = AsExpressionHolder(stack.Top());
  ScalarValue* scalar = holder != nullptr ? holder->MutableScalar() : nullptr;
  bool fits = scalar != nullptr && scalar->kind == kind;
  if (fits) out = std::move(*scalar);
  stack.CutTo(base);
  return fits;
}

// The arguments of one unboxed call, made only as many as there are: most
// built-ins take one or two.
class UnboxedValues {
 public:
  UnboxedValues() = default;
  UnboxedValues(const UnboxedValues&) = delete;
  UnboxedValues& operator=(const UnboxedValues&) = delete;
  ~UnboxedValues() {
    for (std::size_t i = count_; i > 0; --i) std::destroy_at(At(i - 1));
  }
  // A new default value; at most CallCode::kMaxUnboxed.
  ScalarValue& Add() { return *std::construct_at(At(count_++)); }
  std::span<const ScalarValue> View() const {
    return {std::launder(reinterpret_cast<const ScalarValue*>(storage_)), count_};
  }
  std::span<ScalarValue> Values() { return {At(0), count_}; }

 private:
  ScalarValue* At(std::size_t i) { return std::launder(reinterpret_cast<ScalarValue*>(storage_)) + i; }

  alignas(ScalarValue) unsigned char storage_[sizeof(ScalarValue) * CallCode::kMaxUnboxed];
  std::size_t count_ = 0;
};

// The value of an argument as PushArgument would push it, unboxed; false
// when it has none that is a plain value (the pushed form then decides).
// Only for arguments without calls: evaluating them has no effect.
// Inline: the calls of inner loops pass here for every argument.
[[gnu::always_inline]] inline bool UnboxedArgument(const ArgumentCode& argument, ScriptApplication& app,
                                                   LocalFrames& frames, ScalarValue& out) {
  if (argument.is_local) {
    const ExpressionValueHolder* holder = LocalSlotHolder(frames.Slot(argument.slot));
    if (holder == nullptr || !holder->Scalar().has_value()) return false;
    // Field by field: a number's empty text is not copied.
    const ScalarValue& value = *holder->Scalar();
    out.kind = value.kind;
    out.integer = value.integer;
    out.real = value.real;
    if (value.kind == ScalarValue::Kind::kString) out.text = value.text;
    return true;
  }
  if (argument.integer != nullptr) {
    out.kind = ScalarValue::Kind::kInt;
    return Operand(*argument.integer, app, frames, out.integer);
  }
  out.kind = ScalarValue::Kind::kString;
  return textcode_Eval(*argument.text, app, frames, out.text);
}

// A built-in run on unboxed arguments: its status, or -1 with nothing
// done when an argument has no plain value or the built-in no such form.
// The call is on the call stack while it runs, as Invoke's is.
int RunUnboxed(const CallCode& code, ScriptApplication& app, LocalFrames& frames, ScalarValue& result) {
  UnboxedValues values;
  for (const ArgumentCode& argument : code.arguments) {
    if (!UnboxedArgument(argument, app, frames, values.Add())) return -1;
  }
  app.EnterKeptCall(code.name);
  const int status = code.unboxed->RunUnboxed(app, values.View(), result);
  if (status != 0) {
    app.LeaveCall();
  } else {
    app.FailCall();
  }
  return status;
}

// The call of the callee on the count arguments on top of the stack, as
// callcode_Run makes it once they are pushed. Inline: every call that is
// not run unboxed passes here.
[[gnu::always_inline]] inline int InvokePushed(const CallCode& code, ScriptApplication& app, LocalFrames& frames, std::size_t base) {
  ValueStack& stack = app.GetValueStack();
  const int count = static_cast<int>(code.arguments.size());
  Symbol* callee = code.callee;
  if (callee == nullptr || !code.member.empty()) {
    if (callee == nullptr) callee = frames.Slot(code.slot).symbol;
    // A call that does not match the member's argument count would make it
    // take its caller's values or leave some of its own.
    if (callee == nullptr || callee->ArgCountIs(code.member, count) == 0) {
      stack.CutTo(base);
      return 0;
    }
  }
  app.EnterKeptCall(code.name);
  int status;
  {
    ValueStackFrame frame(stack, count);
    status = frame.Close(callee->Invoke(code.member, app, code.called, count));
  }
  if (status != 0) {
    app.LeaveCall();
  } else {
    app.FailCall();
  }
  return status;
}

// A built-in whose arguments hold calls (none is a local): each argument
// is evaluated once, as PushArgument would evaluate it, and the built-in
// runs on the values unboxed or, when it does not take them so, on the
// values pushed as PushArgument pushes them. Answers as
// callcode_RunToScalar does. Out of line: inlined, it would cost every
// other call its registers.
[[gnu::noinline]] int RunUnboxedOnce(const CallCode& code, ScriptApplication& app, LocalFrames& frames, ScalarValue::Kind kind,
                   ScalarValue& result) {
  UnboxedValues values;
  // The first argument that fails ends the call before it starts.
  for (const ArgumentCode& argument : code.arguments) {
    if (!UnboxedArgument(argument, app, frames, values.Add())) return 0;
  }
  app.EnterKeptCall(code.name);
  const int unboxed = code.unboxed->RunUnboxed(app, values.View(), result);
  if (unboxed >= 0) {
    if (unboxed != 0) {
      app.LeaveCall();
    } else {
      app.FailCall();
    }
    return unboxed == 2 && result.kind != kind ? 0 : unboxed;
  }
  app.LeaveCall();
  ValueStack& stack = app.GetValueStack();
  const std::size_t base = stack.Height();
  for (ScalarValue& value : values.Values()) {
    std::unique_ptr<ValueHolder> holder;
    if (value.kind == ScalarValue::Kind::kInt) {
      holder = MakeScalarHolder(ScalarValue::Int(value.integer));
    } else {
      auto text = std::make_unique<ExpressionValueHolder>(TC_STRING);
      text->SetText(std::move(value.text));
      holder = std::move(text);
    }
    if (vstack_Push(stack, std::move(holder)) != 2) {
      stack.CutTo(base);
      return 0;
    }
  }
  const int status = InvokePushed(code, app, frames, base);
  if (status != 2) return status;
  return TakeResult(app, base, kind, result) ? 2 : 0;
}

}  // namespace

Symbol* fieldcode_Symbol(const FieldCode& code, ScriptApplication& app) {
  if (code.epoch == DeclarationEpoch()) return code.symbol;
  code.symbol = InterpreterOf(app).Scopes().Lookup(code.name);
  code.epoch = DeclarationEpoch();
  return code.symbol;
}

bool fieldcode_ReadInt(const FieldCode& code, ScriptApplication& app, std::int32_t& out) {
  Symbol* symbol = fieldcode_Symbol(code, app);
  if (symbol == nullptr) return false;
  const ExpressionValueHolder* holder = AsExpressionHolder(symbol->Holder());
  if (holder == nullptr) return false;
  const auto& scalar = holder->Scalar();
  if (!scalar.has_value() || scalar->kind != ScalarValue::Kind::kInt) return false;
  out = scalar->integer;
  return true;
}

bool intcode_Eval(const IntCode& code, ScriptApplication& app, LocalFrames& frames, std::int32_t& out) {
  switch (code.kind) {
    case IntCode::Kind::kConstant:
    case IntCode::Kind::kLocal:
    case IntCode::Kind::kField:
      return Operand(code, app, frames, out);
    case IntCode::Kind::kCall: {
      ScalarValue result;
      if (callcode_RunToScalar(*code.call, app, frames, ScalarValue::Kind::kInt, result) != 2) return false;
      out = result.integer;
      return true;
    }
    case IntCode::Kind::kTextCompare: {
      // Two texts where they are: a condition like s == "x" copies neither.
      const std::string* left = TextLeaf(*code.text_left, frames);
      const std::string* right = left != nullptr ? TextLeaf(*code.text_right, frames) : nullptr;
      if (right == nullptr) {
        std::string left_text;
        std::string right_text;
        bool has_left = textcode_Eval(*code.text_left, app, frames, left_text);
        if (!has_left && !code.text_right->has_call) return false;
        bool has_right = textcode_Eval(*code.text_right, app, frames, right_text);
        if (!has_left || !has_right) return false;
        bool equal = left_text == right_text;
        out = code.op == OP_EQUAL ? equal : !equal;
        return true;
      }
      bool equal = *left == *right;
      out = code.op == OP_EQUAL ? equal : !equal;
      return true;
    }
    case IntCode::Kind::kUnary: {
      std::int32_t r = 0;
      if (!Operand(*code.right, app, frames, r)) return false;
      return IntegerUnary(code.op, r, out);
    }
    case IntCode::Kind::kBinary:
      break;
  }
  return intcode_EvalBinary(code, app, frames, out);
}

bool intcode_EvalBinary(const IntCode& code, ScriptApplication& app, LocalFrames& frames, std::int32_t& out) {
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
  return IntegerOperation(op, l, r, out);
}

const std::string* LocalText(LocalFrames& frames, std::size_t slot) {
  ExpressionValueHolder* holder = LocalSlotHolder(frames.Slot(slot));
  if (holder == nullptr) return nullptr;
  const auto& scalar = holder->Scalar();
  if (!scalar.has_value() || scalar->kind != ScalarValue::Kind::kString) return nullptr;
  return &scalar->text;
}

bool textcode_Eval(const TextCode& code, ScriptApplication& app, LocalFrames& frames, std::string& out) {
  switch (code.kind) {
    case TextCode::Kind::kLiteral:
      out = code.text;
      return true;
    case TextCode::Kind::kLocal: {
      const std::string* text = LocalText(frames, code.slot);
      if (text == nullptr) return false;
      out = *text;
      return true;
    }
    case TextCode::Kind::kCall: {
      ScalarValue result;
      if (callcode_RunToScalar(*code.call, app, frames, ScalarValue::Kind::kString, result) != 2) return false;
      out = std::move(result.text);
      return true;
    }
    case TextCode::Kind::kConcat:
      break;
  }
  // The resolver evaluates the right operand even after the left one
  // failed: its calls happen all the same.
  bool has_left = textcode_Eval(*code.left, app, frames, out);
  if (!has_left && !code.right->has_call) return false;
  // The right operand is appended where it is when it can be read in place.
  if (const std::string* right = TextLeaf(*code.right, frames); right != nullptr) {
    if (has_left) out += *right;
    return has_left;
  }
  if (code.right->kind == TextCode::Kind::kCall) {
    // A call's text is appended from its result.
    ScalarValue result;
    const bool has_right =
        callcode_RunToScalar(*code.right->call, app, frames, ScalarValue::Kind::kString, result) == 2;
    if (!has_left || !has_right) return false;
    out += result.text;
    return true;
  }
  std::string right_text;
  bool has_right = textcode_Eval(*code.right, app, frames, right_text);
  if (!has_left || !has_right) return false;
  out += right_text;
  return true;
}

int callcode_RunOnRegisters(const CallCode& code, ScriptApplication& app, LocalFrames& frames, std::int32_t& out) {
  std::int32_t arguments[CallCode::kMaxUnboxed];
  const std::size_t count = code.arguments.size();
  // The arguments have no calls inside: reading them has no effect. Pushed,
  // each would be an int in a holder of type int.
  for (std::size_t i = 0; i < count; ++i) {
    const ArgumentCode& argument = code.arguments[i];
    if (argument.is_local) {
      if (!ReadLocal(frames, argument.slot, arguments[i])) return -1;
    } else if (argument.integer == nullptr || !Operand(*argument.integer, app, frames, arguments[i])) {
      return -1;
    }
  }
  return regcode::CallWithArguments(app, *code.function, code.name, {arguments, count}, out);
}

int callcode_RunToScalar(const CallCode& code, ScriptApplication& app, LocalFrames& frames,
                         ScalarValue::Kind kind, ScalarValue& result) {
  if (code.function != nullptr && kind == ScalarValue::Kind::kInt) {
    std::int32_t value = 0;
    if (int status = callcode_RunOnRegisters(code, app, frames, value); status >= 0) {
      // A function answering nothing leaves no int.
      if (status == 2) result = ScalarValue::Int(value);
      return status;
    }
  }
  if (code.unboxed != nullptr) {
    if (code.calls_inside) return RunUnboxedOnce(code, app, frames, kind, result);
    if (int status = RunUnboxed(code, app, frames, result); status >= 0) {
      return status == 2 && result.kind != kind ? 0 : status;
    }
  }
  const std::size_t base = app.GetValueStack().Height();
  const int status = callcode_Run(code, app, frames);
  if (status != 2) return status;
  return TakeResult(app, base, kind, result) ? 2 : 0;
}

int callcode_Run(const CallCode& code, ScriptApplication& app, LocalFrames& frames) {
  ValueStack& stack = app.GetValueStack();
  const std::size_t base = stack.Height();
  // Arguments in source order, the last on top; the first that fails ends
  // the call before it starts.
  for (const ArgumentCode& argument : code.arguments) {
    if (!PushArgument(argument, app, frames)) {
      stack.CutTo(base);
      return 0;
    }
  }
  return InvokePushed(code, app, frames, base);
}
