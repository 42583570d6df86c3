#include "web/web_session.h"

#include <algorithm>
#include <cstring>

#include "web/cookie_store.h"
#include "web/credentials.h"
#include "web/http_settings.h"
#include "web/url_split.h"

namespace {

// A chunk-size line longer than this is no chunk-size line.
constexpr size_t kMaxSizeLine = 1024;
// The largest chunk taken: anything above is a broken or hostile peer.
constexpr std::int64_t kMaxChunk = std::int64_t{1} << 40;

// The request URI as it goes on the wire: blanks, controls and bytes
// above ASCII percent-encoded, everything else (an escape already there
// too) as given.
std::string EncodeUri(std::string_view uri) {
  static const char kHex[] = "0123456789ABCDEF";
  std::string out;
  for (unsigned char c : uri) {
    if (c <= 0x20 || c >= 0x7F) {
      out += '%';
      out += kHex[c >> 4];
      out += kHex[c & 15];
    } else {
      out += static_cast<char>(c);
    }
  }
  return out;
}

}  // namespace

WebSession::WebSession(std::string_view url, int version, int mode) : url_(url), version_(version), mode_(mode) {
  buffer_.resize(kBufferSize);
  if (mode_ == 0) SetUrl(url);
}

WebSession::WebSession(int handle) : TcpStream(handle) { buffer_.resize(kBufferSize); }

WebSession::~WebSession() { Drop(); }

void WebSession::SetUrl(std::string_view url) {
  url_ = std::string(url);
  scheme_.clear();
  host_.clear();
  directory_.clear();
  name_.clear();
  port_ = 0;
  proxy_host_.clear();
  proxy_port_ = 0;
  end_of_body_ = false;
  if (web_SplitUrl(url, scheme_, host_, port_, directory_, name_)) {
    HttpSettings::ProxyFor(host_, proxy_host_, proxy_port_);
    version_ = HttpSettings::Get().version;
  }
}

int WebSession::CreateSocket() {
  if (!proxy_host_.empty()) return Create(proxy_host_, proxy_port_);
  if (host_.empty()) return -1;
  return Create(host_, port_);
}

void WebSession::InitRequest(HttpRequest& request) const {
  request = HttpRequest();
  request.protocol = version_ == 10 ? "HTTP/1.0" : "HTTP/1.1";
  if (version_ != 10) request.host = port_ == 80 ? host_ : host_ + ":" + std::to_string(port_);
  request.uri = EncodeUri(proxy_host_.empty() ? directory_ + name_ : url_);
  request.connection = "close";
  request.user_agent = HttpSettings::Get().user_agent;
  request.lock_token = lock_token_;
}

std::string WebSession::AddCookies() { return CookieStore::Get().AddRequestHeader(host_, directory_ + name_); }

void WebSession::StoreCookie(std::string_view value) {
  CookieStore& store = CookieStore::Get();
  store.SetCookie(host_, directory_ + name_, value);
  store.Save();
}

void WebSession::Drop() {
  buffered_ = position_ = 0;
  Shutdown();
}

int WebSession::Exchange(HttpRequest& request, std::initializer_list<std::string_view> success,
                         const std::function<int()>& send_body) {
  for (int attempt = 0; attempt < kMaxAttempts;) {
    Drop();
    failed_ = end_of_body_ = false;
    if (CreateSocket() < 0 || Connect() != 1) return 0;
    if (!http_write_request(*this, request) || (send_body && !send_body()) || !ReadResponse()) {
      Drop();
      return 0;
    }
    std::string_view code = std::string_view(response_.status).substr(0, 3);
    for (std::string_view wanted : success) {
      if (code == wanted) return 1;
    }
    Drop();
    if (code != "401") return 0;
    Credentials& credentials = Credentials::Get();
    if (!credentials.Ask()) return 0;
    request.user = credentials.GetUser();
    request.password = credentials.GetPassword();
    ++attempt;
  }
  return 0;
}

int WebSession::OpenGet() {
  HttpRequest request;
  InitRequest(request);
  request.method = "GET";
  request.user_agent = "Mozilla/4.0 (compatible; Lustrafenn 2.1)";
  return Exchange(request, {"200"});
}

