#include "script/running/compiled_body.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "script/running/builtin_registry.h"
#include "script/running/compiled_statements.h"
#include "script/running/exec_block.h"
#include "script/running/register_code.h"
#include "script/running/register_statements.h"

using namespace compiled;

namespace {

bool& CompiledBodiesSwitch() {
  static bool on = true;
  return on;
}


// The called name: the part after the last dot (the whole name when there
// is none or the dot comes first), as a call by name gives it the callee.
std::string CalledName(const std::string& name) {
  std::size_t dot = name.rfind('.');
  return dot == std::string::npos || dot == 0 ? name : name.substr(dot + 1);
}

// Resolves names as the scopes will at run time: the parameters, then each
// block's variables from their declaration to the block's end, a later
// declaration hiding an earlier one. A name not found here is left to the
// scopes (class members, globals, functions, built-ins); the callees of
// compiled calls are looked up there now, in the first call's scopes, which
// every call of the function sees the same.
class BodyCompiler {
 public:
  BodyCompiler(ScriptApplication& app, const ParameterList& parameters, ::TypeCode return_type,
               CallSites& sites, const FunctionSymbol* self)
      : app_(app), sites_(sites), self_(self), return_type_(return_type), slot_count_(parameters.size()) {
    // The call inserts the last parameter first: of two parameters of the
    // same name the first one is found.
    for (std::size_t i = parameters.size(); i > 0; --i) {
      const ParameterDecl& parameter = parameters[i - 1];
      if (!parameter.name.empty()) visible_.push_back({parameter.name, i - 1, parameter.Type()});
    }
  }

  std::unique_ptr<CompiledStatement> CompileBlock(const NodeList& list) {
    const std::size_t mark = visible_.size();
    std::vector<std::unique_ptr<CompiledStatement>> statements;
    statements.reserve(list.size());
    std::size_t first_declaration = list.size();
    for (std::size_t i = 0; i < list.size(); ++i) {
      if (first_declaration == list.size() && list[i]->DeclaresLocal() != 0) first_declaration = i;
      statements.push_back(CompileStatement(*list[i]));
    }
    visible_.resize(mark);
    return std::make_unique<Block>(std::move(statements), first_declaration);
  }

  std::size_t SlotCount() const { return slot_count_; }

  // The register form of the whole body (register_code.h); null when a
  // statement has none. On a compiler of its own: the registers are
  // numbered apart from the frame slots.
  std::unique_ptr<regcode::Function> CompileRegisterFunction(const NodeList& body) {
    RegisterState state;
    state.whole_function = true;
    state.assigned.assign(slot_count_, true);  // the parameters
    registers_ = &state;
    std::vector<regcode::Statement> statements;
    const bool compiled = RegisterBlock(body, statements);
    registers_ = nullptr;
    if (!compiled) return nullptr;
    return std::make_unique<regcode::Function>(std::move(statements), slot_count_, std::move(state.callees));
  }

 private:
  struct Local {
    std::string name;
    std::size_t slot;
    ::TypeCode type;
  };

  // A part of an if: null when empty (nothing to run).
  std::unique_ptr<CompiledStatement> CompilePart(const NodeList& list) {
    return list.empty() ? nullptr : CompileBlock(list);
  }

