// Menus: bars and popups of items (commands, separators, popups), their
// states, the bar in a window's frame and the tracking a person does.
//
// A window's menu bar is its menu (SetMenu); its items are drawn in the
// frame with "&" mnemonics underlined. Alt+letter opens the popup whose
// mnemonic it is, F10 (or Alt alone) selects the bar; arrows move, Enter
// chooses, Esc steps back. A chosen command reaches the window as
// WM_COMMAND (an item of the system menu as WM_SYSCOMMAND) after tracking
// has ended, so a handler that opens a box or destroys the window does so
// outside the menu. Every popup gets WM_INITMENUPOPUP before it shows.
//
// TrackPopupMenu: on the headless backend the popup is a question to the
// installed answers (kind popup menu, title "popup menu", the item texts
// as the text); the answer is the command chosen, 0 cancels; a command the
// popup does not hold, or a disabled one, cancels and is reported. On a
// live backend the popup shows and is tracked like one of the bar's.
#pragma once

#include <string>

#include "platform/base/pw_types.h"
#include "platform/controls/resources.h"

namespace pw {

constexpr UINT MF_STRING = 0x0000;
constexpr UINT MF_BYCOMMAND = 0x0000;
constexpr UINT MF_ENABLED = 0x0000;
constexpr UINT MF_UNCHECKED = 0x0000;
constexpr UINT MF_GRAYED = 0x0001;
constexpr UINT MF_DISABLED = 0x0002;
constexpr UINT MF_CHECKED = 0x0008;
constexpr UINT MF_HILITE = 0x0080;
constexpr UINT MF_BYPOSITION = 0x0400;

constexpr UINT TPM_LEFTALIGN = 0x0000;
constexpr UINT TPM_RIGHTBUTTON = 0x0002;
constexpr UINT TPM_NONOTIFY = 0x0080;
constexpr UINT TPM_RETURNCMD = 0x0100;

constexpr WPARAM SC_SIZE = 0xF000;
constexpr WPARAM SC_MOVE = 0xF010;
constexpr WPARAM SC_MINIMIZE = 0xF020;
constexpr WPARAM SC_MAXIMIZE = 0xF030;
constexpr WPARAM SC_CLOSE = 0xF060;
constexpr WPARAM SC_KEYMENU = 0xF100;
constexpr WPARAM SC_RESTORE = 0xF120;

HMENU CreateMenu();
HMENU CreatePopupMenu();
BOOL DestroyMenu(HMENU menu);  // and its popups
BOOL IsMenu(HMENU menu);
// idOrPopup: the command, or the popup (MF_POPUP).
BOOL AppendMenuW(HMENU menu, UINT flags, UINT_PTR idOrPopup, const char16_t* text);
BOOL InsertMenuW(HMENU menu, UINT position, UINT flags, UINT_PTR idOrPopup, const char16_t* text);
BOOL ModifyMenuW(HMENU menu, UINT position, UINT flags, UINT_PTR idOrPopup, const char16_t* text);
BOOL DeleteMenu(HMENU menu, UINT position, UINT flags);  // destroys a popup it removes
BOOL RemoveMenu(HMENU menu, UINT position, UINT flags);  // leaves it to the caller
// Answer the item's previous state (MF_GRAYED|MF_DISABLED, MF_CHECKED), or
// -1 when there is no such item. By command, popups are searched too.
int EnableMenuItem(HMENU menu, UINT item, UINT flags);
DWORD CheckMenuItem(HMENU menu, UINT item, UINT flags);
UINT GetMenuState(HMENU menu, UINT item, UINT flags);  // 0xFFFFFFFF for no such item
int GetMenuItemCount(HMENU menu);
UINT GetMenuItemID(HMENU menu, int position);  // 0xFFFFFFFF for a popup
HMENU GetSubMenu(HMENU menu, int position);
int GetMenuStringW(HMENU menu, UINT item, char16_t* buffer, int size, UINT flags);
// Builds a bar from a menu resource.
HMENU LoadMenuW(HINSTANCE instance, const char16_t* name);

BOOL SetMenu(HWND hwnd, HMENU menu);
HMENU GetMenu(HWND hwnd);
BOOL DrawMenuBar(HWND hwnd);
// The window's system menu (restore, move, size, minimise, maximise,
// close); revert restores the standard one.
HMENU GetSystemMenu(HWND hwnd, BOOL revert);

// With TPM_RETURNCMD answers the command (0: none) and sends nothing;
// else answers nonzero when a command was chosen and sends it afterwards.
BOOL TrackPopupMenu(HMENU menu, UINT flags, int x, int y, int reserved, HWND owner, const RECT* rect);

}  // namespace pw
