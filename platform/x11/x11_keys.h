// X key symbols as the layer's virtual keys.
#pragma once

namespace pw::x11 {

struct VirtualKey {
  int vk = 0;             // 0: no virtual key (the text of the key still counts)
  bool extended = false;  // the separate cursor block, keypad Enter and /, right Ctrl and Alt
};

// unshifted: the key's symbol without modifiers; numLockSymbol: its symbol
// with Num Lock (keypad keys differ), used when numLock is on.
VirtualKey KeyOf(unsigned long unshifted, unsigned long numLockSymbol, bool numLock);

}  // namespace pw::x11
