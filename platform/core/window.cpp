// Window classes, creation and destruction, window longs, properties, text.
#include "platform/core/window.h"

#include <algorithm>
#include <cstring>

#include "platform/core/message.h"
#include "platform/core/paint.h"
#include "platform/core/state.h"

namespace pw {

using namespace detail;

namespace {

// Hands out a plain pointer, which stays good while other classes are registered because each
// record sits behind its own unique_ptr.
WindowClass* FindClass(std::u16string_view name) {
  for (auto& c : St().classes) {
    if (SameNameNoCase(c->name, name)) return c.get();
  }
  return nullptr;
}

// A null name becomes an empty view, which finds no class because registration refuses an empty
// name.
std::u16string_view ViewOf(const char16_t* text) {
  return text == nullptr ? std::u16string_view() : std::u16string_view(text);
}

// Takes ownership of the record and gives it a slot. Freed slots are reused, oldest first, only
// while more than 64 of them wait or the table has reached 0xFFFE entries; otherwise a new slot is
// added, so the index of a dead handle rests for a while. Null means that no slot is left, and the
// record is dropped.
HWND AllocateWindow(std::unique_ptr<Window> w) {
  State& s = St();
  std::uint32_t index;
  if (!s.freeSlots.empty() && (s.slots.size() >= 0xFFFE || s.freeSlots.size() > 64)) {
    index = s.freeSlots.front();
    s.freeSlots.pop_front();
  } else if (s.slots.size() < 0xFFFE) {
    index = static_cast<std::uint32_t>(s.slots.size());
    s.slots.emplace_back();
  } else {
    return nullptr;
  }
  Slot& slot = s.slots[index];
  HWND h = MakeHandle(index, slot.generation);
  w->handle = h;
  slot.window = std::move(w);
  return h;
}

// The low 16 bits of a handle hold the slot index plus one, so a 3 there means slot 2. Raising the
// generation gives the next window in this slot another handle value. Generations run from 1 to
// 0x7FFF and skip 0 when they wrap. The caller passes a live handle.
void FreeWindow(HWND h) {
  State& s = St();
  std::uint32_t index = static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(h) & 0xFFFF) - 1;
  Slot& slot = s.slots[index];
  slot.window.reset();
  slot.generation = (slot.generation + 1) & 0x7FFF;
  if (slot.generation == 0) slot.generation = 1;
  s.freeSlots.push_back(index);
}

// The whole value must fit: index 4 with size 8 needs 12 bytes, so it fails on 8 extra bytes and
// leaves out as it was. memcpy is used because the index need not be aligned. A LONG goes through
// a variable of its own so that its sign carries over to the wider result.
bool ReadExtra(const std::vector<unsigned char>& bytes, int index, size_t size, LONG_PTR* out) {
  if (index < 0 || static_cast<size_t>(index) + size > bytes.size()) return false;
  if (size == sizeof(LONG)) {
    LONG v;
    std::memcpy(&v, bytes.data() + index, size);
    *out = v;
  } else {
    std::memcpy(out, bytes.data() + index, size);
  }
  return true;
}

// Cuts the value down to a LONG when size asks for one, so the bytes behind it keep their
// contents. A value that would not fit entirely writes nothing.
bool WriteExtra(std::vector<unsigned char>& bytes, int index, size_t size, LONG_PTR value) {
  if (index < 0 || static_cast<size_t>(index) + size > bytes.size()) return false;
  if (size == sizeof(LONG)) {
    LONG v = static_cast<LONG>(value);
    std::memcpy(bytes.data() + index, &v, size);
  } else {
    std::memcpy(bytes.data() + index, &value, size);
  }
  return true;
}

// Serves both widths of the window-long calls. An index without a case of its own is an offset
// into the extra bytes; out of range it reads as 0, the same answer a dead window gives.
LONG_PTR GetLong(HWND hwnd, int index, size_t size) {
  Window* w = Find(hwnd);
  if (w == nullptr) return 0;
  switch (index) {
    case GWLP_WNDPROC: return reinterpret_cast<LONG_PTR>(w->proc);
    case GWLP_HINSTANCE: return reinterpret_cast<LONG_PTR>(w->instance);
    case GWLP_HWNDPARENT: return reinterpret_cast<LONG_PTR>(GetParent(hwnd));
    case GWLP_ID: return w->id;
    case GWL_STYLE: return static_cast<LONG>(w->style);
    case GWL_EXSTYLE: return static_cast<LONG>(w->exStyle);
    case GWLP_USERDATA: return w->userData;
    default: {
      LONG_PTR v = 0;
      ReadExtra(w->extra, index, size, &v);
      return v;
    }
  }
}

// Fetches the old value before the switch overwrites it. An answer of 0 can mean a dead window, an
// offset outside the extra bytes, or simply an old value of 0.
LONG_PTR SetLong(HWND hwnd, int index, LONG_PTR value, size_t size) {
  Window* w = Find(hwnd);
  if (w == nullptr) return 0;
  LONG_PTR old = GetLong(hwnd, index, size);
  switch (index) {
    case GWLP_WNDPROC: w->proc = reinterpret_cast<WNDPROC>(value); break;
    case GWLP_HINSTANCE: w->instance = reinterpret_cast<HINSTANCE>(value); break;
    case GWLP_HWNDPARENT:
      // Only a top-level window takes a new owner; a child is left as it is. A handle that is not
      // live clears the owner.
      if (w->parent == nullptr) w->owner = Find(reinterpret_cast<HWND>(value)) ? reinterpret_cast<HWND>(value) : nullptr;
      break;
    case GWLP_ID: w->id = value; break;
    case GWL_STYLE:
      w->style = static_cast<DWORD>(value);
      // Style bits such as WS_VISIBLE decide what VisibleRegion reports, so a new style counts as
      // a change of geometry.
      GeometryChanged();
      break;
    case GWL_EXSTYLE:
      w->exStyle = static_cast<DWORD>(value);
      GeometryChanged();
      break;
    case GWLP_USERDATA: w->userData = value; break;
    default:
      if (!WriteExtra(w->extra, index, size, value)) return 0;
  }
  return old;
}

}  // namespace

