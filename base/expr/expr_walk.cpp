// The static questions a checker asks of a tree: its type, whether all its
// names are known, and binding its names once.
#include <vector>

#include "base/expr/expr_eval.h"

namespace {

bool IsNameKind(int kind) { return kind == EXPR_CALL || kind == EXPR_NAME || kind == EXPR_INDEXED; }

}  // namespace

int ExprEvaluator::ResultType(const ExprNode* tree, ExprCallbacks& callbacks) {
  if (!tree) return callbacks.NoType();
  switch (tree->kind) {
    case EXPR_INTEGER: return callbacks.IntegerType();
    case EXPR_FLOAT: return callbacks.FloatType();
    case EXPR_STRING: return callbacks.StringType();
    case EXPR_BOOLEAN: return callbacks.BooleanType();
    case EXPR_OPERATOR: break;
    default:
      if (IsNameKind(tree->kind)) return callbacks.TypeOf(tree->text, tree->kind, expr_Arguments(*tree));
      return callbacks.NoType();
  }
  int type = tree->left ? callbacks.CombineTypes(ResultType(tree->left.get(), callbacks),
                                                 ResultType(tree->right.get(), callbacks))
                        : ResultType(tree->right.get(), callbacks);
  if (type == callbacks.NoType()) return type;
  switch (tree->op) {
    // "/" always evaluates to a float (7 / 2 is 3.5): typed as its integer
    // operands, a checker would pass an assignment that fails at run time.
    case OP_DIVIDE:
      return type == callbacks.IntegerType() ? callbacks.FloatType() : type;
    case OP_INTDIVIDE:
    case OP_MODULO:
      return callbacks.IntegerType();
    case OP_AND:
    case OP_OR:
    case OP_NOT:
    case OP_EQUAL:
    case OP_NOTEQUAL:
    case OP_GREATER:
    case OP_GREATEREQUAL:
    case OP_LESS:
    case OP_LESSEQUAL:
      return callbacks.BooleanType();
    default:
      return type;
  }
}

int ExprEvaluator::IsDefined(const ExprNode* tree, ExprCallbacks& callbacks) {
  if (!tree) return 0;
  switch (tree->kind) {
    case EXPR_INTEGER:
    case EXPR_FLOAT:
    case EXPR_STRING:
    case EXPR_BOOLEAN:
      return 1;
    case EXPR_NAME:
      return callbacks.IsKnown(tree->text) ? 1 : 0;
    case EXPR_OPERATOR:
      if (!tree->left) return IsDefined(tree->right.get(), callbacks);
      return IsDefined(tree->left.get(), callbacks) && IsDefined(tree->right.get(), callbacks) ? 1 : 0;
    default:
      return 0;
  }
}

int ExprEvaluator::Bind(ExprNode* tree, ExprCallbacks& callbacks) {
  if (!tree) return 1;
  if (IsNameKind(tree->kind)) {
    return callbacks.Bind(tree->text, tree->kind, tree->cacheA, tree->cacheB, expr_Arguments(*tree)) ? 1 : 0;
  }
  if (tree->kind != EXPR_OPERATOR) return 1;
  // Both operands are bound even when one of them fails.
  int left = Bind(tree->left.get(), callbacks);
  int right = Bind(tree->right.get(), callbacks);
  return left && right ? 1 : 0;
}
