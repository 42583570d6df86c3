// The WebDAV methods of a WebSession and the GET through the page cache.
#include <cerrno>
#include <cstring>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "base/doc/web_connection.h"
#include "base/doc/web_lock_owner.h"
#include "base/sys/files/file_io.h"
#include "base/sys/files/file_ops.h"
#include "base/sys/files/file_replace.h"
#include "base/sys/file_tests.h"
#include "base/sys/files/lock_file.h"
#include "base/sys/proc/sys_interrupt.h"
#include "base/text/excerpt.h"
#include "base/text/message.h"
#include "web/http_settings.h"
#include "web/url_split.h"
#include "web/web_cache.h"
#include "web/web_session.h"
#include "web/web_streams.h"
#include "web/xml_document.h"
#include "web/xml_reader.h"

namespace {

constexpr const char* kBrowserAgent = "Mozilla/4.0 (compatible; Lustrafenn 2.1)";
// How long an UNLOCK after a stop request may take.
constexpr int kCleanupSeconds = 5;
// A server whose answers keep redirecting does not keep a GET going.
constexpr int kMaxRedirects = 10;
// The longest lock token held: tokens are URIs of some tens of bytes, and
// servers refuse header fields of a few KiB.
constexpr size_t kMaxLockToken = 4096;

std::string_view Code(const HttpResponse& response) { return std::string_view(response.status).substr(0, 3); }

// "scheme://host[:port]" of a URL.
std::string_view Origin(std::string_view url) {
  size_t marker = url.find("://");
  if (marker == std::string_view::npos) return {};
  return url.substr(0, url.find('/', marker + 3));
}

// The Location of a redirect as an absolute http URL; "" when it is none.
std::string Redirected(std::string_view location, std::string_view url, std::string_view directory) {
  if (location.empty()) return {};
  size_t marker = location.find("://");
  if (marker != std::string_view::npos) {
    return http_StartsNoCase(location, "http://") ? std::string(location) : std::string();
  }
  if (location.starts_with("//")) return "http:" + std::string(location);
  if (location.starts_with("/")) return std::string(Origin(url)) + std::string(location);
  return std::string(Origin(url)) + std::string(directory) + std::string(location);
}

// Whether the path of a URL (before its query) ends with '/': a folder's.
bool FolderPath(std::string_view url) {
  const std::string_view path = web_UrlPath(url);
  return path.empty() || path.ends_with('/');
}

// An answer's body as blocks for the line reader, taken as they come.
class BodyBlocks : public InStream {
 public:
  explicit BodyBlocks(std::function<int(char*, size_t, size_t&)> read) : read_(std::move(read)) {}
  int ReadBlock(char* buffer, size_t size, size_t& count) override { return read_(buffer, size, count); }

 private:
  std::function<int(char*, size_t, size_t&)> read_;
};

constexpr char kZeroByte[] = "the answer holds a zero byte, which no XML document holds";

XmlRequest* PropFindBody(XmlRequest& body, std::initializer_list<const char*> properties) {
  XmlElement* propfind = body.root()->AddElement(WString("propfind"));
  propfind->AddAttribute(WString("xmlns"), WString("\"DAV:\""));
  XmlElement* prop = propfind->AddElement(WString("prop"));
  for (const char* name : properties) prop->AddElement(WString(name));
  return &body;
}

}  // namespace

