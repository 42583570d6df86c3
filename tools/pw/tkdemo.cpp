// tkdemo: builds windows from toolkit calls and prints each toolkit event,
// one line each:
//   root PATH                 the root variable the start-up set
//   shown SPLASH DEBUG MAIN   the splash, debug and main windows show;
//                             SPLASH and DEBUG as x,y,w,h on the screen,
//                             MAIN the main window's X window (0 headless)
//   event kind=K detail=D value=V x=X y=Y
//   tick S                    the one-second tick entry, S seconds in
// Options: --log FILE (else standard output); --root prints the root and
// ends; --lines N writes N lines to the debug window (default 20);
// --hold MS keeps the splash up that long before the loop starts;
// --quit-after S ends the program S seconds into the loop. Closing the main
// window ends it too (exit code 0).
// --frames shows a frame instead: a menu bar (File: Open 101, Quit 102), two
// canvases split by a bar, and a log window fed 300 lines; it prints
//   frames BAR CANVAS MAIN    the bar's and the upper canvas's middle on
//                             the screen as x,y, MAIN the frame's X window
//   key 0xM+C                 a key event: modifier bits M, toolkit code C
// --mdi shows an MDI frame with an icon (its icon name "tkdemo icon") and
// two children, "tkdemo one" and "tkdemo two", each with a canvas and its
// own Edit menu (pop-up 301 with Copy 201 in one, 302 with Paste 202 in
// two); it prints
//   mdi MAIN                  the frame's X window
// SIGTERM or SIGHUP ends any scene as closing its frame does (exit code 0).
// --panel shows a modal panel of controls instead (see tkdemo_panel.cpp);
// the end of the session closes the panel first.
// --ui shows a panel made through the UI object paths (see tkdemo_ui.cpp).
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "base/sys/sys_env.h"
#include "platform/core/headless.h"
#include "platform/core/input.h"
#include "platform/core/message.h"
#include "platform/core/window.h"
#include "platform/x11/backend_choice.h"
#include "platform/x11/x11_backend.h"
#include "toolkit/frames/tk_canvas.h"
#include "toolkit/startup/tk_startup.h"
#include "toolkit/windows/tk_debug.h"
#include "toolkit/windows/tk_events.h"
#include "toolkit/icon/icon_file.h"
#include "toolkit/frames/tk_frame.h"
#include "toolkit/frames/tk_graphics.h"
#include "toolkit/frames/tk_menu.h"
#include "toolkit/frames/tk_panes.h"
#include "toolkit/frames/tk_text_panel.h"
#include "toolkit/windows/tk_init.h"
#include "toolkit/windows/tk_tick.h"
#include "toolkit/windows/tk_window.h"
#include "tkdemo_panel.h"
#include "tkdemo_ui.h"

