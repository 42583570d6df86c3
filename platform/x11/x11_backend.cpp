#include "platform/x11/x11_backend.h"

// The layer's headers come before Xlib's: Xlib defines macros (None, Bool,
// Status) that must not reach them.
#include "base/sys/encodings.h"
#include "base/sys/proc/sys_process.h"
#include "base/sys/sys_time.h"
#include "base/sys/files/temp_names.h"
#include "base/sys/proc/sys_wait.h"
#include "platform/core/input.h"
#include "platform/core/message.h"
#include "platform/core/watch.h"
#include "platform/core/window_icon.h"
#include "platform/base/region.h"
#include "platform/core/window.h"
#include "platform/x11/x11_display.h"
#include "platform/x11/x11_keys.h"
#include "platform/x11/x11_xdnd.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/cursorfont.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

namespace pw::x11 {

namespace {

enum AtomIndex {
  kProtocols,
  kDeleteWindow,
  kNetWmName,
  kUtf8String,
  kSupportingCheck,
  kNetActive,
  kNetWmIcon,
  kNetWmIconName,
  kFrameExtents,
  kRequestFrameExtents,
  kNetWmState,
  kMaximizedVert,
  kMaximizedHorz,
  kHidden,
  kWmState,
  kNetWmPid,
  kWindowType,
  kTypeNormal,
  kTypeDialog,
  kMoveResize,
  kAtomCount
};

// How long a window manager may take to say how thick its frame is.
constexpr std::int64_t kFrameAnswerMs = 1000;

// Xlib's default error handler ends the process; a request about a window
// that just went away is not worth that.
int IgnoreErrors(Display*, XErrorEvent*) { return 0; }

// Xlib ends the program when this returns: say why first.
int LostServer(Display*) {
  std::fputs("X server connection lost\n", stderr);
  return 0;
}

std::string Utf8Of(std::u16string_view text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    char32_t c = text[i];
    if (c >= 0xD800 && c < 0xDC00 && i + 1 < text.size()) c = 0x10000 + ((c - 0xD800) << 10) + (text[++i] - 0xDC00);
    wstr_AppendUtf8(out, c);
  }
  return out;
}

std::u16string Utf16Of(const char* s, int n) {
  std::u16string out;
  for (int i = 0; i < n;) {
    auto b = static_cast<unsigned char>(s[i]);
    char32_t c;
    int len = b < 0x80 ? 1 : (b >> 5) == 6 ? 2 : (b >> 4) == 14 ? 3 : 4;
    c = len == 1 ? b : len == 2 ? (b & 0x1F) : len == 3 ? (b & 0x0F) : (b & 0x07);
    for (int k = 1; k < len && i + k < n; ++k) c = (c << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3F);
    i += len;
    if (c >= 0x10000) {
      out += static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10));
      out += static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FF));
    } else {
      out += static_cast<char16_t>(c);
    }
  }
  return out;
}

unsigned int CursorGlyph(int id) {
  switch (id) {
    case IDC_IBEAM: return XC_xterm;
    case IDC_WAIT: return XC_watch;
    case IDC_APPSTARTING: return XC_watch;
    case IDC_CROSS: return XC_crosshair;
    case IDC_UPARROW: return XC_center_ptr;
    case IDC_SIZENWSE: return XC_bottom_right_corner;
    case IDC_SIZENESW: return XC_bottom_left_corner;
    case IDC_SIZEWE: return XC_sb_h_double_arrow;
    case IDC_SIZENS: return XC_sb_v_double_arrow;
    case IDC_SIZEALL: return XC_fleur;
    case IDC_NO: return XC_X_cursor;
    case IDC_HELP: return XC_question_arrow;
    default: return XC_left_ptr;
  }
}

// A popup without a caption is a menu, a bubble or a drop-down list: no
// window manager may frame or move it.
bool OverrideRedirectStyle(DWORD style) { return (style & WS_POPUP) && (style & WS_CAPTION) != WS_CAPTION; }

bool OverrideRedirect(HWND top) { return OverrideRedirectStyle(static_cast<DWORD>(GetWindowLongW(top, GWL_STYLE))); }

// A format-32 property of a window as longs (empty when it has none);
// *present says whether the window has the property at all.
std::vector<long> LongsOf(Display* dpy, Window w, Atom property, Atom type, bool* present = nullptr) {
  std::vector<long> out;
  Atom actual = None;
  int format;
  unsigned long count, after;
  unsigned char* data = nullptr;
  bool read = XGetWindowProperty(dpy, w, property, 0, 64, False, type, &actual, &format, &count, &after, &data) ==
              Success;
  if (present != nullptr) *present = read && actual != None;
  if (read && data != nullptr) {
    if (format == 32) {
      const long* values = reinterpret_cast<const long*>(data);
      out.assign(values, values + count);
    }
    XFree(data);
  }
  return out;
}

// _NET_FRAME_EXTENTS: left, right, top, bottom. Sides no frame could have
// (the property is any client's to write) are not taken.
bool ReadExtents(Display* dpy, Window w, Atom extents, RECT* sides) {
  constexpr long kThickest = 512;
  std::vector<long> v = LongsOf(dpy, w, extents, XA_CARDINAL);
  if (v.size() != 4) return false;
  for (long side : v) {
    if (side < 0 || side > kThickest) return false;
  }
  *sides = RECT{static_cast<LONG>(v[0]), static_cast<LONG>(v[2]), static_cast<LONG>(v[1]), static_cast<LONG>(v[3])};
  return true;
}

