#include "programs/kivrasto/console_main.h"

#include <memory>
#include <string>
#include <vector>

#include "base/sys/sys_path.h"
#include "base/text/message.h"
#include "base/text/wide_trie.h"
#include "objects/model/directory_services.h"
#include "objects/session/kv_database_binding.h"
#include "objects/session/program_setup.h"
#include "script/host/argument_list.h"
#include "script/console/console_application.h"
#include "script/console/console_input.h"

namespace {

// Reports that reach no catcher (before StartUp, and compile messages) are
// printed in the console's encoding.
int PrintNative(std::string_view text, int level) { return msg_PrintStderr(sys_ToNativeText(text), level); }

}  // namespace

int ConsoleMain(int argc, char** argv) {
  InstallScriptProgramParts();
  EngineDirectoryServices directory_services;
  DirectoryServicesScope directories(&directory_services);
  ReportSinkScope native_reports(PrintNative);
  // The program's two tries, kept for its whole run (nothing here fills
  // them; the window toolkit's programs do).
  WideTrie first_trie(2);
  WideTrie second_trie(2);
  int flag = 1;
  KVDatabaseBinding::OpenSession(flag);
  if (flag != 0) return 1;
  std::vector<std::string> words;
  for (int i = 1; i < argc; ++i) words.push_back(sys_FromNative(argv[i]));
  std::string line = util_JoinArguments(words);
  int result = 0;
  {
    ConsoleApplication application(std::make_unique<KVDatabaseBinding>());
    result = ConsoleRunLoop(application, line);
    KVDatabaseBinding::CloseSession(flag);
  }
  if (console_CheckOutput("kivrasto") != 0) return 1;
  return result != 0 || flag != 0 ? 1 : 0;
}
