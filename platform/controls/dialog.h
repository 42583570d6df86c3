// Dialogs: windows built from a template in dialog units, driven by a
// dialog procedure, modeless or modal, with the keyboard of dialogs.
//
// Dialog units: a horizontal unit is a quarter of the template font's base
// width, a vertical one an eighth of its base height. The base width is
// the average width of "A".."Z" and "a".."z" (rounded), the base height the
// font's cell height; "MS Sans Serif" 8 (the usual dialog font) gives 6 x
// 13 with the classic metrics.
//
// The dialog procedure answers TRUE for what it handled and FALSE to leave
// a message to the default handling. WM_INITDIALOG comes after every item
// exists; answering TRUE puts the focus on the first tab stop.
//
// IsDialogMessage gives a dialog its keys: Tab and Shift+Tab walk the
// WS_TABSTOP controls, the arrows walk the WS_GROUP group (a radio button
// reached is clicked), Enter is WM_COMMAND of the default button (the
// focused push button, else DM_GETDEFID's, else IDOK) and Esc WM_COMMAND
// IDCANCEL. A control that asks for a key (WM_GETDLGCODE) keeps it.
//
// DialogBox runs a modal loop through WaitForInput until EndDialog: the
// owner is disabled meanwhile and enabled again before it answers. When no
// input can ever come (headless, nothing scripted), the loop ends with -1.
#pragma once

#include <vector>

#include "platform/base/pw_codes.h"
#include "platform/base/pw_types.h"

namespace pw {

using DLGPROC = LONG_PTR (*)(HWND, UINT, WPARAM, LPARAM);

constexpr DWORD DS_MODALFRAME = 0x80;
constexpr DWORD DS_SETFONT = 0x40;
constexpr DWORD DS_CENTER = 0x0800;
constexpr UINT DM_GETDEFID = 0x0400;  // WM_USER
constexpr UINT DM_SETDEFID = 0x0401;
constexpr WORD DC_HASDEFID = 0x534B;
constexpr UINT WM_NEXTDLGCTL = 0x0028;

struct DialogItemTemplate {
  DWORD style = 0;  // WS_CHILD | WS_VISIBLE are implied
  DWORD exStyle = 0;
  short x = 0;
  short y = 0;
  short cx = 0;
  short cy = 0;
  WORD id = 0;
  const char16_t* className = u"static";
  const char16_t* text = u"";
};

struct DialogTemplate {
  DWORD style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT;
  DWORD exStyle = 0;
  short x = 0;
  short y = 0;
  short cx = 0;
  short cy = 0;
  const char16_t* title = u"";
  const char16_t* fontFace = u"MS Sans Serif";
  WORD pointSize = 8;
  std::vector<DialogItemTemplate> items;
};

// The base units of a template's font: width in the low word, height in
// the high word.
LONG DialogBaseUnits(const DialogTemplate& t);
// Dialog units to pixels with the dialog's own base units.
BOOL MapDialogRect(HWND dialog, RECT* rect);

HWND CreateDialogIndirectParamW(HINSTANCE instance, const DialogTemplate* t, HWND owner, DLGPROC proc, LPARAM init);
LONG_PTR DialogBoxIndirectParamW(HINSTANCE instance, const DialogTemplate* t, HWND owner, DLGPROC proc, LPARAM init);
BOOL EndDialog(HWND dialog, LONG_PTR result);
BOOL IsDialogMessageW(HWND dialog, MSG* msg);
LRESULT DefDlgProcW(HWND dialog, UINT msg, WPARAM w, LPARAM l);

HWND GetNextDlgTabItem(HWND dialog, HWND control, BOOL previous);
HWND GetNextDlgGroupItem(HWND dialog, HWND control, BOOL previous);
LRESULT SendDlgItemMessageW(HWND dialog, int id, UINT msg, WPARAM w, LPARAM l);
BOOL SetDlgItemTextW(HWND dialog, int id, const char16_t* text);
UINT GetDlgItemTextW(HWND dialog, int id, char16_t* buffer, int size);
BOOL CheckDlgButton(HWND dialog, int id, UINT check);
UINT IsDlgButtonChecked(HWND dialog, int id);
BOOL CheckRadioButton(HWND dialog, int first, int last, int check);

}  // namespace pw
