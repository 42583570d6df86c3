// Panes: a frame's canvases stacked from top to bottom, with splitter bars
// between split panes that a person drags.
//
// The frame's pane list holds canvases and bars in screen order and owns
// them. Every resize of the frame lays the panes out again: fixed panes
// keep their height and the first elastic pane takes what is left, unless
// that would leave it 15 or less. A bar's drag is shown as an inverted line
// over the frame and applied on release; a move that would leave the
// shrinking pane less than 15 high is not followed.
#pragma once

#include "toolkit/windows/tk_window.h"

class CanvasView;
class FrameWindow;

class SplitterBar : public ToolkitWindow {
 public:
  SplitterBar(pw::HWND window, FrameWindow* frame);
  ToolkitWindow* AsSplitterBar() override { return this; }
  FrameWindow* frame() const { return frame_; }

  CanvasView* upper = nullptr;
  CanvasView* lower = nullptr;
  int enabled = 1;

 private:
  FrameWindow* frame_ = nullptr;
};

// Enters the canvas before the index-th canvas that is not a hidden pane;
// appended when there is none.
void tk_InsertPane(FrameWindow* frame, CanvasView* canvas, int index);
void tk_LayoutPanes(FrameWindow* frame, int width, int height);
int tk_UsedPaneHeight(FrameWindow* frame);
CanvasView* tk_CreateSplitter(CanvasView* canvas, int height, int event_mask);
int tk_ShowPane(CanvasView* canvas, int show);
int tk_RemovePane(CanvasView* canvas);
// The frame's toolbar (tk_CreateToolbar) lies above the panes: its height
// while shown (else 0), and its width set to the frame's.
int tk_GetToolbarHeight(FrameWindow* frame);
void tk_PlaceToolbar(FrameWindow* frame, int width);
// The splitter bar window procedure.
pw::LRESULT tk_SplitterProc(pw::HWND h, pw::UINT m, pw::WPARAM w, pw::LPARAM l);
void tk_ForgetPanes();
