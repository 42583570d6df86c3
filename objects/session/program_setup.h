// What every script program of the system (the console program, the
// graphical client) puts in place before its application runs: the
// interpreter, the object model's values, the general, UI and console
// built-ins, and the default of the root variable KIVRASTO_ROOT.
#pragma once

void InstallScriptProgramParts();
