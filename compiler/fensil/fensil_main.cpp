// The program fensil: every message of the run on standard error, the
// temporary files of the run removed at its end, exit code 0 or 1. SIGINT,
// SIGTERM and SIGHUP end a run through its failure path (a download stops,
// its partial copy and locks go) with exit code 1.
#include <cstdio>

#include "base/sys/sys_interrupt.h"
#include "base/names/temp_file.h"
#include "base/sys/sys_interrupt.h"
#include "base/text/message.h"
#include "compiler/fensil/fensil_driver.h"

namespace {

// Prints each message that passes the level mask, the information texts
// too, on standard error.
class StderrCatcher : public ReportCatcher {
 public:
  void Catch(std::string_view text, int) override {
    std::fwrite(text.data(), 1, text.size(), stderr);
    std::fputc('\n', stderr);
  }
};

}  // namespace

int fensil_entry(int argc, const char* const* argv) {
  FileCollector collector;
  FileCollectorScope collecting(&collector);
  StderrCatcher catcher;
  CatcherScope catching(&catcher);
  InterruptScope interrupts;
  int rc = fensil_main(argc, argv);
  interrupts.EndIfInterrupted();
  return rc == 0 ? 0 : 1;
}

int main(int argc, char** argv) {
  sys_IgnoreFileSizeSignal();
  return fensil_entry(argc, argv);
}
