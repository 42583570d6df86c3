// Room platform/core: the window-system core: windows, classes, messages, input,
// timers, device contexts, software drawing and the headless backend.
//
// Windows: classes, creation and destruction, the window longs and
// subclassing, properties, text, parent/owner/Z order, geometry with its
// non-client model, showing, enabling, focus, activation and capture.
//
// Life of a window: CreateWindowEx sends WM_GETMINMAXINFO (top-level
// windows), WM_NCCREATE, WM_CREATE, then WM_SIZE and WM_MOVE, and shows it
// when WS_VISIBLE is given. A WM_NCCREATE answered 0 or a WM_CREATE
// answered -1 destroys it again and CreateWindowEx answers null.
// DestroyWindow destroys the owned windows and the children first (each
// through its whole destruction), then sends the window WM_DESTROY and
// WM_NCDESTROY; the property-removal hook runs while the window still has
// its properties; then the handle is dead: IsWindow answers 0 and every
// other call on it fails or does nothing.
//
// Names of classes and properties compare without regard to case. Every
// text call has a wide form (char16_t) and a narrow form that reads bytes
// as Latin-1 with 0x80 as the euro sign and writes '?' for characters it
// cannot hold.
//
// Non-client model (pixels): caption 18, border 1, dialog frame 3 (also
// WS_EX_DLGMODALFRAME), sizing frame 4, client edge 2, static edge 1, menu
// bar 19, scroll bars 16. A caption without a sizing frame has the dialog
// frame. Coordinates are signed everywhere.
#pragma once

#include <functional>
#include <string>

#include "platform/base/pw_codes.h"
#include "platform/base/pw_types.h"

