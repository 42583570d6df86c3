// tkdemo's panel scene: a labelled edit, a password field, tabs with
// controls on their pages, a radio group, a list with check rows, a default
// button and an editable combo, on a modal panel over a small main frame.
// It prints, one line each:
//   ready X-WINDOW X Y        the panel shows; X, Y its client origin
//   row X Y                   the middle of the list's check row "keep"
//   list L T R B              the list's window rectangle on the screen
//   event kind=K detail=D value=V x=X y=Y
//   result name=N password-length=L mode=M verbose=C keep=C page=P
//                             when the panel was closed: the typed name,
//                             the length of the password (never the
//                             password), the checked radio button, the
//                             two check rows and the chosen tab
#include "tkdemo_panel.h"

#include <memory>
#include <vector>

#include "platform/controls/common_controls.h"
#include "platform/core/message.h"
#include "platform/core/window.h"
#include "platform/x11/x11_backend.h"
#include "toolkit/controls/tk_buttons.h"
#include "toolkit/controls/tk_combos.h"
#include "toolkit/windows/tk_events.h"
#include "toolkit/controls/tk_fields.h"
#include "toolkit/frames/tk_frame.h"
#include "toolkit/controls/tk_lists.h"
#include "toolkit/controls/tk_panel.h"
#include "toolkit/controls/tk_tabs.h"

namespace {

// Control identifiers the test looks for in the printed events.
enum : int {
  kOk = 1,
  kName = 10,
  kPassword = 11,
  kKind = 12,
  kOptions = 13,
  kOptionsDoubleClick = 14,
  kVerbose = 15,
  kKeep = 16,
  kFast = 17,
  kSafe = 18,
  kBackup = 21,
  kReset = 22,
  kPath = 23,
  kGeneral = 41,
  kAdvanced = 42,
  kPanel = 900,
};

struct Scene {
  std::function<void(const std::string&)> say;
  pw::UINT_PTR ready_timer = 0;
  PanelWindow* panel = nullptr;
  ListBoxControl* options = nullptr;
};

Scene* g_scene = nullptr;

class PrintingProgram : public ToolkitProgram {
 public:
  int HandleEvent(const ToolkitEvent& e) override {
    if (e.kind == TK_IDLE) return 0;
    g_scene->say("event kind=" + std::to_string(e.kind) + " detail=" + std::to_string(e.detail) + " value=" +
                 std::to_string(e.value) + " x=" + std::to_string(e.x) + " y=" + std::to_string(e.y));
    // The end of the session (SIGTERM, SIGHUP) asks the main frame to
    // close; under the modal panel that means closing the panel first, as
    // its close box does, so that the scene ends and says its result.
    if (e.kind == TK_CLOSE && g_scene->panel != nullptr && pw::IsWindow(g_scene->panel->window()))
      pw::PostMessageW(g_scene->panel->window(), pw::WM_CLOSE, 0, 0);
    return 0;
  }
};

// Once the server shows the panel: where it is, and where the check row is.
void ReadyTick(pw::HWND, pw::UINT, pw::UINT_PTR, pw::DWORD) {
  auto* x = dynamic_cast<pw::x11::X11Backend*>(&pw::GetBackend());
  pw::HWND h = g_scene->panel->window();
  if (x != nullptr && !x->Shows(h)) return;
  pw::KillTimer(nullptr, g_scene->ready_timer);
  g_scene->ready_timer = 0;
  pw::POINT origin{0, 0};
  pw::ClientToScreen(h, &origin);
  g_scene->say("ready " + std::to_string(x != nullptr ? x->XWindowOf(h) : 0) + " " + std::to_string(origin.x) + " " +
               std::to_string(origin.y));
  pw::RECT row{0, 0, 0, 0};
  pw::SendMessageW(g_scene->options->window(), pw::LB_GETITEMRECT, 1, reinterpret_cast<pw::LPARAM>(&row));
  pw::POINT middle{(row.left + row.right) / 2, (row.top + row.bottom) / 2};
  pw::ClientToScreen(g_scene->options->window(), &middle);
  g_scene->say("row " + std::to_string(middle.x) + " " + std::to_string(middle.y));
  pw::RECT list{0, 0, 0, 0};
  pw::GetWindowRect(g_scene->options->window(), &list);
  g_scene->say("list " + std::to_string(list.left) + " " + std::to_string(list.top) + " " +
               std::to_string(list.right) + " " + std::to_string(list.bottom));
}

std::string TextOf(ToolkitWindow* view) {
  char16_t buffer[256] = {};
  int n = pw::GetWindowTextW(view->window(), buffer, 256);
  std::string out;
  for (int i = 0; i < n; ++i) out.push_back(buffer[i] < 0x100 ? static_cast<char>(buffer[i]) : '?');
  return out;
}

}  // namespace

