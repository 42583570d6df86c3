// The cookie store on any Set-Cookie text from any host and path: what it
// keeps fits the host that set it, and the file line of a kept cookie reads
// back as the same cookie.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "base/text/message.h"
#include "web/cookie_store.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const int quiet = msg_SetLevelMask(0);
  (void)quiet;
  std::string_view input(reinterpret_cast<const char*>(data), size);
  // "host\npath\ntext": a missing part is empty.
  size_t first = input.find('\n');
  std::string_view host = input.substr(0, first);
  std::string_view rest = first == std::string_view::npos ? std::string_view() : input.substr(first + 1);
  size_t second = rest.find('\n');
  std::string_view path = rest.substr(0, second);
  std::string_view text = second == std::string_view::npos ? std::string_view() : rest.substr(second + 1);

  CookieStore& store = CookieStore::Get();
  store.Reset();
  store.SetCookie(host, path, text);
  store.SetCookie(host, path, text);
  if (store.cookies().size() > 1) std::abort();  // the same cookie replaces itself
  (void)store.AddRequestHeader(host, path);
  if (store.cookies().empty()) return 0;
  Cookie kept = store.cookies()[0];
  if (!cookie_CheckDomain(kept.domain, host)) std::abort();
  store.Reset();
  if (!store.SetCookie(kept.host, kept.path, kept.text)) std::abort();
  if (!store.cookies()[0].SameKey(kept) || store.cookies()[0].value != kept.value) std::abort();
  store.Reset();
  return 0;
}
