/*
 * Turns syntax expressions into trees of regcode::Expr that yield ints, answering null as soon as
 * one part does not fit. Expression recurses over operators, passes names that are no local to
 * Field and calls to Call, which compiles its arguments through Expression again. Along the way
 * the RegisterState collects what the code depends on: slots through Use, fields and callees in
 * callees. Entries made before a refusal are not taken back, so a null answer must end the whole
 * register form, not just the expression.
 */
#include "script/compile/register_expression_compiler.h"

#include <cstdint>
#include <string_view>

#include "script/running/interpreter.h"
#include "script/running/script_resolver.h"
#include "script/running/symbol.h"

namespace bodycompile {

std::unique_ptr<regcode::Expr> RegisterExpressionCompiler::Expression(const ExprNode* node, RegisterState& state) {
  if (node == nullptr) return nullptr;
  auto expr = std::make_unique<regcode::Expr>();
  switch (node->kind) {
    case EXPR_INTEGER:
      // A literal sets only the value and keeps the kind that a new Expr starts with.
      expr->value = node->integer;
      return expr;
    case EXPR_NAME: {
      // Locals are tried first because they hide fields of the same name. A local that is not an
      // int ends the attempt instead of falling through to a field.
      const LocalNames::Local* local = names_.Find(node->text);
      if (local == nullptr) {
        expr->field.variable = Field(node->text, false, state);
        if (expr->field.variable == nullptr) return nullptr;
        expr->kind = regcode::Expr::Kind::kField;
        return expr;
      }
      if (local->type != TC_INT) return nullptr;
      const std::vector<bool>& assigned = state.assigned;
      // A slot beyond the end of the vector counts as unset. A loop skips this test, as its
      // registers are loaded from the locals when it runs.
      if (state.whole_function && (local->slot >= assigned.size() || !assigned[local->slot])) return nullptr;
      state.Use(local->slot);
      expr->kind = regcode::Expr::Kind::kRegister;
      expr->reg = static_cast<std::uint32_t>(local->slot);
      return expr;
    }
    case EXPR_CALL:
      expr->call = Call(node, false, state);
      if (expr->call == nullptr) return nullptr;
      expr->kind = regcode::Expr::Kind::kCall;
      expr->has_call = true;
      return expr;
    case EXPR_OPERATOR:
      break;
    default:
      return nullptr;
  }
  expr->op = node->op;
  if (node->left == nullptr) {
    // A missing left side means a unary operator. Operators outside this list and the binary one
    // below are refused.
    if (node->op != OP_NEGATE && node->op != OP_PLUS && node->op != OP_NOT) return nullptr;
    expr->kind = regcode::Expr::Kind::kUnary;
    expr->right = Expression(node->right.get(), state);
    if (expr->right == nullptr) return nullptr;
    expr->has_call = expr->right->has_call;
    return expr;
  }
  switch (node->op) {
    case OP_ADD: case OP_SUBTRACT: case OP_MULTIPLY: case OP_GREATER: case OP_GREATEREQUAL:
    case OP_LESS: case OP_LESSEQUAL: case OP_AND: case OP_OR: case OP_EQUAL: case OP_NOTEQUAL:
      break;
    default:
      return nullptr;
  }
  expr->kind = regcode::Expr::Kind::kBinary;
  expr->left = Expression(node->left.get(), state);
  if (expr->left == nullptr) return nullptr;
  expr->right = Expression(node->right.get(), state);
  if (expr->right == nullptr) return nullptr;
  // The flag climbs from a call to the root, so f(1) + 2 carries it although its right side does
  // not.
  expr->has_call = expr->left->has_call || expr->right->has_call;
  // A register against a literal is folded into one node: i < 10 with i in slot 2 becomes reg 2,
  // value 10 and the same op. 10 < i stays binary, because the sides are not swapped. AND and OR
  // keep their two operands as well.
  if (expr->left->kind == regcode::Expr::Kind::kRegister && expr->right->kind == regcode::Expr::Kind::kConstant &&
      expr->op != OP_AND && expr->op != OP_OR) {
    expr->kind = regcode::Expr::Kind::kRegisterConstant;
    expr->reg = expr->left->reg;
    expr->value = expr->right->value;
  }
  return expr;
}

// The name is resolved now, and the type is taken from the holder the symbol has at this moment; a
// symbol without an int holder yet is refused. The name is recorded together with the symbol found
// for it.
VariableSymbol* RegisterExpressionCompiler::Field(const std::string& name, bool assigned, RegisterState& state) {
  if (name.find('.') != std::string::npos || names_.Find(name) != nullptr) return nullptr;
  std::string member;
  Symbol* symbol = ResolveName(InterpreterOf(app_).Scopes(), name, member);
  if (symbol == nullptr || !member.empty() || symbol->IsValue() == 0) return nullptr;
  if (assigned && symbol->IsVariable() == 0) return nullptr;
  auto* field = dynamic_cast<VariableSymbol*>(symbol);
  const ExpressionValueHolder* holder = field != nullptr ? AsExpressionHolder(field->Holder()) : nullptr;
  if (holder == nullptr || holder->Code() != TC_INT) return nullptr;
  state.callees.AddField(name, field);
  return field;
}

std::unique_ptr<regcode::Call> RegisterExpressionCompiler::Call(const ExprNode* node, bool statement,
                                                                RegisterState& state) {
  // Only the part before the first dot is looked up: item.Count is refused when item is a local.
  // Without a dot, substr keeps the whole name.
  if (names_.Find(std::string_view(node->text).substr(0, node->text.find('.'))) != nullptr) return nullptr;
  std::string member;
  auto* callee = dynamic_cast<FunctionSymbol*>(ResolveName(InterpreterOf(app_).Scopes(), node->text, member));
  if (callee == nullptr || !member.empty() ||
      (callee->ReturnType() != TC_INT && (!statement || callee->ReturnType() != TC_VOID)) ||
      callee->ArgCountIs("", static_cast<int>(node->arguments.size())) == 0) {
    return nullptr;
  }
  // A function calling itself cannot wait for its own register form, which is still being built
  // here. In a loop's form a call of self_ takes the ordinary path and needs finished registers.
  const bool own_recursion = callee == self_ && state.whole_function;
  if (!own_recursion) {
    callee->Compile(app_);
    if (callee->Registers() == nullptr) return nullptr;
  }
  auto call = std::make_unique<regcode::Call>();
  call->callee = callee;
  call->answers_int = callee->ReturnType() == TC_INT;
  call->name = node->text;
  for (const ExprPtr& argument : node->arguments) {
    // As in the compiled calls: an argument that is itself a call is the
    // tree walk's.
    if (argument == nullptr || argument->kind == EXPR_CALL) return nullptr;
    std::unique_ptr<regcode::Expr> value = Expression(argument.get(), state);
    if (value == nullptr) return nullptr;
    call->arguments.push_back(std::move(value));
  }
  // Reached only once all arguments have compiled. Calls nested inside an argument, as g in f(g(1)
  // + 2), have added themselves before f.
  state.callees.Add(*call);
  return call;
}

}  // namespace bodycompile
