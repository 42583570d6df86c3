// The compiled expressions of a function body (compiled_expressions.h in
// script/running): integer and text expressions on unboxed values, and
// calls by name, each made only when it gives the tree walk's result.
#pragma once

#include <memory>

#include "script/compile/local_names.h"
#include "script/running/compiled_statements.h"

namespace bodycompile {

class ExpressionCompiler {
 public:
  // sites: the body's call sites, which get those of every expression a
  // statement keeps.
  ExpressionCompiler(ScriptApplication& app, const LocalNames& names, compiled::CallSites& sites)
      : app_(app), names_(names), sites_(sites) {}

  // A statement's whole expression; null when it is none the compiled form
  // expresses. A call alone is left to the tree walk, which uses a null
  // value it gives as it is, unless it is a built-in that never gives one.
  // With a call inside, a local of another type could make the tree walk
  // combine values in ways only it knows, after the calls ran: every local
  // must have the type its place needs.
  std::unique_ptr<IntCode> CompileIntExpression(const ExprNode* node);
  std::unique_ptr<TextCode> CompileTextExpression(const ExprNode* node);

  // A call of a script function or a built-in by a name that is no local
  // (result: the type wanted, any for 0), or at statement level of a member
  // of a local; each argument a bare local or an expression of the type its
  // locals have, not itself a call.
  std::unique_ptr<CallCode> CompileCall(const ExprNode* node, ::TypeCode wanted);

 private:
  // null when the expression is not made of integer literals, locals, the
  // integer operators, text comparisons and calls answering an int. typed
  // turns false at a local that is not an int.
  std::unique_ptr<IntCode> CompileInt(const ExprNode* node, bool& typed);
  // == and != of two integers or of two texts, whichever the operands'
  // types are.
  std::unique_ptr<IntCode> CompileEquality(const ExprNode* node, bool& typed);
  // null when the expression is not made of string literals, locals,
  // concatenation and calls answering a String. typed turns false at a
  // local that is not a String.
  std::unique_ptr<TextCode> CompileText(const ExprNode* node, bool& typed);
  // A call alone as an argument only when it is a built-in that never
  // gives a null value: the tree walk passes any other's value as it is.
  bool CompileArgument(const ExprNode* node, ArgumentCode& out);

  ScriptApplication& app_;
  const LocalNames& names_;
  compiled::CallSites& sites_;
};

// Adds the call sites of an expression the statement keeps (an expression
// tried and dropped leaves none behind).
void AddCallSites(compiled::CallSites& sites, const CallCode& call);
void AddCallSites(compiled::CallSites& sites, const IntCode& code);
void AddCallSites(compiled::CallSites& sites, const TextCode& code);

}  // namespace bodycompile
