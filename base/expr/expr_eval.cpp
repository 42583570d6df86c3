/*
 * Computes the value of an expression tree, yielding a new value node or null. Evaluate copies
 * numbers and strings, asks the callbacks about names and calls, and sends operators to
 * EvaluateOperator, which evaluates the operands, picks a working kind with TypeRule and calls the
 * operation found in kOperations. Operations own their operands, may return one of them as the
 * result, and signal failure by returning null. The ignore-case flag steers string comparison and
 * subtraction; the integer-truth flag steers what Truth produces and IsTruth accepts.
 */
#include "base/expr/expr_eval.h"

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "base/text/cstr.h"
#include "base/text/message.h"

namespace {

constexpr const char* kTypeError = "Type error in expression";
constexpr const char* kDivisionByZero = "Division by zero";

// Integer arithmetic wraps to 32 bits, as the language defines it, without
// relying on signed overflow.
std::int32_t Wrap(std::uint32_t value) { return static_cast<std::int32_t>(value); }
std::uint32_t Bits(std::int32_t value) { return static_cast<std::uint32_t>(value); }

float AsFloat(const ExprNode& node) {
  return node.kind == EXPR_INTEGER ? static_cast<float>(node.integer) : node.real;
}

bool IsZero(const ExprNode& node) {
  return node.kind == EXPR_INTEGER ? node.integer == 0 : node.real == 0.0f;
}

}  // namespace

// --- Callback defaults ------------------------------------------------------

ExprPtr ExprCallbacks::Lookup(std::string_view, int, void*&, void*&, ExprArguments) { return nullptr; }
int ExprCallbacks::TypeOf(std::string_view, int, ExprArguments) { return 0; }
int ExprCallbacks::IsKnown(std::string_view) { return 0; }
int ExprCallbacks::Bind(std::string_view, int, void*&, void*&, ExprArguments) { return 0; }

// Compares against the overridable type methods, so callbacks with their own type numbers keep
// this rule by overriding those alone. Equal types come back unchanged, two unknown ones included.
int ExprCallbacks::CombineTypes(int left, int right) {
  if (left == right) return left;
  if ((left == IntegerType() && right == FloatType()) || (left == FloatType() && right == IntegerType())) {
    return FloatType();
  }
  return NoType();
}

// --- Evaluation -------------------------------------------------------------

const ExprEvaluator::Operation ExprEvaluator::kOperations[18] = {
    nullptr,
    &ExprEvaluator::Add,       &ExprEvaluator::Subtract,     &ExprEvaluator::Multiply,
    &ExprEvaluator::Divide,    &ExprEvaluator::IntDivide,    &ExprEvaluator::Modulo,
    &ExprEvaluator::Negate,    &ExprEvaluator::Plus,         &ExprEvaluator::And,
    &ExprEvaluator::Or,        &ExprEvaluator::Not,          &ExprEvaluator::Equal,
    &ExprEvaluator::NotEqual,  &ExprEvaluator::Greater,      &ExprEvaluator::GreaterEqual,
    &ExprEvaluator::Less,      &ExprEvaluator::LessEqual,
};

// The operator plays no part. A unary operator has no left operand and works in the kind of its
// right one. 2 + 1.5 pairs integer with float and gives EXPR_FLOAT; 'a' + 1 gives 0.
int ExprEvaluator::TypeRule(int, const ExprNode* left, const ExprNode* right) const {
  int rightKind = right ? right->kind : 0;
  if (!left) return rightKind;
  int leftKind = left->kind;
  if (leftKind == rightKind) return leftKind;
  if ((leftKind == EXPR_INTEGER && rightKind == EXPR_FLOAT) || (leftKind == EXPR_FLOAT && rightKind == EXPR_INTEGER)) {
    return EXPR_FLOAT;
  }
  return 0;
}

