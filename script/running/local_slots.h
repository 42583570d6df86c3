// The local variables of a compiled function body, by slot.
//
// A compiled body (compiled_body.h) resolves each plain name that denotes a
// parameter or a local variable of the function to a slot number once, when
// it is compiled. At run time every call has a frame of slots; the slot of
// a local points at the variable's symbol, which still lives in its scope
// as before (the statements run by the tree walk look it up there). The
// expression nodes of such names carry the slot tag in their first binding
// word and the slot number in the second, so the resolver reads the value
// through the frame instead of searching the scopes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "script/values/scalar_values.h"
#include "script/running/scope.h"
#include "script/running/symbol.h"

struct LocalSlot {
  VariableSymbol* symbol = nullptr;
  // The symbol's holder when it holds an expression value, remembered with
  // the scope epoch it was read in (a holder is replaced only through
  // Assign, which moves the epoch on).
  ExpressionValueHolder* holder = nullptr;
  std::uint64_t epoch = 0;
};

// The first binding word of a name node resolved to a local slot. The
// address of a static: no scope epoch ever takes that value.
inline void* LocalSlotTag() {
  static char tag = 0;
  return &tag;
}

// The expression holder of the slot's variable; null when the slot holds
// no variable (yet) or its value is not an expression value.
inline ExpressionValueHolder* LocalSlotHolder(LocalSlot& slot) {
  if (slot.epoch == ScopeEpoch()) return slot.holder;
  slot.holder = slot.symbol != nullptr ? AsExpressionHolder(slot.symbol->Holder()) : nullptr;
  slot.epoch = ScopeEpoch();
  return slot.holder;
}

// The slots of every compiled call in progress, one frame above the other.
class LocalFrames {
 public:
  LocalSlot& Slot(std::size_t index) { return frame_[index]; }
  // Starts a frame of count empty slots; answers what Leave needs.
  std::size_t Enter(std::size_t count) {
    std::size_t previous = base_;
    base_ = slots_.size();
    slots_.resize(base_ + count);
    frame_ = slots_.data() + base_;
    return previous;
  }
  void Leave(std::size_t previous) {
    slots_.resize(base_);
    base_ = previous;
    frame_ = slots_.data() + base_;
  }

 private:
  std::vector<LocalSlot> slots_;
  std::size_t base_ = 0;
  LocalSlot* frame_ = nullptr;  // the current frame's first slot
};
