#include "web/http_settings.h"

HttpSettings& HttpSettings::Get() {
  static HttpSettings settings;
  return settings;
}

void HttpSettings::Init() { Get() = HttpSettings(); }

void HttpSettings::ProxyFor(std::string_view host, std::string& proxy_host, int& proxy_port) {
  const HttpSettings& settings = Get();
  proxy_host.clear();
  proxy_port = 0;
  if (settings.proxy_host.empty()) return;
  if (!host.empty() && settings.proxy_except.find(host) != std::string::npos) return;
  proxy_host = settings.proxy_host;
  proxy_port = settings.proxy_port;
}