// Tests the kind, not the value: FALSE passes too. Null fails, so a failed operand may be passed
// in.
bool ExprEvaluator::IsTruth(const ExprNode* value) const {
  return value && (value->kind == EXPR_BOOLEAN || (integerTruth_ && value->kind == EXPR_INTEGER));
}

ExprPtr ExprEvaluator::Truth(bool value) const {
  return integerTruth_ ? expr_NewInteger(value ? 1 : 0) : expr_NewBoolean(value);
}

ExprPtr ExprEvaluator::Evaluate(ExprNode* tree, ExprCallbacks& callbacks) {
  if (!tree) return nullptr;
  switch (tree->kind) {
    case EXPR_OPERATOR:
      return EvaluateOperator(tree, callbacks);
    case EXPR_INTEGER:
    case EXPR_FLOAT:
    case EXPR_STRING:
      // A copy, because operations change and consume the nodes they get, while the tree has to
      // stay whole for the next evaluation.
      return expr_Copy(tree);
    case EXPR_BOOLEAN:
      // With integer truth on, a TRUE literal becomes the integer 1 here, so that it can meet the
      // integers which comparisons then yield; TypeRule rejects a boolean next to an integer.
      return Truth(tree->integer != 0);
    case EXPR_CALL:
    case EXPR_NAME:
    case EXPR_INDEXED: {
      // The span given to Lookup views this vector, so it is valid only until that call returns.
      std::vector<ExprNode*> arguments = expr_Arguments(*tree);
      return callbacks.Lookup(tree->text, tree->kind, tree->cacheA, tree->cacheB, arguments);
    }
    default:
      return nullptr;
  }
}

// Returns null without a report of its own when an operand has no value, so one failure deep in
// the tree does not add a type error at each level above it.
ExprPtr ExprEvaluator::EvaluateOperator(ExprNode* tree, ExprCallbacks& callbacks) {
  int op = tree->op;
  ExprPtr left;
  if (tree->left) {
    left = Evaluate(tree->left.get(), callbacks);
    // A settled AND or OR does not look at its right operand at all.
    if ((op == OP_AND || op == OP_OR) && IsTruth(left.get())) {
      bool truth = left->integer != 0;
      // The left node itself is the result: FALSE AND x gives that FALSE. x is not evaluated, so
      // its errors and callback effects do not occur.
      if ((op == OP_AND && !truth) || (op == OP_OR && truth)) return left;
    }
  }
  ExprPtr right = Evaluate(tree->right.get(), callbacks);
  // tree->left tells a unary operator, whose left is null by design, from a binary one whose left
  // operand failed. The test follows the right side's evaluation, so both sides can report.
  if (!right || (tree->left && !left)) return nullptr;
  // The range test keeps the index inside the table; code 0 has a null entry.
  Operation operation = op > 0 && op < 18 ? kOperations[op] : nullptr;
  if (operation == nullptr) return nullptr;
  int type = TypeRule(op, left.get(), right.get());
  ExprPtr result;
  if (type != 0) result = (this->*operation)(std::move(left), std::move(right), type);
  if (!result) msg_Report(kTypeError, MSG_ERROR);
  return result;
}

// --- Operations -------------------------------------------------------------

ExprPtr ExprEvaluator::Add(ExprPtr left, ExprPtr right, int type) {
  switch (type) {
    // Unsigned sums are defined on overflow: 2147483647 + 1 gives -2147483648.
    case EXPR_INTEGER: return expr_NewInteger(Wrap(Bits(left->integer) + Bits(right->integer)));
    case EXPR_FLOAT: return expr_NewReal(AsFloat(*left) + AsFloat(*right));
    case EXPR_STRING: left->text += right->text; return left;
    default: return nullptr;
  }
}

