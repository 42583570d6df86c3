// Where the messages of compiling a script go: the "Line %d: " texts of the
// parser and the checker, and a script file that cannot be opened. Standard
// error (msg_PrintStderr) at start; a windowed program installs a sink of
// its own for the time it compiles, to show them a person as well.
#pragma once

#include <string_view>

#include "base/text/message.h"

// The sink's answer.
int script_PrintCompileMessage(std::string_view text, int level);
// Answers the previous sink; null puts standard error back.
ReportSink script_SetCompileSink(ReportSink sink);

class CompileSinkScope {
 public:
  explicit CompileSinkScope(ReportSink sink) : previous_(script_SetCompileSink(sink)) {}
  ~CompileSinkScope() { script_SetCompileSink(previous_); }
  CompileSinkScope(const CompileSinkScope&) = delete;
  CompileSinkScope& operator=(const CompileSinkScope&) = delete;

 private:
  ReportSink previous_;
};
