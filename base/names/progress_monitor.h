// The process-wide progress monitor that long reads and writes consult.
//
// Document streams ask `KeepGoing` every 500 lines; a monitor that answers 0
// stops the read or write after the current line. The default monitor always
// goes on. Installing a monitor does not transfer ownership.
#pragma once

#include <string_view>

class ProgressMonitor {
 public:
  virtual ~ProgressMonitor() = default;
  virtual int KeepGoing() { return 1; }
  virtual void ShowStatus(std::string_view text) { (void)text; }
};

// The monitor in use; never null.
ProgressMonitor& progress_Monitor();
// Installs a monitor (null puts the default back); answers the previous one.
ProgressMonitor* progress_Install(ProgressMonitor* monitor);
// Lines between two questions to the monitor.
inline constexpr int kProgressLines = 500;

// Installs a monitor for the life of the scope.
class ProgressMonitorScope {
 public:
  explicit ProgressMonitorScope(ProgressMonitor* monitor) : previous_(progress_Install(monitor)) {}
  ~ProgressMonitorScope() { progress_Install(previous_); }
  ProgressMonitorScope(const ProgressMonitorScope&) = delete;
  ProgressMonitorScope& operator=(const ProgressMonitorScope&) = delete;

 private:
  ProgressMonitor* previous_;
};
