#include "base/doc/web_connection.h"

#include <utility>

#include "base/doc/doc_handle.h"
#include "base/doc/doc_names.h"
#include "base/doc/format_detect.h"
#include "base/doc/web_source.h"
#include "base/names/settings_source.h"
#include "base/sys/sys_path.h"
#include "base/text/cstr.h"
#include "base/text/message.h"
#include "base/text/silence_scope.h"
#include "base/text/wchar.h"

namespace {

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

bool IsEscape(std::string_view text, size_t at) {
  return at + 2 < text.size() && text[at] == '%' && HexDigit(text[at + 1]) >= 0 && HexDigit(text[at + 2]) >= 0;
}

// Bytes that never stand raw in a request target.
bool MustEscape(unsigned char c) {
  return c <= 0x20 || c >= 0x7F || c == '"' || c == '<' || c == '>' || c == '\\' || c == '^' || c == '`' ||
         c == '{' || c == '|' || c == '}';
}

void AppendEscape(std::string& out, unsigned char c) {
  static const char kHex[] = "0123456789ABCDEF";
  out += '%';
  out += kHex[c >> 4];
  out += kHex[c & 15];
}

WebConnectionFactory& Factory() {
  static WebConnectionFactory factory;
  return factory;
}

// "scheme://host:port/path" with scheme and host in lower case, the port
// always given and one trailing '/' dropped; empty when it does not parse.
std::string Normalized(std::string_view url) {
  std::string scheme, host, directory, file;
  int port = 80;
  if (url_SplitServer(url, scheme, host, port, directory, file) != 1 || host.empty()) return {};
  std::string path = web_CanonicalEscapes("/" + directory + file);
  if (path.size() > 1 && path.back() == '/') path.pop_back();
  std::string out = scheme + "://" + host;
  cstr_ToLower(out);
  return out + ":" + std::to_string(port) + path;
}

// "scheme://host[:port]" of a URL; "" for a path.
std::string_view Origin(std::string_view url) {
  size_t marker = url.find("://");
  if (marker == std::string_view::npos) return {};
  return url.substr(0, url.find('/', marker + 3));
}

// A typed URL's text as sys_ToUtf8Name sends it. Under a locale whose
// names are not UTF-8 the bytes typed are the bytes of the name, whatever
// they spell: each byte above ASCII outside an escape is sent as that byte
// (as the escape of a raw byte, which sys_ToUtf8Name gives back as it is),
// not as the UTF-8 of the Latin-1 character it would be, which would
// encode a typed UTF-8 name twice.
std::string TypedBytes(std::string_view typed) {
  if (sys_NamesAreUtf8()) return std::string(typed);
  std::string out;
  out.reserve(typed.size());
  for (size_t i = 0; i < typed.size(); ++i) {
    const auto byte = static_cast<unsigned char>(typed[i]);
    if (typed[i] == kEscapeByte && i + 2 < typed.size()) {
      out.append(typed.substr(i, 3));
      i += 2;
    } else if (byte >= 0x80) {
      out += kEscapeByte;
      out += '\xDC';
      out += static_cast<char>(byte);
    } else {
      out += typed[i];
    }
  }
  return out;
}

}  // namespace

namespace {

WebBodyBound& BodyBound() {
  static WebBodyBound bound;
  return bound;
}

}  // namespace

const WebBodyBound& web_BodyBound() { return BodyBound(); }

WebBodyBoundScope::WebBodyBoundScope(std::int64_t bytes, std::string name)
    : previous_(std::exchange(BodyBound(), WebBodyBound{bytes, std::move(name)})) {}

WebBodyBoundScope::~WebBodyBoundScope() { BodyBound() = std::move(previous_); }

int WebConnection::Get(std::string& local_path) {
  (void)local_path;
  return 0;
}

int WebConnection::GetDisplayName(std::string& name) {
  name.clear();
  return 0;
}

WebConnectionFactory web_SetConnectionFactory(WebConnectionFactory factory) {
  return std::exchange(Factory(), std::move(factory));
}

