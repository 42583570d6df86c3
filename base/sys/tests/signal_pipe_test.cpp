// Signals noted on a pipe: a real signal to the process becomes a readable
// byte, the former handlers come back on close, and ignored signals stay
// ignored.
#include <gtest/gtest.h>
#include <signal.h>

#include "base/sys/proc/sys_signal_pipe.h"
#include "base/sys/proc/sys_wait.h"

namespace {

void (*HandlerOf(int number))(int) {
  struct sigaction now {};
  sigaction(number, nullptr, &now);
  return now.sa_handler;
}

TEST(SignalPipeTest, RealSignalsBecomeBytesInOrder) {
  SignalPipe pipe;
  ASSERT_EQ(pipe.Open({SIGTERM, SIGHUP}), 0);
  std::vector<bool> ready;
  EXPECT_EQ(sys_WaitReadable({pipe.read_end()}, 0, ready), 0) << "nothing came yet";
  ASSERT_EQ(raise(SIGHUP), 0);
  ASSERT_EQ(raise(SIGTERM), 0);
  ASSERT_EQ(sys_WaitReadable({pipe.read_end()}, 1000, ready), 1);
  EXPECT_EQ(pipe.Take(), (std::vector<int>{SIGHUP, SIGTERM}));
  EXPECT_TRUE(pipe.Take().empty());
  SignalPipe second;
  EXPECT_EQ(second.Open({SIGUSR1}), -1) << "one pipe at a time";
}

TEST(SignalPipeTest, CloseRestoresAndIgnoredSignalsStayIgnored) {
  auto former = signal(SIGHUP, SIG_IGN);
  {
    SignalPipe pipe;
    ASSERT_EQ(pipe.Open({SIGTERM, SIGHUP}), 0);
    EXPECT_EQ(HandlerOf(SIGHUP), SIG_IGN);
    EXPECT_NE(HandlerOf(SIGTERM), SIG_DFL);
    ASSERT_EQ(raise(SIGHUP), 0);
    EXPECT_TRUE(pipe.Take().empty());
  }
  EXPECT_EQ(HandlerOf(SIGTERM), SIG_DFL);
  signal(SIGHUP, former);
  SignalPipe again;
  EXPECT_EQ(again.Open({SIGTERM}), 0) << "a closed pipe makes room for the next";
}

}  // namespace
