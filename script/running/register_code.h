// Integer code on unboxed registers: the fastest form of a compiled body.
//
// Two things run on it. A function answering an int or nothing whose
// parameters and locals are all ints, whose statements are assignments,
// conditions, loops, breaks, returns and calls of integer expressions, and
// whose calls go only to functions of that same kind (itself included)
// runs as a whole on an array of int registers: no scope, no symbol of its
// own, no value holder, no value stack; its calls to such functions pass
// their arguments straight into the callee's registers. And inside any
// compiled body, a loop or the body of an iterate made of the same
// statements over int locals runs on registers loaded from the locals when
// it starts and written back when it ends (register_statements.h).
//
// Besides its registers such code reads and assigns int fields: the
// variables of its class (or any enclosing one) that hold an int, found by
// name when it is compiled. They are read and written in their holders, so
// every other code sees each assignment when it happens.
//
// Nothing in such code can see a local or a scope: a script function sees
// none of its caller's names, and no built-in, member or tree-walked
// statement is ever called from it. So the values can stay in registers
// while it runs, and a field that held an int when the run started holds
// one to its end. What a call shows stays as the tree walk's: the call
// stack gets the same entries, the call depth the same count and limit
// (with its message), a failing call the same dump; results wrap at 32
// bits as the resolver's do.
//
// The callees and fields are found by name when the code is compiled. The
// code runs only while declarations are as they were when its names were
// last checked (Ready) and every field it or a callee uses holds an int
// (FieldsHoldInts): then every callee is itself ready, so nothing inside
// needs another check. Otherwise its caller takes the compiled statements,
// which look every name up again.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "script/syntax/statement_status.h"

class ExpressionValueHolder;
class FunctionSymbol;
class ScriptApplication;
class VariableSymbol;

namespace regcode {

struct Call;
class Function;

// An int field that register code reads or assigns: the variable, and its
// holder remembered with the scope epoch it was found in (a variable gets
// another holder only through Assign or Release, which move the epoch on),
// so most reads find it without asking the variable.
struct FieldSlot {
  VariableSymbol* variable = nullptr;
  mutable ExpressionValueHolder* holder = nullptr;
  mutable std::uint64_t epoch = 0;  // no scope epoch is 0
};

struct Expr {
  // kRegisterConstant: the binary operator op on register reg and the
  // literal value (no AND or OR), read without walking the operands: the
  // arguments of most recursive calls (n - 1).
  enum class Kind : std::uint8_t { kConstant, kRegister, kField, kUnary, kBinary, kRegisterConstant, kCall };
  Kind kind = Kind::kConstant;
  bool has_call = false;  // a call in this expression or below
  int op = 0;
  std::int32_t value = 0;
  std::uint32_t reg = 0;
  FieldSlot field;  // kField
  std::unique_ptr<Expr> left;
  std::unique_ptr<Expr> right;
  std::unique_ptr<Call> call;
};

// A call of a function that has a register form.
struct Call {
  FunctionSymbol* callee = nullptr;
  // The callee's register form, remembered at the first call: once made
  // it stays as long as the callee.
  mutable const Function* registers = nullptr;
  bool answers_int = false;  // else the callee answers nothing
  std::string name;  // as written: the call stack's entry
  std::vector<std::unique_ptr<Expr>> arguments;
};

struct Statement {
  enum class Kind : std::uint8_t { kAssign, kAssignField, kCall, kIf, kLoop, kBreak, kReturn };
  // The value of an assignment or condition in the shape of most loops'
  // counters and tests, read without walking the expression: register op
  // literal, or register op register (any operator but AND and OR, which
  // may answer their left operand). kLeaves: any other operator of that
  // kind on two registers, literals or fields (a method's count + 1).
  enum class Shape : std::uint8_t { kAny, kRegisterConstant, kRegisterRegister, kLeaves };
  // What Run does, the kind and shape in one: the commonest steps of a
  // loop each have their own.
  enum class Step : std::uint8_t {
    kAssign, kAssignShaped, kAddConstant, kAddRegister, kAssignField, kCall, kIf, kIfShaped, kBreakIf,
    kReturnIf, kLoop, kBreak, kReturn, kAssignLeaves, kAssignCall, kAssignFieldLeaves, kIfLeaves
  };
  Kind kind = Kind::kBreak;
  Shape shape = Shape::kAny;
  Step step = Step::kBreak;
  bool flat = false;  // kLoop: the body is shaped steps and exit tests alone
  int op = 0;                    // kRegister...: the operator
  std::uint32_t left = 0;        // kRegister...: the left register
  std::uint32_t right = 0;       // kRegisterRegister: the right register
  std::int32_t constant = 0;     // kRegisterConstant: the literal
  // kReturnIf: the value returned, a register, a literal or a register
  // and a literal (the end of most recursions: if (n < 2) return n;); it
  // is the value of the return in body.
  const Expr* returned = nullptr;
  std::uint32_t reg = 0;          // kAssign: the target
  FieldSlot field;  // kAssignField: the target
  // kAssign, kAssignField, kReturn (null: a return without value); kCall:
  // the call; kIf: the condition
  std::unique_ptr<Expr> value;
  std::vector<Statement> body;    // kLoop; kIf: the then part
  std::vector<Statement> other;   // kIf: the else part
};

// Sets the statement's shape and step from its kind and value; the parts
// of an if are complete.
void SetStep(Statement& statement);

// A run of register code.
struct Frame {
  ScriptApplication& app;
  std::int32_t* regs;
  bool* written;  // per register: assigned during the run; null when not kept
  std::int32_t result = 0;  // the value of a return
  bool valued = false;      // the return had a value
};

// Runs the statements with the statuses of SyntaxNode::Execute (kReturn:
// its value, if any, in frame.result).
StatementStatus Run(const std::vector<Statement>& statements, Frame& frame);

// The calls a piece of register code makes and the fields it uses, for
// the checks before it runs.
class Callees {
 public:
  // The callee's fields count as this code's own.
  void Add(const Call& call);
  void AddField(const std::string& name, VariableSymbol* field);
  // Whether every call still names its callee, every field name its field
  // and every callee other than self is ready in this state of
  // declarations; remembered until declarations change. In the scopes the
  // code runs in.
  bool Ready(ScriptApplication& app, const FunctionSymbol* self);
  // The state of declarations that Ready last answered true in.
  std::uint64_t ReadyEpoch() const { return ready_epoch_; }
  // Whether every field the code or its callees use holds an int now.
  bool FieldsHoldInts() const;

