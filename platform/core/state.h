// Internal to the window layer: the one process-wide state behind every pw
// call, its window table and the records in it. Nothing outside platform/
// includes this header.
//
// Life of a window record: CreateWindowEx takes a slot and a generation and
// makes the handle from both; DestroyWindow marks the record destroying (so
// re-entered destruction does nothing), destroys owned and child windows,
// sends WM_DESTROY and WM_NCDESTROY, runs the property-removal hook, then
// frees the slot and bumps its generation. From then on Find() answers null
// for the old handle, so every call on it fails cleanly and no queued
// message for it is delivered.
//
// Window procedures may destroy any window, their own included, while they
// run: code that calls a procedure never keeps a Window* across the call,
// it looks the handle up again.
#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/answers.h"
#include "platform/base/backend.h"
#include "platform/base/pw_ole.h"
#include "platform/base/pw_codes.h"
#include "platform/base/region.h"
#include "platform/core/window.h"
#include "platform/core/window_icon.h"

namespace pw::detail {

struct WindowClass {
  std::u16string name;
  ATOM atom = 0;
  UINT style = 0;
  WNDPROC proc = nullptr;
  HINSTANCE instance = nullptr;
  HICON icon = nullptr;
  HICON iconSmall = nullptr;
  HCURSOR cursor = nullptr;
  HBRUSH background = nullptr;
  int windowExtra = 0;
  std::vector<unsigned char> classExtra;
  int windowCount = 0;
};

enum class Placement { kNormal, kMinimized, kMaximized };

// One of a window's own scroll bars (shown while the style has WS_HSCROLL
// or WS_VSCROLL).
struct ScrollBar {
  int min = 0;
  int max = 100;
  UINT page = 0;
  int pos = 0;
  int trackPos = 0;
  bool tracking = false;
};

// The drop target registered for a window: the window's reference on it
// goes with the record, however the window ends.
struct DropTargetRef {
  IDropTarget* target = nullptr;
  DropTargetRef() = default;
  DropTargetRef(const DropTargetRef&) = delete;
  DropTargetRef& operator=(const DropTargetRef&) = delete;
  ~DropTargetRef() { Reset(nullptr); }
  void Reset(IDropTarget* t) {
    if (t != nullptr) t->AddRef();
    IDropTarget* old = target;
    target = t;
    if (old != nullptr) old->Release();
  }
};

struct Window {
  HWND handle = nullptr;
  WindowClass* cls = nullptr;
  DWORD style = 0;
  DWORD exStyle = 0;
  WNDPROC proc = nullptr;
  HINSTANCE instance = nullptr;
  LONG_PTR id = 0;  // child identifier, or the menu of a top-level window
  LONG_PTR userData = 0;
  std::vector<unsigned char> extra;
  std::u16string text;
  HWND parent = nullptr;
  HWND owner = nullptr;
  std::vector<HWND> children;  // bottom of the Z order first
  RECT rect;                   // in the parent's client coordinates (screen for top-level)
  RECT restoreRect;            // the normal rectangle while minimised or maximised
  Placement placement = Placement::kNormal;
  bool destroying = false;
  std::vector<std::pair<std::u16string, HANDLE>> props;
  // Painting.
  bool hasUpdate = false;
  RECT update;  // client coordinates
  bool erase = false;
  bool frameDirty = false;
  std::uint64_t updateStamp = 0;
  std::unique_ptr<Surface> surface;  // top-level windows only
  std::vector<RECT> unpresented;     // surface rectangles drawn since the last present
  // A standard control's own state; shared so that a control handler keeps
  // it alive while a notification it sent destroys the window.
  std::shared_ptr<void> control;
  ScrollBar scroll[2];  // SB_HORZ, SB_VERT
  // What a window manager shows for a top-level window when minimised.
  std::shared_ptr<const WindowIcon> icon;
  std::u16string iconName;
  DropTargetRef dropTarget;
};

struct Timer {
  HWND hwnd = nullptr;
  UINT_PTR id = 0;
  UINT period = 0;
  TIMERPROC proc = nullptr;
  std::int64_t due = 0;
  std::uint64_t order = 0;  // equal due times fire in the order the timers were set
};

// One piece of input as it was fed, resolved into a message only when a
// message loop takes it, so that hit testing sees the windows as they are
// by then.
struct RawInput {
  enum Kind { kMove, kButtonDown, kButtonUp, kWheel, kHWheel, kKeyDown, kKeyUp, kText } kind = kMove;
  POINT pt;
  int button = 0;  // 0 left, 1 right, 2 middle
  int vk = 0;
  bool extended = false;
  int wheel = 0;
  char16_t text = 0;  // kText: a character typed that no virtual key gives
  std::int64_t time = 0;
  // kMove: the top-level window the backend saw the pointer arrive in (the
  // one the screen shows at pt then); null when it does not know.
  HWND shownTop = nullptr;
};

struct Slot {
  std::uint32_t generation = 1;
  std::unique_ptr<Window> window;
};

struct DeviceContext;
struct GdiTable;

struct State {
  std::unique_ptr<Backend> backend;
  std::unique_ptr<Answers> answers;
  std::vector<Slot> slots;
  std::deque<std::uint32_t> freeSlots;  // oldest freed first: a slot's reuse is as late as it can be
  std::vector<HWND> topLevels;          // bottom of the Z order first
  std::vector<std::unique_ptr<WindowClass>> classes;
  ATOM nextAtom = 0xC000;
  std::vector<std::u16string> registeredMessages;

