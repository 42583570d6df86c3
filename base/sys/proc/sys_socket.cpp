#include "base/sys/proc/sys_socket.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <linux/sockios.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <string>

#include "base/sys/proc/sys_interrupt.h"

namespace {

using Clock = std::chrono::steady_clock;

// Waits for the events within timeout_ms, counting down across signals.
// 1 when ready, -1 with ETIMEDOUT or the poll error. A signal that asks the
// program to stop (sys_StopRequested) ends the wait with EINTR: a peer that
// sends nothing must not hold a program that was told to end.
int WaitFor(int fd, short events, int timeout_ms) {
  // The wait goes in slices: a signal that came just before the poll
  // began would otherwise go unseen until the whole time-out ran out.
  constexpr int kSlice = 200;
  const auto deadline = Clock::now() + std::chrono::milliseconds(timeout_ms < 0 ? 0 : timeout_ms);
  for (;;) {
    if (sys_StopRequested()) {
      errno = EINTR;
      return -1;
    }
    int wait = kSlice;
    if (timeout_ms >= 0) {
      auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
      wait = left > kSlice ? kSlice : left > 0 ? static_cast<int>(left) : 0;
    }
    pollfd entry{fd, events, 0};
    int ready = ::poll(&entry, 1, wait);
    if (ready > 0) return 1;
    if (ready == 0) {
      if (timeout_ms >= 0 && Clock::now() >= deadline) {
        errno = ETIMEDOUT;
        return -1;
      }
      continue;
    }
    if (errno != EINTR) return -1;
  }
}

}  // namespace

int sys_SocketOpen(int family, int type, int protocol) { return ::socket(family, type | SOCK_CLOEXEC, protocol); }

int sys_SocketClose(int fd) { return ::close(fd); }

int sys_ParseIPv4(std::string_view host, in_addr& out) {
  out.s_addr = 0;
  std::string text(host);
  return ::inet_pton(AF_INET, text.c_str(), &out) == 1 ? 0 : -1;
}

int sys_ResolveIPv4(std::string_view host, in_addr& out) {
  out.s_addr = 0;
  if (host.empty()) {
    out.s_addr = htonl(INADDR_ANY);
    return 0;
  }
  if (sys_ParseIPv4(host, out) == 0) return 0;
  std::string text(host);
  addrinfo hints{};
  hints.ai_family = AF_INET;
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* found = nullptr;
  if (::getaddrinfo(text.c_str(), nullptr, &hints, &found) != 0 || found == nullptr) return -1;
  out = reinterpret_cast<const sockaddr_in*>(found->ai_addr)->sin_addr;
  ::freeaddrinfo(found);
  return 0;
}

int sys_SocketConnect(int fd, const sockaddr_in& address, int timeout_ms) {
  const auto* target = reinterpret_cast<const sockaddr*>(&address);
  if (timeout_ms < 0) {
    if (::connect(fd, target, sizeof address) == 0) return 0;
    if (errno != EINTR) return -1;
    // An interrupted connect goes on in the background: wait for its end.
  } else {
    // A non-blocking connect, so that a host that never answers costs at
    // most the time-out; the socket is blocking again afterwards.
    int flags = ::fcntl(fd, F_GETFL);
    if (flags < 0 || ::fcntl(fd, F_SETFL, flags | O_NONBLOCK) != 0) return -1;
    int result = ::connect(fd, target, sizeof address);
    int saved = errno;
    ::fcntl(fd, F_SETFL, flags);
    if (result == 0) return 0;
    if (saved != EINPROGRESS && saved != EINTR) {
      errno = saved;
      return -1;
    }
  }
  if (WaitFor(fd, POLLOUT, timeout_ms) < 0) return -1;
  int error = 0;
  socklen_t length = sizeof error;
  if (::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &length) != 0) return -1;
  if (error != 0) {
    errno = error;
    return -1;
  }
  return 0;
}

int sys_SocketBind(int fd, const sockaddr_in& address) {
  return ::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address);
}

int sys_SocketListen(int fd, int backlog) { return ::listen(fd, backlog); }

int sys_SocketOption(int fd, int option, int value) {
  return ::setsockopt(fd, SOL_SOCKET, option, &value, sizeof value);
}

int sys_SocketWait(int fd, int timeout_ms) {
  if (WaitFor(fd, POLLIN, timeout_ms) == 1) return 1;
  return errno == ETIMEDOUT ? 0 : -1;
}

int sys_SocketAccept(int fd, sockaddr_in* peer) {
  for (;;) {
    sockaddr_in address{};
    socklen_t length = sizeof address;
    int accepted = ::accept4(fd, reinterpret_cast<sockaddr*>(&address), &length, SOCK_CLOEXEC);
    if (accepted >= 0) {
      if (peer) *peer = address;
      return accepted;
    }
    if (errno != EINTR) return -1;
  }
}

ssize_t sys_SocketReceive(int fd, void* buffer, size_t size, int timeout_ms) {
  for (;;) {
    // Data that is there already needs no wait: the poll is only paid for
    // when the receive would block.
    ssize_t got = ::recv(fd, buffer, size, MSG_DONTWAIT);
    if (got >= 0) return got;
    if (errno == EINTR) continue;
    if (errno != EAGAIN && errno != EWOULDBLOCK) return -1;
    if (WaitFor(fd, POLLIN, timeout_ms) < 0) return -1;
  }
}

ssize_t sys_SocketSend(int fd, const void* data, size_t length) {
  for (;;) {
    ssize_t sent = ::send(fd, data, length, MSG_NOSIGNAL);
    if (sent >= 0 || errno != EINTR) return sent;
  }
}

int sys_SocketWaitWritable(int fd, int timeout_ms) {
  if (WaitFor(fd, POLLOUT, timeout_ms) == 1) return 1;
  return errno == ETIMEDOUT ? 0 : -1;
}

ssize_t sys_SocketSendNow(int fd, const void* data, size_t length) {
  for (;;) {
    ssize_t sent = ::send(fd, data, length, MSG_NOSIGNAL | MSG_DONTWAIT);
    if (sent >= 0 || errno != EINTR) return sent;
  }
}

int sys_SocketShutdown(int fd, int how) { return ::shutdown(fd, how); }

int sys_SocketLocalPort(int fd) {
  sockaddr_in address{};
  socklen_t length = sizeof address;
  if (::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0) return -1;
  return ntohs(address.sin_port);
}

long sys_SocketUnsent(int fd) {
  int queued = 0;
  if (::ioctl(fd, SIOCOUTQ, &queued) != 0) return -1;
  return queued;
}
