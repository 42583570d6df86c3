// HttpSettings: how every web session of the process talks to servers.
//
// One process-wide record, filled by Init before the first session: no
// proxy, HTTP/1.1 and the client's user agent. Nothing in the system
// changes it afterwards; tests reset it with Init.
//
// The bounds of an answer hold every exchange to a finite time and size,
// whatever the peer does: the longest wait for the next bytes (idle), the
// longest time from connecting to the end of the body (deadline), and the
// largest body taken. They come from the environment or logical names
// ORVA_HTTP_IDLE and ORVA_HTTP_DEADLINE (seconds) and ORVA_HTTP_MAXBODY
// (bytes); a value that is not a positive number keeps the default. The
// defaults are generous: the sockets' time-out, an hour and 4 GiB.
//
// Locks are asked for a finite time, ORVA_HTTP_LOCKTIME seconds (default
// 600) and renewed before each store: a lock left by a program that was
// killed lapses on the server instead of blocking every later edit.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

inline constexpr char kHttpUserAgent[] = "Mozilla/4.0 (compatible; Lustrafenn 2.2)";

struct HttpSettings {
  std::string proxy_host;    // empty: no proxy
  int proxy_port = 0;
  std::string proxy_except;  // searched for the request host
  int version = 11;          // 11 or 10
  std::string user_agent = kHttpUserAgent;
  int idle_seconds = 0;  // 0: the sockets' time-out (net_Timeout, 60 s)
  int deadline_seconds = 3600;
  std::int64_t max_body = std::int64_t{4} << 30;
  int lock_seconds = 600;
  // The largest PROPFIND or LOCK answer taken (ORVA_HTTP_MAXANSWER): a
  // listing of a 50,000-member collection takes about 19 MB.
  std::int64_t max_answer = std::int64_t{256} << 20;

  static HttpSettings& Get();
  // The defaults, then the bounds the environment sets.
  static void Init();
  // The proxy host and port for a request to the host: none when no proxy
  // is set or the host is among the excepted ones.
  // The idle time in seconds that applies.
  int IdleSeconds() const;
  static void ProxyFor(std::string_view host, std::string& proxy_host, int& proxy_port);
};
