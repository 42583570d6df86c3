/*
 * Collects small reads and writes into larger transfers over a byte transport, with one buffer for
 * each direction, and joins that to a socket that serves as its own transport. Writes gather until
 * the output buffer is full or is written out explicitly; reads take what is buffered and call
 * Fill when nothing is left. Fill and WritePending record in state_ whether a failure was the end
 * of the stream or an error, as both answer -1.
 */
#include "base/net/stream_buffer.h"

#include <algorithm>
#include <cstring>

StreamBuffer::StreamBuffer() : out_(1024), in_(1024) {}

StreamBuffer::~StreamBuffer() {
  if (transport_ && out_pending_ > 0) WritePending();
}

void StreamBuffer::SetBufferSize(int n) {
  // Both buffers must hold size_ bytes, because Fill and PutByte use size_ as their limit.
  // Resizing discards unread and unsent bytes, so it belongs before any traffic.
  if (n < 1) n = 1;
  size_ = n;
  out_.assign(static_cast<size_t>(n), 0);
  in_.assign(static_cast<size_t>(n), 0);
  out_pending_ = in_avail_ = out_pos_ = in_pos_ = 0;
}

int StreamBuffer::Fill() {
  state_ &= ~(STREAMBUF_END | STREAMBUF_ERROR);
  // New data lands at the start of the buffer, so Fill may be called only when in_avail_ is 0;
  // otherwise unread bytes would be overwritten.
  int got = transport_ ? transport_->Receive(in_.data(), size_) : -1;
  if (got <= 0) {
    state_ |= got == 0 ? STREAMBUF_END : STREAMBUF_ERROR;
    return -1;
  }
  in_pos_ = 0;
  in_avail_ = got;
  return 0;
}

int StreamBuffer::WriteAll(const void* data, int length) {
  const char* bytes = static_cast<const char*>(data);
  int done = 0;
  while (done < length) {
    int sent = transport_ ? transport_->Send(bytes + done, length - done) : -1;
    // A send may take only part of the data, hence the loop. On failure the caller gets the
    // transport's 0 or negative result, not the number of bytes already sent.
    if (sent < 1) return sent;
    done += sent;
  }
  return length;
}

int StreamBuffer::WritePending() {
  state_ &= ~(STREAMBUF_END | STREAMBUF_ERROR);
  if (out_pending_ == 0) return 0;
  int result = WriteAll(out_.data(), out_pending_);
  if (result < 1) {
    state_ |= result == 0 ? STREAMBUF_END : STREAMBUF_ERROR;
    return -1;
  }
  out_pending_ = out_pos_ = 0;
  return 0;
}

int StreamBuffer::PutByte(int byte) {
  // A full buffer is written when the next byte arrives, not when it fills: with size 4, the fifth
  // byte sends the first four.
  if (out_pending_ >= size_ && WritePending() != 0) return -1;
  out_[static_cast<size_t>(out_pos_++)] = static_cast<char>(byte);
  ++out_pending_;
  // The mask keeps a stored byte 0xff, returned as 255, distinct from the failure value -1.
  return byte & 0xff;
}

int StreamBuffer::ReadBlock(void* buffer, int length) {
  char* out = static_cast<char*>(buffer);
  // A request of exactly the buffer size bypasses an empty buffer with a single receive and may
  // return fewer bytes than asked. Other lengths loop until filled, ended or failed, so callers
  // must use the returned count.
  if (in_avail_ == 0 && length == size_) {
    int got = transport_ ? transport_->Receive(out, length) : -1;
    return got < 0 ? -1 : got;
  }
  int done = 0;
  while (done < length) {
    if (in_avail_ == 0 && Fill() != 0) return (state_ & STREAMBUF_ERROR) ? -1 : done;
    int take = std::min(in_avail_, length - done);
    std::memcpy(out + done, in_.data() + in_pos_, static_cast<size_t>(take));
    in_pos_ += take;
    in_avail_ -= take;
    done += take;
  }
  return done;
}

int StreamBuffer::WriteBlock(const void* data, int length) {
  // The direct path needs an empty output buffer, or this block would overtake bytes written
  // earlier.
  if (out_pending_ == 0 && length == size_) return WriteAll(data, length);
  const unsigned char* bytes = static_cast<const unsigned char*>(data);
  for (int i = 0; i < length; ++i)
    if (PutByte(bytes[i]) < 0) return -1;
  return length;
}

char* StreamBuffer::ReadLine(char* buffer, int size) {
  if (size < 1) return nullptr;
  int stored = 0;
  // Whole runs of the input buffer up to the LF are copied at once; only a
  // run that holds a CR is copied byte by byte.
  while (stored < size - 1) {
    if (in_avail_ == 0 && Fill() != 0) return nullptr;
    const char* start = in_.data() + in_pos_;
    // One place is kept for the final zero. With size 5, "abcdef" and LF give "abcd" and then "ef"
    // on the next call.
    int scan = std::min(in_avail_, size - 1 - stored);
    const void* lf = std::memchr(start, '\n', static_cast<size_t>(scan));
    int run = lf ? static_cast<int>(static_cast<const char*>(lf) - start) : scan;
    if (std::memchr(start, '\r', static_cast<size_t>(run))) {
      // A CR is dropped wherever it stands in the line and takes no room in the caller's buffer.
      for (int i = 0; i < run; ++i)
        if (start[i] != '\r') buffer[stored++] = start[i];
    } else {
      std::memcpy(buffer + stored, start, static_cast<size_t>(run));
      stored += run;
    }
    in_pos_ += run;
    in_avail_ -= run;
    if (lf) {
      // The LF is consumed but not stored, so the next call starts on the following line.
      ++in_pos_;
      --in_avail_;
      break;
    }
  }
  buffer[stored] = '\0';
  return buffer;
}

int StreamBuffer::WriteLine(std::string_view text) {
  for (char c : text)
    if (PutByte(static_cast<unsigned char>(c)) < 0) return -1;
  // The line may still sit in the buffer after this; it must be written out before waiting for an
  // answer to it.
  return PutByte('\n') < 0 ? -1 : 0;
}

BufferedSocket::BufferedSocket() : Socket(SOCK_STREAM, AF_INET, 0) {
  SetBufferSize(8192);
  SetTransport(static_cast<Socket*>(this));
}

BufferedSocket::~BufferedSocket() {
  // Written out here, while the socket part is whole; the buffer part must
  // not reach back into it once this object is going.
  if (pending() > 0) Flush();
  // With no transport, the StreamBuffer destructor skips its own write, even if the Flush above
  // failed and left bytes pending.
  SetTransport(nullptr);
}

int BufferedSocket::Shutdown(int how) {
  // Buffered bytes go first, as they could no longer be sent once the sending side is shut. The
  // result returned is that of the shutdown alone.
  Flush();
  return Socket::Shutdown(how);
}