// Num Lock and Caps Lock are the server's: the layer's toggles follow
// them before a key is fed, so that the keypad and letters translate as
// the person sees them (a lock key itself toggles when it is fed). Only
// with nothing queued: a lock key still waiting in the queue will toggle
// the layer's state itself when it is taken.
void SyncLocks(unsigned int state, int pressedVk) {
  if (input::Pending()) return;
  struct Lock {
    int vk;
    unsigned int mask;
  };
  const Lock locks[] = {{VK_NUMLOCK, Mod2Mask}, {VK_CAPITAL, LockMask}};
  BYTE keys[256];
  GetKeyboardState(keys);
  bool changed = false;
  for (const Lock& l : locks) {
    bool on = (state & l.mask) != 0;
    if (l.vk != pressedVk && ((keys[l.vk] & 1) != 0) != on) {
      keys[l.vk] ^= 1;
      changed = true;
    }
  }
  if (changed) SetKeyboardState(keys);
}

// A dialog made from a template, or a frame with the dialog's modal border:
// a window manager gives it the dialog's decoration and keeps it above its
// owner.
bool DialogWindow(HWND top) {
  char16_t name[16] = {};
  GetClassNameW(top, name, 16);
  if (std::u16string_view(name) == u"#32770") return true;
  return (static_cast<DWORD>(GetWindowLongW(top, GWL_EXSTYLE)) & WS_EX_DLGMODALFRAME) != 0;
}

// WM_CLASS: the program's file name as the instance, and the same with a
// capital first letter as the class, so that a desktop groups the windows
// and finds the program's icon and settings by them.
void NameClass(Display* dpy, Window w) {
  std::string instance = sys_ProgramPath();
  instance = instance.substr(instance.find_last_of('/') + 1);
  if (instance.empty()) instance = "pw";
  std::string klass = instance;
  if (klass[0] >= 'a' && klass[0] <= 'z') klass[0] = static_cast<char>(klass[0] - 'a' + 'A');
  XClassHint hint;
  hint.res_name = instance.data();
  hint.res_class = klass.data();
  XSetClassHint(dpy, w, &hint);
}

}  // namespace

std::unique_ptr<X11Backend> X11Backend::Open(std::string* error) {
  Display* dpy = OpenDisplay();
  if (dpy == nullptr) {
    if (error != nullptr) *error = CannotOpenDisplay();
    return nullptr;
  }
  std::unique_ptr<X11Backend> b(new X11Backend());
  b->dpy_ = dpy;
  XSetErrorHandler(IgnoreErrors);
  XSetIOErrorHandler(LostServer);
  int screen = DefaultScreen(dpy);
  b->root_ = RootWindow(dpy, screen);
  b->visual_ = DefaultVisual(dpy, screen);
  b->depth_ = DefaultDepth(dpy, screen);
  b->gc_ = DefaultGC(dpy, screen);
  b->dpi_ = DisplayDpi(dpy);
  const char* names[kAtomCount] = {"WM_PROTOCOLS",
                                   "WM_DELETE_WINDOW",
                                   "_NET_WM_NAME",
                                   "UTF8_STRING",
                                   "_NET_SUPPORTING_WM_CHECK",
                                   "_NET_ACTIVE_WINDOW",
                                   "_NET_WM_ICON",
                                   "_NET_WM_ICON_NAME",
                                   "_NET_FRAME_EXTENTS",
                                   "_NET_REQUEST_FRAME_EXTENTS",
                                   "_NET_WM_STATE",
                                   "_NET_WM_STATE_MAXIMIZED_VERT",
                                   "_NET_WM_STATE_MAXIMIZED_HORZ",
                                   "_NET_WM_STATE_HIDDEN",
                                   "WM_STATE",
                                   "_NET_WM_PID",
                                   "_NET_WM_WINDOW_TYPE",
                                   "_NET_WM_WINDOW_TYPE_NORMAL",
                                   "_NET_WM_WINDOW_TYPE_DIALOG",
                                   "_NET_WM_MOVERESIZE"};
  Atom atoms[kAtomCount];
  XInternAtoms(dpy, const_cast<char**>(names), kAtomCount, False, atoms);
  std::copy(atoms, atoms + kAtomCount, b->atoms_);
  // A window manager announces itself on the root window.
  Atom type;
  int format;
  unsigned long count, after;
  unsigned char* data = nullptr;
  if (XGetWindowProperty(dpy, b->root_, atoms[kSupportingCheck], 0, 1, False, XA_WINDOW, &type, &format, &count,
                         &after, &data) == Success) {
    b->windowManager_ = count == 1;
    if (data != nullptr) XFree(data);
  }
  b->im_ = XOpenIM(dpy, nullptr, nullptr, nullptr);
  X11Backend* backend = b.get();
  b->xdnd_ = std::make_unique<Xdnd>(dpy, b->root_, [backend](XEvent& e) { backend->Handle(&e); });
  if (sys_MakeWakePipe(b->wakeRead_, b->wakeWrite_) != 0) {
    if (error != nullptr) *error = "cannot make the wake pipe";
    return nullptr;
  }
  // Making a cursor reads the cursor theme from the disk. The busy cursor
  // is made here, so that the program's first busy spell (often the first
  // click that fills a view) does not wait for that.
  b->cursors_.emplace(IDC_WAIT, XCreateFontCursor(dpy, CursorGlyph(IDC_WAIT)));
  return b;
}

X11Backend::~X11Backend() {
  if (dpy_ == nullptr) return;
  xdnd_.reset();
  for (auto& [h, t] : tops_) {
    if (t.ic != nullptr) XDestroyIC(t.ic);
    XDestroyWindow(dpy_, t.xid);
  }
  for (auto& [id, c] : cursors_) XFreeCursor(dpy_, c);
  if (im_ != nullptr) XCloseIM(im_);
  XCloseDisplay(dpy_);
}

SIZE X11Backend::ScreenSize() {
  int screen = DefaultScreen(dpy_);
  return SIZE{DisplayWidth(dpy_, screen), DisplayHeight(dpy_, screen)};
}

bool X11Backend::Shows(HWND top) const {
  auto it = tops_.find(top);
  return it != tops_.end() && it->second.viewable;
}

