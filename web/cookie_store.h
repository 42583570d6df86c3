// The cookies servers set, sent back with later requests to matching hosts
// and paths.
//
// One process-wide CookieStore holds them in memory in the order they came.
// Persistent cookies (those with an expiry date) that are not expired are
// also kept in the file "cookies" of the store's directory, shared by every
// program with the web client: one LF line a cookie, "host TAB path TAB
// Set-Cookie text TAB", readable by its owner only, since a cookie often
// stands for a login. The lock file "cookielock" beside it keeps two
// processes from reading and rewriting the file at the same time.
//
// Life: made empty -> Load (directory; reads the file under the lock) ->
// SetCookie for each received cookie, each followed by Save (rewrites the
// file under the lock) -> Reset (tests) or program end.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "web/http_time.h"

struct Cookie {
  std::string text;  // the Set-Cookie value as received
  std::string host;  // of the request that received it
  std::string path;
  std::string name;
  std::string value;
  std::string domain;     // the request host when the cookie names none
  std::string path_attr;  // "/" when the cookie names none
  HttpTime expires;       // valid only with a readable "expires"
  bool secure = false;    // kept; this client speaks plain HTTP only

  bool IsPersistent() const { return expires.valid(); }
  bool IsExpired() const { return expires.valid() && expires.IsPast(); }
  bool SameKey(const Cookie& other) const {
    return name == other.name && path_attr == other.path_attr && domain == other.domain;
  }
  // Sent with a request to the host and path.
  bool Matches(std::string_view host, std::string_view path) const;
  // The file line of the cookie, without the line end.
  std::string Save() const;
};

class CookieStore {
 public:
  static constexpr char kFileName[] = "cookies";
  static constexpr char kLockName[] = "cookielock";

  // The process-wide store.
  static CookieStore& Get();
  // Forgets every cookie and the directory (tests).
  void Reset();

  // Sets the directory ('/' appended when it lacks one) and reads its
  // "cookies" file under the lock. 1 when read or when there is no file; 0
  // when the lock was not taken or the file could not be opened.
  int Load(std::string_view directory, int flag);
  // Rewrites "cookies" under the lock with every persistent, unexpired
  // cookie. 1, or 0 when there is no directory, the lock stayed taken or
  // the file could not be written (the old one then stays).
  int Save();
  // Parses one received cookie and stores it; see cookie_store.cpp. 1 when
  // it was stored, else 0 (dropped, or an expiry that deletes).
  int SetCookie(std::string_view host, std::string_view path, std::string_view text);
  // "Cookie: a=1;b=2" of the cookies that match, "" when none does.
  std::string AddRequestHeader(std::string_view host, std::string_view path) const;

  const std::vector<Cookie>& cookies() const { return cookies_; }
  const std::string& directory() const { return directory_; }

 private:
  std::vector<Cookie> cookies_;
  std::string directory_;
};

// The TAB-separated item of a store file's line; "" when the line has
// fewer.
std::string_view web_LineItem(std::string_view line, size_t index);
// The host from its first '.' on, a ":port" removed ("" without a dot).
std::string web_SplitHost(std::string_view host);
// 1 when a cookie's domain may be set by, and sent to, the host.
int cookie_CheckDomain(std::string_view domain, std::string_view host);
