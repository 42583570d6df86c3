/*
 * Checks a declared program by walking its syntax tree, each node's Check validating itself and
 * then its children. ProgramNode and ClassNode put their member scopes on the interpreter's scope
 * stack, and blocks and functions push temporary ones, so names resolve as the walk descends.
 * Expressions go through SemCheckCallbacks: BindAll must succeed before ResultType is asked. All
 * nodes share the interpreter's CheckerContext, which holds the expected return type, loop depth,
 * message count and error flag. CheckPass2 has to follow a complete Check, because it reports
 * unused members from the marks that Bind left on the symbols.
 */
#include "script/running/semantic_check.h"

#include "base/text/message.h"
#include "script/lexing/compile_messages.h"
#include "script/running/exec_block.h"
#include "script/running/interpreter.h"
#include "script/running/symbol.h"
#include "script/values/value_factory.h"

namespace {

// Indexed directly by SemanticMessageNumber, so the order is fixed: entry 0 and entry 24 are null
// only to keep the later texts at their numbers. Moving or removing an entry shifts every message
// after it.
constexpr const char* kFormats[] = {
    nullptr,
    "Line %d: break not in loop",
    "Line %d: return value expected",
    "Line %d: unexpected return value",
    "Line %d: no break in loop",
    "Line %d: no (safe) return from function %s",
    "Line %d: illegal declaration",
    "Line %d: type mismatch in expression",
    "Line %d: non constant expression",
    "Line %d: constant must be int, float or String",
    "Line %d: type mismatch in assignment",
    "Line %d: return type mismatch",
    "Line %d: identifier already declared: %s",
    "Line %d: class already declared: %s",
    "Line %d: function already declared: %s",
    "Line %d: constant already declared: %s",
    "Line %d: undeclared identifier: %s",
    "Line %d: undeclared classmember: %s",
    "Line %d: assignment not allowed to identifier: %s",
    "Line %d: boolean expression expected",
    "Line %d: identifier used before set: %s",
    "Line %d: identifier is not a class: %s",
    "Line %d: wrong number of arguments: %s",
    "Line %d: argument mismatch: %s",
    nullptr,
    "Line %d: interface mismatch of predefined function: %s",
    "Line %d: item can not be copied or sent as parameter: %s",
    "Line %d: constructor is missing: %s",
    "Line %d: identifier is a class: %s",
};

// The format with the line for "%d" and the text for "%s".
std::string Fill(std::string_view format, int line, std::string_view text) {
  std::string out;
  for (std::size_t i = 0; i < format.size(); ++i) {
    if (format[i] == '%' && i + 1 < format.size() && (format[i + 1] == 'd' || format[i + 1] == 's')) {
      if (format[i + 1] == 'd') {
        out += std::to_string(line);
      } else {
        out += text;
      }
      ++i;
    } else {
      out += format[i];
    }
  }
  return out;
}

// Tries CreateValueHolder first and falls back to the declared types. The result can still be
// null; a VariableSymbol without a holder then answers 0 for its type and its members.
std::unique_ptr<ValueHolder> HolderOfType(::TypeCode code) {
  std::unique_ptr<ValueHolder> holder = CreateValueHolder(code);
  if (holder == nullptr) holder = CreateDeclaredTypeHolder(code);
  return holder;
}

}  // namespace

std::string_view SemanticMessageFormat(int number) {
  // The bound 28 is the last index of kFormats, so both must grow together. The null test comes
  // first because a string_view must not be built from a null pointer.
  if (number < 1 || number > 28 || kFormats[number] == nullptr) return {};
  return kFormats[number];
}

// Puts the context back to its starting state; errors_ is cleared here and not by
// ResetMessageCount. The checking value decides whether Warning prints, while errors are reported
// either way.
void CheckerContext::Init(int checking) {
  checking_ = checking;
  errors_ = 0;
  count_ = 0;
  loop_depth_ = 0;
  return_type_ = TC_VOID;
  check_scopes_.clear();
}

::TypeCode CheckerContext::SetReturnType(::TypeCode type) {
  ::TypeCode previous = return_type_;
  return_type_ = type;
  return previous;
}

