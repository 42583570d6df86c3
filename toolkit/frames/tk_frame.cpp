/*
 * Creates the main window, document windows and MDI children, and runs their window procedures.
 * Each procedure looks up the FrameWindow bound to the handle, turns messages into posted events,
 * layout or palette work, and leaves the rest to the matching default procedure. One shared
 * FrameState records the main window and the MDI client and menus; creating the main frame fills
 * it and deleting that frame clears those entries. MDI children can only be made once the MDI main
 * frame has its client. Messages sent while a window is being created find no object yet, so MDI
 * creation arranges for the layout to run again afterwards.
 */
#include "toolkit/frames/tk_frame.h"

#include <string>

#include "platform/core/dc_guards.h"
#include "platform/controls/common_controls.h"
#include "platform/core/gdi.h"
#include "platform/core/input.h"
#include "platform/controls/mdi.h"
#include "platform/core/paint.h"
#include "platform/controls/menu.h"
#include "platform/core/message.h"
#include "platform/controls/resources.h"
#include "platform/core/window.h"
#include "platform/core/window_icon.h"
#include "toolkit/frames/tk_canvas.h"
#include "toolkit/windows/tk_events.h"
#include "toolkit/windows/tk_fonts.h"
#include "toolkit/windows/tk_init.h"
#include "toolkit/frames/tk_menu.h"
#include "toolkit/frames/tk_panes.h"
#include "toolkit/windows/tk_state.h"

