/*
 * Builds the tree of statement objects that runs a function body. CompileBlock opens a name scope
 * and sends each node to CompileStatement, which comes back to it for nested blocks. Most kinds go
 * the same way: tag the locals in the expression, try integer or text code, and settle for Walked
 * when there is none, so one awkward statement does not spoil its neighbours. Nodes must be
 * visited in source order, since a declaration changes names_ for what follows, and expressions_
 * and registers_ read that same table. Calls inside compiled expressions are gathered in sites_.
 */
#include "script/compile/statement_compiler.h"

#include <string>
#include <utility>
#include <vector>

namespace bodycompile {

using namespace compiled;

std::unique_ptr<CompiledStatement> StatementCompiler::CompileBlock(const NodeList& list) {
  const std::size_t mark = names_.Open();
  std::vector<std::unique_ptr<CompiledStatement>> statements;
  statements.reserve(list.size());
  // The list's size stands for no declaration: three statements with the second one declaring give
  // 1, with none declaring 3.
  std::size_t first_declaration = list.size();
  for (std::size_t i = 0; i < list.size(); ++i) {
    if (first_declaration == list.size() && list[i]->DeclaresLocal() != 0) first_declaration = i;
    statements.push_back(CompileStatement(*list[i]));
  }
  names_.Close(mark);
  return std::make_unique<Block>(std::move(statements), first_declaration);
}

std::unique_ptr<CompiledStatement> StatementCompiler::CompilePart(const NodeList& list) {
  return list.empty() ? nullptr : CompileBlock(list);
}

std::unique_ptr<CompiledStatement> StatementCompiler::CompileStatement(SyntaxNode& node) {
  if (auto* variable = dynamic_cast<VariableNode*>(&node)) {
    // The constructor's arguments are evaluated with the new variable
    // already declared.
    const std::size_t slot =
        names_.Declare(variable->name, variable->type != nullptr ? variable->type->TypeCode() : 0);
    names_.Tag(variable->initializer.get());
    return std::make_unique<Declare>(*variable, slot);
  }
  if (auto* assignment = dynamic_cast<AssignmentNode*>(&node)) return CompileAssignment(*assignment);
  if (auto* condition = dynamic_cast<IfNode*>(&node)) {
    // The condition is tagged even when integer code is made from it, since If also receives the
    // node itself. A null code tells If that the condition has no integer form.
    names_.Tag(condition->condition.get());
    std::unique_ptr<IntExpression> code;
    if (std::unique_ptr<IntCode> value = expressions_.CompileIntExpression(condition->condition.get())) {
      code = std::make_unique<IntExpression>(std::move(value), sites_);
    }
    std::unique_ptr<CompiledStatement> then_part = CompilePart(condition->then_part);
    std::unique_ptr<CompiledStatement> else_part = CompilePart(condition->else_part);
    return std::make_unique<If>(*condition, std::move(code), std::move(then_part), std::move(else_part));
  }
  if (auto* loop = dynamic_cast<LoopNode*>(&node)) {
    // The body is compiled twice, first to statements, then to registers. The first pass has
    // closed its names by the time CompileLoop runs, so both passes see the same outer locals. A
    // nested loop tries for its own register form in the first pass, and is tried again as part of
    // the outer loop.
    auto walked = std::make_unique<Loop>(CompileBlock(loop->body));
    return registers_.CompileLoop(*loop, std::move(walked));
  }
  if (auto* attempt = dynamic_cast<TryNode*>(&node)) {
    // The try part is compiled in a statement of its own, so its locals take their slots before
    // those of the catch part.
    std::unique_ptr<CompiledStatement> try_part = CompileBlock(attempt->try_part);
    return std::make_unique<Try>(std::move(try_part), CompileBlock(attempt->catch_part));
  }
  if (auto* iterate = dynamic_cast<IterateNode*>(&node)) {
    names_.Tag(iterate->list.get());
    std::unique_ptr<CompiledStatement> body = CompileBlock(iterate->body);
    // body goes in by reference and is moved from only on success, so the Iterate below still gets
    // it after a null answer.
    if (std::unique_ptr<CompiledStatement> registers = registers_.CompileIterate(*iterate, body)) return registers;
    return std::make_unique<Iterate>(*iterate, std::move(body));
  }
  if (auto* result = dynamic_cast<ReturnNode*>(&node)) return CompileReturn(*result);
  if (auto* expression = dynamic_cast<ExpressionStatementNode*>(&node)) {
    names_.Tag(expression->expression.get());
    const ExprNode* call = expression->expression.get();
    if (call != nullptr && call->kind == EXPR_CALL) {
      // A call with no compiled form falls through to the tree walk at the end. The sites are
      // added while code still owns the call, before it moves into the statement.
      if (std::unique_ptr<CallCode> code = expressions_.CompileCall(call, 0)) {
        AddCallSites(sites_, *code);
        return std::make_unique<CallStatement>(*expression, std::move(code), sites_);
      }
    }
  }
  // break, throw and anything else: the tree walk, with the locals of
  // their expressions read through the slots.
  return std::make_unique<Walked>(node);
}

// The target decides the form: an int local takes integer code, a string local text code, and a
// plain name that is no local may become a field assignment. Locals of other types, dotted names
// and values that do not compile are walked.
std::unique_ptr<CompiledStatement> StatementCompiler::CompileAssignment(AssignmentNode& node) {
  names_.Tag(node.value.get());
  const LocalNames::Local* target = names_.Find(node.name);
  if (target != nullptr && target->type == TC_INT) {
    if (std::unique_ptr<IntCode> value = expressions_.CompileIntExpression(node.value.get())) {
      return std::make_unique<AssignLocal<IntKind>>(node, target->slot, IntExpression(std::move(value), sites_));
    }
  }
  if (target == nullptr && !node.name.empty() && node.name.find('.') == std::string::npos) {
    // A variable of the class or the program, assigned an expression
    // without calls: one that cannot be stored where it is goes to the
    // tree walk, which evaluates it again to no other effect.
    std::unique_ptr<IntCode> value = expressions_.CompileIntExpression(node.value.get());
    // With total a field, total = f(1) + 2 sets has_call and is walked from the outset; evaluating
    // it a second time after a failed store would run f twice.
    if (value != nullptr && !value->has_call) {
      auto field = std::make_unique<FieldCode>();
      // Only the name is stored here; no symbol is looked up for the field at this point.
      field->name = node.name;
      return std::make_unique<AssignField>(node, std::move(field), IntExpression(std::move(value), sites_));
    }
  }
  if (target != nullptr && target->type == TC_STRING) {
    if (std::unique_ptr<TextCode> value = expressions_.CompileTextExpression(node.value.get())) {
      return std::make_unique<AssignLocal<TextKind>>(node, target->slot, TextExpression(std::move(value), sites_));
    }
  }
  return std::make_unique<Walked>(node);
}

// The function's return type, not the expression, chooses between integer and text code. With any
// other return type the statement is walked, its locals already tagged by the first line.
std::unique_ptr<CompiledStatement> StatementCompiler::CompileReturn(ReturnNode& node) {
  names_.Tag(node.value.get());
  if (return_type_ == TC_INT) {
    if (std::unique_ptr<IntCode> value = expressions_.CompileIntExpression(node.value.get())) {
      return std::make_unique<ReturnValue<IntKind>>(node, IntExpression(std::move(value), sites_));
    }
  }
  if (return_type_ == TC_STRING) {
    if (std::unique_ptr<TextCode> value = expressions_.CompileTextExpression(node.value.get())) {
      return std::make_unique<ReturnValue<TextKind>>(node, TextExpression(std::move(value), sites_));
    }
  }
  return std::make_unique<Walked>(node);
}

}  // namespace bodycompile