// Classes.

ATOM RegisterClassExW(const WNDCLASSEXW* wc) {
  if (wc == nullptr || wc->lpfnWndProc == nullptr || wc->lpszClassName == nullptr || wc->lpszClassName[0] == 0)
    return 0;
  // A name can be registered once for all instances: the instance is stored but not compared.
  if (FindClass(wc->lpszClassName) != nullptr) return 0;
  State& s = St();
  auto c = std::make_unique<WindowClass>();
  c->name = wc->lpszClassName;
  c->atom = s.nextAtom++;
  c->style = wc->style;
  c->proc = wc->lpfnWndProc;
  c->instance = wc->hInstance;
  c->icon = wc->hIcon;
  c->iconSmall = wc->hIconSm;
  c->cursor = wc->hCursor;
  c->background = wc->hbrBackground;
  c->windowExtra = std::max(0, wc->cbWndExtra);
  c->classExtra.assign(static_cast<size_t>(std::max(0, wc->cbClsExtra)), 0);
  // Read before the move on the next line, which leaves c empty.
  ATOM atom = c->atom;
  s.classes.push_back(std::move(c));
  return atom;
}

// The widened names live in locals, which is long enough because RegisterClassExW copies the class
// name. A null class name is passed on as null and refused there.
ATOM RegisterClassExA(const WNDCLASSEXA* wc) {
  if (wc == nullptr) return 0;
  std::u16string name = Widen(wc->lpszClassName);
  std::u16string menu = Widen(wc->lpszMenuName);
  WNDCLASSEXW w;
  w.style = wc->style;
  w.lpfnWndProc = wc->lpfnWndProc;
  w.cbClsExtra = wc->cbClsExtra;
  w.cbWndExtra = wc->cbWndExtra;
  w.hInstance = wc->hInstance;
  w.hIcon = wc->hIcon;
  w.hCursor = wc->hCursor;
  w.hbrBackground = wc->hbrBackground;
  w.lpszMenuName = wc->lpszMenuName ? menu.c_str() : nullptr;
  w.lpszClassName = wc->lpszClassName ? name.c_str() : nullptr;
  w.hIconSm = wc->hIconSm;
  return RegisterClassExW(&w);
}

