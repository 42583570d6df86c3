#include "checker/script_check.h"

#include <algorithm>
#include <memory>
#include <string>

#include "base/sys/file_tests.h"
#include "base/text/message.h"
#include "objects/session/kv_database_binding.h"
#include "objects/dispatch/object_values.h"
#include "script/console/console_application.h"
#include "script/builtins/console_builtins.h"
#include "script/builtins/general_builtins.h"
#include "script/compile/body_compiler.h"
#include "script/builtins/ui_builtins.h"

int scriptcheck_main(std::string_view command_line) {
  InstallScriptInterpreter();
  InstallObjectModelValues();
  // The console program's built-ins: its scripts are checked against
  // exactly the names it runs them with.
  InstallGeneralBuiltins();
  InstallUiBuiltins();
  InstallConsoleBuiltins();
  // The database binding is only what KVDatabase names resolve to: no
  // session is opened, so nothing under the root is read or written.
  ConsoleApplication application(std::make_unique<KVDatabaseBinding>());
  std::string rest;
  if (application.ParseProgramArguments(command_line, rest) != 0) return -1;
  // Without a script there is nothing to check: say how the program is
  // called instead of a compiler message about a file without a name.
  const ArgumentList& arguments = application.GetArgumentList();
  constexpr std::string_view kUsage = "usage: scriptcheck <script> [-xuser=<script>] [-xsemcheck]";
  if (rest.find_first_not_of(' ') == std::string::npos && !arguments.HasOption("xprogram") &&
      !arguments.HasOption("xsvx")) {
    msg_PrintStderr(kUsage, MSG_ERROR);
    return -1;
  }
  // A mistyped option is left among the words that name the script: taken
  // for a file name, it would be reported as a file that is not there.
  for (std::size_t start = rest.find_first_not_of(' '); start != std::string::npos;
       start = rest.find_first_not_of(' ', start)) {
    const std::size_t end = std::min(rest.find(' ', start), rest.size());
    const std::string word = rest.substr(start, end - start);
    if (word[0] == '-' && !rafcc_Exists(word)) {
      msg_PrintStderr("scriptcheck: unknown option: " + word, MSG_ERROR);
      msg_PrintStderr(kUsage, MSG_ERROR);
      return -1;
    }
    start = end;
  }
  // Strict checking always: xsemcheck is accepted and changes nothing.
  int status = application.Initialize(1);
  // Without xprogram or xsvx the words that are not options name the
  // start script, so that "scriptcheck m.svx -xuser=u.svx" checks m.svx.
  if (status == 0) status = application.LoadScripts(rest, "");
  application.Cleanup();
  return status == 0 ? 0 : -1;
}
