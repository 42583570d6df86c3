// svhost: runs an svx script in a host over the graphical client's bridges
// (SvHostApplication), for tests of SV values, view callbacks and the
// window services. The script is named by -xprogram=FILE; the words that
// are not svhost's own options go to the script's argument list.
//
// Options: --log FILE (svhost's lines and the script's standard output go
// there; else standard output); --paned makes the version window a pane of
// the product window, whose services it then delegates to; --at PATH (any
// number) reports the screen middle of the UI object at PATH once it shows.
//
// Run: the three windows, StartUpInterface, the application marked started,
// StartUp, then (on a display, unless StartUp quit) the message loop until
// the product window closes or a callback quits, then ShutDown. Lines:
//   ready X-WINDOW X Y   the product window shows; X, Y its canvas origin
//   at PATH X Y          the middle of a --at object on the screen
// Exit code: 0; 1 when the session, the windows or the script fail; 2 on a
// usage error.
#include <unistd.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "base/sys/sys_path.h"
#include "base/text/cstr.h"
#include "base/text/message.h"
#include "objects/session/kv_database_binding.h"
#include "objects/dispatch/object_values.h"
#include "objects/session/program_setup.h"
#include "platform/core/headless.h"
#include "platform/core/message.h"
#include "platform/core/window.h"
#include "platform/x11/backend_choice.h"
#include "platform/x11/x11_backend.h"
#include "svhost_application.h"
#include "toolkit/frames/tk_frame.h"
#include "toolkit/startup/tk_startup.h"
#include "toolkit/ui/ui_context.h"

namespace {

struct Watch {
  SvHostApplication* app = nullptr;
  std::vector<std::string> paths;
  std::vector<bool> told;
  bool ready = false;
  pw::UINT_PTR timer = 0;
};

Watch g_watch;

void Say(const std::string& line) {
  std::fprintf(stdout, "%s\n", line.c_str());
  std::fflush(stdout);
}

pw::HWND ControlOf(UiObject* object) {
  if (object == nullptr || object->widget() == nullptr || object->widget()->control() == nullptr) return nullptr;
  return object->widget()->control()->window();
}

// Reports the product window once the X server shows it, then each --at
// object once it shows.
void WatchTick(pw::HWND, pw::UINT, pw::UINT_PTR, pw::DWORD) {
  auto* x = dynamic_cast<pw::x11::X11Backend*>(&pw::GetBackend());
  SvHostApplication& app = *g_watch.app;
  if (!g_watch.ready) {
    pw::HWND main = app.ProductWindow()->window();
    if (x != nullptr && !x->Shows(main)) return;
    pw::POINT origin{0, 0};
    pw::ClientToScreen(app.ProductCanvas()->window(), &origin);
    Say("ready " + std::to_string(x != nullptr ? x->XWindowOf(main) : 0) + " " + std::to_string(origin.x) + " " +
        std::to_string(origin.y));
    g_watch.ready = true;
  }
  UiContext& ui = app.Services(0).ui();
  for (std::size_t i = 0; i < g_watch.paths.size(); ++i) {
    if (g_watch.told[i]) continue;
    pw::HWND h = ControlOf(ui.Find(g_watch.paths[i]));
    if (h == nullptr || !pw::IsWindowVisible(h)) continue;
    pw::HWND top = h;
    while (pw::GetParent(top) != nullptr) top = pw::GetParent(top);
    if (x != nullptr && !x->Shows(top)) continue;
    pw::RECT r{0, 0, 0, 0};
    pw::GetClientRect(h, &r);
    pw::POINT middle{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
    pw::ClientToScreen(h, &middle);
    Say("at " + g_watch.paths[i] + " " + std::to_string(middle.x) + " " + std::to_string(middle.y));
    g_watch.told[i] = true;
  }
}

// An entry function judged the way the client judges it: 1 go on, 0 stop
// with a failure, 3 quit.
int Judge(SvHostApplication& app, const char* name) {
  int found = 0;
  int status = app.CallFunction(name, found);
  vstack_Clear(app.GetValueStack());
  if (status == 3) return 3;
  if (status == 0 && found != 0) return 0;
  return 1;
}

int Run(SvHostApplication& app, const std::string& line, bool paned, bool headless) {
  std::string rest;
  app.ParseProgramArguments(line, rest);
  if (app.Initialize(0) != 0) return 1;
  if (app.LoadScripts("KIVRASTO_ROOT:/svx/svhost.svx", "svhost.svx") != 0) return 1;
  if (app.StartSession() != 0) return 1;
  if (app.MakeWindows(paned) != 0) {
    std::fprintf(stderr, "svhost: the windows cannot be made\n");
    return 1;
  }
  app.EnterApplicationClass();
  int status = Judge(app, "StartUpInterface");
  if (status == 1) {
    app.MarkStarted();
    status = Judge(app, "StartUp");
  }
  if (status == 1 && !headless) {
    SvHostProgram program(app);
    tk_SetProgram(&program);
    g_watch.app = &app;
    g_watch.told.assign(g_watch.paths.size(), false);
    g_watch.timer = pw::SetTimer(nullptr, 0, 20, WatchTick);
    tk_MessageLoop(0);
    pw::KillTimer(nullptr, g_watch.timer);
    tk_SetProgram(nullptr);
  }
  if (status != 0) Judge(app, "ShutDown");
  app.LeaveApplicationClass();
  app.EndSession();
  app.Cleanup();
  return status == 0 ? 1 : 0;
}

int PrintNative(std::string_view text, int level) { return msg_PrintStderr(sys_ToNativeText(text), level); }

}  // namespace

int main(int argc, char** argv) {
  std::string log_path;
  bool paned = false;
  std::vector<std::string> words;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    if (a == "--log" && i + 1 < argc) {
      log_path = argv[++i];
    } else if (a == "--at" && i + 1 < argc) {
      g_watch.paths.push_back(argv[++i]);
    } else if (a == "--paned") {
      paned = true;
    } else if (a.rfind("--", 0) == 0) {
      std::fprintf(stderr, "usage: svhost [--log FILE] [--paned] [--at PATH]... -xprogram=FILE [words...]\n");
      return 2;
    } else {
      words.push_back(sys_FromNative(argv[i]));
    }
  }
  // The script's own output goes with svhost's lines, in order.
  if (!log_path.empty() && std::freopen(log_path.c_str(), "w", stdout) == nullptr) {
    std::fprintf(stderr, "svhost: cannot write %s\n", log_path.c_str());
    return 1;
  }
  InstallScriptProgramParts();
  ReportSinkScope native_reports(PrintNative);
  std::string error;
  if (pw::x11::UseBackendFromEnvironment(&error) != 0) {
    std::fprintf(stderr, "svhost: %s\n", error.c_str());
    return 1;
  }
  const bool headless = pw::GetHeadless() != nullptr;
  if (!tk_Initialize(nullptr, nullptr, "", pw::SW_SHOWNORMAL, "KIVRASTO_ROOT")) return 1;
  int flag = 1;
  KVDatabaseBinding::OpenSession(flag);
  if (flag != 0) return 1;
  int result = 0;
  {
    SvHostApplication app(std::make_unique<KVDatabaseBinding>());
    result = Run(app, util_JoinArguments(words), paned, headless);
    KVDatabaseBinding::CloseSession(flag);
  }
  return result != 0 || flag != 0 ? 1 : 0;
}
