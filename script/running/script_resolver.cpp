#include "script/running/script_resolver.h"

#include <cstdint>

#include "script/running/interpreter.h"
#include "script/running/symbol.h"
#include "script/values/value_stack.h"

namespace {

constexpr std::size_t kMaxArguments = 25;  // what the evaluator hands a callback

std::int32_t Wrap(std::uint32_t value) { return static_cast<std::int32_t>(value); }
std::uint32_t Bits(std::int32_t value) { return static_cast<std::uint32_t>(value); }

// Makes the value an integer without a temporary: the hot path of every
// loop counter.
void SetInt(ScalarValue& value, std::int32_t integer) {
  value.kind = ScalarValue::Kind::kInt;
  value.integer = integer;
  if (!value.text.empty()) value.text.clear();
}

bool IsNamed(const ExprNode* node) {
  return node->kind == EXPR_CALL || node->kind == EXPR_NAME || node->kind == EXPR_INDEXED;
}

// The called name: the part after the last dot (the whole name when there
// is none or the dot comes first).
std::string_view CalledName(std::string_view name) {
  // Walked from the end by hand: names are short, and every call asks.
  for (std::size_t i = name.size(); i > 1;) {
    --i;
    if (name[i] == '.') return name.substr(i + 1);
  }
  return name;
}

}  // namespace

std::unique_ptr<ValueHolder> MakeScalarHolder(ScalarValue value) {
  ::TypeCode code = TC_INT;
  if (value.kind == ScalarValue::Kind::kFloat) code = TC_FLOAT;
  if (value.kind == ScalarValue::Kind::kString) code = TC_STRING;
  auto holder = std::make_unique<ExpressionValueHolder>(code);
  if (code == TC_INT) {
    // A truth value becomes the integer it stands for.
    holder->SetInt(value.integer);
  } else {
    holder->EmplaceScalar(std::move(value));
  }
  return holder;
}

ScriptResolver::ScriptResolver(ScriptApplication& app) : app_(app) {
  // Script comparisons are case-sensitive and truth values are integers.
  evaluator_.SetIgnoreCase(false);
  evaluator_.SetIntegerTruth(true);
}

int ScriptResolver::EvaluateToStack(ExprNode* expression) {
  ScalarValue value;
  bool has_scalar = false;
  int status = Evaluate(expression, value, has_scalar);
  if (status == 2 && has_scalar) vstack_Push(app_.GetValueStack(), MakeScalarHolder(std::move(value)));
  return status;
}

namespace {

// The holder a plain variable or constant of the name reads from, looked up
// in the scopes; null for anything but an expression value. Out of line:
// the memo in NameHolder answers nearly every read.
LocalSlot& LocalSlotOf(ScriptApplication& app, const ExprNode* node) {
  return InterpreterOf(app).Frames().Slot(reinterpret_cast<std::uintptr_t>(node->cacheB));
}

[[gnu::noinline]] ExpressionValueHolder* FindExpressionHolder(ScriptApplication& app, ExprNode* node,
                                                      void* epoch) {
  // A dotted name is never found whole: scopes hold plain identifiers.
  Symbol* symbol = InterpreterOf(app).Scopes().Lookup(node->text);
  if (symbol == nullptr) return nullptr;
  ValueHolder* found = symbol->Holder();
  if (found == nullptr || found->IsExpressionType() == 0) return nullptr;
  auto* holder = static_cast<ExpressionValueHolder*>(found);
  node->cacheA = epoch;
  node->cacheB = holder;
  return holder;
}

// The integer held by a plain variable or constant of the name; false for
// anything else. The node's binding words memo the value holder of the
// name with the scope epoch it was found in (a holder is replaced only
// through Assign, which moves the epoch on).
inline ExpressionValueHolder* NameHolder(ScriptApplication& app, ExprNode* node) {
  auto epoch = reinterpret_cast<void*>(static_cast<std::uintptr_t>(ScopeEpoch()));
  if (node->cacheA == epoch) return static_cast<ExpressionValueHolder*>(node->cacheB);
  // A local of a compiled body: its frame slot, never the scopes (the tag
  // must stay in the node).
  if (node->cacheA == LocalSlotTag()) return LocalSlotHolder(LocalSlotOf(app, node));
  return FindExpressionHolder(app, node, epoch);
}

inline bool ReadIntName(ScriptApplication& app, ExprNode* node, std::int32_t& out) {
  ExpressionValueHolder* holder = NameHolder(app, node);
  if (holder == nullptr) return false;
  const auto& scalar = holder->Scalar();
  if (!scalar.has_value() || scalar->kind != ScalarValue::Kind::kInt) return false;
  out = scalar->integer;
  return true;
}

// The text of a string literal or of a plain variable or constant holding a
// String value, read in place; null for anything else (the general path
// then evaluates the node).
inline const std::string* LeafText(ScriptApplication& app, ExprNode* node) {
  if (node->kind == EXPR_STRING) return &node->text;
  if (node->kind != EXPR_NAME) return nullptr;
  ExpressionValueHolder* holder = NameHolder(app, node);
  if (holder == nullptr) return nullptr;
  const auto& scalar = holder->Scalar();
  if (!scalar.has_value() || scalar->kind != ScalarValue::Kind::kString) return nullptr;
  return &scalar->text;
}

}  // namespace

