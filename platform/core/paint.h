// Painting: update rectangles, WM_PAINT and WM_ERASEBKGND, device contexts
// over the top-level surfaces, solid brushes, and PNG snapshots.
//
// Every top-level window owns a 32-bit surface the size of its window
// rectangle. A child draws into its top-level's surface through a device
// context clipped to what of it is visible: inside its ancestors' client
// areas, not under higher siblings, and not over its own children when it
// has WS_CLIPCHILDREN. Invalidating a window without WS_CLIPCHILDREN also
// invalidates the children it covers, and parents are painted before their
// children, so the picture comes out right either way.
//
// Life of a device context: BeginPaint (validates, erases when asked, sends
// WM_ERASEBKGND) ... EndPaint; GetDC / GetWindowDC ... ReleaseDC. Drawing
// reaches the backend (Present) when the context is given back. A context
// whose window is destroyed meanwhile draws nothing.
#pragma once

#include <string>

#include "platform/base/backend.h"
#include "platform/base/pw_types.h"

namespace pw {

BOOL InvalidateRect(HWND hwnd, const RECT* rect, BOOL erase);  // rect null: the whole client area
BOOL ValidateRect(HWND hwnd, const RECT* rect);
BOOL GetUpdateRect(HWND hwnd, RECT* out, BOOL erase);
BOOL UpdateWindow(HWND hwnd);  // sends WM_PAINT now when the window has an update rectangle
// Paints every window that has something to paint and shows it at once,
// with what the screen must draw again itself (a closed popup's place):
// for a caller that blocks next without reading messages.
void PaintAllNow();

HDC BeginPaint(HWND hwnd, PAINTSTRUCT* ps);
BOOL EndPaint(HWND hwnd, const PAINTSTRUCT* ps);
HDC GetDC(HWND hwnd);        // the client area
HDC GetWindowDC(HWND hwnd);  // the whole window, non-client parts included
int ReleaseDC(HWND hwnd, HDC dc);
HWND WindowFromDC(HDC dc);

// Brushes: solid colours. The class background may also be a system colour
// index + 1, as classes have always been able to say.
constexpr int WHITE_BRUSH = 0;
constexpr int LTGRAY_BRUSH = 1;
constexpr int GRAY_BRUSH = 2;
constexpr int DKGRAY_BRUSH = 3;
constexpr int BLACK_BRUSH = 4;
constexpr int NULL_BRUSH = 5;
HBRUSH CreateSolidBrush(COLORREF color);
HBRUSH GetSysColorBrush(int index);
HBRUSH GetStockBrush(int which);
BOOL DeleteBrush(HBRUSH brush);
// The colour a brush paints; false for the null brush or an unknown one.
bool BrushColor(HBRUSH brush, COLORREF* out);

int FillRect(HDC dc, const RECT* rect, HBRUSH brush);  // logical (client or window) coordinates
COLORREF SetPixel(HDC dc, int x, int y, COLORREF color);
COLORREF GetPixel(HDC dc, int x, int y);  // CLR_INVALID outside the visible part
constexpr COLORREF CLR_INVALID = 0xFFFFFFFF;

// Writes a PNG of a window as it shows (a child: its rectangle of its
// top-level's surface), or with a null window of the whole screen with the
// visible top-level windows in their Z order. 0 on success, -1 on failure.
int Snapshot(HWND hwnd, const std::string& path);
// Writes a surface as an RGB PNG. 0 on success, -1 on failure.
int WritePng(const Surface& surface, const std::string& path);

}  // namespace pw