namespace {

struct FrameState {
  pw::HWND main_window = nullptr;
  // Set when the application is minimised or gets WM_COMPACTING, and cleared by the next
  // FrameWindow::Resize; minimising an MDI child leaves it alone.
  int iconic = 0;
  int application_active = 1;
  // The MDI frame's parts; all null for a single frame.
  bool mdi = false;
  pw::HWND mdi_client = nullptr;
  pw::HACCEL accelerators = nullptr;
  pw::HMENU main_menu = nullptr;
  // The first submenu of main_menu. It is handed to the MDI client as its window menu, to which
  // the client adds an entry for each child.
  pw::HMENU default_window_menu = nullptr;
};

constexpr int kMdiClientId = 1;
// The client numbers its children's menu entries upwards from here (8, 9, 10 and so on), so this
// must stay above the command numbers below or a child's entry would be taken for cascade, tile or
// arrange.
constexpr int kFirstChildId = 8;
constexpr int kCascadeCommand = 4;
constexpr int kTileCommand = 5;
constexpr int kArrangeCommand = 6;

FrameState& Frames() {
  static FrameState state;
  return state;
}

// Null for a window with no object bound or one that is no frame. The window procedures depend on
// this, since Windows sends messages during CreateWindowExW, before the FrameWindow exists.
FrameWindow* FrameOf(pw::HWND window) {
  ToolkitWindow* object = ToolkitWindow::FromWindow(window);
  return dynamic_cast<FrameWindow*>(object);
}

void RegisterFrameClass(const std::u16string& name, pw::UINT style, pw::WNDPROC procedure, int background) {
  pw::WNDCLASSEXW wc;
  wc.style = style;
  wc.lpfnWndProc = procedure;
  wc.hInstance = tk_Instance();
  wc.hCursor = pw::LoadCursorW(nullptr, pw::MAKEINTRESOURCEW(pw::IDC_ARROW));
  // A class may name a system colour instead of a brush, as the colour index plus one; the
  // addition keeps index 0 from reading as no brush.
  wc.hbrBackground = reinterpret_cast<pw::HBRUSH>(static_cast<std::uintptr_t>(background + 1));
  wc.lpszClassName = name.c_str();
  pw::RegisterClassExW(&wc);  // a class of an earlier frame with this title stays
}

// A menu's command: the registered object answers it; a number no object
// holds goes to the frame's receiver.
void MenuChoice(FrameWindow* frame, int number) {
  ToolkitWindow* object = tk_FindMenuCommand(number);
  if (object == nullptr) {
    tk_PostEvent(frame->receiver(), TK_COMMAND, number, 0, 0, 0, nullptr, nullptr, frame->window(), 0);
    return;
  }
  // Choosing a panel's entry shows the panel and posts no event.
  if (object->AsPanel() != nullptr) {
    object->Show(1);
    return;
  }
  // An object with neither receiver nor identifier stays silent. Otherwise the event carries the
  // object's own identifier, not the menu number that led to it.
  if (object->receiver() != nullptr || object->identifier() != 0)
    tk_PostEvent(object->receiver(), TK_COMMAND, object->identifier(), 0, 0, 0, &object->name1(), &object->name2(),
                 frame->window(), 0);
}

// Selects and realises the toolkit palette in the frame's window; false
// when there is none or realising failed.
bool RealizeFramePalette(pw::HWND h) {
  pw::HPALETTE palette = tk_State().palette;
  if (palette == nullptr) return false;
  pw::WindowDC dc(h);
  if (dc == nullptr) return false;
  pw::SelectPalette(dc, palette, pw::FALSE);
  pw::UINT realised = pw::RealizePalette(dc);
  // RealizePalette answers the number of entries mapped, or all bits set on failure, so 0 still
  // counts as success.
  return realised != static_cast<pw::UINT>(-1);
}

// Every canvas of the main frame realises the palette again and redraws.
void PaletteChanged(FrameWindow* frame) {
  RealizeFramePalette(frame->window());
  // Events may remove panes: go by their windows, found again each time.
  std::vector<pw::HWND> canvases;
  for (ToolkitWindow* pane : frame->panes)
    if (pane->AsCanvas() != nullptr && pane->window() != nullptr) canvases.push_back(pane->window());
  for (pw::HWND h : canvases) {
    ToolkitWindow* object = ToolkitWindow::FromWindow(h);
    if (object != nullptr && object->AsCanvas() != nullptr)
      tk_CanvasPaletteChanged(static_cast<CanvasView*>(object->AsCanvas()));
  }
}

// A minimised window reports a size of zero, which must not reach the layout. Otherwise the low
// word is the width and the high word the height: 0x01E00280 means 640 by 480.
void SizeFrame(FrameWindow* frame, pw::WPARAM w, pw::LPARAM l) {
  if (w == pw::SIZE_MINIMIZED) frame->Minimise();
  else frame->Resize(pw::LOWORD(static_cast<std::uintptr_t>(l)), pw::HIWORD(static_cast<std::uintptr_t>(l)));
}

// Serves the plain main frame and the document windows alike; comparing h with main_window tells
// them apart where they behave differently.
pw::LRESULT FrameProc(pw::HWND h, pw::UINT m, pw::WPARAM w, pw::LPARAM l) {
  FrameWindow* frame = FrameOf(h);
  if (frame == nullptr) return pw::DefWindowProcW(h, m, w, l);
  FrameState& s = Frames();
  switch (m) {
    case pw::WM_SIZE:
      SizeFrame(frame, w, l);
      return 0;
    case pw::WM_SETFOCUS:
      tk_PostEvent(frame->receiver(), TK_FRAME_FOCUS, 0, 0, 0, 0, nullptr, nullptr, h,
                   reinterpret_cast<long>(frame));
      return 0;
    case pw::WM_CLOSE:
      // Closing the main window only posts TK_CLOSE. The window stays until the program deletes
      // the frame, so a receiver can refuse simply by doing nothing.
      if (h == s.main_window) {
        tk_PostEvent(frame->receiver(), TK_CLOSE, 0, 0, 0, 0, nullptr, nullptr, h, 0);
        return 0;
      }
      // The owner is activated before the window is hidden; in the other order Windows picks the
      // next active window itself, which may belong to another application.
      if (auto owner = reinterpret_cast<pw::HWND>(pw::GetWindowLongPtrW(h, pw::GWLP_HWNDPARENT)))
        pw::SetActiveWindow(owner);
      // Other frames are hidden, not destroyed, so the FrameWindow stays valid and Show can bring
      // it back.
      pw::ShowWindow(h, pw::SW_HIDE);
      return 0;
    case pw::WM_QUERYENDSESSION: {
      // Secondary frames always agree to the end of the session; the main window alone asks the
      // program.
      if (h != s.main_window) return 1;
      // Read before posting, because handling the event may change the setting. With events off,
      // the modal loops are left running whatever level comes back.
      const bool asked = tk_EventsEnabled();
      int level = tk_PostEvent(frame->receiver(), TK_CLOSE, 0, 0, 0, 0, nullptr, nullptr, h, 0);
      // The program ends with the session: what it shows from here on
      // (a box, a menu) must not hold the end up.
      if (asked && level < 1) tk_EndModalLoops(true);
      // A level of 1 or more refuses the end of the session; 0 or less allows it.
      return level < 1 ? 1 : 0;
    }
    case pw::WM_ACTIVATEAPP:
      s.application_active = w != 0 ? 1 : 0;
      return 0;
    case pw::WM_GETMINMAXINFO:
      reinterpret_cast<pw::MINMAXINFO*>(l)->ptMinTrackSize = pw::POINT{50, 50};
      return 0;
    case pw::WM_COMPACTING:
      s.iconic = 1;
      return 0;
    case pw::WM_COMMAND:
      // A control's notification carries the control's window in l and is posted with its raw
      // number. Menu entries have l zero and go through the command lookup.
      if (l != 0) {
        tk_PostEvent(frame->receiver(), TK_COMMAND, pw::LOWORD(w), 0, 0, 0, nullptr, nullptr, h, 0);
      } else {
        MenuChoice(frame, pw::LOWORD(w));
      }
      return 0;
    case pw::WM_INITMENUPOPUP:
      tk_PopupOpening(reinterpret_cast<pw::HMENU>(w));
      return 0;
    case pw::WM_QUERYNEWPALETTE:
      // Answering 1 tells Windows that the palette was realised, 0 that nothing was done.
      return RealizeFramePalette(h) ? 1 : 0;
    case pw::WM_PALETTECHANGED:
      // Windows sends this message to all top-level windows, so the document frames must ignore it
      // or the canvases would be redrawn once for each of them.
      if (h == s.main_window) PaletteChanged(frame);
      return 0;
    case pw::WM_USER + 1:
      tk_PostEvent(frame->receiver(), TK_USER_MESSAGE, 0, 0, pw::LOWORD(static_cast<std::uintptr_t>(l)),
                   pw::HIWORD(static_cast<std::uintptr_t>(l)), nullptr, nullptr, h, 0);
      return 0;
    default:
      break;
  }
  return pw::DefWindowProcW(h, m, w, l);
}

void SetMinimumTracking(pw::LPARAM l, int size) {
  reinterpret_cast<pw::MINMAXINFO*>(l)->ptMinTrackSize = pw::POINT{size, size};
}

// A window menu entry whose text ends with "... " names a window by its
// command number; the number is only taken as a window the layer knows.
bool ShowNamedWindow(pw::HWND frame, int command) {
  pw::HMENU menu = pw::GetMenu(frame);
  if (menu == nullptr) return false;
  char16_t text[302] = {};
  int length = pw::GetMenuStringW(menu, static_cast<pw::UINT>(command), text, 301, pw::MF_BYCOMMAND);
  // The suffix alone is four characters, so some text must stand before it: "Log... " has seven
  // and passes. A failed lookup gives 0 and ends here too.
  if (length <= 4) return false;
  std::u16string_view view(text, static_cast<std::size_t>(length));
  if (!view.ends_with(u"... ")) return false;
  auto window = reinterpret_cast<pw::HWND>(static_cast<std::uintptr_t>(command));
  if (!pw::IsWindow(window)) return false;
  pw::ShowWindow(window, pw::SW_SHOWNORMAL);
  return true;
}

// What isn't handled goes to DefFrameProcW with the client window, which MDI needs for keys, menus
// and switching between children. Before the client exists, that argument is null.
pw::LRESULT MdiFrameProc(pw::HWND h, pw::UINT m, pw::WPARAM w, pw::LPARAM l) {
  FrameState& s = Frames();
  FrameWindow* frame = FrameOf(h);
  if (frame == nullptr) return pw::DefFrameProcW(h, s.mdi_client, m, w, l);
  switch (m) {
    case pw::WM_SIZE:
      SizeFrame(frame, w, l);
      return 0;
    case pw::WM_CLOSE:
      tk_PostEvent(frame->receiver(), TK_CLOSE, 0, 0, 0, 0, nullptr, nullptr, h, 0);
      return 0;
    case pw::WM_QUERYENDSESSION:
      // A level above 0 refuses the end of the session; otherwise the default procedure gives the
      // answer.
      if (tk_PostEvent(frame->receiver(), TK_CLOSE, 0, 0, 0, 0, nullptr, nullptr, h, 0) > 0) return 0;
      break;
    case pw::WM_GETMINMAXINFO:
      SetMinimumTracking(l, 200);
      return 0;
    case pw::WM_COMPACTING:
      s.iconic = 1;
      return 0;
    case pw::WM_COMMAND: {
      if (l != 0) break;
      int command = pw::LOWORD(w);
      // The order matters: entries naming a window come first, then the three fixed commands, and
      // only then the active child or the frame.
      if (ShowNamedWindow(h, command)) return 0;
      if (command == kCascadeCommand) {
        pw::SendMessageW(s.mdi_client, pw::WM_MDICASCADE, 0, 0);
        return 0;
      }
      if (command == kTileCommand) {
        pw::SendMessageW(s.mdi_client, pw::WM_MDITILE, pw::MDITILE_HORIZONTAL, 0);
        return 0;
      }
      if (command == kArrangeCommand) {
        pw::SendMessageW(s.mdi_client, pw::WM_MDIICONARRANGE, 0, 0);
        return 0;
      }
      // A script's entry is answered by the active child like any of its
      // commands, or by the frame itself while there is no child; it is
      // never a child's entry of the window menu.
      bool registered = tk_FindMenuCommand(command) != nullptr;
      auto active = reinterpret_cast<pw::HWND>(pw::SendMessageW(s.mdi_client, pw::WM_MDIGETACTIVE, 0, 0));
      if (active != nullptr) {
        pw::SendMessageW(active, pw::WM_COMMAND, w, l);
      } else {
        MenuChoice(frame, command);
        return 0;
      }
      // A registered command is finished here. Other numbers go on to DefFrameProcW, which
      // activates a child when the number is one of its window menu entries.
      if (registered) return 0;
      break;
    }
    case pw::WM_INITMENUPOPUP:
      tk_PopupOpening(reinterpret_cast<pw::HMENU>(w));
      return 0;
    default:
      break;
  }
  return pw::DefFrameProcW(h, s.mdi_client, m, w, l);
}

pw::LRESULT MdiChildProc(pw::HWND h, pw::UINT m, pw::WPARAM w, pw::LPARAM l) {
  FrameWindow* frame = FrameOf(h);
  if (frame == nullptr) return pw::DefMDIChildProcW(h, m, w, l);
  FrameState& s = Frames();
  switch (m) {
    case pw::WM_SIZE:
      SizeFrame(frame, w, l);
      break;  // the client still places the child's caption and icon
    case pw::WM_SETFOCUS:
      // The focus is passed on to the canvas kept in the "CANV" property, if there is one, so that
      // keys reach it and not the bare child window.
      if (auto canvas = static_cast<pw::HWND>(pw::GetPropW(h, u"CANV")); canvas != nullptr) pw::SetFocus(canvas);
      return 0;
    case pw::WM_PAINT:
      // RemovePropW hands back the mark and deletes it, so this runs on the first paint only. The
      // size message sent by hand does the layout that was missed while no object was bound; the
      // paint itself still goes to the default procedure.
      if (pw::RemovePropW(h, u"FP") != nullptr) {
        pw::RECT r;
        pw::GetClientRect(h, &r);
        pw::SendMessageW(h, pw::WM_SIZE, pw::SIZE_RESTORED, pw::MAKELPARAM(r.right, r.bottom));
      }
      break;
    case pw::WM_CLOSE:
      // Closing a child only minimises it and moves on to the next one; its window and FrameWindow
      // live on.
      pw::ShowWindow(h, pw::SW_MINIMIZE);
      pw::SendMessageW(s.mdi_client, pw::WM_MDINEXT, reinterpret_cast<pw::WPARAM>(h), 0);
      return 0;
    case pw::WM_QUERYENDSESSION:
      // Children always agree; the MDI frame asks the program for all of them.
      return 1;
    case pw::WM_GETMINMAXINFO:
      SetMinimumTracking(l, 100);
      return 0;
    case pw::WM_COMMAND:
      if (l != 0) tk_PostEvent(frame->receiver(), TK_COMMAND, pw::LOWORD(w), 0, 0, 0, nullptr, nullptr, h, 0);
      else MenuChoice(frame, pw::LOWORD(w));
      return 0;
    case pw::WM_MDIACTIVATE:
      // Both the child losing and the child gaining activation get this message, with the gaining
      // one in l. Only that one may set the menu, or the old child's bar could replace the new
      // one.
      if (reinterpret_cast<pw::HWND>(l) == h) {
        MenuBar* own = frame->window_menu();
        // A child without a bar of its own brings back the main menu. The bar and the window menu
        // must come from the same source, because the client adds its list of children to the
        // window menu.
        pw::HMENU bar = own != nullptr ? own->native() : s.main_menu;
        pw::HMENU window_menu = own != nullptr ? own->window_menu() : s.default_window_menu;
        pw::SendMessageW(s.mdi_client, pw::WM_MDISETMENU, reinterpret_cast<pw::WPARAM>(bar),
                         reinterpret_cast<pw::LPARAM>(window_menu));
        // WM_MDISETMENU doesn't redraw the bar, so this call is needed for the change to show.
        if (s.main_window != nullptr) pw::DrawMenuBar(s.main_window);
      }
      return 0;
    default:
      break;
  }
  return pw::DefMDIChildProcW(h, m, w, l);
}

}  // namespace

