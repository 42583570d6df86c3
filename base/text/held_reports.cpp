/*
 * Ends the holding of reports, either by sending them on in order or by forgetting them.
 */
#include "base/text/held_reports.h"

void HeldReports::Restore() {
  if (!installed_) return;
  msg_SetCatcher(previous_);
  installed_ = false;
}

void HeldReports::Pass() {
  // Uninstalled first, or the reports below could come straight back into held_.
  Restore();
  std::vector<std::pair<std::string, int>> held = std::move(held_);
  held_.clear();
  for (const auto& [text, level] : held) msg_Report(text, level);
}

void HeldReports::Drop() {
  Restore();
  held_.clear();
}
