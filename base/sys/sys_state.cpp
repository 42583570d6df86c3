/*
 * Keeps one SysState, made on first use and reset in place.
 */
#include "base/sys/sys_state.h"

#include "base/sys/open_record.h"

SysState& sys_State() {
  static SysState state;
  return state;
}

void sys_ResetForTests() {
  sys_State() = SysState();
  sys_OpenRecordDrop();
}
