// Window geometry: the non-client model, rectangles and coordinate
// conversions, moving and sizing, showing, enabling, and finding the window
// under a point.
#include <algorithm>

#include "platform/core/message.h"
#include "platform/core/paint.h"
#include "platform/core/state.h"
#include "platform/core/window.h"

namespace pw {

using namespace detail;

namespace {
// Fixed pixel sizes. Insets adds them up for the client area and FrameOf places the caption and
// menu bar with the same ones, so a change here moves both together.
constexpr int kCaption = 18;
constexpr int kBorder = 1;
constexpr int kDialogFrame = 3;
constexpr int kSizingFrame = 4;
constexpr int kClientEdge = 2;
constexpr int kStaticEdge = 1;
constexpr int kMenuBar = 19;
constexpr int kScrollBar = 16;

// The thickness of the frame the layer draws itself (border, dialog frame
// or sizing frame), without the edges inside it.
int FrameThickness(DWORD style, DWORD exStyle) {
  // The widest frame is tested first because the styles overlap: a captioned sizing window also
  // carries WS_DLGFRAME and WS_BORDER, and must get 4, not 3 or 1.
  if (style & WS_THICKFRAME) return kSizingFrame;
  if ((style & WS_DLGFRAME) || (exStyle & WS_EX_DLGMODALFRAME)) return kDialogFrame;
  if (style & WS_BORDER) return kBorder;
  return 0;
}

// The two edges add up: a window with both has 2 + 1 = 3 pixels on each side.
int EdgeThickness(DWORD exStyle) {
  return ((exStyle & WS_EX_CLIENTEDGE) ? kClientEdge : 0) + ((exStyle & WS_EX_STATICEDGE) ? kStaticEdge : 0);
}

// managed: the sides of a window manager's frame, which stands in for the
// layer's frame and caption; the menu bar, edges and scroll bars stay the
// layer's, inside it.
RECT Insets(DWORD style, DWORD exStyle, bool menu, const RECT* managed) {
  int edge = EdgeThickness(exStyle);
  RECT in;
  // Managed sides already include the manager's caption, so no kCaption is added on this branch.
  if (managed != nullptr) {
    in = RECT{managed->left + edge, managed->top + edge, managed->right + edge, managed->bottom + edge};
  } else {
    int frame = FrameThickness(style, exStyle) + edge;
    in = RECT{frame, frame, frame, frame};
    // WS_CAPTION is two bits, WS_BORDER and WS_DLGFRAME, so both must be set; a plain nonzero test
    // would give a caption to a window that just has a border. With WS_CAPTION and WS_THICKFRAME
    // the top inset is 4 + 18 = 22, and 41 with a menu bar.
    if ((style & WS_CAPTION) == WS_CAPTION) in.top += kCaption;
  }
  if (menu) in.top += kMenuBar;
  if (style & WS_VSCROLL) in.right += kScrollBar;
  if (style & WS_HSCROLL) in.bottom += kScrollBar;
  return in;
}

// A top-level window's frame when a window manager draws it.
bool ManagedSides(HWND handle, DWORD style, DWORD exStyle, bool topLevel, RECT* sides) {
  // Writes `sides` only through the backend, so callers must not read it when this returns false.
  return topLevel && St().backend != nullptr && St().backend->ManagedFrame(handle, style, exStyle, sides);
}

bool IsTopLevel(const Window& w) { return w.parent == nullptr && (w.style & WS_CHILD) == 0; }
// A nonzero id means a menu bar on a top-level window; on a child it is just the child's
// identifier, so it is ignored there.
bool HasMenuBar(const Window& w) { return IsTopLevel(w) && w.id != 0; }

// Moves and sizes a window to `r` (parent client or screen coordinates),
// repainting what it uncovers and what it now shows, and tells it.
void Place(HWND hwnd, RECT r, bool redraw, WPARAM sizeKind) {
  Window* w = Find(hwnd);
  if (w == nullptr) return;
  // An inverted rectangle collapses to zero width or height at its left or top edge, so the sizes
  // compared below are not negative.
  if (r.right < r.left) r.right = r.left;
  if (r.bottom < r.top) r.bottom = r.top;
  RECT old = w->rect;
  bool moved = old.left != r.left || old.top != r.top;
  bool sized = (old.right - old.left) != (r.right - r.left) || (old.bottom - old.top) != (r.bottom - r.top);
  // An unchanged rectangle ends here with no repaint and no WM_MOVE or WM_SIZE, even if the caller
  // has just changed the placement.
  if (!moved && !sized) return;
  GeometryChanged();
  bool shown = (w->style & WS_VISIBLE) != 0;
  // The parent repaints the area being left, so this takes the old rectangle, before the new one
  // is stored.
  if (shown && redraw && w->parent != nullptr) InvalidateClient(w->parent, &old, true, true);
  w->rect = r;
  if (w->parent == nullptr) {
    // The surface has to fit the new size before the window is placed on screen. A pure move keeps
    // the surface as it is.
    if (sized) EnsureSurface(*w);
    PlaceTopLevel(*w);
  }
  // A top-level window that merely moves keeps its drawn contents, while a child draws at a new
  // spot in its parent and needs repainting even when its size is the same.
  if (shown && redraw && (sized || w->parent != nullptr)) {
    InvalidateWhole(hwnd);
  }
  if (moved) {
    // WM_MOVE carries the corner of the client area, not of the frame: in screen coordinates for a
    // window without a parent, otherwise in the parent's client coordinates.
    POINT origin{0, 0};
    ClientToScreen(hwnd, &origin);
    if (w->parent != nullptr) ScreenToClient(w->parent, &origin);
    Send(hwnd, WM_MOVE, 0, MAKELPARAM(origin.x, origin.y));
  }
  // The WM_MOVE handler may have destroyed the window, so it is looked up again and `w` is not
  // used past this point.
  if (sized && Find(hwnd) != nullptr) {
    RECT client;
    GetClientRect(hwnd, &client);
    Send(hwnd, WM_SIZE, sizeKind, MAKELPARAM(client.right, client.bottom));
  }
}

void Restack(HWND hwnd, HWND after) {
  Window* w = Find(hwnd);
  if (w == nullptr) return;
  // Sibling lists run from bottom to top: the last entry is the topmost, which is why painting
  // order and the reverse searches in DeepestAt agree.
  auto& list = SiblingList(*w);
  auto it = std::find(list.begin(), list.end(), hwnd);
  if (it == list.end()) return;
  list.erase(it);
  GeometryChanged();
  if (after == HWND_TOP || after == HWND_TOPMOST || after == HWND_NOTOPMOST) {
    list.push_back(hwnd);
  } else if (after == HWND_BOTTOM) {
    list.insert(list.begin(), hwnd);
  } else {
    // Inserting before `after` puts the window right under it. If `after` is not among the
    // siblings, find gives end() and the window lands on top.
    auto a = std::find(list.begin(), list.end(), after);
    list.insert(a, hwnd);  // just below `after`
  }
  if (w->parent == nullptr) {
    // Owned windows stay above their owner.
    std::vector<HWND> owned;
    // Owned windows are gathered first and moved in a second loop, because erasing from the list
    // while walking it would invalidate the iterator. Gathering in list order keeps their order
    // among themselves. Windows owned by those owned windows are not moved along.
    for (HWND t : list) {
      Window* o = Find(t);
      if (o != nullptr && o->owner == hwnd) owned.push_back(t);
    }
    for (HWND o : owned) {
      std::erase(list, o);
      list.push_back(o);
    }
  }
  if ((w->style & WS_VISIBLE) && w->parent != nullptr) {
    InvalidateWhole(hwnd);
  }
}

RECT MaximizedRect(const Window& w) {
  // A maximised child fills its parent's client area exactly, and is not asked through
  // WM_GETMINMAXINFO.
  if (w.parent != nullptr) {
    RECT r;
    GetClientRect(w.parent, &r);
    return r;
  }
  SIZE screen = St().backend->ScreenSize();
  RECT in = Insets(w.style, w.exStyle, false, nullptr);
  // The frame lies just off the screen, as maximised windows always had it.
  MINMAXINFO mmi{};
  // The side frame serves for the vertical overhang too, since in.top also holds the caption,
  // which must stay visible. With a 1024 x 768 screen and a sizing frame of 4 and no scroll bars,
  // the size is 1032 x 776 at (-4, -4), which ends at (1028, 772).
  mmi.ptMaxSize = POINT{screen.cx + in.left + in.right, screen.cy + in.left + in.right};
  mmi.ptMaxPosition = POINT{-in.left, -in.left};
  mmi.ptMaxTrackSize = mmi.ptMaxSize;
  // The window may change the proposed size and position in its handler; the result is read back
  // from the same structure. ptMaxTrackSize is offered but not read back.
  Send(w.handle, WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&mmi));
  return RECT{mmi.ptMaxPosition.x, mmi.ptMaxPosition.y, mmi.ptMaxPosition.x + mmi.ptMaxSize.x,
              mmi.ptMaxPosition.y + mmi.ptMaxSize.y};
}

// Minimising, maximising and restoring a window a window manager frames:
// the manager does it and its changes come back as moves and sizes (the
// layer never sizes the window itself to a strip or to the screen); the
// window hears the kind of size at once.
void ManagedPlacement(HWND hwnd, int command) {
  // Not checked for null: ShowWindow has just looked the window up before calling.
  Window* w = Find(hwnd);
  Placement want;
  WPARAM kind;
  switch (command) {
    case SW_MINIMIZE:
    case SW_SHOWMINIMIZED:
    case SW_SHOWMINNOACTIVE:
      want = Placement::kMinimized;
      kind = SIZE_MINIMIZED;
      break;
    case SW_SHOWMAXIMIZED:
      want = Placement::kMaximized;
      kind = SIZE_MAXIMIZED;
      break;
    case SW_SHOWNORMAL:
    case SW_RESTORE:
      want = Placement::kNormal;
      kind = SIZE_RESTORED;
      break;
    // Commands that only show, such as SW_SHOW or SW_SHOWNA, leave the placement alone.
    default: return;
  }
  if (w->placement == want) return;
  // The rectangle is saved only when leaving the normal state. Going from maximised to minimised
  // keeps the one saved earlier, so the normal rectangle is not overwritten by the maximised one.
  if (w->placement == Placement::kNormal) w->restoreRect = w->rect;
  // Recorded before the request, so that anything asking for the geometry meanwhile, and
  // GetClientRect below, sees the new state.
  w->placement = want;
  St().backend->RequestPlacement(hwnd, want == Placement::kMinimized   ? SW_MINIMIZE
                                       : want == Placement::kMaximized ? SW_SHOWMAXIMIZED
                                                                       : SW_RESTORE);
  // Back from maximised, the manager gives the old rectangle again, with
  // its frame's sides: the layer asks for no rectangle of its own, which it
  // could only size by the sides of the maximised frame.
  if (Find(hwnd) == nullptr) return;
  // For a minimised window GetClientRect gives an empty rectangle, so WM_SIZE then reports 0 x 0.
  RECT client{};
  GetClientRect(hwnd, &client);
  Send(hwnd, WM_SIZE, kind, MAKELPARAM(client.right, client.bottom));
}

}  // namespace