void CheckerContext::Message(int number, int line, std::string_view text, int level) {
  // The first message after a reset wins. This lets a general complaint follow a precise one
  // without printing twice: when TypeOf has reported a wrong argument count and returns 0, the
  // caller's "type mismatch in expression" is dropped here.
  if (count_ > 0) return;
  if (level == MSG_ERROR) errors_ = 1;
  ++count_;
  script_PrintCompileMessage(Fill(SemanticMessageFormat(number), line, text), level);
}

void CheckerContext::Error(int number, int line, std::string_view text) {
  Message(number, line, text, MSG_ERROR);
}

void CheckerContext::Warning(int number, int line, std::string_view text) {
  // With checking off, the warning is dropped before it is counted, so it cannot hold back a later
  // error.
  if (checking_ != 0) Message(number, line, text, MSG_WARNING);
}

// --- The type oracle ------------------------------------------------------------

int SemCheckCallbacks::CombineTypes(int left, int right) {
  // Equal types combine to themselves if they are int, float or String; int with float gives
  // float, and any other pair gives 0, the "no type" value. So int with int stays int, but String
  // with int is a mismatch.
  if (left == right) return left == TC_FLOAT || left == TC_INT || left == TC_STRING ? left : 0;
  bool numeric = (left == TC_FLOAT || left == TC_INT) && (right == TC_FLOAT || right == TC_INT);
  return numeric ? TC_FLOAT : 0;
}

int SemCheckCallbacks::IsKnown(std::string_view name) {
  // Only constants count as known, which lets IsConstant accept an expression built from other
  // constants while a variable makes it non-constant.
  Symbol* symbol = InterpreterOf(app_).Scopes().Lookup(name);
  return symbol != nullptr ? symbol->IsConstant() : 0;
}

// Returns 1 when the name may be used in this way and 0 after reporting why not. The two cache
// references are left untouched, so the check stores nothing in the expression for later use.
int SemCheckCallbacks::Bind(std::string_view name, int kind, void*&, void*&, ExprArguments arguments) {
  CheckerContext& checker = InterpreterOf(app_).Checker();
  std::string member;
  Symbol* symbol = ResolveName(InterpreterOf(app_).Scopes(), name, member);
  if (symbol == nullptr) {
    checker.Error(SEM_UNDECLARED_IDENTIFIER, line_, member);
    return 0;
  }
  // Marks the owners too, so using a member also counts as using its class. It happens before the
  // remaining checks, so a name that fails one of them is not reported as unused as well.
  symbol->MarkUsed(true);
  if (!member.empty()) {
    if (symbol->HasMembers() == 0) {
      checker.Error(SEM_NOT_A_CLASS, line_, name);
      return 0;
    }
    if (symbol->HasMember(member) == 0) {
      checker.Error(SEM_UNDECLARED_MEMBER, line_, member);
      return 0;
    }
  } else if (kind == EXPR_CALL && symbol->HasMembers() != 0) {
    checker.Error(SEM_IDENTIFIER_IS_CLASS, line_, name);
    return 0;
  }
  // IsSet is not a pure query: for a VariableSymbol, asking about the member "SetNull" marks the
  // variable as set. A call of SetNull therefore passes here on an unset variable and makes later
  // uses valid.
  if (symbol->IsSet(member) == 0) {
    checker.Error(SEM_USED_BEFORE_SET, line_, name);
    return 0;
  }
  if (kind == EXPR_NAME) {
    // A bare name stands for its value, so that value must be copyable. A FunctionSymbol qualifies
    // if it has no parameters and returns nothing; it is then treated as a function value of type
    // TC_FUNCTION.
    if (symbol->CanBeCopied(member) == 0) {
      checker.Error(SEM_CANNOT_BE_COPIED, line_, name);
      return 0;
    }
    return 1;
  }
  if (kind == EXPR_CALL) {
    // Arguments are bound through this same object, so nested calls get the same checks and report
    // the same line. The first argument that fails ends the binding.
    for (ExprNode* argument : arguments) {
      if (evaluator_.Bind(argument, *this) == 0) return 0;
    }
  }
  return 1;
}

