// Parents, owners and the Z order; where a window lies on the screen and in
// its top-level surface, and what of it is visible.
#include <algorithm>

#include "platform/core/state.h"
#include "platform/core/window.h"

namespace pw {

using namespace detail;

namespace detail {

// Climbs the parent links and does not follow owners. Null when the handle, or a parent on the way
// up, is dead.
HWND TopLevelOf(HWND hwnd) {
  Window* w = Find(hwnd);
  while (w != nullptr && w->parent != nullptr) {
    hwnd = w->parent;
    w = Find(hwnd);
  }
  return w != nullptr ? hwnd : nullptr;
}

// Answers the live list, ordered from the bottom of the Z order to the top, so a caller can edit
// it in place.
std::vector<HWND>& SiblingList(const Window& w) {
  if (w.parent != nullptr) {
    if (Window* p = Find(w.parent)) return p->children;
  }
  return St().topLevels;
}

// A hidden parent hides its children without touching their own WS_VISIBLE bits, so each ancestor
// has to be asked.
bool IsShownOnScreen(const Window& w) {
  const Window* cur = &w;
  while (cur != nullptr) {
    if ((cur->style & WS_VISIBLE) == 0) return false;
    if (cur->parent == nullptr) return true;
    cur = Find(cur->parent);
  }
  return false;
}

// A child's rect counts from its parent's client area, so this and ClientOriginOnScreen call each
// other up to the top-level window. A child at 10, 20 whose parent's client area starts at 104,
// 122 lies at 114, 142.
POINT WindowOriginOnScreen(const Window& w) {
  POINT p{w.rect.left, w.rect.top};
  if (w.parent != nullptr) {
    if (Window* parent = Find(w.parent)) {
      POINT o = ClientOriginOnScreen(*parent);
      p.x += o.x;
      p.y += o.y;
    }
  }
  return p;
}

POINT ClientOriginOnScreen(const Window& w) {
  POINT p = WindowOriginOnScreen(w);
  RECT in = NonClientInsets(w);
  return POINT{p.x + in.left, p.y + in.top};
}

// Counts from the outer corner of the top-level window, frame included, so that window itself is
// at 0, 0.
POINT WindowOriginInSurface(const Window& w) {
  Window* top = Find(TopLevelOf(w.handle));
  POINT p = WindowOriginOnScreen(w);
  if (top == nullptr) return p;
  return POINT{p.x - top->rect.left, p.y - top->rect.top};
}

namespace {
RECT ScreenRect(const Window& w, bool clientOnly) {
  POINT o = clientOnly ? ClientOriginOnScreen(w) : WindowOriginOnScreen(w);
  RECT r;
  if (clientOnly) {
    GetClientRect(w.handle, &r);
  } else {
    r = RECT{0, 0, w.rect.right - w.rect.left, w.rect.bottom - w.rect.top};
  }
  OffsetRect(&r, o.x, o.y);
  return r;
}

void CutVisibleWindows(Region& region, const std::vector<HWND>& windows, size_t from) {
  for (size_t i = from; i < windows.size(); ++i) {
    Window* s = Find(windows[i]);
    if (s != nullptr && (s->style & WS_VISIBLE)) region.Subtract(ScreenRect(*s, false));
  }
}
}  // namespace

// Starts with the window's own rectangle and, on each level up, keeps what lies in the parent's
// client area and cuts out higher visible siblings. The result is in surface coordinates. Other
// top-level windows are not cut out, and whether the window is shown at all is for IsShownOnScreen
// to tell.
Region VisibleRegion(const Window& w, bool clientOnly) {
  Region region(ScreenRect(w, clientOnly));
  if (clientOnly && (w.style & WS_CLIPCHILDREN)) CutVisibleWindows(region, w.children, 0);
  const Window* cur = &w;
  while (cur->parent != nullptr) {
    Window* p = Find(cur->parent);
    if (p == nullptr) return Region();
    region.Intersect(ScreenRect(*p, true));
    // Higher siblings cover this window; lower ones it covers.
    auto it = std::find(p->children.begin(), p->children.end(), cur->handle);
    if (it != p->children.end()) CutVisibleWindows(region, p->children, static_cast<size_t>(it - p->children.begin()) + 1);
    cur = p;
  }
  region.Intersect(ScreenRect(*cur, false));
  region.Offset(-cur->rect.left, -cur->rect.top);
  return region;
}

}  // namespace detail

HWND GetParent(HWND hwnd) {
  Window* w = Find(hwnd);
  if (w == nullptr) return nullptr;
  return w->parent != nullptr ? w->parent : w->owner;
}

HWND SetParent(HWND hwnd, HWND parent) {
  Window* w = Find(hwnd);
  if (w == nullptr || w->parent == nullptr) return nullptr;  // only children change parents here
  Window* p = Find(parent);
  // A window must not move under itself or its own descendant: the parent links would form a ring,
  // and loops that climb them, such as TopLevelOf, would not end.
  if (p == nullptr || parent == hwnd || IsChild(hwnd, parent)) return nullptr;
  HWND old = w->parent;
  bool shown = (w->style & WS_VISIBLE) != 0;
  // Hidden under the old parent and shown under the new one, where it joins on top. Its rect is
  // kept, so it has the same offset in the new parent.
  if (shown) ShowWindow(hwnd, SW_HIDE);
  w = Find(hwnd);
  std::erase(SiblingList(*w), hwnd);
  w->parent = parent;
  Find(parent)->children.push_back(hwnd);
  if (shown) ShowWindow(hwnd, SW_SHOWNA);
  return old;
}

HWND GetAncestor(HWND hwnd, UINT flags) {
  Window* w = Find(hwnd);
  if (w == nullptr) return nullptr;
  switch (flags) {
    case GA_PARENT: return w->parent;
    case GA_ROOT: return TopLevelOf(hwnd);
    // From the top-level window the owner links are followed to their end: a dialog owned by a
    // dialog of the main window gives the main window.
    case GA_ROOTOWNER: {
      HWND h = TopLevelOf(hwnd);
      while (Window* t = Find(h)) {
        if (t->owner == nullptr) break;
        h = t->owner;
      }
      return h;
    }
    default: return nullptr;
  }
}

HWND GetWindow(HWND hwnd, UINT relation) {
  Window* w = Find(hwnd);
  if (w == nullptr) return nullptr;
  if (relation == GW_OWNER) return w->owner;
  if (relation == GW_CHILD) return w->children.empty() ? nullptr : w->children.back();
  auto& list = SiblingList(*w);
  auto it = std::find(list.begin(), list.end(), hwnd);
  if (it == list.end()) return nullptr;
  switch (relation) {
    // First means topmost, which is the back of the list, so next steps towards the front.
    case GW_HWNDFIRST: return list.back();
    case GW_HWNDLAST: return list.front();
    case GW_HWNDNEXT: return it == list.begin() ? nullptr : *(it - 1);  // next lower in the Z order
    case GW_HWNDPREV: return it + 1 == list.end() ? nullptr : *(it + 1);
    default: return nullptr;
  }
}

HWND GetTopWindow(HWND hwnd) {
  if (hwnd == nullptr) return St().topLevels.empty() ? nullptr : St().topLevels.back();
  return GetWindow(hwnd, GW_CHILD);
}

// A window is not its own child, and owned windows do not count.
BOOL IsChild(HWND parent, HWND hwnd) {
  Window* w = Find(hwnd);
  while (w != nullptr && w->parent != nullptr) {
    if (w->parent == parent) return TRUE;
    w = Find(w->parent);
  }
  return FALSE;
}

namespace {
// Lists the topmost child first and each window ahead of its descendants: with children 1 and 2,
// where 2 is on top and holds 3, the order is 2, 3, 1.
void CollectDescendants(HWND hwnd, std::vector<HWND>& out) {
  Window* w = Find(hwnd);
  if (w == nullptr) return;
  for (auto it = w->children.rbegin(); it != w->children.rend(); ++it) {
    out.push_back(*it);
    CollectDescendants(*it, out);
  }
}
}  // namespace

BOOL EnumChildWindows(HWND parent, WNDENUMPROC fn, LPARAM l) {
  if (fn == nullptr) return FALSE;
  std::vector<HWND> all;
  CollectDescendants(parent, all);
  // The list was complete before the first call, so fn may change the tree; windows it creates are
  // not visited.
  for (HWND h : all) {
    if (Find(h) == nullptr) continue;  // destroyed by an earlier call
    if (!fn(h, l)) return FALSE;
  }
  return TRUE;
}

BOOL BringWindowToTop(HWND hwnd) {
  // The flags make SetWindowPos ignore the zero position and size, so only the Z order changes.
  return SetWindowPos(hwnd, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
}

}  // namespace pw
