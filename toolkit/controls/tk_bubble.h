// Bubble help: a small window with a one-line text that appears near the
// pointer after it has rested on a control for about a second, and a
// second text shown meanwhile in the left part of the frame's footer.
//
// One 200 ms timer drives a state machine shared by every control:
// 0 idle, 1 waiting, 2 shown, 3 expired (shown long enough, or a key was
// pressed: not again until the pointer leaves), 4 just left (a next control
// within 4 ticks shows its bubble at once). The control owns its bubble
// (ToolkitView deletes it).
#pragma once

#include "base/text/wstring.h"
#include "platform/base/pw_types.h"
#include "toolkit/windows/tk_window.h"

class FrameWindow;

enum : int { TK_BUBBLE_IDLE = 0, TK_BUBBLE_WAITING = 1, TK_BUBBLE_SHOWN = 2, TK_BUBBLE_EXPIRED = 3, TK_BUBBLE_LEFT = 4 };

class BubbleHelp : public ToolkitWindow {
 public:
  BubbleHelp(pw::HWND window, pw::HWND owner, FrameWindow* frame, const WString& help, const WString& footer);
  ~BubbleHelp() override;
  void Paint() override;
  void ShowBubble();
  void HideBubble();

  WString help;
  WString footer;
  FrameWindow* frame = nullptr;
  pw::HWND owner = nullptr;
};

BubbleHelp* tk_AttachBubbleHelp(ToolkitView* view, const WString& help, const WString& footer);
void tk_BubbleTrack(BubbleHelp* bubble, int entering);
void tk_SetBubbleState(int state);
int tk_BubbleState();
BubbleHelp* tk_ActiveBubble();
// A key in a control: the bubble goes and stays away until the pointer
// leaves.
void tk_BubbleKeyPressed();
// The bubble state and shared resources, for a fresh start.
void tk_ForgetBubbles();
