#include "platform/x11/backend_choice.h"

#include "base/sys/sys_env.h"
#include "platform/core/headless.h"
#include "platform/x11/x11_backend.h"

namespace pw::x11 {

int UseBackendFromEnvironment(std::string* error) {
  std::string kind;
  sys_GetEnvironment("PW_BACKEND", kind);
  // Unnamed, the backend is X11: a program started without a display ends
  // saying so, where the headless backend (made for tests, with scripted
  // answers) would abort at its first modal wait.
  if (kind.empty()) kind = "x11";
  if (kind == "headless") {
    UseHeadless();
    return 0;
  }
  if (kind != "x11") {
    if (error != nullptr) *error = "unknown PW_BACKEND \"" + kind + "\" (headless or x11)";
    return -1;
  }
  auto backend = X11Backend::Open(error);
  if (!backend) return -1;
  InstallBackend(std::move(backend));
  return 0;
}

}  // namespace pw::x11
