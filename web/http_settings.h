// HttpSettings: how every web session of the process talks to servers.
//
// One process-wide record, filled by Init before the first session: no
// proxy, HTTP/1.1 and the client's user agent. Nothing in the system
// changes it afterwards; tests reset it with Init.
#pragma once

#include <string>
#include <string_view>

inline constexpr char kHttpUserAgent[] = "Mozilla/4.0 (compatible; Lustrafenn 2.2)";

struct HttpSettings {
  std::string proxy_host;    // empty: no proxy
  int proxy_port = 0;
  std::string proxy_except;  // searched for the request host
  int version = 11;          // 11 or 10
  std::string user_agent = kHttpUserAgent;

  static HttpSettings& Get();
  static void Init();
  // The proxy host and port for a request to the host: none when no proxy
  // is set or the host is among the excepted ones.
  static void ProxyFor(std::string_view host, std::string& proxy_host, int& proxy_port);
};
