#include "base/sys/proc/sys_interrupt.h"

#include <signal.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>

#include "base/sys/sys_time.h"
#include "base/text/message.h"

namespace {

constexpr int kSignals[] = {SIGINT, SIGTERM, SIGHUP};
constexpr int kSignalCount = sizeof kSignals / sizeof kSignals[0];

// Written by the handler, read by the program: nothing else may be touched
// from a signal handler.
volatile sig_atomic_t caught_signal = 0;
// Set while the outermost scope lives; read by the handler, which outside a
// command does what the default handling would.
volatile sig_atomic_t in_command = 0;
// Set by sys_RequestStop (also from a handler), cleared only by the program.
volatile sig_atomic_t stop_requested = 0;

// The look and the time bound, taken every kLookEvery-th call of
// sys_StopRequested, when the clock has moved on far enough.
struct StopLooks {
  void (*poll)() = nullptr;
  std::int64_t deadline = 0;  // 0: none
  unsigned calls = 0;
  std::int64_t last_poll = 0;
  bool polling = false;
};
constexpr unsigned kLookEvery = 32;
constexpr std::int64_t kPollPeriodMs = 100;

StopLooks& Looks() {
  static StopLooks looks;
  return looks;
}

void LookNow(StopLooks& looks) {
  if (looks.polling) return;
  const std::int64_t now = sys_MonotonicMs();
  if (looks.deadline != 0 && now >= looks.deadline) stop_requested = 1;
  if (looks.poll != nullptr && now - looks.last_poll >= kPollPeriodMs) {
    looks.last_poll = now;
    looks.polling = true;
    looks.poll();
    looks.polling = false;
  }
}

void TakeLooks(StopLooks& looks) {
  if (++looks.calls % kLookEvery == 0) LookNow(looks);
}

struct ScopeState {
  int depth = 0;
  bool committing = false;
  int deferred = 0;
  struct sigaction previous[kSignalCount] = {};
  bool installed[kSignalCount] = {};
  // What the last scope left in effect (the handling it found, put back),
  // valid while `generation` is the dispositions' generation: a scope then
  // need not ask for it again.
  bool known = false;
  unsigned generation = 0;
  // The handler stayed in place after the last scope (every signal it
  // covers had the default handling, which the handler gives outside a
  // command): the next scope has nothing to set up.
  bool kept = false;
};

std::atomic<unsigned> dispositions_generation{0};

ScopeState& State() {
  static ScopeState state;
  return state;
}

extern "C" void NoteSignal(int signal_number) {
  if (in_command != 0) {
    caught_signal = signal_number;
    return;
  }
  // Between commands the signal acts as if the handler were not there: the
  // default handling, which ends the process once the handler returns.
  struct sigaction fallback {};
  fallback.sa_handler = SIG_DFL;
  sigemptyset(&fallback.sa_mask);
  ::sigaction(signal_number, &fallback, nullptr);
  ::raise(signal_number);
}

}  // namespace

InterruptScope::InterruptScope() {
  ScopeState& state = State();
  if (state.depth++ > 0) return;
  outermost_ = true;
  caught_signal = 0;
  state.committing = false;
  const unsigned generation = dispositions_generation.load();
  const bool known = state.known && state.generation == generation;
  if (known && state.kept) {
    in_command = 1;
    return;
  }
  state.kept = false;
  state.known = true;
  state.generation = generation;
  for (int i = 0; i < kSignalCount; ++i) {
    state.installed[i] = false;
    struct sigaction found {};
    if (!known && ::sigaction(kSignals[i], nullptr, &found) != 0) {
      state.known = false;
      continue;
    }
    // Our own handler, left in place by an earlier scope (or put back by
    // code that replaced it since): it stays only over the default
    // handling, which is what it stands for.
    if (!known && found.sa_handler == NoteSignal) {
      found = {};
      found.sa_handler = SIG_DFL;
      sigemptyset(&found.sa_mask);
    }
    if (!known) state.previous[i] = found;
    if (state.previous[i].sa_handler == SIG_IGN) continue;
    // The program's own handler decides what the signal does.
    if ((state.previous[i].sa_flags & SA_SIGINFO) != 0 || state.previous[i].sa_handler != SIG_DFL) continue;
    struct sigaction action {};
    action.sa_handler = NoteSignal;
    sigemptyset(&action.sa_mask);
    // Calls interrupted by the signal go on: the command stops at its own
    // safe points, not wherever a call happened to fail with EINTR.
    action.sa_flags = SA_RESTART;
    state.installed[i] = ::sigaction(kSignals[i], &action, nullptr) == 0;
    if (!state.installed[i]) state.known = false;
  }
  in_command = 1;
}

InterruptScope::~InterruptScope() {
  ScopeState& state = State();
  --state.depth;
  if (!outermost_) return;
  in_command = 0;
  state.committing = false;
  // A handler that replaced the default handling stays: outside a command it
  // gives the default handling itself, and the next command needs no set-up.
  bool keep = state.known && state.generation == dispositions_generation.load();
  for (int i = 0; i < kSignalCount; ++i) {
    keep = keep && state.installed[i] && state.previous[i].sa_handler == SIG_DFL;
  }
  if (keep) {
    state.kept = true;
    return;
  }
  state.kept = false;
  // What the scope found is what it puts back, and so what the next scope
  // finds, unless a change was refused.
  for (int i = 0; i < kSignalCount; ++i) {
    if (state.installed[i] && ::sigaction(kSignals[i], &state.previous[i], nullptr) != 0) state.known = false;
    state.installed[i] = false;
  }
  state.committing = false;
}

void InterruptScope::EndIfInterrupted() {
  if (!outermost_ || caught_signal == 0) return;
  msg_ReportF(MSG_ERROR, "interrupted by signal %d", static_cast<int>(caught_signal));
  std::fflush(nullptr);
  std::exit(1);
}

bool sys_StopSignalled() { return caught_signal != 0; }

StopDeferral::StopDeferral() { ++State().deferred; }
StopDeferral::~StopDeferral() { --State().deferred; }
bool sys_StopRequested() {
  StopLooks& looks = Looks();
  if (looks.poll != nullptr || looks.deadline != 0) [[unlikely]] TakeLooks(looks);
  return (caught_signal != 0 || stop_requested != 0) && !State().committing && State().deferred == 0;
}

void sys_LookForStop() {
  StopLooks& looks = Looks();
  if (looks.poll != nullptr || looks.deadline != 0) LookNow(looks);
}

void sys_RequestStop() { stop_requested = 1; }

void sys_ClearStopRequest() { stop_requested = 0; }

void sys_SetStopPoll(void (*poll)()) { Looks().poll = poll; }

StopDeadline::StopDeadline(std::int64_t ms) : previous_(Looks().deadline) {
  Looks().deadline = sys_MonotonicMs() + (ms > 0 ? ms : 0);
}

StopDeadline::~StopDeadline() { Looks().deadline = previous_; }

void sys_CommitBegins() {
  if (State().depth > 0) State().committing = true;
}

void sys_SignalHandlingChanged() { dispositions_generation.fetch_add(1); }

void sys_IgnoreFileSizeSignal() { ::signal(SIGXFSZ, SIG_IGN); }
