// PW_BACKEND chooses the backend; unset, DISPLAY does.
#include <gtest/gtest.h>

#include <string>

#include "base/sys/sys_env.h"
#include "platform/core/headless.h"
#include "platform/x11/backend_choice.h"
#include "platform/x11/x11_backend.h"

namespace pw::x11 {
namespace {

TEST(BackendChoice, NamedOrByDisplay) {
  struct Case {
    const char* value;
    int result;
    bool x11;
    const char* error;
  };
  const Case cases[] = {
      {"headless", 0, false, ""},
      {"x11", 0, true, ""},
      {"", 0, true, ""},  // DISPLAY is set under scripts/with-xvfb
      {"wayland", -1, false, "unknown PW_BACKEND \"wayland\" (headless or x11)"},
  };
  // Programs this binary starts later inherit the variable: it goes back
  // to what it was (empty counts as unset).
  std::string before;
  sys_GetEnvironment("PW_BACKEND", before);
  for (const Case& c : cases) {
    ASSERT_EQ(env_Set("PW_BACKEND", c.value), 0);
    UseHeadless();
    std::string error;
    EXPECT_EQ(UseBackendFromEnvironment(&error), c.result) << "PW_BACKEND=" << c.value;
    EXPECT_EQ(error, c.error) << c.value;
    EXPECT_EQ(dynamic_cast<X11Backend*>(&GetBackend()) != nullptr, c.x11) << c.value;
  }
  env_Set("PW_BACKEND", before);
  UseHeadless();
}

// Without a display a program is told so by name, never handed the
// headless backend, which would abort at its first modal wait.
TEST(BackendChoice, NoDisplayIsNamed) {
  std::string display;
  sys_GetEnvironment("DISPLAY", display);
  struct Case {
    const char* display;
    const char* error;
  };
  const Case cases[] = {
      {"", "cannot open display: DISPLAY is not set"},
      {":987", "cannot open display \":987\""},
  };
  for (const Case& c : cases) {
    ASSERT_EQ(env_Set("DISPLAY", c.display), 0);
    UseHeadless();
    std::string error;
    EXPECT_EQ(UseBackendFromEnvironment(&error), -1) << c.display;
    EXPECT_EQ(error, c.error);
  }
  env_Set("DISPLAY", display);
  UseHeadless();
}

}  // namespace
}  // namespace pw::x11