FrameWindow::FrameWindow(pw::HWND window, EventReceiver* receiver, const WString& label, int flags, int first_show)
    : ToolkitWindow(window, receiver), first_show_(first_show), flags_(flags) {
  label_.Assign(label);
}

FrameWindow::~FrameWindow() {
  footer_.reset();
  toolbar.reset();
  std::vector<ToolkitWindow*> owned;
  // The list is emptied before the panes are deleted, so a pane that touches the frame's list
  // while it goes cannot disturb this loop.
  owned.swap(panes);
  for (ToolkitWindow* pane : owned) delete pane;
  if (window_ != nullptr && window_ == Frames().main_window) {
    // The client and the main menu went with the main window.
    FrameState& s = Frames();
    s.main_window = nullptr;
    s.mdi = false;
    s.mdi_client = nullptr;
    s.main_menu = nullptr;
    s.default_window_menu = nullptr;
  }
}

void FrameWindow::Detach() {
  // No window keeps showing the bar that goes now.
  if (window_menu_ != nullptr) {
    // Covers a frame showing the bar in its own window; the next call covers an MDI child's bar
    // shown in the main window. Both need the native handle, so they come before the bar is
    // released.
    if (window_ != nullptr && pw::GetMenu(window_) == window_menu_->native()) pw::SetMenu(window_, nullptr);
    tk_StopShowingBar(window_menu_->native());
  }
  window_menu_.reset();
  ToolkitWindow::Detach();
}

