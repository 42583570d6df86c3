// viewhost: the product and version views of the graphical client in the
// script host of svhost (SvHostApplication), on a real X server, for tests
// that drive the views from outside. It makes the windows, builds the view
// coordinator over the host's view callbacks, attaches SVProductView,
// SVVersionView and SVLogView, starts the views and runs the -xprogram=
// script's StartUp in the message loop. With SORVELAIN_ITEM_DUMP set, every
// layout writes where the items are.
//
// Options: --log FILE (the lines go there; else standard output).
// Lines: "ready X-WINDOW X Y" once the product window shows (X, Y: its
// canvas origin); the script's own output. Exit code: 0; 1 when the
// session, the windows, the views or the script fail; 2 on a usage error.
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "base/sys/sys_path.h"
#include "base/text/message.h"
#include "client/views/view_coordinator_handle.h"
#include "client/views/view_providers.h"
#include "client/views/view_dispatchers.h"
#include "objects/session/kv_database_binding.h"
#include "objects/dispatch/object_values.h"
#include "objects/session/program_setup.h"
#include "platform/core/headless.h"
#include "platform/core/message.h"
#include "platform/core/window.h"
#include "platform/x11/backend_choice.h"
#include "platform/x11/x11_backend.h"
#include "svhost_application.h"
#include "toolkit/frames/tk_canvas.h"
#include "toolkit/frames/tk_frame.h"
#include "toolkit/startup/tk_startup.h"
#include "toolkit/windows/tk_events.h"
#include "toolkit/windows/tk_window.h"

namespace {

SvHostApplication* g_app = nullptr;
bool g_ready = false;

void Say(const std::string& line) {
  std::fprintf(stdout, "%s\n", line.c_str());
  std::fflush(stdout);
}

void WatchTick(pw::HWND, pw::UINT, pw::UINT_PTR, pw::DWORD) {
  auto* x = dynamic_cast<pw::x11::X11Backend*>(&pw::GetBackend());
  if (g_ready || g_app == nullptr) return;
  pw::HWND main = g_app->ProductWindow()->window();
  if (x != nullptr && !x->Shows(main)) return;
  pw::POINT origin{0, 0};
  pw::ClientToScreen(g_app->ProductCanvas()->window(), &origin);
  Say("ready " + std::to_string(x != nullptr ? x->XWindowOf(main) : 0) + " " + std::to_string(origin.x) + " " +
      std::to_string(origin.y));
  g_ready = true;
}

int Judge(SvHostApplication& app, const char* name) {
  int found = 0;
  const int status = app.CallFunction(name, found);
  vstack_Clear(app.GetValueStack());
  if (status == 3) return 3;
  return status == 0 && found != 0 ? 0 : 1;
}

int Run(SvHostApplication& app, const std::string& line) {
  std::string rest;
  app.ParseProgramArguments(line, rest);
  if (app.Initialize(0) != 0 || app.LoadScripts("KIVRASTO_ROOT:/svx/svhost.svx", "svhost.svx") != 0 ||
      app.StartSession() != 0 || app.MakeWindows(false) != 0) {
    return 1;
  }
  app.EnterApplicationClass();
  int status = Judge(app, "StartUpInterface");
  // The views' inputs are chained in front of the host's program.
  SvHostProgram program(app);
  tk_SetProgram(&program);
  auto* product_canvas = static_cast<CanvasView*>(app.ProductCanvas()->AsCanvas());
  auto* version_canvas = static_cast<CanvasView*>(app.VersionCanvas()->AsCanvas());
  std::unique_ptr<ViewCoordinatorHandle> views = CreateViewCoordinator(
      &app.Callbacks(), app.ProductWindow(), product_canvas, app.VersionWindow(), version_canvas, 0);
  if (views == nullptr) {
    tk_SetProgram(nullptr);
    return 1;
  }
  app.VersionCallbacks().SetVersionView(views->GetVersionViewInterface());
  views->GetProductViewInterface()->DisplayAttributeFiles(0);
  int failed = 0;
  if (views->Start(failed) != 0) {
    views.reset();
    tk_SetProgram(nullptr);
    return 1;
  }
  // Both views show: the version window below the product window.
  tk_ShowWindow(app.VersionWindow(), 1);
  pw::SetWindowPos(app.VersionWindow()->window(), nullptr, 0, 440, 0, 0, pw::SWP_NOSIZE | pw::SWP_NOZORDER);
  ProductViewDispatcher products;
  VersionViewDispatcher versions;
  products.Attach(views.get(), views->GetProductViewInterface());
  versions.Attach(views->GetVersionViewInterface());
  app.GetProductViewHolder().SetProvider(&products);
  app.GetVersionViewHolder().SetProvider(&versions);
  if (status == 1) {
    app.MarkStarted();
    status = Judge(app, "StartUp");
  }
  views->Redraw();
  if (status == 1) {
    g_app = &app;
    const pw::UINT_PTR timer = pw::SetTimer(nullptr, 0, 20, WatchTick);
    tk_MessageLoop(0);
    pw::KillTimer(nullptr, timer);
  }
  if (status != 0) Judge(app, "ShutDown");
  app.GetProductViewHolder().SetProvider(nullptr);
  app.GetVersionViewHolder().SetProvider(nullptr);
  views->Stop(failed);
  views.reset();
  tk_SetProgram(nullptr);
  app.LeaveApplicationClass();
  app.EndSession();
  app.Cleanup();
  return status == 0 ? 1 : 0;
}

int PrintNative(std::string_view text, int level) { return msg_PrintStderr(sys_ToNativeText(text), level); }

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> words;
  std::string log_path;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--log" && i + 1 < argc) {
      log_path = argv[++i];
    } else if (a.rfind("--", 0) == 0) {
      std::fprintf(stderr, "usage: viewhost [--log FILE] -xprogram=FILE [words...]\n");
      return 2;
    } else {
      words.push_back(sys_FromNative(argv[i]));
    }
  }
  if (!log_path.empty() && std::freopen(log_path.c_str(), "w", stdout) == nullptr) {
    std::fprintf(stderr, "viewhost: cannot write %s\n", log_path.c_str());
    return 1;
  }
  InstallScriptProgramParts();
  ReportSinkScope native_reports(PrintNative);
  std::string error;
  if (pw::x11::UseBackendFromEnvironment(&error) != 0 || pw::GetHeadless() != nullptr) {
    std::fprintf(stderr, "viewhost: needs a display%s%s\n", error.empty() ? "" : ": ", error.c_str());
    return 1;
  }
  if (!tk_Initialize(nullptr, nullptr, "", pw::SW_SHOWNORMAL, "KIVRASTO_ROOT")) return 1;
  int flag = 1;
  KVDatabaseBinding::OpenSession(flag);
  if (flag != 0) return 1;
  int result = 0;
  {
    SvHostApplication app(std::make_unique<KVDatabaseBinding>());
    result = Run(app, util_JoinArguments(words));
    KVDatabaseBinding::CloseSession(flag);
  }
  return result != 0 || flag != 0 ? 1 : 0;
}
