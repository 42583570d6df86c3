/*
 * Installs a catcher that discards what it is handed, and puts the former catchers back when the
 * scope ends.
 */
#include "base/text/silence_scope.h"

namespace {

class Silence final : public ReportCatcher {
 public:
  void Catch(std::string_view, int) override {}
};

// One instance serves every scope, so msg_ReportsSwallowed can recognise it by its address.
ReportCatcher* SilentCatcher() {
  static Silence silence;
  return &silence;
}

}  // namespace

bool msg_ReportsSwallowed(int level) {
  // Reads the current catcher by swapping it out and straight back in.
  ReportCatcher* const catcher = msg_SetCatcher(nullptr);
  msg_SetCatcher(catcher);
  return catcher == SilentCatcher() || (msg_LevelMask() & level) == 0;
}

SilenceScope::SilenceScope(What what) : what_(what) {
  if (what_ != What::kLines) previous_reports_ = msg_SetCatcher(SilentCatcher());
  if (what_ != What::kReports) previous_lines_ = msg_SetOutputCatcher(SilentCatcher());
}

SilenceScope::~SilenceScope() {
  if (what_ != What::kReports) msg_SetOutputCatcher(previous_lines_);
  if (what_ != What::kLines) msg_SetCatcher(previous_reports_);
}
