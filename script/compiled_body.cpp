#include "script/compiled_body.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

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

namespace {

bool& CompiledBodiesSwitch() {
  static bool on = true;
  return on;
}

std::int32_t Wrap(std::uint32_t value) { return static_cast<std::int32_t>(value); }
std::uint32_t Bits(std::int32_t value) { return static_cast<std::uint32_t>(value); }

// An integer expression: literals, locals and the operators the resolver's
// integer path knows, with the same results. Evaluating one has no effect,
// so a statement whose expression turns out not to be an integer one at
// run time can still run by the tree walk from its start.
struct IntCode {
  enum class Kind { kConstant, kLocal, kUnary, kBinary };
  Kind kind = Kind::kConstant;
  int op = 0;
  std::int32_t value = 0;
  std::size_t slot = 0;
  std::unique_ptr<IntCode> left;
  std::unique_ptr<IntCode> right;
};

bool EvalInt(const IntCode& code, LocalFrames& frames, std::int32_t& out) {
  switch (code.kind) {
    case IntCode::Kind::kConstant:
      out = code.value;
      return true;
    case IntCode::Kind::kLocal: {
      ExpressionValueHolder* holder = LocalSlotHolder(frames.Slot(code.slot));
      if (holder == nullptr) return false;
      const auto& scalar = holder->Scalar();
      if (!scalar.has_value() || scalar->kind != ScalarValue::Kind::kInt) return false;
      out = scalar->integer;
      return true;
    }
    case IntCode::Kind::kUnary: {
      std::int32_t r = 0;
      if (!EvalInt(*code.right, frames, r)) return false;
      switch (code.op) {
        case OP_NEGATE: out = Wrap(0U - Bits(r)); return true;
        case OP_PLUS: out = r; return true;
        default: out = r == 0 ? 1 : 0; return true;  // OP_NOT
      }
    }
    case IntCode::Kind::kBinary:
      break;
  }
  std::int32_t l = 0;
  std::int32_t r = 0;
  if (!EvalInt(*code.left, frames, l)) return false;
  const int op = code.op;
  // A settled AND or OR answers its left value without the right operand.
  if ((op == OP_AND && l == 0) || (op == OP_OR && l != 0)) {
    out = l;
    return true;
  }
  if (!EvalInt(*code.right, frames, r)) return false;
  switch (op) {
    case OP_ADD: out = Wrap(Bits(l) + Bits(r)); return true;
    case OP_SUBTRACT: out = Wrap(Bits(l) - Bits(r)); return true;
    case OP_MULTIPLY: out = Wrap(Bits(l) * Bits(r)); return true;
    case OP_EQUAL: out = l == r; return true;
    case OP_NOTEQUAL: out = l != r; return true;
    case OP_GREATER: out = l > r; return true;
    case OP_GREATEREQUAL: out = l >= r; return true;
    case OP_LESS: out = l < r; return true;
    case OP_LESSEQUAL: out = l <= r; return true;
    case OP_AND: out = l != 0 && r != 0; return true;
    default: out = l != 0 || r != 0; return true;  // OP_OR
  }
}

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
  AssignInt(AssignmentNode& node, std::size_t slot, std::unique_ptr<IntCode> value)
      : node_(node), slot_(slot), value_(std::move(value)) {}
  int Run(ScriptApplication& app) override {
    LocalFrames& frames = InterpreterOf(app).Frames();
    std::int32_t integer = 0;
    if (EvalInt(*value_, frames, integer)) {
      LocalSlot& slot = frames.Slot(slot_);
      ExpressionValueHolder* holder = LocalSlotHolder(slot);
      if (holder != nullptr && holder->Code() == TC_INT) {
        holder->SetInt(integer);
        slot.symbol->VariableSymbol::MarkSet();
        return 1;
      }
    }
    return node_.Execute(app);
  }

 private:
  AssignmentNode& node_;
  std::size_t slot_;
  std::unique_ptr<IntCode> value_;
};

class ReturnInt final : public CompiledStatement {
 public:
  ReturnInt(ReturnNode& node, std::unique_ptr<IntCode> value) : node_(node), value_(std::move(value)) {}
  int Run(ScriptApplication& app) override {
    std::int32_t integer = 0;
    if (!EvalInt(*value_, InterpreterOf(app).Frames(), integer)) return node_.Execute(app);
    // The value stays on the stack for the caller, as the tree walk leaves it.
    return vstack_Push(app.GetValueStack(), MakeScalarHolder(ScalarValue::Int(integer))) == 2 ? 3 : 0;
  }

 private:
  ReturnNode& node_;
  std::unique_ptr<IntCode> value_;
};

class If final : public CompiledStatement {
 public:
  If(IfNode& node, std::unique_ptr<IntCode> condition, std::unique_ptr<CompiledStatement> then_part,
     std::unique_ptr<CompiledStatement> else_part)
      : node_(node),
        condition_(std::move(condition)),
        then_part_(std::move(then_part)),
        else_part_(std::move(else_part)) {}
  int Run(ScriptApplication& app) override {
    std::int32_t integer = 0;
    bool truth = false;
    if (condition_ != nullptr && EvalInt(*condition_, InterpreterOf(app).Frames(), integer)) {
      truth = integer != 0;
    } else if (ScriptResolver resolver(app); resolver.EvaluateInt(node_.condition.get(), integer)) {
      truth = integer != 0;
    } else if (!node_.ConditionTruth(app, truth)) {
      return 0;
    }
    CompiledStatement* part = truth ? then_part_.get() : else_part_.get();
    // An empty part (the missing else of most conditions) has nothing to run.
    return part != nullptr ? part->Run(app) : 1;
  }

