/*
 * Translates expression trees into typed integer, text and call code, giving null wherever the
 * compiled form can't match the tree walk. The two public entry points start a recursive descent
 * that carries a typed flag down and has_call up, and judge the result by both. Integer, text and
 * call compilation call each other, since arguments are expressions and calls are operands. Call
 * sites are added only once a whole expression is accepted.
 */
#include "script/compile/expression_compiler.h"

#include <algorithm>
#include <string>
#include <string_view>
#include <utility>

#include "script/running/builtin_registry.h"

namespace bodycompile {

using compiled::CallSites;

namespace {

// The called name: the part after the last dot (the whole name when there
// is none or the dot comes first), as a call by name gives it the callee.
std::string CalledName(const std::string& name) {
  // "Totals.words.InsLast" gives "InsLast", while ".x" stays whole.
  std::size_t dot = name.rfind('.');
  return dot == std::string::npos || dot == 0 ? name : name.substr(dot + 1);
}

// Whether the call's value is never null: a built-in that says so.
bool NeverNull(const CallCode& call) {
  // A script function or a null callee fails the cast and counts as possibly null.
  const auto* builtin = dynamic_cast<const BuiltinFunction*>(call.callee);
  return builtin != nullptr && builtin->AlwaysGivesValue();
}

}  // namespace

// A mistyped local matters only beside a call: with a String local s, s + 1 is accepted, but s +
// F() is refused because typed is false and has_call true.
std::unique_ptr<IntCode> ExpressionCompiler::CompileIntExpression(const ExprNode* node) {
  bool typed = true;
  std::unique_ptr<IntCode> code = CompileInt(node, typed);
  if (code == nullptr || (code->kind == IntCode::Kind::kCall && !NeverNull(*code->call)) ||
      (code->has_call && !typed)) {
    return nullptr;
  }
  AddCallSites(sites_, *code);
  return code;
}

std::unique_ptr<TextCode> ExpressionCompiler::CompileTextExpression(const ExprNode* node) {
  bool typed = true;
  std::unique_ptr<TextCode> code = CompileText(node, typed);
  if (code == nullptr || (code->kind == TextCode::Kind::kCall && !NeverNull(*code->call)) ||
      (code->has_call && !typed)) {
    return nullptr;
  }
  AddCallSites(sites_, *code);
  return code;
}

// typed is only ever turned false here, never back to true, so the caller sets it first and both
// operands of an operator can share it. After a null result its value means nothing.
std::unique_ptr<IntCode> ExpressionCompiler::CompileInt(const ExprNode* node, bool& typed) {
  if (node == nullptr) return nullptr;
  auto code = std::make_unique<IntCode>();
  switch (node->kind) {
    case EXPR_INTEGER:
      code->value = node->integer;
      return code;
    case EXPR_NAME: {
      const LocalNames::Local* local = names_.Find(node->text);
      if (local == nullptr) {
        // A variable of the class or the program: its type is known only
        // when it is read, so never beside a call.
        if (node->text.empty() || node->text.find('.') != std::string::npos) return nullptr;
        // This makes CompileIntExpression refuse count + F() when count is no local, while count +
        // 1 still compiles.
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
      // Asking for TC_INT also refuses members of locals, which CompileCall takes only when any
      // result type will do.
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
  // A missing left operand marks a unary operator; its operand is kept in right.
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
    // An operator outside these two lists makes the whole enclosing expression null, not just this
    // node.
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

// Integers are tried first, text only if that fails or meets a local of another type. Two String
// locals compile both ways, but only the text form is typed, so it wins. An int local against a
// String local is typed in neither, so the integer form stays and typed turns false.
std::unique_ptr<IntCode> ExpressionCompiler::CompileEquality(const ExprNode* node, bool& typed) {
  auto code = std::make_unique<IntCode>();
  code->op = node->op;
  // Each trial has its own flag, so the form that is dropped can't clear the caller's typed.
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
    // AddCallSites walks both pairs of operands whatever the kind, so the dropped integer operands
    // must go.
    code->left.reset();
    code->right.reset();
    code->text_left = std::move(text_left);
    code->text_right = std::move(text_right);
    code->has_call = code->text_left->has_call || code->text_right->has_call;
    typed = typed && text_typed;
    return code;
  }
  // A null left operand also leaves right null, so this one test covers both.
  if (code->right == nullptr) return nullptr;
  code->kind = IntCode::Kind::kBinary;
  code->has_call = code->left->has_call || code->right->has_call;
  typed = typed && int_typed;
  return code;
}

std::unique_ptr<TextCode> ExpressionCompiler::CompileText(const ExprNode* node, bool& typed) {
  if (node == nullptr) return nullptr;
  auto code = std::make_unique<TextCode>();
  switch (node->kind) {
    case EXPR_STRING:
      code->text = node->text;
      return code;
    case EXPR_NAME: {
      const LocalNames::Local* local = names_.Find(node->text);
      // Unlike CompileInt there is no field form here: a name that is no local makes the text
      // expression null.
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
      // A unary plus has no left operand and is no concatenation.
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

// Locals are looked up before the scopes, so a local hides a function or variable of the same
// name. One argument that can't be compiled drops the whole call.
std::unique_ptr<CallCode> ExpressionCompiler::CompileCall(const ExprNode* node, ::TypeCode wanted) {
  constexpr std::size_t kMaxArguments = 25;  // what a call by name passes on
  if (node->arguments.size() > kMaxArguments) return nullptr;
  auto code = std::make_unique<CallCode>();
  code->name = node->text;
  code->called = CalledName(node->text);
  const std::size_t dot = node->text.find('.');
  const LocalNames::Local* head = names_.Find(std::string_view(node->text).substr(0, dot));
  if (head != nullptr) {
    // A member of a local: its result type depends on the value.
    if (wanted != 0 || dot == std::string::npos || dot == 0 || node->text.find('.', dot + 1) != std::string::npos) {
      return nullptr;
    }
    // Exactly one dot is left here, after at least one character: "list.InsLast" keeps the slot of
    // list and the member "InsLast". No callee is set, so AddCallSites records no site for it.
    code->slot = head->slot;
    code->member = node->text.substr(dot + 1);
  } else {
    std::string member;
    // Resolution uses the scopes on the stack during the function's first call. For
    // "Totals.words.InsLast" with member "InsLast", the test below compares the 8 characters from
    // index 12 with ".InsLast"; its size check comes first because the unsigned subtraction would
    // wrap for a shorter name.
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
      // Reached for an unknown name, a leftover member, a callee that can't be called, a wrong
      // argument count or another result type than wanted.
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
    // A member call on a local has a null callee, and the casts then give null for both.
    code->unboxed = dynamic_cast<BuiltinFunction*>(code->callee);
    code->function = dynamic_cast<FunctionSymbol*>(code->callee);
  } else if (code->arguments.size() <= CallCode::kMaxUnboxed && code->member.empty() &&
             std::none_of(code->arguments.begin(), code->arguments.end(),
                          [](const ArgumentCode& argument) { return argument.is_local; })) {
    // A built-in of nested calls ("StringToInt(StringGetIx(...))"): its
    // arguments are evaluated once either way.
    code->unboxed = dynamic_cast<BuiltinFunction*>(code->callee);
    // Set for a script function too, although unboxed is then null and function stays unset.
    code->calls_inside = true;
  }
  return code;
}

// On success exactly one of is_local, integer and text is set. A bare local passes whatever its
// type. With String locals, s + t fails the typed test as an integer and is kept as text; a class
// variable alone fits neither and is refused.
bool ExpressionCompiler::CompileArgument(const ExprNode* node, ArgumentCode& out) {
  if (node == nullptr) return false;
  const bool call = node->kind == EXPR_CALL;
  if (const LocalNames::Local* local = node->kind == EXPR_NAME ? names_.Find(node->text) : nullptr) {
    out.is_local = true;
    out.slot = local->slot;
    return true;
  }
  bool int_typed = true;
  out.integer = CompileInt(node, int_typed);
  if (out.integer != nullptr && int_typed && (!call || NeverNull(*out.integer->call))) return true;
  // The untyped integer form is cleared before the text trial, so out never holds both.
  out.integer.reset();
  bool text_typed = true;
  out.text = CompileText(node, text_typed);
  if (out.text != nullptr && text_typed && (!call || NeverNull(*out.text->call))) return true;
  out.text.reset();
  return false;
}

// A call without a callee adds no site of its own, but its arguments are still searched. The outer
// call is added before the nested ones.
void AddCallSites(CallSites& sites, const CallCode& call) {
  if (call.callee != nullptr) sites.Add(call);
  for (const ArgumentCode& argument : call.arguments) {
    if (argument.integer != nullptr) AddCallSites(sites, *argument.integer);
    if (argument.text != nullptr) AddCallSites(sites, *argument.text);
  }
}

void AddCallSites(CallSites& sites, const IntCode& code) {
  if (code.call != nullptr) AddCallSites(sites, *code.call);
  for (const IntCode* part : {code.left.get(), code.right.get()}) {
    if (part != nullptr) AddCallSites(sites, *part);
  }
  // Calls inside a comparison of two texts are reached only through this pair.
  for (const TextCode* part : {code.text_left.get(), code.text_right.get()}) {
    if (part != nullptr) AddCallSites(sites, *part);
  }
}

void AddCallSites(CallSites& sites, const TextCode& code) {
  if (code.call != nullptr) AddCallSites(sites, *code.call);
  for (const TextCode* part : {code.left.get(), code.right.get()}) {
    if (part != nullptr) AddCallSites(sites, *part);
  }
}

}  // namespace bodycompile
