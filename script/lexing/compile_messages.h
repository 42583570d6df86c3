// Where the messages of compiling a script go: the "Line %d: " texts of the
// parser and the checker, and a script file that cannot be opened. Standard
// error (msg_PrintStderr) at start; a windowed program installs a sink of
// its own for the time it compiles, to show them a person as well.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "base/text/message.h"

// A text of the script shown in a message, cut so that a long line is not
// echoed whole: the part before the place a message points at keeps its
// last kShownAround characters after "...", the part after it its first
// kShownAround before "...".
inline constexpr std::size_t kShownAround = 80;
std::string script_ShownBefore(std::string_view text);
std::string script_ShownAfter(std::string_view text);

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
