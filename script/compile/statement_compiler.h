// The compiled statements of a function body (compiled_statements.h in
// script/running), made in the first call's scopes: every statement
// becomes an object that runs it directly, with the names of locals read
// through frame slots; one the compiled form cannot express runs by the
// tree walk. Loops and iterates get a register form where they have one.
#pragma once

#include <cstddef>
#include <memory>

#include "script/compile/expression_compiler.h"
#include "script/compile/local_names.h"
#include "script/compile/register_compiler.h"

namespace bodycompile {

// The callees of compiled calls are looked up when the body is compiled,
// in the first call's scopes, which every call of the function sees the
// same.
class StatementCompiler {
 public:
  // sites: the body's call sites. self: the function (for calls of itself
  // on registers); null for none.
  StatementCompiler(ScriptApplication& app, const ParameterList& parameters, ::TypeCode return_type,
                    compiled::CallSites& sites, const FunctionSymbol* self)
      : names_(parameters),
        expressions_(app, names_, sites),
        registers_(app, names_, return_type, self),
        sites_(sites),
        return_type_(return_type) {}
  StatementCompiler(const StatementCompiler&) = delete;
  StatementCompiler& operator=(const StatementCompiler&) = delete;

  std::unique_ptr<CompiledStatement> CompileBlock(const NodeList& list);
  // Slots of a call's frame: the parameters and every local compiled.
  std::size_t SlotCount() const { return names_.SlotCount(); }

 private:
  // A part of an if: null when empty (nothing to run).
  std::unique_ptr<CompiledStatement> CompilePart(const NodeList& list);
  std::unique_ptr<CompiledStatement> CompileStatement(SyntaxNode& node);
  std::unique_ptr<CompiledStatement> CompileAssignment(AssignmentNode& node);
  std::unique_ptr<CompiledStatement> CompileReturn(ReturnNode& node);

  LocalNames names_;
  ExpressionCompiler expressions_;
  RegisterCompiler registers_;
  compiled::CallSites& sites_;
  ::TypeCode return_type_;
};

}  // namespace bodycompile
