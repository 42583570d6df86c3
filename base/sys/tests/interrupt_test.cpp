// The signals that end a changing command: noted during a command, acted on
// at its safe points, and the program ended with status 1 afterwards.
#include "base/sys/proc/sys_interrupt.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <vector>

#include "base/sys/proc/sys_signal_pipe.h"
#include "base/sys/sys_time.h"
#include "base/text/message.h"

namespace {

// Runs body in a child; its exit code, or 128 plus the signal that ended it.
template <typename Body>
int InChild(Body body) {
  pid_t pid = ::fork();
  if (pid == 0) {
    LevelMaskScope quiet(0);
    ::_exit(body());
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

TEST(Interrupts, ASignalDuringACommandStopsItAtSafePointsUntilItCommits) {
  // Also in a later command, whose handling stayed in place from the first.
  for (int signal_number : {SIGINT, SIGTERM, SIGHUP}) {
    for (bool after_a_command : {false, true}) {
      SCOPED_TRACE(signal_number);
      SCOPED_TRACE(after_a_command);
      EXPECT_EQ(InChild([signal_number, after_a_command] {
                  if (after_a_command) {
                    InterruptScope earlier;
                    earlier.EndIfInterrupted();
                  }
                  InterruptScope command;
                  if (sys_StopRequested()) return 10;
                  ::raise(signal_number);
                  if (!sys_StopRequested()) return 11;
                  {
                    InterruptScope nested;  // a command run by the command
                    nested.EndIfInterrupted();
                  }
                  sys_CommitBegins();
                  if (sys_StopRequested()) return 12;
                  command.EndIfInterrupted();
                  return 13;
                }),
                1);
    }
  }
}

TEST(Interrupts, OutsideACommandTheSignalsActAsBefore) {
  // Also after several commands, whose scopes take what the last one put
  // back without asking the kernel.
  EXPECT_EQ(InChild([] {
              for (int command_number = 0; command_number < 3; ++command_number) {
                InterruptScope command;
                command.EndIfInterrupted();
              }
              ::raise(SIGTERM);
              return 0;
            }),
            128 + SIGTERM);
  // Code that sets a handling of its own between two commands and then puts
  // back what it found leaves the default handling in effect outside them.
  EXPECT_EQ(InChild([] {
              {
                InterruptScope earlier;
                earlier.EndIfInterrupted();
              }
              struct sigaction own {}, found {};
              own.sa_handler = SIG_IGN;
              ::sigaction(SIGTERM, &own, &found);
              sys_SignalHandlingChanged();
              {
                InterruptScope during;
                during.EndIfInterrupted();
              }
              ::sigaction(SIGTERM, &found, nullptr);
              sys_SignalHandlingChanged();
              {
                InterruptScope later;
                later.EndIfInterrupted();
              }
              ::raise(SIGTERM);
              return 0;
            }),
            128 + SIGTERM);
  // A signal the program ignores stays ignored during a command, also when
  // it began to ignore it between two commands.
  for (bool after_a_command : {false, true}) {
    SCOPED_TRACE(after_a_command);
    EXPECT_EQ(InChild([after_a_command] {
                if (after_a_command) {
                  InterruptScope earlier;
                  earlier.EndIfInterrupted();
                }
                ::signal(SIGHUP, SIG_IGN);
                sys_SignalHandlingChanged();
                InterruptScope command;
                ::raise(SIGHUP);
                if (sys_StopRequested()) return 2;
                command.EndIfInterrupted();
                return 0;
              }),
              0);
  }
}

// A program that takes the signals itself (the graphical client's end of
// session) ends itself: a command it runs stops at its safe points and the
// program goes on, its handler having run.
TEST(Interrupts, ASignalTheProgramHandlesItselfStopsTheCommandButNotTheProgram) {
  for (int signal_number : {SIGTERM, SIGHUP}) {
    SCOPED_TRACE(signal_number);
    EXPECT_EQ(InChild([signal_number] {
                SignalPipe pipe;
                if (pipe.Open({SIGTERM, SIGHUP}, true) != 0) return 10;
                {
                  InterruptScope command;
                  if (sys_StopRequested()) return 11;
                  ::raise(signal_number);
                  if (!sys_StopRequested()) return 12;
                  command.EndIfInterrupted();
                }
                if (pipe.Take() != std::vector<int>{signal_number}) return 13;
                if (!sys_StopRequested()) return 14;  // the request stays until the program clears it
                sys_ClearStopRequest();
                return sys_StopRequested() ? 15 : 0;
              }),
              0);
  }
}

int polls = 0;
void CountPoll() {
  ++polls;
  if (polls == 2) sys_RequestStop();
}

TEST(Interrupts, ATimeBoundAndThePollAskToStopAtTheSafePoints) {
  sys_ClearStopRequest();
  {
    // Read before the bound is set, so that a clock tick between the two
    // cannot make the bound look early.
    const std::int64_t start = sys_MonotonicMs();
    StopDeadline bound(30);
    while (!sys_StopRequested() && sys_MonotonicMs() - start < 5000) {
    }
    EXPECT_GE(sys_MonotonicMs() - start, 30);
    EXPECT_LT(sys_MonotonicMs() - start, 1000) << "the bound is seen soon after it passed";
    sys_ClearStopRequest();
  }
  EXPECT_FALSE(sys_StopRequested()) << "without the bound nothing asks";

  polls = 0;
  sys_SetStopPoll(CountPoll);
  const std::int64_t start = sys_MonotonicMs();
  while (!sys_StopRequested() && sys_MonotonicMs() - start < 5000) {
  }
  sys_SetStopPoll(nullptr);
  EXPECT_EQ(polls, 2) << "the poll asked on its second look";
  EXPECT_GE(sys_MonotonicMs() - start, 100) << "at most every 100 ms";
  sys_ClearStopRequest();
}

}  // namespace
