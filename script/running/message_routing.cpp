/*
 * Turns a report into a call of a script handler, and falls back to a replaceable print function
 * when no handler takes it. MessageCatcher chooses a sink method by kind, that method supplies the
 * handler name, and Deliver makes the call or prints. The printer and the kind being handled are
 * statics shared by all sinks, while the re-entry flag belongs to one sink.
 */
#include "script/running/message_routing.h"

#include <string>

#include "base/sys/sys_path.h"
#include "base/text/message.h"
#include "script/running/script_application.h"
#include "script/values/value_stack.h"

namespace {

// A static inside a function is set up on first use, so the printer is ready even for a message
// sent during static initialization.
KindPrinter& PrinterSlot() {
  static KindPrinter printer = msg_PrintByKindOnConsole;
  return printer;
}

int& HandledKindSlot() {
  static int kind = -1;
  return kind;
}

}  // namespace

int msg_HandledKind() { return HandledKindSlot(); }

void msg_PrintByKindOnConsole(std::string_view text, int kind) {
  std::string native = sys_ToNativeText(text);
  if (kind == MESSAGE_ERROR || kind == MESSAGE_WARNING) {
    msg_PrintStderr(native, MSG_ERROR);
  } else {
    msg_PrintStdout(native, MSG_INFO);
  }
}

void msg_PrintByKind(std::string_view text, int kind) { PrinterSlot()(text, kind); }

KindPrinter msg_SetKindPrinter(KindPrinter printer) {
  KindPrinter previous = PrinterSlot();
  PrinterSlot() = printer != nullptr ? printer : msg_PrintByKindOnConsole;
  return previous;
}

int MessageSink::Init(ScriptApplication* application) {
  application_ = application;
  trace_flag_ = 0;
  return 0;
}

int MessageSink::SetTraceFlag(int flag) {
  int previous = trace_flag_;
  trace_flag_ = flag;
  return previous;
}

int MessageSink::Trace(std::string_view text) {
  if (trace_flag_ == 0) return 0;
  return InternalMessage(text);
}

int MessageSink::SystemError(std::string_view text) {
  // Count and text are stored before delivery, so an error raised inside the handler is counted
  // too and its text replaces this one.
  ++errors_;
  last_error_ = text;
  return Deliver("MessageHandler.SystemError", text, MESSAGE_ERROR);
}

int MessageSink::SystemWarning(std::string_view text) {
  return Deliver("MessageHandler.SystemWarning", text, MESSAGE_WARNING);
}

int MessageSink::SystemInfo(std::string_view text) {
  return Deliver("MessageHandler.SystemInfo", text, MESSAGE_INFO);
}

int MessageSink::InternalMessage(std::string_view text) {
  return Deliver("MessageHandler.InternalMessage", text, MESSAGE_INFO);
}

int MessageSink::Deliver(std::string_view handler, std::string_view text, int print_kind) {
  bool internal = handler == "MessageHandler.InternalMessage";
  if (application_ == nullptr || application_->IsStarted() == 0) {
    if (!internal) msg_PrintByKind(text, print_kind);
    return 0;
  }
  // Unlike before the start, an internal message is printed here too.
  if (in_handler_) {
    msg_PrintByKind(text, print_kind);
    return 0;
  }
  ValueStack& stack = application_->GetValueStack();
  // Taken before the push: from height 5 the text makes 6, and the cut returns to 5 even if
  // nothing consumed it.
  std::size_t height = stack.Height();
  in_handler_ = true;
  HandledKindSlot() = print_kind;
  vstack_PushString(stack, std::string(text));
  int found = 0;
  int status = application_->CallFunction(handler, found, 1);
  HandledKindSlot() = -1;
  in_handler_ = false;
  // The handler's parameter normally takes the text; whatever it left or
  // took beyond that must not shift the values of the code it interrupted.
  stack.CutTo(height);
  // Only a missing handler leads to printing; one that was found but failed just passes its status
  // back.
  if (found == 0) msg_PrintByKind(text, print_kind);
  return status;
}

int MessageCatcher::Catch(std::string_view text, int kind) {
  if (sink_ == nullptr) {
    msg_PrintByKind(text, kind);
    return 0;
  }
  if (kind == MESSAGE_ERROR) return sink_->SystemError(text);
  if (kind == MESSAGE_WARNING) return sink_->SystemWarning(text);
  return sink_->SystemInfo(text);
}