unsigned long X11Backend::XWindowOf(HWND top) const {
  auto it = tops_.find(top);
  return it != tops_.end() ? it->second.xid : 0;
}

HWND X11Backend::Owner(unsigned long xid) const {
  for (const auto& [h, t] : tops_) {
    if (t.xid == xid) return h;
  }
  return nullptr;
}

void X11Backend::NameWindow(HWND top, Top& t) {
  int n = GetWindowTextLengthW(top);
  std::u16string title(static_cast<size_t>(n) + 1, u'\0');
  GetWindowTextW(top, title.data(), n + 1);
  title.resize(static_cast<size_t>(n));
  std::string utf8 = Utf8Of(title);
  XChangeProperty(dpy_, t.xid, atoms_[kNetWmName], atoms_[kUtf8String], 8, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(utf8.data()), static_cast<int>(utf8.size()));
  XStoreName(dpy_, t.xid, utf8.c_str());
  // A box or a dialog belongs to its owner and stays above it. A window
  // that is only owned (a program's tool window) is a window of its own to
  // the manager: a manager keeps transients above their owner, and they
  // would cover a maximised owner's frame.
  if (!DialogWindow(top)) return;
  HWND owner = GetWindow(top, GW_OWNER);
  if (unsigned long o = XWindowOf(owner)) XSetTransientForHint(dpy_, t.xid, o);
}

void X11Backend::ShowIcon(HWND top, const Top& t) {
  std::u16string name = GetWindowIconName(top);
  if (name.empty()) {
    // Without an icon name the manager labels the iconic window with its
    // title; an empty one would leave it without any label.
    XDeleteProperty(dpy_, t.xid, atoms_[kNetWmIconName]);
    XDeleteProperty(dpy_, t.xid, XA_WM_ICON_NAME);
  } else {
    std::string utf8 = Utf8Of(name);
    XChangeProperty(dpy_, t.xid, atoms_[kNetWmIconName], atoms_[kUtf8String], 8, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(utf8.data()), static_cast<int>(utf8.size()));
    // WM_ICON_NAME is Latin-1: characters beyond it become '?'.
    std::string latin1;
    for (char16_t c : name) latin1.push_back(c < 0x100 ? static_cast<char>(c) : '?');
    XSetIconName(dpy_, t.xid, latin1.c_str());
  }
  std::shared_ptr<const WindowIcon> icon = GetWindowIcon(top);
  if (icon == nullptr) {
    XDeleteProperty(dpy_, t.xid, atoms_[kNetWmIcon]);
    return;
  }
  // Format 32 properties travel as longs: width, height, then the pixels.
  std::vector<long> data;
  data.reserve(icon->argb.size() + 2);
  data.push_back(icon->width);
  data.push_back(icon->height);
  for (std::uint32_t pixel : icon->argb) data.push_back(static_cast<long>(pixel));
  XChangeProperty(dpy_, t.xid, atoms_[kNetWmIcon], XA_CARDINAL, 32, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(data.data()), static_cast<int>(data.size()));
}

void X11Backend::IconChanged(HWND top) {
  auto it = tops_.find(top);
  if (lost_ || it == tops_.end()) return;  // a window made later shows it when it is made
  ShowIcon(top, it->second);
  XFlush(dpy_);
}

// What the X window is asked for: the size of what lies inside the frame,
// at the frame's corner (where a manager puts the frame of a window with
// north-west gravity).
RECT X11Backend::Request(const Top& t, const RECT& frame) const {
  if (!t.managed) return frame;
  int w = std::max<int>(1, frame.right - frame.left - t.sides.left - t.sides.right);
  int h = std::max<int>(1, frame.bottom - frame.top - t.sides.top - t.sides.bottom);
  return RECT{frame.left, frame.top, frame.left + w, frame.top + h};
}

// The sides a manager gives a new window: asked once of a window that is
// never shown. A manager that does not answer in time gives none; the
// first window's own extents put that right once it is framed, for it and
// for the windows made after it.
RECT X11Backend::DefaultSides() {
  if (probed_) return defaultSides_;
  probed_ = true;
  XSetWindowAttributes a;
  a.event_mask = PropertyChangeMask;
  Window probe = XCreateWindow(dpy_, root_, 0, 0, 100, 100, 0, CopyFromParent, InputOutput, CopyFromParent,
                               CWEventMask, &a);
  XEvent request{};
  request.xclient.type = ClientMessage;
  request.xclient.window = probe;
  request.xclient.message_type = atoms_[kRequestFrameExtents];
  request.xclient.format = 32;
  XSendEvent(dpy_, root_, False, SubstructureNotifyMask | SubstructureRedirectMask, &request);
  XFlush(dpy_);
  std::int64_t until = clock_.NowMs() + kFrameAnswerMs;
  while (clock_.NowMs() < until) {
    XEvent e;
    if (XCheckTypedWindowEvent(dpy_, probe, PropertyNotify, &e)) {
      if (static_cast<Atom>(e.xproperty.atom) == atoms_[kFrameExtents]) break;
      continue;
    }
    std::vector<bool> ready;
    sys_WaitReadable({ConnectionNumber(dpy_)}, 20, ready);
    XEventsQueued(dpy_, QueuedAfterReading);
  }
  sidesAnswered_ = ReadExtents(dpy_, probe, atoms_[kFrameExtents], &defaultSides_);
  XDestroyWindow(dpy_, probe);
  XFlush(dpy_);
  return defaultSides_;
}

bool X11Backend::ManagedFrame(HWND top, DWORD style, DWORD, RECT* sides) {
  if (!windowManager_ || lost_ || OverrideRedirectStyle(style)) return false;
  auto it = top != nullptr ? tops_.find(top) : tops_.end();
  if (it != tops_.end() && it->second.managed) {
    *sides = it->second.sides;
    return true;
  }
  *sides = DefaultSides();
  return true;
}

