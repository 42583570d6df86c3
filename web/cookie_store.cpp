#include "web/cookie_store.h"

#include <algorithm>

#include "base/sys/files/file_io.h"
#include "base/sys/files/file_replace.h"
#include "base/sys/files/lock_file.h"
#include "base/text/cstr.h"
#include "base/text/message.h"

namespace {

std::string_view TrimLeft(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  return text;
}

std::string_view Trim(std::string_view text) {
  text = TrimLeft(text);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  return text;
}

std::string_view WithoutPort(std::string_view host) {
  size_t colon = host.find(':');
  return colon == std::string_view::npos ? host : host.substr(0, colon);
}

bool IsNumericHost(std::string_view host) {
  return !host.empty() && std::all_of(host.begin(), host.end(), [](char c) { return (c >= '0' && c <= '9') || c == '.'; });
}

// The host's part from its first dot ends with the domain, at a '.' boundary:
// "ample.co.uk" is not a domain of "www.example.co.uk".
bool DomainSuffix(std::string_view domain, std::string_view host) {
  if (domain.empty() || IsNumericHost(WithoutPort(host))) return false;
  std::string part = web_SplitHost(host);
  if (part.size() < domain.size() || part.compare(part.size() - domain.size(), domain.size(), domain) != 0)
    return false;
  return domain.front() == '.' || part[part.size() - domain.size() - 1] == '.';
}

// The request path lies under the cookie's path: "/a" covers "/a" and
// "/a/b", not "/ab".
bool PathMatches(std::string_view cookie_path, std::string_view path) {
  if (path.substr(0, cookie_path.size()) != cookie_path) return false;
  return path.size() == cookie_path.size() || cookie_path.back() == '/' || path[cookie_path.size()] == '/';
}

bool HasControl(std::string_view text) {
  return std::any_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x20 || c == 0x7f; });
}

}  // namespace

std::string web_SplitHost(std::string_view host) {
  host = WithoutPort(host);
  size_t dot = host.find('.');
  return dot == std::string_view::npos ? std::string() : std::string(host.substr(dot));
}

int cookie_CheckDomain(std::string_view domain, std::string_view host) {
  if (domain == WithoutPort(host) || domain == host) return 1;
  size_t dots = static_cast<size_t>(std::count(domain.begin(), domain.end(), '.'));
  // One dot would let a cookie cover a whole top-level domain.
  if (dots != 2 && dots != 3) return 0;
  return DomainSuffix(domain, host) ? 1 : 0;
}

bool Cookie::Matches(std::string_view request_host, std::string_view request_path) const {
  if (IsExpired()) return false;
  if (domain != WithoutPort(request_host) && domain != request_host && !DomainSuffix(domain, request_host))
    return false;
  return PathMatches(path_attr, request_path);
}

std::string_view web_LineItem(std::string_view line, size_t index) {
  for (size_t i = 0; i < index; ++i) {
    size_t tab = line.find('\t');
    if (tab == std::string_view::npos) return {};
    line.remove_prefix(tab + 1);
  }
  return line.substr(0, line.find('\t'));
}

std::string Cookie::Save() const { return host + '\t' + path + '\t' + text + '\t'; }

CookieStore& CookieStore::Get() {
  static CookieStore store;
  return store;
}

void CookieStore::Reset() {
  cookies_.clear();
  directory_.clear();
}

