// Fonts in points are sized at the display's resolution: the desktop's
// Xft.dpi when set, else the screen's own size.
#include <gtest/gtest.h>

#include <string>

#include "platform/x11/x11_backend.h"
#include "platform/x11/x11_display.h"

namespace pw::x11 {
namespace {

TEST(DisplayDpi, ResourceThenScreenSizeThenDefault) {
  struct Case {
    const char* resource;
    int pixels;
    int millimetres;
    int dpi;
  };
  const Case cases[] = {
      {nullptr, 768, 203, 96},    // 1024x768 at 96 dpi, as scripts/with-xvfb starts it
      {nullptr, 1080, 286, 96},   // a 24" full-HD screen rounds to 96
      {nullptr, 2160, 343, 160},  // a 27" 4K screen
      {"120", 768, 203, 120},     // the desktop's setting wins over the screen
      {"144.0", 768, 203, 144},
      {"", 768, 203, 96},          // an empty setting is none
      {"large", 1200, 254, 120},   // so is one that is no number
      {"9000", 768, 203, 96},      // an unbelievable setting is ignored
      {nullptr, 768, 0, 96},       // a server that reports no size
      {nullptr, 768, 1, 96},       // or a size of 1 mm
      {nullptr, 0, 0, 96},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(DpiFrom(c.resource, c.pixels, c.millimetres), c.dpi)
        << (c.resource != nullptr ? c.resource : "(no setting)") << ", " << c.pixels << " px over " << c.millimetres
        << " mm";
  }
}

TEST(DisplayDpi, TheBackendAnswersTheServersResolution) {
  std::string error;
  std::unique_ptr<X11Backend> backend = X11Backend::Open(&error);
  ASSERT_NE(backend, nullptr) << error;
  // scripts/with-xvfb starts its server at 96 dpi and sets no Xft.dpi.
  EXPECT_EQ(backend->Dpi(), 96);
}

}  // namespace
}  // namespace pw::x11
