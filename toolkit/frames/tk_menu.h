// Toolkit menus: menu bars, pop-up menus (submenus and context menus) and
// their commands, over the window layer's native menus.
//
// Life of a menu object: made by the script UI layer with one of the
// creators below and deleted by it. A command gets a process-wide number
// when it is appended (numbers start at 1 and are never reused) and stays
// in the command registry until it is deleted; a chosen entry comes back to
// the frame as WM_COMMAND with that number, and tk_FindMenuCommand maps it
// to the object. Deleting an entry object removes its native entry from
// the menu that holds it; deleting a pop-up also takes it out of the chain
// of pop-ups and destroys its native menu.
//
// An entry is found in its owner's menu by what identifies it: a command by
// its number, a submenu by its pop-up handle. Labels are not unique (two
// commands may both read "Open"), so the label is used only for entries
// with neither, the separators.
#pragma once

#include "base/text/wstring.h"
#include "platform/base/pw_types.h"
#include "toolkit/windows/tk_window.h"

class FrameWindow;

// A native menu with the mnemonic letters already taken in it.
struct MenuHandle {
  explicit MenuHandle(pw::HMENU m) : menu(m) {}
  ~MenuHandle();
  MenuHandle(const MenuHandle&) = delete;
  MenuHandle& operator=(const MenuHandle&) = delete;
  pw::HMENU menu = nullptr;
  std::string used_mnemonics;  // upper-case, at most 31
};

// An entry in a menu object's native menu.
struct MenuItemRecord {
  ToolkitWindow* owner = nullptr;  // the menu object holding the entry
  WString label;
  int command = 0;               // the entry's command number, 0 for none
  pw::HMENU popup = nullptr;     // the submenu the entry opens, if any
  // The entry's position in the owner's menu, or -1.
  int Position() const;
  void Remove();
};

class PopupMenu : public ToolkitWindow {
 public:
  PopupMenu(const WString& label, ToolkitWindow* owner, int identifier, EventReceiver* receiver);
  ~PopupMenu() override;
  ToolkitWindow* AsPopupMenu() override { return this; }
  void* GetMenu() override { return &menu_; }
  void* GetMenuItem() override { return &item_; }
  pw::HMENU native() const { return menu_.menu; }
  MenuItemRecord& item() { return item_; }

 private:
  friend int tk_PopupOpening(pw::HMENU native);
  MenuHandle menu_;
  MenuItemRecord item_;
  PopupMenu* previous_ = nullptr;
  PopupMenu* next_ = nullptr;
};

class MenuCommand : public ToolkitWindow {
 public:
  MenuCommand(ToolkitWindow* owner, const WString& label, int identifier, EventReceiver* receiver);
  ~MenuCommand() override;
  ToolkitWindow* AsMenuCommand() override { return this; }
  void* GetMenuItem() override { return &item_; }
  MenuItemRecord& item() { return item_; }
  void SetNumber(int number) { menu_command_ = number; }

 private:
  MenuItemRecord item_;
};

class MenuBar : public ToolkitWindow {
 public:
  MenuBar(pw::HMENU menu, pw::HMENU window_menu, FrameWindow* frame);
  ToolkitWindow* AsMenuBar() override { return this; }
  void* GetMenu() override { return &menu_; }
  pw::HMENU native() const { return menu_.menu; }
  pw::HMENU window_menu() const { return window_menu_; }
  FrameWindow* frame() const { return frame_; }
  // The menu stays with the window it is set on; the bar only forgets it.
  void Release() { menu_.menu = nullptr; }

 private:
  MenuHandle menu_;
  pw::HMENU window_menu_ = nullptr;
  FrameWindow* frame_ = nullptr;
};

PopupMenu* tk_CreateSubmenu(const WString& label, ToolkitWindow* owner, int identifier, EventReceiver* receiver);
PopupMenu* tk_CreateUnnamedSubmenu(ToolkitWindow* owner, int identifier, EventReceiver* receiver);
PopupMenu* tk_CreatePopupMenu(void* ignored, const WString& label, int identifier, EventReceiver* receiver);
MenuBar* tk_CreateMenuBar(FrameWindow* frame);
int tk_RemoveMenuBar(FrameWindow* frame, MenuBar* bar);

// Each answers the new command object (owned by the caller), or null.
MenuCommand* tk_AddMenuCommand(PopupMenu* popup, const WString& label, int identifier, EventReceiver* receiver,
                               int mnemonic_position);
MenuCommand* tk_AddMenuPanelEntry(PopupMenu* popup, ToolkitWindow* panel, const WString& label);
MenuCommand* tk_AddMenuSeparator(PopupMenu* popup);
int tk_AddSubmenu(PopupMenu* popup, PopupMenu* submenu, const WString& label, int mnemonic_position);
int tk_AddMenuBarEntry(FrameWindow* frame, MenuBar* bar, PopupMenu* submenu, const WString& label,
                       int mnemonic_position);

int tk_EnableMenuEntry(ToolkitWindow* entry, int enable);
int tk_CheckMenuEntry(ToolkitWindow* entry, int check);
int tk_IsMenuEntryChecked(ToolkitWindow* entry);
int tk_RenameMenuEntry(ToolkitWindow* entry, const WString& label);
int tk_TrackPopupMenu(ToolkitWindow* window, PopupMenu* popup, int x, int y);
// The registered object with that command number, or null.
ToolkitWindow* tk_FindMenuCommand(int number);
// The pop-up of the chain whose native menu this is raises event 11; 1 when
// one did.
int tk_PopupOpening(pw::HMENU native);

// Gives the label an "&" before its first free letter or digit from start
// on (not past a TAB) and takes that letter in used.
void tk_AssignMnemonic(WString& label, int start, std::string& used);
// The registry and the counter, for a fresh start.
void tk_ForgetMenus();
