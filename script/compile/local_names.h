// The local names of a function body while it is compiled: its parameters
// and the variables of each block, with the frame slot each one has.
//
// Names resolve as the scopes will at run time: the parameters, then each
// block's variables from their declaration to the block's end, a later
// declaration hiding an earlier one. A name not found here is left to the
// scopes (class members, globals, functions, built-ins).
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "base/expr/expr_node.h"
#include "script/lexing/type_code.h"
#include "script/syntax/parameter_decl.h"

namespace bodycompile {

class LocalNames {
 public:
  struct Local {
    std::string name;
    std::size_t slot;
    ::TypeCode type;
  };

  // Parameter i has slot i.
  explicit LocalNames(const ParameterList& parameters);

  // The innermost local of that name; null for none.
  const Local* Find(std::string_view name) const;
  // A new local in the next free slot, visible until the block that
  // declares it ends; answers its slot.
  std::size_t Declare(const std::string& name, ::TypeCode type);
  // Slots used so far: the parameters and every local declared.
  std::size_t SlotCount() const { return slot_count_; }

  // A block's start; Close(mark) at its end hides what it declared (their
  // slots stay taken).
  std::size_t Open() const { return visible_.size(); }
  void Close(std::size_t mark) { visible_.resize(mark); }

  // Marks every plain name of the expression that denotes a local with its
  // slot (local_slots.h).
  void Tag(ExprNode* node) const;

 private:
  std::vector<Local> visible_;  // innermost last
  std::size_t slot_count_;
};

}  // namespace bodycompile
