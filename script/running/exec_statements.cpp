// Execution of the statements of a function body.
//
// Each statement answers 0 failure or throw, 1 normal, 2 break, 3 return,
// 4 quit. A value a statement takes from its expression is checked for the
// type the statement needs (an int condition, the variable's own type, a
// list of the variable's type): a value of another type fails the
// statement instead of being used as something it is not.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/expr/expr_node.h"
#include "base/text/message.h"
#include "script/running/exec_block.h"
#include "script/values/list_values.h"
#include "script/values/scalar_values.h"
#include "script/running/interpreter.h"
#include "script/running/scope.h"
#include "script/running/script_resolver.h"
#include "script/running/stop_check.h"
#include "script/running/semantic_check.h"
#include "script/running/symbol.h"
#include "script/values/value_factory.h"
#include "script/values/value_stack.h"

StatementStatus nodelist_ExecuteBlock(const NodeList& list, ScriptApplication& app) {
  ScopeStack& scopes = InterpreterOf(app).Scopes();
  // The block's scope goes on the stack just before the first declaration
  // in it: until then it would be empty, and an empty scope changes no
  // lookup. Blocks without declarations (most loop and if bodies) so cost
  // nothing.
  Scope scope;
  scope.MarkTransient();
  bool pushed = false;
  StatementStatus status = StatementStatus::kNormal;
  for (const std::unique_ptr<SyntaxNode>& node : list) {
    if (!pushed && node->DeclaresLocal() != 0) {
      scopes.Push(&scope);
      pushed = true;
    }
    status = node->Execute(app);
    if (status != StatementStatus::kNormal) break;
  }
  if (pushed) scopes.Remove(&scope);
  return status;
}

namespace {

// The new empty value of a declared type.
std::unique_ptr<ValueHolder> NewValueOfType(const ValueHolder* type) {
  if (type == nullptr) return nullptr;
  std::unique_ptr<ValueHolder> holder = CreateValueHolder(type->TypeCode());
  if (holder == nullptr) holder = CreateDeclaredTypeHolder(type->TypeCode());
  return holder;
}

// Gives the symbol the result of an evaluation that answered 2: the scalar,
// or the holder on top of the stack. Fails (0) when the value is not of the
// symbol's own type.
int AssignResult(ScriptApplication& app, Symbol& symbol, bool has_scalar, ScalarValue& scalar) {
  ::TypeCode type = symbol.TypeOf("");
  if (has_scalar) {
    if (!ScalarFitsType(scalar, type)) return 0;
    ValueHolder* holder = symbol.Holder();
    if (holder != nullptr && holder->IsExpressionType() != 0 && holder->TypeCode() == type) {
      // The same as handing over a new holder of that type, without making one.
      static_cast<ExpressionValueHolder*>(holder)->SetScalar(std::move(scalar));
      symbol.MarkSet();
      return 1;
    }
    return symbol.Assign(MakeScalarHolder(std::move(scalar)));
  }
  std::unique_ptr<ValueHolder> value = vstack_Pop(app.GetValueStack());
  if (value == nullptr || value->TypeCode() != type) return 0;
  return symbol.Assign(std::move(value));
}

// A run-time failure that the checker would have named: said with the
// script's line in the checker's words, since the run otherwise ends with
// an exit code and no word. Only for a failure already decided, so that a
// run that goes well pays nothing.
void ReportAtLine(int number, int line, std::string_view name) {
  std::string text(SemanticMessageFormat(number));
  if (std::size_t at = text.find("%d"); at != std::string::npos) text.replace(at, 2, std::to_string(line));
  if (std::size_t at = text.find("%s"); at != std::string::npos) text.replace(at, 2, name);
  msg_Report(text, MSG_ERROR);
}

// Why an expression failed, when the failure is the script's own: a call
// or name that it does not declare, a member its object does not have, a
// plain variable read as a value before it was set, a call without a value
// as an argument. The first such cause in the order of evaluation is said;
// true then. A name handed to a call is not read as a value there: the
// call may be the one to set it.
bool ReportUndeclared(ScriptApplication& app, int line, const ExprNode* expression, bool read_as_value);

// A plain variable that nothing has set, handed to a call of a statement
// that failed with no other cause: the checker names it too, and the call
// that met no value is the likely end of the statement.
bool ReportUnsetArgument(ScriptApplication& app, int line, const ExprNode* expression);

// ReportUndeclared for the expression of a statement that failed, unless
// the cause was said already by a statement of a function it called.
bool ReportFailureOnce(ScriptApplication& app, int line, const ExprNode* expression) {
  bool& said = InterpreterOf(app).FailureSaid();
  if (said) return true;
  said = ReportUndeclared(app, line, expression, true) || ReportUnsetArgument(app, line, expression);
  return said;
}

// A plain value (int, float, text) of a variable that nothing has set.
bool IsUnsetValue(Symbol& symbol) {
  if (symbol.IsVariable() == 0) return false;
  const ExpressionValueHolder* holder = AsExpressionHolder(symbol.Holder());
  if (holder == nullptr) return false;
  const ::TypeCode type = holder->TypeCode();
  return (type == TC_INT || type == TC_FLOAT || type == TC_STRING) && !holder->Scalar().has_value();
}

}  // namespace

