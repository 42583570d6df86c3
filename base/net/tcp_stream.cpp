#include "base/net/tcp_stream.h"

#include <arpa/inet.h>
#include <sys/socket.h>

#include <algorithm>
#include <cstdio>
#include <cerrno>
#include <cstring>

#include "base/net/sockets.h"
#include "base/sys/proc/sys_socket.h"

namespace {

constexpr size_t kReadAhead = 65536;

struct GuardState {
  bool started = false;
  bool usable = false;
};

}  // namespace

int WinsockGuard::Start() {
  static GuardState state;
  if (!state.started) {
    state.started = true;
    state.usable = true;
  }
  return state.usable ? 1 : 0;
}

TcpStream::~TcpStream() { Shutdown(); }

void TcpStream::Shutdown() {
  if (handle_ < 0) return;
  sys_SocketShutdown(handle_, SHUT_WR);
  sys_SocketClose(handle_);
  handle_ = -1;
}

int TcpStream::Receive(void* buffer, int size, int& count) {
  count = 0;
  if (ahead_pos_ < ahead_end_ && size > 0) {
    size_t take = std::min(ahead_end_ - ahead_pos_, static_cast<size_t>(size));
    std::memcpy(buffer, ahead_.data() + ahead_pos_, take);
    ahead_pos_ += take;
    count = static_cast<int>(take);
    return 1;
  }
  if (handle_ < 0 || end_ || size <= 0) return 0;
  ssize_t got = sys_SocketReceive(handle_, buffer, static_cast<size_t>(size), net_Timeout() * 1000);
  if (got > 0) {
    count = static_cast<int>(got);
    received_ += static_cast<std::uint32_t>(got);
    return 1;
  }
  if (got == 0) {
    end_ = true;
    Shutdown();
    return -1;
  }
  sys_SocketClose(handle_);
  handle_ = -1;
  return 0;
}

int TcpStream::Send(const void* data, int length) {
  const char* bytes = static_cast<const char*>(data);
  int done = 0;
  // A send may take only part of the bytes; the rest follows until all are
  // out, so a success always means the whole text went.
  while (done < length) {
    ssize_t sent = handle_ < 0 ? -1 : sys_SocketSend(handle_, bytes + done, static_cast<size_t>(length - done));
    if (sent < 0) {
      Shutdown();
      return 0;
    }
    done += static_cast<int>(sent);
  }
  if (handle_ < 0) return 0;
  sent_ += static_cast<std::uint32_t>(length);
  return 1;
}

int TcpStream::Create(std::optional<std::string_view> host, int port) {
  if (host)
    host_ = std::string(*host);
  else
    host_.reset();
  port_ = port;
  if (WinsockGuard::Start() == 0) return -1;
  Shutdown();
  // A new connection: nothing of the last one's end or read-ahead carries
  // over (a client repeats a request on the same stream).
  end_ = false;
  ahead_pos_ = ahead_end_ = 0;
  handle_ = sys_SocketOpen(AF_INET, SOCK_STREAM, 0);
  return handle_;
}

int TcpStream::Listen() {
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_ANY);
  address.sin_port = htons(static_cast<uint16_t>(port_));
  if (sys_SocketOption(handle_, SO_REUSEADDR, 1) != 0 || sys_SocketOption(handle_, SO_KEEPALIVE, 1) != 0 ||
      sys_SocketBind(handle_, address) != 0 || sys_SocketListen(handle_, SOMAXCONN) != 0) {
    Shutdown();
    return -1;
  }
  return 1;
}

int TcpStream::Connect() {
  if (!host_) return -1;
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<uint16_t>(port_));
  const bool dotted = !host_->empty() && (*host_)[0] >= '0' && (*host_)[0] <= '9';
  if (dotted ? sys_ParseIPv4(*host_, address.sin_addr) != 0
             : host_->empty() || sys_ResolveIPv4(*host_, address.sin_addr) != 0)
    return -1;
  if (sys_SocketConnect(handle_, address, net_Timeout() * 1000) != 0) {
    // The caller may name the reason: the shutdown must not replace it.
    int error = errno;
    Shutdown();
    errno = error;
    return -1;
  }
  return 1;
}

std::unique_ptr<TcpStream> TcpStream::Accept(int seconds, int milliseconds) {
  if (sys_SocketWait(handle_, seconds * 1000 + milliseconds) != 1) return nullptr;
  sockaddr_in peer{};
  int accepted = sys_SocketAccept(handle_, &peer);
  std::unique_ptr<TcpStream> stream = Spawn(accepted < 0 ? -1 : accepted);
  const auto* octets = reinterpret_cast<const unsigned char*>(&peer.sin_addr.s_addr);
  char text[16];
  std::snprintf(text, sizeof text, "%d.%d.%d.%d", octets[0], octets[1], octets[2], octets[3]);
  stream->peer_ = WString(text);
  return stream;
}

int TcpStream::ReadLine(std::string& text, int& length) {
  text.clear();
  length = 0;
  for (;;) {
    if (ahead_pos_ == ahead_end_) {
      // Refilled through Read, so a class that overrides reading sees it.
      ahead_.resize(kReadAhead);
      ahead_pos_ = ahead_end_ = 0;
      int count = 0;
      if (Read(ahead_.data(), static_cast<int>(ahead_.size()), count) <= 0 || count <= 0) {
        length = static_cast<int>(text.size());
        return 0;
      }
      ahead_end_ = static_cast<size_t>(count);
    }
    const char* start = ahead_.data() + ahead_pos_;
    size_t room = kMaxLine - text.size();
    size_t scan = std::min(ahead_end_ - ahead_pos_, room + 1);
    const void* lf = std::memchr(start, '\n', scan);
    size_t run = lf ? static_cast<size_t>(static_cast<const char*>(lf) - start) : scan;
    // A run without CR is appended whole; CRs cost a byte-wise copy only in
    // the runs that hold one.
    if (!std::memchr(start, '\r', run) && run <= room) {
      text.append(start, run);
      ahead_pos_ += run;
    } else {
      for (size_t i = 0; i < run && text.size() < kMaxLine; ++i) {
        if (start[i] != '\r') text.push_back(start[i]);
        ++ahead_pos_;
      }
    }
    if (lf && ahead_pos_ == static_cast<size_t>(static_cast<const char*>(lf) - ahead_.data())) {
      ++ahead_pos_;
      length = static_cast<int>(text.size());
      return 1;
    }
    if (text.size() >= kMaxLine) {
      // A peer that never ends its line must not make this stream hold
      // unbounded memory: the line so far, as for a failed read.
      length = static_cast<int>(text.size());
      return 0;
    }
  }
}

int TcpStream::WriteLine(const WString& text) {
  std::string line = text.ToEscaped();
  line += "\r\n";
  return Send(line.data(), static_cast<int>(line.size()));
}

int TcpStream::LocalPort() const { return sys_SocketLocalPort(handle_); }
