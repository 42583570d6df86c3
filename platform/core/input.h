// Input: what a person does with the mouse and the keyboard, fed at screen
// points, and the key state and cursors that windows read back.
//
// A backend (or a test) feeds input here; it waits in the input queue and
// becomes messages only when a message loop takes it, so hit testing sees
// the windows as they are then. The mouse goes to the window under the
// point: the deepest visible, enabled window (a disabled or hidden window
// gets nothing; the point falls through to its parent), or to the capture
// window. WM_NCHITTEST decides client or non-client; WM_SETCURSOR comes
// first. Presses activate their top-level window. A second press of the
// same button on the same window within GetDoubleClickTime() ms and 4
// pixels is a double click when the class has CS_DBLCLKS. Keys go to the
// focus window (to the active window as WM_SYS* keys when none has the
// focus); Alt makes WM_SYSKEYDOWN, and so does F10. Extended keys (the
// separate cursor block, keypad Enter and /) carry bit 24 of lParam.
#pragma once

#include "platform/base/pw_types.h"

namespace pw {

namespace input {

enum Button { kLeft = 0, kRight = 1, kMiddle = 2 };

void MoveMouse(int x, int y);
// The same, where the backend saw the pointer arrive inside the top-level
// window `top`, the one the screen shows there: finding the window under
// the point then asks the backend nothing.
void MoveMouseIn(HWND top, int x, int y);
void Press(Button b, int x, int y);
void Release(Button b, int x, int y);
void Click(Button b, int x, int y);  // press and release
void Wheel(int delta, int x, int y);  // +120 away from the user, -120 towards
void HWheel(int delta, int x, int y);  // +120 to the right, -120 to the left
void KeyDown(int vk, bool extended = false);
void KeyUp(int vk, bool extended = false);
void Key(int vk, bool extended = false);  // down and up
// A character typed that no virtual key translates into (a composed or
// non-US character): WM_CHAR to the focus window.
void Text(char16_t c);
// The application loses or regains the active state to another program.
void SwitchAway();
void SwitchBack();
bool Pending();  // input fed and not yet taken

}  // namespace input

// 0x8000 down, 1 toggled: as of the input a loop has taken so far (the
// message being handled, as loops take one at a time); input still waiting
// in the queue does not count yet.
SHORT GetKeyState(int vk);
SHORT GetAsyncKeyState(int vk);  // the same: there is no other thread to be ahead of
BOOL GetKeyboardState(BYTE* state256);
BOOL SetKeyboardState(const BYTE* state256);

HCURSOR LoadCursorW(HINSTANCE instance, const char16_t* name);  // system cursors: no instance, IDC_*
HCURSOR SetCursor(HCURSOR cursor);
HCURSOR GetCursor();
BOOL GetCursorPos(POINT* out);
BOOL SetCursorPos(int x, int y);  // moves the pointer, as the person would
int CursorId(HCURSOR cursor);     // the IDC_* of a system cursor, 0 for none

}  // namespace pw
