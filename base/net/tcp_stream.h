// TcpStream: the TCP connection the web connection of the document layer is
// built on (the web client's session derives from it).
//
// Life of a stream: client: Create (host, port) -> Connect -> Read/Write/
// ReadLine/WriteLine; server: Create (no host, port) -> Listen -> Accept,
// which gives a new stream per connection. The stream loses its handle when
// the peer closes (Receive answers -1 once and sets the end flag, which
// only a new Create clears), on any send or receive error, and in its
// destructor; from then on reads and writes answer 0.
//
// Results: Connect and Listen 1 or -1; Receive, Read and ReadLine 1 with
// data, 0 on an error or without a handle, -1 once at the peer's close;
// Send, Write and WriteLine 1 when every byte went out, else 0 (the stream
// is shut down). Connect and Receive are bounded by the process-wide
// time-out (net_Timeout); running out is an error. Nothing is reported.
//
// ReadLine reads ahead into a buffer of the stream; Receive and Read hand
// out what it read ahead before they receive again, so lines and blocks can
// be mixed (headers by line, a body by block).
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/text/wstring.h"

// The start of the network for the TCP streams, apart from the counted socket
// uses. Nothing needs starting on this platform: Start always answers 1
// (usable).
class WinsockGuard {
 public:
  static int Start();
};

class TcpStream {
 public:
  // The longest line ReadLine collects; a peer that sends more without LF
  // gets the text so far and the answer 0.
  static constexpr size_t kMaxLine = 1u << 20;

  TcpStream() = default;
  // A stream on an accepted handle.
  explicit TcpStream(int handle) : handle_(handle) {}
  virtual ~TcpStream();
  TcpStream(const TcpStream&) = delete;
  TcpStream& operator=(const TcpStream&) = delete;

  // A new stream of this class for an accepted handle.
  virtual std::unique_ptr<TcpStream> Spawn(int handle) { return std::make_unique<TcpStream>(handle); }
  // Receives once: 1 with count > 0; -1 once when the peer closed (end flag
  // set, stream shut down); 0 on an error (the handle is closed), without a
  // handle, or after the end.
  virtual int Receive(void* buffer, int size, int& count);
  // Sends every byte: 1, or 0 after shutting the stream down.
  virtual int Send(const void* data, int length);
  // Keeps the host (none for a server) and port and opens a socket; its
  // handle, or -1.
  virtual int Create(std::optional<std::string_view> host, int port);
  // Binds the any-address at the port and listens; 1, or -1 (shut down).
  virtual int Listen();
  // Connects to the host: a dotted address when it begins with a digit,
  // else a name to look up. 1, or -1 (a failed connect shuts down; errno
  // keeps the connect's reason).
  virtual int Connect();
  // Waits up to the time for a connection: null when none came; else a new
  // stream (the caller owns it) with the peer's dotted address, without a
  // handle when the accept itself failed.
  virtual std::unique_ptr<TcpStream> Accept(int seconds, int milliseconds);
  virtual int Read(void* buffer, int size, int& count) { return Receive(buffer, size, count); }
  virtual int Write(const void* data, int length) { return Send(data, length); }
  // One line without its LF (a CR is dropped) in `text`: 1. 0 when a read
  // fails first or the line grows past kMaxLine; `text` holds what came.
  virtual int ReadLine(std::string& text, int& length);
  // The escaped 8-bit form of the text and CR LF; 1, or 0.
  virtual int WriteLine(const WString& text);
  // Shuts the sending side down and closes the handle.
  void Shutdown();

  int handle() const { return handle_; }
  const std::optional<std::string>& host() const { return host_; }
  int port() const { return port_; }
  const WString& peer_address() const { return peer_; }
  std::uint32_t bytes_sent() const { return sent_; }
  std::uint32_t bytes_received() const { return received_; }
  bool at_end() const { return end_; }
  // The local port of a listening stream (for port 0, chosen by the system).
  int LocalPort() const;

 private:
  std::optional<std::string> host_;
  int port_ = 0;
  WString peer_;
  std::uint32_t sent_ = 0;
  std::uint32_t received_ = 0;
  int handle_ = -1;
  bool end_ = false;
  // Read-ahead of ReadLine, handed out first by Receive.
  std::vector<char> ahead_;
  size_t ahead_pos_ = 0;
  size_t ahead_end_ = 0;
};