// Always answers 1, also when there is no window or it is already in the wanted state.
int FrameWindow::Show(int flag) {
  if (window_ == nullptr) return 1;
  bool visible = pw::IsWindowVisible(window_);
  if (visible == (flag != 0)) return 1;
  // The first showing of a frame made with first_show set uses the program's start-up show
  // command, which may be maximised or minimised. Later showings use the ordinary way, so the
  // start-up state isn't forced again.
  if (flag != 0 && first_show_ != 0) {
    first_show_ = 0;
    pw::ShowWindow(window_, tk_State().show_command);
  } else {
    ToolkitWindow::Show(flag);
  }
  if (pw::IsWindowVisible(window_))
    pw::SetWindowPos(window_, pw::HWND_TOP, 0, 0, 0, 0, pw::SWP_NOMOVE | pw::SWP_NOSIZE);
  return 1;
}

void FrameWindow::KeepWindowMenu(std::unique_ptr<MenuBar> bar) { window_menu_ = std::move(bar); }
// Moving from the unique_ptr leaves the frame without a bar; the caller owns it now, and Detach
// will no longer take it off the window.
std::unique_ptr<MenuBar> FrameWindow::TakeWindowMenu() { return std::move(window_menu_); }

void FrameWindow::Resize(int width, int height) {
  WString title(label_);
  // Put back on each resize because Minimise may have replaced a child's title with its icon
  // label.
  pw::SetWindowTextW(window_, title.CStr());
  Frames().iconic = 0;
  if (footer_ != nullptr && footer_->window() != nullptr) {
    // The footer keeps its height and sticks to the bottom: in a client area 600 high, a bar of 20
    // is placed at 580.
    pw::MoveWindow(footer_->window(), 0, height - footer_height_, width, footer_height_, pw::TRUE);
    footer_->SetParts(static_cast<int>(width * 0.7), width);
  }
  if (window_ == Frames().main_window && Frames().mdi_client != nullptr) {
    // In the MDI main window the client takes the whole area above the footer, so the toolbar and
    // pane layout below is skipped.
    pw::MoveWindow(Frames().mdi_client, 0, 0, width, height - footer_height_, pw::TRUE);
    return;
  }
  tk_PlaceToolbar(this, width);
  tk_LayoutPanes(this, width, height);
}