 private:
  IfNode& node_;
  std::unique_ptr<IntCode> condition_;  // null when not an integer expression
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
// scopes (class members, globals, functions, built-ins).
class BodyCompiler {
 public:
  explicit BodyCompiler(const ParameterList& parameters) : slot_count_(parameters.size()) {
    // The call inserts the last parameter first: of two parameters of the
    // same name the first one is found.
    for (std::size_t i = parameters.size(); i > 0; --i) {
      if (!parameters[i - 1].name.empty()) visible_.emplace_back(parameters[i - 1].name, i - 1);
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
  // A part of an if, a try or a loop: null when empty (nothing to run).
  std::unique_ptr<CompiledStatement> CompilePart(const NodeList& list) {
    return list.empty() ? nullptr : CompileBlock(list);
  }

  std::unique_ptr<CompiledStatement> CompileStatement(SyntaxNode& node) {
    if (auto* variable = dynamic_cast<VariableNode*>(&node)) {
      std::size_t slot = slot_count_++;
      // The constructor's arguments are evaluated with the new variable
      // already declared.
      visible_.emplace_back(variable->name, slot);
      Tag(variable->initializer.get());
      return std::make_unique<Declare>(*variable, slot);
    }
    if (auto* assignment = dynamic_cast<AssignmentNode*>(&node)) {
      Tag(assignment->value.get());
      std::size_t slot = 0;
      if (Find(assignment->name, slot)) {
        if (std::unique_ptr<IntCode> value = CompileInt(assignment->value.get())) {
          return std::make_unique<AssignInt>(*assignment, slot, std::move(value));
        }
      }
      return std::make_unique<Walked>(node);
    }
    if (auto* condition = dynamic_cast<IfNode*>(&node)) {
      Tag(condition->condition.get());
      std::unique_ptr<IntCode> code = CompileInt(condition->condition.get());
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
      if (std::unique_ptr<IntCode> value = CompileInt(result->value.get())) {
        return std::make_unique<ReturnInt>(*result, std::move(value));
      }
      return std::make_unique<Walked>(node);
    }
    if (auto* expression = dynamic_cast<ExpressionStatementNode*>(&node)) Tag(expression->expression.get());
    // break, throw, expression statements and anything else: the tree walk,
    // with the locals of their expressions read through the slots.
    return std::make_unique<Walked>(node);
  }

  bool Find(std::string_view name, std::size_t& slot) const {
    for (std::size_t i = visible_.size(); i > 0; --i) {
      if (visible_[i - 1].first == name) {
        slot = visible_[i - 1].second;
        return true;
      }
    }
    return false;
  }

  // Marks every plain name of the expression that denotes a local with its
  // slot.
  void Tag(ExprNode* node) {
    if (node == nullptr) return;
    std::size_t slot = 0;
    if (node->kind == EXPR_NAME && Find(node->text, slot)) {
      node->cacheA = LocalSlotTag();
      node->cacheB = reinterpret_cast<void*>(static_cast<std::uintptr_t>(slot));
    }
    Tag(node->left.get());
    Tag(node->right.get());
    for (const ExprPtr& argument : node->arguments) Tag(argument.get());
  }

  // null when the expression is not made of integer literals, locals and
  // the integer operators.
  std::unique_ptr<IntCode> CompileInt(const ExprNode* node) const {
    if (node == nullptr) return nullptr;
    auto code = std::make_unique<IntCode>();
    switch (node->kind) {
      case EXPR_INTEGER:
        code->value = node->integer;
        return code;
      case EXPR_NAME:
        if (!Find(node->text, code->slot)) return nullptr;
        code->kind = IntCode::Kind::kLocal;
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
      code->right = CompileInt(node->right.get());
      return code->right != nullptr ? std::move(code) : nullptr;
    }
    switch (node->op) {
      case OP_ADD: case OP_SUBTRACT: case OP_MULTIPLY: case OP_EQUAL: case OP_NOTEQUAL:
      case OP_GREATER: case OP_GREATEREQUAL: case OP_LESS: case OP_LESSEQUAL: case OP_AND: case OP_OR:
        break;
      default:
        return nullptr;
    }
    code->kind = IntCode::Kind::kBinary;
    code->left = CompileInt(node->left.get());
    code->right = CompileInt(node->right.get());
    if (code->left == nullptr || code->right == nullptr) return nullptr;
    return code;
  }

  std::vector<std::pair<std::string, std::size_t>> visible_;  // name, slot; innermost last
  std::size_t slot_count_;
};

}  // namespace

CompiledBody::CompiledBody(const NodeList& body, const ParameterList& parameters) {
  BodyCompiler compiler(parameters);
  block_ = compiler.CompileBlock(body);
  slot_count_ = compiler.SlotCount();
}

CompiledBody::~CompiledBody() = default;

int CompiledBody::Run(ScriptApplication& app) const { return block_->Run(app); }

void SetCompiledBodies(bool on) { CompiledBodiesSwitch() = on; }

bool CompiledBodiesOn() { return CompiledBodiesSwitch(); }