 private:
  void AddToAll(VariableSymbol* field);

  std::vector<std::pair<std::string, FunctionSymbol*>> calls_;
  std::vector<std::pair<std::string, VariableSymbol*>> fields_;  // its own
  std::vector<VariableSymbol*> all_fields_;  // its own and its callees'
  std::uint64_t ready_epoch_ = 0;
};

// A call of a script function from compiled statements straight on its
// register form, with int arguments: the call stack, depth and statuses of
// a call by name (0 failed, 1 done, 2 the value in out); -1, nothing done,
// when the form cannot run now (none, its names to be checked again in the
// function's scopes, a field without an int).
int CallWithArguments(ScriptApplication& app, const FunctionSymbol& callee, const std::string& name,
                      std::span<const std::int32_t> arguments, std::int32_t& out);

// A field whose holder holds an int: what a run of register code may
// assume of every field it uses.
bool HoldsInt(const VariableSymbol& field);

// A whole function body on registers; parameter i has register i.
class Function {
 public:
  Function(std::vector<Statement> body, std::size_t register_count, Callees callees)
      : body_(std::move(body)), register_count_(register_count), callees_(std::move(callees)) {}
  std::size_t RegisterCount() const { return register_count_; }
  bool Ready(ScriptApplication& app, const FunctionSymbol& self) { return callees_.Ready(app, &self); }
  std::uint64_t ReadyEpoch() const { return callees_.ReadyEpoch(); }
  const Callees& Uses() const { return callees_; }
  // Runs the body on registers holding the arguments; 2 with the value in
  // result, 1 when the body ended without a return or with one without a
  // value, 4 when the script was asked to stop (stop_check.h), 0 when it
  // failed.
  int Run(ScriptApplication& app, std::int32_t* regs, std::int32_t& result) const;

 private:
  std::vector<Statement> body_;
  std::size_t register_count_;
  Callees callees_;
};

}  // namespace regcode