BOOL UnregisterClassW(const char16_t* name, HINSTANCE) {
  State& s = St();
  for (auto it = s.classes.begin(); it != s.classes.end(); ++it) {
    if (SameNameNoCase((*it)->name, ViewOf(name))) {
      if ((*it)->windowCount > 0) return FALSE;  // windows of the class still live
      // Erasing must wait for a window count of 0, because each window holds a plain pointer to
      // its class.
      s.classes.erase(it);
      return TRUE;
    }
  }
  return FALSE;
}

// The class name handed out points into the class record, so it is good only until the class is
// unregistered. The menu name is null because registration does not keep it.
BOOL GetClassInfoExW(HINSTANCE, const char16_t* name, WNDCLASSEXW* out) {
  WindowClass* c = FindClass(ViewOf(name));
  if (c == nullptr || out == nullptr) return FALSE;
  out->style = c->style;
  out->lpfnWndProc = c->proc;
  out->cbClsExtra = static_cast<int>(c->classExtra.size());
  out->cbWndExtra = c->windowExtra;
  out->hInstance = c->instance;
  out->hIcon = c->icon;
  out->hCursor = c->cursor;
  out->hbrBackground = c->background;
  out->lpszMenuName = nullptr;
  out->lpszClassName = c->name.c_str();
  out->hIconSm = c->iconSmall;
  return TRUE;
}

int GetClassNameW(HWND hwnd, char16_t* buffer, int size) {
  Window* w = Find(hwnd);
  if (w == nullptr || buffer == nullptr || size <= 0) return 0;
  // One place is kept for the terminator: a class named Button read into a buffer of 4 gives "But"
  // and answers 3.
  int n = std::min<int>(static_cast<int>(w->cls->name.size()), size - 1);
  std::copy_n(w->cls->name.data(), n, buffer);
  buffer[n] = 0;
  return n;
}

LONG_PTR GetClassLongPtrW(HWND hwnd, int index) {
  Window* w = Find(hwnd);
  if (w == nullptr) return 0;
  WindowClass& c = *w->cls;
  switch (index) {
    case GCLP_HCURSOR: return reinterpret_cast<LONG_PTR>(c.cursor);
    case GCLP_HICON: return reinterpret_cast<LONG_PTR>(c.icon);
    case GCLP_HICONSM: return reinterpret_cast<LONG_PTR>(c.iconSmall);
    case GCLP_HBRBACKGROUND: return reinterpret_cast<LONG_PTR>(c.background);
    case GCL_STYLE: return static_cast<LONG_PTR>(c.style);
    default: {
      LONG_PTR v = 0;
      ReadExtra(c.classExtra, index, sizeof(LONG_PTR), &v);
      return v;
    }
  }
}

// Writes to the record that all windows of the class share, unlike SetLong, whose changes stay
// with one window. Here too, 0 can mean a failure or an old value of 0.
LONG_PTR SetClassLongPtrW(HWND hwnd, int index, LONG_PTR value) {
  Window* w = Find(hwnd);
  if (w == nullptr) return 0;
  LONG_PTR old = GetClassLongPtrW(hwnd, index);
  WindowClass& c = *w->cls;
  switch (index) {
    case GCLP_HCURSOR: c.cursor = reinterpret_cast<HCURSOR>(value); break;
    case GCLP_HICON: c.icon = reinterpret_cast<HICON>(value); break;
    case GCLP_HICONSM: c.iconSmall = reinterpret_cast<HICON>(value); break;
    case GCLP_HBRBACKGROUND: c.background = reinterpret_cast<HBRUSH>(value); break;
    case GCL_STYLE: c.style = static_cast<UINT>(value); break;
    default:
      if (!WriteExtra(c.classExtra, index, sizeof(LONG_PTR), value)) return 0;
  }
  return old;
}