  std::unique_ptr<CompiledStatement> CompileStatement(SyntaxNode& node) {
    if (auto* variable = dynamic_cast<VariableNode*>(&node)) {
      std::size_t slot = slot_count_++;
      // The constructor's arguments are evaluated with the new variable
      // already declared.
      visible_.push_back({variable->name, slot, variable->type != nullptr ? variable->type->TypeCode() : 0});
      Tag(variable->initializer.get());
      return std::make_unique<Declare>(*variable, slot);
    }
    if (auto* assignment = dynamic_cast<AssignmentNode*>(&node)) return CompileAssignment(*assignment);
    if (auto* condition = dynamic_cast<IfNode*>(&node)) {
      Tag(condition->condition.get());
      std::unique_ptr<IntExpression> code;
      if (std::unique_ptr<IntCode> value = CompileIntExpression(condition->condition.get())) {
        code = std::make_unique<IntExpression>(std::move(value), sites_);
      }
      std::unique_ptr<CompiledStatement> then_part = CompilePart(condition->then_part);
      std::unique_ptr<CompiledStatement> else_part = CompilePart(condition->else_part);
      return std::make_unique<If>(*condition, std::move(code), std::move(then_part), std::move(else_part));
    }
    if (auto* loop = dynamic_cast<LoopNode*>(&node)) {
      auto walked = std::make_unique<Loop>(CompileBlock(loop->body));
      return CompileRegisterLoop(*loop, std::move(walked));
    }
    if (auto* attempt = dynamic_cast<TryNode*>(&node)) {
      std::unique_ptr<CompiledStatement> try_part = CompileBlock(attempt->try_part);
      return std::make_unique<Try>(std::move(try_part), CompileBlock(attempt->catch_part));
    }
    if (auto* iterate = dynamic_cast<IterateNode*>(&node)) {
      Tag(iterate->list.get());
      std::unique_ptr<CompiledStatement> body = CompileBlock(iterate->body);
      if (std::unique_ptr<CompiledStatement> registers = CompileRegisterIterate(*iterate, body)) return registers;
      return std::make_unique<Iterate>(*iterate, std::move(body));
    }
    if (auto* result = dynamic_cast<ReturnNode*>(&node)) return CompileReturn(*result);
    if (auto* expression = dynamic_cast<ExpressionStatementNode*>(&node)) {
      Tag(expression->expression.get());
      const ExprNode* call = expression->expression.get();
      if (call != nullptr && call->kind == EXPR_CALL) {
        if (std::unique_ptr<CallCode> code = CompileCall(call, 0)) {
          Register(*code);
          return std::make_unique<CallStatement>(*expression, std::move(code), sites_);
        }
      }
    }
    // break, throw and anything else: the tree walk, with the locals of
    // their expressions read through the slots.
    return std::make_unique<Walked>(node);
  }

  std::unique_ptr<CompiledStatement> CompileAssignment(AssignmentNode& node) {
    Tag(node.value.get());
    const Local* target = Find(node.name);
    if (target != nullptr && target->type == TC_INT) {
      if (std::unique_ptr<IntCode> value = CompileIntExpression(node.value.get())) {
        return std::make_unique<AssignLocal<IntKind>>(node, target->slot, IntExpression(std::move(value), sites_));
      }
    }
    if (target == nullptr && !node.name.empty() && node.name.find('.') == std::string::npos) {
      // A variable of the class or the program, assigned an expression
      // without calls: one that cannot be stored where it is goes to the
      // tree walk, which evaluates it again to no other effect.
      std::unique_ptr<IntCode> value = CompileIntExpression(node.value.get());
      if (value != nullptr && !value->has_call) {
        auto field = std::make_unique<FieldCode>();
        field->name = node.name;
        return std::make_unique<AssignField>(node, std::move(field), IntExpression(std::move(value), sites_));
      }
    }
    if (target != nullptr && target->type == TC_STRING) {
      if (std::unique_ptr<TextCode> value = CompileTextExpression(node.value.get())) {
        return std::make_unique<AssignLocal<TextKind>>(node, target->slot, TextExpression(std::move(value), sites_));
      }
    }
    return std::make_unique<Walked>(node);
  }

  std::unique_ptr<CompiledStatement> CompileReturn(ReturnNode& node) {
    Tag(node.value.get());
    if (return_type_ == TC_INT) {
      if (std::unique_ptr<IntCode> value = CompileIntExpression(node.value.get())) {
        return std::make_unique<ReturnValue<IntKind>>(node, IntExpression(std::move(value), sites_));
      }
    }
    if (return_type_ == TC_STRING) {
      if (std::unique_ptr<TextCode> value = CompileTextExpression(node.value.get())) {
        return std::make_unique<ReturnValue<TextKind>>(node, TextExpression(std::move(value), sites_));
      }
    }
    return std::make_unique<Walked>(node);
  }

  const Local* Find(std::string_view name) const {
    for (std::size_t i = visible_.size(); i > 0; --i) {
      if (visible_[i - 1].name == name) return &visible_[i - 1];
    }
    return nullptr;
  }

  // Marks every plain name of the expression that denotes a local with its
  // slot.
  void Tag(ExprNode* node) {
    if (node == nullptr) return;
    if (const Local* local = node->kind == EXPR_NAME ? Find(node->text) : nullptr) {
      node->cacheA = LocalSlotTag();
      node->cacheB = reinterpret_cast<void*>(static_cast<std::uintptr_t>(local->slot));
    }
    Tag(node->left.get());
    Tag(node->right.get());
    for (const ExprPtr& argument : node->arguments) Tag(argument.get());
  }