int tkdemo_RunPanel(const std::function<void(const std::string&)>& say) {
  FrameWindow* frame = tk_CreateMainFrame(Rect{20, 20, 219, 119}, WString("tkdemo"), 0, 0);
  if (frame == nullptr) return 1;
  frame->Show(1);
  Scene scene{say};
  g_scene = &scene;
  std::unique_ptr<PanelWindow> panel(tk_CreatePanel(frame, WString("tkdemo panel"), 200, 60, WString("panel"),
                                                    WString(""), kPanel, nullptr));
  if (panel == nullptr) return 1;
  scene.panel = panel.get();
  // One control under the other.
  tk_SetFlowMode(panel->Layout(), 0);
  std::vector<std::unique_ptr<ToolkitWindow>> views;
  auto keep = [&views](auto* view) {
    views.emplace_back(view);
    return view;
  };
  EditField* name = keep(tk_CreateEditField(panel.get(), WString("Name"), 20, kName, nullptr));
  EditField* password = keep(tk_CreatePasswordField(panel.get(), WString("Password"), 20, kPassword, nullptr));
  std::unique_ptr<TabControl> tabs(tk_CreateTabControl(panel.get()));
  std::vector<std::unique_ptr<TabPage>> pages;
  pages.emplace_back(tk_AddTabPage(tabs.get(), WString("General"), kGeneral, nullptr));
  pages.emplace_back(tk_AddTabPage(tabs.get(), WString("Advanced"), kAdvanced, nullptr));
  if (pages[0] == nullptr || pages[1] == nullptr) return 1;
  keep(tk_CreateCheckBox(pages[0].get(), WString("Backup"), kBackup, nullptr));
  keep(tk_CreatePushButton(pages[1].get(), WString("Reset"), kReset, nullptr));
  keep(tk_CreateEditField(pages[1].get(), WString("Path"), 16, kPath, nullptr));
  GroupPanel* mode = keep(tk_CreateGroup(panel.get(), WString("Mode")));
  keep(tk_CreateRadioButton(panel.get(), mode, WString("fast"), kFast, nullptr));
  keep(tk_CreateRadioButton(panel.get(), mode, WString("safe"), kSafe, nullptr));
  scene.options = keep(tk_CreateListBox(panel.get(), 3, kOptions, kOptionsDoubleClick, nullptr, 0, 0,
                                        WString("Options")));
  if (name == nullptr || password == nullptr || mode == nullptr || scene.options == nullptr) return 1;
  CheckBoxControl* verbose = tk_ListAddCheckRow(scene.options, WString("verbose"), kVerbose, nullptr);
  CheckBoxControl* keep_row = tk_ListAddCheckRow(scene.options, WString("keep"), kKeep, nullptr);
  keep(tk_CreatePushButton(panel.get(), WString("OK"), kOk, nullptr));
  // Last: the list it drops opens below the panel's edge, as a popup.
  EditableCombo* kind = keep(tk_CreateEditableCombo(panel.get(), WString("Kind"), 0, 12, kKind, 0, nullptr, nullptr));
  for (const char* row : {"text", "binary", "link"}) tk_ComboAddString(kind, WString(row));

  PrintingProgram program;
  tk_SetProgram(&program);
  scene.ready_timer = pw::SetTimer(nullptr, 0, 20, ReadyTick);
  tk_ShowPanel(panel.get(), 1, 1);
  if (scene.ready_timer != 0) pw::KillTimer(nullptr, scene.ready_timer);
  tk_SetProgram(nullptr);

  int page = static_cast<int>(pw::SendMessageW(tabs->window(), pw::TCM_GETCURSEL, 0, 0)) + 1;
  say("result name=" + TextOf(name) + " password-length=" +
      std::to_string(pw::GetWindowTextLengthW(password->window())) + " mode=" + std::to_string(tk_GetCheckedRadio(mode)) +
      " verbose=" + std::to_string(tk_GetCheck(verbose)) + " keep=" + std::to_string(tk_GetCheck(keep_row)) +
      " page=" + std::to_string(page));
  views.clear();
  pages.clear();
  tabs.reset();
  panel.reset();
  g_scene = nullptr;
  tk_DestroyFrame(frame);
  return 0;
}
