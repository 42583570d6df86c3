// The program's compiled-in resources: menus and accelerator tables by
// number. The program delivers no bitmaps, icons or cursor files; asking
// for one by name finds nothing, and callers go on without it.
//
// A menu resource is a flat list in order: a popup's title (MF_POPUP),
// then its items, the last item of each popup marked MF_END.
#pragma once

#include <span>

#include "platform/base/pw_types.h"

namespace pw {

constexpr UINT MF_POPUP = 0x0010;
constexpr UINT MF_END = 0x0080;
constexpr UINT MF_SEPARATOR = 0x0800;

struct MenuResourceItem {
  UINT flags;
  WORD id;
  const char16_t* text;
};

constexpr BYTE FVIRTKEY = 0x01;
constexpr BYTE FSHIFT = 0x04;
constexpr BYTE FCONTROL = 0x08;
constexpr BYTE FALT = 0x10;

struct AcceleratorEntry {
  BYTE flags;
  WORD key;
  WORD command;
};

struct HACCEL__;
using HACCEL = HACCEL__*;

// Empty when the program has no such resource.
std::span<const MenuResourceItem> FindMenuResource(int id);
std::span<const AcceleratorEntry> FindAcceleratorResource(int id);

// Null when there is no such table. The handle stays valid for the process.
HACCEL LoadAcceleratorsW(HINSTANCE instance, const char16_t* name);
// A key that matches an entry becomes WM_COMMAND (high word 1) sent to the
// window; answers 1 then, else 0.
int TranslateAcceleratorW(HWND hwnd, HACCEL table, const MSG* msg);

}  // namespace pw