bool nodelist_ReportFailure(ScriptApplication& app, int line, const ExprNode* expression) {
  return ReportFailureOnce(app, line, expression);
}

namespace {

bool ReportUndeclared(ScriptApplication& app, int line, const ExprNode* expression, bool read_as_value) {
  if (expression == nullptr) return false;
  if (expression->kind == EXPR_OPERATOR) {
    return ReportUndeclared(app, line, expression->left.get(), true) ||
           ReportUndeclared(app, line, expression->right.get(), true);
  }
  if (expression->kind != EXPR_CALL && expression->kind != EXPR_NAME && expression->kind != EXPR_INDEXED) return false;
  // An index is read as a value; an argument is not.
  const bool arguments_read = expression->kind == EXPR_INDEXED;
  for (const ExprPtr& argument : expression->arguments) {
    if (ReportUndeclared(app, line, argument.get(), arguments_read)) return true;
  }
  ScopeStack& scopes = InterpreterOf(app).Scopes();
  std::string member;
  Symbol* symbol = ResolveName(scopes, expression->text, member);
  if (symbol == nullptr) {
    ReportAtLine(SEM_UNDECLARED_IDENTIFIER, line, member.empty() ? expression->text : member);
    return true;
  }
  if (!member.empty() && symbol->HasMember(member) == 0) {
    ReportAtLine(SEM_UNDECLARED_MEMBER, line, member);
    return true;
  }
  if (read_as_value && expression->kind == EXPR_NAME && member.empty() && IsUnsetValue(*symbol)) {
    ReportAtLine(SEM_USED_BEFORE_SET, line, expression->text);
    return true;
  }
  for (const ExprPtr& argument : expression->arguments) {
    if (argument == nullptr || argument->kind != EXPR_CALL) continue;
    std::string argument_member;
    Symbol* callee = ResolveName(scopes, argument->text, argument_member);
    if (callee != nullptr && callee->TypeOf(argument_member) == TC_VOID) {
      ReportAtLine(SEM_ARGUMENT_MISMATCH, line, expression->text);
      return true;
    }
  }
  return false;
}

bool ReportUnsetArgument(ScriptApplication& app, int line, const ExprNode* expression) {
  if (expression == nullptr) return false;
  if (expression->kind == EXPR_OPERATOR) {
    return ReportUnsetArgument(app, line, expression->left.get()) ||
           ReportUnsetArgument(app, line, expression->right.get());
  }
  if (expression->kind != EXPR_CALL && expression->kind != EXPR_INDEXED) return false;
  for (const ExprPtr& argument : expression->arguments) {
    if (argument == nullptr) continue;
    if (argument->kind == EXPR_NAME) {
      std::string member;
      Symbol* symbol = ResolveName(InterpreterOf(app).Scopes(), argument->text, member);
      if (symbol != nullptr && member.empty() && IsUnsetValue(*symbol)) {
        ReportAtLine(SEM_USED_BEFORE_SET, line, argument->text);
        return true;
      }
    } else if (ReportUnsetArgument(app, line, argument.get())) {
      return true;
    }
  }
  return false;
}

// The truth of a condition: 1 or 0 in truth, false when the value is not an
// integer.
bool TakeTruth(ScriptApplication& app, bool has_scalar, const ScalarValue& scalar, bool& truth) {
  if (has_scalar) {
    if (scalar.kind != ScalarValue::Kind::kInt && scalar.kind != ScalarValue::Kind::kBool) return false;
    truth = scalar.integer != 0;
    return true;
  }
  std::unique_ptr<ValueHolder> value = vstack_Pop(app.GetValueStack());
  auto* holder = AsExpressionHolder(value.get());
  if (holder == nullptr || holder->TypeCode() != TC_INT || !holder->Scalar().has_value()) return false;
  truth = holder->Scalar()->integer != 0;
  return true;
}

}  // namespace

