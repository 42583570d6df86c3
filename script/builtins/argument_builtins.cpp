/*
 * Answers a script's questions about the command line by moving values between the application's
 * value stack and its argument list. ArgIsPattern runs the match, and ArgExists and ArgGet look
 * names up in what it left, so a script calls it first. A failed pop ends the call with 0 before
 * the argument list is touched.
 */
#include "script/builtins/argument_builtins.h"

#include <string>

#include "script/running/script_application.h"

int builtin_ArgExists(ScriptApplication& application) {
  std::string name;
  if (!vstack_PopString(application.GetValueStack(), name)) return 0;
  return vstack_PushInt(application.GetValueStack(), application.GetArgumentList().HasMatched(name));
}

int builtin_ArgGet(ScriptApplication& application) {
  std::string name;
  if (!vstack_PopString(application.GetValueStack(), name)) return 0;
  return vstack_PushString(application.GetValueStack(), application.GetArgumentList().GetMatched(name));
}

int builtin_ArgGetArgv(ScriptApplication& application) {
  return vstack_PushString(application.GetValueStack(), application.GetArgumentList().ToText(false));
}

int builtin_ArgIsPattern(ScriptApplication& application) {
  std::string pattern;
  if (!vstack_PopString(application.GetValueStack(), pattern)) return 0;
  return vstack_PushInt(application.GetValueStack(), application.GetArgumentList().MatchPattern(pattern));
}

int builtin_ArgMarkError(ScriptApplication& application) {
  return vstack_PushString(application.GetValueStack(), application.GetArgumentList().ToText(true));
}