  std::deque<MSG> posted;
  std::deque<RawInput> raw;
  std::deque<MSG> input;
  bool quitPosted = false;
  int quitCode = 0;
  MSG lastMessage;

  std::vector<Timer> timers;
  UINT_PTR nextTimerId = 0x7FF0;
  std::uint64_t timerOrder = 0;
  std::uint64_t updateStamp = 0;
  // Moves on whenever a window's place, size, frame, stacking or
  // visibility may have changed: a device context kept since then finds
  // its origin and visible part again before it draws.
  std::uint64_t geometryStamp = 0;

  HWND focus = nullptr;
  HWND previousFocus = nullptr;  // what had the focus before SetFocus last moved it
  HWND active = nullptr;
  HWND capture = nullptr;
  bool appActive = false;

  std::array<BYTE, 256> keys{};  // bit 0x80 down, bit 0x01 toggled
  POINT cursorPos;
  HCURSOR cursor = nullptr;
  // Double clicks: the last press that could start one.
  HWND clickWindow = nullptr;
  int clickButton = -1;
  std::int64_t clickTime = 0;
  POINT clickPoint;
  bool clickWasDouble = false;
  HWND mouseWindow = nullptr;  // where the pointer last was
  // The caption button held down (shown pushed while the pointer is on it).
  HWND pushedCaptionWindow = nullptr;
  LRESULT pushedCaptionButton = 0;

