#include "script/lexing/compile_messages.h"

namespace {

ReportSink& SinkSlot() {
  static ReportSink sink = msg_PrintStderr;
  return sink;
}

}  // namespace

int script_PrintCompileMessage(std::string_view text, int level) { return SinkSlot()(text, level); }

ReportSink script_SetCompileSink(ReportSink sink) {
  ReportSink previous = SinkSlot();
  SinkSlot() = sink != nullptr ? sink : msg_PrintStderr;
  return previous;
}
