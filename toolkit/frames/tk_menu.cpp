/*
 * Builds native menus and ties their entries to toolkit objects, so that a chosen number or an
 * opening pop-up leads back to the object that stands for it. Objects reach native menus through
 * two records: a MenuHandle owns the native menu, and a MenuItemRecord names the owner and what
 * identifies the entry in it. Positions are not stored but searched for at each change, since
 * entries added or removed elsewhere shift them. Command numbers and the chain of pop-ups live in
 * one process-wide registry that points to objects without owning them. A pop-up is created first
 * and attached to a bar or another pop-up later.
 */
#include "toolkit/frames/tk_menu.h"

#include <algorithm>
#include <cwctype>
#include <memory>
#include <vector>

#include "platform/controls/menu.h"
#include "platform/core/window.h"
#include "toolkit/windows/tk_events.h"
#include "toolkit/frames/tk_frame.h"
#include "toolkit/windows/tk_init.h"

namespace {

// Labels longer than this are entered as they are, without a mnemonic.
constexpr int kMnemonicLabelLimit = 655;
// One letter fewer than this can be taken: with 31 in use, further labels get no mnemonic.
constexpr std::size_t kMnemonicLetters = 32;
// The pop-up is centred on the point it is opened at.
constexpr pw::UINT kTrackCentred = 0x0004;

// Numbers start above the frames' own commands (2, 4, 5 and 6 of menus 1
// and 3) and the MDI window menu's child entries (8 on), so that choosing a
// script's entry never also cascades the children or activates one.
constexpr int kFirstCommandNumber = 0x1000;

// Holds plain pointers, so an object has to leave the registry before its memory goes.
struct MenuRegistry {
  std::vector<ToolkitWindow*> commands;  // every object that got a number
  int counter = kFirstCommandNumber - 1;
  PopupMenu* popups = nullptr;  // newest first
};

// Built on first use, so it is ready however early a menu object is made.
MenuRegistry& Registry() {
  static MenuRegistry registry;
  return registry;
}

// Only registers the object and hands out the number, the first being 0x1000 (4096). The caller
// must also store the number in the object, because tk_FindMenuCommand compares what the object
// itself reports.
int NewCommandNumber(ToolkitWindow* object) {
  MenuRegistry& r = Registry();
  r.commands.push_back(object);
  return ++r.counter;
}

// Does nothing for an object that was never registered, such as a separator's MenuCommand.
void Unregister(ToolkitWindow* object) {
  auto& c = Registry().commands;
  c.erase(std::remove(c.begin(), c.end(), object), c.end());
}

// Null both for no owner and for an owner without a menu. GetMenu answers an untyped pointer, so
// an override must return exactly a MenuHandle for this cast to hold.
pw::HMENU OwnerMenu(const ToolkitWindow* owner) {
  if (owner == nullptr) return nullptr;
  auto* handle = static_cast<MenuHandle*>(const_cast<ToolkitWindow*>(owner)->GetMenu());
  return handle != nullptr ? handle->menu : nullptr;
}

// Points into the owner's MenuHandle, so letters taken through it stay taken for later entries of
// the same menu. Owner must not be null.
std::string* UsedLetters(ToolkitWindow* owner) {
  auto* handle = static_cast<MenuHandle*>(owner->GetMenu());
  return handle != nullptr ? &handle->used_mnemonics : nullptr;
}

// Null for objects that are not menu entries, which the functions changing an entry answer with
// -1.
MenuItemRecord* ItemOf(ToolkitWindow* entry) {
  return entry != nullptr ? static_cast<MenuItemRecord*>(entry->GetMenuItem()) : nullptr;
}

// A bar is painted as part of its window and does not show a changed entry until it is redrawn.
// Pop-ups are painted when they open, so other owners are skipped.
void RedrawBarOf(ToolkitWindow* owner) {
  if (owner == nullptr || owner->AsMenuBar() == nullptr) return;
  auto* bar = static_cast<MenuBar*>(owner);
  if (bar->frame() != nullptr && bar->frame()->window() != nullptr) pw::DrawMenuBar(bar->frame()->window());
}

}  // namespace

