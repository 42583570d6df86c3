// Internal to the window layer: the records behind menu handles, and the
// layout of items shared by the bar, the popups and their tracking.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/controls/menu.h"

namespace pw::detail {

struct MenuItem {
  UINT flags = 0;  // MF_POPUP, MF_SEPARATOR, MF_GRAYED, MF_DISABLED, MF_CHECKED
  UINT_PTR id = 0;
  HMENU popup = nullptr;
  std::u16string text;
};

struct MenuRecord {
  bool isPopup = false;
  std::vector<MenuItem> items;
};

MenuRecord* FindMenu(HMENU menu);

// The item's text without "&" marks, and the mnemonic letter (0: none),
// lower-cased.
std::u16string ShownText(const std::u16string& text, int* underline = nullptr);
char16_t Mnemonic(const std::u16string& text);

// Bar items' rectangles in window coordinates, in item order.
std::vector<RECT> BarLayout(HWND hwnd);
void PaintMenuBar(HWND hwnd, HDC windowDc, int hotItem);

// Menu tracking (menu_track.cpp): from the bar (first popup to open: -1
// for none, only the bar selected) or of a lone popup.
void TrackMenuBar(HWND hwnd, int openFirst);
// TrackPopup: the caller has sent WM_INITMENUPOPUP for the menu itself.
UINT_PTR TrackPopup(HMENU menu, int x, int y, HWND owner);
void RegisterMenuClass();
int BarIndexForLetter(HWND top, char16_t c);
// The window's system menu as a popup under its caption; the choice comes
// as WM_SYSCOMMAND.
void TrackSystemMenu(HWND hwnd);
// Runs the command chosen: WM_SYSCOMMAND for system-menu items, else WM_COMMAND.
void DeliverCommand(HWND owner, UINT_PTR command, bool system);

}  // namespace pw::detail
