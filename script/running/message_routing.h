// Message routing: every report of the program reaches the script.
//
// Once the session has started, the database session object hands each
// report and result line, with its kind (2 error, 1 warning, 0 information),
// to the application's MessageCatcher, which passes it to the MessageSink.
// The sink calls the script's MessageHandler.SystemError, .SystemWarning,
// .SystemInfo or .InternalMessage with the text; a script without a class
// MessageHandler gets the text printed instead (errors and warnings on
// standard error, information on standard output; in the graphical client
// a message box of the kind). Before the application has started, the sink
// prints and drops internal messages.
//
// While a handler runs, further messages are printed directly by kind: a
// failing handler (which reports its own failure) must not call itself
// again without end. Every handler call leaves the value stack at the
// height it found, whatever the handler did with its argument.
#pragma once

#include <string>
#include <string_view>

class ScriptApplication;

enum MessageKind : int {
  MESSAGE_INFO = 0,
  MESSAGE_WARNING = 1,
  MESSAGE_ERROR = 2,
};

class MessageSink {
 public:
  virtual ~MessageSink() = default;
  // Binds the sink to its application; the trace flag is off. 0.
  int Init(ScriptApplication* application);
  // Answers the previous flag.
  int SetTraceFlag(int flag);
  int TraceFlag() const { return trace_flag_; }

  // Traces of the object model: delivered as internal messages only while
  // the trace flag is set.
  virtual int Trace(std::string_view text);
  virtual int SystemError(std::string_view text);
  virtual int SystemWarning(std::string_view text);
  virtual int SystemInfo(std::string_view text);
  virtual int InternalMessage(std::string_view text);

  // Whether a handler call is running (messages are then printed).
  bool InHandler() const { return in_handler_; }
  // How many errors have been reported so far (handled or printed): a
  // caller compares two counts to learn whether a piece of script work it
  // started met an error, even one the script caught.
  long ErrorCount() const { return errors_; }
  // The text of the error reported last ("" before any): with the count,
  // what a piece of script work that met an error was told.
  const std::string& LastError() const { return last_error_; }

 private:
  // kind: the MessageKind the text is printed by; -1 drops it when it is
  // not handled (internal messages before the start).
  int Deliver(std::string_view handler, std::string_view text, int print_kind);

  ScriptApplication* application_ = nullptr;
  int trace_flag_ = 0;
  bool in_handler_ = false;
  long errors_ = 0;
  std::string last_error_;
};

class MessageCatcher {
 public:
  virtual ~MessageCatcher() = default;
  int SetSink(MessageSink* sink) {
    sink_ = sink;
    return 0;
  }
  // kind 2 -> SystemError, 1 -> SystemWarning, else SystemInfo; without a
  // sink the text is printed by kind.
  virtual int Catch(std::string_view text, int kind);

 private:
  MessageSink* sink_ = nullptr;
};

// The MessageKind of the message whose script handler runs now, -1 when
// none runs: a box the handler shows is a box of that kind.
int msg_HandledKind();

// Prints a text by kind through the installed printer. The console's
// printer (the one at start) writes errors and warnings on standard error,
// everything else on standard output, in the console's encoding; a windowed
// program installs one that shows a message box of the kind.
void msg_PrintByKind(std::string_view text, int kind);
void msg_PrintByKindOnConsole(std::string_view text, int kind);

using KindPrinter = void (*)(std::string_view text, int kind);
// Answers the previous printer; null puts the console's back.
KindPrinter msg_SetKindPrinter(KindPrinter printer);

class KindPrinterScope {
 public:
  explicit KindPrinterScope(KindPrinter printer) : previous_(msg_SetKindPrinter(printer)) {}
  ~KindPrinterScope() { msg_SetKindPrinter(previous_); }
  KindPrinterScope(const KindPrinterScope&) = delete;
  KindPrinterScope& operator=(const KindPrinterScope&) = delete;

 private:
  KindPrinter previous_;
};