void FrameWindow::Minimise() {
  // A top-level window keeps its own name while minimised: the window
  // manager shows the icon label from the icon name beside it, and a task
  // bar that lists windows by name must not list them by the label. Only
  // an MDI child, which no manager labels, shows the label as its title.
  if ((flags_ & TK_FRAME_MDI_CHILD) != 0 && icon_ != nullptr && icon_->label.Length() > 0) {
    WString title(icon_->label);
    pw::SetWindowTextW(window_, title.CStr());
  }
  if ((flags_ & TK_FRAME_MDI_CHILD) == 0) Frames().iconic = 1;
}

// The label is kept as well as shown, because Resize writes label_ back into the title; a title
// set on the window alone would be lost at the next resize.
void FrameWindow::SetLabel(const WString& label) {
  label_.Assign(label);
  WString title(label);
  if (window_ != nullptr) pw::SetWindowTextW(window_, title.CStr());
}

namespace {

// The MDI frame's window with its main menu and its "MDICLIENT"; null when
// a resource or a window cannot be had.
pw::HWND CreateMdiFrameWindow(const std::u16string& title, int x, int y, int width, int height) {
  FrameState& s = Frames();
  // The title is part of the class name, so frames with different titles get different classes,
  // while a second one with the same title uses the class already registered.
  std::u16string class_name = u"MDIFrameClass" + title;
  RegisterFrameClass(class_name, pw::CS_VREDRAW | pw::CS_HREDRAW, MdiFrameProc, pw::COLOR_APPWORKSPACE);
  s.accelerators = pw::LoadAcceleratorsW(tk_Instance(), pw::MAKEINTRESOURCEW(1));
  if (s.accelerators == nullptr) return nullptr;
  s.mdi = true;
  pw::HWND window = pw::CreateWindowExW(0, class_name.c_str(), title.c_str(),
                                        pw::WS_OVERLAPPEDWINDOW | pw::WS_CLIPCHILDREN, x, y, width, height, nullptr,
                                        nullptr, tk_Instance(), nullptr);
  if (window == nullptr) return nullptr;
  s.main_menu = pw::LoadMenuW(tk_Instance(), pw::MAKEINTRESOURCEW(1));
  if (s.main_menu == nullptr) {
    // From here on a window exists, so each failure must destroy it before answering null.
    pw::DestroyWindow(window);
    return nullptr;
  }
  pw::SetMenu(window, s.main_menu);
  s.default_window_menu = pw::GetSubMenu(s.main_menu, 0);
  pw::CLIENTCREATESTRUCT ccs;
  ccs.hWindowMenu = s.default_window_menu;
  ccs.idFirstChild = kFirstChildId;
  // Made with no size, since the frame's area isn't divided yet; tk_CreateMainFrame fits it
  // through Resize once the FrameWindow exists.
  s.mdi_client = pw::CreateWindowExW(0, u"MDICLIENT", nullptr, pw::WS_CHILD | pw::WS_VISIBLE | pw::WS_CLIPCHILDREN,
                                     0, 0, 0, 0, window,
                                     reinterpret_cast<pw::HMENU>(static_cast<std::uintptr_t>(kMdiClientId)),
                                     tk_Instance(), &ccs);
  if (s.mdi_client == nullptr) {
    pw::DestroyWindow(window);
    return nullptr;
  }
  return window;
}

}  // namespace