namespace detail {
RECT NonClientInsets(const Window& w) { return FrameOf(w).insets; }

// Works out where the frame parts lie, relative to the window's own top left corner. Its insets
// come from Insets, so they match the client area. An unmanaged window 200 wide with caption,
// sizing frame and menu has frame 4, caption (4, 4, 196, 22) and menu bar (4, 22, 196, 41).
FrameParts FrameOf(const Window& w) {
  FrameParts f;
  RECT sides;
  f.managed = ManagedSides(w.handle, w.style, w.exStyle, IsTopLevel(w), &sides);
  bool menu = HasMenuBar(w);
  f.insets = Insets(w.style, w.exStyle, menu, f.managed ? &sides : nullptr);
  int width = w.rect.right - w.rect.left;
  int top = f.managed ? sides.top : 0;
  // A managed window leaves frame and caption at their defaults, since the manager draws those;
  // just the menu bar is placed, inside the manager's sides.
  if (!f.managed) {
    f.frame = FrameThickness(w.style, w.exStyle);
    top = f.frame;
    if ((w.style & WS_CAPTION) == WS_CAPTION) {
      f.caption = RECT{f.frame, f.frame, width - f.frame, f.frame + kCaption};
      top += kCaption;
    }
  }
  int left = f.managed ? sides.left : f.frame;
  int right = width - (f.managed ? sides.right : f.frame);
  // The menu bar spans the frame's inner width and lies above the edges, which begin below it and
  // surround the client area.
  if (menu) f.menuBar = RECT{left, top, right, top + kMenuBar};
  return f;
}

bool IsManaged(const Window& w) {
  RECT sides;
  return ManagedSides(w.handle, w.style, w.exStyle, IsTopLevel(w), &sides);
}

// Descends from the topmost top-level window under the point to the deepest
// visible, enabled child. A disabled window is passed over as if absent; a
// disabled top-level window swallows the point (*blocked). The topmost is
// the one the screen shows there when the backend knows the stacking (a
// window manager raises and lowers windows without the layer's knowing);
// else the last in the layer's own order. Asking the backend may cost a
// round trip to the server: a caller that already knows (the window a
// pointer motion arrived in) says so.
HWND DeepestAt(POINT screen, bool* blocked, HWND shownTop) {
  if (blocked != nullptr) *blocked = false;
  State& s = St();
  HWND found = nullptr;
  HWND shown = shownTop;
  // A known window skips the backend call. If the backend answers, its answer is final: when it
  // names no visible window of the layer, the search ends with null and does not fall back to the
  // layer's own order.
  if (shown != nullptr || (s.backend != nullptr && s.backend->TopLevelAt(screen, &shown))) {
    Window* w = Find(shown);
    if (w == nullptr || !(w->style & WS_VISIBLE)) return nullptr;
    if (w->style & WS_DISABLED) {
      if (blocked != nullptr) *blocked = true;
      return shown;
    }
    found = shown;
  } else {
    // Walks backwards because the last entry is the topmost.
    for (auto it = s.topLevels.rbegin(); it != s.topLevels.rend(); ++it) {
      Window* w = Find(*it);
      if (w == nullptr || !(w->style & WS_VISIBLE) || !PtInRect(&w->rect, screen)) continue;
      if (w->style & WS_DISABLED) {
        if (blocked != nullptr) *blocked = true;
        return *it;
      }
      found = *it;
      break;
    }
  }
  while (found != nullptr) {
    Window* w = Find(found);
    RECT client;
    GetClientRect(found, &client);
    POINT o = ClientOriginOnScreen(*w);
    OffsetRect(&client, o.x, o.y);
    // A point in the frame, caption or menu bar belongs to this window itself, so the descent
    // stops and no child is tried.
    if (!PtInRect(&client, screen)) break;
    HWND next = nullptr;
    for (auto it = w->children.rbegin(); it != w->children.rend(); ++it) {
      Window* c = Find(*it);
      if (c == nullptr || !(c->style & WS_VISIBLE) || (c->style & WS_DISABLED)) continue;
      // Child rectangles are relative to the parent's client area, so they are shifted by its
      // screen origin before the test.
      RECT r = c->rect;
      OffsetRect(&r, o.x, o.y);
      if (PtInRect(&r, screen)) {
        next = *it;
        break;
      }
    }
    // No child takes the point, so the window reached so far is the answer.
    if (next == nullptr) break;
    found = next;
  }
  return found;
}
}  // namespace detail

