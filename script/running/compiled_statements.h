// The statements of a compiled function body (compiled_body.h); made by
// the body compiler (script/compile) and run by the body alone.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "script/running/compiled_expressions.h"
#include "script/running/exec_block.h"
#include "script/running/interpreter.h"
#include "script/running/register_code.h"
#include "script/running/stop_check.h"
#include "script/values/scalar_values.h"
#include "script/running/script_resolver.h"
#include "script/running/symbol.h"
#include "script/syntax/syntax_tree.h"
#include "script/values/value_stack.h"

class CompiledStatement {
 public:
  virtual ~CompiledStatement() = default;
  // As SyntaxNode::Execute answers.
  virtual StatementStatus Run(ScriptApplication& app) = 0;
};

namespace compiled {

// The compiled calls of a body. Each callee was found when the body was
// compiled; when declarations have changed since, every call site is looked
// up again and, if any name now means something else, the statements with
// calls run by the tree walk.
class CallSites {
 public:
  void Add(const CallCode& call) { calls_.push_back(&call); }
  bool Current(ScriptApplication& app) {
    if (epoch_ == DeclarationEpoch()) return true;
    std::string member;
    for (const CallCode* call : calls_) {
      if (ResolveName(InterpreterOf(app).Scopes(), call->name, member) != call->callee || member != call->member) {
        return false;
      }
    }
    epoch_ = DeclarationEpoch();
    return true;
  }

 private:
  std::vector<const CallCode*> calls_;
  std::uint64_t epoch_ = DeclarationEpoch();
};

// What became of the evaluation of a statement's compiled expression.
enum class Outcome {
  kValue,   // the value is there
  kWalk,    // nothing happened: the statement runs by the tree walk
  kFailed,  // the evaluation failed as the tree walk's would have
};

// A statement's integer or text expression with the call sites it depends
// on.
template <typename Code, typename Value, bool (*Eval)(const Code&, ScriptApplication&, LocalFrames&, Value&)>
class CompiledExpression {
 public:
  CompiledExpression(std::unique_ptr<Code> code, CallSites& sites) : code_(std::move(code)), sites_(sites) {}

  Outcome Evaluate(ScriptApplication& app, Value& out) const {
    LocalFrames& frames = InterpreterOf(app).Frames();
    if (!code_->has_call) return Eval(*code_, app, frames, out) ? Outcome::kValue : Outcome::kWalk;
    if (!sites_.Current(app)) return Outcome::kWalk;
    return Eval(*code_, app, frames, out) ? Outcome::kValue : Outcome::kFailed;
  }

 private:
  std::unique_ptr<Code> code_;
  CallSites& sites_;
};
using IntExpression = CompiledExpression<IntCode, std::int32_t, intcode_EvalInline>;
using TextExpression = CompiledExpression<TextCode, std::string, textcode_Eval>;

// --- Statements -----------------------------------------------------------------

// A statement the compiled form leaves to the tree walk.
class Walked final : public CompiledStatement {
 public:
  explicit Walked(SyntaxNode& node) : node_(node) {}
  StatementStatus Run(ScriptApplication& app) override { return node_.Execute(app); }

 private:
  SyntaxNode& node_;
};

// A block, as nodelist_ExecuteBlock runs it: its scope goes on the stack
// just before its first declaration.
class Block final : public CompiledStatement {
 public:
  Block(std::vector<std::unique_ptr<CompiledStatement>> statements, std::size_t first_declaration)
      : statements_(std::move(statements)), first_declaration_(first_declaration) {}