// A negative left or top leaves the whole placing to Windows. The window is created hidden and
// appears through Show. Answers null when the window can't be made.
FrameWindow* tk_CreateMainFrame(const Rect& rect, const WString& title, int flags, int maximise) {
  bool placed = rect.left >= 0 && rect.top >= 0;
  int x = placed ? rect.left : pw::CW_USEDEFAULT, y = placed ? rect.top : pw::CW_USEDEFAULT;
  // The rectangle includes its right and bottom edges: left 0 and right 639 give a width of 640.
  int width = rect.right - rect.left + 1, height = rect.bottom - rect.top + 1;
  pw::HWND window = nullptr;
  if (flags & TK_FRAME_MDI) {
    window = CreateMdiFrameWindow(std::u16string(title.View()), x, y, width, height);
  } else {
    std::u16string class_name = u"FrameClass" + std::u16string(title.View());
    RegisterFrameClass(class_name, 0, FrameProc, pw::COLOR_WINDOW);
    pw::DWORD style = (flags & TK_FRAME_FIXED) ? (pw::WS_BORDER | pw::WS_CAPTION | pw::WS_SYSMENU |
                                                  pw::WS_MINIMIZEBOX | pw::WS_CLIPCHILDREN)
                                               : (pw::WS_OVERLAPPEDWINDOW | pw::WS_CLIPCHILDREN);
    WString text(title);
    window = pw::CreateWindowExW(0, class_name.c_str(), text.CStr(), style, x, y, width, height, nullptr, nullptr,
                                 tk_Instance(), nullptr);
  }
  if (window == nullptr) return nullptr;
  Frames().main_window = window;
  // Views and panels measure their text with the font of the main window's screen.
  tk_CreateToolkitFont(window);
  ToolkitState& s = tk_State();
  // Maximising applies only to a normal start; a program started minimised, for instance, keeps
  // that state. The value is used at the frame's first showing.
  if (s.show_command == pw::SW_SHOWNORMAL && (flags & TK_FRAME_MAXIMISE) && maximise != 0)
    s.show_command = pw::SW_SHOWMAXIMIZED;
  auto* frame = new FrameWindow(window, nullptr, title, flags, (flags & TK_FRAME_MAXIMISE) ? 1 : 0);
  // The footer comes before the MDI resize below, which has to leave its height free.
  if (flags & TK_FRAME_FOOTER) frame->CreateFooter(WString(" "), WString(" "));
  if (flags & TK_FRAME_MDI) {
    frame->KeepWindowMenu(std::make_unique<MenuBar>(Frames().main_menu, Frames().default_window_menu, frame));
    // The window was sized before its object was bound: fit the client now.
    pw::RECT client;
    pw::GetClientRect(window, &client);
    frame->Resize(client.right, client.bottom);
  }
  return frame;
}