BOOL GetWindowRect(HWND hwnd, RECT* out) {
  Window* w = Find(hwnd);
  if (w == nullptr || out == nullptr) return FALSE;
  // The stored rectangle is relative to the parent for a child, so the origin is computed and only
  // the size is taken from it.
  POINT o = WindowOriginOnScreen(*w);
  *out = RECT{o.x, o.y, o.x + (w->rect.right - w->rect.left), o.y + (w->rect.bottom - w->rect.top)};
  return TRUE;
}

BOOL GetClientRect(HWND hwnd, RECT* out) {
  Window* w = Find(hwnd);
  if (w == nullptr || out == nullptr) return FALSE;
  // A minimised window without a parent has no client area, whatever its rectangle says; a
  // minimised child still goes through the calculation below.
  if (w->placement == Placement::kMinimized && w->parent == nullptr) {
    *out = RECT{};
    return TRUE;
  }
  RECT in = NonClientInsets(*w);
  // A window smaller than its own frame gets a zero width or height, not a negative one.
  int width = std::max(0, static_cast<int>(w->rect.right - w->rect.left - in.left - in.right));
  int height = std::max(0, static_cast<int>(w->rect.bottom - w->rect.top - in.top - in.bottom));
  *out = RECT{0, 0, width, height};
  return TRUE;
}

