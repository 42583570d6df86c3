// Internal to the window layer: what the standard controls share: their
// state record on the window, their font, their colours and the step that
// tells the parent something happened.
#pragma once

#include <memory>
#include <string>

#include "platform/controls/controls.h"
#include "platform/controls/dialog.h"
#include "platform/core/gdi.h"
#include "platform/core/state.h"

namespace pw::detail {

// The control's state, made on first use; null for a dead window. Callers
// keep the shared pointer across anything that may call a procedure.
template <class T>
std::shared_ptr<T> ControlState(HWND hwnd) {
  Window* w = Find(hwnd);
  if (w == nullptr) return nullptr;
  if (!w->control) w->control = std::make_shared<T>();
  return std::static_pointer_cast<T>(w->control);
}

// The font a control draws with: the one WM_SETFONT gave, else the GUI font.
HFONT ControlFont(HWND hwnd);
void SetControlFont(HWND hwnd, HFONT font);
// WM_SETFONT (kept; redrawn when lParam asks) and WM_GETFONT, as the
// controls answer them.
LRESULT ControlFontMessage(HWND hwnd, UINT msg, WPARAM w, LPARAM l);
// The metrics of the control's font.
TEXTMETRICW ControlMetrics(HWND hwnd);
// The brush the parent chooses through WM_CTLCOLOR* (the message given),
// or the system colour when the parent answers none. Sets the text colour.
HBRUSH ControlBrush(HWND hwnd, HDC dc, UINT ctlColorMessage, int fallbackColor);
// Sends WM_COMMAND (id, code) to the parent; false when the control did
// not survive it.
bool Notify(HWND hwnd, WORD code);
// Copies a row's text to the caller's buffer (lParam, room for it and the
// end mark, as the list and combo messages promise); answers its length.
LRESULT CopyRowText(const std::u16string& text, LPARAM buffer);
// Draws text with "&x" shown as x underlined (the mnemonic mark), in the
// middle of `room` vertically, centred or from its left.
void DrawLabel(HDC dc, const std::u16string& text, RECT room, bool centred);
// The same aligned as a static's text (SS_LEFT, SS_CENTER, SS_RIGHT), in
// the middle of `room` or at its top.
void DrawLabelAt(HDC dc, const std::u16string& text, RECT room, DWORD align, bool middle);
// A sunken or raised one-pixel edge inside rect.
void DrawEdge3d(HDC dc, RECT r, bool sunken);

void RegisterDialogClassOnce();
// The font a dialog template names, at the screen's resolution.
HFONT TemplateFont(const DialogTemplate& t);
void RegisterComboListClass();
void RegisterStatusClass();
void RegisterTabClass();
void RegisterMdiClientClass();
// Whether a window draws its caption as active by its MDI client: a
// child frame only while it is the active child (true for others).
bool ShownAsActiveMdiChild(HWND child);

LRESULT ButtonProc(HWND hwnd, UINT msg, WPARAM w, LPARAM l);
LRESULT StaticProc(HWND hwnd, UINT msg, WPARAM w, LPARAM l);
LRESULT EditProc(HWND hwnd, UINT msg, WPARAM w, LPARAM l);
LRESULT ListBoxProc(HWND hwnd, UINT msg, WPARAM w, LPARAM l);
LRESULT ComboBoxProc(HWND hwnd, UINT msg, WPARAM w, LPARAM l);

}  // namespace pw::detail
