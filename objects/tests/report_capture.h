// Catches every report while it lives, as "<level>:<text>" lines.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "base/text/message.h"

class Reports : public ReportCatcher {
 public:
  Reports() : scope_(this) {}
  void Catch(std::string_view text, int level) override {
    lines.push_back(std::to_string(level) + ":" + std::string(text));
  }
  std::vector<std::string> lines;

 private:
  CatcherScope scope_;
};