// Answers the type of a name or call, or 0 if there is none. Some paths to 0 print nothing, so
// callers report a mismatch themselves and rely on the message count to avoid a second message.
int SemCheckCallbacks::TypeOf(std::string_view name, int kind, ExprArguments arguments) {
  CheckerContext& checker = InterpreterOf(app_).Checker();
  std::string member;
  Symbol* symbol = ResolveName(InterpreterOf(app_).Scopes(), name, member);
  if (symbol == nullptr) return 0;
  ::TypeCode type = symbol->TypeOf(member);
  if (type == 0) return 0;
  if (kind != EXPR_CALL) return type;
  if (symbol->ArgCountIs(member, static_cast<int>(arguments.size())) == 0) {
    checker.Error(SEM_WRONG_ARGUMENT_COUNT, line_, name);
    return 0;
  }
  // ArgTypeIs counts arguments from 1: FunctionSymbol rejects an index below 1 and subtracts 1 to
  // reach its parameter list.
  int index = 1;
  for (ExprNode* argument : arguments) {
    int argument_type = evaluator_.ResultType(argument, *this);
    if (argument_type == 0) {
      checker.Error(SEM_TYPE_MISMATCH_EXPRESSION, line_, name);
      return 0;
    }
    // For a FunctionSymbol the types must be equal, with no widening: an int argument (6) for a
    // float parameter (5) is reported as a mismatch.
    if (symbol->ArgTypeIs(member, index, argument_type) == 0) {
      checker.Error(SEM_ARGUMENT_MISMATCH, line_, name);
      return 0;
    }
    ++index;
  }
  return type;
}

// --- Check scopes -----------------------------------------------------------------

void EnterCheckScope(ScriptApplication& app) {
  // The checker owns the scope and the scope stack gets a plain pointer to it. Holding it by
  // unique_ptr keeps that address valid when the vector grows.
  auto& scopes = InterpreterOf(app).Checker().CheckScopes();
  scopes.push_back(std::make_unique<Scope>());
  InterpreterOf(app).Scopes().Push(scopes.back().get());
}

void LeaveCheckScope(ScriptApplication& app) {
  auto& scopes = InterpreterOf(app).Checker().CheckScopes();
  if (scopes.empty()) return;
  // Ownership moves to a local, so the scope and its symbols stay alive through the warnings and
  // the removal from the scope stack, and are freed when the function ends.
  std::unique_ptr<Scope> scope = std::move(scopes.back());
  scopes.pop_back();
  WarnUnusedInScope(app, *scope);
  InterpreterOf(app).Scopes().Remove(scope.get());
}

void WarnUnusedInScope(ScriptApplication&, const Scope& scope) {
  scope.Walk([](const std::string& name, Symbol* symbol) {
    if (symbol == nullptr || symbol->IsUsed() != 0) return;
    // Marks the symbol alone and not its owners; otherwise an unused member would make its class
    // look used and hide the warning for the class.
    symbol->MarkUsed(false);
    std::string full = symbol->FullName("");
    // Printed directly rather than through CheckerContext, so one scope can give several warnings,
    // and neither the message count nor the error flag changes.
    script_PrintCompileMessage(msg_Format("WARNING: Line %d: Unused identifier: %s", symbol->Line(),
                               (full.empty() ? name : full)),
                    MSG_WARNING);
  });
}

// --- Checks per node ----------------------------------------------------------------

void nodelist_Check(const NodeList& list, ScriptApplication& app) {
  for (const std::unique_ptr<SyntaxNode>& node : list) node->Check(app);
}

void nodelist_CheckPass2(const NodeList& list, ScriptApplication& app) {
  for (const std::unique_ptr<SyntaxNode>& node : list) node->CheckPass2(app);
}

namespace {

Symbol* ApplicationClass(ScriptApplication& app) {
  return InterpreterOf(app).Scopes().LookupInnermost("XXXSVApplication");
}

void CheckBlock(const NodeList& list, ScriptApplication& app) {
  EnterCheckScope(app);
  nodelist_Check(list, app);
  LeaveCheckScope(app);
}

// Null both for an unknown name and for a symbol that is not a class; the ClassNode passes then
// skip the whole class.
ClassSymbol* ClassNamed(ScriptApplication& app, const std::string& name) {
  return dynamic_cast<ClassSymbol*>(InterpreterOf(app).Scopes().LookupInnermost(name));
}

}  // namespace

