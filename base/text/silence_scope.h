// SilenceScope: swallows what is reported for the time of its scope (the
// reports, the result lines, or both) and puts the catchers that were
// installed back when it ends.
#pragma once

#include "base/text/message.h"

// Swallows what is reported for the time of its scope: the reports, the
// result lines, or both. For calls whose own messages are not the caller's
// answer (a missing file that is an ordinary answer at that layer, lines
// read again that were reported once already).
// Whether a SilenceScope swallows the reports now, or the level mask holds
// back those of `level`: a report made now is seen by nobody.
bool msg_ReportsSwallowed(int level);

class SilenceScope {
 public:
  enum class What { kReports, kLines, kReportsAndLines };
  explicit SilenceScope(What what = What::kReports);
  ~SilenceScope();
  SilenceScope(const SilenceScope&) = delete;
  SilenceScope& operator=(const SilenceScope&) = delete;

 private:
  What what_;
  ReportCatcher* previous_reports_ = nullptr;
  ReportCatcher* previous_lines_ = nullptr;
};