// An operand: literals and names are read here, without a call of
// EvaluateInt for each (the operands of a loop's arithmetic nearly always
// are such leaves).
inline bool ScriptResolver::EvaluateIntOperand(const ExprNode* node, std::int32_t& out) {
  if (node->kind == EXPR_INTEGER) {
    out = node->integer;
    return true;
  }
  if (node->kind == EXPR_NAME) return ReadIntName(app_, const_cast<ExprNode*>(node), out);
  return EvaluateInt(node, out);
}

// The same results as the general path for these trees; it exists because
// counting loops and conditions are what scripts spend their time on.
bool ScriptResolver::EvaluateInt(const ExprNode* node, std::int32_t& out) {
  switch (node->kind) {
    case EXPR_INTEGER:
      out = node->integer;
      return true;
    case EXPR_NAME:
      return ReadIntName(app_, const_cast<ExprNode*>(node), out);
    case EXPR_OPERATOR:
      break;
    default:
      return false;
  }
  int op = node->op;
  std::int32_t l = 0;
  std::int32_t r = 0;
  if (node->left == nullptr) {
    if (!EvaluateIntOperand(node->right.get(), r)) return false;
    return IntegerUnary(op, r, out);
  }
  switch (op) {
    case OP_ADD: case OP_SUBTRACT: case OP_MULTIPLY: case OP_EQUAL: case OP_NOTEQUAL:
    case OP_GREATER: case OP_GREATEREQUAL: case OP_LESS: case OP_LESSEQUAL: case OP_AND: case OP_OR:
      break;
    default:
      return false;
  }
  if (!EvaluateIntOperand(node->left.get(), l)) return false;
  // A settled AND or OR answers its left value without the right operand.
  if ((op == OP_AND && l == 0) || (op == OP_OR && l != 0)) {
    out = l;
    return true;
  }
  if (!EvaluateIntOperand(node->right.get(), r)) return false;
  return IntegerOperation(op, l, r, out);
}

int ScriptResolver::Evaluate(ExprNode* expression, ScalarValue& out, bool& has_scalar, bool try_int) {
  has_scalar = false;
  status_ = 0;
  if (expression == nullptr) return 0;
  std::int32_t integer = 0;
  if (try_int && EvaluateInt(expression, integer)) {
    SetInt(out, integer);
    has_scalar = true;
    return 2;
  }
  ValueStack& stack = app_.GetValueStack();
  std::size_t height = stack.Height();
  if (EvalNode(expression, out)) {
    stack.CutTo(height);
    if (out.kind == ScalarValue::Kind::kBool) return 0;  // only the evaluator's own truth values
    has_scalar = true;
    return 2;
  }
  // A value that cannot enter an expression (an object, a null value), a
  // call without value or a quit passes only when the expression is that
  // one name or call; inside a larger expression it makes the evaluation
  // fail, and nothing it left stays behind.
  if (IsNamed(expression)) {
    if (status_ == 2 && stack.Height() == height + 1) return 2;
    if ((status_ == 1 || status_ == 3) && stack.Height() == height) return status_;
  }
  stack.CutTo(height);
  return 0;
}

