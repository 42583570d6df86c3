#include "script/compiled_body.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "script/exec_block.h"
#include "script/int_code.h"
#include "script/interpreter.h"
#include "script/local_slots.h"
#include "script/scalar_values.h"
#include "script/script_resolver.h"
#include "script/symbol.h"
#include "script/value_stack.h"

class CompiledStatement {
 public:
  virtual ~CompiledStatement() = default;
  // The statuses of SyntaxNode::Execute.
  virtual int Run(ScriptApplication& app) = 0;
};

// The calls of a body's integer expressions. Each callee was found when
// the body was compiled; when declarations have changed since, every call
// site is looked up again and, if any name now means something else, the
// statements with calls run by the tree walk.
class CallSites {
 public:
  void Add(const IntCode& call) { calls_.push_back(&call); }
  bool Current(ScriptApplication& app) {
    if (epoch_ == DeclarationEpoch()) return true;
    std::string member;
    for (const IntCode* call : calls_) {
      if (ResolveName(InterpreterOf(app).Scopes(), call->name, member) != call->callee || !member.empty()) {
        return false;
      }
    }
    epoch_ = DeclarationEpoch();
    return true;
  }

 private:
  std::vector<const IntCode*> calls_;
  std::uint64_t epoch_ = DeclarationEpoch();
};

namespace {

bool& CompiledBodiesSwitch() {
  static bool on = true;
  return on;
}

// A statement's integer expression and what became of its evaluation.
class IntExpression {
 public:
  enum class Outcome { kValue, kWalk, kFailed };
  IntExpression(std::unique_ptr<IntCode> code, CallSites& sites) : code_(std::move(code)), sites_(sites) {}

  // kWalk: nothing happened, the statement runs by the tree walk; kFailed:
  // the evaluation failed as the tree walk's would have.
  Outcome Evaluate(ScriptApplication& app, std::int32_t& out) const {
    LocalFrames& frames = InterpreterOf(app).Frames();
    if (!code_->has_call) return intcode_Eval(*code_, app, frames, out) ? Outcome::kValue : Outcome::kWalk;
    if (!sites_.Current(app)) return Outcome::kWalk;
    return intcode_Eval(*code_, app, frames, out) ? Outcome::kValue : Outcome::kFailed;
  }

 private:
  std::unique_ptr<IntCode> code_;
  CallSites& sites_;
};

// --- Statements -----------------------------------------------------------------

// A statement the compiled form leaves to the tree walk.
class Walked final : public CompiledStatement {
 public:
  explicit Walked(SyntaxNode& node) : node_(node) {}
  int Run(ScriptApplication& app) override { return node_.Execute(app); }

 private:
  SyntaxNode& node_;
};

// A block, as nodelist_ExecuteBlock runs it: its scope goes on the stack
// just before its first declaration.
class Block final : public CompiledStatement {
 public:
  Block(std::vector<std::unique_ptr<CompiledStatement>> statements, std::size_t first_declaration)
      : statements_(std::move(statements)), first_declaration_(first_declaration) {}

  int Run(ScriptApplication& app) override {
    const std::size_t count = statements_.size();
    int status = 1;
    if (first_declaration_ >= count) {
      for (const auto& statement : statements_) {
        status = statement->Run(app);
        if (status != 1) break;
      }
      return status;
    }
    ScopeStack& scopes = InterpreterOf(app).Scopes();
    Scope scope;
    scope.MarkTransient();
    bool pushed = false;
    for (std::size_t i = 0; i < count; ++i) {
      if (i == first_declaration_) {
        scopes.Push(&scope);
        pushed = true;
      }
      status = statements_[i]->Run(app);
      if (status != 1) break;
    }
    if (pushed) scopes.Remove(&scope);
    return status;
  }

 private:
  std::vector<std::unique_ptr<CompiledStatement>> statements_;
  std::size_t first_declaration_;  // the count when none declares
};

// A local variable's declaration: the tree walk declares it, the slot then
// points at the new symbol.
class Declare final : public CompiledStatement {
 public:
  Declare(VariableNode& node, std::size_t slot) : node_(node), slot_(slot) {}
  int Run(ScriptApplication& app) override {
    int status = node_.Execute(app);
    if (status == 0) return 0;
    Interpreter& interpreter = InterpreterOf(app);
    // Only variable declarations insert into a block's scope.
    Symbol* symbol = interpreter.Scopes().LookupInnermost(node_.name);
    interpreter.Frames().Slot(slot_) = LocalSlot{static_cast<VariableSymbol*>(symbol), nullptr, 0};
    return status;
  }

