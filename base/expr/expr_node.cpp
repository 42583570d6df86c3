/*
 * Builds, copies and reads the nodes that serve both as expression trees and as their values. Each
 * factory starts from NewNode and fills just the fields its kind uses; operands and argument lists
 * are moved in, so the new node owns them. Readers that take an ExprPtr destroy the node on
 * return, while those that take a plain pointer only borrow it.
 */
#include "base/expr/expr_node.h"

#include <cstdio>

namespace {

ExprPtr NewNode(int kind) {
  auto node = std::make_unique<ExprNode>();
  node->kind = kind;
  return node;
}

}  // namespace

// A null left marks a unary operator; evaluation relies on that to tell it from a failed left
// operand.
ExprPtr expr_NewOperator(ExprPtr left, ExprPtr right, int op) {
  ExprPtr node = NewNode(EXPR_OPERATOR);
  node->left = std::move(left);
  node->right = std::move(right);
  node->op = op;
  return node;
}

ExprPtr expr_NewInteger(std::int32_t value) {
  ExprPtr node = NewNode(EXPR_INTEGER);
  node->integer = value;
  return node;
}

ExprPtr expr_NewReal(float value) {
  ExprPtr node = NewNode(EXPR_FLOAT);
  node->real = value;
  return node;
}

ExprPtr expr_NewString(std::string_view text) {
  ExprPtr node = NewNode(EXPR_STRING);
  node->text = text;
  return node;
}

// Folds any non-zero argument to 1, so 7 is stored as 1.
ExprPtr expr_NewBoolean(int value) {
  ExprPtr node = NewNode(EXPR_BOOLEAN);
  node->integer = value ? 1 : 0;
  return node;
}

ExprPtr expr_NewName(std::string_view name, void* cacheB) {
  ExprPtr node = NewNode(EXPR_NAME);
  node->text = name;
  node->cacheB = cacheB;
  return node;
}

ExprPtr expr_NewCall(std::string_view name, void* cacheA, ExprList arguments) {
  ExprPtr node = NewNode(EXPR_CALL);
  node->text = name;
  node->cacheA = cacheA;
  node->arguments = std::move(arguments);
  return node;
}

ExprPtr expr_NewIndexed(std::string_view name, void* cacheB, ExprList arguments) {
  ExprPtr node = NewNode(EXPR_INDEXED);
  node->text = name;
  node->cacheB = cacheB;
  node->arguments = std::move(arguments);
  return node;
}

// The pointers are borrowed: they hold only while the node lives and its argument list stays
// unchanged.
std::vector<ExprNode*> expr_Arguments(const ExprNode& node) {
  std::vector<ExprNode*> arguments;
  arguments.reserve(node.arguments.size());
  for (const ExprPtr& argument : node.arguments) arguments.push_back(argument.get());
  return arguments;
}

// Recurses through operands and arguments, so stack use grows with the height of the tree.
ExprPtr expr_Copy(const ExprNode* tree) {
  if (!tree) return nullptr;
  auto copy = std::make_unique<ExprNode>();
  copy->left = expr_Copy(tree->left.get());
  copy->right = expr_Copy(tree->right.get());
  copy->kind = tree->kind;
  copy->op = tree->op;
  copy->integer = tree->integer;
  copy->real = tree->real;
  copy->text = tree->text;
  copy->cacheA = tree->cacheA;
  copy->cacheB = tree->cacheB;
  copy->arguments.reserve(tree->arguments.size());
  for (const ExprPtr& argument : tree->arguments) copy->arguments.push_back(expr_Copy(argument.get()));
  return copy;
}

std::string expr_ToText(const ExprNode* node) {
  if (!node) return {};
  char buffer[64];
  switch (node->kind) {
    case EXPR_INTEGER:
      std::snprintf(buffer, sizeof buffer, "%d", static_cast<int>(node->integer));
      return buffer;
    case EXPR_FLOAT: {
      // "%f" of a large float can be long; ask for the size first.
      int size = std::snprintf(nullptr, 0, "%f", static_cast<double>(node->real));
      std::string text(static_cast<size_t>(size), '\0');
      // The + 1 lets snprintf write its terminator, which lands on the string's own closing zero.
      // For 1.5 the size is 8 and the text 1.500000.
      std::snprintf(text.data(), text.size() + 1, "%f", static_cast<double>(node->real));
      return text;
    }
    case EXPR_STRING:
      return node->text;
    case EXPR_BOOLEAN:
      return node->integer ? "TRUE" : "FALSE";
    default:
      return {};
  }
}

// The view points into the node's text and must not outlive the node.
std::string_view expr_StringText(const ExprNode* node) {
  if (!node || node->kind != EXPR_STRING) return {};
  return node->text;
}

std::int32_t expr_TakeInteger(ExprPtr node) {
  return node ? node->integer : 0;
}

// An integer is passed on as it is, so 5 gives 5; test the result against 0, not 1.
std::int32_t expr_TakeTruth(ExprPtr node) {
  if (node && (node->kind == EXPR_BOOLEAN || node->kind == EXPR_INTEGER)) return node->integer;
  return 0;
}

float expr_TakeFloat(ExprPtr node) {
  if (!node) return 0;
  if (node->kind == EXPR_INTEGER) return static_cast<float>(node->integer);
  return node->real;
}

// Counts numbers alone: a boolean node gives 0 even when it holds TRUE.
int expr_IsNonZero(const ExprNode* node) {
  if (!node) return 0;
  if (node->kind == EXPR_INTEGER) return node->integer != 0;
  if (node->kind == EXPR_FLOAT) return node->real != 0.0f;
  return 0;
}
