// Message reporting: every report and every result line of the system passes
// through here.
//
// Life of the process-wide state: at start the mask is 63, no catchers are
// installed, reports go to the report sink msg_PrintStderr and result lines
// to the output sink msg_PrintStdout (a windowed program installs its own). Each setter returns the previous value so that the caller
// can put it back; installations nest as a stack that every caller unwinds
// itself (the scope guards below do that on every exit path).
#pragma once

#include <cstdio>
#include <string>
#include <string_view>

#include "base/text/message_format.h"

// Level bits: a report names one of them.
enum : int {
  MSG_FATAL = 16,
  MSG_ERROR = 8,
  MSG_WARNING = 4,
  MSG_INFO = 2,
};

class ReportCatcher {
 public:
  virtual ~ReportCatcher() = default;
  virtual void Catch(std::string_view text, int level) = 0;
};

using ReportSink = int (*)(std::string_view text, int level);

void msg_Report(std::string_view text, int level);
// printf-style report (message_format.h): the formatted text is never cut,
// and a text argument is taken whole.
template <typename... Args>
void msg_ReportF(int level, MsgFormat<Args...> format, const Args&... args) {
  msg_Report(msg_FormatText(format.text, args...), level);
}
void msg_Output(std::string_view text);

ReportCatcher* msg_SetCatcher(ReportCatcher* catcher);
ReportCatcher* msg_SetOutputCatcher(ReportCatcher* catcher);
ReportSink msg_SetReportSink(ReportSink sink);
// Where result lines go that no output catcher takes (msg_PrintStdout at
// start); they arrive with level 8.
ReportSink msg_SetOutputSink(ReportSink sink);
int msg_SetLevelMask(int mask);
int msg_LevelMask();

int msg_PrintStderr(std::string_view text, int level);
int msg_PrintStdout(std::string_view text, int level);
void msg_PrintTo(std::FILE* stream, std::string_view text);
void msg_SystemError(std::string_view text);

// Puts the state of a fresh process back; for tests.
void msg_ResetForTests();

// The text msg_ReportF would report.
template <typename... Args>
std::string msg_Format(MsgFormat<Args...> format, const Args&... args) {
  return msg_FormatText(format.text, args...);
}

// Scope guards: each installs on construction and restores the previous value
// on destruction.
class CatcherScope {
 public:
  explicit CatcherScope(ReportCatcher* catcher) : previous_(msg_SetCatcher(catcher)) {}
  ~CatcherScope() { msg_SetCatcher(previous_); }
  CatcherScope(const CatcherScope&) = delete;
  CatcherScope& operator=(const CatcherScope&) = delete;

 private:
  ReportCatcher* previous_;
};

class OutputCatcherScope {
 public:
  explicit OutputCatcherScope(ReportCatcher* catcher) : previous_(msg_SetOutputCatcher(catcher)) {}
  ~OutputCatcherScope() { msg_SetOutputCatcher(previous_); }
  OutputCatcherScope(const OutputCatcherScope&) = delete;
  OutputCatcherScope& operator=(const OutputCatcherScope&) = delete;

 private:
  ReportCatcher* previous_;
};

class ReportSinkScope {
 public:
  explicit ReportSinkScope(ReportSink sink) : previous_(msg_SetReportSink(sink)) {}
  ~ReportSinkScope() { msg_SetReportSink(previous_); }
  ReportSinkScope(const ReportSinkScope&) = delete;
  ReportSinkScope& operator=(const ReportSinkScope&) = delete;

 private:
  ReportSink previous_;
};

class LevelMaskScope {
 public:
  explicit LevelMaskScope(int mask) : previous_(msg_SetLevelMask(mask)) {}
  ~LevelMaskScope() { msg_SetLevelMask(previous_); }
  LevelMaskScope(const LevelMaskScope&) = delete;
  LevelMaskScope& operator=(const LevelMaskScope&) = delete;

 private:
  int previous_;
};
