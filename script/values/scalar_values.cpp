/*
 * Converts scalars to text and to and from expression nodes, and implements the holders that carry
 * values through scripts. An ExpressionValueHolder pairs a type code with an optional scalar,
 * whose absence is the null state. Its member queries describe Constructor and IsNull by name,
 * argument count and type, while CallMember carries them out, taking its operand from the value
 * stack and pushing results there.
 */
#include "script/values/scalar_values.h"

#include "base/text/message.h"
#include "script/values/value_stack.h"

std::string ScalarToText(const ScalarValue& value) {
  switch (value.kind) {
    case ScalarValue::Kind::kInt:
      return std::to_string(value.integer);
    case ScalarValue::Kind::kFloat:
      // %f writes six decimals, so 1.5 becomes "1.500000" and 0.0000001 becomes "0.000000".
      return msg_Format("%f", static_cast<double>(value.real));
    case ScalarValue::Kind::kString:
      return value.text;
    case ScalarValue::Kind::kBool:
      return value.integer != 0 ? "TRUE" : "FALSE";
  }
  return {};
}

// Nothing is evaluated here: a null node or one that is not a literal of these four kinds gives
// nullopt.
std::optional<ScalarValue> ScalarFromExpr(const ExprNode* node) {
  if (node == nullptr) return std::nullopt;
  switch (node->kind) {
    case EXPR_INTEGER:
      return ScalarValue::Int(node->integer);
    case EXPR_FLOAT:
      return ScalarValue::Float(node->real);
    case EXPR_STRING:
      return ScalarValue::String(node->text);
    case EXPR_BOOLEAN:
      return ScalarValue::Bool(node->integer != 0);
    default:
      return std::nullopt;
  }
}

ExprPtr ScalarToExpr(const ScalarValue& value) {
  switch (value.kind) {
    case ScalarValue::Kind::kInt:
      return expr_NewInteger(value.integer);
    case ScalarValue::Kind::kFloat:
      return expr_NewReal(value.real);
    case ScalarValue::Kind::kString:
      return expr_NewString(value.text);
    case ScalarValue::Kind::kBool:
      return expr_NewBoolean(value.integer);
  }
  return nullptr;
}

std::unique_ptr<ValueHolder> ExpressionValueHolder::Copy() const {
  auto copy = std::make_unique<ExpressionValueHolder>(code_);
  copy->value_ = value_;
  return copy;
}

::TypeCode ExpressionValueHolder::MemberResultType(std::string_view member) const {
  if (member == "Constructor") return TC_VOID;
  if (member == "IsNull") return TC_INT;
  return code_;
}

std::string ExpressionValueHolder::DisplayText() const {
  return value_.has_value() ? ScalarToText(*value_) : std::string();
}

int ExpressionValueHolder::HasMember(std::string_view member) const {
  return member == "Constructor" || member == "IsNull" ? 1 : 0;
}

int ExpressionValueHolder::MemberArgCountIs(std::string_view member, int n) const {
  return (member == "Constructor" && n == 1) || (member == "IsNull" && n == 0) ? 1 : 0;
}

// Positions count from 1, and the argument's type must equal the holder's own code exactly; no
// conversion is considered.
int ExpressionValueHolder::MemberArgTypeIs(std::string_view member, int position,
                                           ::TypeCode type) const {
  return member == "Constructor" && position == 1 && type == code_ ? 1 : 0;
}

// A nonzero as_value pushes a copy of the holder whatever the member name; an unknown member
// otherwise returns 0 with the stack untouched.
int ExpressionValueHolder::CallMember(std::string_view member, ValueStack& stack, int as_value) {
  if (as_value != 0) return vstack_Push(stack, Copy());
  if (member == "IsNull") {
    ValueStackFrame frame(stack, 0);
    return frame.Close(vstack_PushInt(stack, IsNull()));
  }
  if (member != "Constructor") return 0;
  ValueStackFrame frame(stack, 1);
  value_.reset();
  std::unique_ptr<ValueHolder> argument = vstack_Pop(stack);
  // Only a value of an expression type can initialise one; anything else
  // (or nothing at all) fails the call, which leaves the holder null.
  auto* scalar = dynamic_cast<ExpressionValueHolder*>(argument.get());
  if (scalar == nullptr) return frame.Close(0);
  // Only the scalar is taken over and code_ stays, so the kinds agree only if the argument's type
  // was checked beforehand.
  value_ = scalar->value_;
  return frame.Close(1);
}

std::unique_ptr<ValueHolder> VoidValueHolder::Copy() const {
  return std::make_unique<VoidValueHolder>();
}

std::unique_ptr<ValueHolder> FunctionValueHolder::Copy() const {
  // The new holder starts without this one's name, so it must be carried over explicitly.
  auto copy = std::make_unique<FunctionValueHolder>();
  copy->name_ = name_;
  return copy;
}
