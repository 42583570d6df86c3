// Linked into every test program: after the first failed assertion of a
// test, the program looks for a cause outside the code (a full disk under
// the temporary or the working directory) and prints it beside the
// failure. A test on a full disk then says so, whatever helper it used.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "base/sys/tests/outside_causes.h"

namespace {

class FailureCauses : public ::testing::EmptyTestEventListener {
 public:
  void OnTestStart(const ::testing::TestInfo&) override { told_ = false; }
  void OnTestPartResult(const ::testing::TestPartResult& result) override {
    if (told_ || !result.failed()) return;
    told_ = true;
    const std::string cause = testcause::InSight();
    if (cause.empty()) return;
    std::printf("[ CAUSE    ] the failure may lie outside the code: %s\n", cause.c_str());
    std::fflush(stdout);
  }

 private:
  bool told_ = false;
};

// Installed before main: every test program links GoogleTest's main.
const bool kInstalled = [] {
  ::testing::UnitTest::GetInstance()->listeners().Append(new FailureCauses);
  return true;
}();

}  // namespace
