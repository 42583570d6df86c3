// The status window ("msctls_statusbar32") and the tab control
// ("SysTabControl32"), with the notification header they share.
//
// Status window: a strip along the bottom of its parent's client area, as
// wide as it, whatever size it is given; the parent passes its WM_SIZE on
// so that the strip follows. Parts end at the right edges SB_SETPARTS
// gives (-1: the strip's right end); each holds a text (SB_SETTEXT, part
// in the low byte of wParam). SBARS_SIZEGRIP draws the grip at the right
// end, which the part ending at -1 stops short of.
//
// Tab control: a row of tabs over a display area (TCM_ADJUSTRECT converts
// between the two). A click on another tab, or Left/Right with the focus,
// sends WM_NOTIFY TCN_SELCHANGING to the parent (answering TRUE keeps the
// selection), then selects it and sends TCN_SELCHANGE. TCM_SETCURSEL
// selects without notifying.
#pragma once

#include "platform/base/pw_types.h"

namespace pw {

struct NMHDR {
  HWND hwndFrom = nullptr;
  UINT_PTR idFrom = 0;
  UINT code = 0;
};

// Status window.
constexpr DWORD SBARS_SIZEGRIP = 0x0100;
constexpr UINT SB_SETTEXTW = 0x040B;
constexpr UINT SB_GETTEXTW = 0x040D;
constexpr UINT SB_GETTEXTLENGTHW = 0x040C;
constexpr UINT SB_SETPARTS = 0x0404;
constexpr UINT SB_GETPARTS = 0x0406;
constexpr UINT SB_GETRECT = 0x040A;
constexpr UINT SBT_NOBORDERS = 0x0100;
constexpr UINT SBT_POPOUT = 0x0200;
constexpr int kStatusMaxParts = 256;

// A status window on the parent, holding `text` in its first part.
HWND CreateStatusWindowW(LONG style, const char16_t* text, HWND parent, UINT id);

// Tab control.
constexpr DWORD TCS_HOTTRACK = 0x0040;
constexpr UINT TCIF_TEXT = 0x0001;
constexpr UINT TCIF_PARAM = 0x0008;
constexpr UINT TCM_GETITEMCOUNT = 0x1304;
constexpr UINT TCM_DELETEITEM = 0x1308;
constexpr UINT TCM_DELETEALLITEMS = 0x1309;
constexpr UINT TCM_GETITEMRECT = 0x130A;
constexpr UINT TCM_GETCURSEL = 0x130B;
constexpr UINT TCM_SETCURSEL = 0x130C;
constexpr UINT TCM_ADJUSTRECT = 0x1328;
constexpr UINT TCM_GETITEMW = 0x133C;
constexpr UINT TCM_SETITEMW = 0x133D;
constexpr UINT TCM_INSERTITEMW = 0x133E;
constexpr UINT TCN_SELCHANGE = static_cast<UINT>(-551);
constexpr UINT TCN_SELCHANGING = static_cast<UINT>(-552);

struct TCITEMW {
  UINT mask = 0;
  DWORD dwState = 0;
  DWORD dwStateMask = 0;
  char16_t* pszText = nullptr;
  int cchTextMax = 0;
  int iImage = -1;
  LPARAM lParam = 0;
};

}  // namespace pw
