// What the standard controls share, and their registration.
#include <algorithm>

#include "platform/controls/control_base.h"
#include "platform/core/dc_guards.h"
#include "platform/core/input.h"
#include "platform/controls/menu_data.h"
#include "platform/core/message.h"
#include "platform/core/paint.h"

namespace pw {

using namespace detail;

namespace detail {

// Gives the controls a shared font, colours and a way to report to the parent, and registers their
// window classes. The font is kept as a window property, with the stock GUI font standing in when
// none is set; measuring and drawing both get it from here. ControlBrush and Notify send messages
// to the parent, so its code runs in the middle of the control's.
HFONT ControlFont(HWND hwnd) {
  HANDLE f = GetPropW(hwnd, u"pw.font");
  if (f != nullptr) return static_cast<HFONT>(f);
  return static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
}

// Keeps only the handle, without redrawing. Setting null brings back the stock font.
void SetControlFont(HWND hwnd, HFONT font) { SetPropW(hwnd, u"pw.font", font); }

// Takes any message other than WM_GETFONT as WM_SETFONT, so pass it just those two.
LRESULT ControlFontMessage(HWND hwnd, UINT msg, WPARAM w, LPARAM l) {
  if (msg == WM_GETFONT) return reinterpret_cast<LRESULT>(ControlFont(hwnd));
  SetControlFont(hwnd, reinterpret_cast<HFONT>(w));
  if (LOWORD(static_cast<std::uintptr_t>(l))) InvalidateRect(hwnd, nullptr, TRUE);
  return 0;
}

TEXTMETRICW ControlMetrics(HWND hwnd) {
  WindowDC dc(hwnd);
  // The font must be selected before measuring, or the metrics would be those of the DC's current
  // font.
  Selection font(dc, ControlFont(hwnd));
  TEXTMETRICW tm;
  GetTextMetricsW(dc, &tm);
  return tm;
}

HBRUSH ControlBrush(HWND hwnd, HDC dc, UINT ctlColorMessage, int fallbackColor) {
  // Colours are set before the parent is asked, so its handler can override them.
  SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
  SetBkColor(dc, GetSysColor(fallbackColor));
  HWND parent = GetParent(hwnd);
  if (parent != nullptr) {
    auto brush = reinterpret_cast<HBRUSH>(
        Send(parent, ctlColorMessage, reinterpret_cast<WPARAM>(dc), reinterpret_cast<LPARAM>(hwnd)));
    if (brush != nullptr) return brush;
  }
  return GetSysColorBrush(fallbackColor);
}

bool Notify(HWND hwnd, WORD code) {
  HWND parent = GetParent(hwnd);
  // GetParent also answers the owner of a popup, so the style check limits the message to true
  // children.
  if (parent != nullptr && (GetWindowLongW(hwnd, GWL_STYLE) & WS_CHILD)) {
    Send(parent, WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(hwnd), code), reinterpret_cast<LPARAM>(hwnd));
  }
  return IsWindow(hwnd) != FALSE;
}

LRESULT CopyRowText(const std::u16string& text, LPARAM buffer) {
  auto* out = reinterpret_cast<char16_t*>(buffer);
  // A null buffer just gets the length.
  if (out != nullptr) {
    std::copy(text.begin(), text.end(), out);
    out[text.size()] = 0;
  }
  return static_cast<LRESULT>(text.size());
}

void DrawEdge3d(HDC dc, RECT r, bool sunken) {
  HBRUSH dark = GetSysColorBrush(COLOR_BTNSHADOW);
  HBRUSH light = GetSysColorBrush(COLOR_BTNHIGHLIGHT);
  RECT top{r.left, r.top, r.right, r.top + 1};
  RECT left{r.left, r.top, r.left + 1, r.bottom};
  RECT bottom{r.left, r.bottom - 1, r.right, r.bottom};
  RECT right{r.right - 1, r.top, r.right, r.bottom};
  FillRect(dc, &top, sunken ? dark : light);
  FillRect(dc, &left, sunken ? dark : light);
  // Drawn after top and left, so these two sides own the shared corners.
  FillRect(dc, &bottom, sunken ? light : dark);
  FillRect(dc, &right, sunken ? light : dark);
}

void RegisterStandardClasses() {
  struct Standard {
    const char16_t* name;
    WNDPROC proc;
    UINT style;
    int cursor;
  };
  static constexpr Standard kClasses[] = {
      {u"button", ButtonProc, CS_DBLCLKS, IDC_ARROW},
      {u"static", StaticProc, 0, IDC_ARROW},
      {u"edit", EditProc, CS_DBLCLKS, IDC_IBEAM},
      {u"listbox", ListBoxProc, CS_DBLCLKS, IDC_ARROW},
      {u"combobox", ComboBoxProc, CS_DBLCLKS, IDC_ARROW},
  };
  for (const Standard& c : kClasses) {
    WNDCLASSEXW wc;
    // CS_GLOBALCLASS makes the class usable from every module in the process.
    wc.style = c.style | CS_GLOBALCLASS;
    wc.lpfnWndProc = c.proc;
    wc.lpszClassName = c.name;
    wc.hCursor = LoadCursorW(nullptr, MAKEINTRESOURCEW(c.cursor));
    RegisterClassExW(&wc);
  }
  RegisterMenuClass();
  RegisterComboListClass();
  RegisterStatusClass();
  RegisterTabClass();
  RegisterMdiClientClass();
  RegisterDialogClassOnce();
}

}  // namespace detail

// Hands over the function without calling it; no class is registered by this line itself.
void InstallStandardControls() { detail::SetStandardClasses(detail::RegisterStandardClasses); }

}  // namespace pw
