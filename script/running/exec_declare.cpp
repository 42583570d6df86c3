// The declare and initialise passes: symbols for the declarations of a
// program, and the values of constants and class members at start-up.
#include <memory>

#include "script/running/builtin_registry.h"
#include "script/running/exec_block.h"
#include "script/values/scalar_values.h"
#include "script/running/interpreter.h"
#include "script/running/script_resolver.h"
#include "script/running/symbol.h"
#include "script/values/value_factory.h"
#include "script/values/value_stack.h"

// Builds the symbols of a script program and gives its constants and constructed members their
// start values, in two passes over the same syntax tree. Program and class nodes enter their
// scope, walk their own list with the two list walkers and leave it again, so each child simply
// works on the innermost scope. Declare has to run first: Initialize finds its symbols by name and
// evaluates expressions against them. The walkers go in list order and stop at the first answer
// other than 1.
int nodelist_Declare(const NodeList& list, ScriptApplication& app, Symbol* owner) {
  int answer = 1;
  for (const std::unique_ptr<SyntaxNode>& node : list) {
    answer = node->Declare(app, owner);
    if (answer != 1) break;
  }
  return answer;
}

// A constant that answers 0 ends the walk, so the entries after it in the same list are not
// initialised.
int nodelist_Initialize(const NodeList& list, ScriptApplication& app) {
  int answer = 1;
  for (const std::unique_ptr<SyntaxNode>& node : list) {
    answer = node->Initialize(app);
    if (answer != 1) break;
  }
  return answer;
}

namespace {

// Takes only the type code from the argument, not its value. The result is null for a null type,
// or when neither factory knows the code.
std::unique_ptr<ValueHolder> NewHolderOfType(const ValueHolder* type) {
  if (type == nullptr) return nullptr;
  std::unique_ptr<ValueHolder> holder = CreateValueHolder(type->TypeCode());
  if (holder == nullptr) holder = CreateDeclaredTypeHolder(type->TypeCode());
  return holder;
}

// The application class, or null before the start script was declared.
Symbol* ApplicationClass(ScriptApplication& app) {
  return InterpreterOf(app).Scopes().LookupInnermost(kApplicationClassName);
}

ClassSymbol* ClassIn(ScriptApplication& app, const std::string& name) {
  return dynamic_cast<ClassSymbol*>(InterpreterOf(app).Scopes().LookupInnermost(name));
}

}  // namespace

// Answers 1 whatever the declarations answered. The first script creates the application class;
// later ones add to it.
int ProgramNode::Declare(ScriptApplication& app, Symbol*) {
  if (Symbol* existing = ApplicationClass(app)) {
    // A later script (the user script) joins the first one's scope.
    existing->EnterScope(app);
    nodelist_Declare(declarations, app, existing);
    existing->LeaveScope(app);
    return 1;
  }
  auto application = std::make_unique<GlobalBuiltinScope>();
  application->RegisterBuiltins(app);
  application->EnterScope(app);
  nodelist_Declare(declarations, app, application.get());
  application->LeaveScope(app);
  // Inserted only after LeaveScope, so that the name lands in the surrounding scope, where
  // ApplicationClass looks for it, and not inside the class itself.
  InterpreterOf(app).Scopes().InsertInnermost(kApplicationClassName, std::move(application));
  return 1;
}

int ProgramNode::Initialize(ScriptApplication& app) {
  Symbol* application = ApplicationClass(app);
  if (application == nullptr) return 0;
  application->EnterScope(app);
  nodelist_Initialize(declarations, app);
  application->LeaveScope(app);
  return 1;
}

int ClassNode::Declare(ScriptApplication& app, Symbol* owner) {
  CheckerContext& checker = InterpreterOf(app).Checker();
  checker.ResetMessageCount();
  Symbol* found = InterpreterOf(app).Scopes().LookupInnermost(name);
  // Also said when the class is merely reopened below.
  if (found != nullptr) checker.Warning(SEM_CLASS_DECLARED, Line(), name);
  // A class declared again is reopened; a name held by anything else gets a
  // new class that hides it (members must never land in the outer scope).
  ClassSymbol* existing = dynamic_cast<ClassSymbol*>(found);
  if (existing != nullptr) {
    existing->EnterScope(app);
    nodelist_Declare(members, app, existing);
    existing->LeaveScope(app);
    return 1;
  }
  std::unique_ptr<ClassSymbol> symbol;
  // Only a class directly under the program gets its symbol from MakeTopLevelClass; a nested one
  // is a plain ClassSymbol.
  if (dynamic_cast<GlobalBuiltinScope*>(owner) != nullptr) {
    symbol = MakeTopLevelClass(owner, Line(), name, app);
  } else {
    symbol = std::make_unique<ClassSymbol>(owner, Line(), name);
  }
  symbol->RegisterBuiltins(app);
  symbol->EnterScope(app);
  nodelist_Declare(members, app, symbol.get());
  symbol->LeaveScope(app);
  // The raw pointer passed as owner to the members stays valid, because the move hands over the
  // same object.
  InterpreterOf(app).Scopes().InsertInnermost(name, std::move(symbol));
  return 1;
}