ExprPtr ExprEvaluator::Subtract(ExprPtr left, ExprPtr right, int type) {
  switch (type) {
    case EXPR_INTEGER: return expr_NewInteger(Wrap(Bits(left->integer) - Bits(right->integer)));
    case EXPR_FLOAT: return expr_NewReal(AsFloat(*left) - AsFloat(*right));
    case EXPR_STRING: {
      // Cuts a matching ending; the rest keeps its letters as they were.
      const std::string& text = left->text;
      const std::string& ending = right->text;
      // Needed before the substr below: with a longer ending the unsigned difference would wrap to
      // a huge start and substr would throw.
      if (ending.empty() || ending.size() > text.size()) return left;
      std::string tail = text.substr(text.size() - ending.size());
      std::string cut = ending;
      // Only the copies are folded. With case ignored, 'Setup.exe' - '.EXE' matches and leaves
      // 'Setup'.
      if (ignoreCase_) {
        cstr_ToUpper(tail);
        cstr_ToUpper(cut);
      }
      if (tail == cut) left->text.resize(text.size() - ending.size());
      return left;
    }
    default: return nullptr;
  }
}

ExprPtr ExprEvaluator::Multiply(ExprPtr left, ExprPtr right, int type) {
  switch (type) {
    case EXPR_INTEGER: return expr_NewInteger(Wrap(Bits(left->integer) * Bits(right->integer)));
    case EXPR_FLOAT: return expr_NewReal(AsFloat(*left) * AsFloat(*right));
    default: return nullptr;
  }
}

// The quotient is a float even for two integers: 7 / 2 gives 3.5.
ExprPtr ExprEvaluator::Divide(ExprPtr left, ExprPtr right, int type) {
  if (type != EXPR_INTEGER && type != EXPR_FLOAT) return nullptr;
  if (IsZero(*right)) {
    msg_Report(kDivisionByZero, MSG_ERROR);
    return nullptr;
  }
  return expr_NewReal(AsFloat(*left) / AsFloat(*right));
}

ExprPtr ExprEvaluator::IntDivide(ExprPtr left, ExprPtr right, int type) {
  if (type != EXPR_INTEGER) return nullptr;
  if (right->integer == 0) {
    msg_Report(kDivisionByZero, MSG_ERROR);
    return nullptr;
  }
  // The one quotient that does not fit wraps, as the other operators do.
  if (right->integer == -1) return expr_NewInteger(Wrap(0u - Bits(left->integer)));
  // Truncates toward zero: -7 DIV 2 gives -3.
  return expr_NewInteger(left->integer / right->integer);
}

ExprPtr ExprEvaluator::Modulo(ExprPtr left, ExprPtr right, int type) {
  if (type != EXPR_INTEGER) return nullptr;
  if (right->integer == 0) {
    msg_Report(kDivisionByZero, MSG_ERROR);
    return nullptr;
  }
  // Dividing by -1 leaves no remainder. The case is split off because % is undefined in C++ for
  // -2147483648 and -1, whose quotient does not fit.
  if (right->integer == -1) return expr_NewInteger(0);
  // The remainder takes the sign of the left operand: -7 MOD 2 gives -1.
  return expr_NewInteger(left->integer % right->integer);
}

// A left operand that is no truth value gets past the shortcut in EvaluateOperator and is turned
// away here. Two integers pass only with integer truth on.
ExprPtr ExprEvaluator::And(ExprPtr left, ExprPtr right, int type) {
  if (!IsTruth(left.get()) || !IsTruth(right.get()) || (type != EXPR_BOOLEAN && type != EXPR_INTEGER)) {
    return nullptr;
  }
  return Truth(left->integer != 0 && right->integer != 0);
}

ExprPtr ExprEvaluator::Or(ExprPtr left, ExprPtr right, int type) {
  if (!IsTruth(left.get()) || !IsTruth(right.get()) || (type != EXPR_BOOLEAN && type != EXPR_INTEGER)) {
    return nullptr;
  }
  return Truth(left->integer != 0 || right->integer != 0);
}

ExprPtr ExprEvaluator::Not(ExprPtr, ExprPtr right, int) {
  if (!IsTruth(right.get())) return nullptr;
  return Truth(right->integer == 0);
}

