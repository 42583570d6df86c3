// Room toolkit/frames: frame windows and their footer, menus, the panes of a
// frame with their canvases and graphics context, text panels.
//
// Frame windows: the main frame, document frames, their footer bar and the
// frames' window procedure.
//
// Life of a frame: tk_CreateMainFrame or tk_CreateDocumentWindow makes the
// native window and its FrameWindow (bound through "P"), with a footer when
// asked; tk_DestroyFrame deletes the footer and the frame, which destroys
// the native window. Closing the main frame only raises event 16: the
// program decides whether to end. Closing any other frame hides it and
// activates its owner; it can be shown again.
//
// The footer is a status window that also keeps its two texts; its left
// part ends at 0.7 of the frame's client width and the right part at the
// full width, set again on every resize.
#pragma once

#include <memory>
#include <vector>

#include "base/text/rect.h"
#include "base/text/wstring.h"
#include "platform/base/pw_types.h"
#include "platform/core/window_icon.h"
#include "toolkit/windows/tk_window.h"

class MenuBar;

// Creation flags.
enum : int {
  TK_FRAME_FOOTER = 1,
  TK_FRAME_MAXIMISE = 2,
  TK_FRAME_MDI = 4,
  TK_FRAME_MDI_CHILD = 8,
  TK_FRAME_MDI_MINIMISED = 16,
  TK_FRAME_DIALOG = 32,
  TK_FRAME_FIXED = 64,
  TK_FRAME_OWNED = 0x100,
};

struct IconImage;

// The icon and label a frame shows when minimised; a top-level frame also
// shows them as its window icon and icon name.
struct IconRecord {
  pw::HICON icon = nullptr;
  ToolkitWindow* owner = nullptr;
  WString label;  // at most 80 characters
  std::shared_ptr<const pw::WindowIcon> image;  // null: no picture
};

class FooterBar : public ToolkitWindow {
 public:
  FooterBar(pw::HWND window, const WString& left);
  // Right edges of the two parts.
  void SetParts(int first, int second);
  void SetText(int part, const WString& text);
  int part_end(int part) const { return part_ends_[part]; }
  const WString& text(int part) const { return texts_[part]; }

 private:
  int part_ends_[2] = {0, 0};
  WString texts_[2];
};

class FrameWindow : public ToolkitWindow {
 public:
  FrameWindow(pw::HWND window, EventReceiver* receiver, const WString& label, int flags, int first_show);
  ~FrameWindow() override;
  void Detach() override;
  int Show(int flag) override;

  // Lays out the toolbar, panes and footer for a client area of width x height.
  void Resize(int width, int height);
  void Minimise();
  void SetLabel(const WString& label);

  const WString& label() const { return label_; }
  FooterBar* footer() const { return footer_.get(); }
  int footer_height() const { return footer_height_; }
  int flags() const { return flags_; }
  IconRecord* icon() const { return icon_; }
  void SetIcon(IconRecord* icon) { icon_ = icon; }
  MenuBar* window_menu() const { return window_menu_.get(); }
  // The frame owns its window-menu bar (MDI); Take hands it back.
  void KeepWindowMenu(std::unique_ptr<MenuBar> bar);
  std::unique_ptr<MenuBar> TakeWindowMenu();
  void CreateFooter(const WString& left, const WString& right);
  void DropFooter();

  // The canvases and splitter bars from top to bottom; the frame owns them.
  std::vector<ToolkitWindow*> panes;
  // The toolbar panel (tk_CreateToolbar), or null; the frame owns it.
  std::unique_ptr<ToolkitWindow> toolbar;

 private:
  int footer_height_ = 0;
  WString label_;
  IconRecord* icon_ = nullptr;
  std::unique_ptr<MenuBar> window_menu_;
  std::unique_ptr<FooterBar> footer_;
  int first_show_ = 0;
  int flags_ = 0;
};

// rect: left, top, right, bottom with inclusive corners; a negative left or
// top lets the system place the frame. Null when the window or a resource
// it needs cannot be made.
FrameWindow* tk_CreateMainFrame(const Rect& rect, const WString& title, int flags, int maximise);
FrameWindow* tk_CreateDocumentWindow(FrameWindow* parent, const WString& title, int width, int height, int flags);
int tk_DestroyFrame(FrameWindow* frame);
void tk_SetWindowLabel(ToolkitWindow* object, const WString& text);
// An empty text leaves its part as it is.
void tk_SetFooterTexts(FrameWindow* frame, const WString& left, const WString& right);
// Null for an empty name. The program delivers no icons, so the record
// holds no image; its label is still shown when the owner is minimised.
IconRecord* tk_LoadIcon(ToolkitWindow* owner, const WString& resource_name);
void tk_SetWindowIcon(ToolkitWindow* object, IconRecord* record);
// Gives the record the picture of an icon file (see tk_ReadIconFile); a
// window showing the record shows it at once. -1 for an image without
// pixels.
int tk_SetIconImage(IconRecord* record, const IconImage& image);
void tk_SetIconLabel(IconRecord* record, const WString& text);
int tk_FreeIconRecord(IconRecord* record);
void tk_CenterWindow(ToolkitWindow* object);
// Moves a top-level window out of the screen band upperY..lowerY (x inside
// the window); 1 when it moved.
int tk_MoveOutOfBand(ToolkitWindow* object, int x, int lower_y, int upper_y);

pw::HWND tk_MainWindow();
// The MDI frame's parts: whether the main frame is one, its "MDICLIENT"
// and the window menu of its main menu (null for a single frame).
int tk_IsMdi();
pw::HWND tk_MdiClient();
pw::HMENU tk_MainMenu();
pw::HMENU tk_DefaultWindowMenu();
// An MDI child's bar about to go: the main frame shows its main menu again
// when it shows that bar.
void tk_StopShowingBar(pw::HMENU bar);
// For the message loop: the MDI frame's keys (Ctrl+F4, Ctrl+F6 and the
// accelerator table); true when the message was used.
bool tk_TranslateFrameKeys(pw::MSG* msg);
// Whether the program is the active one (1 at start).
int tk_ApplicationActive();
// The end of a session: SIGTERM and SIGHUP reach the program as event 16,
// through the main frame's procedure when there is one, from the message
// loop (the handlers only note them, and ask whatever runs until the loop
// reads them to stop: sys_RequestStop). tk_Initialize starts it; 0, or -1
// when the signals cannot be taken. tk_StopEndSignals gives them back.
int tk_WatchEndSignals();
void tk_StopEndSignals();
// 1 when the main window's close or the end of the session waits for the
// loop (posted, or arrived and not yet read), else 0; nothing is taken.
int tk_CloseWaiting();
// The frames' process-wide state, for a fresh start.
void tk_ForgetFrames();