BOOL ClientToScreen(HWND hwnd, POINT* p) {
  Window* w = Find(hwnd);
  if (w == nullptr || p == nullptr) return FALSE;
  POINT o = ClientOriginOnScreen(*w);
  p->x += o.x;
  p->y += o.y;
  return TRUE;
}

BOOL ScreenToClient(HWND hwnd, POINT* p) {
  Window* w = Find(hwnd);
  if (w == nullptr || p == nullptr) return FALSE;
  POINT o = ClientOriginOnScreen(*w);
  p->x -= o.x;
  p->y -= o.y;
  return TRUE;
}

int MapWindowPoints(HWND from, HWND to, POINT* points, UINT count) {
  POINT a{0, 0};
  POINT b{0, 0};
  // A null window stands for the screen, whose origin stays (0, 0); a handle that is not null but
  // unknown fails with 0.
  if (from != nullptr && !ClientToScreen(from, &a)) return 0;
  if (to != nullptr && !ClientToScreen(to, &b)) return 0;
  // One offset serves for the points of the whole array. With client origins at (100, 50) and (30,
  // 20), each point moves by (70, 30).
  int dx = a.x - b.x;
  int dy = a.y - b.y;
  for (UINT i = 0; i < count; ++i) {
    points[i].x += dx;
    points[i].y += dy;
  }
  // Packs the offset as the result, so two windows with the same origin also give 0, just like a
  // failure.
  return MAKELPARAM(dx, dy);
}

