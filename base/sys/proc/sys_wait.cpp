/*
 * A byte from sys_Wake makes the read end readable and so ends a sys_WaitReadable that includes
 * it, until sys_DrainWake empties the pipe.
 */
#include "base/sys/proc/sys_wait.h"

#include <fcntl.h>
#include <poll.h>

#include <cerrno>
#include <climits>

#include "base/sys/sys_time.h"

int sys_MakeWakePipe(UniqueFd& readEnd, UniqueFd& writeEnd) {
  int fds[2];
  if (::pipe2(fds, O_NONBLOCK | O_CLOEXEC) != 0) return -1;
  readEnd.reset(fds[0]);
  writeEnd.reset(fds[1]);
  return 0;
}

void sys_Wake(int writeEnd) {
  char b = 1;
  ssize_t n;
  do {
    n = ::write(writeEnd, &b, 1);
  } while (n < 0 && errno == EINTR);
}

void sys_DrainWake(int readEnd) {
  char buffer[64];
  // Ends on EAGAIN once the pipe is empty; a blocking read end would hang here while a writer
  // stays open.
  while (::read(readEnd, buffer, sizeof buffer) > 0) {
  }
}

int sys_WaitReadable(const std::vector<int>& fds, std::int64_t timeoutMs, std::vector<bool>& ready) {
  std::vector<pollfd> polls(fds.size());
  for (size_t i = 0; i < fds.size(); ++i) polls[i] = pollfd{fds[i], POLLIN, 0};
  ready.assign(fds.size(), false);
  std::int64_t deadline = timeoutMs < 0 ? -1 : sys_MonotonicMs() + timeoutMs;
  for (;;) {
    int wait = -1;
    if (deadline >= 0) {
      // Worked out again after each interruption: with 500 ms asked and a signal after 200, the
      // next poll gets 300.
      std::int64_t left = deadline - sys_MonotonicMs();
      wait = left <= 0 ? 0 : static_cast<int>(left > INT_MAX ? INT_MAX : left);
    }
    int n = ::poll(polls.data(), polls.size(), wait);
    if (n < 0) {
      if (errno == EINTR) continue;
      return -1;
    }
    if (n == 0) return 0;
    for (size_t i = 0; i < polls.size(); ++i) ready[i] = polls[i].revents != 0;
    return 1;
  }
}
