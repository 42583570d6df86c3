// The headless backend: no screen, a virtual clock and scripted input. It
// is what tests run on.
//
// Screen 1024 x 768 at 96 dpi. Time starts at 1000 ms and moves only in a
// wait: WaitUntil runs the next scripted step once its delay has passed (a
// step's delay counts from when the one before it ran, or from when it was
// queued into an empty script), else moves the clock to `until`. A wait
// with no step and no time limit can never end: the backend reports
// "modal loop waiting with no input: <class> <title>" through its failure
// report and answers kFailed, at once: never a hang, never a real sleep.
//
// The failure report defaults to writing the text to stderr and aborting
// the process (the test fails there and then); tests that expect a failure
// install their own report.
#pragma once

#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "platform/base/backend.h"

namespace pw {

class HeadlessBackend final : public Backend {
 public:
  HeadlessBackend();

  Clock& GetClock() override { return clock_; }
  SIZE ScreenSize() override { return SIZE{1024, 768}; }
  int Dpi() override { return 96; }
  void PlaceSurface(HWND top, const RECT& screen, bool shown) override;
  void DropSurface(HWND top) override;
  void Present(HWND top, const Surface& surface, const RECT& changed) override;
  void SetCursor(int cursorId) override { cursorId_ = cursorId; }
  WaitResult WaitUntil(std::int64_t until, const std::string& waitingFor) override;

  VirtualClock& GetVirtualClock() { return clock_; }
  // A step runs inside a wait, delayMs after the step before it.
  void QueueStep(std::int64_t delayMs, std::function<void()> step);
  size_t StepsLeft() const { return steps_.size(); }
  void SetFailureReport(std::function<void(const std::string&)> report) { report_ = std::move(report); }
  void ReportFailure(const std::string& text);
  int CursorShown() const { return cursorId_; }
  // Boxes and choosers show as windows driven by the scripted input
  // instead of asking the answers (see BoxesShowAsWindows).
  void SetShowBoxes(bool on) { showBoxes_ = on; }
  bool ShowsBoxes() const { return showBoxes_; }
  int PresentCount() const { return static_cast<int>(presented_.size()); }
  // The rectangles presented so far, in order.
  const std::vector<RECT>& Presented() const { return presented_; }

 private:
  struct Step {
    std::int64_t delay = 0;
    std::int64_t due = -1;  // set when it becomes the next step
    std::function<void()> run;
  };
  VirtualClock clock_;
  std::deque<Step> steps_;
  std::function<void(const std::string&)> report_;
  int cursorId_ = 0;
  std::vector<RECT> presented_;
  bool showBoxes_ = false;
};

// Resets the layer onto a fresh headless backend with scripted answers
// (whose mismatches go to the backend's failure report) and returns it.
HeadlessBackend& UseHeadless();
// The installed backend when it is the headless one, else null.
HeadlessBackend* GetHeadless();

}  // namespace pw
