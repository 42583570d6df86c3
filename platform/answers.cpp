/*
 * Settles what a modal box returns by putting a Question to the Answers object held in St(), with
 * no window drawn here. MessageBoxA widens its strings and calls MessageBoxW, which works out the
 * default button and passes the question through Ask. ScriptedAnswers replies from a first-in,
 * first-out queue and falls back to the question's own defaults. Ask and GetAnswers dereference
 * the stored pointer, so it must not be null when they run.
 */
#include "platform/answers.h"

#include <cstdio>

#include "platform/state.h"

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
  Queued next = std::move(queue_.front());
  queue_.pop_front();
  // The entry is already off the queue here, so a mismatch uses it up and the next box meets the
  // next entry. An entry without a title matches on kind alone.
  if (next.kind != q.kind || (next.title && *next.title != q.title)) {
    std::string expected = std::string(AnswerKindName(next.kind)) + (next.title ? " \"" + ToUtf8(*next.title) + "\"" : "");
    std::string shown = std::string(AnswerKindName(q.kind)) + " \"" + ToUtf8(q.title) + "\"";
    if (report_) report_("answer queued for " + expected + " but the box was " + shown + ": " + ToUtf8(q.text));
    return fallback;
  }
  return next.answer;
}

void SetAnswers(std::unique_ptr<Answers> answers) { St().answers = std::move(answers); }

Answers& GetAnswers() { return *St().answers; }

// Null when the installed Answers is of another type.
ScriptedAnswers* GetScriptedAnswers() { return dynamic_cast<ScriptedAnswers*>(St().answers.get()); }

Answer Ask(const Question& q) { return St().answers->Ask(q); }

namespace {
// The box's default button, by its buttons and MB_DEFBUTTON*.
int DefaultAnswer(UINT type) {
  // Rows are indexed by the MB_* type value, so their order matters. Shorter button sets repeat
  // their last button, which keeps each column valid.
  static constexpr int kButtons[][3] = {
      {IDOK, IDOK, IDOK},              // MB_OK
      {IDOK, IDCANCEL, IDCANCEL},      // MB_OKCANCEL
      {IDABORT, IDRETRY, IDIGNORE},    // MB_ABORTRETRYIGNORE
      {IDYES, IDNO, IDCANCEL},         // MB_YESNOCANCEL
      {IDYES, IDNO, IDNO},             // MB_YESNO
      {IDRETRY, IDCANCEL, IDCANCEL},   // MB_RETRYCANCEL
  };
  UINT buttons = type & MB_TYPEMASK;
  if (buttons > MB_RETRYCANCEL) buttons = MB_OK;
  // MB_YESNO | MB_DEFBUTTON2 is 0x104: row 4, column 1, giving IDNO.
  UINT which = (type & MB_DEFMASK) >> 8;
  if (which > 2) which = 0;
  return kButtons[buttons][which];
}
}  // namespace

int MessageBoxW(HWND, const char16_t* text, const char16_t* caption, UINT type) {
  Question q;
  q.kind = AnswerKind::kMessageBox;
  q.title = caption != nullptr ? caption : u"Error";
  q.text = text != nullptr ? text : u"";
  q.defaultCode = DefaultAnswer(type);
  return Ask(q).code;
}

int MessageBoxA(HWND owner, const char* text, const char* caption, UINT type) {
  std::u16string t = Widen(text);
  std::u16string c = Widen(caption);
  // A null caption stays null so that MessageBoxW still substitutes "Error".
  return MessageBoxW(owner, t.c_str(), caption != nullptr ? c.c_str() : nullptr, type);
}

}  // namespace pw
