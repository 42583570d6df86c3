// Messages and timers of the one window thread.
//
// Where a message comes from, in the order a loop takes them: posted
// messages (PostMessage, thread messages with no window), then WM_QUIT once
// PostQuitMessage was called and no posted message is left, then input fed
// through pw::input (resolved to its window only now), then WM_PAINT for
// windows with an update rectangle (parents before their children), then
// WM_TIMER for the earliest due timer (equal times in the order the timers
// were set). Sent messages call the procedure at once.
//
// GetMessage answers 1, 0 for WM_QUIT, or -1 when the wait can never end
// (headless with nothing queued); in that case WM_QUIT is also posted, so
// that loops written either way unwind instead of spinning.
//
// Timers: SetTimer with a window keeps (window, id); with no window it
// chooses the id. A timer is due every period from when it was set; a late
// timer fires once, not in a burst. KillTimer inside the timer's own tick is
// safe: WM_TIMER is made from the table only when a loop takes it.
#pragma once

#include "platform/base/pw_codes.h"
#include "platform/base/pw_types.h"

namespace pw {

BOOL PostMessageW(HWND hwnd, UINT msg, WPARAM w, LPARAM l);  // null window: a thread message
LRESULT SendMessageW(HWND hwnd, UINT msg, WPARAM w, LPARAM l);
void PostQuitMessage(int code);
BOOL PeekMessageW(MSG* out, HWND hwnd, UINT minMsg, UINT maxMsg, UINT flags);
BOOL GetMessageW(MSG* out, HWND hwnd, UINT minMsg, UINT maxMsg);
BOOL WaitMessage();
LRESULT DispatchMessageW(const MSG* msg);
// WM_KEYDOWN gives WM_CHAR (WM_SYSKEYDOWN gives WM_SYSCHAR) for keys that
// type a character, from the key state when the key went down.
BOOL TranslateMessage(const MSG* msg);
UINT RegisterWindowMessageW(const char16_t* name);
UINT RegisterWindowMessageA(const char* name);
DWORD GetMessageTime();
DWORD GetMessagePos();
DWORD GetTickCount();

// Whether the window's close (WM_CLOSE, or the end of the session,
// WM_QUERYENDSESSION) waits to be taken: posted and not yet taken, or
// arrived at the backend and not yet read. For a program busy outside its
// loop that wants to know whether to stop; nothing is taken or sent.
bool CloseWaiting(HWND top);

UINT_PTR SetTimer(HWND hwnd, UINT_PTR id, UINT elapse, TIMERPROC proc);
BOOL KillTimer(HWND hwnd, UINT_PTR id);

}  // namespace pw