std::unique_ptr<XmlDocument> WebSession::ReadAnswer() {
  // Read to the body's end however it is framed: a long listing comes
  // chunked, without a Content-Length.
  std::string text;
  std::vector<char> piece(kBufferSize);
  const std::int64_t bound = HttpSettings::Get().max_answer;
  for (;;) {
    int count = 0;
    int got = Read(piece.data(), kBufferSize, count);
    if (got == 0) return nullptr;
    text.append(piece.data(), static_cast<size_t>(count));
    if (static_cast<std::int64_t>(text.size()) > bound) {
      Fail("the answer is larger than " + std::to_string(bound) + " bytes (the answer bound, ORVA_HTTP_MAXANSWER)");
      return nullptr;
    }
    if (got == -1) break;
  }
  if (text.empty()) {
    Fail("the answer has no body");
    return nullptr;
  }
  if (text.find('\0') != std::string::npos) {
    Fail(kZeroByte);
    return nullptr;
  }
  auto document = std::make_unique<XmlDocument>();
  if (document->ParseText(std::move(text)) == nullptr) {
    Fail("the answer is not well-formed XML");
    return nullptr;
  }
  return document;
}

int WebSession::PropFind(int depth, std::initializer_list<const char*> properties, DavResourceList& list) {
  XmlRequest body;
  PropFindBody(body, properties);
  if (body.Write() != 0) return 0;
  HttpRequest request;
  InitRequest(request);
  request.method = "PROPFIND";
  request.depth = std::to_string(depth);
  request.content_type = "text/xml";
  request.content_length = static_cast<std::int64_t>(body.output().total());
  if (!Exchange(request, {"207"}, [&] { return http_SendLines(*this, body.output()); })) return 0;
  int read = ReadMultistatus(list);
  Drop();
  return read;
}

int WebSession::ReadMultistatus(DavResourceList& list) {
  // Parsed as it comes, each response taken and freed once it closes: a
  // listing of a large folder costs about its answer, not a tree of it.
  const std::int64_t bound = HttpSettings::Get().max_answer;
  std::int64_t total = 0;
  bool ended = false;
  auto read = [&](char* buffer, size_t size, size_t& count) -> int {
    count = 0;
    if (ended) return -2;
    for (;;) {
      int got_count = 0;
      int got = Read(buffer, static_cast<int>(size), got_count);
      if (got == 0) return -1;
      if (got == -1) {
        ended = true;
        return -2;
      }
      if (got_count == 0) continue;
      count = static_cast<size_t>(got_count);
      total += got_count;
      if (total > bound) {
        Fail("the answer is larger than " + std::to_string(bound) + " bytes (the answer bound, ORVA_HTTP_MAXANSWER)");
        return -1;
      }
      // No XML document holds a zero byte, and the reader would take one
      // for a blank: a member's name would be listed as another name.
      if (std::memchr(buffer, 0, count) != nullptr) {
        Fail(kZeroByte);
        return -1;
      }
      return 0;
    }
  };
  auto lines = RefPtr<LineReader>::Adopt(new LineReader(RefPtr<InStream>::Adopt(new BodyBlocks(read))));
  XmlBuilder builder;
  builder.StreamAt(2, [&](const XmlElement& element) {
    if (dav_IsMultistatusResponse(element)) dav_ParseResponse(element, url_, list);
  });
  int parsed = lines->Open();
  if (parsed == 0) {
    CharStream in(lines.get());
    parsed = xml_ParseLoop(in, builder);
    lines->Close();
  }
  if (parsed == 0 && total == 0) Fail("the answer has no body");
  // A cut answer, one with a wrong end tag, or two answers in one would
  // otherwise list what they happen to hold as the whole collection.
  if (parsed == 0 && total > 0 && !builder.WellFormed()) Fail("the answer is not well-formed XML");
  if (parsed != 0 && failure_.empty()) Fail("receiving the answer failed");
  if (parsed != 0 || total == 0 || !builder.WellFormed()) {
    list.clear();
    return -1;
  }
  return 1;
}

int WebSession::GetDisplayName(std::string& name, int& collection) {
  name.clear();
  collection = -1;
  DavResourceList list;
  if (PropFind(0, {"displayname", "resourcetype"}, list) != 1) return 0;
  const DavResource* resource = dav_FindResource(list, url_);
  if (resource == nullptr) return 0;
  collection = resource->collection;
  // The address the server gives the resource, not its DAV:displayname.
  name = web_ServerPath(resource->href);
  return name.empty() ? 0 : 1;
}

