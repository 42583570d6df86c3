// The debug window: a list of the last 500 formatted lines in the right
// half of the bottom quarter of the work area.
#include <cstdarg>
#include <string>

#include "base/text/message.h"
#include "platform/core/dc_guards.h"
#include "platform/controls/controls.h"
#include "platform/core/gdi.h"
#include "platform/core/input.h"
#include "platform/controls/menu.h"
#include "platform/core/message.h"
#include "platform/core/paint.h"
#include "platform/core/window.h"
#include "toolkit/windows/tk_debug.h"
#include "toolkit/windows/tk_state.h"
#include "toolkit/windows/tk_state.h"
#include "toolkit/windows/tk_text.h"

namespace {

constexpr int kMaxLines = 500;
// Lies below 0xF000, where the system's own WM_SYSCOMMAND codes begin, so it cannot be mistaken
// for one of them.
constexpr pw::UINT kClearCommand = 200;
constexpr int kListId = 1;
constexpr pw::DWORD kScrollBarAlways = 0x1000;  // the bar stays when nothing scrolls

// Both handles are set while the window is open and null otherwise. WM_CREATE fills in the list,
// MakeWindow the window, and WM_DESTROY clears the two together.
struct DebugWindow {
  pw::HWND window = nullptr;
  pw::HWND list = nullptr;
};

DebugWindow& Debug() {
  static DebugWindow debug;
  return debug;
}

// Paints one list line. A change of focus alone needs no drawing, and the background is the window
// colour in every state, so the selected line looks like the others.
void DrawLine(const pw::DRAWITEMSTRUCT& item) {
  if ((item.itemAction & (pw::ODA_DRAWENTIRE | pw::ODA_SELECT)) == 0) return;
  pw::RECT r = item.rcItem;
  pw::FillRect(item.hDC, &r, pw::GetSysColorBrush(pw::COLOR_WINDOW));
  pw::SetBkMode(item.hDC, pw::TRANSPARENT);
  // An empty list asks for item -1: the background is cleared and there is no text to fetch.
  if (static_cast<int>(item.itemID) < 0) return;
  int length = static_cast<int>(pw::SendMessageW(item.hwndItem, pw::LB_GETTEXTLEN, item.itemID, 0));
  if (length <= 0) return;
  // LB_GETTEXTLEN does not count the terminator but LB_GETTEXT writes it, hence one extra unit
  // that the resize below removes.
  std::u16string text(static_cast<size_t>(length) + 1, u'\0');
  pw::SendMessageW(item.hwndItem, pw::LB_GETTEXT, item.itemID, reinterpret_cast<pw::LPARAM>(text.data()));
  text.resize(static_cast<size_t>(length));
  pw::ExtTextOutW(item.hDC, r.left + 2, r.top, pw::ETO_CLIPPED, &r, text.c_str(), static_cast<pw::UINT>(length),
                  nullptr);
}

// Apart from the measuring answer and the clear command, each message goes on to DefWindowProcW
// after its own handling here, so closing, moving and sizing work as usual.
pw::LRESULT DebugProc(pw::HWND hwnd, pw::UINT msg, pw::WPARAM w, pw::LPARAM l) {
  DebugWindow& d = Debug();
  switch (msg) {
    // The list is made without a size; WM_SIZE later fits it to the client area.
    case pw::WM_CREATE:
      d.list = pw::CreateWindowExW(0, u"Listbox", nullptr,
                                   pw::WS_CHILD | pw::WS_VISIBLE | pw::WS_VSCROLL | kScrollBarAlways |
                                       pw::LBS_OWNERDRAWFIXED | pw::LBS_HASSTRINGS | pw::LBS_NOINTEGRALHEIGHT,
                                   0, 0, 0, 0, hwnd, reinterpret_cast<pw::HMENU>(kListId), tk_State().instance,
                                   nullptr);
      pw::AppendMenuW(pw::GetSystemMenu(hwnd, 0), pw::MF_STRING, kClearCommand, u"Clear Debug");
      break;
    // With both handles null, the next line written goes through MakeWindow again.
    case pw::WM_DESTROY:
      d.window = nullptr;
      d.list = nullptr;
      break;
    case pw::WM_SIZE:
      if (d.list != nullptr)
        pw::SetWindowPos(d.list, nullptr, 0, 0, pw::LOWORD(l), pw::HIWORD(l), pw::SWP_NOZORDER | pw::SWP_NOMOVE);
      break;
    case pw::WM_SETFOCUS:
      if (d.list != nullptr) pw::SetFocus(d.list);
      break;
    case pw::WM_PAINT: {
      pw::PaintScope validate(hwnd);
      break;
    }
    // A list with fixed-height items asks for this once, while it is being created, so d.list is
    // not set yet and only hwnd may be used.
    case pw::WM_MEASUREITEM: {
      auto* item = reinterpret_cast<pw::MEASUREITEMSTRUCT*>(l);
      pw::TEXTMETRICW tm;
      pw::GetTextMetricsW(pw::WindowDC(hwnd), &tm);
      item->itemHeight = static_cast<pw::UINT>(tm.tmHeight);
      return 1;
    }
    case pw::WM_DRAWITEM:
      DrawLine(*reinterpret_cast<const pw::DRAWITEMSTRUCT*>(l));
      break;
    case pw::WM_SYSCOMMAND:
      if (w == kClearCommand) {
        dbg_ClearDebugWindow();
        return 0;
      }
      break;
    default:
      break;
  }
  return pw::DefWindowProcW(hwnd, msg, w, l);
}

// True only when both the window and its list exist. WM_CREATE runs inside CreateWindowExW, so
// d.list is already known when the call returns.
bool MakeWindow() {
  DebugWindow& d = Debug();
  pw::WNDCLASSEXW wc;
  wc.style = pw::CS_HREDRAW | pw::CS_VREDRAW;
  wc.lpfnWndProc = DebugProc;
  wc.hInstance = tk_State().instance;
  wc.hCursor = pw::LoadCursorW(nullptr, pw::MAKEINTRESOURCEW(pw::IDC_ARROW));
  wc.hbrBackground = pw::GetStockBrush(pw::WHITE_BRUSH);
  wc.lpszClassName = u"Debug";
  pw::RegisterClassExW(&wc);  // again for each new window: a repeated registration is harmless
  pw::RECT area;
  if (!pw::SystemParametersInfoW(pw::SPI_GETWORKAREA, 0, &area, 0))
    area = pw::RECT{0, 0, pw::GetSystemMetrics(pw::SM_CXSCREEN), pw::GetSystemMetrics(pw::SM_CYSCREEN)};
  int width = area.right - area.left;
  int height = area.bottom - area.top;
  // With a work area of 1920 x 1040 at the origin, the window stands at 960, 780 and measures 960
  // x 260.
  d.window = pw::CreateWindowExW(
      0, u"Debug", u"Orva Debug Window",
      pw::WS_POPUP | pw::WS_CAPTION | pw::WS_SYSMENU | pw::WS_THICKFRAME | pw::WS_MINIMIZEBOX | pw::WS_VISIBLE,
      area.left + width / 2, area.top + 3 * height / 4, width / 2, height / 4, nullptr, nullptr,
      tk_State().instance, nullptr);
  // Without its list the window is useless. Destroying it sends WM_DESTROY, which nulls d.window,
  // so the answer below is false.
  if (d.window != nullptr && d.list == nullptr) pw::DestroyWindow(d.window);
  return d.window != nullptr && d.list != nullptr;
}

}  // namespace