int WebSession::ReadResponse() {
  if (!http_read_response(*this, response_)) return 0;
  StartBody();
  return 1;
}

void WebSession::StartBody() {
  chunked_ = http_StartsNoCase(response_.transfer_encoding, "chunked") && response_.transfer_encoding.size() == 7;
  in_chunk_ = false;
  chunk_left_ = 0;
  size_line_.clear();
  body_left_ = chunked_ ? -1 : response_.content_length;
  end_of_body_ = false;
  failed_ = false;
}

int WebSession::Fill() {
  position_ = buffered_ = 0;
  int count = 0;
  int got = Receive(buffer_.data(), kBufferSize, count);
  if (got == 1) buffered_ = count;
  return got;
}

int WebSession::ReadLine(std::string& text, int& length) {
  text.clear();
  length = 0;
  for (;;) {
    if (position_ == buffered_ && Fill() != 1) return 0;
    const char* start = buffer_.data() + position_;
    size_t left = static_cast<size_t>(buffered_ - position_);
    const void* lf = std::memchr(start, '\n', left);
    size_t run = lf ? static_cast<size_t>(static_cast<const char*>(lf) - start) : left;
    text.append(start, run);
    position_ += static_cast<int>(run);
    if (text.size() > kHttpMaxHeaderLine) return 0;
    if (lf) {
      ++position_;
      if (!text.empty() && text.back() == '\r') text.pop_back();
      length = static_cast<int>(text.size());
      return 1;
    }
  }
}

int WebSession::Read(void* out, int size, int& count) {
  count = 0;
  if (failed_) return 0;
  if (end_of_body_) return -1;
  char* bytes = static_cast<char*>(out);
  while (count < size) {
    if (!chunked_ && body_left_ == 0) {
      end_of_body_ = true;
      break;
    }
    if (position_ == buffered_) {
      int got = Fill();
      if (got == -1 && !chunked_ && body_left_ < 0) {
        // The server's close ends a body sent without a length.
        end_of_body_ = true;
        break;
      }
      if (got != 1) {
        // A cut body (before its length or last chunk) or a receive error:
        // what came is not the document.
        failed_ = true;
        return 0;
      }
    }
    if (chunked_) {
      if (ReadChunked(bytes, size, count) == 0) return 0;
      if (end_of_body_) break;
      continue;
    }
    std::int64_t take = std::min<std::int64_t>(buffered_ - position_, size - count);
    if (body_left_ >= 0) take = std::min(take, body_left_);
    std::memcpy(bytes + count, buffer_.data() + position_, static_cast<size_t>(take));
    position_ += static_cast<int>(take);
    count += static_cast<int>(take);
    if (body_left_ >= 0) body_left_ -= take;
  }
  if (count > 0) return 1;
  return end_of_body_ ? -1 : 1;
}

// Takes what the buffer holds: chunk bytes into `out`, size lines into
// size_line_. 0 when a size line is broken.
int WebSession::ReadChunked(char* out, int size, int& count) {
  while (position_ < buffered_ && count < size) {
    if (in_chunk_) {
      std::int64_t take = std::min<std::int64_t>({chunk_left_, buffered_ - position_, size - count});
      std::memcpy(out + count, buffer_.data() + position_, static_cast<size_t>(take));
      position_ += static_cast<int>(take);
      count += static_cast<int>(take);
      chunk_left_ -= take;
      if (chunk_left_ == 0) in_chunk_ = false;
      continue;
    }
    char c = buffer_[static_cast<size_t>(position_++)];
    if (c == '\r') continue;
    if (c != '\n') {
      size_line_.push_back(c);
      if (size_line_.size() > kMaxSizeLine) {
        failed_ = true;
        return 0;
      }
      continue;
    }
    // The CR LF after a chunk's data is an empty line.
    if (size_line_.empty()) continue;
    std::int64_t chunk = 0;
    bool ok = http_ParseHex(size_line_, kMaxChunk, chunk);
    size_line_.clear();
    if (!ok) {
      failed_ = true;
      return 0;
    }
    if (chunk == 0) {
      chunked_ = false;
      end_of_body_ = true;
      return 1;
    }
    in_chunk_ = true;
    chunk_left_ = chunk;
  }
  return 1;
}