void X11Backend::PlaceSurface(HWND top, const RECT& screen, bool shown) {
  if (lost_) return;
  auto it = tops_.find(top);
  if (it == tops_.end()) {
    Top t;
    t.managed = windowManager_ && !OverrideRedirect(top);
    if (t.managed) t.sides = DefaultSides();
    RECT in = Request(t, screen);
    XSetWindowAttributes a;
    a.override_redirect = OverrideRedirect(top) ? True : False;
    a.background_pixmap = None;
    a.event_mask = ExposureMask | KeyPressMask | KeyReleaseMask | ButtonPressMask | ButtonReleaseMask |
                   PointerMotionMask | FocusChangeMask | StructureNotifyMask | EnterWindowMask | LeaveWindowMask |
                   PropertyChangeMask;
    t.xid = XCreateWindow(dpy_, root_, in.left, in.top, static_cast<unsigned>(in.right - in.left),
                          static_cast<unsigned>(in.bottom - in.top), 0, depth_, InputOutput,
                          static_cast<Visual*>(visual_), CWOverrideRedirect | CWBackPixmap | CWEventMask, &a);
    Atom del = atoms_[kDeleteWindow];
    XSetWMProtocols(dpy_, t.xid, &del, 1);
    // Without a position hint a window manager may place the window where
    // it likes. With the default (north-west) gravity the position asked
    // for is where the manager puts its frame's corner.
    XSizeHints hints{};
    hints.flags = PPosition | USPosition | PWinGravity;
    hints.x = in.left;
    hints.y = in.top;
    hints.win_gravity = NorthWestGravity;
    XSetWMNormalHints(dpy_, t.xid, &hints);
    if (cursor_ != 0) XDefineCursor(dpy_, t.xid, cursor_);
    NameClass(dpy_, t.xid);
    // _NET_WM_PID is only meaningful with the machine it names.
    std::string machine = sys_MachineName();
    XChangeProperty(dpy_, t.xid, XA_WM_CLIENT_MACHINE, XA_STRING, 8, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(machine.data()), static_cast<int>(machine.size()));
    long pid = static_cast<long>(sys_ProcessId());
    XChangeProperty(dpy_, t.xid, atoms_[kNetWmPid], XA_CARDINAL, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(&pid), 1);
    Atom type = atoms_[DialogWindow(top) ? kTypeDialog : kTypeNormal];
    XChangeProperty(dpy_, t.xid, atoms_[kWindowType], XA_ATOM, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(&type), 1);
    if (im_ != nullptr) {
      t.ic = XCreateIC(im_, XNInputStyle, XIMPreeditNothing | XIMStatusNothing, XNClientWindow, t.xid, XNFocusWindow,
                       t.xid, nullptr);
    }
    t.placed = screen;
    t.asked = screen;
    if (xdnd_) xdnd_->MakeAware(t.xid);
    ShowIcon(top, t);
    it = tops_.emplace(top, t).first;
  }
  Top& t = it->second;
  NameWindow(top, t);
  if (!EqualRect(&t.placed, &screen)) {
    RECT in = Request(t, screen);
    XMoveResizeWindow(dpy_, t.xid, in.left, in.top, static_cast<unsigned>(in.right - in.left),
                      static_cast<unsigned>(in.bottom - in.top));
    t.placed = screen;
    t.asked = screen;
  }
  if (shown && !t.shown) XMapRaised(dpy_, t.xid);
  if (!shown && t.shown) {
    XUnmapWindow(dpy_, t.xid);
    // A hidden window is withdrawn, not iconic (ICCCM 4.1.4).
    if (t.managed) {
      XEvent e{};
      e.xunmap.type = UnmapNotify;
      e.xunmap.event = root_;
      e.xunmap.window = t.xid;
      XSendEvent(dpy_, root_, False, SubstructureNotifyMask | SubstructureRedirectMask, &e);
    }
    t.viewable = false;
  }
  t.shown = shown;
  XFlush(dpy_);
}

void X11Backend::SetMaximizedState(const Top& t, bool on) {
  if (!t.shown) {
    // Read by the manager when the window is mapped.
    if (on) {
      Atom both[2] = {atoms_[kMaximizedVert], atoms_[kMaximizedHorz]};
      XChangeProperty(dpy_, t.xid, atoms_[kNetWmState], XA_ATOM, 32, PropModeReplace,
                      reinterpret_cast<const unsigned char*>(both), 2);
    } else {
      XDeleteProperty(dpy_, t.xid, atoms_[kNetWmState]);
    }
    return;
  }
  XEvent e{};
  e.xclient.type = ClientMessage;
  e.xclient.window = t.xid;
  e.xclient.message_type = atoms_[kNetWmState];
  e.xclient.format = 32;
  e.xclient.data.l[0] = on ? 1 : 0;  // add, remove
  e.xclient.data.l[1] = static_cast<long>(atoms_[kMaximizedVert]);
  e.xclient.data.l[2] = static_cast<long>(atoms_[kMaximizedHorz]);
  e.xclient.data.l[3] = 1;  // asked by an application
  XSendEvent(dpy_, root_, False, SubstructureNotifyMask | SubstructureRedirectMask, &e);
}

void X11Backend::RequestPlacement(HWND top, int command) {
  auto it = tops_.find(top);
  if (lost_ || it == tops_.end() || !it->second.managed) return;
  Top& t = it->second;
  bool minimise = command == SW_MINIMIZE;
  bool maximise = command == SW_SHOWMAXIMIZED;
  if (minimise && !t.iconic) {
    t.iconic = true;
    if (t.shown) {
      XIconifyWindow(dpy_, t.xid, DefaultScreen(dpy_));
    } else {
      XWMHints hints{};
      hints.flags = StateHint;
      hints.initial_state = IconicState;
      XSetWMHints(dpy_, t.xid, &hints);
    }
  }
  if (!minimise && t.iconic) {
    t.iconic = false;
    // Mapping an iconic window asks for it back (ICCCM 4.1.4).
    if (t.shown) XMapWindow(dpy_, t.xid);
  }
  if (!minimise && maximise != t.maximized) {
    t.maximized = maximise;
    SetMaximizedState(t, maximise);
  }
  XFlush(dpy_);
}

