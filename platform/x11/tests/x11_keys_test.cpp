// X key symbols as virtual keys.
#include <X11/keysym.h>
#include <gtest/gtest.h>

#include "platform/base/pw_codes.h"
#include "platform/x11/x11_keys.h"

namespace pw::x11 {
namespace {

TEST(X11Keys, SymbolsBecomeVirtualKeys) {
  struct Case {
    const char* name;
    // The key's first and second symbols: a shifted pair such as b and B for ordinary keys, Home
    // and 7 for the keypad.
    unsigned long plain, withNumLock;
    bool numLock;
    // 0 where the symbol has no virtual key, as for adiaeresis; `extended` must then be false.
    int vk;
    bool extended;
  };
  const Case cases[] = {
      {"letter", XK_b, XK_B, false, 'B', false},
      {"digit", XK_7, XK_ampersand, false, '7', false},
      {"keypad Enter is extended", XK_KP_Enter, XK_KP_Enter, false, VK_RETURN, true},
      {"Return is not", XK_Return, XK_Return, false, VK_RETURN, false},
      {"cursor block is extended", XK_Left, XK_Left, false, VK_LEFT, true},
      {"keypad 7 without Num Lock is Home", XK_KP_Home, XK_KP_7, false, VK_HOME, false},
      {"keypad 7 with Num Lock", XK_KP_Home, XK_KP_7, true, VK_NUMPAD0 + 7, false},
      {"keypad / is extended", XK_KP_Divide, XK_KP_Divide, false, VK_DIVIDE, true},
      {"right Ctrl is extended", XK_Control_R, XK_Control_R, false, VK_CONTROL, true},
      {"F10", XK_F10, XK_F10, false, VK_F10, false},
      {"US punctuation", XK_bracketleft, XK_braceleft, false, VK_OEM_4, false},
      {"no virtual key", XK_adiaeresis, XK_Adiaeresis, false, 0, false},
  };
  for (const Case& c : cases) {
    // The two keypad 7 rows pass the same symbols, so `numLock` alone turns VK_HOME into
    // VK_NUMPAD0 + 7, which is 0x67.
    VirtualKey k = KeyOf(c.plain, c.withNumLock, c.numLock);
    // EXPECT, not ASSERT, so one failing row doesn't hide those after it.
    EXPECT_EQ(k.vk, c.vk) << c.name;
    EXPECT_EQ(k.extended, c.extended) << c.name;
  }
}

}  // namespace
}  // namespace pw::x11
