// Room script/builtins: the built-in functions scripts call (ArgGet, Crypt, Menu,
// ...) and their registration with the interpreter.
//
// The general built-in functions every script program shares: texts and
// numbers (Char, Str, StrLen, StringToInt, the String*Ix family,
// StringReplace, StringToChars, UnPackTab, IsEqual, AutoRevision), the
// environment (Date, Time, UserId, EUserId, GetEnv, Home, OS, file names),
// the settings, Crypt and DeCrypt, and the hooks into the application
// (GlobalRefresh, ForkApp, System, ...). The console program adds its own
// few; the argument-list readers live with the argument list.
#pragma once

// Installs their makers in the built-in registry; a maker installed before
// under the same name is replaced.
void InstallGeneralBuiltins();
