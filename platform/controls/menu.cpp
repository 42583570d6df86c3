// Menu records and their calls, the system menu and the bar in the frame.
#include "platform/controls/menu.h"

#include <algorithm>
#include <cwctype>

#include "platform/core/gdi.h"
#include "platform/core/message.h"
#include "platform/controls/menu_data.h"
#include "platform/core/paint.h"
#include "platform/core/state.h"

namespace pw {

using namespace detail;

namespace {

// Menus outlive backends: a handle is its index + 1 in this table.
std::vector<std::unique_ptr<MenuRecord>>& Menus() {
  // The table is built on first use. DestroyMenu empties a slot but nothing erases it, so slot
  // numbers never shift and a handle keeps meaning the same menu.
  static std::vector<std::unique_ptr<MenuRecord>> menus;
  return menus;
}

// The handle is the table's size after the push: the first menu gets 1, the next 2, and 0 stays
// free as the null handle. Slots of destroyed menus are not used again, so an old handle finds
// nothing instead of a newer menu.
HMENU MakeMenu(bool popup) {
  auto& menus = Menus();
  menus.push_back(std::make_unique<MenuRecord>());
  menus.back()->isPopup = popup;
  return reinterpret_cast<HMENU>(menus.size());
}

// The item named by position or command; by command, popups are searched
// too (*owner gets the menu holding it).
MenuItem* FindItem(HMENU menu, UINT item, UINT flags, MenuRecord** owner = nullptr, size_t* index = nullptr) {
  MenuRecord* m = FindMenu(menu);
  if (m == nullptr) return nullptr;
  // MF_BYCOMMAND is 0, so a missing MF_BYPOSITION bit means a search by command. By position,
  // nested popups are not entered. The pointer answered points into the items vector and is good
  // only until that menu gains or loses an item.
  if (flags & MF_BYPOSITION) {
    if (item >= m->items.size()) return nullptr;
    if (owner != nullptr) *owner = m;
    if (index != nullptr) *index = item;
    return &m->items[item];
  }
  // The search is depth first in item order, so the first item with the command wins and a later
  // duplicate can't be reached by command. Popup items and separators are never matched by their
  // id.
  for (size_t i = 0; i < m->items.size(); ++i) {
    MenuItem& it = m->items[i];
    if (!(it.flags & MF_POPUP) && !(it.flags & MF_SEPARATOR) && it.id == item) {
      if (owner != nullptr) *owner = m;
      if (index != nullptr) *index = i;
      return &it;
    }
    if (it.flags & MF_POPUP) {
      // The outputs are handed down as they are, so they describe the nested menu that holds the
      // item and the position there, not the menu the search began in.
      if (MenuItem* found = FindItem(it.popup, item, flags, owner, index)) return found;
    }
  }
  return nullptr;
}

MenuItem MakeItem(UINT flags, UINT_PTR idOrPopup, const char16_t* text) {
  MenuItem it;
  // Only the kind and state bits are kept. How the item was addressed (MF_BYPOSITION) must not end
  // up in the record, since GetMenuState gives these flags back.
  it.flags = flags & (MF_POPUP | MF_SEPARATOR | MF_GRAYED | MF_DISABLED | MF_CHECKED);
  if (flags & MF_POPUP) it.popup = reinterpret_cast<HMENU>(idOrPopup);
  else it.id = idOrPopup;
  if (text != nullptr && !(flags & MF_SEPARATOR)) it.text = text;
  return it;
}

struct SystemMenus {
  std::vector<std::pair<HWND, HMENU>> byWindow;
};
SystemMenus& Systems() {
  static SystemMenus s;
  return s;
}

HMENU StandardSystemMenu() {
  HMENU m = CreatePopupMenu();
  AppendMenuW(m, MF_STRING, SC_RESTORE, u"&Restore");
  AppendMenuW(m, MF_STRING, SC_MOVE, u"&Move");
  AppendMenuW(m, MF_STRING, SC_SIZE, u"&Size");
  AppendMenuW(m, MF_STRING, SC_MINIMIZE, u"Mi&nimize");
  AppendMenuW(m, MF_STRING, SC_MAXIMIZE, u"Ma&ximize");
  AppendMenuW(m, MF_SEPARATOR, 0, nullptr);
  AppendMenuW(m, MF_STRING, SC_CLOSE, u"&Close\tAlt+F4");
  return m;
}

}  // namespace

MenuRecord* detail::FindMenu(HMENU menu) {
  auto v = reinterpret_cast<std::uintptr_t>(menu);
  auto& menus = Menus();
  // A null handle, or one past the table, finds nothing; a destroyed menu's slot holds a null
  // pointer, so it gives the same answer.
  if (v == 0 || v > menus.size()) return nullptr;
  return menus[v - 1].get();
}

std::u16string detail::ShownText(const std::u16string& text, int* underline) {
  std::u16string shown;
  if (underline != nullptr) *underline = -1;
  for (size_t i = 0; i < text.size(); ++i) {
    // "&File" becomes "File" with underline 0, and "A&&B" becomes "A&B" with no underline. A lone
    // "&" at the very end has nothing to mark and is kept as text. With several marks the last one
    // sets the underline.
    if (text[i] == u'&' && i + 1 < text.size()) {
      ++i;
      if (text[i] != u'&' && underline != nullptr) *underline = static_cast<int>(shown.size());
    }
    shown.push_back(text[i]);
  }
  return shown;
}

char16_t detail::Mnemonic(const std::u16string& text) {
  int at = -1;
  std::u16string shown = ShownText(text, &at);
  // Without a mark the answer is 0. For "E&xit" the shown text is "Exit" and the index 1, which
  // gives 'x'. Only ASCII letters are lower-cased, so whoever compares a typed letter must fold it
  // in the same way.
  if (at < 0) return 0;
  char16_t c = shown[static_cast<size_t>(at)];
  return c < 0x80 ? static_cast<char16_t>(std::towlower(c)) : c;
}

HMENU CreateMenu() { return MakeMenu(false); }
HMENU CreatePopupMenu() { return MakeMenu(true); }

BOOL DestroyMenu(HMENU menu) {
  MenuRecord* m = FindMenu(menu);
  if (m == nullptr) return FALSE;
  // The items are moved out and the slot is emptied before the popups are destroyed. Resetting the
  // record first would lose the list of popups, and a popup that leads back to this menu now finds
  // it gone and the recursion ends.
  std::vector<MenuItem> items = std::move(m->items);
  Menus()[reinterpret_cast<std::uintptr_t>(menu) - 1].reset();
  for (MenuItem& it : items)
    if (it.flags & MF_POPUP) DestroyMenu(it.popup);
  return TRUE;
}

BOOL IsMenu(HMENU menu) { return FindMenu(menu) != nullptr; }

BOOL AppendMenuW(HMENU menu, UINT flags, UINT_PTR idOrPopup, const char16_t* text) {
  MenuRecord* m = FindMenu(menu);
  if (m == nullptr) return FALSE;
  m->items.push_back(MakeItem(flags, idOrPopup, text));
  return TRUE;
}

BOOL InsertMenuW(HMENU menu, UINT position, UINT flags, UINT_PTR idOrPopup, const char16_t* text) {
  MenuRecord* owner = nullptr;
  size_t index = 0;
  if (flags & MF_BYPOSITION) {
    owner = FindMenu(menu);
    if (owner == nullptr) return FALSE;
    index = std::min<size_t>(position, owner->items.size());  // past the end appends
  } else if (FindItem(menu, position, flags, &owner, &index) == nullptr) {
    return FALSE;
  }
  // By command, the new item goes in front of the one found and into the popup that holds that
  // one, which may be nested below `menu`.
  owner->items.insert(owner->items.begin() + static_cast<std::ptrdiff_t>(index), MakeItem(flags, idOrPopup, text));
  return TRUE;
}

// The item is replaced whole: a check or grey state not repeated in `flags` is lost. A popup the
// old item held is merely unhooked and stays alive under its handle.
BOOL ModifyMenuW(HMENU menu, UINT position, UINT flags, UINT_PTR idOrPopup, const char16_t* text) {
  MenuItem* it = FindItem(menu, position, flags);
  if (it == nullptr) return FALSE;
  *it = MakeItem(flags, idOrPopup, text);
  return TRUE;
}

BOOL RemoveMenu(HMENU menu, UINT position, UINT flags) {
  MenuRecord* owner = nullptr;
  size_t index = 0;
  if (FindItem(menu, position, flags, &owner, &index) == nullptr) return FALSE;
  owner->items.erase(owner->items.begin() + static_cast<std::ptrdiff_t>(index));
  return TRUE;
}

BOOL DeleteMenu(HMENU menu, UINT position, UINT flags) {
  MenuItem* it = FindItem(menu, position, flags);
  if (it == nullptr) return FALSE;
  // The popup's handle is read before RemoveMenu, because erasing the item leaves `it` dangling.
  // The popup is destroyed last, when no item of this menu refers to it any more.
  HMENU popup = (it->flags & MF_POPUP) ? it->popup : nullptr;
  RemoveMenu(menu, position, flags);
  if (popup != nullptr) DestroyMenu(popup);
  return TRUE;
}

int EnableMenuItem(HMENU menu, UINT item, UINT flags) {
  MenuItem* it = FindItem(menu, item, flags);
  if (it == nullptr) return -1;
  int old = static_cast<int>(it->flags & (MF_GRAYED | MF_DISABLED));
  // Both bits are replaced together. MF_ENABLED is 0, so passing it clears them: an item with
  // MF_GRAYED answers 1 and is enabled afterwards.
  it->flags = (it->flags & ~(MF_GRAYED | MF_DISABLED)) | (flags & (MF_GRAYED | MF_DISABLED));
  return old;
}

DWORD CheckMenuItem(HMENU menu, UINT item, UINT flags) {
  MenuItem* it = FindItem(menu, item, flags);
  if (it == nullptr) return static_cast<DWORD>(-1);
  DWORD old = it->flags & MF_CHECKED;
  it->flags = (it->flags & ~MF_CHECKED) | (flags & MF_CHECKED);
  return old;
}

UINT GetMenuState(HMENU menu, UINT item, UINT flags) {
  MenuItem* it = FindItem(menu, item, flags);
  if (it == nullptr) return 0xFFFFFFFF;
  if (it->flags & MF_POPUP) {
    MenuRecord* sub = FindMenu(it->popup);
    UINT count = sub != nullptr ? static_cast<UINT>(sub->items.size()) : 0;
    // For a popup the item count sits above the low byte, which carries the item's own flags: five
    // items give 0x500 plus those flags. A popup already destroyed counts as empty.
    return (count << 8) | (it->flags & 0xFF);
  }
  return it->flags;
}

int GetMenuItemCount(HMENU menu) {
  MenuRecord* m = FindMenu(menu);
  return m != nullptr ? static_cast<int>(m->items.size()) : -1;
}

UINT GetMenuItemID(HMENU menu, int position) {
  // A negative position turns into a huge unsigned number and fails the range check in FindItem,
  // so it is answered like any missing item.
  MenuItem* it = FindItem(menu, static_cast<UINT>(position), MF_BYPOSITION);
  if (it == nullptr || (it->flags & MF_POPUP)) return 0xFFFFFFFF;
  return static_cast<UINT>(it->id);
}

HMENU GetSubMenu(HMENU menu, int position) {
  MenuItem* it = FindItem(menu, static_cast<UINT>(position), MF_BYPOSITION);
  return it != nullptr && (it->flags & MF_POPUP) ? it->popup : nullptr;
}

int GetMenuStringW(HMENU menu, UINT item, char16_t* buffer, int size, UINT flags) {
  MenuItem* it = FindItem(menu, item, flags);
  if (it == nullptr) return 0;
  // Without a usable buffer the answer is the full length, not counting the terminator, so a
  // caller can ask for the size first. The text is the stored one, with its "&" marks and tab.
  if (buffer == nullptr || size <= 0) return static_cast<int>(it->text.size());
  // One place is kept for the terminator: a size of 4 and the text "Close" give "Clo", a zero and
  // the answer 3.
  size_t n = std::min(it->text.size(), static_cast<size_t>(size) - 1);
  std::copy_n(it->text.data(), n, buffer);
  buffer[n] = 0;
  return static_cast<int>(n);
}

HMENU LoadMenuW(HINSTANCE, const char16_t* name) {
  if (!IS_INTRESOURCE(name)) return nullptr;
  auto items = FindMenuResource(static_cast<int>(reinterpret_cast<std::uintptr_t>(name)));
  if (items.empty()) return nullptr;
  HMENU bar = CreateMenu();
  HMENU popup = nullptr;
  // The resource is a flat list. A popup entry starts a new popup on the bar, the entries after it
  // go into that popup, and the one with MF_END is its last. Entries outside a popup land on the
  // bar itself, and popups are not nested.
  for (const MenuResourceItem& r : items) {
    if (r.flags & MF_POPUP) {
      popup = CreatePopupMenu();
      AppendMenuW(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(popup), r.text);
      continue;
    }
    HMENU into = popup != nullptr ? popup : bar;
    AppendMenuW(into, r.flags & ~MF_END, r.id, r.text);
    if (r.flags & MF_END) popup = nullptr;
  }
  return bar;
}

BOOL SetMenu(HWND hwnd, HMENU menu) {
  Window* w = Find(hwnd);
  // A top-level window keeps its menu handle in `id`. The test keeps child windows from having
  // that field overwritten, and GetMenu applies the same test before reading it.
  if (w == nullptr || w->parent != nullptr || (w->style & WS_CHILD)) return FALSE;
  if (menu != nullptr && FindMenu(menu) == nullptr) return FALSE;
  w->id = reinterpret_cast<LONG_PTR>(menu);
  RECT r;
  GetWindowRect(hwnd, &r);
  // The bar takes its height from the client area.
  SetWindowPos(hwnd, nullptr, 0, 0, r.right - r.left, r.bottom - r.top,
               SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
  // The window kept its size, so nothing told it: it must lay out its
  // children (panes, a footer) in the smaller or larger client area.
  if (IsWindow(hwnd)) {
    // SetWindowPos can run the window's own handlers, and one of them may have destroyed it, hence
    // the check before the size is asked for.
    RECT client;
    GetClientRect(hwnd, &client);
    WPARAM kind = IsZoomed(hwnd) ? SIZE_MAXIMIZED : SIZE_RESTORED;
    SendMessageW(hwnd, WM_SIZE, kind, MAKELPARAM(client.right, client.bottom));
  }
  return TRUE;
}

HMENU GetMenu(HWND hwnd) {
  Window* w = Find(hwnd);
  if (w == nullptr || w->parent != nullptr || (w->style & WS_CHILD)) return nullptr;
  return reinterpret_cast<HMENU>(w->id);
}

BOOL DrawMenuBar(HWND hwnd) {
  if (GetMenu(hwnd) == nullptr) return FALSE;
  InvalidateFrame(hwnd);
  return TRUE;
}

HMENU GetSystemMenu(HWND hwnd, BOOL revert) {
  if (!IsWindow(hwnd)) return nullptr;
  auto& list = Systems().byWindow;
  // Forget menus of windows that are gone (their handles may come back).
  std::erase_if(list, [](const auto& e) { return !IsWindow(e.first); });
  auto it = std::find_if(list.begin(), list.end(), [&](const auto& e) { return e.first == hwnd; });
  // Reverting only throws the window's menu away and answers null; the next call without revert
  // builds a standard one. A handle fetched earlier is dead after that, along with changes made to
  // its items.
  if (revert) {
    if (it != list.end()) {
      DestroyMenu(it->second);
      list.erase(it);
    }
    return nullptr;
  }
  if (it != list.end()) return it->second;
  list.emplace_back(hwnd, StandardSystemMenu());
  return list.back().second;
}

namespace detail {

namespace {
constexpr int kBarHeight = 19;

HFONT MenuFont() { return static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT)); }
}  // namespace

std::vector<RECT> BarLayout(HWND hwnd) {
  std::vector<RECT> out;
  Window* w = Find(hwnd);
  MenuRecord* m = w != nullptr ? FindMenu(reinterpret_cast<HMENU>(w->id)) : nullptr;
  // No menu, or a child window, gives an empty list. PaintMenuBar then draws no items and the
  // tracker finds none to open.
  if (m == nullptr || w->parent != nullptr) return out;
  RECT bar = FrameOf(*w).menuBar;
  int top = bar.top;
  int left = bar.left;
  HDC dc = GetWindowDC(hwnd);
  HGDIOBJ old = SelectObject(dc, MenuFont());
  int x = left;
  for (const MenuItem& it : m->items) {
    std::u16string shown = ShownText(it.text);
    SIZE s{};
    GetTextExtentPoint32W(dc, shown.c_str(), static_cast<int>(shown.size()), &s);
    // The 14 pixels are 7 on each side of the text, matching the 7 PaintMenuBar adds on the left.
    // A text 30 wide starting at x 4 fills 4 to 48, and the next item starts at 48.
    int width = s.cx + 14;
    out.push_back(RECT{x, top, x + width, top + kBarHeight});
    x += width;
  }
  SelectObject(dc, old);
  ReleaseDC(hwnd, dc);
  return out;
}

void PaintMenuBar(HWND hwnd, HDC dc, int hotItem) {
  Window* w = Find(hwnd);
  MenuRecord* m = w != nullptr ? FindMenu(reinterpret_cast<HMENU>(w->id)) : nullptr;
  if (m == nullptr) return;
  std::vector<RECT> layout = BarLayout(hwnd);
  HGDIOBJ old = SelectObject(dc, MenuFont());
  SetBkMode(dc, TRANSPARENT);
  SetTextAlign(dc, TA_LEFT | TA_TOP);
  TEXTMETRICW tm;
  GetTextMetricsW(dc, &tm);
  // The layout has one rectangle for each item in the same order, so one index serves both.
  // BarLayout must not skip an item, or the texts would move onto their neighbours.
  for (size_t i = 0; i < layout.size(); ++i) {
    const MenuItem& it = m->items[i];
    RECT r = layout[i];
    bool hot = static_cast<int>(i) == hotItem;
    FillRect(dc, &r, GetSysColorBrush(hot ? COLOR_HIGHLIGHT : COLOR_MENU));
    bool grey = (it.flags & (MF_GRAYED | MF_DISABLED)) != 0;
    // The highlight wins over grey, so a disabled item under the selection is drawn in the
    // highlight text colour.
    COLORREF color = GetSysColor(hot ? COLOR_HIGHLIGHTTEXT : grey ? COLOR_GRAYTEXT : COLOR_MENUTEXT);
    SetTextColor(dc, color);
    int underline = -1;
    std::u16string shown = ShownText(it.text, &underline);
    int x = r.left + 7;
    int y = r.top + (kBarHeight - tm.tmHeight) / 2;
    ExtTextOutW(dc, x, y, ETO_CLIPPED, &r, shown.c_str(), static_cast<UINT>(shown.size()), nullptr);
    if (underline >= 0) {
      SIZE before{};
      SIZE one{};
      // The text before the mnemonic gives the line's start, and the letter itself gives its
      // width. For "E&xit" that is the width of "E", then of "x"; the line is one pixel high, just
      // under the baseline.
      GetTextExtentPoint32W(dc, shown.c_str(), underline, &before);
      GetTextExtentPoint32W(dc, shown.c_str() + underline, 1, &one);
      RECT line{x + before.cx, y + tm.tmAscent + 1, x + before.cx + one.cx, y + tm.tmAscent + 2};
      HBRUSH brush = CreateSolidBrush(color);
      FillRect(dc, &line, brush);
      DeleteBrush(brush);
    }
  }
  SelectObject(dc, old);
}

}  // namespace detail

}  // namespace pw
