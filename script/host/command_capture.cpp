#include "script/host/command_capture.h"

#include "base/sys/cmd_runner.h"

namespace {

class LineCollector : public LineConsumer {
 public:
  int Take(std::string_view line) override {
    lines.emplace_back(line);
    return 0;
  }
  std::vector<std::string> lines;
};

}  // namespace

int CommandCapture::Run(std::string_view command, std::vector<std::string>& out) {
  out.clear();
  LineCollector collector;
  int status = cmd_Runner().RunCaptured(command, collector);
  if (status == 0) out = std::move(collector.lines);
  return status;
}