bool X11Backend::StartManagedSize(HWND top, POINT screen) {
  auto it = tops_.find(top);
  if (lost_ || it == tops_.end() || !it->second.managed || !it->second.viewable) return false;
  // The press gave this client the pointer: the manager can only take it
  // once it is let go (EWMH _NET_WM_MOVERESIZE).
  XUngrabPointer(dpy_, CurrentTime);
  constexpr long kSizeBottomRight = 4;
  constexpr long kFromApplication = 1;
  XEvent e{};
  e.xclient.type = ClientMessage;
  e.xclient.window = it->second.xid;
  e.xclient.message_type = atoms_[kMoveResize];
  e.xclient.format = 32;
  e.xclient.data.l[0] = screen.x;
  e.xclient.data.l[1] = screen.y;
  e.xclient.data.l[2] = kSizeBottomRight;
  e.xclient.data.l[3] = Button1;
  e.xclient.data.l[4] = kFromApplication;
  XSendEvent(dpy_, root_, False, SubstructureNotifyMask | SubstructureRedirectMask, &e);
  XFlush(dpy_);
  return true;
}

bool X11Backend::TopLevelAt(POINT screen, HWND* top) {
  *top = nullptr;
  if (lost_) return false;
  // The server answers which child holds the point, the topmost of them:
  // down from the root through a manager's frame until a window of ours
  // (or another program's, or none) is there.
  Window parent = root_;
  for (int depth = 0; depth < 16; ++depth) {
    Window child = 0;
    int x, y;
    if (!XTranslateCoordinates(dpy_, root_, parent, screen.x, screen.y, &x, &y, &child) || child == 0) return true;
    if (HWND h = Owner(child)) {
      *top = h;
      return true;
    }
    parent = child;
  }
  return true;
}

// The window manager moved, sized or framed the window anew: the layer's
// rectangle follows (the frame around where the X window now is).
void X11Backend::FollowGeometry(HWND hwnd, Top& t) {
  // Until the manager has framed it, the X window stands where the frame
  // will be; hidden or iconic, where the manager keeps it says nothing of
  // where it shows: nothing to follow then.
  if (t.iconic || !t.viewable || (t.managed && !t.framed)) return;
  Window child, rootReturn;
  int x, y, gx, gy;
  unsigned int w, h, border, depth;
  if (!XGetGeometry(dpy_, t.xid, &rootReturn, &gx, &gy, &w, &h, &border, &depth)) return;
  XTranslateCoordinates(dpy_, t.xid, root_, 0, 0, &x, &y, &child);
  RECT sides = t.managed ? t.sides : RECT{};
  RECT now{x - sides.left, y - sides.top, x + static_cast<int>(w) + sides.right,
           y + static_cast<int>(h) + sides.bottom};
  if (EqualRect(&now, &t.placed)) return;
  t.placed = now;
  SetWindowPos(hwnd, nullptr, now.left, now.top, now.right - now.left, now.bottom - now.top,
               SWP_NOZORDER | SWP_NOACTIVATE);
}

