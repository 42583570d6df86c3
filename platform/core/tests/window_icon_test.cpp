// Window icons: only live top-level windows keep a picture and a name, and
// one-bit rows become black and white pixels, refused when too short.
#include "platform/core/window_icon.h"

#include "platform/core/tests/platform_fixture.h"

namespace pw::testing {
namespace {

using IconTest = PlatformTest;

TEST_F(IconTest, TopLevelWindowsKeepTheirIconAndName) {
  HWND top = Top(0, 0, 100, 80);
  HWND child = Child(top, 0, 0, 10, 10);
  const unsigned char bits[] = {0x80, 0x01};  // 16 x 1: the first and the last pixel set
  auto icon = WindowIconFromBits(16, 1, bits, sizeof bits);
  ASSERT_NE(icon, nullptr);
  EXPECT_EQ(icon->argb[0], 0xFF000000u);
  EXPECT_EQ(icon->argb[1], 0xFFFFFFFFu);
  EXPECT_EQ(icon->argb[15], 0xFF000000u);
  EXPECT_EQ(WindowIconFromBits(16, 2, bits, sizeof bits), nullptr) << "rows missing";
  EXPECT_EQ(WindowIconFromBits(0, 1, bits, sizeof bits), nullptr);

  EXPECT_TRUE(SetWindowIcon(top, icon));
  EXPECT_TRUE(SetWindowIconName(top, u"anna"));
  EXPECT_EQ(GetWindowIcon(top), icon);
  EXPECT_EQ(GetWindowIconName(top), u"anna");
  EXPECT_FALSE(SetWindowIcon(child, icon));
  EXPECT_FALSE(SetWindowIconName(child, u"x"));
  EXPECT_EQ(GetWindowIcon(child), nullptr);
  EXPECT_TRUE(SetWindowIconName(top, nullptr));
  EXPECT_EQ(GetWindowIconName(top), u"");
  DestroyWindow(top);
  EXPECT_FALSE(SetWindowIconName(top, u"gone"));
}

}  // namespace
}  // namespace pw::testing
