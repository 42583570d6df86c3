/*
 * Wraps the platform's IPv4 sockets in objects and keeps the process-wide limits that bound their
 * waiting. The limits, the use count and the current deadline live in one shared state, built on
 * first use from the environment. Connect and Receive take their time-out from it, and Receive is
 * also cut short by a NetDeadline in force. A socket needs Create or Attach before other
 * operations, as those work on the handle it already holds.
 */
#include "base/net/sockets.h"

#include <arpa/inet.h>

#include <cerrno>
#include <charconv>
#include <chrono>
#include <string>

#include "base/sys/sys_env.h"
#include "base/sys/proc/sys_socket.h"

namespace {

using Clock = std::chrono::steady_clock;

// A positive number from the environment, else the default.
int Setting(const char* name, int fallback) {
  std::string text;
  int value = 0;
  if (!env_Get(name, text)) return fallback;
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // The whole text must be a positive int. "90" gives 90, while "90s", "0", "-5" and a number too
  // large for int give the fallback.
  return error == std::errc() && end == text.data() + text.size() && value > 0 ? value : fallback;
}

struct NetState {
  int use_count = 0;
  int timeout_seconds = Setting("ORVA_NET_TIMEOUT", 60);
  int exchange_seconds = Setting("ORVA_NET_DEADLINE", 600);
  int max_reply_lines = Setting("ORVA_NET_MAXLINES", 1000000);
  // Milliseconds of the steady clock; 0: no deadline.
  long long deadline_ms = 0;
};

NetState& State() {
  // Built at the first call, so later changes to the environment have no effect until
  // net_ResetForTests builds a new state.
  static NetState state;
  return state;
}

long long NowMs() {
  // A steady clock is used so that setting the system time cannot shorten or stretch a running
  // deadline.
  return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now().time_since_epoch()).count();
}

int TimeoutMs() { return net_Timeout() * 1000; }

}  // namespace

// The earlier deadline is saved and put back by the destructor, so overlapping objects must end in
// reverse order of their creation.
NetDeadline::NetDeadline(int seconds) : previous_(State().deadline_ms) {
  State().deadline_ms = NowMs() + static_cast<long long>(seconds) * 1000;
}

NetDeadline::~NetDeadline() { State().deadline_ms = previous_; }

int net_ExchangeSeconds() { return State().exchange_seconds; }

int net_MaxReplyLines() { return State().max_reply_lines; }

int sock_Startup() {
  ++State().use_count;
  return 0;
}

int sock_Cleanup() {
  if (State().use_count > 0) --State().use_count;
  return 0;
}

int sock_UseCount() { return State().use_count; }

int net_Timeout() { return State().timeout_seconds; }

void net_SetTimeout(int seconds) { State().timeout_seconds = seconds < 1 ? 1 : seconds; }

void net_ResetForTests() { State() = NetState(); }

ServerAddress::ServerAddress(std::string_view text) : source_(text) {
  address_ = source_;
  // A ':' anywhere counts as a port being given: "alpha" becomes "alpha:6666", while "alpha:7000"
  // stays as it is. source_ keeps the text as passed.
  if (address_.find(':') == std::string::npos) address_ += ":" + std::to_string(kServerDefaultPort);
}

SocketAddress::SocketAddress(std::string_view host, int port, int family)
    : family_(family), port_(port), host_(host) {}

int SocketAddress::Resolve() {
  address_ = sockaddr_in{};
  address_.sin_family = static_cast<sa_family_t>(family_);
  address_.sin_port = htons(static_cast<uint16_t>(port_));
  if (sys_ResolveIPv4(host_, address_.sin_addr) != 0) {
    // The family and port were already filled in, so the address is cleared again to leave nothing
    // half set after a failure.
    address_ = sockaddr_in{};
    return -1;
  }
  return 0;
}

Socket::Socket(int type, int family, int protocol) : family_(family), type_(type), protocol_(protocol) {}

Socket::~Socket() {
  Close();
  // An attached handle took no use, so one is given back only if Create ran on this object.
  if (started_use_) sock_Cleanup();
}

void Socket::Close() {
  if (handle_ >= 0) sys_SocketClose(handle_);
  // Resetting the handle makes a repeated Close harmless and keeps a reused descriptor number from
  // being closed by mistake.
  handle_ = -1;
}

int Socket::Receive(void* buffer, int size) {
  if (size < 0) return -1;
  int wait = TimeoutMs();
  if (long long deadline = State().deadline_ms) {
    long long left = deadline - NowMs();
    if (left <= 0) {
      errno = ETIMEDOUT;
      return -1;
    }
    // The shorter limit wins: with a 60 s time-out and 20 s left to the deadline, this receive
    // waits at most 20 s. The cast loses nothing, since left is below an int here.
    if (left < wait) wait = static_cast<int>(left);
  }
  return static_cast<int>(sys_SocketReceive(handle_, buffer, static_cast<size_t>(size), wait));
}

int Socket::Send(const void* data, int length) {
  if (length < 0) return -1;
  return static_cast<int>(sys_SocketSend(handle_, data, static_cast<size_t>(length)));
}

int Socket::Create() {
  // Calling Create again replaces the handle but takes no second use. A failed open keeps the use
  // until the destructor returns it.
  if (!started_use_) {
    sock_Startup();
    started_use_ = true;
  }
  Close();
  handle_ = sys_SocketOpen(family_, type_, protocol_);
  return handle_ >= 0 ? 0 : -1;
}

void Socket::Attach(int handle) {
  Close();
  handle_ = handle;
}

int Socket::Bind(std::string_view host, int port) {
  // Host and port are recorded before resolving, so they show the last attempt even when it
  // failed.
  host_ = host;
  port_ = port;
  SocketAddress address(host, port, family_);
  if (address.Resolve() != 0) return -1;
  return sys_SocketBind(handle_, *address.Addr()) == 0 ? 0 : -1;
}

int Socket::ConnectText(std::string_view text) {
  size_t colon = text.find(':');
  if (colon == std::string_view::npos) return -1;
  std::string_view digits = text.substr(colon + 1);
  int port = 0;
  std::from_chars(digits.data(), digits.data() + digits.size(), port);
  return Connect(text.substr(0, colon), port);
}

int Socket::Connect(std::string_view host, int port) {
  host_ = host;
  port_ = port;
  SocketAddress address(host, port, AF_INET);
  if (address.Resolve() != 0) return -1;
  // The connect is bounded by the time-out alone; a NetDeadline does not shorten it.
  return sys_SocketConnect(handle_, *address.Addr(), TimeoutMs()) == 0 ? 0 : -1;
}

int Socket::Listen(int backlog) { return sys_SocketListen(handle_, backlog) == 0 ? 0 : -1; }

int Socket::AcceptHandle(SocketAddress& address) { return sys_SocketAccept(handle_, address.Addr()); }

std::unique_ptr<Socket> Socket::Accept() {
  SocketAddress address = SocketAddress::ForAccept();
  int accepted = AcceptHandle(address);
  if (accepted < 0) return nullptr;
  auto socket = std::make_unique<Socket>(SOCK_STREAM, AF_INET, 0);
  // The new object owns the accepted handle and closes it, but adds nothing to the use count
  // because Create is not called.
  socket->Attach(accepted);
  return socket;
}

int Socket::Shutdown(int how) { return sys_SocketShutdown(handle_, how) == 0 ? 0 : -1; }

int Socket::LocalPort() const { return sys_SocketLocalPort(handle_); }
