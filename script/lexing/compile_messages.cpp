/*
 * Cuts long script text for messages and hands messages to one shared sink, looked up at print
 * time so a swap takes effect at once.
 */
#include "script/lexing/compile_messages.h"

namespace {

ReportSink& SinkSlot() {
  // Built on first use, so a message printed during static initialization still finds a sink.
  static ReportSink sink = msg_PrintStderr;
  return sink;
}

}  // namespace

std::string script_ShownBefore(std::string_view text) {
  if (text.size() <= kShownAround) return std::string(text);
  return "..." + std::string(text.substr(text.size() - kShownAround));
}

std::string script_ShownAfter(std::string_view text) {
  if (text.size() <= kShownAround) return std::string(text);
  return std::string(text.substr(0, kShownAround)) + "...";
}

int script_PrintCompileMessage(std::string_view text, int level) { return SinkSlot()(text, level); }

ReportSink script_SetCompileSink(ReportSink sink) {
  ReportSink previous = SinkSlot();
  SinkSlot() = sink != nullptr ? sink : msg_PrintStderr;
  return previous;
}