// Destroying a native menu also destroys the submenus still attached to it, so this handle may
// already be dead when its turn comes; IsMenu tells.
MenuHandle::~MenuHandle() {
  if (menu != nullptr && pw::IsMenu(menu)) pw::DestroyMenu(menu);
}

// Identifies the entry by command number first, then by submenu handle, and only then by text. An
// entry recorded but not yet put in the menu gives -1.
int MenuItemRecord::Position() const {
  pw::HMENU menu = OwnerMenu(owner);
  if (menu == nullptr) return -1;
  int count = pw::GetMenuItemCount(menu);
  std::u16string_view wanted = label.View();
  for (int i = count - 1; i >= 0; --i) {
    if (command != 0) {
      if (pw::GetMenuItemID(menu, i) == static_cast<pw::UINT>(command)) return i;
      continue;
    }
    // Comparing handles keeps two submenus with the same label apart.
    if (popup != nullptr) {
      if (pw::GetSubMenu(menu, i) == popup) return i;
      continue;
    }
    // Entries without a number or submenu (separators) are told by their text.
    if (pw::GetSubMenu(menu, i) != nullptr || pw::GetMenuItemID(menu, i) != 0) continue;
    // Zeroed, so that a failed read compares as an empty text and not as leftover characters.
    char16_t text[302] = {};
    pw::GetMenuStringW(menu, static_cast<pw::UINT>(i), text, 302, pw::MF_BYPOSITION);
    if (wanted == std::u16string_view(text)) return i;
  }
  return -1;
}

// RemoveMenu detaches a submenu without destroying it, where DeleteMenu would destroy it under the
// PopupMenu that still owns the handle. Clearing the owner makes a second call harmless, since
// Position then gives -1.
void MenuItemRecord::Remove() {
  int position = Position();
  pw::HMENU menu = OwnerMenu(owner);
  // A submenu's own object destroys its menu; the owner only lets go of it.
  if (position >= 0) pw::RemoveMenu(menu, static_cast<pw::UINT>(position), pw::MF_BYPOSITION);
  owner = nullptr;
}

// Letters are compared in upper case, so "o" and "O" count as one. With "O" taken, "Open" from
// start 0 passes over the "O", takes "P" and becomes "O&pen". Characters outside ASCII are passed
// over, and the label stays as it was when no free letter is left.
void tk_AssignMnemonic(WString& label, int start, std::string& used) {
  int length = label.Length();
  if (start < 0 || start >= length || length > kMnemonicLabelLimit) return;
  if (used.size() >= kMnemonicLetters - 1) return;
  std::u16string_view text = label.View();
  for (int i = start; i < length; ++i) {
    char16_t c = text[static_cast<std::size_t>(i)];
    if (c == u'\t') return;  // what follows is the shortcut text
    if (c >= 0x80 || !std::iswalnum(static_cast<wint_t>(c))) continue;
    char upper = static_cast<char>(std::towupper(static_cast<wint_t>(c)));
    if (used.find(upper) != std::string::npos) continue;
    used.push_back(upper);
    // The text view may no longer be valid after the insertion, so the loop must end here.
    label.Insert(WString("&"), i);
    return;
  }
}

// Records the owner without adding an entry to its menu; AttachSubmenu does that. The new pop-up
// becomes the head of the chain that tk_PopupOpening searches.
PopupMenu::PopupMenu(const WString& label, ToolkitWindow* owner, int identifier, EventReceiver* receiver)
    : ToolkitWindow(nullptr, receiver), menu_(pw::CreatePopupMenu()) {
  identifier_ = identifier;
  item_.owner = owner;
  item_.label.Assign(label);
  item_.popup = menu_.menu;
  MenuRegistry& r = Registry();
  next_ = r.popups;
  if (next_ != nullptr) next_->previous_ = this;
  r.popups = this;
}

// The body runs before the menu_ member is destroyed, so the entry is detached from the owner's
// menu before the native menu goes. The head is moved only if it is this pop-up, which leaves a
// registry reset by tk_ForgetMenus untouched.
PopupMenu::~PopupMenu() {
  MenuRegistry& r = Registry();
  if (previous_ != nullptr) previous_->next_ = next_;
  else if (r.popups == this) r.popups = next_;
  if (next_ != nullptr) next_->previous_ = previous_;
  if (item_.owner != nullptr) item_.Remove();
}