namespace {

std::FILE* g_log = stdout;

void Say(const std::string& line) {
  std::fprintf(g_log, "%s\n", line.c_str());
  std::fflush(g_log);
}

class PrintingProgram : public ToolkitProgram {
 public:
  int HandleEvent(const ToolkitEvent& e) override {
    if (e.kind == TK_IDLE) return 0;
    Say("event kind=" + std::to_string(e.kind) + " detail=" + std::to_string(e.detail) + " value=" +
        std::to_string(e.value) + " x=" + std::to_string(e.x) + " y=" + std::to_string(e.y));
    if (e.kind == TK_KEY && e.detail >= 0x400) {
      char text[40];
      std::snprintf(text, sizeof text, "key 0x%x+%d", e.detail & 0xFC00, e.detail & 0x3FF);
      Say(text);
    }
    if (e.kind == TK_CLOSE) return 2;
    // The log panel follows in the chain.
    return next() != nullptr ? next()->HandleEvent(e) : 0;
  }
};

std::string Middle(ToolkitWindow* object) {
  pw::RECT r{0, 0, 0, 0};
  pw::GetWindowRect(object->window(), &r);
  return std::to_string((r.left + r.right) / 2) + "," + std::to_string((r.top + r.bottom) / 2);
}

void ShowBeforeTheLoop(pw::HWND main, int hold_ms);

// The frame scene: runs until the frame is closed.
int RunFrames() {
  FrameWindow* frame = tk_CreateMainFrame(Rect{40, 40, 539, 439}, WString("tkdemo frames"), TK_FRAME_FOOTER, 0);
  if (frame == nullptr) return 1;
  std::unique_ptr<MenuBar> bar(tk_CreateMenuBar(frame));
  std::unique_ptr<PopupMenu> file(tk_CreateSubmenu(WString("File"), bar.get(), 100, nullptr));
  tk_AddMenuBarEntry(frame, bar.get(), file.get(), WString("File"), 1);
  std::unique_ptr<MenuCommand> open(tk_AddMenuCommand(file.get(), WString("Open"), 101, nullptr, 1));
  std::unique_ptr<MenuCommand> quit(tk_AddMenuCommand(file.get(), WString("Quit"), 102, nullptr, 1));
  frame->Show(1);
  CanvasView* upper = tk_CreateCanvas(frame, TK_MASK_KEYS | TK_MASK_PRESS, 0, -1);
  pw::RECT client;
  pw::GetClientRect(frame->window(), &client);
  CanvasView* lower = tk_CreateSplitter(upper, (client.bottom - frame->footer_height()) / 2, TK_MASK_PRESS);
  if (upper == nullptr || lower == nullptr) return 1;
  tk_SetFooterTexts(frame, WString("tkdemo"), WString("frames"));
  FrameWindow* log_frame = tk_CreateDocumentWindow(frame, WString("tkdemo log"), 400, 300, TK_FRAME_OWNED);
  pw::MoveWindow(log_frame->window(), 560, 40, 400, 300, pw::TRUE);
  log_frame->Show(1);
  CanvasView* log_canvas = tk_CreateCanvas(log_frame, 0, 0, -1);
  PrintingProgram program;
  tk_SetProgram(&program);
  TextPanel panel;
  panel.Attach(log_frame, log_canvas, 1000);
  for (int i = 1; i <= 300; ++i) panel.LogMess("tkdemo log line " + std::to_string(i) + "\tand a TAB");
  ShowBeforeTheLoop(frame->window(), 0);
  // Events wait for the loop: the paints of the first show went by unseen.
  panel.Refresh();
  tk_FlushDrawing();
  auto* x = dynamic_cast<pw::x11::X11Backend*>(&pw::GetBackend());
  Say("frames " + Middle(upper->bar_below) + " " + Middle(upper) + " " +
      std::to_string(x != nullptr ? x->XWindowOf(frame->window()) : 0));
  tk_MessageLoop(0);
  panel.Detach();
  tk_SetProgram(nullptr);
  tk_DestroyFrame(log_frame);
  quit.reset();
  open.reset();
  file.reset();
  tk_RemoveMenuBar(frame, bar.release());
  tk_DestroyFrame(frame);
  return 0;
}

// An MDI child with a canvas and its own bar: Edit with one entry.
struct MdiChild {
  FrameWindow* frame = nullptr;
  MenuBar* bar = nullptr;  // kept by the child
  std::unique_ptr<PopupMenu> edit;
  std::unique_ptr<MenuCommand> entry;
};

MdiChild MakeMdiChild(FrameWindow* parent, const char* title, const char* label, int identifier) {
  MdiChild c;
  c.frame = tk_CreateDocumentWindow(parent, WString(title), 0, 0, TK_FRAME_MDI_CHILD);
  if (c.frame == nullptr) return c;
  c.bar = tk_CreateMenuBar(c.frame);
  c.edit.reset(tk_CreateSubmenu(WString("Edit"), c.bar, identifier + 100, nullptr));
  tk_AddMenuBarEntry(c.frame, c.bar, c.edit.get(), WString("Edit"), 1);
  c.entry.reset(tk_AddMenuCommand(c.edit.get(), WString(label), identifier, nullptr, 1));
  tk_CreateCanvas(c.frame, TK_MASK_KEYS | TK_MASK_PRESS, 0, -1);
  return c;
}

void DropMdiChild(MdiChild& c) {
  c.entry.reset();
  c.edit.reset();
  if (c.bar != nullptr) tk_RemoveMenuBar(c.frame, c.bar);
  tk_DestroyFrame(c.frame);
}

// The frame's icon: a small picture as an icon file gives it.
void GiveIcon(FrameWindow* frame, IconRecord* icon) {
  static const char* const kPicture[] = {
      "/* Format_version=1, Width=16, Height=16, Depth=1 */",
      "0xFFFF, 0x8001, 0xBFFD, 0xA005, 0xAFF5, 0xA815, 0xABD5, 0xAA55,",
      "0xAA55, 0xABD5, 0xA815, 0xAFF5, 0xA005, 0xBFFD, 0x8001, 0xFFFF"};
  std::size_t next = 0;
  IconImage image;
  if (tk_ParseIconLines(
          [&next](std::string& line) {
            if (next >= std::size(kPicture)) return false;
            line = kPicture[next++];
            return true;
          },
          image) == 0)
    tk_SetIconImage(icon, image);
  IconImage::Free(image);
  tk_SetIconLabel(icon, WString("tkdemo icon"));
  tk_SetWindowIcon(frame, icon);
}

// The MDI scene: runs until the frame is closed or the session ends.
int RunMdi() {
  FrameWindow* frame =
      tk_CreateMainFrame(Rect{40, 40, 679, 519}, WString("tkdemo mdi"), TK_FRAME_MDI | TK_FRAME_FOOTER, 0);
  if (frame == nullptr) return 1;
  IconRecord* icon = tk_LoadIcon(frame, WString("ConfORVA"));
  GiveIcon(frame, icon);
  frame->Show(1);
  MdiChild one = MakeMdiChild(frame, "tkdemo one", "Copy", 201);
  MdiChild two = MakeMdiChild(frame, "tkdemo two", "Paste", 202);
  if (one.frame == nullptr || two.frame == nullptr) return 1;
  tk_SetFooterTexts(frame, WString("tkdemo"), WString("mdi"));
  PrintingProgram program;
  tk_SetProgram(&program);
  ShowBeforeTheLoop(frame->window(), 0);
  auto* x = dynamic_cast<pw::x11::X11Backend*>(&pw::GetBackend());
  Say("mdi " + std::to_string(x != nullptr ? x->XWindowOf(frame->window()) : 0));
  tk_MessageLoop(0);
  tk_SetProgram(nullptr);
  DropMdiChild(two);
  DropMdiChild(one);
  tk_SetWindowIcon(frame, nullptr);
  tk_FreeIconRecord(icon);
  tk_DestroyFrame(frame);
  return 0;
}

int Post(int kind, int detail, int x, int y) {
  return tk_PostEvent(nullptr, kind, detail, 0, x, y, nullptr, nullptr, nullptr, 0);
}

pw::LRESULT MainProc(pw::HWND hwnd, pw::UINT msg, pw::WPARAM w, pw::LPARAM l) {
  switch (msg) {
    case pw::WM_CLOSE:
      Post(TK_CLOSE, 0, 0, 0);
      return 0;
    case pw::WM_SIZE:
      Post(TK_RESIZE, 0, pw::GET_X_LPARAM(l), pw::GET_Y_LPARAM(l));
      break;
    case pw::WM_KEYDOWN: {
      int code = tk_KeyCode(static_cast<int>(w));
      Post(TK_KEY, tk_ModifierBits(code != 0 ? code : static_cast<int>(w)), 0, 0);
      return 0;
    }
    case pw::WM_MOUSEMOVE:
      if (ToolkitWindow* object = ToolkitWindow::FromWindow(hwnd)) tk_TrackPointer(object);
      Post(TK_MOUSE_MOVE, 0, pw::GET_X_LPARAM(l), pw::GET_Y_LPARAM(l));
      return 0;
    default:
      break;
  }
  ToolkitWindow* object = ToolkitWindow::FromWindow(hwnd);
  pw::WNDPROC saved = object != nullptr ? object->saved_procedure() : nullptr;
  return saved != nullptr ? pw::CallWindowProcW(saved, hwnd, msg, w, l) : pw::DefWindowProcW(hwnd, msg, w, l);
}

std::string Box(pw::HWND hwnd) {
  pw::RECT r{0, 0, 0, 0};
  if (hwnd != nullptr) pw::GetWindowRect(hwnd, &r);
  return std::to_string(r.left) + "," + std::to_string(r.top) + "," + std::to_string(r.right - r.left) + "," +
         std::to_string(r.bottom - r.top);
}

// Dispatches what comes in (without the toolkit loop's idle pass, which
// would close the splash) until the windows show, then for hold_ms more. A
// short timer keeps the waits, where the backend reads the server, short.
void ShowBeforeTheLoop(pw::HWND main, int hold_ms) {
  constexpr pw::UINT_PTR kHoldTimer = 77;
  auto* x = dynamic_cast<pw::x11::X11Backend*>(&pw::GetBackend());
  auto shows = [x](pw::HWND h) { return x == nullptr || h == nullptr || x->Shows(h); };
  pw::SetTimer(main, kHoldTimer, 10, nullptr);
  auto start = std::chrono::steady_clock::now();
  bool told = false;
  pw::MSG m;
  while (pw::GetMessageW(&m, nullptr, 0, 0) > 0) {
    if (!(m.message == pw::WM_TIMER && m.wParam == kHoldTimer)) {
      pw::TranslateMessage(&m);
      pw::DispatchMessageW(&m);
    }
    auto now = std::chrono::steady_clock::now();
    if (!told && shows(init_SplashWindow()) && shows(dbg_DebugWindowHandle()) && shows(main)) {
      told = true;
      start = now;
      Say("shown " + Box(init_SplashWindow()) + " " + Box(dbg_DebugWindowHandle()) + " " +
          std::to_string(x != nullptr ? x->XWindowOf(main) : 0));
    }
    if (told && now - start >= std::chrono::milliseconds(hold_ms)) break;
    if (!told && now - start >= std::chrono::seconds(10)) break;  // the server never showed them
  }
  pw::KillTimer(main, kHoldTimer);
}

}  // namespace

