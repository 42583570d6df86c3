// The run-time meaning of names inside script expressions.
//
// A ScriptResolver evaluates one expression of a statement: names read
// script variables and constants, calls run script functions, built-ins and
// members. Expression values (String, int, float) combine with the
// evaluator's rules (case-sensitive string comparison, truth values as the
// integers 1 and 0); values of other types (objects, lists, null values)
// cannot enter an operator: they travel on the value stack, and only an
// expression that is exactly that name or call can leave one there.
//
// The stack discipline: an evaluation leaves exactly one new value (status
// 2) or none; a failing evaluation puts the stack back to the height it
// found. Every call runs inside a frame over the arguments it was given, so
// a callee that takes too few or too many values fails instead of touching
// its caller's values.
//
// The arithmetic on two integers, comparisons and the logical operators are
// computed here directly; every other combination of values (floats,
// strings, division, type errors) goes to the base evaluator, which owns
// those rules and their messages.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "base/expr/expr_eval.h"
#include "script/values/scalar_values.h"

class ScriptApplication;
class ValueHolder;

class ScriptResolver : public ExprCallbacks {
 public:
  explicit ScriptResolver(ScriptApplication& app);

  // 2 with the value on the value stack; 1 when the expression was a call
  // that gave no value; 3 when it asked to quit; 0 on failure.
  int EvaluateToStack(ExprNode* expression);
  // As EvaluateToStack, but an expression value comes back in out (answer
  // 2, has_scalar true) instead of on the stack; a value of another type is
  // left on the stack (answer 2, has_scalar false).
  // try_int false: the caller has already found that EvaluateInt does not
  // apply.
  int Evaluate(ExprNode* expression, ScalarValue& out, bool& has_scalar, bool try_int = true);
  // Calls the function of the dotted name with the arg_count values the
  // caller pushed; found is 1 when the name resolved.
  int CallByName(std::string_view name, int& found, int arg_count);
  // The integer value of an expression made only of integer literals,
  // variables holding integers and the integer operators; false (nothing
  // evaluated that could have an effect) for any other expression.
  bool EvaluateInt(const ExprNode* expression, std::int32_t& out);

  ExprPtr Lookup(std::string_view name, int kind, void*& cacheA, void*& cacheB,
                 ExprArguments arguments) override;

 private:
  // The value of a node as a scalar; false with status_ set otherwise (2
  // when a value of another kind was left on the stack).
  // EvaluateInt for an operator's operand.
  bool EvaluateIntOperand(const ExprNode* node, std::int32_t& out);
  bool EvalNode(ExprNode* node, ScalarValue& out);
  bool EvalOperator(ExprNode* node, ScalarValue& out);
  bool EvalNamed(ExprNode* node, ScalarValue& out);
  // Runs a name or call; its result (status 2) is on the stack.
  // memo: the call's node, whose binding words then keep the resolved
  // function by scope epoch.
  int RunNamed(std::string_view name, int kind, ExprArguments arguments, ExprNode* memo = nullptr);
  // Values the base evaluator combines.
  bool Delegate(int op, const ScalarValue* left, const ScalarValue* right, ScalarValue& out);
  // Takes an expression value off the top of the stack into out; false
  // (value left there, status 2) for any other value.
  bool TakeScalar(ScalarValue& out);

  ScriptApplication& app_;
  ExprEvaluator evaluator_;
  int status_ = 0;
};

// The binary operators the resolver computes itself on two integers:
// wrapping 32-bit arithmetic, comparisons and the logical operators giving
// 1 or 0. false for any other operator.
inline bool IntegerOperation(int op, std::int32_t l, std::int32_t r, std::int32_t& out) {
  auto wrap = [](std::uint32_t value) { return static_cast<std::int32_t>(value); };
  auto bits = [](std::int32_t value) { return static_cast<std::uint32_t>(value); };
  switch (op) {
    case OP_ADD: out = wrap(bits(l) + bits(r)); return true;
    case OP_SUBTRACT: out = wrap(bits(l) - bits(r)); return true;
    case OP_MULTIPLY: out = wrap(bits(l) * bits(r)); return true;
    case OP_EQUAL: out = l == r; return true;
    case OP_NOTEQUAL: out = l != r; return true;
    case OP_GREATER: out = l > r; return true;
    case OP_GREATEREQUAL: out = l >= r; return true;
    case OP_LESS: out = l < r; return true;
    case OP_LESSEQUAL: out = l <= r; return true;
    case OP_AND: out = l != 0 && r != 0; return true;
    case OP_OR: out = l != 0 || r != 0; return true;
    default: return false;
  }
}

// The integer unary operators (-, +, !) as the resolver computes them;
// false for another operator.
inline bool IntegerUnary(int op, std::int32_t r, std::int32_t& out) {
  switch (op) {
    case OP_NEGATE: out = static_cast<std::int32_t>(0U - static_cast<std::uint32_t>(r)); return true;
    case OP_PLUS: out = r; return true;
    case OP_NOT: out = r == 0 ? 1 : 0; return true;
    default: return false;
  }
}

// Whether a scalar's kind is the value of a holder of the type code.
inline bool ScalarFitsType(const ScalarValue& value, ::TypeCode type) {
  switch (value.kind) {
    case ScalarValue::Kind::kInt:
    case ScalarValue::Kind::kBool:
      return type == TC_INT;
    case ScalarValue::Kind::kFloat:
      return type == TC_FLOAT;
    case ScalarValue::Kind::kString:
      return type == TC_STRING;
  }
  return false;
}
// A new holder of the scalar's type around it.
std::unique_ptr<ValueHolder> MakeScalarHolder(ScalarValue value);