BOOL AdjustWindowRectEx(RECT* rect, DWORD style, BOOL menu, DWORD exStyle) {
  if (rect == nullptr) return FALSE;
  RECT sides;
  // There is no window yet, so the handle is null and top-level is judged by WS_CHILD alone.
  bool managed = ManagedSides(nullptr, style, exStyle, (style & WS_CHILD) == 0, &sides);
  RECT in = Insets(style, exStyle, menu != 0, managed ? &sides : nullptr);
  // Grows a client rectangle to the window around it, the reverse of GetClientRect. With caption
  // and sizing frame, (0, 0, 200, 100) becomes (-4, -22, 204, 104).
  rect->left -= in.left;
  rect->top -= in.top;
  rect->right += in.right;
  rect->bottom += in.bottom;
  return TRUE;
}

BOOL MoveWindow(HWND hwnd, int x, int y, int width, int height, BOOL repaint) {
  // The null passed as `after` has no effect, since SWP_NOZORDER skips the restacking.
  return SetWindowPos(hwnd, nullptr, x, y, width, height,
                      SWP_NOZORDER | SWP_NOACTIVATE | (repaint ? 0 : SWP_NOREDRAW));
}

// Applies its steps in a fixed order: geometry, stacking, showing or hiding, then activation.
// Several of them send messages whose handlers may destroy the window, hence the fresh Find before
// each step; the result is FALSE when the window did not survive.
BOOL SetWindowPos(HWND hwnd, HWND after, int x, int y, int width, int height, UINT flags) {
  Window* w = Find(hwnd);
  if (w == nullptr) return FALSE;
  RECT r = w->rect;
  // Shifts the whole rectangle, so the old size is kept when SWP_NOSIZE is set.
  if (!(flags & SWP_NOMOVE)) OffsetRect(&r, x - r.left, y - r.top);
  if (!(flags & SWP_NOSIZE)) {
    r.right = r.left + std::max(0, width);
    r.bottom = r.top + std::max(0, height);
  }
  // The frame must be redrawn even if position and size stay the same, a case in which Place
  // returns without repainting.
  if (flags & SWP_FRAMECHANGED) {
    InvalidateWhole(hwnd);
  }
  WPARAM kind = w->placement == Placement::kMaximized ? SIZE_MAXIMIZED : SIZE_RESTORED;
  Place(hwnd, r, !(flags & SWP_NOREDRAW), kind);
  if (!(flags & SWP_NOZORDER) && Find(hwnd) != nullptr) Restack(hwnd, after);
  if ((flags & SWP_SHOWWINDOW) && Find(hwnd) != nullptr) ShowWindow(hwnd, (flags & SWP_NOACTIVATE) ? SW_SHOWNA : SW_SHOW);
  if ((flags & SWP_HIDEWINDOW) && Find(hwnd) != nullptr) ShowWindow(hwnd, SW_HIDE);
  // Comes after showing because only a visible window is activated; windows with a parent are left
  // out.
  if (!(flags & SWP_NOACTIVATE) && Find(hwnd) != nullptr && Find(hwnd)->parent == nullptr &&
      (Find(hwnd)->style & WS_VISIBLE)) {
    SetActiveWindow(hwnd);
  }
  return Find(hwnd) != nullptr ? TRUE : FALSE;
}