void X11Backend::PropertyChanged(HWND hwnd, Top& t, unsigned long atom) {
  if (!t.managed) return;
  if (atom == atoms_[kFrameExtents]) {
    RECT sides;
    if (!ReadExtents(dpy_, t.xid, atoms_[kFrameExtents], &sides)) return;
    // A manager that lets a window go (it was hidden, so withdrawn) sets its
    // sides to nothing, and gives the frame back when the window maps again.
    // Taken, the empty sides would lay the window out for no frame on its
    // return: it would show its frame's height short.
    if (!t.viewable && t.ownSides && sides.left == 0 && sides.top == 0 && sides.right == 0 && sides.bottom == 0)
      return;
    bool first = !t.ownSides;
    t.ownSides = true;
    if (EqualRect(&sides, &t.sides)) return;
    t.sides = sides;
    // A frame the manager changes (maximising takes the borders away) is
    // followed: the manager has placed the window anew.
    if (!first || t.maximized || t.iconic) {
      FollowGeometry(hwnd, t);
      return;
    }
    // The X window was made for guessed sides: the manager answered the
    // probe too late. The window keeps the rectangle the layer asked for
    // and its inside fits the frame it has; following the X window as it
    // stands instead would grow the window by the frame each time a saved
    // layout is put back.
    RECT keep = t.asked;
    // Windows made from now on take the sides this one was given.
    if (!sidesAnswered_) {
      defaultSides_ = sides;
      sidesAnswered_ = true;
    }
    RECT in = Request(t, keep);
    XMoveResizeWindow(dpy_, t.xid, in.left, in.top, static_cast<unsigned>(in.right - in.left),
                      static_cast<unsigned>(in.bottom - in.top));
    XFlush(dpy_);
    bool moved = !EqualRect(&keep, &t.placed);
    t.placed = keep;
    if (moved) {
      SetWindowPos(hwnd, nullptr, keep.left, keep.top, keep.right - keep.left, keep.bottom - keep.top,
                   SWP_NOZORDER | SWP_NOACTIVATE);
    }
    if (!IsWindow(hwnd)) return;
    SetWindowPos(hwnd, nullptr, 0, 0, 0, 0,
                 SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
    // Its client area changed with the frame though its rectangle did not.
    if (IsWindow(hwnd)) {
      RECT client;
      GetClientRect(hwnd, &client);
      SendMessageW(hwnd, WM_SIZE, IsZoomed(hwnd) ? SIZE_MAXIMIZED : SIZE_RESTORED,
                   MAKELPARAM(client.right, client.bottom));
    }
  } else if (atom == atoms_[kWmState]) {
    // Withdrawn, or no state at all: the window is going, not minimised.
    std::vector<long> state = LongsOf(dpy_, t.xid, atoms_[kWmState], atoms_[kWmState]);
    if (state.empty() || (state[0] != IconicState && state[0] != NormalState)) return;
    t.wmIconic = state[0] == IconicState;
    FollowIconic(hwnd, t);
  } else if (atom == atoms_[kNetWmState]) {
    bool present = false;
    std::vector<long> state = LongsOf(dpy_, t.xid, atoms_[kNetWmState], XA_ATOM, &present);
    auto has = [&state](unsigned long a) {
      return std::find(state.begin(), state.end(), static_cast<long>(a)) != state.end();
    };
    bool maximized = has(atoms_[kMaximizedVert]) && has(atoms_[kMaximizedHorz]);
    if (maximized != t.maximized) {
      t.maximized = maximized;
      if (!t.iconic) ShowWindow(hwnd, maximized ? SW_SHOWMAXIMIZED : SW_RESTORE);
      if (tops_.find(hwnd) == tops_.end()) return;  // destroyed on hearing it
    }
    // A manager takes the property away when the window is withdrawn:
    // that says nothing of minimising.
    if (!present) return;
    t.netHidden = has(atoms_[kHidden]);
    FollowIconic(hwnd, t);
  }
}

// The manager says a window is minimised in two places: WM_STATE and
// _NET_WM_STATE_HIDDEN. It changes them one after the other, and not
// always together: under load a manager has been seen to unmap the
// window and mark it hidden at once but to set WM_STATE only seconds
// later, and a window that reads WM_STATE that late finds it normal
// again if it was restored meanwhile. So either one saying minimised is
// taken, and the window follows when what the two say together changes
// (not whenever it differs from t.iconic, which the layer's own requests
// set first: a restore it asked for must not be undone by a WM_STATE that
// still says iconic while the hidden mark is already gone).
void X11Backend::FollowIconic(HWND hwnd, Top& t) {
  bool iconic = t.wmIconic || t.netHidden;
  if (iconic == t.managerIconic) return;
  t.managerIconic = iconic;
  if (iconic == t.iconic) return;
  t.iconic = iconic;
  if (iconic) {
    ShowWindow(hwnd, SW_SHOWMINNOACTIVE);
  } else {
    ShowWindow(hwnd, t.maximized ? SW_SHOWMAXIMIZED : SW_RESTORE);
    if (auto again = tops_.find(hwnd); again != tops_.end()) FollowGeometry(hwnd, again->second);
  }
}

void X11Backend::DropSurface(HWND top) {
  auto it = tops_.find(top);
  if (it == tops_.end()) return;
  if (!lost_) {
    if (it->second.ic != nullptr) XDestroyIC(it->second.ic);
    XDestroyWindow(dpy_, it->second.xid);
    XFlush(dpy_);
  }
  if (focused_ == it->second.xid) focused_ = 0;
  if (askedActive_ == top) askedActive_ = nullptr;
  tops_.erase(it);
}

void X11Backend::PutImage(const Top& t, const RECT& r) {
  const Surface* s = t.surface;
  if (s == nullptr || s->width <= 0 || s->height <= 0 || lost_) return;
  RECT all{0, 0, s->width, s->height};
  RECT part;
  if (!IntersectRect(&part, &r, &all)) return;
  // The surface's 0x00RRGGBB words are the server's 24-bit TrueColor
  // pixels as they are; the image borrows them for the one request.
  XImage* image = XCreateImage(dpy_, static_cast<Visual*>(visual_), static_cast<unsigned>(depth_), ZPixmap, 0,
                               reinterpret_cast<char*>(const_cast<std::uint32_t*>(s->pixels.data())),
                               static_cast<unsigned>(s->width), static_cast<unsigned>(s->height), 32, s->width * 4);
  if (image == nullptr) return;
  // Under a manager's frame the X window starts where the frame ends.
  int dx = t.managed ? t.sides.left : 0;
  int dy = t.managed ? t.sides.top : 0;
  XPutImage(dpy_, t.xid, static_cast<GC>(gc_), image, part.left, part.top, part.left - dx, part.top - dy,
            static_cast<unsigned>(part.right - part.left), static_cast<unsigned>(part.bottom - part.top));
  image->data = nullptr;  // not ours to free
  XDestroyImage(image);
}

void X11Backend::Present(HWND top, const Surface& surface, const RECT& changed) {
  auto it = tops_.find(top);
  if (it == tops_.end()) return;
  it->second.surface = &surface;
  PutImage(it->second, changed);
  XFlush(dpy_);
}

void X11Backend::SetCursor(int cursorId) {
  if (lost_) return;
  auto it = cursors_.find(cursorId);
  if (it == cursors_.end()) it = cursors_.emplace(cursorId, XCreateFontCursor(dpy_, CursorGlyph(cursorId))).first;
  if (it->second == cursor_) return;
  cursor_ = it->second;
  for (auto& [h, t] : tops_) XDefineCursor(dpy_, t.xid, cursor_);
  XFlush(dpy_);
}

void X11Backend::Wake() {
  if (wakeWrite_) sys_Wake(wakeWrite_.get());
}

void X11Backend::SyncFocus() {
  if (lost_) return;
  if (windowManager_) {
    AskActivation();
    return;
  }
  HWND active = GetActiveWindow();
  auto it = tops_.find(active);
  if (it == tops_.end() || !it->second.viewable || it->second.xid == focused_) return;
  XSetInputFocus(dpy_, it->second.xid, RevertToPointerRoot, CurrentTime);
  focused_ = it->second.xid;
}

// Under a manager only it may move the focus: a window the layer made
// active on its own (one shown or brought to the front by the program,
// not by a click the manager saw) is asked for (EWMH _NET_ACTIVE_WINDOW),
// once, so that a manager that refuses is not asked again and again.
void X11Backend::AskActivation() {
  HWND active = GetActiveWindow();
  auto it = tops_.find(active);
  // Shown is enough: the manager takes the request after the map that went
  // before it, so a window just mapped is asked for before the manager's
  // own focus on the map can make another window the active one here.
  if (it == tops_.end() || !it->second.managed || !it->second.shown || it->second.iconic ||
      it->second.xid == focused_ || active == askedActive_)
    return;
  askedActive_ = active;
  XEvent e{};
  e.xclient.type = ClientMessage;
  e.xclient.window = it->second.xid;
  e.xclient.message_type = atoms_[kNetActive];
  e.xclient.format = 32;
  e.xclient.data.l[0] = 1;  // asked by an application
  e.xclient.data.l[1] = CurrentTime;
  e.xclient.data.l[2] = static_cast<long>(focused_);
  XSendEvent(dpy_, root_, False, SubstructureNotifyMask | SubstructureRedirectMask, &e);
}

void X11Backend::CheckFocusLeft() {
  if (!focusLeft_) return;
  focusLeft_ = false;
  Window focus;
  int revert;
  XGetInputFocus(dpy_, &focus, &revert);
  if (Owner(focus) == nullptr && GetActiveWindow() != nullptr) {
    focused_ = 0;
    input::SwitchAway();
  }
}

bool X11Backend::Handle(void* raw) {
  XEvent& e = *static_cast<XEvent*>(raw);
  if (XFilterEvent(&e, None)) return false;
  HWND hwnd = Owner(e.xany.window);
  // A drop runs the layer's targets: like input, it may change windows.
  if (xdnd_ && xdnd_->Handle(e, hwnd != nullptr)) return true;
  if (hwnd == nullptr) return false;
  Top& t = tops_[hwnd];
  switch (e.type) {
    case Expose:
      Exposed(t, &e);
      return false;
    case PropertyNotify: {
      auto atom = static_cast<Atom>(e.xproperty.atom);
      if (atom != atoms_[kFrameExtents] && atom != atoms_[kWmState] && atom != atoms_[kNetWmState]) return false;
      PropertyChanged(hwnd, t, atom);
      return true;
    }
    case MapNotify:
      t.viewable = true;
      FollowGeometry(hwnd, t);
      return true;
    case ReparentNotify:
      // Framed by the manager, or given back to the root when it lets go.
      t.framed = e.xreparent.parent != root_;
      FollowGeometry(hwnd, t);
      return true;
    case UnmapNotify: t.viewable = false; return false;
    case ConfigureNotify:
      if (!windowManager_) return false;
      FollowGeometry(hwnd, t);
      return true;
    case FocusIn:
      if (e.xfocus.mode != NotifyNormal && e.xfocus.mode != NotifyWhileGrabbed) return false;
      if (e.xfocus.detail == NotifyPointer || e.xfocus.detail == NotifyInferior) return false;
      if (t.ic != nullptr) XSetICFocus(t.ic);
      focused_ = t.xid;
      askedActive_ = hwnd;
      if (GetActiveWindow() == nullptr) input::SwitchBack();
      if (GetActiveWindow() != hwnd && !OverrideRedirect(hwnd)) SetActiveWindow(hwnd);
      return true;
    case FocusOut:
      if (e.xfocus.mode != NotifyNormal || e.xfocus.detail == NotifyInferior || e.xfocus.detail == NotifyPointer) {
        return false;
      }
      if (t.ic != nullptr) XUnsetICFocus(t.ic);
      focusLeft_ = true;
      return false;
    case ClientMessage:
      if (static_cast<Atom>(e.xclient.message_type) == atoms_[kProtocols] &&
          static_cast<Atom>(e.xclient.data.l[0]) == atoms_[kDeleteWindow]) {
        PostMessageW(hwnd, WM_CLOSE, 0, 0);
        return true;
      }
      return false;
    case MotionNotify: {
      FollowingMotions(&e);
      // With no button held nothing grabs the pointer: the server delivers
      // a motion to the window the pointer is in, the topmost there (ours
      // have no child windows), and the layer need not ask it again.
      const unsigned int buttons = Button1Mask | Button2Mask | Button3Mask | Button4Mask | Button5Mask;
      if ((e.xmotion.state & buttons) == 0 && e.xmotion.same_screen) {
        input::MoveMouseIn(hwnd, e.xmotion.x_root, e.xmotion.y_root);
      } else {
        input::MoveMouse(e.xmotion.x_root, e.xmotion.y_root);
      }
      return true;
    }
    case ButtonPress:
    case ButtonRelease: {
      bool down = e.type == ButtonPress;
      int x = e.xbutton.x_root;
      int y = e.xbutton.y_root;
      switch (e.xbutton.button) {
        case Button1: down ? input::Press(input::kLeft, x, y) : input::Release(input::kLeft, x, y); return true;
        case Button2: down ? input::Press(input::kMiddle, x, y) : input::Release(input::kMiddle, x, y); return true;
        case Button3: down ? input::Press(input::kRight, x, y) : input::Release(input::kRight, x, y); return true;
        case Button4:
          if (down) input::Wheel(120, x, y);
          return down;
        case Button5:
          if (down) input::Wheel(-120, x, y);
          return down;
        // Buttons 6 and 7 are the wheel tilted (or a touchpad's sideways
        // swipe): left and right.
        case 6:
          if (down) input::HWheel(-120, x, y);
          return down;
        case 7:
          if (down) input::HWheel(120, x, y);
          return down;
        default: return false;
      }
    }
    case KeyPress:
    case KeyRelease: {
      bool numLock = (e.xkey.state & Mod2Mask) != 0;
      KeySym plain = XLookupKeysym(&e.xkey, 0);
      KeySym withNumLock = XLookupKeysym(&e.xkey, 1);
      VirtualKey k = KeyOf(plain, withNumLock, numLock);
      if (e.type == KeyRelease) {
        if (k.vk != 0) input::KeyUp(k.vk, k.extended);
        return k.vk != 0;
      }
      SyncLocks(e.xkey.state, k.vk);
      if (k.vk != 0) input::KeyDown(k.vk, k.extended);
      // Keys the layer translates itself give their characters through
      // TranslateMessage; what no virtual key names (composed and
      // non-US characters) comes as text.
      if (k.vk == 0 && (e.xkey.state & ControlMask) == 0) {
        char buffer[64];
        KeySym sym;
        int n = 0;
        if (t.ic != nullptr) {
          Status status;
          n = Xutf8LookupString(t.ic, &e.xkey, buffer, sizeof buffer, &sym, &status);
          if (status != XLookupChars && status != XLookupBoth) n = 0;
        } else {
          n = XLookupString(&e.xkey, buffer, sizeof buffer, &sym, nullptr);
        }
        for (char16_t c : Utf16Of(buffer, n)) {
          if (c >= 0x20) input::Text(c);
        }
      }
      return true;
    }
    default: return false;
  }
}

// Only where the pointer ends up counts: motions already here that follow
// this one in the same window, with the same buttons and keys, are taken
// and the last stands for them all (a client that handled each one would
// fall behind the pointer whenever handling one takes longer than the
// next takes to come). Anything else ends the run.
void X11Backend::FollowingMotions(void* raw) {
  XEvent& e = *static_cast<XEvent*>(raw);
  XEvent next;
  while (XEventsQueued(dpy_, QueuedAfterReading) > 0) {
    XPeekEvent(dpy_, &next);
    if (next.type != MotionNotify || next.xmotion.window != e.xmotion.window ||
        next.xmotion.state != e.xmotion.state || next.xmotion.same_screen != e.xmotion.same_screen)
      return;
    XNextEvent(dpy_, &e);
  }
}

ForeignDrag* X11Backend::Foreign() { return lost_ ? nullptr : xdnd_.get(); }

namespace {

struct CloseLook {
  unsigned long window;
  Atom protocols;
  Atom delete_window;
  bool seen;
};

// Notes a close of the window and matches nothing, so that XCheckIfEvent
// reads what has arrived and leaves every event in the queue.
Bool NoteClose(Display*, XEvent* e, XPointer arg) {
  auto* look = reinterpret_cast<CloseLook*>(arg);
  if (e->type == ClientMessage && e->xclient.window == look->window &&
      static_cast<Atom>(e->xclient.message_type) == look->protocols &&
      static_cast<Atom>(e->xclient.data.l[0]) == look->delete_window) {
    look->seen = true;
  }
  return False;
}

}  // namespace

bool X11Backend::CloseWaiting(HWND top) {
  if (lost_) return false;
  CloseLook look{XWindowOf(top), atoms_[kProtocols], atoms_[kDeleteWindow], false};
  if (look.window == 0) return false;
  XEvent unused;
  XCheckIfEvent(dpy_, &unused, NoteClose, reinterpret_cast<XPointer>(&look));
  return look.seen;
}

void X11Backend::Exposed(const Top& t, const void* raw) {
  const XExposeEvent& e = static_cast<const XEvent*>(raw)->xexpose;
  RECT r{e.x, e.y, e.x + e.width, e.y + e.height};
  if (t.managed) OffsetRect(&r, t.sides.left, t.sides.top);
  PutImage(t, r);
}

void X11Backend::Settle() {
  if (lost_) return;
  // Only the server's answers to this connection's own requests are drawn
  // now: other events stay queued for the next wait.
  XSync(dpy_, False);
  XEvent e;
  for (auto& [hwnd, t] : tops_) {
    while (XCheckTypedWindowEvent(dpy_, t.xid, Expose, &e)) Exposed(t, &e);
  }
  XFlush(dpy_);
}

WaitResult X11Backend::WaitUntil(std::int64_t until, const std::string&) {
  if (lost_) return WaitResult::kFailed;
  for (;;) {
    SyncFocus();
    XFlush(dpy_);
    bool fed = false;
    while (XPending(dpy_) > 0) {
      XEvent e;
      XNextEvent(dpy_, &e);
      fed = Handle(&e) || fed;
    }
    CheckFocusLeft();
    // A drop whose source sent no data in time is handed over now.
    if (xdnd_ && xdnd_->Expire()) fed = true;
    if (fed || input::Pending()) return WaitResult::kInput;
    std::int64_t now = clock_.NowMs();
    if (until != kForever && now >= until) return WaitResult::kTimeout;
    std::vector<bool> ready;
    // The layer's watched descriptors follow the connection and the wake pipe.
    std::vector<int> fds{ConnectionNumber(dpy_), wakeRead_.get()};
    std::vector<int> watched = WatchedDescriptors();
    fds.insert(fds.end(), watched.begin(), watched.end());
    std::int64_t wait = until == kForever ? -1 : until - now;
    // The wait ends, too, when a drop's data is to be given up.
    const long long dropLeft = xdnd_ ? xdnd_->WaitLeftMs() : -1;
    if (dropLeft >= 0 && (wait < 0 || dropLeft < wait)) wait = dropLeft;
    int r = sys_WaitReadable(fds, wait, ready);
    if (r < 0) {
      lost_ = true;
      return WaitResult::kFailed;
    }
    // A readable connection is read at the top of the loop; a server that
    // has gone makes Xlib's connection-loss handler end the program. The
    // top of the loop also tells the time up.
    if (r == 0) continue;
    if (ready[1]) {
      sys_DrainWake(wakeRead_.get());
      return WaitResult::kInput;
    }
    if (std::find(ready.begin() + 2, ready.end(), true) != ready.end()) return WaitResult::kInput;
  }
}

}  // namespace pw::x11