std::unique_ptr<DavConnection> web_NewConnection(std::string_view url) {
  std::unique_ptr<DavConnection> connection;
  if (Factory()) connection = Factory()(url);
  if (!connection) connection = std::make_unique<WebConnection>();
  return connection;
}

int web_SameResource(std::string_view href, std::string_view url) {
  std::string absolute(href);
  if (href.starts_with("/")) {
    // A server path: on the server of the URL.
    size_t marker = url.find("://");
    size_t slash = marker == std::string_view::npos ? std::string_view::npos : url.find('/', marker + 3);
    absolute = std::string(url.substr(0, slash)) + std::string(href);
  }
  std::string a = Normalized(absolute);
  return !a.empty() && a == Normalized(url) ? 1 : 0;
}

int web_FolderMember(std::string_view href, std::string_view folder, std::string& key) {
  key.clear();
  std::string absolute(href);
  if (href.starts_with("/")) absolute = std::string(Origin(folder)) + std::string(href);
  std::string member = Normalized(absolute);
  std::string parent = Normalized(folder);
  if (member.empty() || parent.empty()) return 0;
  // The root's normal form keeps its '/', every other folder's is cut.
  if (!parent.ends_with('/')) parent += '/';
  if (!member.starts_with(parent)) return 0;
  std::string_view name = std::string_view(member).substr(parent.size());
  // One segment, and one that names neither the folder nor its parent (the
  // normal form has decoded escaped dots).
  if (name.empty() || name.find('/') != std::string_view::npos || name == "." || name == "..") return 0;
  key = std::move(member);
  return 1;
}

std::string web_ServerPath(std::string_view href) {
  size_t marker = href.find("://");
  if (marker == std::string_view::npos) return std::string(href);
  size_t slash = href.find('/', marker + 3);
  return slash == std::string_view::npos ? std::string("/") : std::string(href.substr(slash));
}

const ResourceRecord* ResourceList::Find(std::string_view url) const {
  for (const ResourceRecord& record : records)
    if (web_SameResource(record.href, url)) return &record;
  return nullptr;
}

int web_UrlOfTyped(std::string_view typed, std::string& url) {
  unsigned alone = 0;
  const std::string utf8 = sys_ToUtf8Name(TypedBytes(typed), &alone);
  url.clear();
  url.reserve(utf8.size());
  // The path begins at the first '/' after the host.
  const size_t marker = utf8.find("://");
  const size_t path = marker == std::string::npos ? 0 : utf8.find('/', marker + 3);
  for (size_t i = 0; i < utf8.size(); ++i) {
    const char c = utf8[i];
    const auto byte = static_cast<unsigned char>(c);
    // A '?' or '#' typed in a path is a character of a name: sent raw, it
    // would end the path there, and a write would go to the resource the
    // part before it names.
    if (byte < 0x20 || byte >= 0x7F || (i >= path && (c == '?' || c == '#'))) {
      AppendEscape(url, byte);
    } else {
      url += c;
    }
  }
  if (alone != 0) {
    msg_ReportF(MSG_ERROR, "Open file: %s: the character U+%04X cannot be sent in a URL (half of a surrogate pair)",
                url, alone);
    return 0;
  }
  return 1;
}

std::string_view web_UrlPath(std::string_view url) {
  size_t start = 0;
  if (const size_t marker = url.find("://"); marker != std::string_view::npos) {
    start = url.find('/', marker + 3);
    if (start == std::string_view::npos) return {};
  }
  return url.substr(start, url.find_first_of("?#", start) - start);
}