  StatementStatus Run(ScriptApplication& app) override {
    const std::size_t count = statements_.size();
    StatementStatus status = StatementStatus::kNormal;
    if (first_declaration_ >= count) {
      for (const auto& statement : statements_) {
        status = statement->Run(app);
        if (status != StatementStatus::kNormal) break;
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
      if (status != StatementStatus::kNormal) break;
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
  // A constructor's arguments may call members of other locals.
  StatementStatus Run(ScriptApplication& app) override {
    Symbol* symbol = nullptr;
    StatementStatus status = node_.ExecuteDeclaring(app, symbol);
    if (status == StatementStatus::kFailed) return StatementStatus::kFailed;
    InterpreterOf(app).Frames().Slot(slot_) = LocalSlot{static_cast<VariableSymbol*>(symbol), nullptr, 0};
    return status;
  }

 private:
  VariableNode& node_;
  std::size_t slot_;
};

// The two kinds of value a compiled expression computes: how one is stored
// into a local's holder and how it becomes a new holder.
struct IntKind {
  using Expression = IntExpression;
  using Value = std::int32_t;
  static constexpr ::TypeCode kType = TC_INT;
  static void Store(ExpressionValueHolder& holder, Value value) { holder.SetInt(value); }
  static std::unique_ptr<ValueHolder> NewHolder(Value value) { return MakeScalarHolder(ScalarValue::Int(value)); }
};
struct TextKind {
  using Expression = TextExpression;
  using Value = std::string;
  static constexpr ::TypeCode kType = TC_STRING;
  static void Store(ExpressionValueHolder& holder, Value&& value) { holder.SetText(std::move(value)); }
  static std::unique_ptr<ValueHolder> NewHolder(Value&& value) {
    auto holder = std::make_unique<ExpressionValueHolder>(TC_STRING);
    holder->SetText(std::move(value));
    return holder;
  }
};

// An expression stored into a local of its kind's type.
template <typename Kind>
class AssignLocal final : public CompiledStatement {
 public:
  AssignLocal(AssignmentNode& node, std::size_t slot, typename Kind::Expression value)
      : node_(node), slot_(slot), value_(std::move(value)) {}
  StatementStatus Run(ScriptApplication& app) override {
    typename Kind::Value value{};
    switch (value_.Evaluate(app, value)) {
      case Outcome::kValue: {
        LocalSlot& slot = InterpreterOf(app).Frames().Slot(slot_);
        ExpressionValueHolder* holder = LocalSlotHolder(slot);
        if (holder == nullptr || holder->Code() != Kind::kType) break;
        Kind::Store(*holder, std::move(value));
        slot.symbol->VariableSymbol::MarkSet();
        return StatementStatus::kNormal;
      }
      case Outcome::kWalk:
        break;
      case Outcome::kFailed:
        nodelist_ReportFailure(app, node_.Line(), node_.value.get());
        return StatementStatus::kFailed;
    }
    // Only an expression without calls gets here (the target of one with
    // calls has the expression's type): evaluating it again changes nothing.
    return node_.Execute(app);
  }

 private:
  AssignmentNode& node_;
  std::size_t slot_;
  typename Kind::Expression value_;
};

// An integer expression without calls stored into a variable that is no
// local (a member of the class, a variable of the program), as the tree
// walk stores it when the variable holds an int.
class AssignField final : public CompiledStatement {
 public:
  AssignField(AssignmentNode& node, std::unique_ptr<FieldCode> target, IntExpression value)
      : node_(node), target_(std::move(target)), value_(std::move(value)) {}
  StatementStatus Run(ScriptApplication& app) override {
    std::int32_t value = 0;
    if (value_.Evaluate(app, value) == Outcome::kValue) {
      if (Symbol* symbol = fieldcode_Symbol(*target_, app)) {
        ValueHolder* holder = symbol->Holder();
        if (holder != nullptr && holder->IsExpressionType() != 0 && holder->TypeCode() == TC_INT) {
          static_cast<ExpressionValueHolder*>(holder)->SetInt(value);
          symbol->MarkSet();
          return StatementStatus::kNormal;
        }
      }
    }
    return node_.Execute(app);
  }

 private:
  AssignmentNode& node_;
  std::unique_ptr<FieldCode> target_;
  IntExpression value_;
};

template <typename Kind>
class ReturnValue final : public CompiledStatement {
 public:
  ReturnValue(ReturnNode& node, typename Kind::Expression value) : node_(node), value_(std::move(value)) {}
  StatementStatus Run(ScriptApplication& app) override {
    typename Kind::Value value{};
    switch (value_.Evaluate(app, value)) {
      case Outcome::kValue:
        // The value stays on the stack for the caller, as the tree walk
        // leaves it.
        return vstack_Push(app.GetValueStack(), Kind::NewHolder(std::move(value))) == 2 ? StatementStatus::kReturn
                                                                                       : StatementStatus::kFailed;
      case Outcome::kWalk:
        return node_.Execute(app);
      case Outcome::kFailed:
        nodelist_ReportFailure(app, node_.Line(), node_.value.get());
        break;
    }
    return StatementStatus::kFailed;
  }

 private:
  ReturnNode& node_;
  typename Kind::Expression value_;
};

// An expression statement that is one call: its value, if any, is dropped.
class CallStatement final : public CompiledStatement {
 public:
  CallStatement(ExpressionStatementNode& node, std::unique_ptr<CallCode> call, CallSites& sites)
      : node_(node), call_(std::move(call)), sites_(sites) {}
  // A function or built-in sees copies of the values it is given; a member
  // of a variable may change the value it holds.
  StatementStatus Run(ScriptApplication& app) override {
    if (!sites_.Current(app)) return node_.Execute(app);
    if (call_->function != nullptr) {
      std::int32_t value = 0;
      const int status = callcode_RunOnRegisters(*call_, app, InterpreterOf(app).Frames(), value);
      if (status >= 0) return nodelist_ExpressionStatementStatus(status);
    }
    ValueStack& stack = app.GetValueStack();
    const std::size_t base = stack.Height();
    int status = callcode_Run(*call_, app, InterpreterOf(app).Frames());
    if (status == 2) stack.CutTo(base);
    if (status == 0) nodelist_ReportFailure(app, node_.Line(), node_.expression.get());
    return nodelist_ExpressionStatementStatus(status);
  }

 private:
  ExpressionStatementNode& node_;
  std::unique_ptr<CallCode> call_;
  CallSites& sites_;
};

class If final : public CompiledStatement {
 public:
  If(IfNode& node, std::unique_ptr<IntExpression> condition, std::unique_ptr<CompiledStatement> then_part,
     std::unique_ptr<CompiledStatement> else_part)
      : node_(node),
        condition_(std::move(condition)),
        then_part_(std::move(then_part)),
        else_part_(std::move(else_part)) {}
  StatementStatus Run(ScriptApplication& app) override {
    std::int32_t integer = 0;
    Outcome outcome = Outcome::kWalk;
    if (condition_ != nullptr) outcome = condition_->Evaluate(app, integer);
    bool truth = integer != 0;
    if (outcome == Outcome::kFailed) {
      nodelist_ReportFailure(app, node_.Line(), node_.condition.get());
      return StatementStatus::kFailed;
    }
    if (outcome == Outcome::kWalk) {
      if (ScriptResolver resolver(app); resolver.EvaluateInt(node_.condition.get(), integer)) {
        truth = integer != 0;
      } else if (!node_.ConditionTruth(app, truth)) {
        nodelist_ReportFailure(app, node_.Line(), node_.condition.get());
        return StatementStatus::kFailed;
      }
    }
    CompiledStatement* part = truth ? then_part_.get() : else_part_.get();
    // An empty part (the missing else of most conditions) has nothing to run.
    return part != nullptr ? part->Run(app) : StatementStatus::kNormal;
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
  StatementStatus Run(ScriptApplication& app) override {
    for (;;) {
      if (script_StopAsked()) return kStoppedStatus;
      StatementStatus status = body_->Run(app);
      if (status == StatementStatus::kNormal) continue;
      return status == StatementStatus::kBreak ? StatementStatus::kNormal : status;
    }
  }


 private:
  std::unique_ptr<CompiledStatement> body_;
};

class Try final : public CompiledStatement {
 public:
  Try(std::unique_ptr<CompiledStatement> try_part, std::unique_ptr<CompiledStatement> catch_part)
      : try_part_(std::move(try_part)), catch_part_(std::move(catch_part)) {}
  StatementStatus Run(ScriptApplication& app) override {
    StatementStatus status = try_part_->Run(app);
    if (status != StatementStatus::kFailed) return status;
    InterpreterOf(app).FailureSaid() = false;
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
  StatementStatus Run(ScriptApplication& app) override { return body_.Run(app); }

 private:
  CompiledStatement& body_;
};

// Iterate: the statement's own walk over the values, the body compiled.
class Iterate final : public CompiledStatement {
 public:
  Iterate(IterateNode& node, std::unique_ptr<CompiledStatement> body) : node_(node), body_(std::move(body)) {}
  StatementStatus Run(ScriptApplication& app) override {
    CompiledLoopBody runner(*body_);
    return node_.ExecuteWith(app, runner);
  }

 private:
  IterateNode& node_;
  std::unique_ptr<CompiledStatement> body_;
};

}  // namespace compiled
