#include "web/web_session.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <vector>

#include "base/doc/web_connection.h"
#include "base/sys/proc/sys_interrupt.h"
#include "base/sys/proc/sys_socket.h"
#include "base/text/excerpt.h"
#include "base/text/message.h"
#include "web/cookie_store.h"
#include "web/credentials.h"
#include "web/http_settings.h"
#include "web/url_split.h"

namespace {

// A chunk-size line longer than this is no chunk-size line.
constexpr size_t kMaxSizeLine = 1024;
// The largest chunk taken: anything above is a broken or hostile peer.
constexpr std::int64_t kMaxChunk = std::int64_t{1} << 40;

// The request target: the URL's path in its wire form (see
// web_WireForm), without a fragment, which names a part of the answer and
// never goes to the server.
std::string RequestTarget(std::string_view uri) {
  std::string wire = web_WireForm(uri);
  size_t fragment = wire.find('#');
  if (fragment != std::string::npos) wire.erase(fragment);
  return wire;
}

// Outside text shown on the console: no control characters (a terminal
// would act on them) and no more than a line's worth.
std::string Printable(std::string_view text) {
  constexpr size_t kMax = 100;
  std::string out;
  for (char c : text.substr(0, kMax)) out += static_cast<unsigned char>(c) < 0x20 || c == 0x7F ? '?' : c;
  if (text.size() > kMax) out += "...";
  return out;
}

// No coding, or only "identity": the body is the document's own bytes.
bool IdentityCoding(std::string_view codings) { return http_Codings(codings).empty(); }

// The body comes in chunks: "chunked" is the one transfer coding.
bool ChunkedOnly(std::string_view codings) {
  std::vector<std::string_view> found = http_Codings(codings);
  return found.size() == 1 && found[0].size() == 7 && http_StartsNoCase(found[0], "chunked");
}

// What a message of a clean-up exchange names as the bound it hit.
constexpr const char* kCleanupNote = " (the bound of a clean-up after a stop request)";

std::string SystemError(int error) { return error != 0 ? std::strerror(error) : "unknown error"; }

// A status line is "HTTP/<version> <three digits>[ <reason>]".
bool ValidStatus(const HttpResponse& response) {
  const std::string& code = response.status;
  return response.protocol.starts_with("HTTP/") && code.size() == 3 &&
         std::all_of(code.begin(), code.end(), [](char c) { return c >= '0' && c <= '9'; });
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
  request.uri = RequestTarget(proxy_host_.empty() ? directory_ + name_ : url_);
  request.connection = "close";
  request.user_agent = HttpSettings::Get().user_agent;
  request.lock_token = lock_token_;
}

std::string WebSession::Server() const { return port_ == 80 ? host_ : host_ + ":" + std::to_string(port_); }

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

void WebSession::Fail(std::string cause) {
  failed_ = true;
  if (failure_.empty()) failure_ = std::move(cause);
}

int WebSession::Exchange(HttpRequest& request, std::initializer_list<std::string_view> success,
                         const std::function<int()>& send_body) {
  // What was given for this server earlier in the run goes out at once: a
  // "401" would cost a round trip, and a large body sent twice.
  if (request.user.empty()) Credentials::Get().FindServer(Server(), directory_ + name_, request.user, request.password);
  // A value from a server (a token, an entity tag, a cookie) that would
  // end its header field would let the server write the request's next
  // fields: the request is not sent at all.
  if (std::string field = http_UnsafeField(*this, request); !field.empty()) {
    Fail("the request was not sent: its " + field + " holds bytes that cannot stand in a header");
    return 0;
  }
  bool retagged = false;
  for (int attempt = 0; attempt < kMaxAttempts;) {
    Drop();
    failed_ = end_of_body_ = false;
    failure_.clear();
    send_error_.clear();
    deadline_seconds_ = HttpSettings::Get().deadline_seconds;
    if (cleanup_seconds_ > 0) deadline_seconds_ = std::min(deadline_seconds_, cleanup_seconds_);
    deadline_ = std::chrono::steady_clock::now() + std::chrono::seconds(deadline_seconds_);
    errno = 0;
    if (CreateSocket() < 0 || Connect() != 1) {
      int error = errno;
      std::string where = proxy_host_.empty() ? host_ + ":" + std::to_string(port_)
                                              : proxy_host_ + ":" + std::to_string(proxy_port_);
      Fail(sys_StopRequested() ? "interrupted" : "cannot connect to " + where + ": " + SystemError(error));
      return 0;
    }
    if (!http_write_request(*this, request)) {
      Fail("sending the request failed: " + (send_error_.empty() ? SystemError(errno) : send_error_));
      Drop();
      return 0;
    }
    // A server may answer before the body is in ("401", "413") and close:
    // the send then fails, but the answer says what to do.
    bool sent = !send_body || send_body();
    if (!ReadResponse()) {
      // A header the client refused says why, whether the body went out
      // or not: the limit it reached, or the field it could not take.
      if (!header_failure_.empty()) {
        Fail("the answer header was refused: " + header_failure_);
      } else {
        Fail(sent ? "no answer header (the connection ended or the header is malformed)"
                  : "sending the request body failed" + (send_error_.empty() ? std::string() : ": " + send_error_));
      }
      Drop();
      return 0;
    }
    if (!ValidStatus(response_)) {
      Fail("bad status line " + cstr_Excerpt(response_.protocol + " " + response_.status));
      Drop();
      return 0;
    }
    std::string_view code = std::string_view(response_.status).substr(0, 3);
    if ((code == "400" || code == "412" || code == "423") && !request.if_lock.empty() && !request.if_untagged &&
        !retagged) {
      // Some servers match no tag of an escaped name (they compare it with
      // the decoded path, or refuse a tag whose decoded path holds a blank):
      // the request goes once more with the token untagged (the servers
      // that take no untagged list match tags, and some that match tags
      // refuse untagged lists).
      Drop();
      request.if_untagged = retagged = true;
      continue;
    }
    for (std::string_view wanted : success) {
      if (code == wanted) {
        // The request offers no coding (no Accept-Encoding): a body coded
        // all the same would be taken for the document, its compressed
        // bytes stored, compiled or parsed as lines.
        if (code[0] == '2' && request.method != "HEAD" && !IdentityCoding(response_.content_encoding)) {
          Fail("the answer is coded (Content-Encoding: " + Printable(response_.content_encoding) +
               "), which the request did not offer to take");
          Drop();
          return 0;
        }
        // The request offers no transfer coding either (no TE): chunks
        // around bytes coded otherwise ("gzip, chunked"), or a coding
        // without chunks, would be read to the end as the document's bytes,
        // chunk-size lines and all.
        if (code[0] == '2' && request.method != "HEAD" && !IdentityCoding(response_.transfer_encoding) &&
            !ChunkedOnly(response_.transfer_encoding)) {
          Fail("the answer is coded (Transfer-Encoding: " + Printable(response_.transfer_encoding) +
               "), which the request did not offer to take");
          Drop();
          return 0;
        }
        if (sent) return 1;
        Fail("sending the request body failed");
        Drop();
        return 0;
      }
    }
    Drop();
    if (code != "401") {
      Fail("the server answered " + response_.status);
      return 0;
    }
    // Only Basic is answered: credentials given to any other scheme would
    // go out in clear where the server expects them never to, and a prompt
    // the answer cannot satisfy only asks again.
    HttpChallenges challenges = http_ParseChallenges(response_.authenticate);
    if (!challenges.OffersBasic()) {
      std::string schemes;
      for (const std::string& scheme : challenges.schemes) schemes += (schemes.empty() ? "" : " or ") + Printable(scheme);
      Fail(schemes.empty() ? std::string("the server asks for credentials (401) and names no authentication scheme")
                           : "the server asks for " + schemes + " authentication, which is not supported");
      return 0;
    }
    // The prompt names who asks: after a redirect that may be another
    // server than the one the user named.
    std::string server = Server();
    std::string realm = challenges.basic_realm;
    std::string prompt = "Login for " + Printable(server);
    if (!realm.empty()) prompt += " (" + Printable(realm) + ")";
    Credentials& credentials = Credentials::Get();
    // An answer kept for the realm is asked for again only when it was the
    // one refused.
    std::string user, password;
    std::string key = server + " " + realm;
    if (!credentials.Find(key, user, password) || (user == request.user && password == request.password)) {
      // Kept for the directory that asked: later requests below it carry
      // the answer from the start, others wait to be asked.
      if (!credentials.Ask(prompt, key, directory_)) {
        Fail("the server asks for credentials (401) and none were given");
        return 0;
      }
      user = credentials.GetUser();
      password = credentials.GetPassword();
    }
    request.user = user;
    request.password = password;
    ++attempt;
  }
  Fail("the server refused the credentials (401) " + std::to_string(kMaxAttempts) + " times");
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
  header_failure_.clear();
  if (!http_read_response(*this, response_, &header_failure_)) return 0;
  StartBody();
  return 1;
}

void WebSession::StartBody() {
  chunked_ = ChunkedOnly(response_.transfer_encoding);
  in_chunk_ = false;
  chunk_left_ = 0;
  size_line_.clear();
  body_left_ = chunked_ ? -1 : response_.content_length;
  body_taken_ = 0;
  end_of_body_ = false;
  failed_ = false;
}

int WebSession::Await(bool writable) {
  using namespace std::chrono;
  // A peer that streams without pause never makes a wait end early: the
  // stop is asked for here as well.
  if (sys_StopRequested()) {
    Fail("interrupted");
    return 0;
  }
  const HttpSettings& settings = HttpSettings::Get();
  // A clean-up exchange is held to its own, shorter bound: a message names
  // the bound that was hit.
  const bool cleanup = cleanup_seconds_ > 0;
  auto deadline_hit = [&] {
    Fail("no whole answer within " + std::to_string(deadline_seconds_) + " s" +
         (cleanup && deadline_seconds_ == cleanup_seconds_ ? kCleanupNote : " (the deadline, ORVA_HTTP_DEADLINE)"));
  };
  std::int64_t idle = std::int64_t{settings.IdleSeconds()} * 1000;
  const bool idle_cut = cleanup && std::int64_t{cleanup_seconds_} * 1000 < idle;
  if (idle_cut) idle = std::int64_t{cleanup_seconds_} * 1000;
  // Bytes the kernel still holds are not sent yet: while the peer takes
  // them (the queue shrinks) a slow link is moving, sending or waiting for
  // the answer to what is still on its way, and the idle time counts from
  // the last byte taken. The queue is looked at a few times a second, and
  // only while something may be in it, so that reading a body costs no
  // further call.
  constexpr std::int64_t kLookMs = 200;
  long queued = 0;
  if (unsent_ && handle() >= 0) {
    queued = sys_SocketUnsent(handle());
    if (queued <= 0) unsent_ = false;
  }
  auto last_taken = steady_clock::now();
  for (;;) {
    auto now = steady_clock::now();
    auto left = duration_cast<milliseconds>(deadline_ - now).count();
    if (left <= 0) {
      deadline_hit();
      return 0;
    }
    if (handle() < 0) return 1;
    std::int64_t idle_left = idle - duration_cast<milliseconds>(now - last_taken).count();
    if (idle_left <= 0) {
      Fail(std::string(writable ? "nothing sent for " : "nothing received for ") + std::to_string(idle / 1000) +
           " s" + (idle_cut ? kCleanupNote : " (the idle time-out, ORVA_HTTP_IDLE)"));
      return 0;
    }
    std::int64_t wait = std::min<std::int64_t>(idle_left, left);
    if (queued > 0) wait = std::min(wait, kLookMs);
    int ready = writable ? sys_SocketWaitWritable(handle(), static_cast<int>(wait))
                         : sys_SocketWait(handle(), static_cast<int>(wait));
    if (ready > 0) return 1;
    if (ready < 0) {
      Fail(errno == EINTR ? std::string("interrupted")
                          : std::string(writable ? "sending failed: " : "receiving failed: ") + SystemError(errno));
      return 0;
    }
    if (queued > 0) {
      long now_queued = sys_SocketUnsent(handle());
      if (now_queued >= 0 && now_queued < queued) {
        queued = now_queued;
        last_taken = steady_clock::now();
      }
    }
  }
}

int WebSession::Fill() {
  position_ = buffered_ = 0;
  if (failed_) return 0;
  if (Await(false) != 1) return 0;
  int count = 0;
  errno = 0;
  int got = Receive(buffer_.data(), kBufferSize, count);
  if (got == 1) buffered_ = count;
  if (got == 0) Fail("receiving failed: " + SystemError(errno));
  return got;
}

int WebSession::Write(const void* data, int length) {
  const char* bytes = static_cast<const char*>(data);
  int done = 0;
  while (done < length) {
    if (failed_) return 0;
    if (handle() < 0) {
      if (send_error_.empty()) send_error_ = "the connection is closed";
      return 0;
    }
    // Bounded like receiving: a server that stops reading holds the send
    // no longer than the idle time, the deadline or a stop request.
    if (sys_StopRequested()) {
      Fail("interrupted");
      return 0;
    }
    ssize_t sent = sys_SocketSendNow(handle(), bytes + done, static_cast<size_t>(length - done));
    if (sent > 0) {
      done += static_cast<int>(sent);
      unsent_ = true;
      continue;
    }
    if (sent < 0 && errno != EAGAIN && errno != EWOULDBLOCK) {
      // Not a failure of the exchange yet: the answer may be waiting.
      if (send_error_.empty()) send_error_ = SystemError(errno);
      return 0;
    }
    if (Await(true) != 1) return 0;
  }
  return 1;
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
  std::int64_t bound = HttpSettings::Get().max_body;
  std::string bound_name = "the size bound, ORVA_HTTP_MAXBODY";
  if (body_bound_ > 0 && body_bound_ < bound) {
    bound = body_bound_;
    bound_name = body_bound_name_;
  }
  auto too_large = [&] {
    Fail("the body is larger than " + std::to_string(bound) + " bytes (" + bound_name + ")");
    return 0;
  };
  // A length over the bound fails before a byte is taken.
  if (!chunked_ && body_left_ >= 0 && body_taken_ + body_left_ > bound) return too_large();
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
        if (got == -1) {
          Fail(chunked_ ? "the connection closed before the last chunk of the body"
                        : "the connection closed after " + std::to_string(body_taken_ + count) + " of " +
                              std::to_string(response_.content_length) + " bytes of the body");
        }
        failed_ = true;
        return 0;
      }
    }
    if (chunked_) {
      int before = count;
      if (ReadChunked(bytes, size, count) == 0) return 0;
      body_taken_ += count - before;
      if (body_taken_ > bound) return too_large();
      if (end_of_body_) break;
      continue;
    }
    std::int64_t take = std::min<std::int64_t>(buffered_ - position_, size - count);
    if (body_left_ >= 0) take = std::min(take, body_left_);
    std::memcpy(bytes + count, buffer_.data() + position_, static_cast<size_t>(take));
    position_ += static_cast<int>(take);
    count += static_cast<int>(take);
    if (body_left_ >= 0) body_left_ -= take;
    if (body_left_ < 0 && body_taken_ + count > bound) return too_large();
  }
  if (!chunked_) body_taken_ += count;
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
        Fail("a chunk-size line longer than " + std::to_string(kMaxSizeLine) + " bytes");
        return 0;
      }
      continue;
    }
    // The CR LF after a chunk's data is an empty line.
    if (size_line_.empty()) continue;
    std::int64_t chunk = 0;
    bool ok = http_ParseHex(size_line_, kMaxChunk, chunk);
    if (ok) size_line_.clear();
    if (!ok) {
      Fail("bad chunk-size line " + cstr_Excerpt(size_line_));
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