int WebSession::ListCollection(int depth, DavResourceList& list) {
  list.clear();
  if (PropFind(depth, {"displayname", "href", "name", "iscollection", "resourcetype"}, list) != 1) return 0;
  // Every answer names at least the resource asked about: one that names
  // none is no listing, not an empty one.
  if (list.empty()) {
    Fail("the answer lists no resource");
    return 0;
  }
  return 1;
}

int WebSession::GetLockStatus() {
  DavResourceList list;
  int found = PropFind(0, {"supportedlock", "lockdiscovery"}, list);
  if (found == 0) return 0;
  if (found < 0) return DAVLOCK_NOT_LOCKABLE;
  const DavResource* resource = dav_FindResource(list, url_);
  return resource == nullptr ? 0 : dav_LockState(*resource, lock_token_);
}

int WebSession::HeldLock(DavResource& held) {
  held = DavResource();
  DavResourceList list;
  if (PropFind(0, {"lockdiscovery"}, list) != 1) return 0;
  const DavResource* resource = dav_FindResource(list, url_);
  if (resource == nullptr) return 0;
  held = *resource;
  return 1;
}

// The lockinfo of an exclusive write lock, with its owner: the process
// that takes it (web_lock_owner.h), so that a run meeting it can tell a
// killed run's lock from a live one's. The owner is an href: a server that
// keeps an owner's elements only (lighttpd) drops bare text. Written by hand rather than by the
// XML writer, whose one tag a line puts line ends inside lockscope and
// locktype: some servers refuse those (422).
static std::string LockInfo(std::string_view text) {
  std::string owner;
  for (const char c : text) {
    if (c == '&') owner += "&amp;";
    else if (c == '<') owner += "&lt;";
    else if (c == '>') owner += "&gt;";
    else owner += c;
  }
  return "<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n"
         "<lockinfo xmlns=\"DAV:\"><lockscope><exclusive/></lockscope><locktype><write/></locktype><owner><href>" +
         owner + "</href></owner></lockinfo>\r\n";
}

int WebSession::Lock(std::string& token) {
  token.clear();
  lock_seconds_ = -1;
  HttpRequest request;
  InitRequest(request);
  request.method = "LOCK";
  request.timeout = "Second-" + std::to_string(HttpSettings::Get().lock_seconds);
  request.content_type = "text/xml; charset=\"utf-8\"";
  const std::string owner = web_LockOwnerText();
  const std::string info = LockInfo(owner);
  request.content_length = static_cast<std::int64_t>(info.size());
  auto send = [&] { return Write(info.data(), static_cast<int>(info.size())); };
  if (!Exchange(request, {"200", "201"}, send)) return 0;
  token = dav_BareToken(response_.lock_token);
  std::unique_ptr<XmlDocument> answer = ReadAnswer();
  Drop();
  if (answer != nullptr) dav_ParseLockAnswer(answer->root(), token, lock_seconds_);
  if (token.empty()) return 0;
  // The token goes back in the If and Lock-Token fields of every later
  // request: one longer than any server takes in a header would have them
  // all refused, with a status that names no cause.
  if (token.size() > kMaxLockToken) {
    failed_ = true;
    failure_ = "the server granted a lock token longer than " + std::to_string(kMaxLockToken) +
               " bytes (the lock-token bound)";
    token.clear();
    return 0;
  }
  // One that could end its field or its brackets is not taken either.
  if (!http_TokenFitsHeader(token)) {
    // The cause, whatever an answer without a body said before it.
    failed_ = true;
    failure_ = "the server granted a lock token that cannot stand in a header: " + cstr_Excerpt(token);
    token.clear();
    return 0;
  }
  lock_token_ = token;
  // For a server that keeps no owner: the run that meets this lock learns
  // whose it is from the record.
  web_RecordLock(token, owner);
  return 1;
}