  // A statement's whole expression; null when it is none the compiled form
  // expresses. A call alone is left to the tree walk, which uses a null
  // value it gives as it is, unless it is a built-in that never gives one. With a call inside, a local of another type
  // could make the tree walk combine values in ways only it knows, after
  // the calls ran: every local must have the type its place needs.
  std::unique_ptr<IntCode> CompileIntExpression(const ExprNode* node) {
    bool typed = true;
    std::unique_ptr<IntCode> code = CompileInt(node, typed);
    if (code == nullptr || (code->kind == IntCode::Kind::kCall && !NeverNull(*code->call)) ||
        (code->has_call && !typed)) {
      return nullptr;
    }
    Register(*code);
    return code;
  }

  std::unique_ptr<TextCode> CompileTextExpression(const ExprNode* node) {
    bool typed = true;
    std::unique_ptr<TextCode> code = CompileText(node, typed);
    if (code == nullptr || (code->kind == TextCode::Kind::kCall && !NeverNull(*code->call)) ||
        (code->has_call && !typed)) {
      return nullptr;
    }
    Register(*code);
    return code;
  }

  static bool NeverNull(const CallCode& call) {
    const auto* builtin = dynamic_cast<const BuiltinFunction*>(call.callee);
    return builtin != nullptr && builtin->AlwaysGivesValue();
  }

  // null when the expression is not made of integer literals, locals, the
  // integer operators, text comparisons and calls answering an int. typed
  // turns false at a local that is not an int.
  std::unique_ptr<IntCode> CompileInt(const ExprNode* node, bool& typed) {
    if (node == nullptr) return nullptr;
    auto code = std::make_unique<IntCode>();
    switch (node->kind) {
      case EXPR_INTEGER:
        code->value = node->integer;
        return code;
      case EXPR_NAME: {
        const Local* local = Find(node->text);
        if (local == nullptr) {
          // A variable of the class or the program: its type is known only
          // when it is read, so never beside a call.
          if (node->text.empty() || node->text.find('.') != std::string::npos) return nullptr;
          typed = false;
          code->kind = IntCode::Kind::kField;
          code->field = std::make_unique<FieldCode>();
          code->field->name = node->text;
          return code;
        }
        if (local->type != TC_INT) typed = false;
        code->kind = IntCode::Kind::kLocal;
        code->slot = local->slot;
        return code;
      }
      case EXPR_CALL:
        code->call = CompileCall(node, TC_INT);
        if (code->call == nullptr) return nullptr;
        code->kind = IntCode::Kind::kCall;
        code->has_call = true;
        return code;
      case EXPR_OPERATOR:
        break;
      default:
        return nullptr;
    }
    code->op = node->op;
    if (node->left == nullptr) {
      if (node->op != OP_NEGATE && node->op != OP_PLUS && node->op != OP_NOT) return nullptr;
      code->kind = IntCode::Kind::kUnary;
      code->right = CompileInt(node->right.get(), typed);
      if (code->right == nullptr) return nullptr;
      code->has_call = code->right->has_call;
      return code;
    }
    switch (node->op) {
      case OP_EQUAL: case OP_NOTEQUAL:
        return CompileEquality(node, typed);
      case OP_ADD: case OP_SUBTRACT: case OP_MULTIPLY: case OP_GREATER: case OP_GREATEREQUAL:
      case OP_LESS: case OP_LESSEQUAL: case OP_AND: case OP_OR:
        break;
      default:
        return nullptr;
    }
    code->kind = IntCode::Kind::kBinary;
    code->left = CompileInt(node->left.get(), typed);
    code->right = CompileInt(node->right.get(), typed);
    if (code->left == nullptr || code->right == nullptr) return nullptr;
    code->has_call = code->left->has_call || code->right->has_call;
    return code;
  }

