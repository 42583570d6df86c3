/*
 * Calls five installers, the interpreter's first, and then sets the default for KIVRASTO_ROOT; it
 * returns nothing, so callers learn of no failure here.
 */
#include "objects/session/program_setup.h"

#include "base/sys/env/default_root.h"
#include "objects/dispatch/object_values.h"
#include "script/builtins/console_builtins.h"
#include "script/builtins/general_builtins.h"
#include "script/builtins/ui_builtins.h"
#include "script/compile/body_compiler.h"

void InstallScriptProgramParts() {
  InstallScriptInterpreter();
  InstallObjectModelValues();
  InstallGeneralBuiltins();
  InstallUiBuiltins();
  InstallConsoleBuiltins();
  env_SetDefaultRoot("KIVRASTO_ROOT");
}
