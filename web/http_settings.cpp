/*
 * Keeps one shared set of HTTP limits and proxy choices, with environment variables laid over the
 * defaults. The first Get builds it, Init builds it again, and ProxyFor answers from it.
 */
#include "web/http_settings.h"

#include <charconv>
#include <limits>
#include <string>

#include "base/net/sockets.h"
#include "base/sys/sys_env.h"

namespace {

// A positive number from the environment into `value`; anything else
// leaves the default.
template <class Number>
void Bound(const char* name, Number& value) {
  std::string text;
  std::int64_t number = 0;
  if (!env_Get(name, text)) return;
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
  // The whole text must be a number: "60s" stops at the s and leaves the default, as does 0.
  if (error != std::errc() || end != text.data() + text.size() || number <= 0) return;
  if (number > static_cast<std::int64_t>(std::numeric_limits<Number>::max())) return;
  value = static_cast<Number>(number);
}

HttpSettings FromEnvironment() {
  HttpSettings settings;
  Bound("ORVA_HTTP_IDLE", settings.idle_seconds);
  Bound("ORVA_HTTP_DEADLINE", settings.deadline_seconds);
  Bound("ORVA_HTTP_MAXBODY", settings.max_body);
  Bound("ORVA_HTTP_LOCKTIME", settings.lock_seconds);
  Bound("ORVA_HTTP_MAXANSWER", settings.max_answer);
  return settings;
}

}  // namespace

HttpSettings& HttpSettings::Get() {
  static HttpSettings settings = FromEnvironment();
  return settings;
}

// Assigns into the same object, so references from Get stay valid, but fields changed since are
// reset.
void HttpSettings::Init() { Get() = FromEnvironment(); }

void HttpSettings::ProxyFor(std::string_view host, std::string& proxy_host, int& proxy_port) {
  const HttpSettings& settings = Get();
  proxy_host.clear();
  proxy_port = 0;
  if (settings.proxy_host.empty()) return;
  // An empty text is found in any string, so without the first test an empty host would count as
  // excepted.
  if (!host.empty() && settings.proxy_except.find(host) != std::string::npos) return;
  proxy_host = settings.proxy_host;
  proxy_port = settings.proxy_port;
}

int HttpSettings::IdleSeconds() const { return idle_seconds > 0 ? idle_seconds : net_Timeout(); }
