// The picture and the name a top-level window shows when minimised (and in
// a window manager's lists). The layer keeps both with the window; the
// backend shows them (the X11 one as _NET_WM_ICON, WM_ICON_NAME and
// _NET_WM_ICON_NAME).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/base/pw_types.h"

namespace pw {

// 0xAARRGGBB pixels, rows top to bottom.
struct WindowIcon {
  int width = 0;
  int height = 0;
  std::vector<std::uint32_t> argb;
};

// A one-bit picture (rows of (width + 7) / 8 bytes, the leftmost pixel in the
// top bit) as an icon: set bits black, the others white. Null for a size of
// 0 or less, or rows shorter than the size needs.
std::shared_ptr<const WindowIcon> WindowIconFromBits(int width, int height, const unsigned char* bits,
                                                     std::size_t size);

// FALSE for a window that is not a live top-level window. A null icon
// takes the picture away; a null name is an empty one.
BOOL SetWindowIcon(HWND top, std::shared_ptr<const WindowIcon> icon);
BOOL SetWindowIconName(HWND top, const char16_t* name);
// Null, or an empty name, when none was set.
std::shared_ptr<const WindowIcon> GetWindowIcon(HWND top);
std::u16string GetWindowIconName(HWND top);

}  // namespace pw