pw::HWND dbg_DebugWindowHandle() { return Debug().window; }
pw::HWND dbg_DebugListHandle() { return Debug().list; }

void dbg_DebugWindow(const char* format, ...) {
  if (Debug().window == nullptr && !MakeWindow()) return;  // the line is dropped
  va_list args;
  va_start(args, format);
  // A va_list can be walked only once: the copy measures the text and the original writes it.
  va_list copy;
  va_copy(copy, args);
  int needed = std::vsnprintf(nullptr, 0, format, copy);
  va_end(copy);
  std::string line(needed > 0 ? static_cast<size_t>(needed) : 0, '\0');
  // The size passed includes the terminator, which falls on the string's own closing null. A
  // format that fails or yields nothing is still added, as an empty line.
  if (needed > 0) std::vsnprintf(line.data(), line.size() + 1, format, args);
  va_end(args);
  pw::HWND list = Debug().list;
  pw::LRESULT count = pw::SendMessageW(list, pw::LB_GETCOUNT, 0, 0);
  // Makes room before adding: at 500 lines the oldest is deleted, leaving 499, and the new one
  // brings the count back to 500.
  for (pw::LRESULT n = count; n != pw::LB_ERR && n >= kMaxLines; --n) pw::SendMessageW(list, pw::LB_DELETESTRING, 0, 0);
  std::u16string wide = tk_Widen(line);
  pw::LRESULT at = pw::SendMessageW(list, pw::LB_ADDSTRING, 0, reinterpret_cast<pw::LPARAM>(wide.c_str()));
  // Selecting the new line also scrolls it into view.
  pw::SendMessageW(list, pw::LB_SETCURSEL, static_cast<pw::WPARAM>(at), 0);
}

void dbg_ClearDebugWindow() {
  if (Debug().list != nullptr) pw::SendMessageW(Debug().list, pw::LB_RESETCONTENT, 0, 0);
}

// Only drops the handles and destroys nothing; the next line written then makes a new window.
void dbg_ForgetDebugWindow() { Debug() = DebugWindow{}; }
