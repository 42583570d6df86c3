// Expression trees and expression values.
//
// A parsed expression is a tree of ExprNode; evaluating it yields a single
// node of a value kind (integer, float, string, boolean). A tree owns its
// operands and argument expressions; the binding words cacheA and cacheB are
// opaque to the tree (a binder or resolver sets them and reads them back).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

enum ExprKind : int {
  EXPR_OPERATOR = 1,
  EXPR_INTEGER = 2,
  EXPR_FLOAT = 3,
  EXPR_STRING = 4,
  EXPR_BOOLEAN = 5,
  EXPR_CALL = 6,
  EXPR_NAME = 7,
  EXPR_INDEXED = 8,
};

// Operator codes; the same numbers are the scanner's token codes.
enum ExprOp : int {
  OP_ADD = 1,
  OP_SUBTRACT = 2,
  OP_MULTIPLY = 3,
  OP_DIVIDE = 4,
  OP_INTDIVIDE = 5,
  OP_MODULO = 6,
  OP_NEGATE = 7,
  OP_PLUS = 8,
  OP_AND = 9,
  OP_OR = 10,
  OP_NOT = 11,
  OP_EQUAL = 12,
  OP_NOTEQUAL = 13,
  OP_GREATER = 14,
  OP_GREATEREQUAL = 15,
  OP_LESS = 16,
  OP_LESSEQUAL = 17,
};

struct ExprNode;
using ExprPtr = std::unique_ptr<ExprNode>;
using ExprList = std::vector<ExprPtr>;

struct ExprNode {
  ExprPtr left;   // absent for unary operators
  ExprPtr right;
  int kind = 0;
  int op = 0;              // EXPR_OPERATOR
  std::int32_t integer = 0;  // EXPR_INTEGER; EXPR_BOOLEAN: 0 or 1
  float real = 0;          // EXPR_FLOAT
  std::string text;        // EXPR_STRING: the text; call and names: the name
  void* cacheA = nullptr;  // binding word of a call
  void* cacheB = nullptr;  // binding word of a name or indexed name
  ExprList arguments;      // call: its arguments; indexed name: one index
};

ExprPtr expr_NewOperator(ExprPtr left, ExprPtr right, int op);
ExprPtr expr_NewInteger(std::int32_t value);
ExprPtr expr_NewReal(float value);
ExprPtr expr_NewString(std::string_view text);
ExprPtr expr_NewBoolean(int value);
ExprPtr expr_NewName(std::string_view name, void* cacheB);
ExprPtr expr_NewCall(std::string_view name, void* cacheA, ExprList arguments);
ExprPtr expr_NewIndexed(std::string_view name, void* cacheB, ExprList arguments);

// The argument expressions of a call or indexed name, in source order, as
// the evaluator hands them to its callbacks.
std::vector<ExprNode*> expr_Arguments(const ExprNode& node);

// A deep copy; the binding words are copied as they are. None gives none.
ExprPtr expr_Copy(const ExprNode* tree);

// The text of a value node: integers "%d", floats "%f", strings as they
// are, booleans "TRUE"/"FALSE"; any other node, or none, gives "".
std::string expr_ToText(const ExprNode* node);
// The text of a string node ("" for other nodes).
std::string_view expr_StringText(const ExprNode* node);

// Value takers: each consumes the node it reads.
std::int32_t expr_TakeInteger(ExprPtr node);
// A boolean's or an integer's value; 0 for other kinds.
std::int32_t expr_TakeTruth(ExprPtr node);
// A float, or an integer converted to float.
float expr_TakeFloat(ExprPtr node);
// 1 when an integer node is not 0 or a float node is not 0.0.
int expr_IsNonZero(const ExprNode* node);
