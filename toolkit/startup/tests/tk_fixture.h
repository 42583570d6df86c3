// A fresh toolkit on a fresh headless window layer per test, with an
// answer log that records every box shown and answers it.
#pragma once

#include <gtest/gtest.h>

#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "base/text/message.h"
#include "platform/core/answers.h"
#include "platform/core/headless.h"
#include "toolkit/startup/tk_startup.h"
#include "toolkit/windows/tk_init.h"
#include "toolkit/windows/tk_state.h"

namespace tktest {

struct Shown {
  pw::AnswerKind kind;
  std::u16string title;
  std::u16string text;
};

// Records each question; answers with the queued codes, else the default.
class AnswerLog : public pw::Answers {
 public:
  pw::Answer Ask(const pw::Question& q) override {
    shown.push_back(Shown{q.kind, q.title, q.text});
    int code = q.defaultCode;
    if (!codes.empty()) {
      code = codes.front();
      codes.pop_front();
    }
    return pw::Answer{code, {}};
  }
  std::vector<Shown> shown;
  std::deque<int> codes;
};

class ToolkitTest : public ::testing::Test {
 protected:
  void SetUp() override {
    msg_ResetForTests();
    headless_ = &pw::UseHeadless();
    headless_->SetFailureReport([this](const std::string& text) { failures_.push_back(text); });
    auto log = std::make_unique<AnswerLog>();
    answers_ = log.get();
    pw::SetAnswers(std::move(log));
    tk_ResetForTests();
    ASSERT_EQ(tk_Initialize(nullptr, nullptr, "", 1, "KIVRASTO_TEST_ROOT"), 1);
  }
  void TearDown() override {
    tk_ResetForTests();
    pw::UseHeadless();
    msg_ResetForTests();
    EXPECT_TRUE(failures_.empty()) << "the window layer reported: " << (failures_.empty() ? "" : failures_.front());
  }

  pw::HeadlessBackend* headless_ = nullptr;
  AnswerLog* answers_ = nullptr;
  std::vector<std::string> failures_;
};

inline std::string Narrow(const std::u16string& s) {
  std::string out;
  for (char16_t c : s) out.push_back(c < 0x100 ? static_cast<char>(c) : '?');
  return out;
}

}  // namespace tktest