int CookieStore::SetCookie(std::string_view host, std::string_view path, std::string_view text) {
  // A control character (a TAB above all) would break the file's line into
  // other items; no cookie holds one.
  if (HasControl(host) || HasControl(path) || HasControl(text)) return 0;
  Cookie cookie;
  cookie.text = std::string(text);
  cookie.host = std::string(host);
  cookie.path = std::string(path);
  std::string expires;
  bool first = true;
  size_t at = 0;
  while (at <= text.size()) {
    size_t end = std::min(text.find(';', at), text.size());
    std::string_view token = text.substr(at, end - at);
    at = end + 1;
    size_t equals = token.find('=');
    std::string_view key = Trim(token.substr(0, equals));
    std::string_view value = equals == std::string_view::npos ? std::string_view() : TrimLeft(token.substr(equals + 1));
    if (first) {
      // The first token is always the cookie itself: a name such as
      // "SECURE_ID" is not an attribute.
      first = false;
      if (equals == std::string_view::npos) return 0;
      cookie.name = std::string(TrimLeft(token.substr(0, equals)));
      cookie.value = std::string(value);
    } else if (cstr_CompareNoCase(key, "expires") == 0) {
      expires = std::string(value);
    } else if (cstr_CompareNoCase(key, "path") == 0) {
      cookie.path_attr = std::string(value);
    } else if (cstr_CompareNoCase(key, "domain") == 0) {
      cookie.domain = std::string(value);
    } else if (cstr_CompareNoCase(key, "secure") == 0) {
      cookie.secure = true;
    }
  }
  if (cookie.domain.empty()) cookie.domain = std::string(WithoutPort(host));
  if (cookie.path_attr.empty()) cookie.path_attr = "/";
  if (!cookie_CheckDomain(cookie.domain, host)) return 0;
  cookie.expires.Parse(expires);
  std::erase_if(cookies_, [&](const Cookie& kept) { return kept.SameKey(cookie); });
  if (cookie.IsExpired()) return 0;
  cookies_.push_back(std::move(cookie));
  return 1;
}

std::string CookieStore::AddRequestHeader(std::string_view host, std::string_view path) const {
  std::string line;
  for (const Cookie& cookie : cookies_) {
    if (!cookie.Matches(host, path)) continue;
    line += line.empty() ? "Cookie: " : ";";
    line += cookie.name + "=" + cookie.value;
  }
  return line;
}

int CookieStore::Load(std::string_view directory, int flag) {
  directory_ = std::string(directory);
  if (flag == 0 && !directory_.empty() && directory_.back() != '/' && directory_.back() != '\\') directory_ += '/';
  std::string name = directory_ + kFileName;
  LockFile lock;
  if (!lock.Take(directory_ + kLockName)) {
    // Held by another run: the run goes on without the stored cookies,
    // which a server may then miss, and says why. A folder that is not
    // there, or not this account's to write, holds none to load.
    if (!lock.held_by().empty())
      msg_ReportF(MSG_WARNING, "Cookie file %s is locked; cookies not loaded: %s", name, lock.held_by());
    return 0;
  }
  SysFile file;
  std::string message;
  int not_found = 0;
  // Only a regular file: a device under the name would be read without end.
  if (rafcc_OpenReadRegular(file, name, message, not_found) != 0) {
    if (not_found) return 1;
    msg_Report(message, MSG_ERROR);
    return 0;
  }
  std::string line;
  while (rafcc_Read(file, line) == 0) {
    if (line.empty()) continue;
    SetCookie(web_LineItem(line, 0), web_LineItem(line, 1), web_LineItem(line, 2));
  }
  return 1;
}

int CookieStore::Save() {
  if (directory_.empty()) return 0;
  LockFile lock;
  if (!lock.Take(directory_ + kLockName)) {
    msg_ReportF(MSG_WARNING, "Cookie file %s%s is locked; cookies not saved%s%s", directory_, kFileName,
                lock.held_by().empty() ? "" : ": ", lock.held_by());
    return 0;
  }
  FileReplacement replacement;
  replacement.KeepPrivate();
  if (replacement.Open(directory_ + kFileName) != 0) return 0;
  std::string content;
  for (const Cookie& cookie : cookies_) {
    if (cookie.IsPersistent() && !cookie.IsExpired()) content += cookie.Save() + "\n";
  }
  if (std::fwrite(content.data(), 1, content.size(), replacement.File().get()) != content.size()) return 0;
  return replacement.Commit() == 0 ? 1 : 0;
}
