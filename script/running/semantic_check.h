// The semantic check: two passes over a declared program that report, with
// numbered messages, what would fail or misbehave at run time.
//
// Messages go to standard error (not through the report catcher). Each
// statement and declaration reports at most one message: the count is reset
// at the start of each. Any message at level 8 sets the error flag, which is
// never cleared during a run and makes the compile fail. The loop depth and
// the expected return type always come back to their previous values after
// a loop or a function.
#pragma once

#include <memory>
#include <string_view>
#include <vector>

#include "base/expr/expr_eval.h"
#include "script/running/scope.h"
#include "script/lexing/type_code.h"

class ScriptApplication;
class Symbol;
class ValueHolder;

// The numbered messages (24 is not used).
enum SemanticMessageNumber : int {
  SEM_BREAK_NOT_IN_LOOP = 1,
  SEM_RETURN_VALUE_EXPECTED = 2,
  SEM_UNEXPECTED_RETURN_VALUE = 3,
  SEM_NO_BREAK_IN_LOOP = 4,
  SEM_NO_SAFE_RETURN = 5,
  SEM_ILLEGAL_DECLARATION = 6,
  SEM_TYPE_MISMATCH_EXPRESSION = 7,
  SEM_NON_CONSTANT = 8,
  SEM_CONSTANT_TYPE = 9,
  SEM_TYPE_MISMATCH_ASSIGNMENT = 10,
  SEM_RETURN_TYPE_MISMATCH = 11,
  SEM_IDENTIFIER_DECLARED = 12,
  SEM_CLASS_DECLARED = 13,
  SEM_FUNCTION_DECLARED = 14,
  SEM_CONSTANT_DECLARED = 15,
  SEM_UNDECLARED_IDENTIFIER = 16,
  SEM_UNDECLARED_MEMBER = 17,
  SEM_ASSIGNMENT_NOT_ALLOWED = 18,
  SEM_BOOLEAN_EXPECTED = 19,
  SEM_USED_BEFORE_SET = 20,
  SEM_NOT_A_CLASS = 21,
  SEM_WRONG_ARGUMENT_COUNT = 22,
  SEM_ARGUMENT_MISMATCH = 23,
  SEM_INTERFACE_MISMATCH = 25,
  SEM_CANNOT_BE_COPIED = 26,
  SEM_CONSTRUCTOR_MISSING = 27,
  SEM_IDENTIFIER_IS_CLASS = 28,
};

// The format of a message number ("Line %d: ..."); empty for 24 and
// numbers outside 1 to 28.
std::string_view SemanticMessageFormat(int number);

class CheckerContext {
 public:
  void Init(int checking);
  int IsChecking() const { return checking_; }
  int HasErrors() const { return errors_; }
  void ResetMessageCount() { count_ = 0; }
  // Answers the previous expected type.
  ::TypeCode SetReturnType(::TypeCode type);
  ::TypeCode ReturnType() const { return return_type_; }
  void EnterLoop() { ++loop_depth_; }
  void LeaveLoop() { --loop_depth_; }
  int InLoop() const { return loop_depth_ > 0 ? 1 : 0; }

  // Prints the message unless one was printed since the last reset; level
  // 8 sets the error flag. Warnings print only when checking is on.
  void Error(int number, int line, std::string_view text);
  void Warning(int number, int line, std::string_view text);

  // The scopes of the blocks being checked, innermost last.
  std::vector<std::unique_ptr<Scope>>& CheckScopes() { return check_scopes_; }

 private:
  void Message(int number, int line, std::string_view text, int level);

  int checking_ = 0;
  int errors_ = 0;
  int count_ = 0;
  int loop_depth_ = 0;
  ::TypeCode return_type_ = TC_VOID;
  std::vector<std::unique_ptr<Scope>> check_scopes_;
};

// The checker's type oracle for the expression walkers: types are TypeCodes
// (int 6, float 5, String 8, truth values int) and names bind through the
// application's scope stack.
class SemCheckCallbacks : public ExprCallbacks {
 public:
  SemCheckCallbacks(ScriptApplication& app, int line) : app_(app), line_(line) {
    evaluator_.SetIgnoreCase(false);
    evaluator_.SetIntegerTruth(true);
  }

  ::TypeCode ResultType(const ExprNode* expression) { return evaluator_.ResultType(expression, *this); }
  int IsConstant(const ExprNode* expression) { return evaluator_.IsDefined(expression, *this); }
  int BindAll(ExprNode* expression) { return evaluator_.Bind(expression, *this); }

  int TypeOf(std::string_view name, int kind, ExprArguments arguments) override;
  int IsKnown(std::string_view name) override;
  int Bind(std::string_view name, int kind, void*& cacheA, void*& cacheB, ExprArguments arguments) override;
  int NoType() override { return 0; }
  int IntegerType() override { return TC_INT; }
  int FloatType() override { return TC_FLOAT; }
  int BooleanType() override { return TC_INT; }
  int StringType() override { return TC_STRING; }
  int CombineTypes(int left, int right) override;

 private:
  ScriptApplication& app_;
  int line_;
  ExprEvaluator evaluator_;
};

// A new scope for the check of a block; leaving it warns about the unused
// names in it and frees them.
void EnterCheckScope(ScriptApplication& app);
void LeaveCheckScope(ScriptApplication& app);
// Warns "WARNING: Line %d: Unused identifier: %s" for every symbol of the
// scope not marked used, in the scope's walk order, and marks it used.
void WarnUnusedInScope(ScriptApplication& app, const Scope& scope);
