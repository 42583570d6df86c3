// Message boxes, the system-error and assertion boxes, and the trace.
#include "toolkit/windows/tk_debug.h"

#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstdarg>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

#include "base/sys/env/client_env.h"
#include "base/sys/files/temp_names.h"
#include "base/text/message.h"
#include "base/text/printable_text.h"
#include "platform/core/answers.h"
#include "platform/core/window.h"
#include "toolkit/windows/tk_init.h"
#include "toolkit/windows/tk_text.h"

namespace {

struct SeverityLook {
  const char16_t* title;
  pw::UINT icon;
};

SeverityLook LookOf(int severity) {
  switch (severity) {
    case MSG_INFO: return {u"Orva - Information", pw::MB_ICONINFORMATION};
    case MSG_WARNING: return {u"Orva - Warning", pw::MB_ICONEXCLAMATION};
    case MSG_ERROR:
    case MSG_FATAL: return {u"Orva - Error", pw::MB_ICONHAND};
    default: return {u"Orva", 0};
  }
}

// A box is shown on its own: the splash window, which only tells the
// start-up's progress, would stand over it and take the keys meant for it.
int ShowBox(pw::HWND owner, const std::u16string& text, const char16_t* title, pw::UINT type) {
  init_CloseSplash();
  return pw::MessageBoxW(owner, text.c_str(), title, type);
}

// A box's text shows control bytes as the console writes them: a NUL
// would end the text there (and the reason after it), an ESC be drawn as
// a box (a damaged list's line quoted).
std::u16string BoxText(std::string_view text) { return tk_Widen(msg_Printable(text, true)); }

int ReportBox(std::string_view text, int level) { return util_ShowMessage(stderr, text, level); }
int OutputBox(std::string_view text, int level) { return util_ShowMessage(stdout, text, level); }

// The program file's whole path; its name alone for the assertion title.
std::string ProgramPath() { return sys_ProgramPath(); }

}  // namespace

int util_ShowMessage(std::FILE*, std::string_view text, int severity) {
  SeverityLook look = LookOf(severity);
  std::u16string wide = BoxText(text);
  return ShowBox(pw::GetActiveWindow(), wide, look.title, pw::MB_OK | look.icon);
}

int util_ShowSystemError(std::string_view what, std::string_view text) {
  std::string line = std::string(what) + ": " + std::string(text);
  // The title names the program whose window is active: this one, since
  // every window of this process belongs to it.
  std::u16string title = tk_Widen(ProgramPath());
  std::u16string wide = BoxText(line);
  return ShowBox(nullptr, wide, title.c_str(), pw::MB_OK | pw::MB_ICONHAND);
}

void dbg_ApiErrorBox() { dbg_ApiErrorBox(std::strerror(errno)); }

void dbg_ApiErrorBox(std::string_view reason) {
  std::u16string text = tk_Widen(reason);
  ShowBox(pw::GetActiveWindow(), text, u"Orva - Error", pw::MB_OK | pw::MB_ICONHAND);
}

void dbg_Trace(const char* format, ...) {
  if (std::getenv("PW_TRACE") == nullptr) return;
  va_list args;
  va_start(args, format);
  std::vfprintf(stderr, format, args);
  va_end(args);
  std::fflush(stderr);
}

void dbg_Assert(const char* file, unsigned line, const char* expression) {
  std::string path = ProgramPath();
  std::string process = path.empty() ? "Unknown" : path.substr(path.find_last_of('/') + 1);
  std::string title = msg_Format("Assertion in Process: %s File: %s", process, file ? file : "");
  std::string text = msg_Format(
      "Line Number=%u, Process id=%d, Thread id=%d\nExpression = %s\nPress Cancel to generate a debugging exception",
      line, static_cast<int>(::getpid()), static_cast<int>(::gettid()), expression ? expression : "");
  pw::Question q;
  q.kind = pw::AnswerKind::kAssertion;
  q.title = tk_Widen(title);
  q.text = tk_Widen(text);
  q.defaultCode = pw::IDOK;
  if (pw::Ask(q).code == pw::IDCANCEL) ::raise(SIGTRAP);
}

void tk_InstallClientSinks() {
  msg_SetReportSink(ReportBox);
  msg_SetOutputSink(OutputBox);
  rafcc_SetHomeFallback(util_GetWindowsDir);
}
