#include "toolkit/windows/tk_events.h"

#include "platform/core/message.h"
#include "toolkit/windows/tk_init.h"
#include "toolkit/windows/tk_state.h"
#include "toolkit/windows/tk_window.h"

void tk_SetProgram(ToolkitProgram* program) { tk_State().program = program; }
ToolkitProgram* tk_GetProgram() { return tk_State().program; }

ToolkitProgram* tk_ChainProgram(ToolkitProgram* program, ToolkitProgram* start) {
  if (start == nullptr || program == nullptr) return nullptr;
  ToolkitProgram* last = start;
  while (last->next_ != nullptr && last->next_ != program) last = last->next_;
  program->next_ = nullptr;
  program->previous_ = last;
  last->next_ = program;
  return last;
}

void tk_UnchainProgram(ToolkitProgram* program) {
  if (program == nullptr) return;
  // A program that stays current after leaving the chain would be called
  // once it is gone: the one it was linked behind takes over.
  if (tk_State().program == program) tk_State().program = program->previous_;
  if (program->previous_ != nullptr) program->previous_->next_ = program->next_;
  if (program->next_ != nullptr) program->next_->previous_ = program->previous_;
  program->previous_ = program->next_ = nullptr;
}

int tk_LoopLevel() { return tk_State().loop_level; }
bool tk_EventsEnabled() { return tk_State().events_enabled; }
bool tk_SetEventsEnabled(bool enabled) {
  bool previous = tk_State().events_enabled;
  tk_State().events_enabled = enabled;
  return previous;
}

int tk_PostEvent(EventReceiver* receiver, int kind, int detail, int value, int x, int y, const WString* name1,
                 const WString* name2, pw::HWND window, long number) {
  ToolkitState& s = tk_State();
  if (!s.events_enabled) return s.loop_level;
  int answer = 0;
  if (receiver != nullptr) {
    answer = receiver->OnEvent(detail);
  } else {
    ToolkitEvent event;
    event.kind = kind;
    event.detail = detail;
    event.value = value;
    event.x = x;
    event.y = y;
    if (name1 != nullptr) event.name1.Assign(*name1);
    if (name2 != nullptr) event.name2.Assign(*name2);
    ToolkitWindow* object = ToolkitWindow::FromWindow(window);
    event.target = object != nullptr ? object->AsCanvas() : nullptr;
    event.number = number;
    if (s.program == nullptr) return s.loop_level;
    answer = s.program->HandleEvent(event);
  }
  if (answer == 2) {
    tk_EndModalLoops(false);
    return 0;
  }
  if (answer == 1) --s.loop_level;
  return s.loop_level;
}

namespace {

bool (*&FrameKeys())(pw::MSG*) {
  static bool (*translate)(pw::MSG*) = nullptr;
  return translate;
}

void Dispatch(pw::MSG& m) {
  // The end of the session with no main frame to ask: the program itself.
  if (m.hwnd == nullptr && m.message == pw::WM_QUERYENDSESSION) {
    const bool asked = tk_EventsEnabled();
    if (tk_PostEvent(nullptr, TK_CLOSE, 0, 0, 0, 0, nullptr, nullptr, nullptr, 0) < 1 && asked) tk_EndModalLoops(true);
    return;
  }
  if (FrameKeys() != nullptr && FrameKeys()(&m)) return;
  pw::TranslateMessage(&m);
  pw::DispatchMessageW(&m);
}

}  // namespace

void tk_SetFrameKeys(bool (*translate)(pw::MSG* msg)) { FrameKeys() = translate; }

namespace {

void (*&BeforeWait())() {
  static void (*release)() = nullptr;
  return release;
}

}  // namespace

void tk_SetBeforeWait(void (*release)()) { BeforeWait() = release; }

void tk_BeforeWait() {
  if (BeforeWait() != nullptr) BeforeWait()();
}

void tk_EndModalLoops(bool session_ends) {
  ToolkitState& s = tk_State();
  s.loop_level = 0;
  if (session_ends) s.session_ended = true;
  // The layer's own loops end on the quit message and post it again, so
  // it reaches every one of them and the outermost toolkit loop last.
  pw::PostQuitMessage(0);
}

bool tk_SessionEnded() { return tk_State().session_ended; }

int tk_MessageLoop(int nested) {
  ToolkitState& s = tk_State();
  int entry = s.loop_level++;
  if (nested == 0) {
    s.events_enabled = true;
    tk_PostEvent(nullptr, TK_LOOP_START, 0, 0, 0, 0, nullptr, nullptr, nullptr, 0);
  }
  while (s.loop_level > entry) {
    pw::MSG m;
    bool quit = false;
    while (!quit && pw::PeekMessageW(&m, nullptr, 0, 0, pw::PM_REMOVE)) {
      if (m.message == pw::WM_QUIT) quit = true;
      else Dispatch(m);
    }
    // Nothing is left to run a loop for once the program quits or nothing
    // can ever arrive: every loop ends rather than spinning.
    if (quit) {
      s.loop_level = 0;
      break;
    }
    if (s.loop_level <= entry) break;
    if (s.program != nullptr) {
      ToolkitEvent idle;
      idle.kind = TK_IDLE;
      s.program->HandleEvent(idle);
    }
    init_CloseSplash();
    tk_BeforeWait();
    if (pw::GetMessageW(&m, nullptr, 0, 0) <= 0) {
      s.loop_level = 0;
      break;
    }
    Dispatch(m);
  }
  if (nested == 0) s.events_enabled = false;
  if (entry == 0) {
    // What the program shows after its loops (a box of its shut-down)
    // waits for an answer again, unless the session has ended.
    pw::MSG m;
    if (s.session_ended) pw::PostQuitMessage(0);
    else if (pw::PeekMessageW(&m, nullptr, pw::WM_QUIT, pw::WM_QUIT, pw::PM_NOREMOVE) && m.message == pw::WM_QUIT)
      pw::PeekMessageW(&m, nullptr, pw::WM_QUIT, pw::WM_QUIT, pw::PM_REMOVE);
  }
  return 0;
}