void ProgramNode::Check(ScriptApplication& app) {
  Symbol* application = ApplicationClass(app);
  if (application == nullptr) return;
  application->EnterScope(app);
  nodelist_Check(declarations, app);
  application->LeaveScope(app);
}

void ProgramNode::CheckPass2(ScriptApplication& app) {
  auto* application = dynamic_cast<ClassSymbol*>(ApplicationClass(app));
  if (application == nullptr) return;
  application->EnterScope(app);
  nodelist_CheckPass2(declarations, app);
  // Must come after the members' second pass: that pass marks functions the program expects, and
  // through their owners the classes around them. Warning earlier would report those as unused.
  WarnUnusedInScope(app, application->MemberScope());
  application->LeaveScope(app);
}

void ClassNode::Check(ScriptApplication& app) {
  ClassSymbol* symbol = ClassNamed(app, name);
  if (symbol == nullptr) return;
  symbol->EnterScope(app);
  nodelist_Check(members, app);
  symbol->LeaveScope(app);
}

void ClassNode::CheckPass2(ScriptApplication& app) {
  ClassSymbol* symbol = ClassNamed(app, name);
  if (symbol == nullptr) return;
  symbol->EnterScope(app);
  nodelist_CheckPass2(members, app);
  WarnUnusedInScope(app, symbol->MemberScope());
  symbol->LeaveScope(app);
}

void FunctionNode::Check(ScriptApplication& app) {
  CheckerContext& checker = InterpreterOf(app).Checker();
  checker.ResetMessageCount();
  ::TypeCode type = return_type != nullptr ? return_type->TypeCode() : TC_VOID;
  checker.SetReturnType(type);
  Symbol* symbol = InterpreterOf(app).Scopes().LookupInnermost(name);
  // At most one of these two is reported for a function, but its body is checked in either case. A
  // function without an owner has no interface to match and passes the first test.
  if (symbol != nullptr && symbol->CheckInterface(name, return_type.get(), parameters) == 0) {
    checker.Error(SEM_INTERFACE_MISMATCH, Line(), symbol->FullName(""));
  } else if (type != TC_VOID && nodelist_ReturnsOnAllPaths(body) == 0) {
    checker.Error(SEM_NO_SAFE_RETURN, Line(), name);
  }
  EnterCheckScope(app);
  // Parameters share one scope with the top level of the body, which is checked without a scope of
  // its own, so a local with a parameter's name meets that parameter in VariableNode::Check.
  // Unnamed parameters get no symbol and so no unused warning.
  for (const ParameterDecl& parameter : parameters) {
    if (parameter.name.empty()) continue;
    Symbol* variable = InterpreterOf(app).Scopes().InsertInnermost(
        parameter.name, std::make_unique<VariableSymbol>(nullptr, Line(), HolderOfType(parameter.Type())));
    variable->MarkSet();
  }
  nodelist_Check(body, app);
  LeaveCheckScope(app);
  checker.SetReturnType(TC_VOID);
}

void FunctionNode::CheckPass2(ScriptApplication& app) {
  Symbol* symbol = InterpreterOf(app).Scopes().LookupInnermost(name);
  // The program calls it by name, so it and the predefined class around it
  // are in use.
  if (symbol != nullptr && symbol->IsExpectedFunction(name) != 0) symbol->MarkUsed(true);
}

void ConstantNode::Check(ScriptApplication& app) {
  CheckerContext& checker = InterpreterOf(app).Checker();
  checker.ResetMessageCount();
  SemCheckCallbacks callbacks(app, Line());
  if (callbacks.BindAll(value.get()) == 0) return;
  ::TypeCode result = callbacks.ResultType(value.get());
  ::TypeCode declared = type != nullptr ? type->TypeCode() : 0;
  // Stays true on each mismatch branch below. For example, an int constant (6) given the value 2.5
  // (type 5) draws message 10 and has its value replaced by the literal 1.
  bool replace = true;
  if (result == 0) {
    checker.Error(SEM_TYPE_MISMATCH_EXPRESSION, Line(), name);
  } else if (declared != TC_INT && declared != TC_FLOAT && declared != TC_STRING) {
    checker.Error(SEM_CONSTANT_TYPE, Line(), name);
    declared = TC_STRING;
  } else if (result != declared) {
    checker.Error(SEM_TYPE_MISMATCH_ASSIGNMENT, Line(), name);
  } else {
    replace = false;
  }
  // A literal of the declared type lets the later passes go on.
  if (replace) {
    if (declared == TC_INT) {
      value = expr_NewInteger(1);
    } else if (declared == TC_FLOAT) {
      value = expr_NewReal(1.0F);
    } else {
      value = expr_NewString("");
    }
  }
  if (callbacks.IsConstant(value.get()) == 0) checker.Error(SEM_NON_CONSTANT, Line(), name);
}

