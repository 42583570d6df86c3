// The integer expressions of a compiled function body (compiled_body.h),
// computed on unboxed integers.
//
// An IntCode is made of integer literals, locals (frame slots), the integer
// operators the resolver computes itself, and calls of script functions
// that answer an int. The results are the resolver's for the same tree.
//
// Without a call inside, evaluating an IntCode has no effect: when it meets
// a value that is not an integer, the statement runs by the tree walk from
// its start instead. With a call inside, the compiler has made sure that
// every local in it is an int, so the only way to fail is the resolver's
// own (a null value, a failing call): the statement then fails as the tree
// walk's would, having evaluated the same operands and made the same calls.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "script/local_slots.h"

class FunctionSymbol;
class ScriptApplication;

struct IntCode {
  enum class Kind { kConstant, kLocal, kUnary, kBinary, kCall };
  Kind kind = Kind::kConstant;
  int op = 0;
  std::int32_t value = 0;
  std::size_t slot = 0;
  bool has_call = false;  // a call in this code or below
  std::unique_ptr<IntCode> left;
  std::unique_ptr<IntCode> right;
  // kCall: the function a plain name resolved to when the body was
  // compiled (the call sites recheck it when declarations change), the
  // name as written, and the arguments.
  FunctionSymbol* callee = nullptr;
  std::string name;
  std::vector<std::unique_ptr<IntCode>> arguments;
};

// false when the value is not an integer or, with a call inside, the
// evaluation failed.
bool intcode_Eval(const IntCode& code, ScriptApplication& app, LocalFrames& frames, std::int32_t& out);
