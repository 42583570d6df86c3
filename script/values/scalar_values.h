// The holders of the basic types without a native object: the expression
// types String, int and float, and the value-less void and Function.
//
// An expression-type holder keeps a ScalarValue: the value the expression
// evaluator computes with (an integer, a float, a text, or a truth value
// that only the evaluator itself produces).
#pragma once

#include <charconv>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "base/expr/expr_node.h"
#include "script/values/block_pool.h"
#include "script/values/value_holder.h"

class Symbol;  // a script function's symbol; owned by its scope

struct ScalarValue {
  enum class Kind { kInt, kFloat, kString, kBool };
  Kind kind = Kind::kInt;
  std::int32_t integer = 0;  // kInt, and 0/1 for kBool
  float real = 0.0F;         // kFloat
  std::string text;          // kString

  static ScalarValue Int(std::int32_t v) { return {Kind::kInt, v, 0.0F, {}}; }
  static ScalarValue Float(float v) { return {Kind::kFloat, 0, v, {}}; }
  static ScalarValue String(std::string v) { return {Kind::kString, 0, 0.0F, std::move(v)}; }
  static ScalarValue Bool(bool v) { return {Kind::kBool, v ? 1 : 0, 0.0F, {}}; }
  // Makes this the String of an integer's decimal text (std::to_string's),
  // written straight into the text (Str, in loops building texts).
  void SetDecimalText(std::int32_t v) {
    char digits[16];
    const std::to_chars_result end = std::to_chars(digits, digits + sizeof digits, v);
    kind = Kind::kString;
    integer = 0;
    real = 0.0F;
    text.assign(digits, end.ptr);
  }
};

// The text of a value as every pop and display shows it: integers "%d",
// floats "%f", texts as they are, truth values "TRUE"/"FALSE".
std::string ScalarToText(const ScalarValue& value);

// Between holders and the expression evaluator: a value node (integer,
// float, string, boolean) as a scalar, none for any other node; and back.
std::optional<ScalarValue> ScalarFromExpr(const ExprNode* node);
ExprPtr ScalarToExpr(const ScalarValue& value);

// String (8), int (6) and float (5). They know exactly two members:
// Constructor (one argument of the holder's own type) and IsNull.
class ExpressionValueHolder : public ValueHolder, public PooledObject<ExpressionValueHolder> {
 public:
  explicit ExpressionValueHolder(::TypeCode code) : code_(code) {}

  ::TypeCode TypeCode() const override { return code_; }
  // TypeCode without the virtual call, for the compiled statements' stores.
  ::TypeCode Code() const { return code_; }
  int IsNull() const override { return value_.has_value() ? 0 : 1; }
  void ReleaseValue() override { value_.reset(); }
  std::unique_ptr<ValueHolder> Copy() const override;
  ::TypeCode MemberResultType(std::string_view member) const override;
  std::string DisplayText() const override;
  int CallMember(std::string_view member, ValueStack& stack, int as_value) override;
  int HasMember(std::string_view member) const override;
  int MemberArgCountIs(std::string_view member, int n) const override;
  int MemberArgTypeIs(std::string_view member, int position, ::TypeCode type) const override;
  int IsExpressionType() const override { return 1; }

  void SetScalar(std::optional<ScalarValue> value) { value_ = std::move(value); }
  // As SetScalar with a value, built in place: no temporaries on the way.
  void EmplaceScalar(ScalarValue&& value) { value_.emplace(std::move(value)); }
  // A copy of the value, into the value held when there is one (its text's
  // storage serves again).
  void CopyScalar(const ScalarValue& value) {
    if (value_.has_value()) {
      *value_ = value;
    } else {
      value_.emplace(value);
    }
  }
  const std::optional<ScalarValue>& Scalar() const { return value_; }
  // The value for a reader that destroys the holder next and may move
  // the text out; null for a null value.
  ScalarValue* MutableScalar() { return value_.has_value() ? &*value_ : nullptr; }
  // Sets a text value in place (every built-in that answers a text): a
  // value held before is overwritten, not destroyed and made again.
  void SetText(std::string text) {
    if (!value_.has_value()) value_.emplace();
    value_->kind = ScalarValue::Kind::kString;
    value_->integer = 0;
    value_->real = 0.0F;
    value_->text = std::move(text);
  }
  // Sets an integer value in place (the interpreter's loop counters).
  void SetInt(std::int32_t value) {
    if (value_.has_value() && value_->kind == ScalarValue::Kind::kInt) {
      value_->integer = value;
    } else {
      value_ = ScalarValue::Int(value);
    }
  }

 private:
  ::TypeCode code_;
  std::optional<ScalarValue> value_;
};

// The holder as an expression-type holder, or null: what a dynamic_cast
// answers, without its cost on the paths every pop and iteration takes
// (only ExpressionValueHolder says it is of an expression type).
inline ExpressionValueHolder* AsExpressionHolder(ValueHolder* holder) {
  return holder != nullptr && holder->IsExpressionType() != 0 ? static_cast<ExpressionValueHolder*>(holder)
                                                              : nullptr;
}
inline const ExpressionValueHolder* AsExpressionHolder(const ValueHolder* holder) {
  return holder != nullptr && holder->IsExpressionType() != 0
             ? static_cast<const ExpressionValueHolder*>(holder)
             : nullptr;
}

// void (10): never a value; nothing can be called on it or copied from it.
class VoidValueHolder : public ValueHolder {
 public:
  ::TypeCode TypeCode() const override { return TC_VOID; }
  int IsNull() const override { return 1; }
  std::unique_ptr<ValueHolder> Copy() const override;
  int CanBeCopied(std::string_view) const override { return 0; }
  ::TypeCode MemberResultType(std::string_view) const override { return 0; }
};

// Function (2): the name of a script function and, when the interpreter made
// it, the function's symbol (not owned). A copy keeps only the name.
class FunctionValueHolder : public ValueHolder {
 public:
  ::TypeCode TypeCode() const override { return TC_FUNCTION; }
  int IsNull() const override { return name_.has_value() ? 0 : 1; }
  void ReleaseValue() override {
    name_.reset();
    symbol_ = nullptr;
  }
  std::unique_ptr<ValueHolder> Copy() const override;
  int CanBeCopied(std::string_view) const override { return 0; }
  ::TypeCode MemberResultType(std::string_view) const override { return TC_FUNCTION; }

  void SetFunction(std::string name, Symbol* symbol) {
    name_ = std::move(name);
    symbol_ = symbol;
  }
  const std::optional<std::string>& Name() const { return name_; }
  Symbol* FunctionSymbol() const { return symbol_; }

 private:
  std::optional<std::string> name_;
  Symbol* symbol_ = nullptr;
};
