// Collects reports and result lines while a test runs.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "base/text/message.h"

// Gathers reports with their levels, and output lines apart from them, so that a test can compare
// both after running commands.
struct ReportCapture : ReportCatcher {
  struct Report {
    std::string text;
    int level;
  };
  struct Lines : ReportCatcher {
    std::vector<std::string> lines;
    void Catch(std::string_view text, int) override { lines.emplace_back(text); }
  };

  ReportCapture() : reports_scope_(this), output_scope_(&output) {}
  void Catch(std::string_view text, int level) override { reports.push_back({std::string(text), level}); }

  std::string Joined() const {
    std::string all;
    for (const Report& r : reports) all += r.text + "\n";
    return all;
  }

  std::vector<Report> reports;
  Lines output;

 private:
  // The scopes stand after the vectors they fill, so they are made last and destroyed first.
  CatcherScope reports_scope_;
  OutputCatcherScope output_scope_;
};