 private:
  VariableNode& node_;
  std::size_t slot_;
};

// An integer expression stored into an int local.
class AssignInt final : public CompiledStatement {
 public:
  AssignInt(AssignmentNode& node, std::size_t slot, IntExpression value)
      : node_(node), slot_(slot), value_(std::move(value)) {}
  int Run(ScriptApplication& app) override {
    std::int32_t integer = 0;
    switch (value_.Evaluate(app, integer)) {
      case IntExpression::Outcome::kValue: {
        LocalSlot& slot = InterpreterOf(app).Frames().Slot(slot_);
        ExpressionValueHolder* holder = LocalSlotHolder(slot);
        if (holder == nullptr || holder->Code() != TC_INT) break;
        holder->SetInt(integer);
        slot.symbol->VariableSymbol::MarkSet();
        return 1;
      }
      case IntExpression::Outcome::kWalk:
        break;
      case IntExpression::Outcome::kFailed:
        return 0;
    }
    // Only an expression without calls gets here (the target of one with
    // calls is an int local): evaluating it again changes nothing.
    return node_.Execute(app);
  }

 private:
  AssignmentNode& node_;
  std::size_t slot_;
  IntExpression value_;
};

class ReturnInt final : public CompiledStatement {
 public:
  ReturnInt(ReturnNode& node, IntExpression value) : node_(node), value_(std::move(value)) {}
  int Run(ScriptApplication& app) override {
    std::int32_t integer = 0;
    switch (value_.Evaluate(app, integer)) {
      case IntExpression::Outcome::kValue:
        // The value stays on the stack for the caller, as the tree walk
        // leaves it.
        return vstack_Push(app.GetValueStack(), MakeScalarHolder(ScalarValue::Int(integer))) == 2 ? 3 : 0;
      case IntExpression::Outcome::kWalk:
        return node_.Execute(app);
      case IntExpression::Outcome::kFailed:
        break;
    }
    return 0;
  }

 private:
  ReturnNode& node_;
  IntExpression value_;
};

class If final : public CompiledStatement {
 public:
  If(IfNode& node, std::unique_ptr<IntExpression> condition, std::unique_ptr<CompiledStatement> then_part,
     std::unique_ptr<CompiledStatement> else_part)
      : node_(node),
        condition_(std::move(condition)),
        then_part_(std::move(then_part)),
        else_part_(std::move(else_part)) {}
  int Run(ScriptApplication& app) override {
    std::int32_t integer = 0;
    auto outcome = IntExpression::Outcome::kWalk;
    if (condition_ != nullptr) outcome = condition_->Evaluate(app, integer);
    bool truth = integer != 0;
    if (outcome == IntExpression::Outcome::kFailed) return 0;
    if (outcome == IntExpression::Outcome::kWalk) {
      if (ScriptResolver resolver(app); resolver.EvaluateInt(node_.condition.get(), integer)) {
        truth = integer != 0;
      } else if (!node_.ConditionTruth(app, truth)) {
        return 0;
      }
    }
    CompiledStatement* part = truth ? then_part_.get() : else_part_.get();
    // An empty part (the missing else of most conditions) has nothing to run.
    return part != nullptr ? part->Run(app) : 1;
  }

 private:
  IfNode& node_;
  std::unique_ptr<IntExpression> condition_;  // null when not an integer expression
  std::unique_ptr<CompiledStatement> then_part_;
  std::unique_ptr<CompiledStatement> else_part_;
};

class Loop final : public CompiledStatement {
 public:
  explicit Loop(std::unique_ptr<CompiledStatement> body) : body_(std::move(body)) {}
  int Run(ScriptApplication& app) override {
    for (;;) {
      int status = body_->Run(app);
      if (status == 1) continue;
      return status == 2 ? 1 : status;
    }
  }

 private:
  std::unique_ptr<CompiledStatement> body_;
};

class Try final : public CompiledStatement {
 public:
  Try(std::unique_ptr<CompiledStatement> try_part, std::unique_ptr<CompiledStatement> catch_part)
      : try_part_(std::move(try_part)), catch_part_(std::move(catch_part)) {}
  int Run(ScriptApplication& app) override {
    int status = try_part_->Run(app);
    if (status != 0) return status;
    return catch_part_->Run(app);
  }