namespace {

// Why a server may take a path segment for another resource's. For a
// `member`'s name of a listing: an escaped '/' or zero byte, which no name
// of a file on the server holds, or a dot segment; a '\' (raw or escaped)
// is a character of such a name ("a\b.txt" is a file every server serves
// as "a%5Cb.txt"). For a path written to: a '\' or an escaped separator,
// which some servers decode and split at, or a dot segment.
std::string SegmentAmbiguity(std::string_view segment, bool member) {
  for (size_t i = 0; i < segment.size(); ++i) {
    if (segment[i] == '\\' && !member) return "a '\\'";
    if (!IsEscape(segment, i)) continue;
    const int byte = HexDigit(segment[i + 1]) * 16 + HexDigit(segment[i + 2]);
    if (byte == '/' || (byte == '\\' && !member) || (member && byte == 0)) {
      std::string escape;
      AppendEscape(escape, static_cast<unsigned char>(byte));
      return "an escaped " + std::string(byte == 0 ? "zero byte (" : "separator (") + escape + ")";
    }
  }
  std::string decoded;
  for (size_t i = 0; i < segment.size(); ++i) {
    if (IsEscape(segment, i)) {
      decoded += static_cast<char>(HexDigit(segment[i + 1]) * 16 + HexDigit(segment[i + 2]));
      i += 2;
    } else {
      decoded += segment[i];
    }
  }
  if (decoded == "." || decoded == "..") return "a dot segment (" + std::string(segment) + ")";
  return {};
}

}  // namespace

std::string web_MemberNameAmbiguity(std::string_view segment) { return SegmentAmbiguity(segment, true); }

std::string web_PathAmbiguity(std::string_view url) {
  const std::string_view path = web_UrlPath(url);
  for (size_t at = 0; at < path.size();) {
    size_t end = path.find('/', at);
    if (end == std::string_view::npos) end = path.size();
    // A zero byte is no separator: a name that holds it is refused where
    // names are made.
    if (std::string cause = SegmentAmbiguity(path.substr(at, end - at), false); !cause.empty()) return cause;
    at = end + 1;
  }
  return {};
}

std::string web_WireForm(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    unsigned char c = static_cast<unsigned char>(text[i]);
    if (c == '%' ? !IsEscape(text, i) : MustEscape(c)) {
      AppendEscape(out, c);
    } else {
      out += static_cast<char>(c);
    }
  }
  return out;
}

std::string web_CanonicalEscapes(std::string_view text) {
  std::string wire = web_WireForm(text);
  std::string out;
  out.reserve(wire.size());
  for (size_t i = 0; i < wire.size(); ++i) {
    if (!IsEscape(wire, i)) {
      out += wire[i];
      continue;
    }
    unsigned char c = static_cast<unsigned char>(HexDigit(wire[i + 1]) * 16 + HexDigit(wire[i + 2]));
    if (MustEscape(c) || c == '/' || c == '?' || c == '#' || c == '%') {
      AppendEscape(out, c);
    } else {
      out += static_cast<char>(c);
    }
    i += 2;
  }
  return out;
}

void web_InstallRemoteReader() {
  names_SetRemoteReader(
      [](std::string_view url, std::int64_t max_bytes, std::string& local_path,
         std::string& failure) -> std::shared_ptr<void> {
        local_path.clear();
        failure.clear();
        std::shared_ptr<DocHandle> document;
        WebSource* web = nullptr;
        int read = -1;
        {
          // A settings file stops at its own bound, long before a
          // document's: a server sending gigabytes costs seconds.
          WebBodyBoundScope bound(max_bytes, "the bound of a settings file");
          // A settings or mount file that is not there is no error, on a
          // server as on the local disk: the fetch's own report waits until
          // it is known which it was.
          SilenceScope quiet;
          document = doc_Open(url);
          web = document ? document->source().AsWeb() : nullptr;
          if (web != nullptr) read = document->GetPath(local_path);
        }
        if (web == nullptr) {
          failure = "it names no web document";
          return nullptr;
        }
        if (read != 0) {
          // Only the server saying it has no such file makes the file
          // absent; a server that is down, fails or wants a password would
          // otherwise pass for an empty level.
          if (!web->Missing()) failure = web->fetch_failure().empty() ? "the fetch failed" : web->fetch_failure();
          return nullptr;
        }
        // The handle owns the fetched copy; the reader keeps it while it
        // reads.
        return document;
      });
}
