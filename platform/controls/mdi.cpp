// "MDICLIENT", DefFrameProcW and DefMDIChildProcW: child frames inside a
// frame, their activation and their list in the window menu.
#include "platform/controls/mdi.h"

#include <algorithm>
#include <string>
#include <vector>

#include "platform/controls/control_base.h"
#include "platform/core/input.h"
#include "platform/controls/menu.h"
#include "platform/core/message.h"
#include "platform/core/paint.h"

namespace pw {

using namespace detail;

namespace {

// Manages the child frames of an MDI client window: one list of children, one active child, and a
// copy of the list in the window menu. The position in the list ties these together, since child i
// has the ID firstId + i and its menu item carries the same number. The frame's, client's and
// child's default procedures all lead to Activate for a change of active child and to Remove when
// one goes away. Both send messages whose handlers may destroy windows, so they test handles and
// look up the client's state again before going on.
constexpr char16_t kClientClass[] = u"MDICLIENT";
constexpr int kCascadeStep = 22;

struct MdiState {
  HMENU windowMenu = nullptr;
  // Children take IDs upwards from here, and DefFrameProcW treats a menu command in that range as
  // the choice of a child.
  UINT firstId = 0;
  std::vector<HWND> children;  // in the order they were made
  // Null when no child is active; otherwise one of children.
  HWND active = nullptr;
  HMENU listedIn = nullptr;  // where the list of children is now
  int listedFrom = 0;        // the first position of the list there
};

// The class is tested before the state is fetched, so a window of another class, such as the
// ordinary parent of a child, gives null instead of a state of the wrong type.
std::shared_ptr<MdiState> StateOf(HWND client) {
  Window* w = Find(client);
  if (w == nullptr || w->cls == nullptr || !SameNameNoCase(w->cls->name, kClientClass)) return nullptr;
  return ControlState<MdiState>(client);
}

HWND FrameOf(HWND client) { return GetParent(client); }

// Children destroyed without the client's knowledge leave no handle behind.
void Prune(MdiState& st) {
  // Remove handles children whose WM_DESTROY reaches DefMDIChildProcW; this catches those that
  // went without it.
  st.children.erase(std::remove_if(st.children.begin(), st.children.end(), [](HWND h) { return !IsWindow(h); }),
                    st.children.end());
  if (st.active != nullptr && !IsWindow(st.active)) st.active = nullptr;
}

// Closes the gap in the IDs after a removal, so that they match the list and the menu again.
void Renumber(MdiState& st) {
  for (size_t i = 0; i < st.children.size(); ++i)
    SetWindowLongPtrW(st.children[i], GWLP_ID, static_cast<LONG_PTR>(st.firstId + i));
}

// The children after a separator at the end of the window menu.
void ListInMenu(MdiState& st) {
  // The old list is taken out of the menu it was put in, which may no longer be windowMenu, and
  // that menu may have been destroyed since.
  if (st.listedIn != nullptr && IsMenu(st.listedIn)) {
    while (GetMenuItemCount(st.listedIn) > st.listedFrom) DeleteMenu(st.listedIn, st.listedFrom, MF_BYPOSITION);
  }
  st.listedIn = st.windowMenu;
  if (st.windowMenu == nullptr || !IsMenu(st.windowMenu)) return;
  // Counted after the old list is gone, so this is where the separator will stand. With 3 items of
  // the program's own and 2 children, the menu grows to 6 and the next call deletes positions 3 to
  // 5. Items that the program appends after the list would be deleted with it.
  st.listedFrom = GetMenuItemCount(st.windowMenu);
  if (st.children.empty()) return;
  AppendMenuW(st.windowMenu, MF_SEPARATOR, 0, nullptr);
  for (size_t i = 0; i < st.children.size(); ++i) {
    int length = GetWindowTextLengthW(st.children[i]);
    std::u16string title(static_cast<size_t>(length) + 1, u'\0');
    // Room is made for the terminating null, then the string is cut to the characters really
    // copied.
    title.resize(static_cast<size_t>(GetWindowTextW(st.children[i], title.data(), length + 1)));
    std::string number = std::to_string(i + 1);
    // The ampersand makes the first digit the item's access key, giving a label such as "&1
    // Title".
    std::u16string label = u"&" + std::u16string(number.begin(), number.end()) + u" " + title;
    AppendMenuW(st.windowMenu, MF_STRING | (st.children[i] == st.active ? MF_CHECKED : 0), st.firstId + i,
                label.c_str());
  }
}

// Deactivates the old child before it activates the new one; a null child only deactivates. A
// window not in the list is refused, which includes a child still inside its CreateWindowExW call.
void Activate(HWND client, HWND child) {
  auto st = StateOf(client);
  if (!st) return;
  Prune(*st);
  if (child != nullptr && std::find(st->children.begin(), st->children.end(), child) == st->children.end()) return;
  HWND old = st->active;
  if (old == child) return;
  // Stored before any message goes out. When SetFocus below leads back here through the child's
  // WM_SETFOCUS, the child already counts as active and nothing repeats.
  st->active = child;
  if (old != nullptr) {
    Send(old, WM_NCACTIVATE, FALSE, 0);
    if (IsWindow(old)) Send(old, WM_MDIACTIVATE, reinterpret_cast<WPARAM>(old), reinterpret_cast<LPARAM>(child));
  }
  if (child != nullptr && IsWindow(child)) {
    // Only raises the child among its siblings; its place and size stay.
    SetWindowPos(child, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    Send(child, WM_NCACTIVATE, TRUE, 0);
    if (IsWindow(child)) Send(child, WM_MDIACTIVATE, reinterpret_cast<WPARAM>(old), reinterpret_cast<LPARAM>(child));
    // Focus is taken only while the top-level window around the client is active, so activating a
    // child does not pull the focus from another window. Focus already inside the child is left
    // there.
    if (IsWindow(child) && GetActiveWindow() == GetAncestor(client, GA_ROOT)) {
      HWND focus = GetFocus();
      if (focus != child && !IsChild(child, focus)) SetFocus(child);
    }
  }
  if ((st = StateOf(client))) ListInMenu(*st);
}

// The child after (or before) `from` among the visible ones.
HWND Neighbour(MdiState& st, HWND from, bool previous) {
  auto n = static_cast<int>(st.children.size());
  auto at = static_cast<int>(std::find(st.children.begin(), st.children.end(), from) - st.children.begin());
  // For a window not in the list, the search starts so that the first step lands on the first
  // child, or on the last when going back.
  if (at >= n) at = previous ? 0 : n - 1;
  for (int step = 1; step < n; ++step) {
    // Adding n before the second remainder keeps the index positive: from 0 back by one among 3
    // children, -1 becomes 2. An empty list never enters the loop, so there is no division by
    // zero.
    HWND h = st.children[static_cast<size_t>(((at + (previous ? -step : step)) % n + n) % n)];
    if (IsWindowVisible(h)) return h;
  }
  return nullptr;
}

// Can run twice for one child: WM_MDIDESTROY calls it, then DestroyWindow leads to WM_DESTROY and
// back here. The second call does not find the child and returns.
void Remove(HWND client, HWND child) {
  auto st = StateOf(client);
  if (!st) return;
  auto it = std::find(st->children.begin(), st->children.end(), child);
  if (it == st->children.end()) return;
  if (st->active == child) {
    HWND next = Neighbour(*st, child, false);
    // Cleared first, so that Activate sends no deactivation messages to the child that is leaving.
    st->active = nullptr;
    if (next != nullptr) Activate(client, next);
    if (!(st = StateOf(client))) return;
  }
  // Searched again, because Activate may have changed the list and made the earlier iterator
  // invalid.
  it = std::find(st->children.begin(), st->children.end(), child);
  if (it != st->children.end()) st->children.erase(it);
  Renumber(*st);
  ListInMenu(*st);
}

std::vector<HWND> Arrangeable(MdiState& st, bool iconic) {
  std::vector<HWND> out;
  for (HWND h : st.children)
    if (IsWindowVisible(h) && (IsIconic(h) != FALSE) == iconic) out.push_back(h);
  // The active child comes last: cascaded, it lies on top.
  auto active = std::find(out.begin(), out.end(), st.active);
  // Moves the active child to the end and keeps the order of the rest: A, B, C with A active
  // becomes B, C, A.
  if (active != out.end()) std::rotate(active, active + 1, out.end());
  return out;
}

// Takes the first visible minimized child as the measure for one row at the bottom, which Cascade
// and Tile leave free; 0 when there is none.
int IconRowHeight(MdiState& st) {
  for (HWND h : st.children) {
    if (IsWindowVisible(h) && IsIconic(h)) {
      RECT r;
      GetWindowRect(h, &r);
      return r.bottom - r.top;
    }
  }
  return 0;
}

void Cascade(HWND client, MdiState& st) {
  RECT area;
  GetClientRect(client, &area);
  area.bottom -= IconRowHeight(st);
  std::vector<HWND> list = Arrangeable(st, false);
  int n = static_cast<int>(list.size());
  // Every child gets the size that lets the last one just fit: with a width of 800 and 3 children,
  // 800 - 44 = 756, and the last starts at 44. Below 100 the size stops shrinking and children may
  // reach past the edge.
  int width = std::max(100, static_cast<int>(area.right) - (n - 1) * kCascadeStep);
  int height = std::max(100, static_cast<int>(area.bottom) - (n - 1) * kCascadeStep);
  for (int i = 0; i < n; ++i) {
    if (IsZoomed(list[static_cast<size_t>(i)])) ShowWindow(list[static_cast<size_t>(i)], SW_RESTORE);
    SetWindowPos(list[static_cast<size_t>(i)], HWND_TOP, i * kCascadeStep, i * kCascadeStep, width, height,
                 SWP_NOACTIVATE);
  }
}

void Tile(HWND client, MdiState& st, bool rows) {
  RECT area;
  GetClientRect(client, &area);
  area.bottom -= IconRowHeight(st);
  std::vector<HWND> list = Arrangeable(st, false);
  int n = static_cast<int>(list.size());
  for (int i = 0; i < n; ++i) {
    HWND h = list[static_cast<size_t>(i)];
    if (IsZoomed(h)) ShowWindow(h, SW_RESTORE);
    if (rows) {
      // Multiplying before dividing spreads the remainder and leaves no gaps: a height of 100 for
      // 3 children gives edges 0, 33, 66 and 100.
      int top = static_cast<int>(area.bottom) * i / n;
      int bottom = static_cast<int>(area.bottom) * (i + 1) / n;
      SetWindowPos(h, nullptr, 0, top, area.right, bottom - top, SWP_NOACTIVATE | SWP_NOZORDER);
    } else {
      int left = static_cast<int>(area.right) * i / n;
      int right = static_cast<int>(area.right) * (i + 1) / n;
      SetWindowPos(h, nullptr, left, 0, right - left, area.bottom, SWP_NOACTIVATE | SWP_NOZORDER);
    }
  }
}

void ArrangeIcons(HWND client, MdiState& st) {
  RECT area;
  GetClientRect(client, &area);
  int x = 0;
  // The lower edge of the current row; rows fill from the left and build upwards from the bottom.
  int y = area.bottom;
  for (HWND h : Arrangeable(st, true)) {
    RECT r;
    GetWindowRect(h, &r);
    int w = r.right - r.left;
    int hgt = r.bottom - r.top;
    // The test for x > 0 lets an icon wider than the client take a row of its own without first
    // skipping an empty one.
    if (x > 0 && x + w > area.right) {
      x = 0;
      y -= hgt;
    }
    SetWindowPos(h, nullptr, x, y - hgt, 0, 0, SWP_NOACTIVATE | SWP_NOZORDER | SWP_NOSIZE);
    x += w;
  }
}

HWND Create(HWND client, MdiState& st, const MDICREATESTRUCTW& mc) {
  RECT area;
  GetClientRect(client, &area);
  // The offset starts over after 8 children: the eighth is placed at 154, the ninth at 0 if none
  // has closed.
  int slot = static_cast<int>(st.children.size() % 8);
  int x = mc.x == CW_USEDEFAULT ? slot * kCascadeStep : mc.x;
  // A default x decides for y as well, and a default cx for cy, so the values in y and cy are then
  // ignored.
  int y = mc.x == CW_USEDEFAULT ? slot * kCascadeStep : mc.y;
  int cx = mc.cx == CW_USEDEFAULT ? std::max(100, static_cast<int>(area.right) * 3 / 4) : mc.cx;
  int cy = mc.cx == CW_USEDEFAULT ? std::max(100, static_cast<int>(area.bottom) * 3 / 4) : mc.cy;
  DWORD style = mc.style | WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME |
                WS_MINIMIZEBOX | WS_MAXIMIZEBOX;
  auto id = static_cast<std::uintptr_t>(st.firstId + st.children.size());
  // The child is created at its normal size, without the minimize and maximize styles; these are
  // applied further down, once it is in the list.
  HWND child = CreateWindowExW(WS_EX_MDICHILD, mc.szClass, mc.szTitle, style & ~(WS_MINIMIZE | WS_MAXIMIZE), x, y,
                               cx, cy, client, reinterpret_cast<HMENU>(id), mc.hOwner,
                               const_cast<MDICREATESTRUCTW*>(&mc));
  // The child's creation handlers may have destroyed the client or the child itself, so both are
  // checked before the list is touched.
  auto now = StateOf(client);
  if (child == nullptr || !now || !IsWindow(child)) return nullptr;
  now->children.push_back(child);
  if (mc.style & WS_MAXIMIZE) ShowWindow(child, SW_SHOWMAXIMIZED);
  else if (mc.style & WS_MINIMIZE) ShowWindow(child, SW_SHOWMINNOACTIVE);
  if (!IsWindow(child)) return nullptr;
  Activate(client, child);
  if ((now = StateOf(client))) ListInMenu(*now);
  return IsWindow(child) ? child : nullptr;
}

LRESULT ClientProc(HWND client, UINT msg, WPARAM w, LPARAM l) {
  // Holding this shared pointer keeps the state alive for the helpers that take it by reference,
  // even if the client is destroyed meanwhile.
  auto st = StateOf(client);
  if (!st) return DefWindowProcW(client, msg, w, l);
  Prune(*st);
  switch (msg) {
    case WM_CREATE: {
      auto* cs = reinterpret_cast<CREATESTRUCTW*>(l);
      if (cs != nullptr && cs->lpCreateParams != nullptr) {
        auto* ccs = static_cast<const CLIENTCREATESTRUCT*>(cs->lpCreateParams);
        st->windowMenu = ccs->hWindowMenu;
        st->firstId = ccs->idFirstChild;
      }
      return 0;
    }
    case WM_ERASEBKGND: {
      RECT r;
      GetClientRect(client, &r);
      FillRect(reinterpret_cast<HDC>(w), &r, GetSysColorBrush(COLOR_APPWORKSPACE));
      return 1;
    }
    case WM_SETFOCUS:
      // Passes the focus on; together with DefFrameProcW it travels from frame to client to active
      // child.
      if (st->active != nullptr) SetFocus(st->active);
      return 0;
    case WM_SIZE:
      // A maximized child must follow the client's new size to go on filling it.
      if (st->active != nullptr && IsZoomed(st->active)) {
        SetWindowPos(st->active, nullptr, 0, 0, LOWORD(static_cast<std::uintptr_t>(l)),
                     HIWORD(static_cast<std::uintptr_t>(l)), SWP_NOZORDER | SWP_NOACTIVATE);
      }
      return 0;
    case WM_PARENTNOTIFY: {
      UINT what = LOWORD(w);
      if (what != WM_LBUTTONDOWN && what != WM_RBUTTONDOWN && what != WM_MBUTTONDOWN) return 0;
      POINT p{GET_X_LPARAM(l), GET_Y_LPARAM(l)};
      HWND under = ChildWindowFromPoint(client, p);
      // A click anywhere inside a child activates it. The client itself comes back when the point
      // hits no child.
      if (under != nullptr && under != client) Activate(client, under);
      return 0;
    }
    case WM_MDICREATE:
      if (l == 0) return 0;
      return reinterpret_cast<LRESULT>(Create(client, *st, *reinterpret_cast<const MDICREATESTRUCTW*>(l)));
    case WM_MDIDESTROY: {
      auto child = reinterpret_cast<HWND>(w);
      if (std::find(st->children.begin(), st->children.end(), child) == st->children.end()) return 0;
      // Done before the window is destroyed, so the next child is activated while this one still
      // exists.
      Remove(client, child);
      DestroyWindow(child);
      return 0;
    }
    case WM_MDIACTIVATE: Activate(client, reinterpret_cast<HWND>(w)); return 0;
    case WM_MDIGETACTIVE:
      if (l != 0) *reinterpret_cast<BOOL*>(l) = st->active != nullptr && IsZoomed(st->active);
      return reinterpret_cast<LRESULT>(st->active);
    case WM_MDINEXT: {
      HWND from = w != 0 ? reinterpret_cast<HWND>(w) : st->active;
      HWND next = Neighbour(*st, from, l != 0);
      if (next != nullptr) Activate(client, next);
      return 0;
    }
    case WM_MDIMAXIMIZE:
    case WM_MDIRESTORE: {
      auto child = reinterpret_cast<HWND>(w);
      if (std::find(st->children.begin(), st->children.end(), child) != st->children.end())
        ShowWindow(child, msg == WM_MDIMAXIMIZE ? SW_SHOWMAXIMIZED : SW_RESTORE);
      return 0;
    }
    case WM_MDICASCADE: Cascade(client, *st); return TRUE;
    case WM_MDITILE: Tile(client, *st, (w & MDITILE_HORIZONTAL) != 0); return TRUE;
    case WM_MDIICONARRANGE: ArrangeIcons(client, *st); return 0;
    case WM_MDISETMENU: {
      HWND frame = FrameOf(client);
      HMENU old = GetMenu(frame);
      if (w != 0) SetMenu(frame, reinterpret_cast<HMENU>(w));
      if (l != 0) {
        st->windowMenu = reinterpret_cast<HMENU>(l);
        // Moves the list at once, out of the old window menu and into the new one.
        ListInMenu(*st);
      }
      return reinterpret_cast<LRESULT>(old);
    }
    default: return DefWindowProcW(client, msg, w, l);
  }
}

HWND ClientOfChild(HWND child) {
  HWND parent = GetParent(child);
  return StateOf(parent) ? parent : nullptr;
}

}  // namespace

namespace detail {

void RegisterMdiClientClass() {
  WNDCLASSEXW wc;
  wc.style = CS_GLOBALCLASS;
  wc.lpfnWndProc = ClientProc;
  wc.lpszClassName = kClientClass;
  wc.hCursor = LoadCursorW(nullptr, MAKEINTRESOURCEW(IDC_ARROW));
  RegisterClassExW(&wc);
}

// A window outside an MDI client counts as active, since no sibling competes with it.
bool ShownAsActiveMdiChild(HWND child) {
  HWND client = ClientOfChild(child);
  if (client == nullptr) return true;
  auto st = StateOf(client);
  return st && st->active == child;
}

}  // namespace detail

LRESULT DefFrameProcW(HWND frame, HWND client, UINT msg, WPARAM w, LPARAM l) {
  auto st = client != nullptr ? StateOf(client) : nullptr;
  if (st) {
    switch (msg) {
      case WM_COMMAND: {
        // A child chosen in the window menu.
        UINT id = LOWORD(w);
        Prune(*st);
        // A zero l means a menu or accelerator, not a control. With firstId 100 and 3 children,
        // IDs 100 to 102 pick a child; others go on to the default handling.
        if (l == 0 && id >= st->firstId && id < st->firstId + st->children.size()) {
          HWND child = st->children[id - st->firstId];
          if (IsIconic(child)) ShowWindow(child, SW_RESTORE);
          Activate(client, child);
          return 0;
        }
        break;
      }
      case WM_SIZE:
        // Minimizing the frame leaves the client's size alone.
        if (w != SIZE_MINIMIZED) {
          MoveWindow(client, 0, 0, LOWORD(static_cast<std::uintptr_t>(l)), HIWORD(static_cast<std::uintptr_t>(l)),
                     TRUE);
        }
        return 0;
      case WM_SETFOCUS: SetFocus(client); return 0;
      default: break;
    }
  }
  return DefWindowProcW(frame, msg, w, l);
}

LRESULT DefMDIChildProcW(HWND child, UINT msg, WPARAM w, LPARAM l) {
  HWND client = ClientOfChild(child);
  if (client == nullptr) return DefWindowProcW(child, msg, w, l);
  switch (msg) {
    // Goes through the client instead of destroying the child directly, so that the list and the
    // activation are settled first.
    case WM_CLOSE: SendMessageW(client, WM_MDIDESTROY, reinterpret_cast<WPARAM>(child), 0); return 0;
    case WM_SETFOCUS:
      if (!ShownAsActiveMdiChild(child)) Activate(client, child);
      return 0;
    case WM_NCLBUTTONDOWN:
    case WM_NCRBUTTONDOWN:
      // Activated before the default handling, which may stay in a move or size loop until the
      // button is released.
      if (!ShownAsActiveMdiChild(child)) Activate(client, child);
      return DefWindowProcW(child, msg, w, l);
    case WM_SETTEXT: {
      // The new title must be stored first, since ListInMenu reads it back from the window.
      LRESULT r = DefWindowProcW(child, msg, w, l);
      if (auto st = StateOf(client)) ListInMenu(*st);
      return r;
    }
    case WM_SYSCOMMAND:
      // The system uses the low four bits of the command itself, so they are masked off before
      // comparing.
      switch (w & 0xFFF0) {
        // Sent to the child's own procedure, which can thus ask the user or refuse to close.
        case SC_CLOSE: Send(child, WM_CLOSE, 0, 0); return 0;
        case SC_MINIMIZE: ShowWindow(child, SW_MINIMIZE); return 0;
        case SC_MAXIMIZE: ShowWindow(child, SW_SHOWMAXIMIZED); return 0;
        case SC_RESTORE: ShowWindow(child, SW_RESTORE); return 0;
        case SC_NEXTWINDOW:
        case SC_PREVWINDOW:
          SendMessageW(client, WM_MDINEXT, reinterpret_cast<WPARAM>(child), (w & 0xFFF0) == SC_PREVWINDOW);
          return 0;
        default: return DefWindowProcW(child, msg, w, l);
      }
    case WM_DESTROY: Remove(client, child); return DefWindowProcW(child, msg, w, l);
    default: return DefWindowProcW(child, msg, w, l);
  }
}

// Meant for the message loop: TRUE says that the key was used and must not be dispatched. Ctrl+F4
// closes the active child, Ctrl+F6 goes to the next and Ctrl+Shift+F6 to the previous. The
// commands are posted, so they take effect after this returns.
BOOL TranslateMDISysAccel(HWND client, MSG* m) {
  auto st = StateOf(client);
  if (!st || m == nullptr || (m->message != WM_KEYDOWN && m->message != WM_SYSKEYDOWN)) return FALSE;
  if (!(GetKeyState(VK_CONTROL) & 0x8000) || st->active == nullptr) return FALSE;
  if (m->wParam == VK_F4) {
    PostMessageW(st->active, WM_SYSCOMMAND, SC_CLOSE, 0);
    return TRUE;
  }
  if (m->wParam == VK_F6) {
    bool back = (GetKeyState(VK_SHIFT) & 0x8000) != 0;
    PostMessageW(st->active, WM_SYSCOMMAND, back ? SC_PREVWINDOW : SC_NEXTWINDOW, 0);
    return TRUE;
  }
  return FALSE;
}

}  // namespace pw