StatementStatus VariableNode::Execute(ScriptApplication& app) {
  Symbol* declared = nullptr;
  return ExecuteDeclaring(app, declared);
}

StatementStatus VariableNode::ExecuteDeclaring(ScriptApplication& app, Symbol*& declared) {
  std::unique_ptr<ValueHolder> holder = NewValueOfType(type.get());
  if (holder == nullptr) return StatementStatus::kFailed;
  // The name lives in the syntax tree, longer than the block's scope.
  Symbol* symbol = InterpreterOf(app).Scopes().InsertInnermostKeptName(
      name, std::make_unique<VariableSymbol>(nullptr, Line(), std::move(holder)));
  if (symbol == nullptr) return StatementStatus::kFailed;
  declared = symbol;
  if (!HasConstructorCall()) return StatementStatus::kNormal;
  symbol->MarkSet();
  ValueStack& stack = app.GetValueStack();
  std::size_t height = stack.Height();
  ScriptResolver resolver(app);
  if (resolver.EvaluateToStack(initializer.get()) == 1) return StatementStatus::kNormal;
  // A constructor gives no value; anything it left does not belong here.
  stack.CutTo(height);
  return StatementStatus::kFailed;
}

StatementStatus AssignmentNode::Execute(ScriptApplication& app) {
  Symbol* symbol;
  if (bound_epoch == ScopeEpoch()) {
    symbol = static_cast<Symbol*>(bound_symbol);
  } else {
    symbol = InterpreterOf(app).Scopes().Lookup(name);
    if (symbol == nullptr) {
      ReportAtLine(SEM_UNDECLARED_IDENTIFIER, Line(), name);
      InterpreterOf(app).FailureSaid() = true;
      return StatementStatus::kFailed;
    }
    bound_symbol = symbol;
    bound_epoch = ScopeEpoch();
  }
  ScriptResolver resolver(app);
  std::int32_t integer = 0;
  if (resolver.EvaluateInt(value.get(), integer)) {
    ValueHolder* holder = symbol->Holder();
    if (holder != nullptr && holder->IsExpressionType() != 0 && holder->TypeCode() == TC_INT) {
      static_cast<ExpressionValueHolder*>(holder)->SetInt(integer);
      symbol->MarkSet();
      return StatementStatus::kNormal;
    }
  }
  ScalarValue scalar;
  bool has_scalar = false;
  if (resolver.Evaluate(value.get(), scalar, has_scalar, false) != 2) {
    ReportFailureOnce(app, Line(), value.get());
    return StatementStatus::kFailed;
  }
  const int assigned = AssignResult(app, *symbol, has_scalar, scalar);
  if (assigned == 0) {
    ReportAtLine(SEM_TYPE_MISMATCH_ASSIGNMENT, Line(), name);
    InterpreterOf(app).FailureSaid() = true;
  }
  return assigned != 0 ? StatementStatus::kNormal : StatementStatus::kFailed;
}

StatementStatus IfNode::Execute(ScriptApplication& app) {
  ScriptResolver resolver(app);
  std::int32_t integer = 0;
  if (resolver.EvaluateInt(condition.get(), integer)) {
    const NodeList& part = integer != 0 ? then_part : else_part;
    // An empty part (the missing else of most conditions) has nothing to run.
    return part.empty() ? StatementStatus::kNormal : nodelist_ExecuteBlock(part, app);
  }
  bool truth = false;
  if (!ConditionTruth(app, truth)) {
    ReportFailureOnce(app, Line(), condition.get());
    return StatementStatus::kFailed;
  }
  return nodelist_ExecuteBlock(truth ? then_part : else_part, app);
}

bool IfNode::ConditionTruth(ScriptApplication& app, bool& truth) {
  ScriptResolver resolver(app);
  ScalarValue scalar;
  bool has_scalar = false;
  if (resolver.Evaluate(condition.get(), scalar, has_scalar, false) != 2) return false;
  return TakeTruth(app, has_scalar, scalar, truth);
}

