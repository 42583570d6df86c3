/*
 * One state object, built on first call, serves every caller.
 */
#include "toolkit/windows/tk_state.h"

ToolkitState& tk_State() {
  static ToolkitState state;
  return state;
}
