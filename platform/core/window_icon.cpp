/*
 * Builds icons from one-bit pictures and keeps an icon and an icon name with each top-level
 * window. Both setters store the new value before they call the backend's IconChanged, so the
 * backend can read it back during that call.
 */
#include "platform/core/window_icon.h"

#include "platform/core/state.h"

namespace pw {

using detail::Find;
using detail::St;
using detail::Window;

namespace {

Window* TopLevel(HWND top) {
  Window* w = Find(top);
  return w != nullptr && w->parent == nullptr ? w : nullptr;
}

}  // namespace

std::shared_ptr<const WindowIcon> WindowIconFromBits(int width, int height, const unsigned char* bits,
                                                     std::size_t size) {
  if (width <= 0 || height <= 0 || bits == nullptr) return nullptr;
  std::size_t stride = (static_cast<std::size_t>(width) + 7) / 8;
  // Dividing avoids an overflow that stride times height could have. A width of 9 has a stride of
  // 2, so 7 bytes hold 3 rows and a height of 4 is refused.
  if (size / stride < static_cast<std::size_t>(height)) return nullptr;
  auto icon = std::make_shared<WindowIcon>();
  icon->width = width;
  icon->height = height;
  icon->argb.reserve(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
  for (int y = 0; y < height; ++y) {
    const unsigned char* row = bits + static_cast<std::size_t>(y) * stride;
    for (int x = 0; x < width; ++x) {
      // Pixel 9 is found in byte 1, shifted right by 6.
      bool set = (row[x / 8] >> (7 - x % 8)) & 1;
      icon->argb.push_back(set ? 0xFF000000u : 0xFFFFFFFFu);
    }
  }
  return icon;
}

BOOL SetWindowIcon(HWND top, std::shared_ptr<const WindowIcon> icon) {
  Window* w = TopLevel(top);
  if (w == nullptr) return FALSE;
  w->icon = std::move(icon);
  St().backend->IconChanged(top);
  return TRUE;
}

BOOL SetWindowIconName(HWND top, const char16_t* name) {
  Window* w = TopLevel(top);
  if (w == nullptr) return FALSE;
  w->iconName = name != nullptr ? name : u"";
  St().backend->IconChanged(top);
  return TRUE;
}

std::shared_ptr<const WindowIcon> GetWindowIcon(HWND top) {
  Window* w = TopLevel(top);
  return w != nullptr ? w->icon : nullptr;
}

std::u16string GetWindowIconName(HWND top) {
  Window* w = TopLevel(top);
  return w != nullptr ? w->iconName : std::u16string();
}

}  // namespace pw
