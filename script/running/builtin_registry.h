// The names a script uses without declaring them, and where they come from.
//
// The global built-in scope is the scope of the implicit application class
// "XXXSVApplication": the declare pass of the start script makes it, fills
// it (RegisterBuiltins: the button-style constants, the general built-in
// functions, the four built-in objects) and declares the top-level
// declarations into it; a later script joins the same scope. A top-level
// class named ProductView, VersionView, LogView or MessageHandler becomes a
// predefined class: the view classes carry the UI built-ins bound to their
// GUI host, and ProductView, VersionView, MessageHandler and the
// application class hold tables of the functions the program calls by name,
// whose signatures the semantic check enforces.
//
// The built-in functions themselves live in the layers that implement them:
// each installs a maker under its registered name, and registration makes
// one object per installed name, in the fixed registration order; a name
// without a maker is simply absent.
#pragma once

#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "script/values/member_table.h"
#include "script/values/scalar_values.h"
#include "script/running/symbol.h"

// A built-in object (KVDatabase, SVProductView, ...): forwards to the
// holder the application keeps for it.
class BuiltinObjectSymbol : public Symbol {
 public:
  BuiltinObjectSymbol(Symbol* owner, ValueHolder* holder) : Symbol(owner, 0), holder_(holder) {}
  int IsSet(std::string_view) override { return 1; }
  int HasMembers() const override { return 1; }
  int Invoke(std::string_view member, ScriptApplication& app, std::string_view called,
             int arg_count) override;
  int GetValue(std::string_view member, ScriptApplication& app, std::string_view called) override;
  ::TypeCode TypeOf(std::string_view member) const override {
    return member.empty() ? 0 : holder_->MemberResultType(member);
  }
  int ArgCountIs(std::string_view member, int count) const override {
    return holder_->MemberArgCountIs(member, count);
  }
  int ArgTypeIs(std::string_view member, int index, ::TypeCode type) const override {
    return holder_->MemberArgTypeIs(member, index, type);
  }
  int HasMember(std::string_view member) const override { return holder_->HasMember(member); }

 private:
  ValueHolder* holder_;  // not owned
};

// The root of the built-in functions: a symbol with a fixed signature. A
// built-in's own class adds Run, which pops exactly its declared arguments
// (last first) and pushes at most one result.
class BuiltinFunction : public Symbol {
 public:
  BuiltinFunction(std::string name, ::TypeCode result, std::span<const ::TypeCode> arguments);

  int IsFunction() const override { return 1; }
  int IsSet(std::string_view) override { return 1; }
  int CanBeCopied(std::string_view member) const override;
  int Invoke(std::string_view member, ScriptApplication& app, std::string_view called,
             int arg_count) override;
  int GetValue(std::string_view member, ScriptApplication& app, std::string_view called) override;
  ::TypeCode TypeOf(std::string_view member) const override;
  int ArgCountIs(std::string_view member, int count) const override;
  int ArgTypeIs(std::string_view member, int index, ::TypeCode type) const override;
  std::string FullName(std::string_view) const override { return name_; }
  const std::string& Name() const { return name_; }

  // Statuses: 0 failure, 1 done, 2 value pushed, 3 quit requested.
  virtual int Run(ScriptApplication& app) = 0;
  // Run on values the caller holds unboxed (a compiled function body's
  // integers and texts), in argument order, the value in result: Run's
  // status, or -1 with nothing done when the built-in has no such form or
  // the values are not of the kinds it takes; the caller then pushes them
  // in holders and calls Invoke, whose checks decide.
  virtual int RunUnboxed(ScriptApplication&, std::span<const ScalarValue>, ScalarValue&) { return -1; }
  // Whether a run that succeeds always leaves a value of the result type,
  // never a null one: a compiled body may then take a call of it alone as
  // the value of an assignment.
  virtual bool AlwaysGivesValue() const { return false; }

 private:
  std::string name_;
  ::TypeCode result_;
  // ScrollList and ComboBox take six arguments, the most of any built-in.
  ::TypeCode args_[6] = {0, 0, 0, 0, 0, 0};
  int arg_count_;
};

// NULL: the Function built-in; calling it does nothing, its value is a
// Function value named NULL (the absence of a callback).
class NullBuiltin : public BuiltinFunction {
 public:
  NullBuiltin() : BuiltinFunction("NULL", TC_FUNCTION, {}) {}
  int CanBeCopied(std::string_view member) const override { return member.empty() ? 1 : 0; }
  int Run(ScriptApplication&) override { return 1; }
};

// Makers of built-ins, installed by the layers that implement them. A GUI
// maker gets the GUI host of its view class.
using BuiltinMaker = std::unique_ptr<Symbol> (*)();
using GuiBuiltinMaker = std::unique_ptr<Symbol> (*)(GuiHost* host);
// Each answers the previous maker; a name outside the registration list is
// refused (null answered, nothing installed).
BuiltinMaker SetGeneralBuiltinMaker(std::string_view name, BuiltinMaker maker);
GuiBuiltinMaker SetGuiBuiltinMaker(std::string_view name, GuiBuiltinMaker maker);
void BuiltinRegistry_ResetForTests();

// Fills the global built-in scope in the fixed order.
void RegisterBuiltins(Symbol& application_class, Scope& scope, ScriptApplication& app);

// 1 when the name is not in the table or the function matches its entry in
// parameter count, result type and the types of its first two parameters.
int CheckExpectedSignature(std::string_view name, const ValueHolder* return_type,
                           const ParameterList& parameters, MemberTable table);

// The implicit application class "XXXSVApplication".
class GlobalBuiltinScope : public ClassSymbol {
 public:
  GlobalBuiltinScope() : ClassSymbol(nullptr, 0, "") {}
  int CheckInterface(std::string_view name, const ValueHolder* return_type,
                     const ParameterList& parameters) const override;
  int IsExpectedFunction(std::string_view name) const override;
  // The application class contributes nothing to full names.
  std::string FullName(std::string_view) const override { return {}; }
  void EnterForCall(ScriptApplication& app) override { EnterScope(app); }
  void LeaveForCall(ScriptApplication& app) override { LeaveScope(app); }
  void RegisterBuiltins(ScriptApplication& app) override;
};

// The symbol a top-level class of that name becomes (a plain class for any
// other name).
std::unique_ptr<ClassSymbol> MakeTopLevelClass(Symbol* owner, int line, const std::string& name,
                                               ScriptApplication& app);

inline constexpr std::string_view kApplicationClassName = "XXXSVApplication";