  std::function<void(HWND)> propertyRemovalHook;
  std::vector<COLORREF> brushes;  // made by CreateSolidBrush; kDeletedBrush once deleted
  std::vector<std::size_t> freeBrushes;  // deleted slots of brushes, taken again first
  HWND activeBeforeSwitch = nullptr;
  std::vector<std::unique_ptr<DeviceContext>> dcs;
  DWORD commDlgError = 0;  // why the last common dialog failed
  std::unique_ptr<GdiTable> gdi;  // pens, fonts, bitmaps, palettes, regions
  std::uint64_t nextDc = 1;
  int defaultPositionCount = 0;
  int failedWaits = 0;
  std::int64_t unpresentedSince = -1;  // when drawing first went unpresented, or -1
  std::vector<std::pair<int, std::function<void()>>> watches;  // descriptor, what runs when it can be read
  HWND foreignDropWindow = nullptr;  // the window another program's drag is over
  int foreignDropWaitMs = 10000;     // SetForeignDropWaitMs
};

State& St();
void ResetState(std::unique_ptr<Backend> backend);

Window* Find(HWND hwnd);  // null for a handle that is not a live window
HWND MakeHandle(std::uint32_t index, std::uint32_t generation);

// Calls the window's current procedure (nothing, 0, for a dead handle).
LRESULT Send(HWND hwnd, UINT msg, WPARAM w, LPARAM l);

// Geometry helpers (window.cpp, geometry.cpp).
RECT NonClientInsets(const Window& w);   // left, top, right, bottom thicknesses
// The parts of a window's non-client area, in window coordinates. Under a
// window manager's frame (managed) the layer has no frame or caption of
// its own: only the menu bar, edges and scroll bars lie inside that frame.
struct FrameParts {
  RECT insets{};
  bool managed = false;
  int frame = 0;      // thickness of the layer's own frame
  RECT caption{};     // empty without one
  RECT menuBar{};     // empty without one
};
FrameParts FrameOf(const Window& w);
bool IsManaged(const Window& w);

// The caption buttons and what a press on the caption or the border does
// (frame_track.cpp). A button's rectangle is in window coordinates, empty
// when the window has no such button (HTCLOSE needs WS_SYSMENU,
// HTMAXBUTTON WS_MAXIMIZEBOX, HTMINBUTTON WS_MINIMIZEBOX; a minimised
// window shows no minimise button).
RECT CaptionButtonRect(const Window& w, const FrameParts& f, LRESULT button);
void PaintCaptionButtons(HWND hwnd, HDC windowDc, const FrameParts& f);
// Shows the button pushed while the pointer stays on it; let go there, the
// window gets the button's system command.
void TrackCaptionButton(HWND hwnd, LRESULT button);
// Moves (HTCAPTION) or sizes (HTLEFT..HTBOTTOMRIGHT) the window with the
// pointer until the button comes up; Escape puts it back.
void TrackMoveSize(HWND hwnd, LRESULT hit, POINT screen);
POINT ClientOriginOnScreen(const Window& w);
POINT WindowOriginOnScreen(const Window& w);
HWND TopLevelOf(HWND hwnd);
bool IsShownOnScreen(const Window& w);  // it and every ancestor visible
std::vector<HWND>& SiblingList(const Window& w);
// Where pixels of a window land in its top-level surface.
POINT WindowOriginInSurface(const Window& w);
// The part of the window (client only, or whole) its painting may touch,
// in surface coordinates: ancestors' clients, higher siblings and, with
// WS_CLIPCHILDREN, its children are cut away.
Region VisibleRegion(const Window& w, bool clientOnly);

// shownTop: the top-level window known to be shown at the point, so that
// the backend need not be asked; null to ask it.
HWND DeepestAt(POINT screen, bool* blocked, HWND shownTop = nullptr);

// Painting helpers (paint.cpp).
void InvalidateClient(HWND hwnd, const RECT* rect, bool erase, bool withChildren);
void InvalidateFrame(HWND hwnd);
// The frame and client of a window and (through clip-children windows
// too) of every visible window inside it.
void InvalidateWhole(HWND hwnd);
inline void GeometryChanged() { ++St().geometryStamp; }
void EnsureSurface(Window& top);
void PlaceTopLevel(Window& top);
bool NextPaintWindow(HWND filter, HWND* out);
void ForgetPainting(HWND hwnd);
// Drawing reaches the screen once per round of painting: what the device
// contexts of a top-level window changed is gathered and presented when the
// loop waits, when UpdateWindow asks for it, or sooner when drawing goes on
// without a break.
void PresentDrawn();
// The same once the oldest drawing not presented has waited long enough.
void PresentDrawnAfterWhile();

// Focus helpers (focus.cpp).
void WindowGoing(HWND hwnd);  // drops focus, activation and capture held by a hidden or dying window
HWND ActivateWindow(HWND top, WORD how);
void SetAppActive(bool active);

// The wait behind WaitForInput, for loops whose filter leaves queued
// messages where they are: only the backend's input, a scripted step or the
// timer due at timerDue can end it.
WaitResult WaitPastQueues(std::int64_t deadline, std::int64_t timerDue);

// Timers (timers.cpp).
std::int64_t NextTimerDue();
bool TakeDueTimer(HWND filter, UINT minMsg, UINT maxMsg, bool remove, MSG* out);
void KillWindowTimers(HWND hwnd);

// Input (input.cpp).
bool ResolveRawInput();

// Window scroll bars (scrollbar.cpp): drawing into the frame, and the
// tracking a press on one starts.
void PaintScrollBars(HWND hwnd, HDC windowDc);
void TrackScrollBar(HWND hwnd, LRESULT hit, POINT screen);

// The standard control classes live in the room above (platform/controls),
// which hands their registration here once (pw::InstallStandardControls);
// every reset from then on registers them again. Registers them at once
// when the state already exists.
void SetStandardClasses(void (*register_classes)());

// Text conversions for the narrow forms: bytes read as Latin-1 with 0x80 as
// the euro sign; characters outside that written as '?'.
std::u16string Widen(const char* text);
std::string Narrow(std::u16string_view text);
bool SameNameNoCase(std::u16string_view a, std::u16string_view b);
std::u16string ClassAndTitle(HWND hwnd);
std::string ToUtf8(std::u16string_view text);

}  // namespace pw::detail
