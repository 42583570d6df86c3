// Ending a changing command on SIGINT, SIGTERM or SIGHUP the way a failure
// ends it.
//
// Life of an InterruptScope: made around one command; while the outermost
// scope lives, the three signals only note that they came (the handler does
// nothing else, so it is async-signal-safe). The command asks at its safe
// points (a block of a copy, the first write of a store file) whether to
// stop, fails there like any failure, and its guards unwind: partial files
// go, locks are released, protection comes back. Once the command has begun
// to write its store files it runs to the end, since stopping between two of
// them would leave the store half changed. When the outermost scope ends
// after a signal, EndIfInterrupted ends the program with exit status 1.
// Signals the program ignored when the scope began stay ignored, and
// signals it takes with a handler of its own stay with that handler: such a
// program ends itself (the graphical client's end of session), and its
// handler asks the command to stop with sys_RequestStop.
//
// The stop request: a program asks whatever runs meanwhile to stop (its
// session ends, its main window is closed while a script runs, a time
// bound passes). From sys_RequestStop until sys_ClearStopRequest every safe
// point answers true, those of commands as after a signal and the rounds of
// a script's loops, which end the script there as a quit does.
#pragma once

#include <cstdint>

class InterruptScope {
 public:
  InterruptScope();
  ~InterruptScope();
  InterruptScope(const InterruptScope&) = delete;
  InterruptScope& operator=(const InterruptScope&) = delete;

  // After the command: ends the program with status 1 when a signal came
  // during the outermost scope (reported "interrupted by signal N").
  void EndIfInterrupted();

 private:
  bool outermost_ = false;
};

// True at a safe point when a signal or the stop request asks the command
// to stop and it has not begun to write its store files.
bool sys_StopRequested();
// Safe in a signal handler.
void sys_RequestStop();
void sys_ClearStopRequest();
// A look the program wants taken now and then while it runs without
// waiting for input (a close of its window that nobody reads meanwhile):
// sys_StopRequested calls it, on the caller's thread, at most every 100 ms
// and never inside itself. Null: none.
void sys_SetStopPoll(void (*poll)());
// Takes those looks now (the poll still at most every 100 ms), for a wait
// that asks sys_StopRequested only a few times a second: it takes them only
// every so many calls.
void sys_LookForStop();

// A time bound on what runs meanwhile: once `ms` milliseconds have passed,
// sys_StopRequested answers true as after sys_RequestStop, until the guard
// ends. Only the safe points see the bound: a wait inside one call runs on.
class StopDeadline {
 public:
  explicit StopDeadline(std::int64_t ms);
  ~StopDeadline();
  StopDeadline(const StopDeadline&) = delete;
  StopDeadline& operator=(const StopDeadline&) = delete;

 private:
  std::int64_t previous_;
};
// The command begins writing its store files: from here it runs to the end.
void sys_CommitBegins();

// Clean-up that must still reach a peer after a stop request (giving a
// server lock back): while one lives, sys_StopRequested answers false, so
// its waits run; the caller bounds them itself.
class StopDeferral {
 public:
  StopDeferral();
  ~StopDeferral();
  StopDeferral(const StopDeferral&) = delete;
  StopDeferral& operator=(const StopDeferral&) = delete;
};
// True when a signal asked to stop, whether or not the stop is deferred or
// the command is committing.
bool sys_StopSignalled();

// Code that sets the handling of SIGINT, SIGTERM or SIGHUP outside a scope
// calls this afterwards: a scope then asks the kernel again what it replaces
// instead of taking what the last scope put back.
void sys_SignalHandlingChanged();

// Every program calls this first: a write past the file-size limit (ulimit
// -f) then fails with EFBIG through the write's own failure path, which
// removes its temporary file and restores the protection it lifted,
// instead of the signal killing the program in the middle of a change.
void sys_IgnoreFileSizeSignal();
