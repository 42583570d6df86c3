// Update rectangles, WM_PAINT, device contexts over the top-level surfaces,
// solid brushes.
#include "platform/core/paint.h"

#include <algorithm>

#include "platform/core/dc.h"
#include "platform/core/gdi_objects.h"
#include "platform/core/message.h"
#include "platform/core/window.h"

namespace pw {

using namespace detail;

namespace {
// The top byte sets it apart from every live brush, since CreateSolidBrush keeps only the low 24
// bits of a colour.
constexpr COLORREF kDeletedBrush = 0xFF000000;
// A brush handle's number tells its kind: system colour index plus one, then stock brushes from
// here, then solid slots from 0x10000. BrushColor relies on the ranges staying apart.
constexpr std::uintptr_t kStockBrushBase = 0x8000;
constexpr std::uintptr_t kSolidBrushBase = 0x10000;

// A surface pixel has red in the highest of its three colour bytes, a COLORREF in the lowest:
// RGB(255, 128, 0) is 0x0080FF as a COLORREF and 0xFF8000 as a pixel.
std::uint32_t Pixel(COLORREF c) {
  return (static_cast<std::uint32_t>(GetRValue(c)) << 16) | (static_cast<std::uint32_t>(GetGValue(c)) << 8) |
         GetBValue(c);
}
COLORREF FromPixel(std::uint32_t p) { return RGB((p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF); }

// Past this long without a break drawing is presented all the same, so
// that what a long piece of work draws as it goes still shows.
constexpr std::int64_t kPresentWithin = 40;
// Past this many separate rectangles a window presents the one around them.
constexpr size_t kMostUnpresented = 16;

// Edges that only touch count, so {0,0,10,10} and {10,0,20,10} meet and AddUnpresented makes them
// {0,0,20,10}.
bool Meet(const RECT& a, const RECT& b) {
  return a.left <= b.right && b.left <= a.right && a.top <= b.bottom && b.top <= a.bottom;
}

// Adds a changed rectangle; rectangles that overlap or touch become the one
// around them, so that a region drawn over again in a round goes out once.
void AddUnpresented(std::vector<RECT>& list, RECT r) {
  for (size_t i = 0; i < list.size();) {
    if (!Meet(list[i], r)) {
      ++i;
      continue;
    }
    UnionRect(&r, &r, &list[i]);
    list.erase(list.begin() + static_cast<std::ptrdiff_t>(i));
    // The grown rectangle may now meet one already passed, so the search starts over; it ends with
    // no two in the list meeting.
    i = 0;
  }
  list.push_back(r);
  if (list.size() <= kMostUnpresented) return;
  RECT all = list.front();
  for (const RECT& each : list) UnionRect(&all, &all, &each);
  list.assign(1, all);
}

// A window comes before its children; a hidden one is left out with everything below it.
void PaintOrder(HWND hwnd, std::vector<HWND>& out) {
  Window* w = Find(hwnd);
  if (w == nullptr || !(w->style & WS_VISIBLE)) return;
  out.push_back(hwnd);
  for (HWND c : w->children) PaintOrder(c, out);
}
}  // namespace

namespace detail {

void InvalidateClient(HWND hwnd, const RECT* rect, bool erase, bool withChildren) {
  Window* w = Find(hwnd);
  if (w == nullptr || !IsShownOnScreen(*w)) return;
  RECT client;
  GetClientRect(hwnd, &client);
  RECT r = client;
  if (rect != nullptr && !IntersectRect(&r, rect, &client)) return;
  if (IsRectEmpty(&r)) return;
  // One rectangle holds all that is pending: {0,0,10,10} and {90,90,100,100} together become
  // {0,0,100,100}.
  if (w->hasUpdate) {
    UnionRect(&w->update, &w->update, &r);
  } else {
    w->update = r;
    w->hasUpdate = true;
  }
  // Once asked for, erasing stays due; a later call with no erase does not cancel it.
  w->erase = w->erase || erase;
  // Changes even when the rectangle does not grow; DispatchMessageW compares it to see whether a
  // window was invalidated while painting.
  w->updateStamp = ++St().updateStamp;
  if (!withChildren || (w->style & WS_CLIPCHILDREN)) return;
  // A parent that paints over its children has them paint again afterwards.
  std::vector<HWND> kids = w->children;
  for (HWND c : kids) {
    Window* cw = Find(c);
    if (cw == nullptr || !(cw->style & WS_VISIBLE)) continue;
    RECT hit;
    if (!IntersectRect(&hit, &r, &cw->rect)) continue;
    InvalidateFrame(c);
    RECT in = NonClientInsets(*cw);
    // From the parent's client coordinates to the child's, past its frame: with the child at 100
    // and a left inset of 2, 110 becomes 8.
    OffsetRect(&hit, -cw->rect.left - in.left, -cw->rect.top - in.top);
    InvalidateClient(c, &hit, erase, true);
  }
}

void InvalidateWhole(HWND hwnd) {
  GeometryChanged();
  Window* w = Find(hwnd);
  if (w == nullptr || !IsShownOnScreen(*w)) return;
  InvalidateFrame(hwnd);
  InvalidateClient(hwnd, nullptr, true, true);
  // A window that clips its children leaves them out of the line above;
  // newly shown, moved or sized, they have to paint all the same.
  w = Find(hwnd);
  if (w == nullptr || !(w->style & WS_CLIPCHILDREN)) return;
  std::vector<HWND> kids = w->children;
  for (HWND c : kids) InvalidateWhole(c);
}

void InvalidateFrame(HWND hwnd) {
  Window* w = Find(hwnd);
  if (w == nullptr || !IsShownOnScreen(*w)) return;
  RECT in = NonClientInsets(*w);
  if (in.left == 0 && in.top == 0 && in.right == 0 && in.bottom == 0) return;
  w->frameDirty = true;
}

void EnsureSurface(Window& top) {
  int width = top.rect.right - top.rect.left;
  int height = top.rect.bottom - top.rect.top;
  if (!top.surface) top.surface = std::make_unique<Surface>();
  if (top.surface->width != width || top.surface->height != height) {
    top.surface->Resize(width, height, Pixel(GetSysColor(COLOR_WINDOW)));
  }
}

void PlaceTopLevel(Window& top) {
  St().backend->PlaceSurface(top.handle, top.rect, (top.style & WS_VISIBLE) != 0);
}

bool NextPaintWindow(HWND filter, HWND* out) {
  std::vector<HWND> order;
  for (HWND t : St().topLevels) PaintOrder(t, order);
  for (HWND h : order) {
    Window* w = Find(h);
    // A dirty frame alone is enough to be picked. The filter means that window only, not its
    // children.
    if ((w->hasUpdate || w->frameDirty) && (filter == nullptr || filter == h)) {
      *out = h;
      return true;
    }
  }
  return false;
}

void ForgetPainting(HWND hwnd) {
  if (Window* w = Find(hwnd)) {
    w->hasUpdate = false;
    w->frameDirty = false;
  }
}

// A context kept while its window moved, was sized, got or lost scroll
// bars or was covered draws where the window is now: its origin and visible
// part are taken again, and a clip the program set moves with the window.
static void Retake(DeviceContext& d, const Window& w) {
  POINT o = WindowOriginInSurface(w);
  if (!d.wholeWindow) {
    RECT in = NonClientInsets(w);
    o.x += in.left;
    o.y += in.top;
  }
  Region visible = VisibleRegion(w, !d.wholeWindow);
  if (d.userClip) {
    // d.origin still holds the old place here and must be set only afterwards: going from (10,10)
    // to (30,10) moves the clip 20 to the right.
    d.clip.Offset(o.x - d.origin.x, o.y - d.origin.y);
    // What the window no longer shows is cut from the program's clip.
    Region hidden(d.clip.Bounds());
    // The clip's bounds less the visible part is what is hidden; taking that from the clip leaves
    // what shows of it. The cut is lasting: the part does not return to the clip when the window
    // is uncovered later.
    for (const RECT& r : visible.Rects()) hidden.Subtract(r);
    for (const RECT& r : hidden.Rects()) d.clip.Subtract(r);
  } else {
    d.clip = visible;
  }
  d.origin = o;
  d.visible = std::move(visible);
  d.top = TopLevelOf(w.handle);
  d.geometry = St().geometryStamp;
}

DeviceContext* FindDc(HDC dc, Surface** surface) {
  for (auto& d : St().dcs) {
    if (d->handle != dc) continue;
    if (d->memory) {
      Surface* bits = BitmapSurface(d->bitmap, nullptr);
      if (bits == nullptr) return nullptr;
      if (surface != nullptr) *surface = bits;
      return d.get();
    }
    Window* w = Find(d->hwnd);
    if (w == nullptr) return nullptr;
    // Contexts are brought up to date only here, on use. One limited by BeginPaint is left alone
    // and keeps the origin and visible part it was opened with.
    if (d->geometry != St().geometryStamp && !d->limited) Retake(*d, *w);
    Window* top = Find(d->top);
    if (top == nullptr || !top->surface) return nullptr;
    if (surface != nullptr) *surface = top->surface.get();
    return d.get();
  }
  return nullptr;
}

// `limit` is in surface coordinates and only its bounds count. The clip starts as the visible
// part, so drawing stays out of what VisibleRegion leaves out.
HDC OpenDc(HWND hwnd, bool wholeWindow, const Region* limit) {
  Window* w = Find(hwnd);
  if (w == nullptr) return nullptr;
  auto dc = std::make_unique<DeviceContext>();
  dc->hwnd = hwnd;
  dc->top = TopLevelOf(hwnd);
  dc->wholeWindow = wholeWindow;
  POINT o = WindowOriginInSurface(*w);
  if (!wholeWindow) {
    RECT in = NonClientInsets(*w);
    o.x += in.left;
    o.y += in.top;
  }
  dc->origin = o;
  dc->visible = VisibleRegion(*w, !wholeWindow);
  if (limit != nullptr) dc->visible.Intersect(limit->Bounds());
  dc->clip = dc->visible;
  dc->geometry = St().geometryStamp;
  dc->limited = limit != nullptr;
  InitDrawingState(*dc);
  return AddDc(std::move(dc));
}

HDC AddDc(std::unique_ptr<DeviceContext> dc) {
  State& s = St();
  // The number counts up, so a closed handle is not given out again; the contexts are held by
  // pointer, so what FindDc returned stays valid while the list grows.
  dc->handle = reinterpret_cast<HDC>(static_cast<std::uintptr_t>(s.nextDc++));
  HDC h = dc->handle;
  s.dcs.push_back(std::move(dc));
  return h;
}

void CloseDc(HDC dc) {
  State& s = St();
  for (auto it = s.dcs.begin(); it != s.dcs.end(); ++it) {
    if ((*it)->handle != dc) continue;
    Surface* surface = nullptr;
    Window* top = nullptr;
    // FindDc checks that the window and its surface are still there and brings `top` up to date
    // before the drawn area is noted on it.
    if (!(*it)->memory && FindDc(dc, &surface) != nullptr && !IsRectEmpty(&(*it)->dirty) &&
        (top = Find((*it)->top)) != nullptr) {
      AddUnpresented(top->unpresented, (*it)->dirty);
      // Only the first drawing sets the time. Later ones would otherwise put presenting off for as
      // long as the drawing goes on.
      if (s.unpresentedSince < 0) s.unpresentedSince = Now();
    }
    s.dcs.erase(it);
    PresentDrawnAfterWhile();
    return;
  }
}

void PresentDrawnAfterWhile() {
  State& s = St();
  // A negative time means that nothing waits. What was drawn at 1000 is held at 1039 and presented
  // at 1040.
  if (s.unpresentedSince >= 0 && Now() - s.unpresentedSince >= kPresentWithin) PresentDrawn();
}

void PresentDrawn() {
  State& s = St();
  if (s.unpresentedSince < 0) return;
  s.unpresentedSince = -1;
  for (HWND h : std::vector<HWND>(s.topLevels)) {
    Window* w = Find(h);
    if (w == nullptr || w->unpresented.empty()) continue;
    std::vector<RECT> rects;
    rects.swap(w->unpresented);
    if (!w->surface) continue;
    for (const RECT& r : rects) s.backend->Present(h, *w->surface, r);
  }
}

void FillSurface(DeviceContext& dc, Surface& s, const RECT& logical, COLORREF color) {
  RECT r = logical;
  OffsetRect(&r, dc.origin.x, dc.origin.y);
  RECT bounds{0, 0, s.width, s.height};
  std::uint32_t px = Pixel(color);
  for (const RECT& c : dc.clip.Rects()) {
    RECT part;
    // The surface bounds guard the pixel writes below: a left edge of -5 would land before the
    // start of the row.
    if (!IntersectRect(&part, &r, &c) || !IntersectRect(&part, &part, &bounds)) continue;
    for (int y = part.top; y < part.bottom; ++y) {
      FillPixels(s.pixels.data() + static_cast<std::ptrdiff_t>(y) * s.width + part.left, part.right - part.left, px);
    }
    // In surface coordinates, one rectangle around everything drawn through this context; CloseDc
    // passes it on to the top-level window.
    UnionRect(&dc.dirty, &dc.dirty, &part);
  }
}

}  // namespace detail

BOOL InvalidateRect(HWND hwnd, const RECT* rect, BOOL erase) {
  if (Find(hwnd) == nullptr) return FALSE;
  InvalidateClient(hwnd, rect, erase != 0, true);
  return TRUE;
}

BOOL ValidateRect(HWND hwnd, const RECT* rect) {
  Window* w = Find(hwnd);
  if (w == nullptr) return FALSE;
  if (rect == nullptr) {
    w->hasUpdate = false;
    w->erase = false;
    return TRUE;
  }
  // A rectangle covering the update rectangle's full width or height trims it.
  if (!w->hasUpdate) return TRUE;
  RECT& u = w->update;
  // With the update rectangle {0,0,100,100}, validating {0,0,100,40} leaves {0,40,100,100};
  // {0,30,100,60} would leave a hole, which one rectangle cannot express, so nothing is trimmed.
  if (rect->left <= u.left && rect->right >= u.right) {
    if (rect->top <= u.top && rect->bottom > u.top) u.top = std::min(u.bottom, rect->bottom);
    if (rect->bottom >= u.bottom && rect->top < u.bottom) u.bottom = std::max(u.top, rect->top);
  }
  if (rect->top <= u.top && rect->bottom >= u.bottom) {
    if (rect->left <= u.left && rect->right > u.left) u.left = std::min(u.right, rect->right);
    if (rect->right >= u.right && rect->left < u.right) u.right = std::max(u.left, rect->left);
  }
  if (IsRectEmpty(&u)) {
    w->hasUpdate = false;
    w->erase = false;
  }
  return TRUE;
}

BOOL GetUpdateRect(HWND hwnd, RECT* out, BOOL erase) {
  Window* w = Find(hwnd);
  if (w == nullptr) return FALSE;
  if (out != nullptr) *out = w->hasUpdate ? w->update : RECT{};
  // Erases now, through a context not limited to the update rectangle. A nonzero answer clears the
  // flag, so BeginPaint does not erase again; the update rectangle stays pending.
  if (erase && w->hasUpdate && w->erase) {
    HDC dc = GetDC(hwnd);
    if (Send(hwnd, WM_ERASEBKGND, reinterpret_cast<WPARAM>(dc), 0) != 0) {
      if (Window* again = Find(hwnd)) again->erase = false;
    }
    ReleaseDC(hwnd, dc);
  }
  w = Find(hwnd);
  return w != nullptr && w->hasUpdate ? TRUE : FALSE;
}

BOOL UpdateWindow(HWND hwnd) {
  Window* w = Find(hwnd);
  if (w == nullptr) return FALSE;
  std::vector<HWND> order;
  PaintOrder(hwnd, order);
  for (HWND h : order) {
    Window* p = Find(h);
    // Looked up and tested one at a time, as painting a parent may destroy its children or
    // invalidate them; the latter are then painted in this same pass.
    if (p != nullptr && (p->hasUpdate || p->frameDirty) && IsShownOnScreen(*p)) {
      MSG m;
      m.hwnd = h;
      m.message = WM_PAINT;
      DispatchMessageW(&m);
    }
  }
  // Asked for now (a splash before the work it covers, say): shown now.
  PresentDrawn();
  return TRUE;
}

void PaintAllNow() {
  // Bounded: a window whose painting leaves it invalid is not painted for
  // ever.
  MSG m;
  for (int n = 0; n < 1000 && PeekMessageW(&m, nullptr, WM_PAINT, WM_PAINT, PM_REMOVE); ++n) DispatchMessageW(&m);
  PresentDrawn();
  if (St().backend) St().backend->Settle();
}

HDC BeginPaint(HWND hwnd, PAINTSTRUCT* ps) {
  Window* w = Find(hwnd);
  if (w == nullptr || ps == nullptr) return nullptr;
  // The frame is painted first. Its flag is cleared before the message, so a frame made dirty
  // while that is handled is painted later.
  if (w->frameDirty) {
    w->frameDirty = false;
    Send(hwnd, WM_NCPAINT, 1, 0);
    w = Find(hwnd);
    if (w == nullptr) return nullptr;
  }
  RECT update = w->hasUpdate ? w->update : RECT{};
  bool erase = w->erase;
  // Cleared before the children and the erase message, so what the program invalidates from here
  // on counts as new and is painted later.
  w->hasUpdate = false;
  w->erase = false;
  // A window that paints over its children has them paint again after it,
  // frames too: one that painted early (a child's own UpdateWindow) would
  // otherwise lose its scroll bars and borders to its parent's background.
  if (!(w->style & WS_CLIPCHILDREN) && !IsRectEmpty(&update)) {
    std::vector<HWND> kids = w->children;
    for (HWND c : kids) {
      Window* cw = Find(c);
      RECT hit;
      if (cw == nullptr || !(cw->style & WS_VISIBLE) || !IntersectRect(&hit, &update, &cw->rect)) continue;
      InvalidateFrame(c);
      RECT in = NonClientInsets(*cw);
      OffsetRect(&hit, -cw->rect.left - in.left, -cw->rect.top - in.top);
      InvalidateClient(c, &hit, true, true);
    }
    w = Find(hwnd);
    if (w == nullptr) return nullptr;
  }
  // rcPaint stays in client coordinates, but OpenDc takes the limit in those of the surface. With
  // nothing to update the limit is empty and drawing leaves no trace.
  RECT inSurface = update;
  POINT o = WindowOriginInSurface(*w);
  RECT in = NonClientInsets(*w);
  OffsetRect(&inSurface, o.x + in.left, o.y + in.top);
  Region limit(inSurface);
  HDC dc = OpenDc(hwnd, false, &limit);
  ps->hdc = dc;
  ps->rcPaint = update;
  ps->fErase = FALSE;
  if (erase && !IsRectEmpty(&update)) {
    // An answer of 0 means that the background was not erased, and the program learns from fErase
    // that it has to do so.
    ps->fErase = Send(hwnd, WM_ERASEBKGND, reinterpret_cast<WPARAM>(dc), 0) == 0 ? TRUE : FALSE;
  }
  return dc;
}

BOOL EndPaint(HWND, const PAINTSTRUCT* ps) {
  // The window was validated in BeginPaint already; closing the context is what hands the drawing
  // over to be presented.
  if (ps != nullptr && ps->hdc != nullptr) CloseDc(ps->hdc);
  return TRUE;
}

HDC GetDC(HWND hwnd) { return OpenDc(hwnd, false, nullptr); }
HDC GetWindowDC(HWND hwnd) { return OpenDc(hwnd, true, nullptr); }

int ReleaseDC(HWND, HDC dc) {
  CloseDc(dc);
  return 1;
}

HWND WindowFromDC(HDC dc) {
  DeviceContext* d = FindDc(dc, nullptr);
  return d != nullptr ? d->hwnd : nullptr;
}

HBRUSH CreateSolidBrush(COLORREF color) {
  State& s = St();
  // A freed slot is used again first, so the handle of a deleted brush can later stand for a new
  // one.
  if (!s.freeBrushes.empty()) {
    const std::size_t slot = s.freeBrushes.back();
    s.freeBrushes.pop_back();
    s.brushes[slot] = color & 0x00FFFFFF;
    return reinterpret_cast<HBRUSH>(kSolidBrushBase + slot);
  }
  s.brushes.push_back(color & 0x00FFFFFF);
  return reinterpret_cast<HBRUSH>(kSolidBrushBase + s.brushes.size() - 1);
}

HBRUSH GetSysColorBrush(int index) {
  if (index < 0 || index >= kSysColorCount) return nullptr;
  // Plus one keeps colour 0 from being a null handle; BrushColor takes it off again.
  return reinterpret_cast<HBRUSH>(static_cast<std::uintptr_t>(index + 1));
}

HBRUSH GetStockBrush(int which) {
  if (which < WHITE_BRUSH || which > NULL_BRUSH) return nullptr;
  return reinterpret_cast<HBRUSH>(kStockBrushBase + static_cast<std::uintptr_t>(which));
}

BOOL DeleteBrush(HBRUSH brush) {
  auto v = reinterpret_cast<std::uintptr_t>(brush);
  State& s = St();
  if (v < kSolidBrushBase || v - kSolidBrushBase >= s.brushes.size()) return FALSE;
  // A second delete must fail here: the slot would otherwise be free twice and go to two brushes
  // at once.
  if (s.brushes[v - kSolidBrushBase] == kDeletedBrush) return FALSE;
  s.brushes[v - kSolidBrushBase] = kDeletedBrush;
  s.freeBrushes.push_back(v - kSolidBrushBase);
  return TRUE;
}

bool BrushColor(HBRUSH brush, COLORREF* out) {
  auto v = reinterpret_cast<std::uintptr_t>(brush);
  if (v >= 1 && v <= static_cast<std::uintptr_t>(kSysColorCount)) {
    *out = GetSysColor(static_cast<int>(v) - 1);
    return true;
  }
  // NULL_BRUSH is left out and has no colour, so BrushColor answers false and FillRect paints
  // nothing and gives 0.
  if (v >= kStockBrushBase && v < kStockBrushBase + NULL_BRUSH) {
    static constexpr COLORREF kStock[] = {RGB(255, 255, 255), RGB(192, 192, 192), RGB(128, 128, 128),
                                          RGB(64, 64, 64), RGB(0, 0, 0)};
    *out = kStock[v - kStockBrushBase];
    return true;
  }
  State& s = St();
  if (v >= kSolidBrushBase && v - kSolidBrushBase < s.brushes.size() &&
      s.brushes[v - kSolidBrushBase] != kDeletedBrush) {
    *out = s.brushes[v - kSolidBrushBase];
    return true;
  }
  return false;
}

int FillRect(HDC dc, const RECT* rect, HBRUSH brush) {
  Surface* surface = nullptr;
  DeviceContext* d = FindDc(dc, &surface);
  COLORREF color;
  if (d == nullptr || rect == nullptr || !BrushColor(brush, &color)) return 0;
  FillSurface(*d, *surface, *rect, color);
  return 1;
}

COLORREF SetPixel(HDC dc, int x, int y, COLORREF color) {
  Surface* surface = nullptr;
  DeviceContext* d = FindDc(dc, &surface);
  if (d == nullptr) return CLR_INVALID;
  RECT one{x, y, x + 1, y + 1};
  FillSurface(*d, *surface, one, color);
  // Reads back what the surface now holds, which is CLR_INVALID for a point outside the clip.
  return GetPixel(dc, x, y);
}

COLORREF GetPixel(HDC dc, int x, int y) {
  Surface* surface = nullptr;
  DeviceContext* d = FindDc(dc, &surface);
  if (d == nullptr) return CLR_INVALID;
  POINT p{x + d->origin.x, y + d->origin.y};
  for (const RECT& c : d->clip.Rects()) {
    // The point is tested against the surface as well as the clip before its pixel is read.
    if (PtInRect(&c, p) && p.x >= 0 && p.y >= 0 && p.x < surface->width && p.y < surface->height) {
      return FromPixel(surface->At(p.x, p.y));
    }
  }
  return CLR_INVALID;
}

}  // namespace pw
