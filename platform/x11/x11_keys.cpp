/*
 * Turns an X key symbol into a virtual key code and an extended flag, with no state and no calls
 * to the server. The Num Lock reading of a keypad key is tried first, then the runs of letters,
 * digits and function keys are worked out by offset, and what is left is looked up in a table. The
 * caller supplies both symbols of the key and the Num Lock state.
 */
#include "platform/x11/x11_keys.h"

#include <X11/keysym.h>

#include "platform/base/pw_codes.h"

namespace pw::x11 {

namespace {

struct KeyRow {
  unsigned long sym;
  int vk;
  // Tells apart keys that share a code: Return and keypad Enter both give VK_RETURN, and only this
  // differs. The two Shift keys have it false alike, so the result does not say which was pressed.
  bool extended;
};

// Searched from the top, first match wins. A row for a symbol in one of the ranges KeyOf computes
// would never be reached.
constexpr KeyRow kKeys[] = {
    {XK_BackSpace, VK_BACK, false},
    {XK_Tab, VK_TAB, false},
    {XK_ISO_Left_Tab, VK_TAB, false},
    {XK_Return, VK_RETURN, false},
    {XK_KP_Enter, VK_RETURN, true},
    {XK_Escape, VK_ESCAPE, false},
    {XK_space, VK_SPACE, false},
    {XK_Pause, VK_PAUSE, false},
    {XK_Print, VK_SNAPSHOT, true},
    {XK_Scroll_Lock, VK_SCROLL, false},
    {XK_Caps_Lock, VK_CAPITAL, false},
    {XK_Num_Lock, VK_NUMLOCK, true},
    {XK_Shift_L, VK_SHIFT, false},
    {XK_Shift_R, VK_SHIFT, false},
    {XK_Control_L, VK_CONTROL, false},
    {XK_Control_R, VK_CONTROL, true},
    {XK_Alt_L, VK_MENU, false},
    {XK_Alt_R, VK_MENU, true},
    {XK_ISO_Level3_Shift, VK_MENU, true},
    // The separate cursor block.
    {XK_Insert, VK_INSERT, true},
    {XK_Delete, VK_DELETE, true},
    {XK_Home, VK_HOME, true},
    {XK_End, VK_END, true},
    {XK_Prior, VK_PRIOR, true},
    {XK_Next, VK_NEXT, true},
    {XK_Left, VK_LEFT, true},
    {XK_Up, VK_UP, true},
    {XK_Right, VK_RIGHT, true},
    {XK_Down, VK_DOWN, true},
    // The keypad without Num Lock: the same keys, not extended.
    {XK_KP_Insert, VK_INSERT, false},
    {XK_KP_Delete, VK_DELETE, false},
    {XK_KP_Home, VK_HOME, false},
    {XK_KP_End, VK_END, false},
    {XK_KP_Prior, VK_PRIOR, false},
    {XK_KP_Next, VK_NEXT, false},
    {XK_KP_Left, VK_LEFT, false},
    {XK_KP_Up, VK_UP, false},
    {XK_KP_Right, VK_RIGHT, false},
    {XK_KP_Down, VK_DOWN, false},
    {XK_KP_Begin, VK_CLEAR, false},
    {XK_KP_Divide, VK_DIVIDE, true},
    {XK_KP_Multiply, VK_MULTIPLY, false},
    {XK_KP_Subtract, VK_SUBTRACT, false},
    {XK_KP_Add, VK_ADD, false},
    {XK_KP_Decimal, VK_DECIMAL, false},
    {XK_KP_Separator, VK_SEPARATOR, false},
    // Punctuation of the US layout.
    {XK_semicolon, VK_OEM_1, false},
    {XK_equal, VK_OEM_PLUS, false},
    {XK_comma, VK_OEM_COMMA, false},
    {XK_minus, VK_OEM_MINUS, false},
    {XK_period, VK_OEM_PERIOD, false},
    {XK_slash, VK_OEM_2, false},
    {XK_grave, VK_OEM_3, false},
    {XK_bracketleft, VK_OEM_4, false},
    {XK_backslash, VK_OEM_5, false},
    {XK_bracketright, VK_OEM_6, false},
    {XK_apostrophe, VK_OEM_7, false},
};

}  // namespace

VirtualKey KeyOf(unsigned long unshifted, unsigned long numLockSymbol, bool numLock) {
  // This must precede the unshifted tests: keypad 7 with XK_KP_Home unshifted and XK_KP_7 under
  // Num Lock gives VK_NUMPAD0 + 7 here, but VK_HOME from the table when Num Lock is off.
  if (numLock && numLockSymbol >= XK_KP_0 && numLockSymbol <= XK_KP_9) {
    return VirtualKey{VK_NUMPAD0 + static_cast<int>(numLockSymbol - XK_KP_0), false};
  }
  if (numLock && numLockSymbol == XK_KP_Decimal) return VirtualKey{VK_DECIMAL, false};
  unsigned long s = unshifted;
  // Letter codes are the capitals' ASCII values, so XK_c gives 'A' + 2, which is 'C'.
  if (s >= XK_a && s <= XK_z) return VirtualKey{static_cast<int>('A' + (s - XK_a)), false};
  if (s >= XK_A && s <= XK_Z) return VirtualKey{static_cast<int>(s), false};
  if (s >= XK_0 && s <= XK_9) return VirtualKey{static_cast<int>(s), false};
  if (s >= XK_F1 && s <= XK_F24) return VirtualKey{VK_F1 + static_cast<int>(s - XK_F1), false};
  // Reached whatever Num Lock says, for a key whose plain symbol is already a keypad digit.
  if (s >= XK_KP_0 && s <= XK_KP_9) return VirtualKey{VK_NUMPAD0 + static_cast<int>(s - XK_KP_0), false};
  for (const KeyRow& k : kKeys) {
    if (k.sym == s) return VirtualKey{k.vk, k.extended};
  }
  return VirtualKey{};
}

}  // namespace pw::x11
