/*
 * Keeps the menus and the accelerator table as constant arrays and looks them up by number.
 * LoadAcceleratorsW turns a number into a handle, and TranslateAcceleratorW turns the handle back
 * into the number to find the entries, so nothing is allocated or freed. A key press that matches
 * an entry ends as WM_COMMAND sent to the window.
 */
#include "platform/controls/resources.h"

#include "platform/core/input.h"
#include "platform/core/message.h"

namespace pw {

namespace {

constexpr MenuResourceItem kMainMenu[] = {
    {MF_POPUP | MF_END, 0, u"&File"},
    {MF_END, 2, u"E&xit"},
};

// The key names after the tabs are plain text; the keys themselves work through kAccelerators, so
// both lists must change together.
constexpr MenuResourceItem kWindowMenu[] = {
    {MF_POPUP | MF_END, 0, u"&Window"},
    {0, 4, u"&Cascade\tShift+F5"},
    {0, 5, u"&Tile\tShift+F4"},
    {MF_END, 6, u"Arrange &Icons"},
};

constexpr AcceleratorEntry kAccelerators[] = {
    {FVIRTKEY | FSHIFT, 0x73 /* F4 */, 5},
    {FVIRTKEY | FSHIFT, 0x74 /* F5 */, 4},
};

struct MenuEntry {
  int id;
  std::span<const MenuResourceItem> items;
};
constexpr MenuEntry kMenus[] = {{1, kMainMenu}, {3, kWindowMenu}};

}  // namespace

std::span<const MenuResourceItem> FindMenuResource(int id) {
  for (const MenuEntry& m : kMenus) {
    if (m.id == id) return m.items;
  }
  return {};
}

std::span<const AcceleratorEntry> FindAcceleratorResource(int id) {
  if (id == 1) return kAccelerators;
  return {};
}

HACCEL LoadAcceleratorsW(HINSTANCE, const char16_t* name) {
  if (!IS_INTRESOURCE(name)) return nullptr;
  int id = static_cast<int>(reinterpret_cast<std::uintptr_t>(name));
  if (FindAcceleratorResource(id).empty()) return nullptr;
  // The handle is the number itself (table 1 gives handle value 1) and must not be dereferenced.
  return reinterpret_cast<HACCEL>(static_cast<std::uintptr_t>(id));
}

int TranslateAcceleratorW(HWND hwnd, HACCEL table, const MSG* msg) {
  if (msg == nullptr || (msg->message != WM_KEYDOWN && msg->message != WM_SYSKEYDOWN)) return 0;
  auto entries = FindAcceleratorResource(static_cast<int>(reinterpret_cast<std::uintptr_t>(table)));
  bool shift = (GetKeyState(VK_SHIFT) & 0x8000) != 0;
  bool ctrl = (GetKeyState(VK_CONTROL) & 0x8000) != 0;
  bool alt = (GetKeyState(VK_MENU) & 0x8000) != 0;
  for (const AcceleratorEntry& e : entries) {
    if (!(e.flags & FVIRTKEY) || e.key != msg->wParam) continue;
    // Modifiers must match exactly: Ctrl+Shift+F4 does not trigger the Shift+F4 entry.
    if (shift != ((e.flags & FSHIFT) != 0) || ctrl != ((e.flags & FCONTROL) != 0) || alt != ((e.flags & FALT) != 0))
      continue;
    SendMessageW(hwnd, WM_COMMAND, MAKEWPARAM(e.command, 1), 0);
    return 1;
  }
  return 0;
}

}  // namespace pw
