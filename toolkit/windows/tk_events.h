// Toolkit events and the message loop.
//
// The program object (ToolkitProgram) receives every toolkit event that no
// receiver object takes. Events are delivered only while they are enabled:
// the outermost tk_MessageLoop enables them when it starts (and sends kind
// 1) and disables them when it ends; a modal loop of its own may enable them
// with tk_SetEventsEnabled.
//
// Loop level: each running tk_MessageLoop raised it by one on entry and
// runs while it is above the level it found. A handler's answer steers it:
// 1 lowers it by one (the innermost loop ends), 2 sets it to 0 (every loop
// ends), anything else leaves it. Every loop includes those the window
// layer runs meanwhile (a message box, a menu, a panel held modal): after
// answer 2 they end as on a quit message and answer as nobody answered.
#pragma once

#include "base/text/wstring.h"
#include "platform/base/pw_types.h"

class ToolkitWindow;

// Event kinds.
enum : int {
  TK_LOOP_START = 1,
  TK_IDLE = 2,
  TK_FRAME_FOCUS = 3,
  TK_MOUSE_MOVE = 5,
  TK_WHEEL = 7,
  TK_KEY = 10,
  TK_COMMAND = 11,
  TK_EXPOSE = 12,  // the damaged rectangle: x, y its corner, detail, value its width, height
  TK_RESIZE = 13,
  TK_VSCROLL = 14,
  TK_HSCROLL = 15,
  TK_CLOSE = 16,
  TK_CANVAS_FOCUS = 17,
  TK_USER_MESSAGE = 27,
  TK_TEXT_CHANGED = 28,
  TK_BUTTON_HELD = 30,
};

// Key codes (the detail of TK_KEY before the modifier bits). A character
// key reports its character (backspace, tab and return among them); the
// cursor block and the keypad's Enter report the codes from 257 on,
// whatever the Num Lock state. A canvas reports its buttons by key codes
// too (toolkit/frames/tk_canvas.h).
enum : int {
  TK_KEY_BACKSPACE = 8,
  TK_KEY_TAB = 9,
  TK_KEY_RETURN = 13,
  TK_KEY_ENTER = 257,
  TK_KEY_HOME = 258,
  TK_KEY_LEFT = 259,
  TK_KEY_UP = 260,
  TK_KEY_RIGHT = 261,
  TK_KEY_DOWN = 262,
  TK_KEY_PAGE_UP = 263,
  TK_KEY_PAGE_DOWN = 264,
  TK_KEY_END = 265,
  TK_KEY_INSERT = 271,
  TK_KEY_DELETE = 272,
};

// The modifier bits over a key or button code (tk_ModifierBits);
// TK_MODIFIER_BITS covers every bit a code may carry above its key.
enum : int {
  TK_SHIFT_BIT = 0x400,
  TK_CONTROL_BIT = 0x800,
  TK_ALT_BIT = 0x1000,
  TK_MODIFIER_BITS = 0x7C00,
};

struct ToolkitEvent {
  int kind = 0;
  int detail = 0;
  int value = 0;
  int x = 0;
  int y = 0;
  WString name1;
  WString name2;
  ToolkitWindow* target = nullptr;  // the canvas that raised the event, if any
  long number = 0;                  // the frame or control object, for some kinds
};

// What the program implements. Objects that take part in the event chain
// (tk_ChainProgram) pass on what they do not handle along next().
class ToolkitProgram {
 public:
  virtual ~ToolkitProgram() = default;
  virtual int HandleEvent(const ToolkitEvent& event) = 0;
  ToolkitProgram* previous() const { return previous_; }
  ToolkitProgram* next() const { return next_; }

 private:
  friend ToolkitProgram* tk_ChainProgram(ToolkitProgram* program, ToolkitProgram* start);
  friend void tk_UnchainProgram(ToolkitProgram* program);
  ToolkitProgram* previous_ = nullptr;
  ToolkitProgram* next_ = nullptr;
};

class EventReceiver {
 public:
  virtual ~EventReceiver() = default;
  virtual int OnEvent(int detail) = 0;
};

void tk_SetProgram(ToolkitProgram* program);
ToolkitProgram* tk_GetProgram();
// Links program behind the last object of start's chain and answers that
// object (null, and nothing linked, for a null start).
ToolkitProgram* tk_ChainProgram(ToolkitProgram* program, ToolkitProgram* start);
// Takes program out of the chain it was linked into.
void tk_UnchainProgram(ToolkitProgram* program);

// Delivers one event (see above); answers the loop level after the answer.
// The event's target is the canvas object bound to window, if it is one.
int tk_PostEvent(EventReceiver* receiver, int kind, int detail, int value, int x, int y, const WString* name1,
                 const WString* name2, pw::HWND window, long number);
// Runs until the loop level drops to the level found on entry; nested 0
// is the outermost loop. A quit message or a wait that can never end ends
// every loop. Answers 0.
int tk_MessageLoop(int nested);
// Ends every loop that runs now (tk_MessageLoop's and the window layer's)
// as answer 2 does. When the session ends, the loops the program runs after
// that up to its end (a box of its shut-down) end at once as well, so that
// nothing waits for a person who has logged out.
void tk_EndModalLoops(bool session_ends);
bool tk_SessionEnded();
// The frames' keys (the MDI frame's Ctrl+F4, Ctrl+F6 and accelerators) are
// tried before the loop translates a message: true when they used it. The
// frames lie above the loop, so start-up hands them in; null takes none.
void tk_SetFrameKeys(bool (*translate)(pw::MSG* msg));
// Drawing that a layer above keeps open between calls (a canvas keeps its
// context while it stays the drawing target) reaches the screen only when
// it is released. Every loop releases it before it waits for input, so that
// what an event drew shows without waiting for the next one: the layer
// that keeps it installs the release here (null installs none).
void tk_SetBeforeWait(void (*release)());
void tk_BeforeWait();

int tk_LoopLevel();
bool tk_EventsEnabled();
bool tk_SetEventsEnabled(bool enabled);  // answers the previous setting