namespace {

FrameWindow* CreateMdiChild(const WString& title, int flags) {
  FrameState& s = Frames();
  // Without the MDI main frame there is no client to hold a child.
  if (s.mdi_client == nullptr) return nullptr;
  std::u16string class_name = u"MDIChildClass" + std::u16string(title.View());
  RegisterFrameClass(class_name, pw::CS_VREDRAW | pw::CS_HREDRAW, MdiChildProc, pw::COLOR_WINDOW);
  WString text(title);
  pw::MDICREATESTRUCTW mcs;
  mcs.szClass = class_name.c_str();
  mcs.szTitle = text.CStr();
  mcs.hOwner = tk_Instance();
  mcs.x = mcs.y = mcs.cx = mcs.cy = pw::CW_USEDEFAULT;
  // The client creates the child and answers its window. Messages sent meanwhile reach
  // MdiChildProc before an object is bound and take the default path.
  auto window = reinterpret_cast<pw::HWND>(
      pw::SendMessageW(s.mdi_client, pw::WM_MDICREATE, 0, reinterpret_cast<pw::LPARAM>(&mcs)));
  if (window == nullptr) return nullptr;
  auto* frame = new FrameWindow(window, nullptr, title, flags, 0);
  // The first paint lays the child out, once its object is bound.
  pw::SetPropW(window, u"FP", reinterpret_cast<pw::HANDLE>(1));
  // Minimises without activating, so the child that is active keeps its place.
  if (flags & TK_FRAME_MDI_MINIMISED) pw::ShowWindow(window, pw::SW_SHOWMINNOACTIVE);
  if (flags & TK_FRAME_FOOTER) frame->CreateFooter(WString(" "), WString(" "));
  return frame;
}

}  // namespace

// For an MDI child the parent, width and height are ignored and Windows chooses the place and
// size. Otherwise the window is created hidden and waits for Show.
FrameWindow* tk_CreateDocumentWindow(FrameWindow* parent, const WString& title, int width, int height, int flags) {
  if (flags & TK_FRAME_MDI_CHILD) return CreateMdiChild(title, flags);
  std::u16string class_name = u"FrameClass" + std::u16string(title.View());
  RegisterFrameClass(class_name, 0, FrameProc, pw::COLOR_WINDOW);
  // Dialog and fixed frames keep the parent as owner; a resizable one does so only with
  // TK_FRAME_OWNED. Windows keeps an owned window above its owner and destroys it along with the
  // owner.
  pw::HWND owner = parent != nullptr ? parent->window() : nullptr;
  pw::DWORD style = pw::WS_OVERLAPPEDWINDOW;
  pw::DWORD ex_style = 0;
  // Tested first, so a frame flagged both dialog and fixed becomes a dialog.
  if (flags & TK_FRAME_DIALOG) {
    ex_style = pw::WS_EX_DLGMODALFRAME;
    style = pw::WS_CAPTION | pw::WS_SYSMENU;
  } else if (flags & TK_FRAME_FIXED) {
    style = pw::WS_BORDER | pw::WS_CAPTION | pw::WS_SYSMENU | pw::WS_MINIMIZEBOX | pw::WS_CLIPCHILDREN;
  } else if ((flags & TK_FRAME_OWNED) == 0) {
    owner = nullptr;
  }
  WString text(title);
  pw::HWND window = pw::CreateWindowExW(ex_style, class_name.c_str(), text.CStr(), style, pw::CW_USEDEFAULT,
                                        pw::CW_USEDEFAULT, width, height, owner, nullptr, tk_Instance(), nullptr);
  if (window == nullptr) return nullptr;
  auto* frame = new FrameWindow(window, nullptr, title, flags, 0);
  if (flags & TK_FRAME_FOOTER) frame->CreateFooter(WString(" "), WString(" "));
  return frame;
}

// The frame deletes its panes as it goes, so pointers to the frame or its canvases are invalid
// afterwards. Null is accepted; the answer is always 0.
int tk_DestroyFrame(FrameWindow* frame) {
  if (frame == nullptr) return 0;
  frame->DropFooter();
  delete frame;
  return 0;
}