HWND WindowFromPoint(POINT screen) {
  bool blocked = false;
  HWND h = DeepestAt(screen, &blocked);
  // Over a disabled top-level window the answer is null, though DeepestAt returns that window.
  return blocked ? nullptr : h;
}

HWND ChildWindowFromPoint(HWND parent, POINT client) {
  Window* p = Find(parent);
  if (p == nullptr) return nullptr;
  RECT cr;
  GetClientRect(parent, &cr);
  if (!PtInRect(&cr, client)) return nullptr;
  // Looks one level down only, and unlike DeepestAt also finds hidden and disabled children. The
  // point is in the parent's client coordinates, as are the child rectangles, so nothing is
  // converted.
  for (auto it = p->children.rbegin(); it != p->children.rend(); ++it) {
    Window* c = Find(*it);
    if (c != nullptr && PtInRect(&c->rect, client)) return *it;
  }
  return parent;
}

// Returns whether the window was visible before, not whether the call worked. Placement changes
// come first, then showing, then activation, and the window is looked up again after each step
// that can run its handlers.
BOOL ShowWindow(HWND hwnd, int command) {
  Window* w = Find(hwnd);
  if (w == nullptr) return FALSE;
  bool wasVisible = (w->style & WS_VISIBLE) != 0;
  bool topLevel = w->parent == nullptr;
  if (command == SW_SHOWDEFAULT) command = SW_SHOWNORMAL;

  if (command == SW_HIDE) {
    if (!wasVisible) return FALSE;
    // Sent while the window still counts as visible; the style bit is cleared afterwards, and only
    // then is the parent's area repainted without it.
    Send(hwnd, WM_SHOWWINDOW, FALSE, 0);
    w = Find(hwnd);
    if (w == nullptr) return TRUE;
    w->style &= ~WS_VISIBLE;
    GeometryChanged();
    if (topLevel) {
      PlaceTopLevel(*w);
    } else {
      RECT r = w->rect;
      InvalidateClient(w->parent, &r, true, true);
    }
    WindowGoing(hwnd);
    return TRUE;
  }

  // SW_SHOWMINIMIZED does activate, while SW_MINIMIZE and SW_SHOWMINNOACTIVE do not. Children are
  // not activated here.
  bool activate = topLevel && command != SW_SHOWNA && command != SW_SHOWNOACTIVATE &&
                  command != SW_SHOWMINNOACTIVE && command != SW_MINIMIZE;
  if (IsManaged(*w)) {
    ManagedPlacement(hwnd, command);
    w = Find(hwnd);
    if (w == nullptr) return wasVisible;
    command = -1;  // done: only showing and activation remain
  }
  switch (command) {
    case SW_MINIMIZE:
    case SW_SHOWMINIMIZED:
    case SW_SHOWMINNOACTIVE:
      if (w->placement != Placement::kMinimized) {
        // Saved only from the normal state, so minimising a maximised window keeps its earlier
        // normal rectangle.
        if (w->placement == Placement::kNormal) w->restoreRect = w->rect;
        // Set before Place, because the WM_SIZE sent from there measures the client area, which
        // depends on the placement.
        w->placement = Placement::kMinimized;
        RECT in = NonClientInsets(*w);
        // A strip 160 wide and just as high as its frame parts, so no client height remains: 22 +
        // 4 = 26 with caption and sizing frame. A child gets 18 + 6 = 24 instead.
        RECT r{w->rect.left, w->rect.top, w->rect.left + 160, w->rect.top + in.top + in.bottom};
        if (!topLevel) r = RECT{w->rect.left, w->rect.top, w->rect.left + 160, w->rect.top + kCaption + 6};
        Place(hwnd, r, true, SIZE_MINIMIZED);
      }
      break;
    case SW_SHOWMAXIMIZED:
      if (w->placement != Placement::kMaximized) {
        if (w->placement == Placement::kNormal) w->restoreRect = w->rect;
        w->placement = Placement::kMaximized;
        Place(hwnd, MaximizedRect(*w), true, SIZE_MAXIMIZED);
      }
      break;
    case SW_SHOWNORMAL:
    case SW_RESTORE:
      if (w->placement != Placement::kNormal) {
        // Has to change before Place: while still marked minimised, a top-level window would
        // report an empty client area in its WM_SIZE.
        w->placement = Placement::kNormal;
        Place(hwnd, w->restoreRect, true, SIZE_RESTORED);
      }
      break;
    default: break;
  }
  w = Find(hwnd);
  if (w == nullptr) return wasVisible;
  if (!wasVisible) {
    // Sent before the style bit is set, mirroring the hiding path. Place does not invalidate a
    // hidden window, so the whole window is invalidated here once it is visible.
    Send(hwnd, WM_SHOWWINDOW, TRUE, 0);
    w = Find(hwnd);
    if (w == nullptr) return FALSE;
    w->style |= WS_VISIBLE;
    if (topLevel) PlaceTopLevel(*w);
    InvalidateWhole(hwnd);
  }
  if (activate && Find(hwnd) != nullptr) SetActiveWindow(hwnd);
  return wasVisible;
}