  // == and != of two integers or of two texts, whichever the operands'
  // types are.
  std::unique_ptr<IntCode> CompileEquality(const ExprNode* node, bool& typed) {
    auto code = std::make_unique<IntCode>();
    code->op = node->op;
    bool int_typed = true;
    code->left = CompileInt(node->left.get(), int_typed);
    code->right = code->left != nullptr ? CompileInt(node->right.get(), int_typed) : nullptr;
    bool text_typed = true;
    std::unique_ptr<TextCode> text_left;
    std::unique_ptr<TextCode> text_right;
    if (code->right == nullptr || !int_typed) {
      text_left = CompileText(node->left.get(), text_typed);
      text_right = text_left != nullptr ? CompileText(node->right.get(), text_typed) : nullptr;
    }
    if (text_right != nullptr && (text_typed || code->right == nullptr)) {
      code->kind = IntCode::Kind::kTextCompare;
      code->left.reset();
      code->right.reset();
      code->text_left = std::move(text_left);
      code->text_right = std::move(text_right);
      code->has_call = code->text_left->has_call || code->text_right->has_call;
      typed = typed && text_typed;
      return code;
    }
    if (code->right == nullptr) return nullptr;
    code->kind = IntCode::Kind::kBinary;
    code->has_call = code->left->has_call || code->right->has_call;
    typed = typed && int_typed;
    return code;
  }

  // null when the expression is not made of string literals, locals,
  // concatenation and calls answering a String. typed turns false at a
  // local that is not a String.
  std::unique_ptr<TextCode> CompileText(const ExprNode* node, bool& typed) {
    if (node == nullptr) return nullptr;
    auto code = std::make_unique<TextCode>();
    switch (node->kind) {
      case EXPR_STRING:
        code->text = node->text;
        return code;
      case EXPR_NAME: {
        const Local* local = Find(node->text);
        if (local == nullptr) return nullptr;
        if (local->type != TC_STRING) typed = false;
        code->kind = TextCode::Kind::kLocal;
        code->slot = local->slot;
        return code;
      }
      case EXPR_CALL:
        code->call = CompileCall(node, TC_STRING);
        if (code->call == nullptr) return nullptr;
        code->kind = TextCode::Kind::kCall;
        code->has_call = true;
        return code;
      case EXPR_OPERATOR:
        if (node->op == OP_ADD && node->left != nullptr) break;
        return nullptr;
      default:
        return nullptr;
    }
    code->kind = TextCode::Kind::kConcat;
    code->left = CompileText(node->left.get(), typed);
    code->right = CompileText(node->right.get(), typed);
    if (code->left == nullptr || code->right == nullptr) return nullptr;
    code->has_call = code->left->has_call || code->right->has_call;
    return code;
  }

  // A call of a script function or a built-in by a name that is no local
  // (result: the type wanted, any for 0), or at statement level of a member
  // of a local; each argument a bare local or an expression of the type its
  // locals have, not itself a call.
  std::unique_ptr<CallCode> CompileCall(const ExprNode* node, ::TypeCode wanted) {
    constexpr std::size_t kMaxArguments = 25;  // what a call by name passes on
    if (node->arguments.size() > kMaxArguments) return nullptr;
    auto code = std::make_unique<CallCode>();
    code->name = node->text;
    code->called = CalledName(node->text);
    const std::size_t dot = node->text.find('.');
    const Local* head = Find(std::string_view(node->text).substr(0, dot));
    if (head != nullptr) {
      // A member of a local: its result type depends on the value.
      if (wanted != 0 || dot == std::string::npos || dot == 0 || node->text.find('.', dot + 1) != std::string::npos) {
        return nullptr;
      }
      code->slot = head->slot;
      code->member = node->text.substr(dot + 1);
    } else {
      std::string member;
      Symbol* callee = ResolveName(InterpreterOf(app_).Scopes(), node->text, member);
      // A member of a variable that a class holds ("Totals.words.InsLast"),
      // as a statement: like a member of a local, its arguments are checked
      // when it runs. The variable is the callee the call sites check.
      if (callee != nullptr && !member.empty() && wanted == 0 && dynamic_cast<VariableSymbol*>(callee) != nullptr &&
          dot != std::string::npos && node->text.size() > member.size() + 1 &&
          std::string_view(node->text).substr(node->text.size() - member.size() - 1) == "." + member) {
        code->callee = callee;
        code->member = std::move(member);
      } else if (callee == nullptr || !member.empty() ||
          (dynamic_cast<FunctionSymbol*>(callee) == nullptr && dynamic_cast<BuiltinFunction*>(callee) == nullptr) ||
          callee->ArgCountIs("", static_cast<int>(node->arguments.size())) == 0 ||
          (wanted != 0 && callee->TypeOf("") != wanted)) {
        return nullptr;
      }
      code->callee = callee;
    }
    bool calls_inside = false;
    for (const ExprPtr& argument : node->arguments) {
      ArgumentCode compiled;
      if (!CompileArgument(argument.get(), compiled)) return nullptr;
      calls_inside = calls_inside || (compiled.integer != nullptr && compiled.integer->has_call) ||
                     (compiled.text != nullptr && compiled.text->has_call);
      code->arguments.push_back(std::move(compiled));
    }
    // Unboxed arguments are evaluated before the built-in says whether it
    // takes them: that must have no effect.
    if (!calls_inside && code->arguments.size() <= CallCode::kMaxUnboxed) {
      code->unboxed = dynamic_cast<BuiltinFunction*>(code->callee);
      code->function = dynamic_cast<FunctionSymbol*>(code->callee);
    } else if (code->arguments.size() <= CallCode::kMaxUnboxed && code->member.empty() &&
               std::none_of(code->arguments.begin(), code->arguments.end(),
                            [](const ArgumentCode& argument) { return argument.is_local; })) {
      // A built-in of nested calls ("StringToInt(StringGetIx(...))"): its
      // arguments are evaluated once either way.
      code->unboxed = dynamic_cast<BuiltinFunction*>(code->callee);
      code->calls_inside = true;
    }
    return code;
  }