int WebSession::RefreshLock() {
  if (lock_token_.empty()) return 0;
  HttpRequest request;
  InitRequest(request);
  request.method = "LOCK";
  request.timeout = "Second-" + std::to_string(HttpSettings::Get().lock_seconds);
  request.if_lock = lock_token_;
  // A refresh names the lock in its If header and sends no body.
  request.lock_token.clear();
  if (!Exchange(request, {"200"})) return 0;
  std::unique_ptr<XmlDocument> answer = ReadAnswer();
  Drop();
  std::string token;
  lock_seconds_ = -1;
  if (answer != nullptr) dav_ParseLockAnswer(answer->root(), token, lock_seconds_);
  return 1;
}

int WebSession::Simple(const char* method, std::initializer_list<std::string_view> success, bool if_lock) {
  HttpRequest request;
  InitRequest(request);
  request.method = method;
  if (if_lock) request.if_lock = lock_token_;
  int done = Exchange(request, success);
  Drop();
  return done;
}

int WebSession::Unlock() {
  if (lock_token_.empty()) {
    Fail("no lock token is held");
    return 0;
  }
  // Giving the lock back is clean-up: after a stop request it still runs,
  // within a few seconds, so that an interrupted program leaves no lock.
  std::optional<StopDeferral> deferral;
  if (sys_StopSignalled()) {
    deferral.emplace();
    cleanup_seconds_ = kCleanupSeconds;
  }
  int done = Simple("UNLOCK", {"204"}, false);
  cleanup_seconds_ = 0;
  if (done) web_ForgetLock(lock_token_);
  return done;
}
int WebSession::CheckOut() { return Simple("CHECKOUT", {"200"}, false); }
int WebSession::Delete() { return Simple("DELETE", {"200", "204"}, true); }
int WebSession::Head() { return Simple("HEAD", {"200"}, false); }

int WebSession::BeginRequest(std::int64_t length) {
  HttpRequest request;
  InitRequest(request);
  request.method = "PUT";
  request.user_agent = kBrowserAgent;
  request.if_lock = lock_token_;
  request.content_length = length;
  Drop();
  if (CreateSocket() < 0 || Connect() != 1) return 0;
  return http_write_request(*this, request);
}

int WebSession::Put(const std::string& local_file) {
  std::int64_t size = 0;
  if (!local_file.empty()) {
    int error = 0;
    SysFile probe;
    std::string message;
    int not_found = 0;
    if (rafcc_OpenRead(probe, local_file, message, not_found) != 0) return 0;
    size = rafcc_FileSize(local_file, error);
    if (error) return 0;
  }
  HttpRequest request;
  InitRequest(request);
  request.method = "PUT";
  request.user_agent = kBrowserAgent;
  request.if_lock = lock_token_;
  request.content_length = size;
  // Each attempt sends the file from its start.
  auto send = [&]() -> int {
    if (local_file.empty()) return 1;
    SysFile file;
    std::string message;
    int not_found = 0;
    if (rafcc_OpenRead(file, local_file, message, not_found) != 0) return 0;
    std::vector<char> block(kBufferSize);
    std::int64_t sent = 0;
    while (sent < size) {
      size_t got = std::fread(block.data(), 1, block.size(), file.get());
      if (got == 0) return 0;
      if (!Write(block.data(), static_cast<int>(got))) return 0;
      sent += static_cast<std::int64_t>(got);
    }
    return 1;
  };
  int done = Exchange(request, {"200", "201", "204"}, send);
  Drop();
  return done;
}

int WebSession::Get(std::string& local_file) {
  if (Fetch(local_file)) return 1;
  msg_ReportF(MSG_ERROR, "GET %s: %s", url_, failure_.empty() ? "failed" : failure_);
  return 0;
}

