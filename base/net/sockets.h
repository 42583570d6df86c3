// Sockets: the TCP (or UDP) connections of the local-server line protocol.
//
// Life of a socket: made (no handle) -> Create (opens the handle, taking one
// socket use) or Attach (takes over an accepted handle) -> Bind/Listen/
// Accept for a server, Connect/ConnectText for a client -> Receive/Send
// (or Read/Write, which a derived class may buffer) -> deleted, which closes
// the handle and gives back the use a Create took.
//
// Results are the platform's: 0 or -1, byte counts (0 at the end of a
// stream, negative on error). Nothing is reported here. Every receive and
// connect is bounded by the process-wide time-out (net_Timeout, 60 s unless
// set): running out is a receive or connect error, so a dead peer never
// holds a program for ever. A send moves what the system takes at once;
// callers that must send everything loop (StreamBuffer::WriteAll does).
//
// The socket use count (sock_Startup/sock_Cleanup) is bookkeeping only on
// this platform: the network needs no start; the count says whether any
// user (a socket that was created, the database session) is still there.
#pragma once

#include <netinet/in.h>
#include <sys/socket.h>

#include <memory>
#include <string>
#include <string_view>

// Adds one socket use; 0.
int sock_Startup();
// Takes one use away; 0.
int sock_Cleanup();
int sock_UseCount();

// The time-out of every connect and receive, in seconds (60 at start, or
// ORVA_NET_TIMEOUT); a value below 1 means 1.
int net_Timeout();
void net_SetTimeout(int seconds);
// The bounds of one exchange with the local server: the seconds a whole
// reply may take (600, or ORVA_NET_DEADLINE) and the most data lines a
// reply may announce (1,000,000, or ORVA_NET_MAXLINES).
int net_ExchangeSeconds();
int net_MaxReplyLines();
// Puts back the state of a fresh process (use count 0, the bounds from the
// environment); for tests.
void net_ResetForTests();

// While a NetDeadline lives, every receive of a Socket ends at the deadline
// at the latest (ETIMEDOUT), however steadily the peer sends. Scopes do not
// nest: an inner one replaces the deadline until it ends.
class NetDeadline {
 public:
  explicit NetDeadline(int seconds);
  ~NetDeadline();
  NetDeadline(const NetDeadline&) = delete;
  NetDeadline& operator=(const NetDeadline&) = delete;

 private:
  long long previous_;
};

inline constexpr int kServerDefaultPort = 6666;

// The address of the local server: "host:port", the port 6666 when the text
// names none.
class ServerAddress {
 public:
  explicit ServerAddress(std::string_view text);
  const std::string& text() const { return address_; }
  const std::string& source() const { return source_; }

 private:
  std::string address_;
  std::string source_;
};

// An IPv4 socket address of a host (empty: the any-address) and port.
class SocketAddress {
 public:
  SocketAddress(std::string_view host, int port, int family = AF_INET);
  virtual ~SocketAddress() = default;
  // The address that accept fills: AF_INET, port 0, no host.
  static SocketAddress ForAccept() { return SocketAddress("", 0, AF_INET); }

  // Fills the platform address; -1 when the host is unknown (the address
  // stays zero), else 0.
  int Resolve();
  sockaddr_in* Addr() { return &address_; }
  const sockaddr_in* Addr() const { return &address_; }
  int Length() const { return static_cast<int>(sizeof address_); }
  socklen_t* LengthPtr() { return &length_; }

 private:
  sockaddr_in address_{};
  socklen_t length_ = sizeof(sockaddr_in);
  int family_;
  int port_;
  std::string host_;
};

// A byte transport: counts moved, 0 at the end of the stream, negative on
// error.
class NetTransport {
 public:
  virtual ~NetTransport() = default;
  virtual int Receive(void* buffer, int size) = 0;
  virtual int Send(const void* data, int length) = 0;
};

class Socket : public NetTransport {
 public:
  explicit Socket(int type = SOCK_STREAM, int family = AF_INET, int protocol = 0);
  // Closes the handle; gives back the socket use that Create took.
  ~Socket() override;
  Socket(const Socket&) = delete;
  Socket& operator=(const Socket&) = delete;

  // Receives once (retried when interrupted; bounded by the time-out).
  int Receive(void* buffer, int size) override;
  // Sends once: the bytes the system took, or -1.
  int Send(const void* data, int length) override;

  // Takes a socket use and opens the handle; 0, or -1.
  virtual int Create();
  // Takes over an open handle (a handle held before is closed).
  virtual void Attach(int handle);
  virtual int BindPort(int port) { return Bind("", port); }
  // -1 when the host is unknown, else the bind's result.
  virtual int Bind(std::string_view host, int port);
  // "host:port"; -1 without a ':' (nothing is touched then).
  virtual int ConnectText(std::string_view text);
  // -1 when the host is unknown or the connect fails or runs out of time.
  virtual int Connect(std::string_view host, int port);
  virtual int Listen(int backlog);
  // Waits for a connection; its handle, or -1. The peer's address goes
  // into `address`.
  int AcceptHandle(SocketAddress& address);
  // Waits for a connection; a new stream socket for it (the caller owns it),
  // or null when accept failed.
  virtual std::unique_ptr<Socket> Accept();
  // Receive and Send through the virtual slots, so that a derived class can
  // buffer them.
  virtual int Read(void* buffer, int size) { return Receive(buffer, size); }
  virtual int Write(const void* data, int length) { return Send(data, length); }
  // The platform shutdown's result; the handle stays open.
  virtual int Shutdown(int how);

  int handle() const { return handle_; }
  const std::string& host() const { return host_; }
  int port() const { return port_; }
  // The local port of a bound socket (for a port chosen by the system).
  int LocalPort() const;

 private:
  void Close();

  std::string host_;
  int port_ = -1;
  int family_;
  int type_;
  int protocol_;
  int handle_ = -1;
  bool started_use_ = false;
};
