// web_get URL OUTPUT [HOME]: fetches the URL as the web client does (the
// cookie store of HOME loaded first when given) and writes the body to
// OUTPUT. Exit 0 when the body came whole, 1 when the request failed, 2
// when the body failed, 3 on bad arguments.
#include <cstdio>
#include <fstream>
#include <string>

#include "web/cookie_store.h"
#include "web/http_settings.h"
#include "web/web_session.h"

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: web_get URL OUTPUT [HOME]\n");
    return 3;
  }
  HttpSettings::Init();
  if (argc > 3 && !CookieStore::Get().Load(argv[3], 0)) std::fprintf(stderr, "cookie file not read\n");
  WebSession session(argv[1]);
  if (!session.OpenGet()) {
    std::fprintf(stderr, "GET failed: %s\n", session.response().status.c_str());
    return 1;
  }
  std::ofstream out(argv[2], std::ios::binary);
  char block[4096];
  for (;;) {
    int count = 0;
    int result = session.Read(block, sizeof block, count);
    out.write(block, count);
    if (result == -1) return 0;
    if (result != 1) return 2;
  }
}
