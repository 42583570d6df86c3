/*
 * Routes reports and result lines to a catcher when one is installed, else to a sink function.
 * Both routes read one process-wide state, which the setters change while handing back the old
 * value. The default sinks print through msg_PrintTo, which notes a failed write to stdout for
 * msg_StdoutWriteError to return later.
 */
#include "base/text/message.h"
#include "base/text/printable_text.h"
#include "base/text/stdout_error.h"

#include <cerrno>
#include <cstring>

namespace {

struct MessageState {
  int mask = 63;
  ReportCatcher* catcher = nullptr;
  ReportSink sink = msg_PrintStderr;
  ReportCatcher* output_catcher = nullptr;
  ReportSink output_sink = msg_PrintStdout;
};

MessageState& State() {
  static MessageState state;
  return state;
}

}  // namespace

void msg_Report(std::string_view text, int level) {
  MessageState& s = State();
  // A null sink silences reports even while a catcher is installed, since this test comes before
  // the catcher's.
  if ((level & s.mask) == 0 || s.sink == nullptr) return;
  if (s.catcher != nullptr)
    s.catcher->Catch(text, level);
  else
    s.sink(text, level);
}

// Result lines pass no level mask; a catcher gets them as MSG_INFO, the sink as MSG_ERROR.
void msg_Output(std::string_view text) {
  MessageState& s = State();
  if (s.output_catcher != nullptr)
    s.output_catcher->Catch(text, MSG_INFO);
  else if (s.output_sink != nullptr)
    s.output_sink(text, MSG_ERROR);
}

ReportCatcher* msg_SetCatcher(ReportCatcher* catcher) {
  ReportCatcher* previous = State().catcher;
  State().catcher = catcher;
  return previous;
}

ReportCatcher* msg_SetOutputCatcher(ReportCatcher* catcher) {
  ReportCatcher* previous = State().output_catcher;
  State().output_catcher = catcher;
  return previous;
}

ReportSink msg_SetReportSink(ReportSink sink) {
  ReportSink previous = State().sink;
  State().sink = sink;
  return previous;
}

ReportSink msg_SetOutputSink(ReportSink sink) {
  ReportSink previous = State().output_sink;
  State().output_sink = sink;
  return previous;
}

int msg_SetLevelMask(int mask) {
  int previous = State().mask;
  State().mask = mask;
  return previous;
}

int msg_LevelMask() { return State().mask; }

namespace {

int& StdoutWriteError() {
  static int error = 0;
  return error;
}

}  // namespace

void msg_NoteWriteFailure(std::FILE* stream) {
  // Only the first failure is kept, and EIO stands in when errno was left at 0, so a noted failure
  // is never 0.
  if (stream == stdout && StdoutWriteError() == 0) StdoutWriteError() = errno != 0 ? errno : EIO;
}

int msg_StdoutWriteError() { return StdoutWriteError(); }

void msg_PrintTo(std::FILE* stream, std::string_view text) {
  // Cleared so that an older error is not noted as the cause of this write's failure.
  errno = 0;
  const bool written = std::fwrite(text.data(), 1, text.size(), stream) == text.size() &&
                       std::fputc('\n', stream) != EOF;
  // The flush runs even after a short write, and brings out errors that buffering would hide until
  // later.
  if (std::fflush(stream) != 0 || !written) msg_NoteWriteFailure(stream);
}

int msg_PrintStderr(std::string_view text, int) {
  msg_PrintTo(stderr, msg_Printable(text));
  return 0;
}

int msg_PrintStdout(std::string_view text, int) {
  msg_PrintTo(stdout, text);
  return 0;
}

void msg_SystemError(std::string_view text) {
  // Saved first, because building the string may change errno.
  int error = errno;
  std::string line(text);
  line += ": ";
  line += std::strerror(error);
  msg_PrintTo(stderr, line);
}

void msg_ResetForTests() {
  State() = MessageState{};
  StdoutWriteError() = 0;
}