bool ScriptResolver::EvalNode(ExprNode* node, ScalarValue& out) {
  switch (node->kind) {
    case EXPR_INTEGER:
      SetInt(out, node->integer);
      return true;
    case EXPR_FLOAT:
      out = ScalarValue::Float(node->real);
      return true;
    case EXPR_STRING:
      out = ScalarValue::String(node->text);
      return true;
    case EXPR_BOOLEAN:
      SetInt(out, node->integer != 0 ? 1 : 0);
      return true;
    case EXPR_OPERATOR:
      return EvalOperator(node, out);
    case EXPR_CALL:
    case EXPR_NAME:
    case EXPR_INDEXED:
      return EvalNamed(node, out);
    default:
      status_ = 0;
      return false;
  }
}

bool ScriptResolver::EvalNamed(ExprNode* node, ScalarValue& out) {
  if (node->kind == EXPR_NAME) {
    // A plain variable or constant with an expression value: reading it is
    // exactly taking the copy its holder would push. The memo is the one
    // ReadIntName keeps.
    ExpressionValueHolder* holder = nullptr;
    auto epoch = reinterpret_cast<void*>(static_cast<std::uintptr_t>(ScopeEpoch()));
    if (node->cacheA == epoch) {
      holder = static_cast<ExpressionValueHolder*>(node->cacheB);
    } else if (node->cacheA == LocalSlotTag()) {
      // Any other value of the local (an object, a null value) is read
      // below as the name's value, found through the scopes.
      holder = LocalSlotHolder(LocalSlotOf(app_, node));
    } else {
      Symbol* symbol = InterpreterOf(app_).Scopes().Lookup(node->text);
      if (symbol == nullptr && node->text.find('.') == std::string::npos) {
        status_ = 0;
        return false;
      }
      ValueHolder* found = symbol != nullptr ? symbol->Holder() : nullptr;
      if (found != nullptr && found->IsExpressionType() != 0) {
        holder = static_cast<ExpressionValueHolder*>(found);
        node->cacheA = epoch;
        node->cacheB = holder;
      }
    }
    if (holder != nullptr) {
      const auto& scalar = holder->Scalar();
      if (scalar.has_value()) {
        if (scalar->kind == ScalarValue::Kind::kInt) {
          SetInt(out, scalar->integer);
        } else {
          out = *scalar;
        }
        return true;
      }
    }
  }
  ExprNode* arguments[kMaxArguments];
  std::size_t count = 0;
  for (const ExprPtr& argument : node->arguments) {
    if (count == kMaxArguments) break;
    arguments[count++] = argument.get();
  }
  int status = RunNamed(node->text, node->kind, ExprArguments(arguments, count),
                        node->kind == EXPR_CALL ? node : nullptr);
  if (status == 2) return TakeScalar(out);
  status_ = status;
  return false;
}

