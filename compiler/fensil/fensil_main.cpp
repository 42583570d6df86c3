// The program fensil: every message of the run on standard error, the
// temporary files of the run removed at its end, exit code 0 or 1. SIGINT,
// SIGTERM and SIGHUP end a run through its failure path (a download stops,
// its partial copy and locks go) with exit code 1.
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "base/doc/web_source.h"
#include "base/names/temp_file.h"
#include "base/sys/proc/sys_interrupt.h"
#include "base/sys/sys_path.h"
#include "base/text/message.h"
#include "compiler/fensil/fensil_driver.h"

namespace {

// Prints each message that passes the level mask, the information texts
// too, on standard error, in the console's encoding.
class StderrCatcher : public ReportCatcher {
 public:
  void Catch(std::string_view text, int) override {
    std::string native = sys_ToNativeText(text);
    std::fwrite(native.data(), 1, native.size(), stderr);
    std::fputc('\n', stderr);
  }
};

}  // namespace

int fensil_entry(const std::vector<std::string>& arguments) {
  // Outermost, so that the run's temporary files are removed before a
  // signal can end the process in the default way again.
  InterruptScope interrupts;
  FileCollector collector;
  FileCollectorScope collecting(&collector);
  StderrCatcher catcher;
  CatcherScope catching(&catcher);
  // A web document named again in the run (its canonical name, the mount
  // levels) is not asked for again.
  WebRunScope once;
  int rc = fensil_main(arguments);
  interrupts.EndIfInterrupted();
  return rc == 0 ? 0 : 1;
}

int main(int argc, char** argv) {
  sys_IgnoreFileSizeSignal();
  // The arguments come in the locale's encoding: names outside ASCII are
  // taken into the system's form (whose escapes may hold zero bytes), so
  // that they name the same files again.
  std::vector<std::string> arguments;
  for (int i = 1; i < argc; ++i) arguments.push_back(sys_FromNative(argv[i]));
  return fensil_entry(arguments);
}
