// QuietScope: swallows every report and every result line for the time of
// its scope, for the natives that open a document or check a name quietly
// (the script asks a question and wants the answer, not the messages).
#pragma once

#include "base/text/message.h"

class QuietScope {
 public:
  QuietScope() : reports_(&silence_), lines_(&silence_) {}
  QuietScope(const QuietScope&) = delete;
  QuietScope& operator=(const QuietScope&) = delete;

 private:
  class Silence final : public ReportCatcher {
   public:
    void Catch(std::string_view, int) override {}
  };

  Silence silence_;
  CatcherScope reports_;
  OutputCatcherScope lines_;
};
