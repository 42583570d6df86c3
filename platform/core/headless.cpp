/*
 * Runs the layer without a screen: queued steps play the user, and time passes only by moving the
 * virtual clock inside WaitUntil. Each wait runs at most one step and returns to its caller, so
 * the loop can handle what the step fed before waiting again. Presented rectangles are just
 * recorded.
 */
#include "platform/core/headless.h"

#include <cstdio>
#include <cstdlib>

#include "platform/core/state.h"

namespace pw {

HeadlessBackend::HeadlessBackend() {
  report_ = [](const std::string& text) {
    std::fprintf(stderr, "%s\n", text.c_str());
    std::abort();
  };
}

void HeadlessBackend::PlaceSurface(HWND, const RECT&, bool) {}
void HeadlessBackend::DropSurface(HWND) {}
void HeadlessBackend::Present(HWND, const Surface&, const RECT& changed) { presented_.push_back(changed); }

void HeadlessBackend::QueueStep(std::int64_t delayMs, std::function<void()> step) {
  std::int64_t delay = delayMs < 0 ? 0 : delayMs;
  // Behind other steps the due time is unknown, so it stays -1 until the step reaches the front.
  std::int64_t due = steps_.empty() ? clock_.NowMs() + delay : -1;
  steps_.push_back(Step{delay, due, std::move(step)});
}

void HeadlessBackend::ReportFailure(const std::string& text) {
  if (report_) report_(text);
}

WaitResult HeadlessBackend::WaitUntil(std::int64_t until, const std::string& waitingFor) {
  if (!steps_.empty()) {
    Step& next = steps_.front();
    if (next.due <= until) {
      clock_.AdvanceTo(next.due);
      // Taken out and popped before it runs, since the step may itself queue steps or wait.
      std::function<void()> run = std::move(next.run);
      steps_.pop_front();
      if (!steps_.empty()) steps_.front().due = clock_.NowMs() + steps_.front().delay;
      if (run) run();
      return WaitResult::kInput;
    }
  }
  if (until == kForever) {
    ReportFailure("modal loop waiting with no input: " + waitingFor);
    return WaitResult::kFailed;
  }
  clock_.AdvanceTo(until);
  return WaitResult::kTimeout;
}

HeadlessBackend& UseHeadless() {
  auto backend = std::make_unique<HeadlessBackend>();
  HeadlessBackend& ref = *backend;
  InstallBackend(std::move(backend));
  return ref;
}

HeadlessBackend* GetHeadless() { return dynamic_cast<HeadlessBackend*>(&GetBackend()); }

}  // namespace pw