StatementStatus TryNode::Execute(ScriptApplication& app) {
  StatementStatus status = nodelist_ExecuteBlock(try_part, app);
  if (status != StatementStatus::kFailed) return status;
  InterpreterOf(app).FailureSaid() = false;
  return nodelist_ExecuteBlock(catch_part, app);
}

StatementStatus BreakNode::Execute(ScriptApplication&) { return StatementStatus::kBreak; }

StatementStatus ThrowNode::Execute(ScriptApplication&) { return StatementStatus::kFailed; }

StatementStatus ReturnNode::Execute(ScriptApplication& app) {
  if (value == nullptr) return StatementStatus::kReturn;
  ScriptResolver resolver(app);
  // The value stays on the stack for the caller; the call checks its type.
  if (resolver.EvaluateToStack(value.get()) == 2) return StatementStatus::kReturn;
  ReportFailureOnce(app, Line(), value.get());
  return StatementStatus::kFailed;
}

StatementStatus LoopNode::Execute(ScriptApplication& app) {
  for (;;) {
    if (script_StopAsked()) return kStoppedStatus;
    StatementStatus status = nodelist_ExecuteBlock(body, app);
    if (status == StatementStatus::kNormal) continue;
    return status == StatementStatus::kBreak ? StatementStatus::kNormal : status;
  }
}

namespace {

// The values of a list an iterate walks, as a copy of the list taken
// before the body first runs would hold them, without the copy: they are
// read where they are until the list is about to change (or go away), and
// only then is what has not been read yet copied.
class ListValues final : public ListWatch {
 public:
  explicit ListValues(ObjectListBinding& list) : list_(&list) { list_->AddWatch(this); }
  ~ListValues() {
    if (list_ != nullptr) list_->RemoveWatch(this);
  }
  ListValues(const ListValues&) = delete;
  ListValues& operator=(const ListValues&) = delete;

  // The value at position i where it is in the list; null once the list
  // has changed, when Kept holds it.
  const ScalarValue* InList(std::size_t i) const { return list_ != nullptr ? &Value(*list_, i) : nullptr; }
  ScalarValue& Kept(std::size_t i) { return rest_[i - rest_start_]; }
  // Positions before this one are read; they need no copy.
  void ReadUpTo(std::size_t next) { next_ = next; }

  void BeforeChange() override {
    const std::size_t count = list_->Count();
    rest_.reserve(count > next_ ? count - next_ : 0);
    for (std::size_t i = next_; i < count; ++i) rest_.push_back(Value(*list_, i));
    rest_start_ = next_;
    list_ = nullptr;
  }

 private:
  // Every element was checked to hold a value before the walk began.
  static const ScalarValue& Value(const ObjectListBinding& list, std::size_t i) {
    return *AsExpressionHolder(list.Items()[i].get())->Scalar();
  }