namespace pw {

// Classes.
ATOM RegisterClassExW(const WNDCLASSEXW* wc);
ATOM RegisterClassExA(const WNDCLASSEXA* wc);
BOOL UnregisterClassW(const char16_t* name, HINSTANCE instance);
BOOL GetClassInfoExW(HINSTANCE instance, const char16_t* name, WNDCLASSEXW* out);
int GetClassNameW(HWND hwnd, char16_t* buffer, int size);
LONG_PTR GetClassLongPtrW(HWND hwnd, int index);
LONG_PTR SetClassLongPtrW(HWND hwnd, int index, LONG_PTR value);

// Creation and destruction. For a child, menu is its identifier.
HWND CreateWindowExW(DWORD exStyle, const char16_t* className, const char16_t* title, DWORD style, int x,
                     int y, int width, int height, HWND parent, HMENU menu, HINSTANCE instance, void* param);
HWND CreateWindowExA(DWORD exStyle, const char* className, const char* title, DWORD style, int x, int y,
                     int width, int height, HWND parent, HMENU menu, HINSTANCE instance, void* param);
BOOL DestroyWindow(HWND hwnd);
BOOL IsWindow(HWND hwnd);
// Runs for every window being destroyed after WM_NCDESTROY and before its
// remaining properties are dropped (the toolkit unbinds its object there).
void SetPropertyRemovalHook(std::function<void(HWND)> hook);

// Window longs and procedures.
LONG_PTR GetWindowLongPtrW(HWND hwnd, int index);
LONG_PTR SetWindowLongPtrW(HWND hwnd, int index, LONG_PTR value);
LONG GetWindowLongW(HWND hwnd, int index);
LONG SetWindowLongW(HWND hwnd, int index, LONG value);
LRESULT CallWindowProcW(WNDPROC proc, HWND hwnd, UINT msg, WPARAM w, LPARAM l);
LRESULT DefWindowProcW(HWND hwnd, UINT msg, WPARAM w, LPARAM l);
int GetDlgCtrlID(HWND hwnd);
HWND GetDlgItem(HWND parent, int id);

// Properties.
BOOL SetPropW(HWND hwnd, const char16_t* name, HANDLE value);
HANDLE GetPropW(HWND hwnd, const char16_t* name);
HANDLE RemovePropW(HWND hwnd, const char16_t* name);
BOOL SetPropA(HWND hwnd, const char* name, HANDLE value);
HANDLE GetPropA(HWND hwnd, const char* name);
HANDLE RemovePropA(HWND hwnd, const char* name);
// Calls fn(window, name, value) for each property (a copy of the list, so
// fn may remove them); stops when fn answers FALSE.
int EnumPropsW(HWND hwnd, const std::function<BOOL(HWND, const char16_t*, HANDLE)>& fn);

// Text.
BOOL SetWindowTextW(HWND hwnd, const char16_t* text);
BOOL SetWindowTextA(HWND hwnd, const char* text);
int GetWindowTextW(HWND hwnd, char16_t* buffer, int size);
int GetWindowTextA(HWND hwnd, char* buffer, int size);
int GetWindowTextLengthW(HWND hwnd);
int GetWindowTextLengthA(HWND hwnd);

// Relations and Z order.
HWND GetParent(HWND hwnd);  // the parent of a child, the owner of a top-level window
HWND SetParent(HWND hwnd, HWND parent);
HWND GetAncestor(HWND hwnd, UINT flags);
HWND GetWindow(HWND hwnd, UINT relation);
HWND GetTopWindow(HWND hwnd);  // null: the topmost top-level window
BOOL IsChild(HWND parent, HWND hwnd);
BOOL EnumChildWindows(HWND parent, WNDENUMPROC fn, LPARAM l);
BOOL BringWindowToTop(HWND hwnd);

// Geometry.
BOOL GetWindowRect(HWND hwnd, RECT* out);  // screen coordinates
BOOL GetClientRect(HWND hwnd, RECT* out);  // 0, 0, width, height
BOOL ClientToScreen(HWND hwnd, POINT* p);
BOOL ScreenToClient(HWND hwnd, POINT* p);
int MapWindowPoints(HWND from, HWND to, POINT* points, UINT count);
BOOL AdjustWindowRectEx(RECT* rect, DWORD style, BOOL menu, DWORD exStyle);
BOOL MoveWindow(HWND hwnd, int x, int y, int width, int height, BOOL repaint);
BOOL SetWindowPos(HWND hwnd, HWND after, int x, int y, int width, int height, UINT flags);
HWND WindowFromPoint(POINT screen);  // deepest visible, enabled window there
HWND ChildWindowFromPoint(HWND parent, POINT client);

// Showing and state.
BOOL ShowWindow(HWND hwnd, int command);  // answers whether it was visible before
BOOL IsWindowVisible(HWND hwnd);
BOOL IsIconic(HWND hwnd);
BOOL IsZoomed(HWND hwnd);
// The window's state and its normal rectangle, also while it is minimised
// or maximised.
BOOL GetWindowPlacement(HWND hwnd, WINDOWPLACEMENT* out);
BOOL EnableWindow(HWND hwnd, BOOL enable);  // answers whether it was disabled before
BOOL IsWindowEnabled(HWND hwnd);

// Focus, activation, capture. WM_KILLFOCUS reaches the old window before
// WM_SETFOCUS reaches the new one.
HWND SetFocus(HWND hwnd);
HWND GetFocus();
// The window that had the focus before SetFocus last moved it (null when
// none or gone): a control that takes the focus can remember where from.
HWND GetPreviousFocus();
HWND SetActiveWindow(HWND hwnd);
HWND GetActiveWindow();
BOOL SetForegroundWindow(HWND hwnd);
HWND GetForegroundWindow();
HWND SetCapture(HWND hwnd);
BOOL ReleaseCapture();
HWND GetCapture();

// The system: metrics, colours, parameters, version.
int GetSystemMetrics(int index);
COLORREF GetSysColor(int index);
// Sets system colours (a session's colour scheme); they stay for the process.
BOOL SetSysColors(int count, const int* indices, const COLORREF* values);
BOOL SystemParametersInfoW(UINT action, UINT param, void* out, UINT winIni);
BOOL GetVersionExW(OSVERSIONINFOW* out);
HWND GetDesktopWindow();  // null: this layer has no desktop window of its own
UINT GetDoubleClickTime();

}  // namespace pw
