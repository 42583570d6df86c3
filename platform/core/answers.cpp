/*
 * Routes questions from boxes to one answering object held in the layer's shared state. The
 * scripted kind hands out its queue oldest first, one entry per question, and falls back to the
 * default the question carries. Since it never waits, an answer has to be queued before the code
 * that asks for it runs.
 */
#include "platform/core/answers.h"

#include <cstdio>

#include "platform/core/headless.h"
#include "platform/core/state.h"

namespace pw {

using namespace detail;

const char* AnswerKindName(AnswerKind kind) {
  switch (kind) {
    case AnswerKind::kMessageBox: return "message box";
    case AnswerKind::kOpenFile: return "open-file choice";
    case AnswerKind::kSaveFile: return "save-file choice";
    case AnswerKind::kPrint: return "print set-up";
    case AnswerKind::kPopupMenu: return "popup menu";
    case AnswerKind::kAssertion: return "assertion box";
  }
  return "box";
}

void ScriptedAnswers::Queue(AnswerKind kind, Answer answer, std::optional<std::u16string> expectedTitle) {
  queue_.push_back(Queued{kind, std::move(answer), std::move(expectedTitle)});
}

Answer ScriptedAnswers::Ask(const Question& q) {
  Answer fallback{q.defaultCode, q.defaultText};
  if (queue_.empty()) {
    std::fprintf(stderr, "[box] %s: %s\n", ToUtf8(q.title).c_str(), ToUtf8(q.text).c_str());
    return fallback;
  }
  // Taken off the queue before it is checked: an answer that does not match is used up too, so the
  // next box meets the entry after it.
  Queued next = std::move(queue_.front());
  queue_.pop_front();
  if (next.kind != q.kind || (next.title && *next.title != q.title)) {
    std::string expected = std::string(AnswerKindName(next.kind)) + (next.title ? " \"" + ToUtf8(*next.title) + "\"" : "");
    std::string shown = std::string(AnswerKindName(q.kind)) + " \"" + ToUtf8(q.title) + "\"";
    if (report_) report_("answer queued for " + expected + " but the box was " + shown + ": " + ToUtf8(q.text));
    return fallback;
  }
  return next.answer;
}

// The old answers are destroyed here, so a pointer from GetScriptedAnswers must not be kept across
// this call.
void SetAnswers(std::unique_ptr<Answers> answers) { St().answers = std::move(answers); }

ScriptedAnswers* GetScriptedAnswers() { return dynamic_cast<ScriptedAnswers*>(St().answers.get()); }

Answer Ask(const Question& q) { return St().answers->Ask(q); }

bool BoxesShowAsWindows() {
  HeadlessBackend* headless = GetHeadless();
  return (headless == nullptr || headless->ShowsBoxes()) && GetScriptedAnswers() != nullptr;
}

}  // namespace pw