  // The call sites of an expression the statement keeps (an expression
  // tried and dropped leaves none behind).
  void Register(const CallCode& call) {
    if (call.callee != nullptr) sites_.Add(call);
    for (const ArgumentCode& argument : call.arguments) {
      if (argument.integer != nullptr) Register(*argument.integer);
      if (argument.text != nullptr) Register(*argument.text);
    }
  }
  void Register(const IntCode& code) {
    if (code.call != nullptr) Register(*code.call);
    for (const IntCode* part : {code.left.get(), code.right.get()}) {
      if (part != nullptr) Register(*part);
    }
    for (const TextCode* part : {code.text_left.get(), code.text_right.get()}) {
      if (part != nullptr) Register(*part);
    }
  }
  void Register(const TextCode& code) {
    if (code.call != nullptr) Register(*code.call);
    for (const TextCode* part : {code.left.get(), code.right.get()}) {
      if (part != nullptr) Register(*part);
    }
  }

  // A call alone as an argument only when it is a built-in that never
  // gives a null value: the tree walk passes any other's value as it is.
  bool CompileArgument(const ExprNode* node, ArgumentCode& out) {
    if (node == nullptr) return false;
    const bool call = node->kind == EXPR_CALL;
    if (const Local* local = node->kind == EXPR_NAME ? Find(node->text) : nullptr) {
      out.is_local = true;
      out.slot = local->slot;
      return true;
    }
    bool int_typed = true;
    out.integer = CompileInt(node, int_typed);
    if (out.integer != nullptr && int_typed && (!call || NeverNull(*out.integer->call))) return true;
    out.integer.reset();
    bool text_typed = true;
    out.text = CompileText(node, text_typed);
    if (out.text != nullptr && text_typed && (!call || NeverNull(*out.text->call))) return true;
    out.text.reset();
    return false;
  }

  // --- The register form (register_code.h) ---

  struct RegisterState {
    bool whole_function = false;  // else a loop of a compiled body
    // Whole function: per slot, whether every path assigns the local before
    // this point (a read of an unset local is the tree walk's to fail).
    std::vector<bool> assigned;
    std::vector<std::size_t> used;  // loop: the slots it reads or assigns
    regcode::Callees callees;
  };

  // A loop on registers loaded from its locals, with the compiled loop for
  // when the registers cannot be loaded or a callee is not ready.
  std::unique_ptr<CompiledStatement> CompileRegisterLoop(LoopNode& loop, std::unique_ptr<CompiledStatement> walked) {
    RegisterState state;
    registers_ = &state;
    regcode::Statement statement;
    statement.kind = regcode::Statement::Kind::kLoop;
    const bool compiled = RegisterBlock(loop.body, statement.body);
    regcode::SetStep(statement);
    registers_ = nullptr;
    if (!compiled) return walked;
    std::sort(state.used.begin(), state.used.end());
    state.used.erase(std::unique(state.used.begin(), state.used.end()), state.used.end());
    return MakeRegisterLoop(std::move(statement), std::move(state.used), std::move(state.callees), std::move(walked));
  }

