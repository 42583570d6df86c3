// Answers: everything a person answers in a box or a chooser goes through
// one interface, so a test can answer in advance and a headless run never
// waits for a person.
//
// Kinds: message boxes, file open and save choices, print set-up, popup
// menus (the chosen command, 0 for none), assertion boxes. The caller
// gives the title, the text and the answer taken when nobody answers.
//
// ScriptedAnswers (the headless default): tests queue answers, each with
// its kind and optionally the title it expects. A box takes the oldest
// queued answer; a kind or title that does not match is reported as a
// failure and the default is taken. With none queued the box is written
// to stderr as "[box] title: text" and the default is taken.
#pragma once

#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/base/pw_types.h"

namespace pw {

enum class AnswerKind { kMessageBox, kOpenFile, kSaveFile, kPrint, kPopupMenu, kAssertion };
const char* AnswerKindName(AnswerKind kind);

struct Question {
  AnswerKind kind = AnswerKind::kMessageBox;
  std::u16string title;
  std::u16string text;
  int defaultCode = 0;
  std::u16string defaultText;  // a file name offered, for example
};

struct Answer {
  int code = 0;         // IDOK, IDCANCEL, ...; a menu command; 1/0 for choosers
  std::u16string text;  // the chosen file name
};

class Answers {
 public:
  virtual ~Answers() = default;
  virtual Answer Ask(const Question& q) = 0;
};

class ScriptedAnswers final : public Answers {
 public:
  void Queue(AnswerKind kind, Answer answer, std::optional<std::u16string> expectedTitle = std::nullopt);
  size_t Left() const { return queue_.size(); }
  Answer Ask(const Question& q) override;
  // Where mismatches go (the headless backend's failure report by default).
  void SetFailureReport(std::function<void(const std::string&)> report) { report_ = std::move(report); }

 private:
  struct Queued {
    AnswerKind kind;
    Answer answer;
    std::optional<std::u16string> title;
  };
  std::deque<Queued> queue_;
  std::function<void(const std::string&)> report_;
};

void SetAnswers(std::unique_ptr<Answers> answers);
// The installed answers when they are scripted ones, else null.
ScriptedAnswers* GetScriptedAnswers();
Answer Ask(const Question& q);

// Whether boxes, choosers and popup menus show as windows a person
// answers: on a backend a person sees, or headless when a test drives
// them with scripted input (HeadlessBackend::SetShowBoxes); and only while
// the answers are the scripted default (answers a program installs answer
// everywhere). Otherwise each becomes a question to the answers.
bool BoxesShowAsWindows();

// A message box: the answer is IDOK, IDCANCEL, IDYES, ... The default
// answer is the box's default button (MB_DEFBUTTON*). Shown, it is modal
// to its owner's top-level window (MB_TASKMODAL without an owner: to every
// window of the program); Enter, Space, the buttons' letters and Esc
// (Cancel, or OK on a lone OK) answer it.
int MessageBoxW(HWND owner, const char16_t* text, const char16_t* caption, UINT type);
int MessageBoxA(HWND owner, const char* text, const char* caption, UINT type);

}  // namespace pw
