// Console answers: lines from standard input read one at a time, and the
// echo of a terminal turned off for a password and back on afterwards.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <termios.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "base/sys/env/sys_console.h"

namespace {

// Puts `fd` on standard input for the life of the scope.
class StdinScope {
 public:
  explicit StdinScope(int fd) : saved_(::dup(STDIN_FILENO)) { ::dup2(fd, STDIN_FILENO); }
  ~StdinScope() {
    ::dup2(saved_, STDIN_FILENO);
    ::close(saved_);
  }

 private:
  int saved_;
};

TEST(SysConsoleTest, LinesComeOneAtATimeWithinTheirLimit) {
  int fds[2];
  ASSERT_EQ(::pipe(fds), 0);
  const std::string input = "first\r\n" + std::string(300, 'x') + "\nthird";
  ASSERT_EQ(::write(fds[1], input.data(), input.size()), static_cast<ssize_t>(input.size()));
  ::close(fds[1]);
  StdinScope scope(fds[0]);
  ::close(fds[0]);
  std::string line;
  EXPECT_EQ(sys_ReadConsoleLine(line, 255), 1);
  EXPECT_EQ(line, "first");
  EXPECT_EQ(sys_ReadConsoleLine(line, 255), 1);
  EXPECT_EQ(line, std::string(255, 'x'));
  EXPECT_EQ(sys_ReadConsoleLine(line, 255), 1);
  EXPECT_EQ(line, "third");
  EXPECT_EQ(sys_ReadConsoleLine(line, 255), 0);
  EXPECT_EQ(line, "");
}

TEST(SysConsoleTest, EchoIsOffOnATerminalWhileTheGuardLives) {
  int master = ::posix_openpt(O_RDWR | O_NOCTTY);
  ASSERT_GE(master, 0);
  ASSERT_EQ(::grantpt(master), 0);
  ASSERT_EQ(::unlockpt(master), 0);
  int terminal = ::open(::ptsname(master), O_RDWR | O_NOCTTY);
  ASSERT_GE(terminal, 0);
  {
    StdinScope scope(terminal);
    termios mode{};
    ASSERT_EQ(::tcgetattr(STDIN_FILENO, &mode), 0);
    ASSERT_NE(mode.c_lflag & ECHO, 0u);
    {
      ConsoleEchoOff hidden;
      ASSERT_EQ(::tcgetattr(STDIN_FILENO, &mode), 0);
      EXPECT_EQ(mode.c_lflag & ECHO, 0u);
    }
    ASSERT_EQ(::tcgetattr(STDIN_FILENO, &mode), 0);
    EXPECT_NE(mode.c_lflag & ECHO, 0u);
  }
  ::close(terminal);
  ::close(master);
}

}  // namespace