int ClassNode::Initialize(ScriptApplication& app) {
  ClassSymbol* symbol = ClassIn(app, name);
  // A class whose name now denotes something else is skipped with 1, so the rest of the list is
  // still initialised.
  if (symbol == nullptr) return 1;
  symbol->EnterScope(app);
  nodelist_Initialize(members, app);
  symbol->LeaveScope(app);
  return 1;
}

int FunctionNode::Declare(ScriptApplication& app, Symbol* owner) {
  CheckerContext& checker = InterpreterOf(app).Checker();
  checker.ResetMessageCount();
  ScopeStack& scopes = InterpreterOf(app).Scopes();
  // The symbol is given the addresses of this node's body and parameters; nothing is copied here.
  if (scopes.LookupInnermost(name) != nullptr) checker.Warning(SEM_FUNCTION_DECLARED, Line(), name);
  // A later declaration of the name hides the earlier one.
  scopes.InsertInnermost(name, std::make_unique<FunctionSymbol>(owner, Line(), name, &body, &parameters,
                                                                return_type.get()));
  return 1;
}

int ConstantNode::Declare(ScriptApplication& app, Symbol* owner) {
  CheckerContext& checker = InterpreterOf(app).Checker();
  checker.ResetMessageCount();
  ScopeStack& scopes = InterpreterOf(app).Scopes();
  // The error does not stop the pass: the constant is inserted all the same and the answer stays
  // 1.
  if (scopes.LookupInnermost(name) != nullptr) checker.Error(SEM_CONSTANT_DECLARED, Line(), name);
  Symbol* symbol =
      scopes.InsertInnermost(name, std::make_unique<ConstantSymbol>(owner, Line(), NewHolderOfType(type.get())));
  if (symbol != nullptr) symbol->MarkSet();
  return 1;
}

int ConstantNode::Initialize(ScriptApplication& app) {
  Symbol* symbol = InterpreterOf(app).Scopes().LookupInnermost(name);
  if (symbol == nullptr) return 0;
  ValueStack& stack = app.GetValueStack();
  std::size_t height = stack.Height();
  ScriptResolver resolver(app);
  // Only 2 means a value was left on the stack. Any other answer cuts the stack back to its height
  // before the call.
  if (resolver.EvaluateToStack(value.get()) != 2) {
    stack.CutTo(height);
    return 0;
  }
  std::unique_ptr<ValueHolder> result = vstack_Pop(stack);
  // The types must match exactly, with no conversion: an int result for a TC_FLOAT constant
  // answers 0.
  if (result == nullptr || result->TypeCode() != symbol->TypeOf("")) return 0;
  return symbol->Assign(std::move(result));
}

int VariableNode::Declare(ScriptApplication& app, Symbol* owner) {
  Symbol* symbol = InterpreterOf(app).Scopes().InsertInnermost(
      name, std::make_unique<VariableSymbol>(owner, Line(), NewHolderOfType(type.get())));
  // Marked set at once, whereas ExecuteDeclaring marks a local only when it has a constructor
  // call.
  if (symbol != nullptr) symbol->MarkSet();
  return 1;
}

int VariableNode::Initialize(ScriptApplication& app) {
  if (!HasConstructorCall()) return 1;
  if (InterpreterOf(app).Scopes().LookupInnermost(name) == nullptr) return 0;
  ValueStack& stack = app.GetValueStack();
  std::size_t height = stack.Height();
  ScriptResolver resolver(app);
  // A constructor gives no value, so success is 1 here, not 2 as for a constant; a call that
  // leaves a value fails and the value is cut off.
  if (resolver.EvaluateToStack(initializer.get()) == 1) return 1;
  stack.CutTo(height);
  return 0;
}