MenuCommand::MenuCommand(ToolkitWindow* owner, const WString& label, int identifier, EventReceiver* receiver)
    : ToolkitWindow(nullptr, receiver) {
  identifier_ = identifier;
  item_.owner = owner;
  item_.label.Assign(label);
}

// For a panel's entry the registered object is the panel, so Unregister finds nothing to remove
// here.
MenuCommand::~MenuCommand() {
  if (item_.owner != nullptr) item_.Remove();
  Unregister(this);
}

MenuBar::MenuBar(pw::HMENU menu, pw::HMENU window_menu, FrameWindow* frame)
    : ToolkitWindow(nullptr, nullptr), menu_(menu), window_menu_(window_menu), frame_(frame) {}

PopupMenu* tk_CreateSubmenu(const WString& label, ToolkitWindow* owner, int identifier, EventReceiver* receiver) {
  return new PopupMenu(label, owner, identifier, receiver);
}

PopupMenu* tk_CreateUnnamedSubmenu(ToolkitWindow* owner, int identifier, EventReceiver* receiver) {
  return new PopupMenu(WString(""), owner, identifier, receiver);
}

// Has no owner, as a context menu is not an entry of another menu; its destructor therefore skips
// the removal.
PopupMenu* tk_CreatePopupMenu(void*, const WString& label, int identifier, EventReceiver* receiver) {
  return new PopupMenu(label, nullptr, identifier, receiver);
}

// Who owns the result depends on the mode: with MDI the frame keeps the bar and the caller gets a
// borrowed pointer, otherwise the caller owns it. Either way it is to be given up through
// tk_RemoveMenuBar, which tells the two cases apart.
MenuBar* tk_CreateMenuBar(FrameWindow* frame) {
  if (frame == nullptr || frame->window() == nullptr) return nullptr;
  if (tk_IsMdi()) {
    // The bar shows in the main frame while this frame's child is active.
    pw::HMENU bar = pw::LoadMenuW(tk_Instance(), pw::MAKEINTRESOURCEW(3));
    if (bar == nullptr) return nullptr;
    auto kept = std::make_unique<MenuBar>(bar, pw::GetSubMenu(bar, 0), frame);
    MenuBar* result = kept.get();
    frame->KeepWindowMenu(std::move(kept));
    return result;
  }
  pw::HMENU menu = pw::CreateMenu();
  pw::SetMenu(frame->window(), menu);
  pw::DrawMenuBar(frame->window());
  return new MenuBar(menu, nullptr, frame);
}

// The native menu is taken off the window before the bar is destroyed, because destroying the bar
// destroys that menu too.
int tk_RemoveMenuBar(FrameWindow* frame, MenuBar* bar) {
  if (tk_IsMdi()) {
    if (bar != nullptr) tk_StopShowingBar(bar->native());
  } else if (frame != nullptr && frame->window() != nullptr) {
    pw::SetMenu(frame->window(), nullptr);
  }
  // The frame owns this bar, so releasing it there already deletes it; going on to the delete
  // below would free it twice.
  if (frame != nullptr && bar != nullptr && frame->window_menu() == bar) {
    frame->TakeWindowMenu().reset();
    return 0;
  }
  delete bar;
  return 0;
}

namespace {

// Appends a text entry numbered for object to popup's menu.
MenuCommand* AppendCommand(PopupMenu* popup, WString label, int identifier, EventReceiver* receiver,
                           int mnemonic_start, ToolkitWindow* numbered) {
  // The label is taken by value, so the "&" goes into this copy and not into the caller's text.
  if (popup == nullptr || popup->native() == nullptr) return nullptr;
  if (mnemonic_start >= 0) tk_AssignMnemonic(label, mnemonic_start, *UsedLetters(popup));
  auto* command = new MenuCommand(popup, label, identifier, receiver);
  int number = NewCommandNumber(numbered != nullptr ? numbered : command);
  // For a panel the number goes to the panel, so that choosing the entry finds the panel and not
  // the MenuCommand. The command's item record gets the number in both cases, as Position needs it
  // to find the entry.
  if (numbered != nullptr) numbered->SetMenuCommand(number);
  else command->SetNumber(number);
  command->item().command = number;
  pw::AppendMenuW(popup->native(), pw::MF_STRING, static_cast<pw::UINT_PTR>(number), label.CStr());
  return command;
}

}  // namespace

