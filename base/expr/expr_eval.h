// The expression evaluator and the static walkers over expression trees.
//
// What a name, a call or an indexed name means is asked of an ExprCallbacks
// object; one evaluator serves settings files (names are settings values or
// condition variables) and scripts (variables, functions, members). An
// evaluator keeps no state between calls apart from its two flags.
#pragma once

#include <span>
#include <string_view>

#include "base/expr/expr_node.h"

// Type numbers of the evaluator's own rule: the value kinds.
enum ExprType : int {
  EXPR_TYPE_NONE = 0,
  EXPR_TYPE_INTEGER = EXPR_INTEGER,
  EXPR_TYPE_FLOAT = EXPR_FLOAT,
  EXPR_TYPE_STRING = EXPR_STRING,
  EXPR_TYPE_BOOLEAN = EXPR_BOOLEAN,
};

using ExprArguments = std::span<ExprNode* const>;

// The meaning of names. The argument expressions of a call or an indexed
// name are handed over unevaluated, in source order; the callback evaluates
// them when it needs their values. The binding words are the node's own, so
// what a callback stores in them stays in the tree.
class ExprCallbacks {
 public:
  virtual ~ExprCallbacks() = default;
  // A new value, or none after the callback's own report.
  virtual ExprPtr Lookup(std::string_view name, int kind, void*& cacheA, void*& cacheB,
                         ExprArguments arguments);
  virtual int TypeOf(std::string_view name, int kind, ExprArguments arguments);
  virtual int IsKnown(std::string_view name);
  // 1 when the name was bound.
  virtual int Bind(std::string_view name, int kind, void*& cacheA, void*& cacheB, ExprArguments arguments);
  virtual int NoType() { return EXPR_TYPE_NONE; }
  virtual int IntegerType() { return EXPR_TYPE_INTEGER; }
  virtual int FloatType() { return EXPR_TYPE_FLOAT; }
  virtual int BooleanType() { return EXPR_TYPE_BOOLEAN; }
  virtual int StringType() { return EXPR_TYPE_STRING; }
  virtual int CombineTypes(int left, int right);
};

class ExprEvaluator {
 public:
  // String comparisons and string subtraction ignore case (Latin-1).
  void SetIgnoreCase(bool flag) { ignoreCase_ = flag; }
  // Truth values are the integers 1 and 0, and integers count as truth
  // values.
  void SetIntegerTruth(bool flag) { integerTruth_ = flag; }

  // A new value, or none on failure (after "Type error in expression" or
  // "Division by zero", or the callback's own report). The tree is not
  // consumed; its binding words may change.
  ExprPtr Evaluate(ExprNode* tree, ExprCallbacks& callbacks);
  // The result type in the callbacks' numbering.
  int ResultType(const ExprNode* tree, ExprCallbacks& callbacks);
  // 1 when every name of the tree is known; calls count as unknown.
  int IsDefined(const ExprNode* tree, ExprCallbacks& callbacks);
  // 1 when every name, call and indexed name could be bound.
  int Bind(ExprNode* tree, ExprCallbacks& callbacks);

  // The type rule: the value kinds of the operands (an absent left operand
  // counts as none) give the kind that an operator works in, 0 for a type
  // error.
  int TypeRule(int op, const ExprNode* left, const ExprNode* right) const;

 private:
  using Operation = ExprPtr (ExprEvaluator::*)(ExprPtr, ExprPtr, int);
  // Indexed by operator code; each operation consumes its operands.
  static const Operation kOperations[18];

  ExprPtr EvaluateOperator(ExprNode* tree, ExprCallbacks& callbacks);
  ExprPtr Truth(bool value) const;
  bool IsTruth(const ExprNode* value) const;
  // The order of two values of the type (-1, 0, 1); false when values of
  // that type have no order (booleans are only equal or not).
  bool Compare(const ExprNode& left, const ExprNode& right, int type, bool equality, int& order) const;
  ExprPtr Comparison(ExprPtr left, ExprPtr right, int type, int op);

  ExprPtr Add(ExprPtr left, ExprPtr right, int type);
  ExprPtr Subtract(ExprPtr left, ExprPtr right, int type);
  ExprPtr Multiply(ExprPtr left, ExprPtr right, int type);
  ExprPtr Divide(ExprPtr left, ExprPtr right, int type);
  ExprPtr IntDivide(ExprPtr left, ExprPtr right, int type);
  ExprPtr Modulo(ExprPtr left, ExprPtr right, int type);
  ExprPtr And(ExprPtr left, ExprPtr right, int type);
  ExprPtr Or(ExprPtr left, ExprPtr right, int type);
  ExprPtr Equal(ExprPtr left, ExprPtr right, int type);
  ExprPtr NotEqual(ExprPtr left, ExprPtr right, int type);
  ExprPtr Greater(ExprPtr left, ExprPtr right, int type);
  ExprPtr Less(ExprPtr left, ExprPtr right, int type);
  ExprPtr GreaterEqual(ExprPtr left, ExprPtr right, int type);
  ExprPtr LessEqual(ExprPtr left, ExprPtr right, int type);
  ExprPtr Negate(ExprPtr left, ExprPtr right, int type);
  ExprPtr Plus(ExprPtr left, ExprPtr right, int type);
  ExprPtr Not(ExprPtr left, ExprPtr right, int type);

  bool ignoreCase_ = true;
  bool integerTruth_ = false;
};
