// Text arguments of a script member or built-in off the value stack.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "script/values/value_stack.h"

// Pops n texts; the last argument is on top, out holds them in argument
// order. 0 when one is missing or not a text.
inline int obj_PopTexts(ValueStack& stack, std::size_t n, std::vector<std::string>& out) {
  out.assign(n, std::string());
  for (std::size_t i = n; i > 0; --i) {
    if (vstack_PopString(stack, out[i - 1]) == 0) return 0;
  }
  return 1;
}