// The mnemonic position counts from 1, and 0 or less asks for none: 1 starts the search at the
// first character, 3 at index 2.
MenuCommand* tk_AddMenuCommand(PopupMenu* popup, const WString& label, int identifier, EventReceiver* receiver,
                               int mnemonic_position) {
  return AppendCommand(popup, label, identifier, receiver, mnemonic_position > 0 ? mnemonic_position - 1 : -1,
                       nullptr);
}

MenuCommand* tk_AddMenuPanelEntry(PopupMenu* popup, ToolkitWindow* panel, const WString& label) {
  if (panel == nullptr) return nullptr;
  return AppendCommand(popup, label, 0, nullptr, 0, panel);
}

// Gets neither a number nor a place in the registry, since a separator cannot be chosen.
MenuCommand* tk_AddMenuSeparator(PopupMenu* popup) {
  if (popup == nullptr || popup->native() == nullptr) return nullptr;
  pw::AppendMenuW(popup->native(), pw::MF_SEPARATOR, 0, nullptr);
  return new MenuCommand(popup, WString(""), 0, nullptr);
}

namespace {

// A negative insert_at appends. The stored label is the one with the "&", and the owner is
// recorded only once the entry has been handed to the menu.
int AttachSubmenu(ToolkitWindow* owner, pw::HMENU menu, PopupMenu* submenu, WString label, int mnemonic_position,
                  int insert_at) {
  if (menu == nullptr || submenu == nullptr || submenu->native() == nullptr) return -1;
  if (mnemonic_position > 0) tk_AssignMnemonic(label, mnemonic_position - 1, *UsedLetters(owner));
  auto handle = reinterpret_cast<pw::UINT_PTR>(submenu->native());
  if (insert_at >= 0)
    pw::InsertMenuW(menu, static_cast<pw::UINT>(insert_at), pw::MF_BYPOSITION | pw::MF_POPUP, handle, label.CStr());
  else
    pw::AppendMenuW(menu, pw::MF_POPUP, handle, label.CStr());
  submenu->item().owner = owner;
  submenu->item().label.Assign(label);
  return 0;
}

}  // namespace

int tk_AddSubmenu(PopupMenu* popup, PopupMenu* submenu, const WString& label, int mnemonic_position) {
  if (popup == nullptr) return -1;
  return AttachSubmenu(popup, popup->native(), submenu, label, mnemonic_position, -1);
}

// With MDI the new entry goes in front of the last one. A bar holding only the window menu has
// count 1, so the first entry goes in at 0 and the next, with count 2, at 1, giving first, second,
// window menu.
int tk_AddMenuBarEntry(FrameWindow* frame, MenuBar* bar, PopupMenu* submenu, const WString& label,
                       int mnemonic_position) {
  if (frame == nullptr || bar == nullptr) return -1;
  if (tk_IsMdi()) {
    // The window menu stays the last entry of the bar.
    int last = bar->native() != nullptr ? pw::GetMenuItemCount(bar->native()) - 1 : -1;
    int result = AttachSubmenu(bar, bar->native(), submenu, label, mnemonic_position, last < 0 ? 0 : last);
    if (tk_MainWindow() != nullptr) pw::DrawMenuBar(tk_MainWindow());
    return result;
  }
  int result = AttachSubmenu(bar, bar->native(), submenu, label, mnemonic_position, -1);
  if (frame->window() != nullptr) pw::DrawMenuBar(frame->window());
  return result;
}

int tk_EnableMenuEntry(ToolkitWindow* entry, int enable) {
  MenuItemRecord* item = ItemOf(entry);
  if (item == nullptr) return -1;
  int position = item->Position();
  if (position < 0) return -1;
  pw::EnableMenuItem(OwnerMenu(item->owner), static_cast<pw::UINT>(position),
                     pw::MF_BYPOSITION | (enable ? pw::MF_ENABLED : pw::MF_GRAYED));
  RedrawBarOf(item->owner);
  return 0;
}

