#include "base/sys/sys_state.h"

SysState& sys_State() {
  static SysState state;
  return state;
}

void sys_ResetForTests() { sys_State() = SysState(); }
