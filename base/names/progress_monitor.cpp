/*
 * Keeps one process-wide pointer to the monitor in use, starting at a static default; an install
 * swaps it and returns the old one.
 */
#include "base/names/progress_monitor.h"

namespace {

ProgressMonitor& DefaultMonitor() {
  static ProgressMonitor monitor;
  return monitor;
}

ProgressMonitor*& Cell() {
  static ProgressMonitor* cell = &DefaultMonitor();
  return cell;
}

}  // namespace

ProgressMonitor& progress_Monitor() { return *Cell(); }

ProgressMonitor* progress_Install(ProgressMonitor* monitor) {
  ProgressMonitor* previous = Cell();
  Cell() = monitor ? monitor : &DefaultMonitor();
  return previous;
}
