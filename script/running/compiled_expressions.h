// The expressions of a compiled function body (compiled_body.h): integer
// expressions computed on unboxed integers, text expressions on texts, and
// calls of script functions, built-ins and members of locals.
//
// They are made of literals, locals (frame slots), the operators the
// resolver computes itself (integer arithmetic and comparisons, text
// concatenation and equality) and calls; the results are the resolver's
// for the same tree.
//
// Without a call inside, evaluating one has no effect: when it meets a value
// of a kind it does not expect, the statement runs by the tree walk from
// its start instead. With a call inside, the compiler has made sure that
// every local in it has the declared type its place needs, so the only way
// to fail is the resolver's own (a null value, a failing call): the
// statement then fails as the tree walk's would, having evaluated the same
// operands and made the same calls.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "base/expr/expr_node.h"
#include "script/running/local_slots.h"
#include "script/running/script_resolver.h"

class BuiltinFunction;
class FunctionSymbol;
class ScriptApplication;
class Symbol;
struct IntCode;
struct TextCode;

// One argument of a call: a bare local (its value as it is, whatever its
// type), or an integer or text expression.
struct ArgumentCode {
  bool is_local = false;
  std::size_t slot = 0;
  std::unique_ptr<IntCode> integer;
  std::unique_ptr<TextCode> text;
};

// A call by name. callee: the function or built-in the name resolved to
// when the body was compiled (the call sites recheck it when declarations
// change); null for a member of a local, called on the slot's variable.
struct CallCode {
  Symbol* callee = nullptr;
  // The callee when it is a built-in of at most kMaxUnboxed arguments none
  // of which has a call inside: it may run on unboxed values.
  // Also set when arguments hold calls but none is a local: the arguments
  // are then evaluated once, and pushed from their values should the
  // built-in not take them unboxed.
  BuiltinFunction* unboxed = nullptr;
  bool calls_inside = false;  // an argument holds a call
  static constexpr std::size_t kMaxUnboxed = 6;
  // The callee when it is a script function of at most kMaxUnboxed
  // arguments none of which has a call inside: it may run on its register
  // form (register_code.h) without a value stack or scope.
  FunctionSymbol* function = nullptr;
  std::size_t slot = 0;
  std::string member;
  std::string name;    // as written
  std::string called;  // its last part
  std::vector<ArgumentCode> arguments;
};

// A plain name that is no local of the body: a variable of the class, of an
// enclosing one or of the program. Such a name resolves to the same symbol
// as long as declarations stay as they are (DeclarationEpoch), so the
// symbol is remembered with the epoch it was found in.
struct FieldCode {
  std::string name;
  mutable Symbol* symbol = nullptr;
  mutable std::uint64_t epoch = 0;  // no declaration epoch is 0
};

// The symbol the name denotes now; null when there is none.
Symbol* fieldcode_Symbol(const FieldCode& code, ScriptApplication& app);
// The int the name's variable or constant holds; false when it holds none.
bool fieldcode_ReadInt(const FieldCode& code, ScriptApplication& app, std::int32_t& out);

struct IntCode {
  // kField: a name that is no local (FieldCode); only in expressions
  // without calls, so a value of another kind there sends the statement to
  // the tree walk.
  enum class Kind { kConstant, kLocal, kUnary, kBinary, kCall, kTextCompare, kField };
  Kind kind = Kind::kConstant;
  int op = 0;
  std::int32_t value = 0;
  std::size_t slot = 0;
  bool has_call = false;  // a call in this code or below
  std::unique_ptr<IntCode> left;
  std::unique_ptr<IntCode> right;
  std::unique_ptr<CallCode> call;
  std::unique_ptr<TextCode> text_left;  // kTextCompare
  std::unique_ptr<TextCode> text_right;
  std::unique_ptr<FieldCode> field;  // kField
};

struct TextCode {
  enum class Kind { kLiteral, kLocal, kConcat, kCall };
  Kind kind = Kind::kLiteral;
  std::string text;
  std::size_t slot = 0;
  bool has_call = false;
  std::unique_ptr<TextCode> left;
  std::unique_ptr<TextCode> right;
  std::unique_ptr<CallCode> call;
};

// false when the value is not of the expected kind or, with a call inside,
// the evaluation failed.
bool intcode_Eval(const IntCode& code, ScriptApplication& app, LocalFrames& frames, std::int32_t& out);
// intcode_Eval of a kBinary code.
bool intcode_EvalBinary(const IntCode& code, ScriptApplication& app, LocalFrames& frames, std::int32_t& out);

namespace compiled_detail {

inline bool ReadLocal(LocalFrames& frames, std::size_t slot, std::int32_t& out) {
  ExpressionValueHolder* holder = LocalSlotHolder(frames.Slot(slot));
  if (holder == nullptr) return false;
  const auto& scalar = holder->Scalar();
  if (!scalar.has_value() || scalar->kind != ScalarValue::Kind::kInt) return false;
  out = scalar->integer;
  return true;
}

}  // namespace compiled_detail

// intcode_Eval with the statements' commonest shapes in line: a local, and
// an operator on a local and a literal or another local (a loop's counter
// and condition).
inline bool intcode_EvalInline(const IntCode& code, ScriptApplication& app, LocalFrames& frames,
                               std::int32_t& out) {
  if (code.kind == IntCode::Kind::kLocal) return compiled_detail::ReadLocal(frames, code.slot, out);
  if (code.kind != IntCode::Kind::kBinary || code.left->kind != IntCode::Kind::kLocal ||
      code.right->kind == IntCode::Kind::kBinary || code.right->kind == IntCode::Kind::kUnary ||
      code.right->kind == IntCode::Kind::kCall || code.right->kind == IntCode::Kind::kTextCompare ||
      code.right->kind == IntCode::Kind::kField || code.op == OP_AND || code.op == OP_OR) {
    // AND and OR look at the left operand alone first.
    return intcode_Eval(code, app, frames, out);
  }
  std::int32_t l = 0;
  std::int32_t r = code.right->value;
  if (!compiled_detail::ReadLocal(frames, code.left->slot, l)) return false;
  if (code.right->kind == IntCode::Kind::kLocal && !compiled_detail::ReadLocal(frames, code.right->slot, r)) {
    return false;
  }
  return IntegerOperation(code.op, l, r, out);
}
bool textcode_Eval(const TextCode& code, ScriptApplication& app, LocalFrames& frames, std::string& out);
// Runs the call as the resolver runs a call by name: the status of the call
// (2: its value on the value stack), 0 when an argument failed.
int callcode_Run(const CallCode& code, ScriptApplication& app, LocalFrames& frames);
// The call with its value taken off the stack into result: the status, 2
// only when the value is of the kind wanted.
int callcode_RunToScalar(const CallCode& code, ScriptApplication& app, LocalFrames& frames,
                         ScalarValue::Kind kind, ScalarValue& result);
// The call of code.function on its register form with int arguments: 2
// with the value in out, 1 done without a value, 0 failed; -1, nothing
// done, when the form or the arguments do not allow it.
int callcode_RunOnRegisters(const CallCode& code, ScriptApplication& app, LocalFrames& frames, std::int32_t& out);
// The text held by a local, read in place; null when it holds none.
const std::string* LocalText(LocalFrames& frames, std::size_t slot);
