// Room platform/x11: the X11 backend, chosen by a program instead of the headless
// one; it shows top-level windows on an X server and turns X input into messages.
//
// The X11 backend: top-level windows as X windows, their surfaces shown
// with XPutImage, X input turned into the layer's input.
//
// Only top-level windows are X windows; children live in their top-level's
// surface. A popup without a caption (menus, bubbles, drop-down lists) is
// override-redirect, so no window manager frames or moves it. Surfaces are
// put on Expose and after each paint (the changed rectangle only).
//
// With no window manager (a bare server such as Xvfb) the layer's own
// frame and caption are all there is, and the backend gives the active
// window the X focus itself, since the server's focus otherwise follows
// the pointer. With one (_NET_SUPPORTING_WM_CHECK on the root), every
// top-level window but the caption-less popups is the manager's: its frame
// is the layer's frame, so the X window holds only what lies inside it
// (menu bar and client area); with north-west gravity the position asked
// for is the frame's corner. The frame's sides come from _NET_FRAME_EXTENTS (for
// a window still to be made, from a window that asked with
// _NET_REQUEST_FRAME_EXTENTS). The backend names windows (_NET_WM_NAME) and
// their owners (WM_TRANSIENT_FOR); what the manager does comes back to the
// layer: a move or size as the window's new rectangle, iconic state
// (WM_STATE, or _NET_WM_STATE_HIDDEN, whichever comes first) and maximised
// state (_NET_WM_STATE) as the placement, its
// close button as WM_CLOSE (WM_DELETE_WINDOW).
//
// Pointer motions ask the server nothing: motions already queued together
// in one window are taken as the last of them, and one that comes with no
// button held names the window it arrived in as the one shown under the
// pointer (TopLevelAt, a round trip or more, is left to presses, releases
// and drops, and to motions while a button holds the pointer grabbed).
//
// Waiting: poll() on the connection and a wake pipe until the next timer
// (or until a drop whose data is on its way is to be given up).
// A wait that cannot poll answers kFailed from then on; a lost server
// ends the program through Xlib's connection-loss handler (Xlib cannot go
// on after it), with a message saying so.
//
// Drag and drop with other programs goes through XDND (x11_xdnd.h): every
// top-level window takes drops, and drags leave through Foreign().
//
// Life: Open connects (null with the reason when the display cannot be
// opened); the destructor closes every X window and the connection.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include "base/sys/sys_fd.h"
#include "platform/base/backend.h"

struct _XDisplay;
struct _XIM;
struct _XIC;

namespace pw::x11 {

class Xdnd;

class X11Backend final : public Backend {
 public:
  static std::unique_ptr<X11Backend> Open(std::string* error);
  ~X11Backend() override;
  X11Backend(const X11Backend&) = delete;
  X11Backend& operator=(const X11Backend&) = delete;

  Clock& GetClock() override { return clock_; }
  SIZE ScreenSize() override;
  int Dpi() override { return dpi_; }
  void PlaceSurface(HWND top, const RECT& screen, bool shown) override;
  void DropSurface(HWND top) override;
  void Present(HWND top, const Surface& surface, const RECT& changed) override;
  void SetCursor(int cursorId) override;
  void IconChanged(HWND top) override;
  bool ManagedFrame(HWND top, DWORD style, DWORD exStyle, RECT* sides) override;
  void RequestPlacement(HWND top, int command) override;
  bool StartManagedSize(HWND top, POINT screen) override;
  bool TopLevelAt(POINT screen, HWND* top) override;
  WaitResult WaitUntil(std::int64_t until, const std::string& waitingFor) override;
  void Settle() override;
  ForeignDrag* Foreign() override;
  bool CloseWaiting(HWND top) override;

  // The X window of a top-level window, 0 when it has none.
  unsigned long XWindowOf(HWND top) const;
  // Whether the server shows the window (mapped, not just asked to be).
  bool Shows(HWND top) const;
  bool HasWindowManager() const { return windowManager_; }
  // For tests: new windows are made as when the manager answers the
  // question of its frame's sides too late (with no sides at all).
  void GuessNoFrame() {
    probed_ = true;
    defaultSides_ = {};
    sidesAnswered_ = false;
  }
  // Ends a wait early (safe from a signal handler).
  void Wake();

 private:
  struct Top {
    unsigned long xid = 0;
    RECT placed;
    bool shown = false;
    bool viewable = false;
    const Surface* surface = nullptr;
    _XIC* ic = nullptr;
    bool managed = false;   // the window manager's to frame
    bool framed = false;    // in the manager's frame now
    RECT sides{};           // its frame's sides (managed only)
    bool ownSides = false;  // sides read from its own frame, not guessed
    RECT asked{};           // the rectangle the layer last asked for
    bool iconic = false;         // as the layer has it (asked for, or heard of)
    bool wmIconic = false;       // WM_STATE says iconic
    bool netHidden = false;      // _NET_WM_STATE says hidden
    bool managerIconic = false;  // either of them, as last followed
    bool maximized = false;
  };

  X11Backend() = default;
  bool Handle(void* event);  // true when it fed input
  // Takes the motions queued right after the motion `event` in its window
  // into it: the event becomes the last of them.
  void FollowingMotions(void* event);
  void PutImage(const Top& t, const RECT& r);
  // Draws again the part of the top window an Expose event names (`raw` is
  // its XEvent).
  void Exposed(const Top& t, const void* raw);
  void NameWindow(HWND top, Top& t);
  void ShowIcon(HWND top, const Top& t);
  void SyncFocus();
  void AskActivation();
  void CheckFocusLeft();
  HWND Owner(unsigned long xid) const;
  RECT DefaultSides();
  RECT Request(const Top& t, const RECT& frame) const;
  void FollowGeometry(HWND hwnd, Top& t);
  void PropertyChanged(HWND hwnd, Top& t, unsigned long atom);
  void FollowIconic(HWND hwnd, Top& t);
  void SetMaximizedState(const Top& t, bool on);

  LiveClock clock_;
  _XDisplay* dpy_ = nullptr;
  // Read once: a resolution that changed under a running program would
  // change the size of fonts it has already made.
  int dpi_ = 96;
  _XIM* im_ = nullptr;
  unsigned long root_ = 0;
  void* visual_ = nullptr;
  int depth_ = 24;
  void* gc_ = nullptr;
  bool windowManager_ = false;
  bool lost_ = false;
  bool focusLeft_ = false;
  unsigned long focused_ = 0;
  HWND askedActive_ = nullptr;  // the window last asked of the manager, or focused by it
  std::map<HWND, Top> tops_;
  std::map<int, unsigned long> cursors_;
  unsigned long cursor_ = 0;
  UniqueFd wakeRead_;
  UniqueFd wakeWrite_;
  unsigned long atoms_[24] = {};
  bool probed_ = false;
  RECT defaultSides_{};
  bool sidesAnswered_ = false;  // defaultSides_ are the manager's, not a guess
  std::unique_ptr<Xdnd> xdnd_;
};

}  // namespace pw::x11
