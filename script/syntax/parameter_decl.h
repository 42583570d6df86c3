// One parameter of a script function: its name (empty when the declaration
// leaves it out) and a holder of its declared type, which the declaration
// owns and which serves the checks of argument types.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "script/values/value_holder.h"

struct ParameterDecl {
  std::string name;
  std::unique_ptr<ValueHolder> type;

  ::TypeCode Type() const { return type != nullptr ? type->TypeCode() : 0; }
};

using ParameterList = std::vector<ParameterDecl>;
