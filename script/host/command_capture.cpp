/*
 * Runs a command through the installed runner if there is one, otherwise through cmd_Runner(), and
 * hands back lines only on status 0.
 */
#include "script/host/command_capture.h"

#include "base/sys/proc/cmd_runner.h"

namespace {

class LineCollector : public LineConsumer {
 public:
  int Take(std::string_view line) override {
    lines.emplace_back(line);
    return 0;
  }
  std::vector<std::string> lines;
};

CaptureRunner& RunnerSlot() {
  static CaptureRunner runner = nullptr;
  return runner;
}

}  // namespace

CaptureRunner cmd_SetCaptureRunner(CaptureRunner runner) {
  CaptureRunner previous = RunnerSlot();
  RunnerSlot() = runner;
  return previous;
}

int CommandCapture::Run(std::string_view command, std::vector<std::string>& out) {
  out.clear();
  if (CaptureRunner runner = RunnerSlot()) {
    // Collected apart from out, so lines that a failing runner has already added never reach the
    // caller.
    std::vector<std::string> lines;
    int status = runner(command, lines);
    if (status == 0) out = std::move(lines);
    return status;
  }
  LineCollector collector;
  int status = cmd_Runner().RunCaptured(command, collector);
  if (status == 0) out = std::move(collector.lines);
  return status;
}
