// HeldReports: keeps what is reported for the time of its scope, so that
// the caller can decide afterwards whether those reports are its answer.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "base/text/message.h"

// For a call whose reports are right in most outcomes and wrong in one the
// caller can tell only once the call has returned (a lock that failed
// because the thing locked went meanwhile). Pass() reports what was held to
// whoever was installed before, in order; Drop() forgets it. What is still
// held when the scope ends is passed on.
class HeldReports final : public ReportCatcher {
 public:
  HeldReports() : previous_(msg_SetCatcher(this)) {}
  ~HeldReports() override { Pass(); }
  HeldReports(const HeldReports&) = delete;
  HeldReports& operator=(const HeldReports&) = delete;

  void Catch(std::string_view text, int level) override { held_.emplace_back(std::string(text), level); }
  bool Any() const { return !held_.empty(); }
  void Pass();
  void Drop();

 private:
  void Restore();

  ReportCatcher* previous_;
  bool installed_ = true;
  std::vector<std::pair<std::string, int>> held_;
};
