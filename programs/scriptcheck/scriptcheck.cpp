// scriptcheck: checks svx scripts without running them.
#include <string>
#include <vector>

#include "base/sys/proc/sys_interrupt.h"
#include "base/sys/sys_path.h"
#include "base/text/message.h"
#include "checker/script_check.h"
#include "base/sys/env/default_root.h"
#include "script/host/argument_list.h"

namespace {

// Compile messages are printed in the console's encoding.
int PrintNative(std::string_view text, int level) { return msg_PrintStderr(sys_ToNativeText(text), level); }

}  // namespace

int main(int argc, char** argv) {
  sys_IgnoreFileSizeSignal();
  env_SetDefaultRoot("KIVRASTO_ROOT");
  ReportSinkScope native_reports(PrintNative);
  std::vector<std::string> words;
  for (int i = 1; i < argc; ++i) words.push_back(sys_FromNative(argv[i]));
  // A script that is missing or does not compile is a failed check: the
  // exit code says so to callers such as build scripts.
  return scriptcheck_main(util_JoinArguments(words)) == 0 ? 0 : 1;
}
