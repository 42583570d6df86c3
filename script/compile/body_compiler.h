// The compiler of script function bodies, and the interpreter that uses it.
//
// A body is compiled once, at its function's first call (after the declare,
// check and initialise passes), into the compiled form that script/running
// runs (compiled_body.h there). The interpreter calls the compiler through
// the body compiler it was made with, so the running room never includes
// this one: InstallScriptInterpreter makes every application run scripts
// with an interpreter that compiles through CompileBody.
#pragma once

#include <memory>

#include "script/running/compiled_body.h"

// The compiled form of the body, compiled inside the function's first call
// (its scopes on the stack). self: the function (for calls of itself on
// registers); null for none.
std::unique_ptr<CompiledBody> CompileBody(ScriptApplication& app, const NodeList& body,
                                          const ParameterList& parameters, ::TypeCode return_type,
                                          const FunctionSymbol* self);

// Makes every application constructed from now on run scripts with the
// interpreter, compiling function bodies with CompileBody.
void InstallScriptInterpreter();
