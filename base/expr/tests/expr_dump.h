// A compact text of a tree for the tests: operators in prefix form.
#pragma once

#include <string>

#include "base/expr/expr_node.h"

// Renders a tree recursively as one line, so that a test can compare a whole result with a
// literal: 1 + 2 * 3 becomes (+ 1 (* 2 3)), and -a, which has no left operand, becomes (neg a).
inline std::string Dump(const ExprNode* node) {
  // Indexed by the node's op, so the order must follow the numeric operator codes.
  static const char* const kOps[] = {"?",  "+",  "-", "*", "/", "DIV", "MOD", "neg", "pos",
                                     "AND", "OR", "NOT", "=", "<>", ">", ">=", "<", "<="};
  if (!node) return "none";
  switch (node->kind) {
    case EXPR_OPERATOR: {
      std::string text = "(" + std::string(kOps[node->op]);
      if (node->left) text += " " + Dump(node->left.get());
      return text + " " + Dump(node->right.get()) + ")";
    }
    case EXPR_INTEGER: return std::to_string(node->integer);
    // The f keeps 8 / 2, f4.000000, apart from the integer 4.
    case EXPR_FLOAT: return "f" + expr_ToText(node);
    case EXPR_STRING: return "'" + node->text + "'";
    case EXPR_BOOLEAN: return node->integer ? "TRUE" : "FALSE";
    case EXPR_NAME: return node->text;
    case EXPR_CALL:
    case EXPR_INDEXED: {
      std::string text = node->text + (node->kind == EXPR_CALL ? "(" : "[");
      for (size_t i = 0; i < node->arguments.size(); ++i) {
        text += (i ? " " : "") + Dump(node->arguments[i].get());
      }
      return text + (node->kind == EXPR_CALL ? ")" : "]");
    }
    default: return "?";
  }
}
