// A link between X clients and the test's X server that a test can look
// into and slow down: it listens on a loopback TCP port (a display name of
// its own, Display()) and carries each connection to the server's local
// socket, counting the requests the clients send and holding what the
// server sends back for a fixed delay, as a remote display's network would.
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace x11test {

class XLink {
 public:
  // Listens for clients of the server that DISPLAY names (":N"); each byte
  // from the server reaches its client `delayMs` after it arrived.
  explicit XLink(int delayMs) : delayMs_(delayMs) {
    const char* display = std::getenv("DISPLAY");
    if (display == nullptr || display[0] != ':') return;
    server_ = "/tmp/.X11-unix/X" + std::string(display + 1, std::strcspn(display + 1, "."));
    listen_ = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof a;
    if (listen_ < 0 || ::bind(listen_, reinterpret_cast<sockaddr*>(&a), len) != 0 || ::listen(listen_, 4) != 0 ||
        ::getsockname(listen_, reinterpret_cast<sockaddr*>(&a), &len) != 0 || ntohs(a.sin_port) <= 6000)
      return;
    // A display's TCP port is 6000 plus its number.
    display_ = "127.0.0.1:" + std::to_string(ntohs(a.sin_port) - 6000);
    accepting_ = std::thread([this] { Accept(); });
  }
  ~XLink() {
    if (listen_ >= 0) ::shutdown(listen_, SHUT_RDWR);
    if (accepting_.joinable()) accepting_.join();
    if (listen_ >= 0) ::close(listen_);
    for (auto& c : links_) c->Close();
    links_.clear();
  }
  XLink(const XLink&) = delete;
  XLink& operator=(const XLink&) = delete;

  // Empty when the link could not listen.
  const std::string& Display() const { return display_; }
  // The requests all clients have sent through the link so far.
  long Requests() const { return requests_.load(); }

 private:
  struct Chunk {
    std::chrono::steady_clock::time_point due;
    std::string bytes;
  };

  // One client's connection: requests counted on the way in, the
  // server's bytes held on the way out.
  class Connection {
   public:
    Connection(int client, int server, int delayMs, std::atomic<long>* requests)
        : client_(client), server_(server), delay_(delayMs), requests_(requests) {
      threads_.emplace_back([this] { ToServer(); });
      threads_.emplace_back([this] { FromServer(); });
      threads_.emplace_back([this] { ToClient(); });
    }
    void Close() {
      ::shutdown(client_, SHUT_RDWR);
      ::shutdown(server_, SHUT_RDWR);
      {
        std::lock_guard<std::mutex> lock(mutex_);
        closed_ = true;
      }
      ready_.notify_all();
      for (auto& t : threads_) t.join();
      ::close(client_);
      ::close(server_);
    }

   private:
    void ToServer() {
      char buffer[65536];
      for (;;) {
        ssize_t n = ::read(client_, buffer, sizeof buffer);
        if (n <= 0 || !WriteAll(server_, buffer, static_cast<size_t>(n))) break;
        Count(reinterpret_cast<const unsigned char*>(buffer), static_cast<size_t>(n));
      }
      ::shutdown(server_, SHUT_WR);
    }
    void FromServer() {
      char buffer[65536];
      for (;;) {
        ssize_t n = ::read(server_, buffer, sizeof buffer);
        std::lock_guard<std::mutex> lock(mutex_);
        if (n <= 0) {
          ended_ = true;
        } else {
          pending_.push_back(Chunk{std::chrono::steady_clock::now() + delay_, std::string(buffer, n)});
        }
        ready_.notify_all();
        if (n <= 0) return;
      }
    }
    void ToClient() {
      std::unique_lock<std::mutex> lock(mutex_);
      for (;;) {
        ready_.wait(lock, [this] { return closed_ || ended_ || !pending_.empty(); });
        if (closed_) return;
        if (pending_.empty()) break;
        Chunk c = std::move(pending_.front());
        pending_.pop_front();
        lock.unlock();
        std::this_thread::sleep_until(c.due);
        bool sent = WriteAll(client_, c.bytes.data(), c.bytes.size());
        lock.lock();
        if (!sent) return;
      }
      ::shutdown(client_, SHUT_WR);
    }
    // A send, not a write: when the test has closed its display, the held
    // bytes still due to it meet a closed socket, and a write's SIGPIPE
    // would end the whole test program.
    static bool WriteAll(int fd, const char* p, size_t n) {
      while (n > 0) {
        ssize_t w = ::send(fd, p, n, MSG_NOSIGNAL);
        if (w < 0 && errno == EINTR) continue;
        if (w <= 0) return false;
        p += w;
        n -= static_cast<size_t>(w);
      }
      return true;
    }
    // Counts the requests in the client's bytes: after the connection's
    // opening (12 bytes, then the authorisation's name and data, each padded
    // to 4), each request says its length in 4-byte units in its bytes 2-3,
    // or, where that is 0 (a big request), in the 4 bytes after them.
    void Count(const unsigned char* p, size_t n) {
      for (size_t i = 0; i < n;) {
        if (skip_ > 0) {
          size_t k = std::min(skip_, n - i);
          skip_ -= k;
          i += k;
          continue;
        }
        head_.push_back(p[i++]);
        size_t want = !opened_ ? 12 : head_.size() >= 4 && Word(2) == 0 ? 8 : 4;
        if (head_.size() < want) continue;
        size_t whole;
        if (!opened_) {
          opened_ = true;
          little_ = head_[0] == 'l';
          whole = 12 + Padded(Word(6)) + Padded(Word(8));
        } else {
          ++*requests_;
          whole = 4 * (want == 8 ? Long(4) : Word(2));
          if (whole < want) whole = want;  // not X: never stall on it
        }
        skip_ = whole - want;
        head_.clear();
      }
    }
    size_t Word(size_t at) const {
      return little_ ? head_[at] | head_[at + 1] << 8 : head_[at] << 8 | head_[at + 1];
    }
    size_t Long(size_t at) const {
      return little_ ? Word(at) | Word(at + 2) << 16 : Word(at) << 16 | Word(at + 2);
    }
    static size_t Padded(size_t n) { return (n + 3) / 4 * 4; }

    int client_;
    int server_;
    std::chrono::milliseconds delay_;
    std::atomic<long>* requests_;
    std::vector<std::thread> threads_;
    std::mutex mutex_;
    std::condition_variable ready_;
    std::deque<Chunk> pending_;
    bool ended_ = false;
    bool closed_ = false;
    std::vector<unsigned char> head_;
    size_t skip_ = 0;
    bool opened_ = false;
    bool little_ = true;
  };

  void Accept() {
    for (;;) {
      int client = ::accept(listen_, nullptr, nullptr);
      if (client < 0) return;
      int on = 1;
      ::setsockopt(client, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
      int server = ::socket(AF_UNIX, SOCK_STREAM, 0);
      sockaddr_un a{};
      a.sun_family = AF_UNIX;
      std::strncpy(a.sun_path, server_.c_str(), sizeof a.sun_path - 1);
      if (server < 0 || ::connect(server, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
        if (server >= 0) ::close(server);
        ::close(client);
        continue;
      }
      links_.push_back(std::make_unique<Connection>(client, server, delayMs_, &requests_));
    }
  }

  int delayMs_;
  std::string server_;
  std::string display_;
  int listen_ = -1;
  std::thread accepting_;
  std::vector<std::unique_ptr<Connection>> links_;
  std::atomic<long> requests_{0};
};

}  // namespace x11test
