// The expressions of the register form of a body or loop (register_code.h
// in script/running): integer expressions of int locals, int fields,
// literals, the integer operators and calls of functions that have a
// register form themselves.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "script/compile/local_names.h"
#include "script/running/register_code.h"

class ScriptApplication;
class VariableSymbol;

namespace bodycompile {

// What one register form being compiled has learned so far.
struct RegisterState {
  bool whole_function = false;  // else a loop of a compiled body
  // Whole function: per slot, whether every path assigns the local before
  // this point (a read of an unset local is the tree walk's to fail).
  std::vector<bool> assigned;
  std::vector<std::size_t> used;  // loop: the slots it reads or assigns
  regcode::Callees callees;

  // A loop loads and writes back the locals it uses; a whole function
  // holds them all.
  void Use(std::size_t slot) {
    if (!whole_function) used.push_back(slot);
  }
};

class RegisterExpressionCompiler {
 public:
  // self: the function whose body this is (for calls of itself); null for
  // none.
  RegisterExpressionCompiler(ScriptApplication& app, const LocalNames& names, const FunctionSymbol* self)
      : app_(app), names_(names), self_(self) {}

  // An integer expression of int locals, literals, the integer operators
  // and calls of functions with a register form; null for anything else.
  std::unique_ptr<regcode::Expr> Expression(const ExprNode* node, RegisterState& state);
  // An int field (or, read only, an int constant) that a plain name which
  // is no local denotes here: a variable of the class or of an enclosing
  // one. Null for anything else.
  VariableSymbol* Field(const std::string& name, bool assigned, RegisterState& state);
  // A call of a script function answering an int (or, as a statement,
  // nothing) that has a register form (the function being compiled, for
  // its own recursion); by a name that is no local nor a member of one.
  std::unique_ptr<regcode::Call> Call(const ExprNode* node, bool statement, RegisterState& state);

 private:
  ScriptApplication& app_;
  const LocalNames& names_;
  const FunctionSymbol* self_;
};

}  // namespace bodycompile
