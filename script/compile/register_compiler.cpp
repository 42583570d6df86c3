/*
 * Lowers a function, loop or iterate body to register statements, all or nothing. Block walks a
 * list and Statement turns a node into one regcode::Statement, calling Block again for nested
 * lists and leaving values, fields and calls to expressions_. A refusal at any depth comes back as
 * false, and the entry point then gives up the whole form. The entry points differ in the
 * RegisterState they set up: a whole function tracks which locals are surely assigned, a loop or
 * iterate body collects the slots it uses. state_ points at that stack object only while Block
 * runs, so it is cleared before the entry point returns.
 */
#include "script/compile/register_compiler.h"

#include <algorithm>
#include <cstdint>
#include <utility>

#include "script/running/register_statements.h"

namespace bodycompile {

// The register count is read after Block, when the locals are numbered too: two parameters and one
// local take registers 0, 1 and 2, which makes a count of 3.
std::unique_ptr<regcode::Function> RegisterCompiler::CompileFunction(const NodeList& body) {
  RegisterState state;
  state.whole_function = true;
  state.assigned.assign(names_.SlotCount(), true);  // the parameters
  state_ = &state;
  std::vector<regcode::Statement> statements;
  const bool compiled = Block(body, statements);
  state_ = nullptr;
  if (!compiled) return nullptr;
  return std::make_unique<regcode::Function>(std::move(statements), names_.SlotCount(), std::move(state.callees));
}

// whole_function stays false here, so a declaration or a return anywhere in the body refuses the
// form and no new slot is taken. A failure hands walked back untouched; otherwise it moves into
// the register loop.
std::unique_ptr<CompiledStatement> RegisterCompiler::CompileLoop(LoopNode& loop,
                                                                 std::unique_ptr<CompiledStatement> walked) {
  RegisterState state;
  state_ = &state;
  regcode::Statement statement;
  statement.kind = regcode::Statement::Kind::kLoop;
  const bool compiled = Block(loop.body, statement.body);
  regcode::SetStep(statement);
  state_ = nullptr;
  if (!compiled) return walked;
  // unique drops only neighbouring duplicates, hence the sort: uses of 3, 1, 3 become 1, 3.
  std::sort(state.used.begin(), state.used.end());
  state.used.erase(std::unique(state.used.begin(), state.used.end()), state.used.end());
  return compiled::MakeRegisterLoop(std::move(statement), std::move(state.used), std::move(state.callees),
                                    std::move(walked));
}

std::unique_ptr<CompiledStatement> RegisterCompiler::CompileIterate(IterateNode& iterate,
                                                                    std::unique_ptr<CompiledStatement>& compiled) {
  const LocalNames::Local* variable = names_.Find(iterate.variable);
  // The caller's compiled body is moved from only in the last statement, so after any null answer
  // the caller can still run it.
  if (variable == nullptr) return nullptr;
  const std::size_t variable_slot = variable->slot;
  RegisterState state;
  state_ = &state;
  std::vector<regcode::Statement> body;
  const bool made = Block(iterate.body, body);
  state_ = nullptr;
  if (!made) return nullptr;
  std::sort(state.used.begin(), state.used.end());
  state.used.erase(std::unique(state.used.begin(), state.used.end()), state.used.end());
  // The search relies on the sort just above. Since Use records reads and assignments alike,
  // either one of the iterate's variable refuses the form.
  if (std::binary_search(state.used.begin(), state.used.end(), variable_slot)) return nullptr;
  return compiled::MakeRegisterIterate(iterate, std::move(body), std::move(state.used), std::move(state.callees),
                                       std::move(compiled));
}

// The names are closed on failure as well, because the statement compiler goes on with the same
// names_. After a false answer, out may hold the statements made before the refusal and must be
// dropped.
bool RegisterCompiler::Block(const NodeList& list, std::vector<regcode::Statement>& out) {
  const std::size_t mark = names_.Open();
  bool compiled = true;
  for (const auto& node : list) {
    if (!Statement(*node, out)) {
      compiled = false;
      break;
    }
  }
  names_.Close(mark);
  return compiled;
}

// Appends one statement to out on success, except for a declaration, which only reserves a
// register and appends nothing.
bool RegisterCompiler::Statement(SyntaxNode& node, std::vector<regcode::Statement>& out) {
  RegisterState& state = *state_;
  regcode::Statement statement;
  if (auto* variable = dynamic_cast<VariableNode*>(&node)) {
    // A plain int local of the function: a register, unset until assigned.
    if (!state.whole_function || variable->HasConstructorCall() || variable->type == nullptr ||
        variable->type->TypeCode() != TC_INT) {
      return false;
    }
    // The declaration gives the next slot number, and resize marks it unset. If slot 2 belonged to
    // a then part and this local in the else part gets slot 3, a vector of 2 entries grows to 4,
    // with both new ones false.
    names_.Declare(variable->name, TC_INT);
    // Slots of the parts of an if already passed may lie between.
    state.assigned.resize(names_.SlotCount(), false);
    return true;
  }
  if (auto* assignment = dynamic_cast<AssignmentNode*>(&node)) {
    const LocalNames::Local* target = names_.Find(assignment->name);
    if (target == nullptr) {
      // An int field of the class.
      statement.kind = regcode::Statement::Kind::kAssignField;
      // Passing true refuses an int constant, which may be read but not assigned.
      statement.field.variable = expressions_.Field(assignment->name, true, state);
      if (statement.field.variable == nullptr) return false;
      statement.value = expressions_.Expression(assignment->value.get(), state);
      if (statement.value == nullptr) return false;
      regcode::SetStep(statement);
      out.push_back(std::move(statement));
      return true;
    }
    if (target->type != TC_INT) return false;
    statement.kind = regcode::Statement::Kind::kAssign;
    // The value is compiled before the target is marked assigned. In a whole function, x = x + 1
    // as the first assignment of x is therefore refused, since the read still finds x unset.
    statement.value = expressions_.Expression(assignment->value.get(), state);
    if (statement.value == nullptr) return false;
    statement.reg = static_cast<std::uint32_t>(target->slot);
    state.Use(target->slot);
    if (state.whole_function) {
      state.assigned.resize(names_.SlotCount(), false);
      state.assigned[target->slot] = true;
    }
  } else if (auto* expression = dynamic_cast<ExpressionStatementNode*>(&node)) {
    // A call whose value, if any, is dropped.
    const ExprNode* call = expression->expression.get();
    if (call == nullptr || call->kind != EXPR_CALL) return false;
    statement.kind = regcode::Statement::Kind::kCall;
    statement.value = std::make_unique<regcode::Expr>();
    statement.value->kind = regcode::Expr::Kind::kCall;
    statement.value->has_call = true;
    // The call node is built here because Expression asks for calls that answer an int; true also
    // admits a callee that returns nothing.
    statement.value->call = expressions_.Call(call, true, state);
    if (statement.value->call == nullptr) return false;
  } else if (auto* condition = dynamic_cast<IfNode*>(&node)) {
    statement.kind = regcode::Statement::Kind::kIf;
    statement.value = expressions_.Expression(condition->condition.get(), state);
    if (statement.value == nullptr) return false;
    // Both parts start from what was assigned before the if, so the else part must not see what
    // the then part assigned.
    const std::vector<bool> before = state.assigned;
    if (!Block(condition->then_part, statement.body)) return false;
    std::vector<bool> after_then = std::move(state.assigned);
    state.assigned = before;
    if (!Block(condition->else_part, statement.other)) return false;
    // A local counts as assigned afterwards only if both parts assign it: set in the then part
    // alone gives true && false, and a later read is refused. Either vector may be shorter than
    // the slot count when the parts declare locals, so both are brought to one length before the
    // merge.
    after_then.resize(names_.SlotCount(), false);
    state.assigned.resize(names_.SlotCount(), false);
    for (std::size_t i = 0; i < names_.SlotCount(); ++i) state.assigned[i] = state.assigned[i] && after_then[i];
  } else if (auto* loop = dynamic_cast<LoopNode*>(&node)) {
    statement.kind = regcode::Statement::Kind::kLoop;
    // After the loop only what was assigned before it is sure: its body
    // may break before any of its own assignments.
    const std::vector<bool> before = state.assigned;
    if (!Block(loop->body, statement.body)) return false;
    state.assigned = before;
  } else if (dynamic_cast<BreakNode*>(&node) != nullptr) {
    statement.kind = regcode::Statement::Kind::kBreak;
  } else if (auto* result = dynamic_cast<ReturnNode*>(&node)) {
    if (!state.whole_function) return false;
    statement.kind = regcode::Statement::Kind::kReturn;
    if (return_type_ == TC_VOID && result->value == nullptr) {
      // A return without a value: statement.value stays null.
    } else if (return_type_ == TC_INT) {
      // A return without a value in an int function is refused too, as Expression answers null for
      // a null node.
      statement.value = expressions_.Expression(result->value.get(), state);
      if (statement.value == nullptr) return false;
    } else {
      return false;
    }
  } else {
    return false;
  }
  regcode::SetStep(statement);
  out.push_back(std::move(statement));
  return true;
}

}  // namespace bodycompile