int ScriptResolver::RunNamed(std::string_view name, int kind, ExprArguments arguments, ExprNode* memo) {
  ValueStack& stack = app_.GetValueStack();
  std::size_t base = stack.Height();
  int count = 0;
  if (kind == EXPR_CALL) {
    // Arguments in source order, the last on top; each must leave exactly
    // one value.
    for (ExprNode* argument : arguments) {
      ScriptResolver resolver(app_);
      if (resolver.EvaluateToStack(argument) != 2) {
        stack.CutTo(base);
        return 0;
      }
      ++count;
    }
  }
  std::string resolved_member;
  std::string_view member;
  std::string_view called = CalledName(name);
  Symbol* symbol;
  // The memo word tells the symbol itself from a member call whose member
  // is the last part of the name (l.InsLast): that text needs no keeping.
  const std::uintptr_t epoch = static_cast<std::uintptr_t>(ScopeEpoch()) << 1;
  auto itself = reinterpret_cast<void*>(epoch);
  auto tail_member = reinterpret_cast<void*>(epoch | 1U);
  if (memo != nullptr && memo->cacheA == itself) {
    symbol = static_cast<Symbol*>(memo->cacheB);
  } else if (memo != nullptr && memo->cacheA == tail_member) {
    symbol = static_cast<Symbol*>(memo->cacheB);
    member = called;
  } else {
    symbol = ResolveName(InterpreterOf(app_).Scopes(), name, resolved_member);
    if (symbol == nullptr) {
      stack.CutTo(base);
      return 0;
    }
    member = resolved_member;
    if (memo != nullptr && member.empty()) {
      memo->cacheA = itself;
      memo->cacheB = symbol;
    } else if (memo != nullptr && member == called && called.size() != name.size()) {
      memo->cacheA = tail_member;
      memo->cacheB = symbol;
    }
  }
  if (kind == EXPR_NAME) {
    ValueStackFrame frame(stack, 0);
    return frame.Close(symbol->GetValue(member, app_, called));
  }
  // A call that does not match the callee's argument count would make it
  // take its caller's values or leave some of its own.
  if (kind == EXPR_CALL && symbol->ArgCountIs(member, count) == 0) {
    stack.CutTo(base);
    return 0;
  }
  app_.EnterCall(name);
  ValueStackFrame frame(stack, count);
  int status = frame.Close(symbol->Invoke(member, app_, called, count));
  if (status != 0) {
    app_.LeaveCall();
  } else {
    app_.FailCall();
  }
  return status;
}

bool ScriptResolver::TakeScalar(ScalarValue& out) {
  ValueStack& stack = app_.GetValueStack();
  ValueHolder* top = stack.Top();
  if (top != nullptr && top->IsExpressionType() != 0) {
    auto* holder = static_cast<ExpressionValueHolder*>(top);
    if (ScalarValue* scalar = holder->MutableScalar(); scalar != nullptr) {
      // The holder goes right after: its text may move.
      out = std::move(*scalar);
      stack.CutTo(stack.Height() - 1);
      return true;
    }
  }
  status_ = top != nullptr ? 2 : 0;
  return false;
}