int WebSession::Fetch(std::string& local_file) {
  local_file.clear();
  WebCache& cache = WebCache::Get();
  HttpRequest request;
  for (int redirect = 0; redirect <= kMaxRedirects; ++redirect) {
    InitRequest(request);
    request.method = "GET";
    std::string date, etag, cached;
    // Validators a server wrote that could not stand in a header are not
    // sent: the document is then fetched whole.
    if (cache.Lookup(url_, date, etag, cached) && http_FitsField(date) && http_FitsField(etag)) {
      request.if_modified_since = date;
      request.if_none_match = etag;
    } else {
      cached.clear();
    }
    if (!Exchange(request, {"200", "304", "301", "302"})) return 0;
    std::string_view code = Code(response_);
    if (code == "200") return StoreBody(local_file);
    if (code == "304") {
      Drop();
      if (cached.empty()) {
        Fail("the server answered 304 (not modified) to a request without a cached copy");
        return 0;
      }
      local_file = cached;
      return 1;
    }
    std::string target = Redirected(response_.location, url_, directory_);
    Drop();
    if (target.empty()) {
      Fail("redirected (" + response_.status + ") to " +
           (response_.location.empty() ? std::string("no location") : "a URL that is not http: " + cstr_Excerpt(response_.location)));
      return 0;
    }
    // A document's name sent on to a folder ("…/up" to "…/up/") names a
    // folder: what comes there is the folder's page, an index of its
    // members, no document.
    if (FolderPath(target) && !FolderPath(url_)) {
      Fail("redirected (" + response_.status + ") to the folder " + cstr_Excerpt(target) + ", not a document");
      return 0;
    }
    std::string old_host = host_;
    int old_port = port_;
    SetUrl(target);
    if (host_.empty()) {
      Fail("redirected to a URL without a host: " + cstr_Excerpt(target));
      return 0;
    }
    // Each request starts without credentials: the exchange looks them up
    // for its own path, so a target outside the folder that asked gets
    // none, whatever the request before it carried.
    //
    // A lock was given for the first server only.
    if (host_ != old_host || port_ != old_port) lock_token_.clear();
  }
  Fail("more than " + std::to_string(kMaxRedirects) + " redirects");
  return 0;
}

int WebSession::StoreBody(std::string& local_file) {
  WebCache& cache = WebCache::Get();
  std::string target = cache.NewName(url_);
  std::int64_t size = 0;
  {
    // The body goes to a temporary file beside its final name and gets
    // that name only once it is whole: a cut download, a failed write or
    // an interrupted program leaves nothing that passes for the document.
    FileReplacement partial;
    // Not synced: the index keeps the copy's length, and a copy a crash cut
    // short is fetched again (a sync per document would double a GET).
    partial.SkipSync();
    // The name is new: looking it up (and its directory, every time) would
    // only cost status calls.
    std::string native = cache.NativeName(target);
    if ((native.empty() ? partial.Open(target) : partial.Open(target, native, false)) != 0) {
      Fail("cannot write the copy " + target);
      Drop();
      return 0;
    }
    std::vector<char> piece(kBufferSize);
    for (;;) {
      int count = 0;
      int got = Read(piece.data(), kBufferSize, count);
      if (got == 0) {
        Drop();
        return 0;
      }
      size += count;
      if (count > 0 &&
          std::fwrite(piece.data(), 1, static_cast<size_t>(count), partial.File().get()) != static_cast<size_t>(count)) {
        Fail("writing the copy " + target + " failed: " + std::strerror(errno));
        Drop();
        return 0;
      }
      if (got == -1) break;
    }
    Drop();
    if (partial.Commit() != 0) {
      Fail("writing the copy " + target + " failed");
      return 0;
    }
  }
  // Listed only now, under its final name, and only with validators that
  // change with the document.
  std::string modified = response_.last_modified;
  std::string etag = response_.etag;
  web_CacheValidators(modified, etag, response_.date);
  cache.Store(url_, modified, target, size, etag);
  local_file = target;
  return 1;
}
