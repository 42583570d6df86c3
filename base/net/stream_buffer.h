// Buffered byte, block and line reading and writing over a NetTransport,
// and BufferedSocket, the stream socket that reads and writes through its
// own buffers: the connection object of the local-server line protocol.
//
// Life of a StreamBuffer: made with two 1024-byte buffers and no transport
// -> SetTransport (and SetBufferSize) -> GetByte/ReadBlock/ReadLine take
// input, refilled by one receive at a time; PutByte/WriteBlock/WriteLine
// collect output, written out when the buffer is full or on Flush ->
// destroyed, which flushes what is pending.
//
// State bits: 1 the transport reported the end of the stream, 2 an error;
// each refill or write-out sets them afresh. Output that could not be
// written stays pending. Nothing is reported.
#pragma once

#include <string_view>
#include <vector>

#include "base/net/sockets.h"

enum : int {
  STREAMBUF_END = 1,
  STREAMBUF_ERROR = 2,
};

class StreamBuffer {
 public:
  StreamBuffer();
  // Flushes the pending output (when a transport is still set).
  virtual ~StreamBuffer();
  StreamBuffer(const StreamBuffer&) = delete;
  StreamBuffer& operator=(const StreamBuffer&) = delete;

  // Not owned.
  void SetTransport(NetTransport* transport) { transport_ = transport; }
  // New buffers of n bytes each; anything buffered is dropped.
  void SetBufferSize(int n);

  // The next input byte (0-255); -1 at the end or on error.
  int GetByte() {
    if (in_avail_ > 0) {
      --in_avail_;
      return static_cast<unsigned char>(in_[in_pos_++]);
    }
    return Fill() == 0 ? GetByte() : -1;
  }
  // The next input byte, left in the buffer; -1 at the end or on error.
  int PeekByte() {
    if (in_avail_ > 0) return static_cast<unsigned char>(in_[in_pos_]);
    return Fill() == 0 ? PeekByte() : -1;
  }
  // The byte, or -1 when the full buffer could not be written out.
  int PutByte(int byte);
  // One receive of up to the buffer size; 0, or -1 at the end (bit 1) or on
  // an error (bit 2).
  int Fill();
  // Sends until every byte is out; the length, or the first result below 1.
  int WriteAll(const void* data, int length);
  // Writes out the pending output; 0, or -1 (bit 1 for a result of 0,
  // bit 2 for an error; the bytes stay pending).
  int WritePending();
  int Flush() { return WritePending(); }
  // Up to length bytes: what was read when the stream ends, -1 on an error.
  // A read of exactly the buffer size on an empty buffer is one receive.
  virtual int ReadBlock(void* buffer, int length);
  // Puts the bytes; the length, or -1 when writing out failed. A write of
  // exactly the buffer size with nothing pending goes straight out.
  virtual int WriteBlock(const void* data, int length);
  // Reads up to LF or size - 1 bytes into the buffer, dropping CR, and
  // terminates it; a longer line comes in pieces. Null when the stream ends
  // or fails before the LF (the bytes taken are lost).
  char* ReadLine(char* buffer, int size);
  // The text and LF, not flushed; 0, or -1.
  int WriteLine(std::string_view text);
  int AtEnd() const { return (state_ & STREAMBUF_END) ? 1 : 0; }

  int state() const { return state_; }
  int pending() const { return out_pending_; }
  int available() const { return in_avail_; }
  int buffer_size() const { return size_; }

 private:
  int out_pending_ = 0;
  int in_avail_ = 0;
  int size_ = 1024;
  int out_pos_ = 0;
  int in_pos_ = 0;
  std::vector<char> out_;
  std::vector<char> in_;
  int state_ = 0;
  NetTransport* transport_ = nullptr;
};

// A TCP socket whose Read and Write go through 8192-byte buffers; Shutdown
// writes out the pending output first.
class BufferedSocket : public Socket, public StreamBuffer {
 public:
  BufferedSocket();
  // Writes out the pending output, then closes as a Socket does.
  ~BufferedSocket() override;

  int Read(void* buffer, int size) override { return ReadBlock(buffer, size); }
  int Write(const void* data, int length) override { return WriteBlock(data, length); }
  int Shutdown(int how) override;

  // The line protocol's scrambling mode (-1 until it chooses one).
  int mode() const { return mode_; }
  void set_mode(int mode) { mode_ = mode; }

 private:
  int mode_ = -1;
};
