// The built-ins that read the argument list of the current command line:
// ArgExists, ArgGet, ArgGetArgv, ArgIsPattern and ArgMarkError. Each pops
// its arguments from the application's value stack and pushes its result;
// answers the call status (0 failure, 2 a value pushed). The registration
// of built-in functions wraps them.
#pragma once

class ScriptApplication;

// String name -> int: 1 when the last ArgIsPattern matched the name.
int builtin_ArgExists(ScriptApplication& application);
// String name -> String: the value the last ArgIsPattern matched for it.
int builtin_ArgGet(ScriptApplication& application);
// -> String: the words of the command line joined by single blanks.
int builtin_ArgGetArgv(ScriptApplication& application);
// String pattern -> int: 1 when the command line matches the pattern.
int builtin_ArgIsPattern(ScriptApplication& application);
// -> String: the words with "??" before the word the last match failed at.
int builtin_ArgMarkError(ScriptApplication& application);