void VariableNode::Check(ScriptApplication& app) {
  CheckerContext& checker = InterpreterOf(app).Checker();
  checker.ResetMessageCount();
  // A declaration without a constructor call carries its own name as initializer. Anything other
  // than these two forms is an illegal declaration.
  bool bare_name = initializer != nullptr && initializer->kind == EXPR_NAME && initializer->text == name;
  if (!HasConstructorCall() && !bare_name) {
    checker.Error(SEM_ILLEGAL_DECLARATION, Line(), name);
    return;
  }
  ScopeStack& scopes = InterpreterOf(app).Scopes();
  Symbol* existing = scopes.LookupInnermost(name);
  // A name not found becomes a new local without an owner. A name found with an owner is a class
  // member already entered in the scope, so meeting it here is no redeclaration; one without an
  // owner is a duplicate.
  if (existing == nullptr) {
    Symbol* symbol = scopes.InsertInnermost(
        name, std::make_unique<VariableSymbol>(nullptr, Line(), HolderOfType(type != nullptr ? type->TypeCode() : 0)));
    // Must precede the binding of the constructor call below, which looks up this same variable
    // and would otherwise report it as used before set.
    if (symbol != nullptr && HasConstructorCall()) symbol->MarkSet();
  } else if (existing->HasOwner() == 0) {
    checker.Error(SEM_IDENTIFIER_DECLARED, Line(), name);
    return;
  }
  if (HasConstructorCall()) {
    SemCheckCallbacks callbacks(app, Line());
    if (callbacks.BindAll(initializer.get()) == 0) return;
    // A constructor call yields no value, so any type but TC_VOID is reported, including 0 for an
    // expression that has no type.
    if (callbacks.ResultType(initializer.get()) != TC_VOID) {
      checker.Error(SEM_TYPE_MISMATCH_EXPRESSION, Line(), name);
    }
  } else if (type != nullptr && type->NeedsConstructor() != 0) {
    checker.Error(SEM_CONSTRUCTOR_MISSING, Line(), name);
  }
}

void AssignmentNode::Check(ScriptApplication& app) {
  CheckerContext& checker = InterpreterOf(app).Checker();
  checker.ResetMessageCount();
  Symbol* symbol = InterpreterOf(app).Scopes().Lookup(name);
  if (symbol == nullptr) {
    checker.Error(SEM_UNDECLARED_IDENTIFIER, Line(), name);
    return;
  }
  // Marks the variable as set but not as used, so a variable that is assigned and not read still
  // gets the unused warning when its scope is left.
  symbol->MarkSet();
  if (symbol->IsVariable() == 0) {
    checker.Error(SEM_ASSIGNMENT_NOT_ALLOWED, Line(), name);
    return;
  }
  SemCheckCallbacks callbacks(app, Line());
  if (callbacks.BindAll(value.get()) == 0) return;
  ::TypeCode result = callbacks.ResultType(value.get());
  if (result == 0) {
    checker.Error(SEM_TYPE_MISMATCH_EXPRESSION, Line(), name);
  } else if (result != symbol->TypeOf("")) {
    checker.Error(SEM_TYPE_MISMATCH_ASSIGNMENT, Line(), name);
  }
}

void IfNode::Check(ScriptApplication& app) {
  CheckerContext& checker = InterpreterOf(app).Checker();
  checker.ResetMessageCount();
  SemCheckCallbacks callbacks(app, Line());
  // A faulty condition does not end the check; both branches are still walked, and their
  // statements reset the count and report their own messages.
  if (callbacks.BindAll(condition.get()) != 0) {
    ::TypeCode result = callbacks.ResultType(condition.get());
    if (result == 0) {
      checker.Error(SEM_TYPE_MISMATCH_EXPRESSION, Line(), "");
    } else if (result != TC_INT) {
      checker.Error(SEM_BOOLEAN_EXPECTED, Line(), "");
    }
  }
  CheckBlock(then_part, app);
  CheckBlock(else_part, app);
}

