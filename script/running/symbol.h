// Symbols: what a name of an svx script is bound to.
//
// Every kind answers one interface that the syntax tree, the semantic check
// and the run-time resolver ask: what the name is, whether it is set, what
// type it has, how to call it or read it. The kinds here are variables
// (also parameters and class members), constants, script functions and
// classes; built-in scopes, predefined classes, built-in objects and
// built-in functions (builtin_registry.h) are further kinds.
//
// Call statuses of Invoke and GetValue: 0 failure, 1 done, 2 one value left
// on the application's value stack, 3 quit.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "script/values/block_pool.h"
#include "script/running/compiled_body.h"
#include "script/syntax/parameter_decl.h"
#include "script/running/scope.h"
#include "script/syntax/syntax_tree.h"
#include "script/values/value_holder.h"

class GuiHost;
class ScriptApplication;
namespace regcode {
class Function;
}

class Symbol {
 public:
  Symbol(Symbol* owner, int line) : owner_(owner), line_(line) {}
  virtual ~Symbol() = default;
  Symbol(const Symbol&) = delete;
  Symbol& operator=(const Symbol&) = delete;

  // Frees what the symbol holds before it is destroyed.
  virtual void Release() {}
  virtual int IsVariable() const { return 0; }
  virtual int IsValue() const { return 0; }
  virtual int IsConstant() const { return 0; }
  virtual int HasMembers() const { return 0; }
  virtual int IsFunction() const { return 0; }
  // Asking a variable with the member "SetNull" marks it set first.
  virtual int IsSet(std::string_view member) { (void)member; return 0; }
  virtual void MarkSet() {}
  int IsUsed() const { return used_ ? 1 : 0; }
  virtual int CanBeCopied(std::string_view member) const { (void)member; return 0; }
  // Takes the value over; 1, or 0 when the symbol holds no value.
  virtual int Assign(std::unique_ptr<ValueHolder> value) { (void)value; return 0; }
  // arg_count: how many values the caller pushed for the call.
  virtual int Invoke(std::string_view member, ScriptApplication& app, std::string_view called,
                     int arg_count) {
    (void)member, (void)app, (void)called, (void)arg_count;
    return 0;
  }
  virtual int GetValue(std::string_view member, ScriptApplication& app, std::string_view called) {
    (void)member, (void)app, (void)called;
    return 0;
  }
  virtual ::TypeCode TypeOf(std::string_view member) const { (void)member; return 0; }
  virtual int ArgCountIs(std::string_view member, int count) const {
    (void)member, (void)count;
    return 0;
  }
  virtual int ArgTypeIs(std::string_view member, int index, ::TypeCode type) const {
    (void)member, (void)index, (void)type;
    return 0;
  }
  virtual int HasMember(std::string_view member) const { (void)member; return 0; }
  // 1 when a function of that name and signature may be declared here.
  virtual int CheckInterface(std::string_view name, const ValueHolder* return_type,
                             const ParameterList& parameters) const {
    (void)name, (void)return_type, (void)parameters;
    return 0;
  }
  // 1 when the program calls a function of that name here by name.
  virtual int IsExpectedFunction(std::string_view name) const { (void)name; return 0; }
  virtual void EnterForCall(ScriptApplication& app) { (void)app; }
  virtual void LeaveForCall(ScriptApplication& app) { (void)app; }
  virtual void EnterScope(ScriptApplication& app) { (void)app; }
  virtual void LeaveScope(ScriptApplication& app) { (void)app; }
  virtual void RegisterBuiltins(ScriptApplication& app) { (void)app; }
  virtual Symbol* FindMember(std::string_view name) const { (void)name; return nullptr; }
  virtual std::string FullName(std::string_view name) const { (void)name; return {}; }
  virtual void BindCallback(GuiHost* host, std::string_view path) { (void)host, (void)path; }
  // The value of a variable or constant, for the resolver's direct reads;
  // null for every other kind.
  virtual ValueHolder* Holder() const { return nullptr; }

  // used = 1; with also_owners the same for every owner up the chain.
  void MarkUsed(bool also_owners);
  Symbol* Owner() const { return owner_; }
  int HasOwner() const { return owner_ != nullptr ? 1 : 0; }
  int Line() const { return line_; }

 private:
  Symbol* owner_;  // the enclosing class or application class; not owned
  int line_;
  bool used_ = false;
};

// Variables, parameters and class members; constants share the behaviour.
class VariableSymbol : public Symbol, public PooledObject<VariableSymbol> {
 public:
  VariableSymbol(Symbol* owner, int line, std::unique_ptr<ValueHolder> holder)
      : Symbol(owner, line), holder_(std::move(holder)) {}

  void Release() override {
    ScopeEpoch_Advance();
    holder_.reset();
  }
  int IsVariable() const override { return 1; }
  int IsValue() const override { return 1; }
  int HasMembers() const override { return 1; }
  int IsSet(std::string_view member) override;
  void MarkSet() override { set_ = true; }
  int CanBeCopied(std::string_view member) const override;
  int Assign(std::unique_ptr<ValueHolder> value) override;
  int Invoke(std::string_view member, ScriptApplication& app, std::string_view called,
             int arg_count) override;
  int GetValue(std::string_view member, ScriptApplication& app, std::string_view called) override;
  ::TypeCode TypeOf(std::string_view member) const override;
  int ArgCountIs(std::string_view member, int count) const override;
  int ArgTypeIs(std::string_view member, int index, ::TypeCode type) const override;
  int HasMember(std::string_view member) const override;
  ValueHolder* Holder() const override { return holder_.get(); }