int tk_CheckMenuEntry(ToolkitWindow* entry, int check) {
  MenuItemRecord* item = ItemOf(entry);
  if (item == nullptr) return -1;
  int position = item->Position();
  if (position < 0) return -1;
  pw::CheckMenuItem(OwnerMenu(item->owner), static_cast<pw::UINT>(position),
                    pw::MF_BYPOSITION | (check ? pw::MF_CHECKED : pw::MF_UNCHECKED));
  return 0;
}

int tk_IsMenuEntryChecked(ToolkitWindow* entry) {
  MenuItemRecord* item = ItemOf(entry);
  if (item == nullptr || item->owner == nullptr) return 0;
  int position = item->Position();
  if (position < 0) return 0;
  pw::UINT state = pw::GetMenuState(OwnerMenu(item->owner), static_cast<pw::UINT>(position), pw::MF_BYPOSITION);
  // The failure value has all bits set and would otherwise read as checked.
  return state != 0xFFFFFFFFu && (state & pw::MF_CHECKED) != 0 ? 1 : 0;
}

// ModifyMenuW replaces the whole entry, flags included, so the greyed and checked state is read
// first and passed back in. The number or submenu handle is passed again too, or the entry could
// no longer be found or chosen. No mnemonic is assigned here: the label is used as given.
int tk_RenameMenuEntry(ToolkitWindow* entry, const WString& label) {
  MenuItemRecord* item = ItemOf(entry);
  if (item == nullptr) return -1;
  int position = item->Position();
  if (position < 0) return -1;
  pw::HMENU menu = OwnerMenu(item->owner);
  pw::UINT state = pw::GetMenuState(menu, static_cast<pw::UINT>(position), pw::MF_BYPOSITION);
  pw::UINT keep = state == 0xFFFFFFFFu ? 0 : (state & (pw::MF_GRAYED | pw::MF_DISABLED | pw::MF_CHECKED));
  WString text(label);
  if (item->popup != nullptr)
    pw::ModifyMenuW(menu, static_cast<pw::UINT>(position), pw::MF_BYPOSITION | pw::MF_POPUP | keep,
                    reinterpret_cast<pw::UINT_PTR>(item->popup), text.CStr());
  else
    pw::ModifyMenuW(menu, static_cast<pw::UINT>(position), pw::MF_BYPOSITION | pw::MF_STRING | keep,
                    static_cast<pw::UINT_PTR>(item->command), text.CStr());
  item->label.Assign(label);
  RedrawBarOf(item->owner);
  return 0;
}

// x and y are relative to the window's client area, while TrackPopupMenu wants screen coordinates.
// The menu's messages go to the window stored in the "Owner" property, or to the window itself
// when there is none. The result is 0 whether or not an entry was chosen.
int tk_TrackPopupMenu(ToolkitWindow* window, PopupMenu* popup, int x, int y) {
  if (window == nullptr || window->window() == nullptr || popup == nullptr) return -1;
  pw::POINT p{x, y};
  pw::ClientToScreen(window->window(), &p);
  auto owner = static_cast<pw::HWND>(pw::GetPropW(window->window(), u"Owner"));
  if (owner == nullptr) owner = window->window();
  pw::TrackPopupMenu(popup->native(), kTrackCentred, p.x, p.y, 0, owner, nullptr);
  return 0;
}

// Zero and negative numbers are refused at once, so they cannot match an object that carries no
// command number.
ToolkitWindow* tk_FindMenuCommand(int number) {
  if (number <= 0) return nullptr;
  for (ToolkitWindow* object : Registry().commands) {
    if (object->menu_command() == number) return object;
  }
  return nullptr;
}

// Posts the event to the pop-up's receiver under its identifier and stops at the first match, as a
// native menu belongs to one PopupMenu.
int tk_PopupOpening(pw::HMENU native) {
  for (PopupMenu* p = Registry().popups; p != nullptr; p = p->next_) {
    if (p->native() != native) continue;
    tk_PostEvent(p->receiver(), TK_COMMAND, p->identifier(), 0, 0, 0, &p->name1(), &p->name2(), nullptr, 0);
    return 1;
  }
  return 0;
}

// Deletes no menu objects; it only drops the pointers to them and lets numbering start at 0x1000
// again. Objects still alive can no longer be found by number or by native menu.
void tk_ForgetMenus() { Registry() = MenuRegistry{}; }
