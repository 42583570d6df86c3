// What the system tells about itself: metrics, colours, parameters and its
// version. The values are the classic ones, fixed, so that layouts and
// pixels come out the same on every machine; the screen comes from the
// backend.
#include <algorithm>
#include <iterator>

#include "platform/core/state.h"
#include "platform/core/window.h"

namespace pw {

using namespace detail;

namespace {
constexpr COLORREF kClassicColors[kSysColorCount] = {
    RGB(192, 192, 192),  // scroll bar
    RGB(0, 128, 128),    // desktop
    RGB(0, 0, 128),      // active caption
    RGB(128, 128, 128),  // inactive caption
    RGB(192, 192, 192),  // menu
    RGB(255, 255, 255),  // window
    RGB(0, 0, 0),        // window frame
    RGB(0, 0, 0),        // menu text
    RGB(0, 0, 0),        // window text
    RGB(255, 255, 255),  // caption text
    RGB(192, 192, 192),  // active border
    RGB(192, 192, 192),  // inactive border
    RGB(128, 128, 128),  // application workspace
    RGB(0, 0, 128),      // highlight
    RGB(255, 255, 255),  // highlighted text
    RGB(192, 192, 192),  // 3D face
    RGB(128, 128, 128),  // 3D shadow
    RGB(128, 128, 128),  // grey text
    RGB(0, 0, 0),        // button text
    RGB(192, 192, 192),  // inactive caption text
    RGB(255, 255, 255),  // 3D highlight
    RGB(0, 0, 0),        // 3D dark shadow
    RGB(223, 223, 223),  // 3D light
    RGB(0, 0, 0),        // tooltip text
    RGB(255, 255, 225),  // tooltip background
};
constexpr UINT kWheelLines = 3;
}  // namespace

int GetSystemMetrics(int index) {
  SIZE screen = St().backend->ScreenSize();
  switch (index) {
    case SM_CXSCREEN:
    case SM_CXFULLSCREEN:
    case SM_CXMAXIMIZED: return screen.cx;
    case SM_CYSCREEN: return screen.cy;
    case SM_CYFULLSCREEN: return screen.cy - 18;
    case SM_CYMAXIMIZED: return screen.cy;
    case SM_CXVSCROLL:
    case SM_CYHSCROLL:
    case SM_CYVSCROLL:
    case SM_CXHSCROLL:
    case SM_CYVTHUMB:
    case SM_CXHTHUMB: return 16;
    case SM_CYCAPTION: return 18;
    case SM_CXBORDER:
    case SM_CYBORDER: return 1;
    case SM_CXDLGFRAME:
    case SM_CYDLGFRAME: return 3;
    case SM_CXFRAME:
    case SM_CYFRAME: return 4;
    case SM_CXEDGE:
    case SM_CYEDGE: return 2;
    case SM_CYMENU: return 19;
    case SM_CXICON:
    case SM_CYICON:
    case SM_CXCURSOR:
    case SM_CYCURSOR: return 32;
    case SM_CXSMICON:
    case SM_CYSMICON: return 16;
    case SM_CXSIZE:
    case SM_CYSIZE: return 18;
    case SM_CXMIN: return 112;
    case SM_CYMIN: return 27;
    case SM_CXMINTRACK: return 112;
    case SM_CYMINTRACK: return 27;
    case SM_CXDOUBLECLK:
    case SM_CYDOUBLECLK: return 4;
    case SM_MOUSEWHEELPRESENT: return 1;
    default: return 0;
  }
}

namespace {
// The colours in force: the classic scheme until SetSysColors changes them.
COLORREF* CurrentColors() {
  static COLORREF colors[kSysColorCount] = {};
  static bool filled = false;
  if (!filled) {
    std::copy(std::begin(kClassicColors), std::end(kClassicColors), colors);
    filled = true;
  }
  return colors;
}
}  // namespace

COLORREF GetSysColor(int index) {
  if (index < 0 || index >= kSysColorCount) return 0;
  return CurrentColors()[index];
}

BOOL SetSysColors(int count, const int* indices, const COLORREF* values) {
  if (count < 0 || (count > 0 && (indices == nullptr || values == nullptr))) return FALSE;
  for (int i = 0; i < count; ++i)
    if (indices[i] >= 0 && indices[i] < kSysColorCount) CurrentColors()[indices[i]] = values[i];
  return TRUE;
}

BOOL SystemParametersInfoW(UINT action, UINT, void* out, UINT) {
  if (out == nullptr) return FALSE;
  switch (action) {
    case SPI_GETWHEELSCROLLLINES: *static_cast<UINT*>(out) = kWheelLines; return TRUE;
    case SPI_GETWORKAREA: {
      SIZE screen = St().backend->ScreenSize();
      *static_cast<RECT*>(out) = RECT{0, 0, screen.cx, screen.cy};
      return TRUE;
    }
    default: return FALSE;
  }
}

// The layer presents itself as the NT family, so callers that branch on
// the kind of system take the wide-text paths.
BOOL GetVersionExW(OSVERSIONINFOW* out) {
  if (out == nullptr) return FALSE;
  out->dwMajorVersion = 5;
  out->dwMinorVersion = 0;
  out->dwBuildNumber = 2195;
  out->dwPlatformId = VER_PLATFORM_WIN32_NT;
  std::fill(std::begin(out->szCSDVersion), std::end(out->szCSDVersion), u'\0');
  return TRUE;
}

HWND GetDesktopWindow() { return nullptr; }

UINT GetDoubleClickTime() { return 500; }

}  // namespace pw
