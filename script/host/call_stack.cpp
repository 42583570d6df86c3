/*
 * Turns a call stack into error reports, working from the list of names that Names() builds.
 */
#include "script/host/call_stack.h"

#include "base/text/message.h"

void CallStackDump(CallStack& stack) {
  msg_Report("---------------- Execution error. ----------------", MSG_ERROR);
  for (const std::string& name : stack.Names()) msg_Report(name, MSG_ERROR);
  msg_Report(std::string(50, '-'), MSG_ERROR);
  stack.Clear();
}