// Creation and destruction.

namespace {
// Top-level windows without a position cascade from the screen's corner.
POINT DefaultPosition() {
  State& s = St();
  // The steps run 0, 26, 52 and so on up to 182, then start over: the ninth call sees a count of
  // 8, and 8 % 8 puts it back at 0, 0.
  int step = 26 * (s.defaultPositionCount++ % 8);
  return POINT{step, step};
}
}  // namespace

// Checks the class and parent, fills a record, links it into the lists, and only then tells the
// window procedure. A child needs a live parent; a top-level window can do without one, but a
// parent given must be live. From the first Send on, a handler may destroy the window, so the
// handle is looked up again between the steps.
HWND CreateWindowExW(DWORD exStyle, const char16_t* className, const char16_t* title, DWORD style, int x,
                     int y, int width, int height, HWND parent, HMENU menu, HINSTANCE instance, void* param) {
  WindowClass* cls = FindClass(ViewOf(className));
  if (cls == nullptr) return nullptr;
  bool child = (style & WS_CHILD) != 0;
  if (child && Find(parent) == nullptr) return nullptr;
  if (!child && parent != nullptr && Find(parent) == nullptr) return nullptr;
  if (!child && (style & WS_POPUP) == 0) style |= WS_CAPTION | WS_CLIPSIBLINGS;  // overlapped windows always have a caption

  auto w = std::make_unique<Window>();
  w->cls = cls;
  w->style = style & ~WS_VISIBLE;  // shown below, through ShowWindow
  w->exStyle = exStyle;
  // Copied from the class, so that replacing it through SetLong subclasses this window alone.
  w->proc = cls->proc;
  w->instance = instance;
  w->id = reinterpret_cast<LONG_PTR>(menu);
  w->extra.assign(static_cast<size_t>(cls->windowExtra), 0);
  w->text = std::u16string(ViewOf(title));
  if (child) {
    w->parent = parent;
  } else if (parent != nullptr) {
    // The owner is a top-level window even when the caller names a child: the search climbs from
    // that child to its root.
    w->owner = TopLevelOf(parent);
  }
  if (child) {
    // The default in x decides for y as well, and the one in width for height; whatever the caller
    // gave for the second value is ignored. Top-level windows follow the same rule below.
    if (x == CW_USEDEFAULT) x = y = 0;
    if (width == CW_USEDEFAULT) width = height = 0;
  } else {
    if (x == CW_USEDEFAULT) {
      POINT p = DefaultPosition();
      x = p.x;
      y = p.y;
    }
    if (width == CW_USEDEFAULT) {
      SIZE screen = St().backend->ScreenSize();
      // A screen of 1024 by 768 gives a window of 768 by 576.
      width = screen.cx * 3 / 4;
      height = screen.cy * 3 / 4;
    }
  }
  // A negative size counts as 0: a width of -5 at x = 10 gives a left and a right edge of 10.
  w->rect = RECT{x, y, x + std::max(0, width), y + std::max(0, height)};
  w->restoreRect = w->rect;

  HWND h = AllocateWindow(std::move(w));
  if (h == nullptr) return nullptr;
  // Counted only once the window has a slot. DestroyWindow takes the count back, also when
  // creation is abandoned further down.
  ++cls->windowCount;
  Window* win = Find(h);
  if (child) {
    // The end of a list is the top of the Z order, so a new window starts above its siblings.
    Find(parent)->children.push_back(h);
  } else {
    St().topLevels.push_back(h);
    // Only top-level windows get a surface; children are placed within the one of their top-level
    // window.
    EnsureSurface(*win);
  }

  CREATESTRUCTW cs;
  cs.lpCreateParams = param;
  cs.hInstance = instance;
  cs.hMenu = menu;
  cs.hwndParent = parent;
  cs.cx = width;
  cs.cy = height;
  cs.x = x;
  cs.y = y;
  // Still carries WS_VISIBLE if the caller gave it, although the window's own record does not have
  // the bit yet.
  cs.style = static_cast<LONG>(style);
  cs.lpszName = title;
  cs.lpszClass = className;
  cs.dwExStyle = exStyle;

  if (!child) {
    MINMAXINFO mmi{};
    Send(h, WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&mmi));
  }
  // The handler may have destroyed the window itself. The second test catches that, and
  // DestroyWindow then just answers FALSE for the dead handle.
  if (Send(h, WM_NCCREATE, 0, reinterpret_cast<LPARAM>(&cs)) == 0 || Find(h) == nullptr) {
    DestroyWindow(h);
    return nullptr;
  }
  if (Send(h, WM_CREATE, 0, reinterpret_cast<LPARAM>(&cs)) == -1 || Find(h) == nullptr) {
    DestroyWindow(h);
    return nullptr;
  }
  RECT client;
  GetClientRect(h, &client);
  // Measured after WM_CREATE, so a size the handler has changed is the one reported.
  Send(h, WM_SIZE, SIZE_RESTORED, MAKELPARAM(client.right, client.bottom));
  win = Find(h);
  if (win == nullptr) return nullptr;
  POINT origin{0, 0};
  ClientToScreen(h, &origin);
  // A child learns its client origin relative to the parent's client area, a top-level window in
  // screen coordinates.
  if (child) ScreenToClient(parent, &origin);
  Send(h, WM_MOVE, 0, MAKELPARAM(origin.x, origin.y));
  if (Find(h) == nullptr) return nullptr;
  if (style & WS_VISIBLE) ShowWindow(h, SW_SHOW);
  // Showing can run handlers as well, so the handle is answered only if the window survived them.
  return Find(h) ? h : nullptr;
}

