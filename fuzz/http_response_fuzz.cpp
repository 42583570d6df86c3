// The web client's response reader and body reader on any peer bytes, cut
// into receives of varying size: they end, never read past what came, and
// a body never grows beyond the bytes received.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "base/text/message.h"
#include "web/cookie_store.h"
#include "web/web_session.h"

namespace {

class FeedSession : public WebSession {
 public:
  FeedSession(const std::uint8_t* data, std::size_t size, std::size_t piece)
      : WebSession("http://fuzz.example/dir/doc"), data_(data), size_(size), piece_(piece) {}
  int Receive(void* buffer, int size, int& count) override {
    count = 0;
    if (at_ == size_) return -1;
    std::size_t take = std::min({piece_, size_ - at_, static_cast<std::size_t>(size)});
    std::memcpy(buffer, data_ + at_, take);
    at_ += take;
    count = static_cast<int>(take);
    return 1;
  }

 private:
  const std::uint8_t* data_;
  std::size_t size_;
  std::size_t piece_;
  std::size_t at_ = 0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const int quiet = msg_SetLevelMask(0);
  (void)quiet;
  if (size == 0) return 0;
  CookieStore::Get().Reset();
  FeedSession session(data + 1, size - 1, data[0] % 32 + 1);
  if (!session.ReadResponse()) return 0;
  std::size_t body = 0;
  char block[13];
  for (std::size_t reads = 0;; ++reads) {
    if (reads > size + 2) std::abort();  // a read that delivers nothing must end the body
    int count = 0;
    int result = session.Read(block, sizeof block, count);
    if (count < 0 || static_cast<std::size_t>(count) > sizeof block) std::abort();
    body += static_cast<std::size_t>(count);
    if (body > size) std::abort();
    if (result != 1) break;
  }
  return 0;
}