// For a unary operator the type is the operand's own kind, so real can be read directly under
// EXPR_FLOAT. Negating -2147483648 wraps back to itself.
ExprPtr ExprEvaluator::Negate(ExprPtr, ExprPtr right, int type) {
  switch (type) {
    case EXPR_INTEGER: return expr_NewInteger(Wrap(0u - Bits(right->integer)));
    case EXPR_FLOAT: return expr_NewReal(-right->real);
    default: return nullptr;
  }
}

ExprPtr ExprEvaluator::Plus(ExprPtr, ExprPtr right, int type) {
  if (type != EXPR_INTEGER && type != EXPR_FLOAT) return nullptr;
  return right;
}

// False means the pair cannot be compared this way, which ends as a type error. Two integers
// compare exactly, but an integer beside a float is converted first and may be rounded, so
// 16777217 equals 16777216.0.
bool ExprEvaluator::Compare(const ExprNode& left, const ExprNode& right, int type, bool equality,
                            int& order) const {
  switch (type) {
    case EXPR_INTEGER:
      order = left.integer < right.integer ? -1 : left.integer > right.integer ? 1 : 0;
      return true;
    case EXPR_FLOAT: {
      float a = AsFloat(left);
      float b = AsFloat(right);
      // With a NaN all three tests fail and order becomes 2, which Comparison matches to no
      // ordered relation: =, <, <=, > and >= come out false, <> true.
      order = a < b ? -1 : a > b ? 1 : a == b ? 0 : 2;  // 2: unordered
      return true;
    }
    case EXPR_STRING: {
      std::string a = left.text;
      std::string b = right.text;
      if (ignoreCase_) {
        cstr_ToUpper(a);
        cstr_ToUpper(b);
      }
      // std::string compares bytes as unsigned characters; a prefix is the
      // smaller text.
      int c = a.compare(b);
      order = c < 0 ? -1 : c > 0 ? 1 : 0;
      return true;
    }
    case EXPR_BOOLEAN:
      if (!equality) return false;
      // 1 stands for unequal here, not for greater; the guard above admits = and <> alone.
      order = (left.integer != 0) == (right.integer != 0) ? 0 : 1;
      return true;
    default:
      return false;
  }
}

ExprPtr ExprEvaluator::Comparison(ExprPtr left, ExprPtr right, int type, int op) {
  bool equality = op == OP_EQUAL || op == OP_NOTEQUAL;
  int order = 0;
  if (!Compare(*left, *right, type, equality, order)) return nullptr;
  switch (op) {
    case OP_EQUAL: return Truth(order == 0);
    case OP_NOTEQUAL: return Truth(order != 0);
    case OP_GREATER: return Truth(order == 1);
    case OP_GREATEREQUAL: return Truth(order == 1 || order == 0);
    case OP_LESS: return Truth(order == -1);
    case OP_LESSEQUAL: return Truth(order == -1 || order == 0);
    default: return nullptr;
  }
}

ExprPtr ExprEvaluator::Equal(ExprPtr l, ExprPtr r, int type) { return Comparison(std::move(l), std::move(r), type, OP_EQUAL); }
ExprPtr ExprEvaluator::NotEqual(ExprPtr l, ExprPtr r, int type) { return Comparison(std::move(l), std::move(r), type, OP_NOTEQUAL); }
ExprPtr ExprEvaluator::Greater(ExprPtr l, ExprPtr r, int type) { return Comparison(std::move(l), std::move(r), type, OP_GREATER); }
ExprPtr ExprEvaluator::Less(ExprPtr l, ExprPtr r, int type) { return Comparison(std::move(l), std::move(r), type, OP_LESS); }
ExprPtr ExprEvaluator::GreaterEqual(ExprPtr l, ExprPtr r, int type) { return Comparison(std::move(l), std::move(r), type, OP_GREATEREQUAL); }
ExprPtr ExprEvaluator::LessEqual(ExprPtr l, ExprPtr r, int type) { return Comparison(std::move(l), std::move(r), type, OP_LESSEQUAL); }