HWND CreateWindowExA(DWORD exStyle, const char* className, const char* title, DWORD style, int x, int y,
                     int width, int height, HWND parent, HMENU menu, HINSTANCE instance, void* param) {
  std::u16string cls = Widen(className);
  std::u16string text = Widen(title);
  return CreateWindowExW(exStyle, cls.c_str(), title ? text.c_str() : nullptr, style, x, y, width, height,
                         parent, menu, instance, param);
}

// The destroying flag lets one call do the work: a handler that destroys the same window again
// gets FALSE, and the record stays until the outer call frees it.
BOOL DestroyWindow(HWND hwnd) {
  Window* w = Find(hwnd);
  if (w == nullptr || w->destroying) return FALSE;
  w->destroying = true;
  if (w->style & WS_VISIBLE) ShowWindow(hwnd, SW_HIDE);

  // Owned windows and children go first, each through its whole destruction,
  // so that none outlives the window it belongs to.
  std::vector<HWND> owned;
  // The handles are gathered first because each DestroyWindow below takes its window out of
  // topLevels, which would upset a loop over that list.
  for (HWND t : St().topLevels) {
    Window* o = Find(t);
    if (o != nullptr && o->owner == hwnd) owned.push_back(t);
  }
  for (HWND o : owned) DestroyWindow(o);
  // A copy, since each child erases itself from the parent's list as it dies. Walking it backwards
  // destroys the topmost child first.
  std::vector<HWND> kids = Find(hwnd)->children;
  for (auto it = kids.rbegin(); it != kids.rend(); ++it) DestroyWindow(*it);

  WindowGoing(hwnd);
  KillWindowTimers(hwnd);
  Send(hwnd, WM_DESTROY, 0, 0);
  Send(hwnd, WM_NCDESTROY, 0, 0);
  State& s = St();
  if (s.propertyRemovalHook) {
    auto hook = s.propertyRemovalHook;  // the hook may replace itself
    hook(hwnd);
  }
  w = Find(hwnd);  // the record lives until this call frees it
  // A target never revoked is let go here, before the window it served.
  w->dropTarget.Reset(nullptr);
  w = Find(hwnd);
  // Children or owned windows made during WM_DESTROY die with it too.
  while (!w->children.empty()) {
    HWND last = w->children.back();
    // A successful call has already taken the child off this list. When it answers FALSE, the
    // child is dead or is itself in the middle of being destroyed, and popping it keeps the loop
    // from running forever.
    if (!DestroyWindow(last)) w->children.pop_back();
  }
  if (w->parent != nullptr) {
    // The parent can be gone already, when a handler of this child destroyed it during the child's
    // own destruction.
    if (Window* p = Find(w->parent)) std::erase(p->children, hwnd);
  } else {
    std::erase(s.topLevels, hwnd);
    s.backend->DropSurface(hwnd);
  }
  for (HWND t : s.topLevels) {
    // A top-level window that still names this one as its owner lives on without an owner, so it
    // does not keep a dead handle.
    if (Window* o = Find(t); o != nullptr && o->owner == hwnd) o->owner = nullptr;
  }
  WindowGoing(hwnd);
  ForgetPainting(hwnd);
  // The count goes down while the record still exists, because cls is read from it; w must not be
  // used after FreeWindow. At a count of 0 the class can be unregistered.
  --w->cls->windowCount;
  FreeWindow(hwnd);
  return TRUE;
}