void TryNode::Check(ScriptApplication& app) {
  CheckBlock(try_part, app);
  CheckBlock(catch_part, app);
}

void BreakNode::Check(ScriptApplication& app) {
  CheckerContext& checker = InterpreterOf(app).Checker();
  checker.ResetMessageCount();
  if (checker.InLoop() == 0) checker.Error(SEM_BREAK_NOT_IN_LOOP, Line(), "");
}

void ReturnNode::Check(ScriptApplication& app) {
  CheckerContext& checker = InterpreterOf(app).Checker();
  checker.ResetMessageCount();
  ::TypeCode expected = checker.ReturnType();
  if (value != nullptr) {
    SemCheckCallbacks callbacks(app, Line());
    if (callbacks.BindAll(value.get()) == 0) return;
    ::TypeCode result = callbacks.ResultType(value.get());
    if (result == 0) {
      checker.Error(SEM_TYPE_MISMATCH_EXPRESSION, Line(), "");
      return;
    }
    // This comes before the void test below, so returning an int from a void function gives
    // message 11 and not message 3.
    if (result != expected) {
      checker.Error(SEM_RETURN_TYPE_MISMATCH, Line(), "");
      return;
    }
  }
  if (expected == TC_VOID && value != nullptr) checker.Error(SEM_UNEXPECTED_RETURN_VALUE, Line(), "");
  if (expected != TC_VOID && value == nullptr) checker.Error(SEM_RETURN_VALUE_EXPECTED, Line(), "");
}

void LoopNode::Check(ScriptApplication& app) {
  CheckerContext& checker = InterpreterOf(app).Checker();
  checker.ResetMessageCount();
  if (nodelist_ExitsLoop(body) == 0) checker.Error(SEM_NO_BREAK_IN_LOOP, Line(), "");
  // A depth and not a flag, so a break after an inner loop still counts as inside the outer one.
  // No return may be added between EnterLoop and LeaveLoop, or later breaks outside loops would be
  // accepted.
  checker.EnterLoop();
  CheckBlock(body, app);
  checker.LeaveLoop();
}

void IterateNode::Check(ScriptApplication& app) {
  CheckerContext& checker = InterpreterOf(app).Checker();
  checker.ResetMessageCount();
  Symbol* symbol = InterpreterOf(app).Scopes().Lookup(variable);
  if (symbol == nullptr) {
    checker.Error(SEM_UNDECLARED_IDENTIFIER, Line(), variable);
  } else if (symbol->IsVariable() == 0) {
    checker.Error(SEM_ASSIGNMENT_NOT_ALLOWED, Line(), variable);
  } else {
    SemCheckCallbacks callbacks(app, Line());
    if (callbacks.BindAll(list.get()) != 0) {
      ::TypeCode result = callbacks.ResultType(list.get());
      if (result == 0) {
        checker.Error(SEM_TYPE_MISMATCH_EXPRESSION, Line(), "");
      } else if (ListElementType(result) != symbol->TypeOf("")) {
        checker.Error(SEM_TYPE_MISMATCH_ASSIGNMENT, Line(), "");
      }
    }
    // Set only after the list was bound, so a list that reads the still unset loop variable is
    // reported, while the body below may read it.
    symbol->MarkSet();
  }
  // The body is checked even when the variable or the list was faulty. Unlike LoopNode, this loop
  // is not required to contain a break.
  checker.EnterLoop();
  CheckBlock(body, app);
  checker.LeaveLoop();
}

void ExpressionStatementNode::Check(ScriptApplication& app) {
  CheckerContext& checker = InterpreterOf(app).Checker();
  checker.ResetMessageCount();
  SemCheckCallbacks callbacks(app, Line());
  if (callbacks.BindAll(expression.get()) == 0) return;
  // Only a missing type is an error; a result that the statement leaves unused is accepted without
  // a message.
  if (callbacks.ResultType(expression.get()) == 0) checker.Error(SEM_TYPE_MISMATCH_EXPRESSION, Line(), "");
}