BOOL IsWindowVisible(HWND hwnd) {
  Window* w = Find(hwnd);
  // Asks IsShownOnScreen instead of testing just this window's own WS_VISIBLE bit.
  return w != nullptr && IsShownOnScreen(*w) ? TRUE : FALSE;
}

BOOL IsIconic(HWND hwnd) {
  Window* w = Find(hwnd);
  return w != nullptr && w->placement == Placement::kMinimized ? TRUE : FALSE;
}

BOOL IsZoomed(HWND hwnd) {
  Window* w = Find(hwnd);
  return w != nullptr && w->placement == Placement::kMaximized ? TRUE : FALSE;
}

BOOL GetWindowPlacement(HWND hwnd, WINDOWPLACEMENT* out) {
  Window* w = Find(hwnd);
  if (w == nullptr || out == nullptr) return FALSE;
  *out = WINDOWPLACEMENT{};
  out->showCmd = w->placement == Placement::kMaximized   ? SW_SHOWMAXIMIZED
                 : w->placement == Placement::kMinimized ? SW_SHOWMINIMIZED
                                                         : SW_SHOWNORMAL;
  // While minimised or maximised the window's current rectangle is not the normal one, so the
  // saved one is reported.
  out->rcNormalPosition = w->placement == Placement::kNormal ? w->rect : w->restoreRect;
  return TRUE;
}

BOOL EnableWindow(HWND hwnd, BOOL enable) {
  Window* w = Find(hwnd);
  if (w == nullptr) return FALSE;
  bool wasDisabled = (w->style & WS_DISABLED) != 0;
  // Nothing to do when the state already matches: enabling an enabled window compares false with
  // false and returns without WM_ENABLE. The result is the former disabled state, not success.
  if (wasDisabled == !enable) return wasDisabled;
  if (enable) {
    w->style &= ~WS_DISABLED;
  } else {
    // The style changes before focus and capture are given up, so handlers run by those calls
    // already see the window disabled.
    w->style |= WS_DISABLED;
    State& s = St();
    // Focus and capture are also taken from descendants, which could otherwise go on receiving
    // input inside a disabled window.
    if (s.focus == hwnd || IsChild(hwnd, s.focus)) SetFocus(nullptr);
    if (s.capture == hwnd || IsChild(hwnd, s.capture)) ReleaseCapture();
  }
  Send(hwnd, WM_ENABLE, enable ? TRUE : FALSE, 0);
  return wasDisabled;
}

BOOL IsWindowEnabled(HWND hwnd) {
  Window* w = Find(hwnd);
  return w != nullptr && !(w->style & WS_DISABLED) ? TRUE : FALSE;
}

}  // namespace pw