BOOL IsWindow(HWND hwnd) { return Find(hwnd) != nullptr ? TRUE : FALSE; }

// There is one hook for the whole state: a new one replaces the last, and an empty function
// switches it off.
void SetPropertyRemovalHook(std::function<void(HWND)> hook) { St().propertyRemovalHook = std::move(hook); }

// Window longs and procedures.

LONG_PTR GetWindowLongPtrW(HWND hwnd, int index) { return GetLong(hwnd, index, sizeof(LONG_PTR)); }
LONG_PTR SetWindowLongPtrW(HWND hwnd, int index, LONG_PTR value) {
  return SetLong(hwnd, index, value, sizeof(LONG_PTR));
}
LONG GetWindowLongW(HWND hwnd, int index) { return static_cast<LONG>(GetLong(hwnd, index, sizeof(LONG))); }
// Touches only the bytes of one LONG, so two such values can lie side by side in the extra bytes.
LONG SetWindowLongW(HWND hwnd, int index, LONG value) {
  return static_cast<LONG>(SetLong(hwnd, index, value, sizeof(LONG)));
}

// A null procedure answers 0; otherwise the call goes straight to it, past the window's current
// procedure, as a subclass needs to reach the one it replaced.
LRESULT CallWindowProcW(WNDPROC proc, HWND hwnd, UINT msg, WPARAM w, LPARAM l) {
  if (proc == nullptr) return 0;
  return proc(hwnd, msg, w, l);
}

// Answers 0 for a top-level window, because its id field was filled from the menu handle at
// creation.
int GetDlgCtrlID(HWND hwnd) {
  Window* w = Find(hwnd);
  return w != nullptr && w->parent != nullptr ? static_cast<int>(w->id) : 0;
}

// Looks at direct children only, from the bottom of the Z order up, so of two children with the
// same identifier the lower one is found.
HWND GetDlgItem(HWND parent, int id) {
  Window* p = Find(parent);
  if (p == nullptr) return nullptr;
  for (HWND c : p->children) {
    Window* w = Find(c);
    if (w != nullptr && static_cast<int>(w->id) == id) return c;
  }
  return nullptr;
}

// Properties.

BOOL SetPropW(HWND hwnd, const char16_t* name, HANDLE value) {
  Window* w = Find(hwnd);
  if (w == nullptr || name == nullptr || name[0] == 0) return FALSE;
  for (auto& [n, v] : w->props) {
    // Setting a property again keeps its place in the list and the spelling of its first name.
    if (SameNameNoCase(n, name)) {
      v = value;
      return TRUE;
    }
  }
  w->props.emplace_back(name, value);
  return TRUE;
}

