// tkdemo's UI-object scene: a frame with a menu (File: Quit) and a modal
// panel /Form of a name field, a radio group (fast, safe), a list of rows
// (a, b, c), a combo box (text, binary) and OK, all made through the UI
// object paths. It prints, one line each:
//   ready X-WINDOW            the panel shows
//   at NAME X Y               the middle of a control on the screen (name,
//                             safe, row-b, kind, ok)
//   event kind=K detail=D value=V x=X y=Y
//   result name=N mode=M row=R kind=K
//                             after OK: the values read by path
#include "tkdemo_ui.h"

#include "platform/controls/controls.h"
#include "platform/core/message.h"
#include "platform/core/window.h"
#include "platform/x11/x11_backend.h"
#include "toolkit/controls/tk_combos.h"
#include "toolkit/windows/tk_events.h"
#include "toolkit/frames/tk_frame.h"
#include "toolkit/controls/tk_panel.h"
#include "toolkit/ui/ui_context.h"

namespace {

enum : int { kOk = 1, kQuit = 2, kName = 10, kMode = 11, kRows = 12, kKind = 13, kForm = 900 };

struct Scene {
  std::function<void(const std::string&)> say;
  UiContext* ui = nullptr;
  pw::UINT_PTR ready_timer = 0;
};

Scene* g_scene = nullptr;

class PrintingProgram : public ToolkitProgram {
 public:
  int HandleEvent(const ToolkitEvent& e) override {
    if (e.kind == TK_IDLE) return 0;
    g_scene->say("event kind=" + std::to_string(e.kind) + " detail=" + std::to_string(e.detail) + " value=" +
                 std::to_string(e.value) + " x=" + std::to_string(e.x) + " y=" + std::to_string(e.y));
    return 0;
  }
};

void SayMiddle(const std::string& name, pw::HWND window, pw::RECT r) {
  pw::POINT middle{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
  pw::ClientToScreen(window, &middle);
  g_scene->say("at " + name + " " + std::to_string(middle.x) + " " + std::to_string(middle.y));
}

void SayControl(const std::string& name, const char* path) {
  UiObject* object = g_scene->ui->Find(path);
  pw::HWND h = object != nullptr && object->widget() != nullptr && object->widget()->control() != nullptr
                   ? object->widget()->control()->window()
                   : nullptr;
  if (h == nullptr) return;
  pw::RECT r{0, 0, 0, 0};
  pw::GetClientRect(h, &r);
  SayMiddle(name, h, r);
}

void ReadyTick(pw::HWND, pw::UINT, pw::UINT_PTR, pw::DWORD) {
  auto* x = dynamic_cast<pw::x11::X11Backend*>(&pw::GetBackend());
  pw::HWND panel = g_scene->ui->Find("/Form")->widget()->control()->window();
  if (x != nullptr && !x->Shows(panel)) return;
  pw::KillTimer(nullptr, g_scene->ready_timer);
  g_scene->ready_timer = 0;
  g_scene->say("ready " + std::to_string(x != nullptr ? x->XWindowOf(panel) : 0));
  SayControl("name", "/Form/Name");
  SayControl("safe", "/Form/Mode/safe");
  // The combo's window reaches down over its dropped list: its edit part
  // is where one types.
  if (auto* combo = dynamic_cast<EditableCombo*>(g_scene->ui->Find("/Form/Kind")->widget()->control());
      combo != nullptr && combo->edit != nullptr) {
    pw::RECT r{0, 0, 0, 0};
    pw::GetClientRect(combo->edit, &r);
    SayMiddle("kind", combo->edit, r);
  }
  SayControl("ok", "/Form/OK");
  pw::HWND list = g_scene->ui->Find("/Form/Rows")->widget()->control()->window();
  pw::RECT row{0, 0, 0, 0};
  pw::SendMessageW(list, pw::LB_GETITEMRECT, 1, reinterpret_cast<pw::LPARAM>(&row));
  SayMiddle("row-b", list, row);
}

}  // namespace

int tkdemo_RunUi(const std::function<void(const std::string&)>& say) {
  FrameWindow* frame = tk_CreateMainFrame(Rect{20, 20, 319, 219}, WString("tkdemo ui"), 0, 0);
  if (frame == nullptr) return 1;
  frame->Show(1);
  Scene scene{say};
  g_scene = &scene;
  int made = 0;
  {
    UiContext ui(frame);
    scene.ui = &ui;
    made += ui.CreateMenu("/File", "", 0);
    made += ui.CreateButton("/File/Quit", "", kQuit);
    made += ui.CreatePanel("/Form", "tkdemo form", kForm);
    ui.SetHorizontal("/Form", 0);
    made += ui.CreateTextField("/Form/Name", 20);
    made += ui.CreateRadioButton("/Form/Mode");
    made += ui.CreateButton("/Form/Mode/fast", "", kMode);
    made += ui.CreateButton("/Form/Mode/safe", "", kMode);
    made += ui.CreateScrollList("/Form/Rows", "", 3, 0, kRows);
    made += ui.SetList("/Form/Rows", {"a", "b", "c"});
    made += ui.CreateComboBox("/Form/Kind", "", 12, 3, kKind);
    made += ui.SetList("/Form/Kind", {"text", "binary"});
    made += ui.CreateButton("/Form/OK", "", kOk);
    if (made != 12) {
      say("failed to build the scene");
      return 1;
    }
    ui.Adjust("/Form");
    PrintingProgram program;
    tk_SetProgram(&program);
    scene.ready_timer = pw::SetTimer(nullptr, 0, 20, ReadyTick);
    // Modal: OK closes the panel and ends its loop.
    ui.Find("/Form")->ShowAt(0, 0, 0, 1);
    if (scene.ready_timer != 0) pw::KillTimer(nullptr, scene.ready_timer);
    tk_SetProgram(nullptr);
    std::string name, row, kind;
    ui.GetString("/Form/Name", name);
    ui.GetString("/Form/Rows", row);
    ui.GetString("/Form/Kind", kind);
    say("result name=" + name + " mode=" + std::to_string(ui.GetInt("/Form/Mode")) + " row=" + row + " kind=" +
        kind);
  }
  g_scene = nullptr;
  tk_DestroyFrame(frame);
  return 0;
}