int main(int argc, char** argv) {
  std::string log_path;
  bool root_only = false, frames = false, mdi = false, panel = false, ui = false;
  int lines = 20, hold_ms = 0, quit_after = 0;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    bool has_value = i + 1 < argc;
    if (a == "--root") root_only = true;
    else if (a == "--frames") frames = true;
    else if (a == "--mdi") mdi = true;
    else if (a == "--panel") panel = true;
    else if (a == "--ui") ui = true;
    else if (a == "--log" && has_value) log_path = argv[++i];
    else if (a == "--lines" && has_value) lines = std::atoi(argv[++i]);
    else if (a == "--hold" && has_value) hold_ms = std::atoi(argv[++i]);
    else if (a == "--quit-after" && has_value) quit_after = std::atoi(argv[++i]);
    else {
      std::fprintf(stderr,
                   "usage: tkdemo [--log FILE] [--root] [--lines N] [--hold MS] [--quit-after S] [--frames] [--mdi] [--panel] [--ui]\n");
      return 2;
    }
  }
  if (!log_path.empty() && (g_log = std::fopen(log_path.c_str(), "w")) == nullptr) {
    std::fprintf(stderr, "tkdemo: cannot write %s\n", log_path.c_str());
    return 1;
  }
  std::string error;
  if (root_only) {
    pw::UseHeadless();
  } else if (pw::x11::UseBackendFromEnvironment(&error) != 0) {
    std::fprintf(stderr, "tkdemo: %s\n", error.c_str());
    return 1;
  }
  if (!tk_Initialize(nullptr, nullptr, "", pw::SW_SHOWNORMAL, "KIVRASTO_ROOT")) return 1;
  std::string root;
  sys_GetEnvironment("KIVRASTO_ROOT", root);
  Say("root " + root);
  if (root_only) return 0;
  tk_InstallClientSinks();
  if (frames) return RunFrames();
  if (mdi) return RunMdi();
  if (panel) return tkdemo_RunPanel(Say);
  if (ui) return tkdemo_RunUi(Say);
  init_ShowSplash("tkdemo", "initbitmap");
  pw::HWND main_window = tk_CreateWindow(u"APluginWinClass", WString("tkdemo"),
                                         pw::WS_OVERLAPPEDWINDOW | pw::WS_VISIBLE, 40, 40, 400, 300, nullptr, nullptr,
                                         tk_Instance(), nullptr);
  auto main_object = std::make_unique<ToolkitWindow>(main_window, nullptr);
  tk_Subclass(main_object.get(), MainProc);
  for (int i = 1; i <= lines; ++i) dbg_DebugWindow("tkdemo line %d", i);
  ShowBeforeTheLoop(main_window, hold_ms);
  PrintingProgram program;
  tk_SetProgram(&program);
  int seconds = 0;
  tk_RegisterTickEntry(main_object.get(), 1, [&seconds] { Say("tick " + std::to_string(++seconds)); });
  if (quit_after > 0) tk_RegisterTickEntry(main_object.get(), quit_after, [] { Post(TK_CLOSE, 0, 0, 0); });
  tk_StartTick(main_object.get(), 10);
  tk_MessageLoop(0);
  tk_StopTick(main_object.get());
  return 0;
}