  ObjectListBinding* list_;  // null once told of a change
  std::size_t next_ = 0;
  std::vector<ScalarValue> rest_;
  std::size_t rest_start_ = 0;
};

// Iterate over a list variable whose elements are expression values (a
// StringList), into a variable of that type: the values are what a copy of
// the list would hold, taken before the body runs, so the body may change
// the list freely (ListValues); each is copied into the variable's own
// holder, as an assignment of that value would. Without a list copy of
// holders and without a new holder per element. Nothing (nothing done)
// when the list is anything else; the general path then decides.
std::optional<StatementStatus> IterateValues(ScriptApplication& app, Symbol& symbol, const ExprNode* list_name,
                                             LoopBody& body) {
  if (list_name == nullptr || list_name->kind != EXPR_NAME) return std::nullopt;
  // A member of a class ("Totals.words") is a list variable as well; a
  // member call or a member of a value is not.
  std::string member;
  Symbol* list_symbol = list_name->text.find('.') == std::string::npos
                            ? InterpreterOf(app).Scopes().Lookup(list_name->text)
                            : ResolveName(InterpreterOf(app).Scopes(), list_name->text, member);
  if (list_symbol == nullptr || !member.empty()) return std::nullopt;
  auto* list_holder = dynamic_cast<ListValueHolder*>(list_symbol->Holder());
  if (list_holder == nullptr) return std::nullopt;
  const ::TypeCode type = list_holder->ElementTypeCode();
  auto* target = AsExpressionHolder(symbol.Holder());
  if (target == nullptr || target->TypeCode() != type) return std::nullopt;
  ObjectListBinding* list = list_holder->List();
  if (list == nullptr) return StatementStatus::kNormal;  // no values: the body never runs
  for (const std::unique_ptr<ValueHolder>& element : list->Items()) {
    const auto* value = AsExpressionHolder(element.get());
    if (value == nullptr || value->TypeCode() != type || !value->Scalar().has_value() ||
        !ScalarFitsType(*value->Scalar(), type)) {
      return std::nullopt;
    }
  }
  const std::size_t count = list->Count();
  ListValues values(*list);
  StatementStatus status = StatementStatus::kNormal;
  for (std::size_t i = 0; i < count; ++i) {
    const ScalarValue* in_list = values.InList(i);
    // The body may have given the variable another holder.
    auto* holder = AsExpressionHolder(symbol.Holder());
    if (holder != nullptr && holder->TypeCode() == type) {
      if (in_list != nullptr) {
        holder->CopyScalar(*in_list);
      } else {
        holder->EmplaceScalar(std::move(values.Kept(i)));
      }
      symbol.MarkSet();
    } else if (symbol.Assign(MakeScalarHolder(in_list != nullptr ? ScalarValue(*in_list) : std::move(values.Kept(i)))) ==
               0) {
      return StatementStatus::kFailed;
    }
    values.ReadUpTo(i + 1);
    if (script_StopAsked()) return kStoppedStatus;
    status = body.Run(app);
    if (status != StatementStatus::kNormal) break;
  }
  return status == StatementStatus::kBreak ? StatementStatus::kNormal : status;
}

// The tree walk of a loop body.
class WalkedBody final : public LoopBody {
 public:
  explicit WalkedBody(const NodeList& body) : body_(body) {}
  StatementStatus Run(ScriptApplication& app) override { return nodelist_ExecuteBlock(body_, app); }

 private:
  const NodeList& body_;
};

}  // namespace

StatementStatus IterateNode::Execute(ScriptApplication& app) {
  WalkedBody runner(body);
  return ExecuteWith(app, runner);
}

StatementStatus IterateNode::ExecuteWith(ScriptApplication& app, LoopBody& runner) {
  Symbol* symbol = InterpreterOf(app).Scopes().Lookup(variable);
  if (symbol == nullptr) return StatementStatus::kFailed;
  if (std::optional<StatementStatus> status = IterateValues(app, *symbol, list.get(), runner)) return *status;
  ScriptResolver resolver(app);
  ScalarValue scalar;
  bool has_scalar = false;
  if (resolver.Evaluate(list.get(), scalar, has_scalar) != 2 || has_scalar) return StatementStatus::kFailed;
  std::unique_ptr<ValueHolder> value = vstack_Pop(app.GetValueStack());
  auto* list_holder = dynamic_cast<ListValueHolder*>(value.get());
  if (list_holder == nullptr || list_holder->ElementTypeCode() != symbol->TypeOf("")) return StatementStatus::kFailed;
  std::unique_ptr<ScriptObject> object = list_holder->TakeObject();
  auto* elements_list = static_cast<ObjectListBinding*>(object.get());
  if (elements_list == nullptr) return StatementStatus::kFailed;
  StatementStatus status = StatementStatus::kNormal;
  // The list is this statement's own copy: its elements are handed over
  // one by one, those not handed over die with it, and the variable keeps
  // the last one it received.
  for (std::unique_ptr<ValueHolder>& element : elements_list->RemoveAll()) {
    if (script_StopAsked()) return kStoppedStatus;
    if (symbol->Assign(std::move(element)) == 0) return StatementStatus::kFailed;
    status = runner.Run(app);
    if (status != StatementStatus::kNormal) break;
  }
  return status == StatementStatus::kBreak ? StatementStatus::kNormal : status;
}

StatementStatus ExpressionStatementNode::Execute(ScriptApplication& app) {
  ScriptResolver resolver(app);
  int status = resolver.EvaluateToStack(expression.get());
  if (status == 2) vstack_Pop(app.GetValueStack());
  if (status == 0) ReportFailureOnce(app, Line(), expression.get());
  return nodelist_ExpressionStatementStatus(status);
}