  // An iterate whose body runs on registers loaded from its locals, with
  // the compiled body for when they cannot be loaded; null when the body
  // has no register form or uses the iterate's variable. The variable must
  // be a local: no callee can then see it change between two runs.
  std::unique_ptr<CompiledStatement> CompileRegisterIterate(IterateNode& iterate,
                                                            std::unique_ptr<CompiledStatement>& compiled) {
    const Local* variable = Find(iterate.variable);
    if (variable == nullptr) return nullptr;
    const std::size_t variable_slot = variable->slot;
    RegisterState state;
    registers_ = &state;
    std::vector<regcode::Statement> body;
    const bool made = RegisterBlock(iterate.body, body);
    registers_ = nullptr;
    if (!made) return nullptr;
    std::sort(state.used.begin(), state.used.end());
    state.used.erase(std::unique(state.used.begin(), state.used.end()), state.used.end());
    if (std::binary_search(state.used.begin(), state.used.end(), variable_slot)) return nullptr;
    return MakeRegisterIterate(iterate, std::move(body), std::move(state.used), std::move(state.callees),
                               std::move(compiled));
  }

  bool RegisterBlock(const NodeList& list, std::vector<regcode::Statement>& out) {
    const std::size_t mark = visible_.size();
    bool compiled = true;
    for (const auto& node : list) {
      if (!RegisterStatement(*node, out)) {
        compiled = false;
        break;
      }
    }
    visible_.resize(mark);
    return compiled;
  }

