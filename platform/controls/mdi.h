// A minimal multiple-document interface: the "MDICLIENT" window inside a
// frame holds child frames, one of them active; the frame's window menu
// lists them.
//
// The client is made with a CLIENTCREATESTRUCT (the window menu, the
// identifier of the first child). Children come through WM_MDICREATE
// (an MDICREATESTRUCTW; CW_USEDEFAULT places and sizes them in cascade)
// and go through WM_MDIDESTROY or DestroyWindow; their identifiers run
// from the first one in the order they were made, and the window menu
// lists them after a separator as "&1 title", ... with the active one
// checked. Choosing such an entry in the frame (DefFrameProcW) activates
// that child.
//
// Activation: WM_MDIACTIVATE (to the client: activate wParam) sends
// WM_MDIACTIVATE(deactivated, activated) to the child losing and the
// child getting it, raises the new one and gives it the focus while the
// frame is active. A press anywhere in a child activates it (through
// WM_PARENTNOTIFY), and so does the focus reaching it. WM_MDINEXT goes to
// the next child (lParam nonzero: the previous one), skipping hidden ones.
// WM_MDICASCADE, WM_MDITILE and WM_MDIICONARRANGE place the children;
// WM_MDISETMENU changes the frame's bar and window menu (null: keep) and
// answers the previous bar.
//
// Windows of the child class hand what they do not handle to
// DefMDIChildProcW: WM_CLOSE destroys the child through the client, the
// system commands act on the child (not the frame), Ctrl+F4 and Ctrl+F6
// come through TranslateMDISysAccel.
#pragma once

#include "platform/base/pw_types.h"

namespace pw {

struct CLIENTCREATESTRUCT {
  HMENU hWindowMenu = nullptr;
  UINT idFirstChild = 0;
};

struct MDICREATESTRUCTW {
  const char16_t* szClass = nullptr;
  const char16_t* szTitle = nullptr;
  HINSTANCE hOwner = nullptr;
  int x = 0;
  int y = 0;
  int cx = 0;
  int cy = 0;
  DWORD style = 0;
  LPARAM lParam = 0;
};

constexpr WPARAM MDITILE_VERTICAL = 0;
constexpr WPARAM MDITILE_HORIZONTAL = 1;
constexpr WPARAM SC_NEXTWINDOW = 0xF040;
constexpr WPARAM SC_PREVWINDOW = 0xF050;

LRESULT DefFrameProcW(HWND frame, HWND client, UINT msg, WPARAM w, LPARAM l);
LRESULT DefMDIChildProcW(HWND child, UINT msg, WPARAM w, LPARAM l);
// Ctrl+F4 closes the active child, Ctrl+F6 (Shift: backwards) goes to the
// next; true when the key was one of these.
BOOL TranslateMDISysAccel(HWND client, MSG* msg);

}  // namespace pw
