// The register form (register_code.h in script/running) of a whole
// function body, of a loop, and of an iterate's body: int locals held in
// registers, statements that the register code runs without the value
// stack or the scopes. Each form is made only when every statement in it
// has one; else the compiled statements run.
#pragma once

#include <memory>
#include <vector>

#include "script/compile/register_expression_compiler.h"
#include "script/running/compiled_statements.h"

namespace bodycompile {

class RegisterCompiler {
 public:
  // names: the body's locals, shared with the statement compiler for the
  // loops of a compiled body. self: the function whose body this is; null
  // for none.
  RegisterCompiler(ScriptApplication& app, LocalNames& names, ::TypeCode return_type, const FunctionSymbol* self)
      : names_(names), expressions_(app, names, self), return_type_(return_type) {}

  // The register form of the whole body; null when a statement has none.
  // names must hold the parameters alone: the registers are numbered apart
  // from the slots of the compiled body.
  std::unique_ptr<regcode::Function> CompileFunction(const NodeList& body);
  // A loop on registers loaded from its locals, with the compiled loop for
  // when the registers cannot be loaded or a callee is not ready; walked
  // itself when the loop has no register form.
  std::unique_ptr<CompiledStatement> CompileLoop(LoopNode& loop, std::unique_ptr<CompiledStatement> walked);
  // An iterate whose body runs on registers loaded from its locals, with
  // the compiled body for when they cannot be loaded; null when the body
  // has no register form or uses the iterate's variable. The variable must
  // be a local: no callee can then see it change between two runs.
  std::unique_ptr<CompiledStatement> CompileIterate(IterateNode& iterate,
                                                    std::unique_ptr<CompiledStatement>& compiled);

 private:
  bool Block(const NodeList& list, std::vector<regcode::Statement>& out);
  bool Statement(SyntaxNode& node, std::vector<regcode::Statement>& out);

  LocalNames& names_;
  RegisterExpressionCompiler expressions_;
  ::TypeCode return_type_;
  RegisterState* state_ = nullptr;  // while compiling a register form
};

}  // namespace bodycompile
