/*
 * Compiles one function body into a CompiledBody, ready to run. The statement compiler builds the
 * block, fills the call sites and numbers the frame slots, so the slot count is read only after
 * CompileBlock. A second, register form is tried beside it when the signature is all ints; both
 * are handed over together.
 */
#include "script/compile/body_compiler.h"

#include <utility>

#include "script/compile/register_compiler.h"
#include "script/compile/statement_compiler.h"
#include "script/running/interpreter.h"

std::unique_ptr<CompiledBody> CompileBody(ScriptApplication& app, const NodeList& body,
                                          const ParameterList& parameters, ::TypeCode return_type,
                                          const FunctionSymbol* self) {
  auto sites = std::make_unique<compiled::CallSites>();
  bodycompile::StatementCompiler compiler(app, parameters, return_type, *sites, self);
  std::unique_ptr<CompiledStatement> block = compiler.CompileBlock(body);
  std::unique_ptr<regcode::Function> registers;
  // No parameters leaves this true, so the return type alone then decides. One unnamed or non-int
  // parameter rules registers out.
  bool all_int = true;
  for (const ParameterDecl& parameter : parameters) {
    if (parameter.name.empty() || parameter.Type() != TC_INT) all_int = false;
  }
  if (self != nullptr && all_int && (return_type == TC_INT || return_type == TC_VOID)) {
    // A compiler of its own: the registers are numbered apart from the
    // frame slots.
    bodycompile::LocalNames names(parameters);
    registers = bodycompile::RegisterCompiler(app, names, return_type, self).CompileFunction(body);
  }
  return std::make_unique<CompiledBody>(body, parameters, std::move(sites), std::move(block), compiler.SlotCount(),
                                        std::move(registers));
}

namespace {

std::unique_ptr<ScriptRuntime> MakeInterpreter() { return std::make_unique<Interpreter>(&CompileBody); }

}  // namespace

void InstallScriptInterpreter() { SetScriptRuntimeFactory(&MakeInterpreter); }
