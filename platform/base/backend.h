// The backend: what the window layer needs from the thing that shows its
// windows and hands it input. Everything else in pw is backend-free; the
// backend never sees a window procedure or a message.
//
// A backend gives the layer
//   - a clock (GetClock): milliseconds that only move forward. The live
//     clock reads the system's monotonic clock; the headless one is virtual
//     and moves only when a wait advances it, so tests never sleep;
//   - the screen (ScreenSize, Dpi);
//   - top-level surfaces: each top-level window owns a 32-bit surface (its
//     whole window rectangle, non-client parts included). The layer tells
//     the backend where the window is and whether it is shown
//     (PlaceSurface), when it is gone (DropSurface), and which rectangle of
//     its pixels changed (Present; rectangles in surface coordinates);
//   - the pointer's shape (SetCursor, a system cursor identifier IDC_*);
//   - a window manager's frame (ManagedFrame): where one frames and moves
//     top-level windows, the layer's window rectangle is that frame and the
//     backend shows only what lies inside it; the layer asks the manager to
//     minimise, maximise or restore such a window (RequestPlacement) and
//     follows what the manager did (through SetWindowPos and ShowWindow);
//   - waiting (WaitUntil): blocks until input arrives or the clock reaches
//     `until` (kForever: no time limit). Input is fed through pw::input
//     from inside the wait. The only way the layer waits is
//     pw::WaitForInput, which GetMessage, WaitMessage and every modal loop
//     use; so a headless run never blocks on wall-clock time.
//
// Life: pw::InstallBackend hands the backend to the layer and resets every
// window, class, queue and timer of the previous one (tests start clean).
#pragma once

#include <cstdint>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "platform/base/pw_ole.h"
#include "platform/base/pw_types.h"

namespace pw {

constexpr std::int64_t kForever = std::numeric_limits<std::int64_t>::max();

class Clock {
 public:
  virtual ~Clock() = default;
  virtual std::int64_t NowMs() const = 0;
};

// The system's monotonic clock (sys_MonotonicMs).
class LiveClock final : public Clock {
 public:
  std::int64_t NowMs() const override;
};

// Time that moves only when told to.
class VirtualClock final : public Clock {
 public:
  std::int64_t NowMs() const override { return now_; }
  void AdvanceTo(std::int64_t t) {
    if (t > now_) now_ = t;
  }
  void Advance(std::int64_t ms) { AdvanceTo(now_ + ms); }

 private:
  std::int64_t now_ = 1000;  // not 0, so that "time 0" never looks like "now"
};

// 0x00RRGGBB pixels, rows top to bottom.
struct Surface {
  int width = 0;
  int height = 0;
  std::vector<std::uint32_t> pixels;

  void Resize(int w, int h, std::uint32_t fill = 0);
  std::uint32_t At(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }
};

enum class WaitResult {
  kInput,    // input or a scripted step arrived (or may have): look again
  kTimeout,  // the clock reached `until`
  kFailed,   // nothing can ever arrive: the caller must stop waiting
};

// A drag of this process that leaves its windows: the backend carries it
// on to the windows of other programs (DoDragDrop asks it while the pointer
// is over no window of the layer's).
class ForeignDrag {
 public:
  virtual ~ForeignDrag() = default;
  // The pointer is at `screen`: the effect that another program's window
  // there would take (DROPEFFECT_NONE for none or no window).
  virtual DWORD Over(IDataObject* data, POINT screen, DWORD keyState, DWORD allowed) = 0;
  // The pointer went back to the layer's windows, or the drag was cancelled.
  virtual void Leave() = 0;
  // Dropped at `screen`: the effect the receiving program reports it took.
  // Answers only when that program has finished with the data (or gave up
  // answering), since the data object ends after the drag.
  virtual DWORD Drop(IDataObject* data, POINT screen, DWORD keyState, DWORD allowed) = 0;
  // Whether another program's drop on the layer's windows is still handing
  // over its data (no drag of the layer's may start then).
  virtual bool Receiving() const { return false; }
};

class Backend {
 public:
  virtual ~Backend() = default;

  virtual Clock& GetClock() = 0;
  virtual SIZE ScreenSize() = 0;
  virtual int Dpi() = 0;

  // screen: the window's rectangle on the screen.
  virtual void PlaceSurface(HWND top, const RECT& screen, bool shown) = 0;
  virtual void DropSurface(HWND top) = 0;
  virtual void Present(HWND top, const Surface& surface, const RECT& changed) = 0;
  virtual void SetCursor(int cursorId) = 0;
  // A top-level window's icon picture or icon name changed (pw::GetWindowIcon
  // and pw::GetWindowIconName tell what it is now).
  virtual void IconChanged(HWND) {}
  // The sides (left, top, right, bottom thickness) of the frame a window
  // manager draws around a top-level window of this style: the window's own
  // when it has one (top may be null for a window still to be made). False
  // when the layer draws the frame itself.
  virtual bool ManagedFrame(HWND /*top*/, DWORD /*style*/, DWORD /*exStyle*/, RECT* /*sides*/) { return false; }
  // Asks the manager of a framed window to minimise (SW_MINIMIZE), maximise
  // (SW_SHOWMAXIMIZED) or restore (SW_RESTORE) it.
  virtual void RequestPlacement(HWND /*top*/, int /*command*/) {}
  // Hands a size from the bottom-right corner that the left button began
  // at `screen` to the manager of a framed window: true when it took it
  // over (and with it the pointer until the button goes up).
  virtual bool StartManagedSize(HWND /*top*/, POINT /*screen*/) { return false; }
  // The top-level window of the layer's that the screen shows at `screen`:
  // the topmost there in the stacking the server keeps, the one the user
  // sees (a window manager's frame stands for the window inside it). *top
  // is null when another program's window, a part of the manager's or no
  // window of the layer's lies there. False when the backend keeps no
  // stacking of its own: the layer's order of its windows decides.
  virtual bool TopLevelAt(POINT /*screen*/, HWND* /*top*/) { return false; }

  // waitingFor names the window a loop waits for ("<class> <title>"), for
  // the failure a backend reports when nothing can arrive.
  virtual WaitResult WaitUntil(std::int64_t until, const std::string& waitingFor) = 0;
  // Where drags go that leave the layer's windows; null: nowhere.
  virtual ForeignDrag* Foreign() { return nullptr; }
  // Whether a request to close the top-level window (a window manager's
  // close) has arrived and waits, unread, for the next wait. Takes nothing
  // away: the wait still hands it to the layer.
  virtual bool CloseWaiting(HWND /*top*/) { return false; }
  // Makes the screen show what was handed to it, before a wait that reads
  // nothing: what was asked arrives, and the places the screen itself must
  // draw again (where a closed popup stood) are drawn from the surfaces.
  // What else comes meanwhile waits for the next wait.
  virtual void Settle() {}
};

// Hands the layer its backend and starts from a clean state.
void InstallBackend(std::unique_ptr<Backend> backend);
Backend& GetBackend();
// Milliseconds of the backend's clock.
std::int64_t Now();

// Waits for input, a timer or a scripted step until `deadline` (kForever:
// no limit). kFailed means no input can ever come (headless, nothing
// queued, no timer): loops must end instead of waiting again.
WaitResult WaitForInput(std::int64_t deadline);

}  // namespace pw