 private:
  std::unique_ptr<ValueHolder> holder_;
  bool set_ = false;
};

class ConstantSymbol : public VariableSymbol {
 public:
  using VariableSymbol::VariableSymbol;
  int IsVariable() const override { return 0; }
  int IsConstant() const override { return 1; }
  int HasMembers() const override { return 0; }
  int IsSet(std::string_view) override { return 1; }
};

// A script function. The body and the parameters belong to the function
// node; the symbol only points at them.
class FunctionSymbol : public Symbol {
 public:
  FunctionSymbol(Symbol* owner, int line, std::string name, const NodeList* body,
                 const ParameterList* parameters, const ValueHolder* return_type)
      : Symbol(owner, line),
        name_(std::move(name)),
        body_(body),
        parameters_(parameters),
        return_type_(return_type) {}
  ~FunctionSymbol() override;

  int IsFunction() const override { return 1; }
  int IsSet(std::string_view) override { return 1; }
  int CanBeCopied(std::string_view member) const override;
  int Invoke(std::string_view member, ScriptApplication& app, std::string_view called,
             int arg_count) override;
  int GetValue(std::string_view member, ScriptApplication& app, std::string_view called) override;
  ::TypeCode TypeOf(std::string_view member) const override;
  int ArgCountIs(std::string_view member, int count) const override;
  int ArgTypeIs(std::string_view member, int index, ::TypeCode type) const override;
  int CheckInterface(std::string_view name, const ValueHolder* return_type,
                     const ParameterList& parameters) const override;
  int IsExpectedFunction(std::string_view name) const override;
  std::string FullName(std::string_view name) const override;
  void BindCallback(GuiHost* host, std::string_view path) override;

  ::TypeCode ReturnType() const { return return_type_ != nullptr ? return_type_->TypeCode() : TC_VOID; }
  const ParameterList& Parameters() const { return *parameters_; }
  // The register form of the body (register_code.h); null while the body
  // has none (not compiled yet, not of that kind, or bound to an object).
  regcode::Function* Registers() const {
    return compiled_ != nullptr && callback_host_ == nullptr ? compiled_->Registers() : nullptr;
  }
  // Compiles the body now, in the scopes its calls run in, unless it is
  // compiled or being compiled or bodies run by the tree walk: a caller
  // compiling its own register code needs its callees' forms.
  void Compile(ScriptApplication& app);
  // Whether the register form can run in this state of declarations
  // (regcode::Callees::Ready, checked in the function's own scopes).
  bool RegistersReady(ScriptApplication& app);
  // The failure of a call nested too deeply.
  void ReportDepthExceeded() const;
  const std::string& Name() const { return name_; }

 private:
  StatementStatus RunBody(ScriptApplication& app, Scope& parameters);
  // Compile with the call's scopes already on the stack.
  void CompileInCallScopes(ScriptApplication& app);

  std::string name_;
  const NodeList* body_;
  const ParameterList* parameters_;
  const ValueHolder* return_type_;
  GuiHost* callback_host_ = nullptr;
  std::string callback_path_;
  // Made at the first call that runs compiled (or a caller's compile);
  // then every call runs it.
  std::unique_ptr<CompiledBody> compiled_;
  bool compiling_ = false;
};

// A class: a name and a member scope it owns. The predefined classes and
// the application class derive from it.
class ClassSymbol : public Symbol {
 public:
  ClassSymbol(Symbol* owner, int line, std::string name)
      : Symbol(owner, line), name_(std::move(name)) {}

  void Release() override { scope_.Release(); }
  int HasMembers() const override { return 1; }
  int IsSet(std::string_view member) override;
  int CanBeCopied(std::string_view member) const override;
  int Invoke(std::string_view member, ScriptApplication& app, std::string_view called,
             int arg_count) override;
  int GetValue(std::string_view member, ScriptApplication& app, std::string_view called) override;
  ::TypeCode TypeOf(std::string_view member) const override;
  int ArgCountIs(std::string_view member, int count) const override;
  int ArgTypeIs(std::string_view member, int index, ::TypeCode type) const override;
  int HasMember(std::string_view member) const override;
  int CheckInterface(std::string_view, const ValueHolder*, const ParameterList&) const override {
    return 1;
  }
  void EnterForCall(ScriptApplication& app) override;
  void LeaveForCall(ScriptApplication& app) override;
  void EnterScope(ScriptApplication& app) override;
  void LeaveScope(ScriptApplication& app) override;
  Symbol* FindMember(std::string_view name) const override { return scope_.Lookup(name); }
  std::string FullName(std::string_view name) const override;

  Scope& MemberScope() { return scope_; }
  const std::string& Name() const { return name_; }

 private:
  std::string name_;
  Scope scope_;
};

// The Function value of a function used as a value.
int PushFunctionValue(ScriptApplication& app, Symbol& function, std::string full_name);
