// A protocol connection whose input is a fuzz input: the bytes arrive in
// receives of varying size (the first input byte chooses the size), then
// the stream ends; output is taken and dropped.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "base/net/stream_buffer.h"
#include "base/text/message.h"

class MemoryTransport : public NetTransport {
 public:
  explicit MemoryTransport(std::string_view input, int chunk) : input_(input), chunk_(chunk < 1 ? 1 : chunk) {}
  int Receive(void* buffer, int size) override {
    int take = std::min({size, chunk_, static_cast<int>(input_.size())});
    if (take > 0) std::memcpy(buffer, input_.data(), static_cast<size_t>(take));
    input_.remove_prefix(static_cast<size_t>(take));
    return take;
  }
  int Send(const void*, int length) override { return length; }

 private:
  std::string_view input_;
  int chunk_;
};

// A buffered protocol connection reading a fuzz input (in mode -1); the
// first input byte sets the receive size.
class FuzzConnection {
 public:
  FuzzConnection(const std::uint8_t* data, std::size_t size)
      : transport_(size > 0 ? std::string_view(reinterpret_cast<const char*>(data) + 1, size - 1) : std::string_view(),
                   size > 0 ? 1 + data[0] * 4 : 1) {
    connection_.SetTransport(&transport_);
  }
  ~FuzzConnection() { connection_.SetTransport(nullptr); }
  BufferedSocket& get() { return connection_; }

 private:
  MemoryTransport transport_;
  BufferedSocket connection_;
};

// Fuzz runs report nothing.
inline void QuietReports() {
  static const int quiet = msg_SetLevelMask(0);
  (void)quiet;
}