 private:
  std::unique_ptr<CompiledStatement> try_part_;
  std::unique_ptr<CompiledStatement> catch_part_;
};

// A compiled block as the body of a loop that the tree walk drives.
class CompiledLoopBody final : public LoopBody {
 public:
  explicit CompiledLoopBody(CompiledStatement& body) : body_(body) {}
  int Run(ScriptApplication& app) override { return body_.Run(app); }

 private:
  CompiledStatement& body_;
};

// Iterate: the statement's own walk over the values, the body compiled.
class Iterate final : public CompiledStatement {
 public:
  Iterate(IterateNode& node, std::unique_ptr<CompiledStatement> body) : node_(node), body_(std::move(body)) {}
  int Run(ScriptApplication& app) override {
    CompiledLoopBody runner(*body_);
    return node_.ExecuteWith(app, runner);
  }

 private:
  IterateNode& node_;
  std::unique_ptr<CompiledStatement> body_;
};

// --- The compiler -----------------------------------------------------------------

// Resolves names as the scopes will at run time: the parameters, then each
// block's variables from their declaration to the block's end, a later
// declaration hiding an earlier one. A name not found here is left to the
// scopes (class members, globals, functions, built-ins); the callees of
// integer expressions are looked up there now, in the first call's scopes,
// which every call of the function sees the same.
class BodyCompiler {
 public:
  BodyCompiler(ScriptApplication& app, const ParameterList& parameters, CallSites& sites)
      : app_(app), sites_(sites), slot_count_(parameters.size()) {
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
    if (auto* assignment = dynamic_cast<AssignmentNode*>(&node)) {
      Tag(assignment->value.get());
      const Local* target = Find(assignment->name);
      if (target != nullptr) {
        std::unique_ptr<IntCode> value = CompileExpression(assignment->value.get());
        // An expression with calls goes only into an int: there is no tree
        // walk to turn to after its calls ran.
        if (value != nullptr && (!value->has_call || target->type == TC_INT)) {
          return std::make_unique<AssignInt>(*assignment, target->slot, IntExpression(std::move(value), sites_));
        }
      }
      return std::make_unique<Walked>(node);
    }
    if (auto* condition = dynamic_cast<IfNode*>(&node)) {
      Tag(condition->condition.get());
      std::unique_ptr<IntExpression> code;
      if (std::unique_ptr<IntCode> value = CompileExpression(condition->condition.get())) {
        code = std::make_unique<IntExpression>(std::move(value), sites_);
      }
      std::unique_ptr<CompiledStatement> then_part = CompilePart(condition->then_part);
      std::unique_ptr<CompiledStatement> else_part = CompilePart(condition->else_part);
      return std::make_unique<If>(*condition, std::move(code), std::move(then_part), std::move(else_part));
    }
    if (auto* loop = dynamic_cast<LoopNode*>(&node)) return std::make_unique<Loop>(CompileBlock(loop->body));
    if (auto* attempt = dynamic_cast<TryNode*>(&node)) {
      std::unique_ptr<CompiledStatement> try_part = CompileBlock(attempt->try_part);
      return std::make_unique<Try>(std::move(try_part), CompileBlock(attempt->catch_part));
    }
    if (auto* iterate = dynamic_cast<IterateNode*>(&node)) {
      Tag(iterate->list.get());
      return std::make_unique<Iterate>(*iterate, CompileBlock(iterate->body));
    }
    if (auto* result = dynamic_cast<ReturnNode*>(&node)) {
      Tag(result->value.get());
      if (std::unique_ptr<IntCode> value = CompileExpression(result->value.get())) {
        return std::make_unique<ReturnInt>(*result, IntExpression(std::move(value), sites_));
      }
      return std::make_unique<Walked>(node);
    }
    if (auto* expression = dynamic_cast<ExpressionStatementNode*>(&node)) Tag(expression->expression.get());
    // break, throw, expression statements and anything else: the tree walk,
    // with the locals of their expressions read through the slots.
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

  // A statement's whole expression as an IntCode; null when it is none.
  // A call alone is not compiled: when it gives a null value the tree walk
  // uses that value as it is.
  std::unique_ptr<IntCode> CompileExpression(const ExprNode* node) {
    bool int_locals = true;
    std::unique_ptr<IntCode> code = CompileInt(node, int_locals);
    if (code == nullptr || code->kind == IntCode::Kind::kCall) return nullptr;
    // With a call inside, a local of another type could make the tree walk
    // combine values in ways only it knows, after the calls ran.
    if (code->has_call && !int_locals) return nullptr;
    if (code->has_call) RegisterCalls(*code);
    return code;
  }

  void RegisterCalls(const IntCode& code) {
    if (code.kind == IntCode::Kind::kCall) sites_.Add(code);
    if (code.left != nullptr) RegisterCalls(*code.left);
    if (code.right != nullptr) RegisterCalls(*code.right);
    for (const std::unique_ptr<IntCode>& argument : code.arguments) RegisterCalls(*argument);
  }

  // null when the expression is not made of integer literals, locals, the
  // integer operators and calls of script functions answering an int.
  std::unique_ptr<IntCode> CompileInt(const ExprNode* node, bool& int_locals) {
    if (node == nullptr) return nullptr;
    auto code = std::make_unique<IntCode>();
    switch (node->kind) {
      case EXPR_INTEGER:
        code->value = node->integer;
        return code;
      case EXPR_NAME: {
        const Local* local = Find(node->text);
        if (local == nullptr) return nullptr;
        if (local->type != TC_INT) int_locals = false;
        code->kind = IntCode::Kind::kLocal;
        code->slot = local->slot;
        return code;
      }
      case EXPR_CALL:
        return CompileCall(node, int_locals);
      case EXPR_OPERATOR:
        break;
      default:
        return nullptr;
    }
    code->op = node->op;
    if (node->left == nullptr) {
      if (node->op != OP_NEGATE && node->op != OP_PLUS && node->op != OP_NOT) return nullptr;
      code->kind = IntCode::Kind::kUnary;
      code->right = CompileInt(node->right.get(), int_locals);
      if (code->right == nullptr) return nullptr;
      code->has_call = code->right->has_call;
      return code;
    }
    switch (node->op) {
      case OP_ADD: case OP_SUBTRACT: case OP_MULTIPLY: case OP_EQUAL: case OP_NOTEQUAL:
      case OP_GREATER: case OP_GREATEREQUAL: case OP_LESS: case OP_LESSEQUAL: case OP_AND: case OP_OR:
        break;
      default:
        return nullptr;
    }
    code->kind = IntCode::Kind::kBinary;
    code->left = CompileInt(node->left.get(), int_locals);
    code->right = CompileInt(node->right.get(), int_locals);
    if (code->left == nullptr || code->right == nullptr) return nullptr;
    code->has_call = code->left->has_call || code->right->has_call;
    return code;
  }

  // A call of a plain name that is no local and denotes a script function
  // answering an int, with as many arguments as it has parameters, each an
  // integer expression that is not itself a call.
  std::unique_ptr<IntCode> CompileCall(const ExprNode* node, bool& int_locals) {
    constexpr std::size_t kMaxArguments = 25;  // what a call by name passes on
    if (node->text.find('.') != std::string::npos || Find(node->text) != nullptr ||
        node->arguments.size() > kMaxArguments) {
      return nullptr;
    }
    std::string member;
    auto* callee = dynamic_cast<FunctionSymbol*>(ResolveName(InterpreterOf(app_).Scopes(), node->text, member));
    if (callee == nullptr || !member.empty() || callee->ReturnType() != TC_INT ||
        callee->Parameters().size() != node->arguments.size()) {
      return nullptr;
    }
    auto code = std::make_unique<IntCode>();
    code->kind = IntCode::Kind::kCall;
    code->has_call = true;
    code->callee = callee;
    code->name = node->text;
    for (const ExprPtr& argument : node->arguments) {
      std::unique_ptr<IntCode> value = CompileInt(argument.get(), int_locals);
      if (value == nullptr || value->kind == IntCode::Kind::kCall) return nullptr;
      code->arguments.push_back(std::move(value));
    }
    return code;
  }

  ScriptApplication& app_;
  CallSites& sites_;
  std::vector<Local> visible_;  // innermost last
  std::size_t slot_count_;
};

}  // namespace

CompiledBody::CompiledBody(ScriptApplication& app, const NodeList& body, const ParameterList& parameters)
    : body_(body), sites_(std::make_unique<CallSites>()) {
  BodyCompiler compiler(app, parameters, *sites_);
  block_ = compiler.CompileBlock(body);
  slot_count_ = compiler.SlotCount();
  for (std::size_t i = 0; i < parameters.size(); ++i) {
    if (!parameters[i].name.empty() && parameters[i].Type() == TC_INT) int_parameters_.push_back(i);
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

void SetCompiledBodies(bool on) { CompiledBodiesSwitch() = on; }

bool CompiledBodiesOn() { return CompiledBodiesSwitch(); }