  bool RegisterStatement(SyntaxNode& node, std::vector<regcode::Statement>& out) {
    RegisterState& state = *registers_;
    regcode::Statement statement;
    if (auto* variable = dynamic_cast<VariableNode*>(&node)) {
      // A plain int local of the function: a register, unset until assigned.
      if (!state.whole_function || variable->HasConstructorCall() || variable->type == nullptr ||
          variable->type->TypeCode() != TC_INT) {
        return false;
      }
      const std::size_t slot = slot_count_++;
      visible_.push_back({variable->name, slot, TC_INT});
      // Slots of the parts of an if already passed may lie between.
      state.assigned.resize(slot_count_, false);
      return true;
    }
    if (auto* assignment = dynamic_cast<AssignmentNode*>(&node)) {
      const Local* target = Find(assignment->name);
      if (target == nullptr) {
        // An int field of the class.
        statement.kind = regcode::Statement::Kind::kAssignField;
        statement.field.variable = Field(assignment->name, true);
        if (statement.field.variable == nullptr) return false;
        statement.value = RegisterExpression(assignment->value.get());
        if (statement.value == nullptr) return false;
        regcode::SetStep(statement);
        out.push_back(std::move(statement));
        return true;
      }
      if (target->type != TC_INT) return false;
      statement.kind = regcode::Statement::Kind::kAssign;
      statement.value = RegisterExpression(assignment->value.get());
      if (statement.value == nullptr) return false;
      statement.reg = static_cast<std::uint32_t>(target->slot);
      UseRegister(target->slot);
      if (state.whole_function) {
        state.assigned.resize(slot_count_, false);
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
      statement.value->call = RegisterCall(call, true);
      if (statement.value->call == nullptr) return false;
    } else if (auto* condition = dynamic_cast<IfNode*>(&node)) {
      statement.kind = regcode::Statement::Kind::kIf;
      statement.value = RegisterExpression(condition->condition.get());
      if (statement.value == nullptr) return false;
      const std::vector<bool> before = state.assigned;
      if (!RegisterBlock(condition->then_part, statement.body)) return false;
      std::vector<bool> after_then = std::move(state.assigned);
      state.assigned = before;
      if (!RegisterBlock(condition->else_part, statement.other)) return false;
      after_then.resize(slot_count_, false);
      state.assigned.resize(slot_count_, false);
      for (std::size_t i = 0; i < slot_count_; ++i) state.assigned[i] = state.assigned[i] && after_then[i];
    } else if (auto* loop = dynamic_cast<LoopNode*>(&node)) {
      statement.kind = regcode::Statement::Kind::kLoop;
      // After the loop only what was assigned before it is sure: its body
      // may break before any of its own assignments.
      const std::vector<bool> before = state.assigned;
      if (!RegisterBlock(loop->body, statement.body)) return false;
      state.assigned = before;
    } else if (dynamic_cast<BreakNode*>(&node) != nullptr) {
      statement.kind = regcode::Statement::Kind::kBreak;
    } else if (auto* result = dynamic_cast<ReturnNode*>(&node)) {
      if (!state.whole_function) return false;
      statement.kind = regcode::Statement::Kind::kReturn;
      if (return_type_ == TC_VOID && result->value == nullptr) {
        // A return without a value: statement.value stays null.
      } else if (return_type_ == TC_INT) {
        statement.value = RegisterExpression(result->value.get());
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

  void UseRegister(std::size_t slot) {
    if (!registers_->whole_function) registers_->used.push_back(slot);
  }

  // An integer expression of int locals, literals, the integer operators
  // and calls of functions with a register form; null for anything else.
  std::unique_ptr<regcode::Expr> RegisterExpression(const ExprNode* node) {
    if (node == nullptr) return nullptr;
    auto expr = std::make_unique<regcode::Expr>();
    switch (node->kind) {
      case EXPR_INTEGER:
        expr->value = node->integer;
        return expr;
      case EXPR_NAME: {
        const Local* local = Find(node->text);
        if (local == nullptr) {
          expr->field.variable = Field(node->text, false);
          if (expr->field.variable == nullptr) return nullptr;
          expr->kind = regcode::Expr::Kind::kField;
          return expr;
        }
        if (local->type != TC_INT) return nullptr;
        const std::vector<bool>& assigned = registers_->assigned;
        if (registers_->whole_function && (local->slot >= assigned.size() || !assigned[local->slot])) return nullptr;
        UseRegister(local->slot);
        expr->kind = regcode::Expr::Kind::kRegister;
        expr->reg = static_cast<std::uint32_t>(local->slot);
        return expr;
      }
      case EXPR_CALL:
        expr->call = RegisterCall(node, false);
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
      if (node->op != OP_NEGATE && node->op != OP_PLUS && node->op != OP_NOT) return nullptr;
      expr->kind = regcode::Expr::Kind::kUnary;
      expr->right = RegisterExpression(node->right.get());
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
    expr->left = RegisterExpression(node->left.get());
    if (expr->left == nullptr) return nullptr;
    expr->right = RegisterExpression(node->right.get());
    if (expr->right == nullptr) return nullptr;
    expr->has_call = expr->left->has_call || expr->right->has_call;
    if (expr->left->kind == regcode::Expr::Kind::kRegister && expr->right->kind == regcode::Expr::Kind::kConstant &&
        expr->op != OP_AND && expr->op != OP_OR) {
      expr->kind = regcode::Expr::Kind::kRegisterConstant;
      expr->reg = expr->left->reg;
      expr->value = expr->right->value;
    }
    return expr;
  }

  // An int field (or, read only, an int constant) that a plain name which
  // is no local denotes here: a variable of the class or of an enclosing
  // one. Null for anything else.
  VariableSymbol* Field(const std::string& name, bool assigned) {
    if (name.find('.') != std::string::npos || Find(name) != nullptr) return nullptr;
    std::string member;
    Symbol* symbol = ResolveName(InterpreterOf(app_).Scopes(), name, member);
    if (symbol == nullptr || !member.empty() || symbol->IsValue() == 0) return nullptr;
    if (assigned && symbol->IsVariable() == 0) return nullptr;
    auto* field = dynamic_cast<VariableSymbol*>(symbol);
    const ExpressionValueHolder* holder = field != nullptr ? AsExpressionHolder(field->Holder()) : nullptr;
    if (holder == nullptr || holder->Code() != TC_INT) return nullptr;
    registers_->callees.AddField(name, field);
    return field;
  }

  // A call of a script function answering an int (or, as a statement,
  // nothing) that has a register form (the function being compiled, for
  // its own recursion); by a name that is no local nor a member of one.
  std::unique_ptr<regcode::Call> RegisterCall(const ExprNode* node, bool statement) {
    if (Find(std::string_view(node->text).substr(0, node->text.find('.'))) != nullptr) return nullptr;
    std::string member;
    auto* callee = dynamic_cast<FunctionSymbol*>(ResolveName(InterpreterOf(app_).Scopes(), node->text, member));
    if (callee == nullptr || !member.empty() ||
        (callee->ReturnType() != TC_INT && (!statement || callee->ReturnType() != TC_VOID)) ||
        callee->ArgCountIs("", static_cast<int>(node->arguments.size())) == 0) {
      return nullptr;
    }
    const bool own_recursion = callee == self_ && registers_->whole_function;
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
      std::unique_ptr<regcode::Expr> value = RegisterExpression(argument.get());
      if (value == nullptr) return nullptr;
      call->arguments.push_back(std::move(value));
    }
    registers_->callees.Add(*call);
    return call;
  }

  ScriptApplication& app_;
  CallSites& sites_;
  const FunctionSymbol* self_;  // the function whose body this is; null for none
  RegisterState* registers_ = nullptr;  // while compiling a register form
  ::TypeCode return_type_;
  std::vector<Local> visible_;  // innermost last
  std::size_t slot_count_;
};

}  // namespace

CompiledBody::CompiledBody(ScriptApplication& app, const NodeList& body, const ParameterList& parameters,
                           ::TypeCode return_type, const FunctionSymbol* self)
    : body_(body), sites_(std::make_unique<CallSites>()), parameter_count_(parameters.size()) {
  BodyCompiler compiler(app, parameters, return_type, *sites_, self);
  block_ = compiler.CompileBlock(body);
  slot_count_ = compiler.SlotCount();
  bool all_int = true;
  for (std::size_t i = 0; i < parameters.size(); ++i) {
    if (!parameters[i].name.empty() && parameters[i].Type() == TC_INT) {
      int_parameters_.push_back(i);
    } else {
      all_int = false;
    }
  }
  if (self != nullptr && all_int && (return_type == TC_INT || return_type == TC_VOID)) {
    CallSites unused;
    registers_ = BodyCompiler(app, parameters, return_type, unused, self).CompileRegisterFunction(body);
  }
}

CompiledBody::~CompiledBody() = default;

int CompiledBody::Run(ScriptApplication& app) const {
  // The compiled integer code counts on an int parameter holding an int
  // (or nothing); a caller that passed something else gets the tree walk.
  LocalFrames& frames = InterpreterOf(app).Frames();
  for (std::size_t slot : int_parameters_) {
    const ExpressionValueHolder* holder = LocalSlotHolder(frames.Slot(slot));
    if (holder == nullptr || holder->Code() != TC_INT) return nodelist_ExecuteBlock(body_, app);
  }
  return block_->Run(app);
}

int CompiledBody::RunOnRegisters(ScriptApplication& app, const FunctionSymbol& self) const {
  if (registers_ == nullptr || !registers_->Ready(app, self) || !registers_->Uses().FieldsHoldInts()) return -1;
  ValueStack& stack = app.GetValueStack();
  if (stack.Height() < parameter_count_) return -1;
  const std::size_t base = stack.Height() - parameter_count_;
  // Few registers on the machine stack: most functions have few locals.
  constexpr std::size_t kInline = 16;
  std::int32_t inline_regs[kInline];
  std::vector<std::int32_t> heap_regs;
  std::int32_t* regs = inline_regs;
  if (registers_->RegisterCount() > kInline) {
    heap_regs.resize(registers_->RegisterCount());
    regs = heap_regs.data();
  }
  for (std::size_t i = 0; i < parameter_count_; ++i) {
    const ExpressionValueHolder* holder = AsExpressionHolder(stack.At(base + i));
    if (holder == nullptr || holder->Code() != TC_INT || !holder->Scalar().has_value() ||
        holder->Scalar()->kind != ScalarValue::Kind::kInt) {
      return -1;
    }
    regs[i] = holder->Scalar()->integer;
  }
  stack.CutTo(base);
  std::int32_t result = 0;
  const int status = registers_->Run(app, regs, result);
  // The value stays on the stack for the caller, as a return leaves it.
  if (status == 2) return vstack_Push(stack, MakeScalarHolder(ScalarValue::Int(result))) == 2 ? 3 : 0;
  return status;
}

void SetCompiledBodies(bool on) { CompiledBodiesSwitch() = on; }

bool CompiledBodiesOn() { return CompiledBodiesSwitch(); }