bool ScriptResolver::EvalOperator(ExprNode* node, ScalarValue& out) {
  int op = node->op;
  // Two texts compared where they are: a condition like s == "x" copies
  // neither.
  if ((op == OP_EQUAL || op == OP_NOTEQUAL) && node->left != nullptr) {
    const std::string* left_text = LeafText(app_, node->left.get());
    const std::string* right_text = left_text != nullptr ? LeafText(app_, node->right.get()) : nullptr;
    if (right_text != nullptr) {
      bool equal = *left_text == *right_text;
      SetInt(out, op == OP_EQUAL ? equal : !equal);
      return true;
    }
  }
  ScalarValue left;
  bool has_left = false;
  if (node->left != nullptr) {
    has_left = EvalNode(node->left.get(), left);
    // A settled AND or OR does not look at its right operand and answers
    // its left value itself.
    if (has_left && (op == OP_AND || op == OP_OR) && left.kind == ScalarValue::Kind::kInt) {
      bool truth = left.integer != 0;
      if ((op == OP_AND && !truth) || (op == OP_OR && truth)) {
        out = std::move(left);
        return true;
      }
    }
  }
  ScalarValue right;
  bool has_right = EvalNode(node->right.get(), right);
  if (!has_right || (node->left != nullptr && !has_left)) {
    status_ = 0;
    return false;
  }
  using K = ScalarValue::Kind;
  if (right.kind == K::kInt && (!has_left || left.kind == K::kInt)) {
    std::int32_t r = right.integer;
    std::int32_t l = left.integer;
    switch (op) {
      case OP_ADD: if (has_left) { SetInt(out, Wrap(Bits(l) + Bits(r))); return true; } break;
      case OP_SUBTRACT: if (has_left) { SetInt(out, Wrap(Bits(l) - Bits(r))); return true; } break;
      case OP_MULTIPLY: if (has_left) { SetInt(out, Wrap(Bits(l) * Bits(r))); return true; } break;
      case OP_EQUAL: if (has_left) { SetInt(out, l == r); return true; } break;
      case OP_NOTEQUAL: if (has_left) { SetInt(out, l != r); return true; } break;
      case OP_GREATER: if (has_left) { SetInt(out, l > r); return true; } break;
      case OP_GREATEREQUAL: if (has_left) { SetInt(out, l >= r); return true; } break;
      case OP_LESS: if (has_left) { SetInt(out, l < r); return true; } break;
      case OP_LESSEQUAL: if (has_left) { SetInt(out, l <= r); return true; } break;
      case OP_AND: if (has_left) { SetInt(out, l != 0 && r != 0); return true; } break;
      case OP_OR: if (has_left) { SetInt(out, l != 0 || r != 0); return true; } break;
      case OP_NEGATE: if (!has_left) { SetInt(out, Wrap(0U - Bits(r))); return true; } break;
      case OP_PLUS: if (!has_left) { SetInt(out, r); return true; } break;
      case OP_NOT: if (!has_left) { SetInt(out, r == 0); return true; } break;
      default: break;
    }
  }
  // Two texts: concatenation and the case-sensitive comparisons, as the
  // evaluator gives them with case not ignored.
  if (has_left && left.kind == K::kString && right.kind == K::kString) {
    switch (op) {
      case OP_ADD:
        left.text += right.text;
        out = std::move(left);
        return true;
      case OP_EQUAL: SetInt(out, left.text == right.text); return true;
      case OP_NOTEQUAL: SetInt(out, left.text != right.text); return true;
      default: break;
    }
  }
  return Delegate(op, has_left ? &left : nullptr, &right, out);
}

bool ScriptResolver::Delegate(int op, const ScalarValue* left, const ScalarValue* right, ScalarValue& out) {
  ExprPtr tree = expr_NewOperator(left != nullptr ? ScalarToExpr(*left) : nullptr, ScalarToExpr(*right), op);
  ExprPtr result = evaluator_.Evaluate(tree.get(), *this);
  std::optional<ScalarValue> value = ScalarFromExpr(result.get());
  if (!value.has_value()) {
    status_ = 0;
    return false;
  }
  out = std::move(*value);
  return true;
}

ExprPtr ScriptResolver::Lookup(std::string_view name, int kind, void*&, void*&, ExprArguments arguments) {
  int status = RunNamed(name, kind, arguments);
  if (status == 2) {
    ScalarValue value;
    if (TakeScalar(value)) return ScalarToExpr(value);
    return nullptr;
  }
  status_ = status;
  return nullptr;
}

int ScriptResolver::CallByName(std::string_view name, int& found, int arg_count) {
  found = 0;
  std::string member;
  Symbol* symbol = ResolveName(InterpreterOf(app_).Scopes(), name, member);
  if (symbol == nullptr) return 0;
  // A caller with a default of its own asks that "Class.Function" name a
  // function the class has. Every other caller finds the class: a
  // MessageHandler without SystemInfo drops information messages instead
  // of having them printed.
  const bool member_required = app_.MemberRequired();
  if (member_required && !member.empty() && symbol->HasMembers() != 0 && symbol->HasMember(member) == 0) return 0;
  found = 1;
  app_.EnterCall(name);
  ValueStackFrame frame(app_.GetValueStack(), arg_count);
  int status = frame.Close(symbol->Invoke(member, app_, CalledName(name), arg_count));
  if (status != 0) {
    app_.LeaveCall();
  } else {
    app_.FailCall();
  }
  return status;
}
