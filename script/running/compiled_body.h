// The compiled form of a script function's body, and its run.
//
// Made once per function, at its first call (after the declare, check and
// initialise passes), by the body compiler the interpreter was made with
// (script/compile): every statement becomes an object that runs it
// directly, with the plain names of parameters and local variables
// resolved to frame slots (local_slots.h) and integer expressions computed
// on unboxed integers. A statement the compiled form cannot express, or a
// value it does not expect at run time, runs through the tree walk of that
// statement (SyntaxNode::Execute), which stays the meaning of every
// statement: statuses, messages and effects are the tree walk's.
//
// The locals stay symbols in the scopes as before; the frame slots only
// point at them, so a statement run by the tree walk finds them as always.
#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <vector>

#include "script/syntax/parameter_decl.h"
#include "script/syntax/syntax_tree.h"

class ScriptApplication;
class CompiledStatement;
class FunctionSymbol;
namespace regcode {
class Function;
}
namespace compiled {
class CallSites;
}

class CompiledBody {
 public:
  // What the compiler made of the body: block, its statements; sites,
  // the call sites they check; slot_count, the slots of a call's frame;
  // registers, the register form, null for none.
  CompiledBody(const NodeList& body, const ParameterList& parameters, std::unique_ptr<compiled::CallSites> sites,
               std::unique_ptr<CompiledStatement> block, std::size_t slot_count,
               std::unique_ptr<regcode::Function> registers);
  ~CompiledBody();
  CompiledBody(const CompiledBody&) = delete;
  CompiledBody& operator=(const CompiledBody&) = delete;

  // Slots of a call's frame; parameter i has slot i.
  std::size_t SlotCount() const { return slot_count_; }
  // Runs the body as nodelist_ExecuteBlock runs it; the call's frame is
  // current and holds the parameters.
  StatementStatus Run(ScriptApplication& app) const;
  // Runs the call on registers (register_code.h) when the body has a
  // register form that is ready and the arguments on the value stack are
  // all ints: the body's status as Run's, the arguments taken off and a
  // returned value left on the stack. Nothing, nothing done, when it does
  // not apply. The call's scopes are on the stack; its parameters are not.
  std::optional<StatementStatus> RunOnRegisters(ScriptApplication& app, const FunctionSymbol& self) const;
  regcode::Function* Registers() const { return registers_.get(); }

 private:
  const NodeList& body_;
  std::unique_ptr<compiled::CallSites> sites_;
  std::unique_ptr<CompiledStatement> block_;
  std::size_t slot_count_ = 0;
  std::size_t parameter_count_;
  std::vector<std::size_t> int_parameters_;  // slots of the named int parameters
  std::unique_ptr<regcode::Function> registers_;  // null when the body has no register form
};

// Compiles a function's body, inside the function's first call (its scopes
// on the stack). self: the function (for calls of itself on registers);
// null for none. The interpreter is made with one (script/compile), or
// with none to run every body by the tree walk.
using CompileBodyFunction = std::unique_ptr<CompiledBody> (*)(ScriptApplication& app, const NodeList& body,
                                                               const ParameterList& parameters,
                                                               ::TypeCode return_type, const FunctionSymbol* self);

// Whether function bodies run in their compiled form (the default) or by
// the tree walk alone; for the tests that compare the two. A body compiled
// before a switch keeps running compiled.
void SetCompiledBodies(bool on);
bool CompiledBodiesOn();
