// ResultLineCollector: catches the result lines a command prints, for the
// queries that read them (show filespec). It installs itself as the
// result-line catcher for its lifetime and puts the previous one back, so
// the database session is the catcher again after every query.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "base/text/message.h"

class ResultLineCollector final : public ReportCatcher {
 public:
  ResultLineCollector() : scope_(this) {}
  // Non-empty lines are kept; the level is not looked at.
  void Catch(std::string_view text, int level) override;
  const std::vector<std::string>& Lines() const { return lines_; }

 private:
  std::vector<std::string> lines_;
  OutputCatcherScope scope_;
};