void tk_SetWindowLabel(ToolkitWindow* object, const WString& text) {
  if (object == nullptr) return;
  // A frame must go through SetLabel so that its kept label changes too; other objects have only
  // the window text.
  if (auto* frame = dynamic_cast<FrameWindow*>(object)) {
    frame->SetLabel(text);
    return;
  }
  WString title(text);
  if (object->window() != nullptr) pw::SetWindowTextW(object->window(), title.CStr());
}

void tk_CenterWindow(ToolkitWindow* object) {
  if (object == nullptr || object->window() == nullptr) return;
  pw::RECT r;
  pw::GetWindowRect(object->window(), &r);
  int w = r.right - r.left, h = r.bottom - r.top;
  // On a 1920 by 1080 screen, a window of 800 by 600 goes to 560, 240. One larger than the screen
  // gets negative coordinates and hangs over evenly on both sides.
  int x = (pw::GetSystemMetrics(pw::SM_CXSCREEN) - w) / 2, y = (pw::GetSystemMetrics(pw::SM_CYSCREEN) - h) / 2;
  pw::SetWindowPos(object->window(), nullptr, x, y, 0, 0, pw::SWP_NOSIZE | pw::SWP_NOZORDER);
}

// Moves a window up or down so that it no longer covers the band between upper_y and lower_y at
// column x, all in screen coordinates. Answers 1 when it moved the window and 0 when there was
// nothing to clear.
int tk_MoveOutOfBand(ToolkitWindow* object, int x, int lower_y, int upper_y) {
  if (object == nullptr || object->window() == nullptr) return 0;
  if (x < 0 && lower_y < 0 && upper_y < 0) return 0;
  pw::RECT r;
  pw::GetWindowRect(object->window(), &r);
  auto inside = [&r](int y) { return y >= r.top && y <= r.bottom; };
  // It is enough for one edge of the band to lie within the window; x must lie within it as well.
  if (!inside(lower_y) && !inside(upper_y)) return 0;
  if (x < r.left || x > r.right) return 0;
  int h = r.bottom - r.top;
  int top;
  // Below the band is chosen when the window fits there with 25 pixels to spare and the band lies
  // in its upper half. On a screen 768 high, a window from 100 to 300 with a band from 130 to 150
  // moves to top 150. With a band from 250 to 270 it goes above, to top 50, ending at 250. If
  // there is no room above either, it goes below after all.
  if (lower_y + h <= pw::GetSystemMetrics(pw::SM_CYSCREEN) - 25 && (lower_y + upper_y) / 2 <= (r.top + r.bottom) / 2)
    top = lower_y;
  else if (upper_y - h >= 0)
    top = upper_y - h;
  else
    top = lower_y;
  pw::MoveWindow(object->window(), r.left, top, r.right - r.left, h, pw::TRUE);
  return 1;
}

pw::HWND tk_MainWindow() { return Frames().main_window; }
int tk_ApplicationActive() { return Frames().application_active; }
int tk_IsMdi() { return Frames().mdi ? 1 : 0; }
pw::HWND tk_MdiClient() { return Frames().mdi_client; }
pw::HMENU tk_MainMenu() { return Frames().main_menu; }
pw::HMENU tk_DefaultWindowMenu() { return Frames().default_window_menu; }

// Gives the MDI main window its main menu back if it is showing this bar, which has to happen
// before the bar goes. The main menu itself is never replaced, and a bar that isn't showing needs
// no change.
void tk_StopShowingBar(pw::HMENU bar) {
  FrameState& s = Frames();
  if (!s.mdi || bar == nullptr || bar == s.main_menu || s.main_window == nullptr) return;
  if (pw::GetMenu(s.main_window) != bar) return;
  pw::SendMessageW(s.mdi_client, pw::WM_MDISETMENU, reinterpret_cast<pw::WPARAM>(s.main_menu),
                   reinterpret_cast<pw::LPARAM>(s.default_window_menu));
  pw::DrawMenuBar(s.main_window);
}

// True means the message has been dealt with and must not be dispatched again. The MDI system
// keys, such as Ctrl+F6 for the next child, are tried first; the accelerator table then sends its
// commands to the main window as WM_COMMAND with l zero.
bool tk_TranslateFrameKeys(pw::MSG* msg) {
  FrameState& s = Frames();
  if (!s.mdi || s.mdi_client == nullptr || s.main_window == nullptr) return false;
  if (pw::TranslateMDISysAccel(s.mdi_client, msg)) return true;
  return s.accelerators != nullptr && pw::TranslateAcceleratorW(s.main_window, s.accelerators, msg) != 0;
}
// Only resets the record to its starting values; it destroys no window or menu.
void tk_ForgetFrames() { Frames() = FrameState{}; }