HANDLE GetPropW(HWND hwnd, const char16_t* name) {
  Window* w = Find(hwnd);
  if (w == nullptr || name == nullptr) return nullptr;
  for (auto& [n, v] : w->props) {
    if (SameNameNoCase(n, name)) return v;
  }
  return nullptr;
}

// Hands the value back without releasing it; whatever it refers to remains the caller's concern.
HANDLE RemovePropW(HWND hwnd, const char16_t* name) {
  Window* w = Find(hwnd);
  if (w == nullptr || name == nullptr) return nullptr;
  for (auto it = w->props.begin(); it != w->props.end(); ++it) {
    if (SameNameNoCase(it->first, name)) {
      HANDLE v = it->second;
      w->props.erase(it);
      return v;
    }
  }
  return nullptr;
}

BOOL SetPropA(HWND hwnd, const char* name, HANDLE value) { return SetPropW(hwnd, Widen(name).c_str(), value); }
HANDLE GetPropA(HWND hwnd, const char* name) { return GetPropW(hwnd, Widen(name).c_str()); }
HANDLE RemovePropA(HWND hwnd, const char* name) { return RemovePropW(hwnd, Widen(name).c_str()); }

// Answers what fn returned last, or -1 when the window is dead or has no properties.
int EnumPropsW(HWND hwnd, const std::function<BOOL(HWND, const char16_t*, HANDLE)>& fn) {
  Window* w = Find(hwnd);
  if (w == nullptr) return -1;
  auto props = w->props;
  int last = -1;
  for (auto& [n, v] : props) {
    last = fn(hwnd, n.c_str(), v);
    if (!last) break;
  }
  return last;
}

// Text.

BOOL SetWindowTextW(HWND hwnd, const char16_t* text) {
  if (Find(hwnd) == nullptr) return FALSE;
  // The text travels as a message, so a window procedure can store it its own way or refuse it.
  // GetWindowTextW asks by message for the same reason.
  return static_cast<BOOL>(SendMessageW(hwnd, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text)));
}

BOOL SetWindowTextA(HWND hwnd, const char* text) {
  std::u16string wide = Widen(text);
  return SetWindowTextW(hwnd, text ? wide.c_str() : nullptr);
}

int GetWindowTextW(HWND hwnd, char16_t* buffer, int size) {
  if (buffer == nullptr || size <= 0) return 0;
  // Emptied first, so the caller has a terminated string even if the window is dead or its
  // procedure writes nothing.
  buffer[0] = 0;
  if (Find(hwnd) == nullptr) return 0;
  return static_cast<int>(SendMessageW(hwnd, WM_GETTEXT, static_cast<WPARAM>(size), reinterpret_cast<LPARAM>(buffer)));
}

int GetWindowTextA(HWND hwnd, char* buffer, int size) {
  if (buffer == nullptr || size <= 0) return 0;
  buffer[0] = 0;
  int length = GetWindowTextLengthW(hwnd);
  // Fetches the full text before narrowing and cutting it. A text of 5 characters needs 6 places
  // with the terminator; for a caller's size of 4, three bytes are copied and buffer[3] becomes 0.
  std::u16string wide(static_cast<size_t>(length) + 1, u'\0');
  int n = GetWindowTextW(hwnd, wide.data(), length + 1);
  std::string narrow = Narrow(std::u16string_view(wide.data(), static_cast<size_t>(n)));
  int copied = std::min<int>(static_cast<int>(narrow.size()), size - 1);
  std::memcpy(buffer, narrow.data(), static_cast<size_t>(copied));
  buffer[copied] = 0;
  return copied;
}

int GetWindowTextLengthW(HWND hwnd) {
  if (Find(hwnd) == nullptr) return 0;
  return static_cast<int>(SendMessageW(hwnd, WM_GETTEXTLENGTH, 0, 0));
}

int GetWindowTextLengthA(HWND hwnd) { return GetWindowTextLengthW(hwnd); }

}  // namespace pw
