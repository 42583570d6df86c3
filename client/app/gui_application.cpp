#include "client/app/gui_application.h"

#include <optional>

#include "base/sys/env/client_env.h"
#include "base/sys/files/left_files.h"
#include "base/sys/proc/sys_interrupt.h"
#include "base/text/message.h"
#include "base/text/rect.h"
#include "base/text/wstring.h"
#include "client/app/client_settings.h"
#include "client/bridges/command_server.h"
#include "client/views/view_coordinator.h"
#include "client/views/view_providers.h"
#include "platform/core/paint.h"
#include "platform/core/window.h"
#include "script/host/callback_table.h"
#include "script/host/command_capture.h"
#include "script/values/item_cache.h"
#include "script/values/value_factory.h"
#include "toolkit/frames/tk_canvas.h"
#include "toolkit/frames/tk_frame.h"
#include "toolkit/frames/tk_panes.h"
#include "toolkit/shell/tk_launch.h"
#include "toolkit/windows/tk_dnd.h"
#include "toolkit/windows/tk_init.h"
#include "toolkit/windows/tk_window.h"

namespace {

// How long the script's ShutDown may run once the client was asked to end
// while something ran: the end of a session waits for no script.
constexpr std::int64_t kShutDownBoundMs = 500;

// A close of the main window that waits while a script or command keeps
// the loop from reading it asks that script or command to stop.
void StopOnWaitingClose() {
  if (tk_CloseWaiting() != 0) sys_RequestStop();
}

// Nothing is painted while System waits for its program: the screen first
// shows what the command's start left it (a menu closed, the bar it came
// from), not the menu standing over the window until the program ends.
int RunAndWaitPainted(std::string_view command, std::vector<std::string>& out) {
  pw::PaintAllNow();
  return util_RunProgramAndWait(command, out);
}

}  // namespace

EntryOutcome gui_JudgeEntry(int status, int found) {
  if (status == 3) return EntryOutcome::kQuit;
  if (status == 1 || status == 2) return EntryOutcome::kGoOn;
  return found == 0 ? EntryOutcome::kGoOn : EntryOutcome::kFail;
}

void GuiApplication::IconFree::operator()(IconRecord* record) const { tk_FreeIconRecord(record); }

GuiApplication::GuiApplication(std::unique_ptr<DatabaseTarget> database) : ScriptApplication(std::move(database)) {}

GuiApplication::~GuiApplication() {
  // The hooks and the provider point into this object: nobody may reach
  // them once it is gone.
  RemoveHooks();
  if (::GetSvProvider() == &sv_provider_) SetSvProvider(nullptr);
  product_callbacks_.SetApplication(nullptr);
  version_callbacks_.SetApplication(nullptr);
  version_callbacks_.SetVersionView(nullptr);
}

void GuiApplication::AfterOptionsParsed() {
  ArgumentList& arguments = GetArgumentList();
  if (arguments.HasOption("xpanedwindowstyle")) paned_ = 1;
  if (arguments.HasOption("xclient")) client_mode_ = 1;
  std::string font_size = arguments.GetOptionValue("xfontsize");
  if (!font_size.empty()) font_size_option_ = settings_Decimal(font_size);
}

EntryOutcome GuiApplication::CallEntry(std::string_view name) {
  int found = 0;
  int status = CallFunction(name, found);
  // An entry function returns nothing the start-up would use.
  vstack_Clear(GetValueStack());
  return gui_JudgeEntry(status, found);
}

void GuiApplication::ApplySettingsBeforeWindows() {
  if (std::optional<int> mask = settings_Umask(GetConfigValue("umask"))) sys_SetUmask(*mask);
  // A client killed while it saved its layout or while a drag held copies
  // left files that nobody else removes.
  layout_RemoveLeftovers(kClientLayoutPrefix);
  sys_RemoveLeftPrivateDirs();
  LoadWindowLayouts(&start_layouts_[0], &start_layouts_[1], &start_layouts_[2]);
  // The file is outside input, and its records size the version pane before
  // any window can be fitted: they fit the screen from here on.
  const int screen_width = pw::GetSystemMetrics(pw::SM_CXSCREEN);
  const int screen_height = pw::GetSystemMetrics(pw::SM_CYSCREEN);
  for (WindowLayout& record : start_layouts_) record = layout_Fit(record, screen_width, screen_height);
}

int GuiApplication::CreateWindows() {
  // Left and top -1: the system chooses the place; 602 by 402 pixels with
  // a footer bar.
  product_window_ = tk_CreateMainFrame(Rect{-1, -1, 600, 400}, WString("Product window label"), 1, 0);
  if (product_window_ == nullptr) {
    msg_Report("sorvelain: the product window cannot be made", MSG_ERROR);
    return -1;
  }
  if (paned_ != 0) start_layouts_[0].Apply(product_window_);
  tk_ShowWindow(product_window_, 1);
  // Keys, presses and the wheel, releases and drags; no bare motion.
  constexpr int kViewEvents = TK_MASK_KEYS | TK_MASK_PRESS | TK_MASK_RELEASE | TK_MASK_DRAG;
  product_canvas_ = tk_CreateCanvas(product_window_, kViewEvents, 0, -1);
  if (product_canvas_ == nullptr) return -1;
  tk_ShowPane(product_canvas_, 1);

  if (paned_ != 0) {
    version_window_ = product_window_;
    // The split gives its height to the pane above the bar: the product
    // pane gets what the version pane and the bar leave of it.
    Rect pane;
    tk_GetWindowRect(product_canvas_, pane);
    const int above =
        settings_ProductPaneHeight(pane.bottom - pane.top + 1, settings_VersionPaneHeight(start_layouts_[1]));
    version_canvas_ = tk_CreateSplitter(product_canvas_, above, kViewEvents);
  } else {
    version_window_ = tk_CreateDocumentWindow(product_window_, WString("Version window label"), 600, 300, 0x101);
    if (version_window_ == nullptr) return -1;
    version_icon_.reset(tk_LoadIcon(version_window_, WString("ConfVersIcon")));
    tk_SetWindowIcon(version_window_, version_icon_.get());
    version_canvas_ = tk_CreateCanvas(version_window_, kViewEvents, 0, -1);
  }
  if (version_canvas_ == nullptr) return -1;
  tk_ShowPane(version_canvas_, 1);

  log_window_ = tk_CreateDocumentWindow(product_window_, WString("Log window label"), 600, 300, 0x100);
  if (log_window_ == nullptr) return -1;
  log_icon_.reset(tk_LoadIcon(log_window_, WString("ConfLogIcon")));
  tk_SetWindowIcon(log_window_, log_icon_.get());
  // The log takes no input.
  log_canvas_ = tk_CreateCanvas(log_window_, 0, 0, -1);
  if (log_canvas_ == nullptr) return -1;
  tk_ShowPane(log_canvas_, 1);
  return 0;
}

void GuiApplication::BindServicesAndHooks() {
  product_callbacks_.SetApplication(this);
  version_callbacks_.SetApplication(this);
  callback_set_.Attach(this, &product_callbacks_, &version_callbacks_);
  product_services_.Bind(product_window_, product_canvas_, nullptr);
  // In the paned style the version view's menus and panels live in the
  // product window.
  version_services_.Bind(version_window_, version_canvas_, paned_ != 0 ? &product_services_ : nullptr);
  log_services_.Bind(log_window_, log_canvas_, nullptr);
  progress_reporter_.SetWindows(product_window_, product_canvas_);
  launcher_.Attach(this);
  SetQueryProgressHook(&progress_reporter_);
  SetProgramLauncher(&launcher_);
  // The script's System waits for the program it starts.
  cmd_SetCaptureRunner(RunAndWaitPainted);
  sys_SetStopPoll(StopOnWaitingClose);
  hooks_installed_ = true;
}

void GuiApplication::RemoveHooks() {
  if (!hooks_installed_) return;
  if (GetQueryProgressHook() == &progress_reporter_) SetQueryProgressHook(nullptr);
  if (GetProgramLauncher() == &launcher_) SetProgramLauncher(nullptr);
  cmd_SetCaptureRunner(nullptr);
  sys_SetStopPoll(nullptr);
  hooks_installed_ = false;
}

int GuiApplication::StartUp() {
  int status = StartSession();
  if (status != 0) return status;
  ApplySettingsBeforeWindows();
  if (CreateWindows() != 0) return -1;
  BindServicesAndHooks();
  EnterApplicationClass();

  EntryOutcome outcome = CallEntry("StartUpInterface");
  // Asked to end while the script ran: the loop takes the close that asked,
  // and ShutDown follows, as after a quit.
  if (outcome == EntryOutcome::kQuit || sys_StopRequested()) return 0;
  if (outcome == EntryOutcome::kFail) return -1;

  status = StartViews();
  if (status != 0) return status;

  MarkStarted();
  outcome = CallEntry("StartUp");
  if (outcome == EntryOutcome::kGoOn && !sys_StopRequested()) outcome = CallEntry("UserStartUp");
  if (outcome == EntryOutcome::kQuit || sys_StopRequested()) return 0;
  if (outcome == EntryOutcome::kFail) return -1;
  product_services_.EnsureIcon();
  coordinator_->Redraw();
  return 0;
}

int GuiApplication::StartViews() {
  const int font_size = settings_FontSize(GetConfigValue("browser_fontsize"), font_size_option_);
  coordinator_ = CreateViewCoordinator(&callback_set_, product_window_, product_canvas_, version_window_,
                                       version_canvas_, font_size);
  if (coordinator_ == nullptr) return -1;
  // What the views log (a drop's names not taken) goes where the script's
  // SVLogView.LogMess lines go.
  coordinator_->coordinator().SetLog([this](std::string_view text) { log_dispatcher_.LogMess(std::string(text)); });
  ProductViewProvider* product_view = coordinator_->GetProductViewInterface();
  VersionViewProvider* version_view = coordinator_->GetVersionViewInterface();
  version_callbacks_.SetVersionView(version_view);
  // Attribute files stay hidden until the script shows them.
  product_view->DisplayAttributeFiles(0);
  product_view->SetLockIcon("KIVRASTO_ROOT:\\binder\\lockdoc.ico");
  if (settings_LaunchReleasedDoc(GetConfigValue("launch_released_doc"))) {
    int unused = 0;
    coordinator_->DoCommand(VIEW_CMD_COPY_ON, unused);
  }
  std::string site = GetConfigValue("SiteName");
  if (!site.empty()) coordinator_->SetSiteName(site);
  if (client_mode_ != 0) {
    // Refused (and reported) when too long: the commands then run here.
    SetCommandServer(settings_ServerAddress(GetConfigValue("LocalServerHost"), GetConfigValue("LocalServerCmdPort")));
  }
  GlobalEnableIcons(settings_DisplayIcons(GetConfigValue("DisplayIcons")));
  std::string folder_cache = GetConfigValue("FolderCacheFile");
  if (!folder_cache.empty()) product_view->ReadFolderCache(folder_cache);
  if (GetArgumentList().HasOption("xrefreshtimer")) {
    coordinator_->SetRefreshPeriod(settings_Decimal(GetArgumentList().GetOptionValue("xrefreshtimer")));
  }
  if (std::optional<int> limit = settings_DropNameLimit(GetConfigValue("DropMaxNames"))) {
    dnd_SetDropNameLimit(*limit);
  }
  if (std::optional<int> wait = settings_DropWaitSeconds(GetConfigValue("DropWaitSeconds"))) {
    dnd_SetDropWaitSeconds(*wait);
  }
  int failed = 0;
  coordinator_->Start(failed);
  if (failed != 0) return -1;

  if (paned_ == 0) {
    start_layouts_[0].Apply(product_window_);
    start_layouts_[1].Apply(version_window_);
  }
  start_layouts_[2].Apply(log_window_);
  PlaceUnsavedWindows();

  product_dispatcher_.Attach(coordinator_.get(), product_view);
  version_dispatcher_.Attach(version_view);
  // Only the log panel can refuse.
  const int attached = log_dispatcher_.Attach(log_window_, log_canvas_);
  if (attached == 0) {
    ShowStartWindows();
    log_dispatcher_.TakePending();
  }
  return attached;
}

void GuiApplication::PlaceUnsavedWindows() {
  // In the paned style the product record places the one window and the
  // version record only sizes its pane.
  const bool placed[3] = {start_layouts_[0].Placed(), paned_ == 0 && start_layouts_[1].Placed(),
                          start_layouts_[2].Placed()};
  if (placed[0] && placed[1] && placed[2]) return;
  Rect product, version, log;
  // A maximised window is placed by its normal rectangle, which a restore
  // gives back.
  tk_GetNormalRect(product_window_, product);
  tk_GetNormalRect(version_window_, version);
  tk_GetNormalRect(log_window_, log);
  layout_PlaceApart(product, paned_ == 0 ? &version : nullptr, log, placed, pw::GetSystemMetrics(pw::SM_CXSCREEN),
                    pw::GetSystemMetrics(pw::SM_CYSCREEN));
  if (!placed[0] && tk_IsMaximised(product_window_) == 0) tk_MoveWindow(product_window_, product);
  if (!placed[1] && paned_ == 0 && tk_IsMaximised(version_window_) == 0) tk_MoveWindow(version_window_, version);
  if (!placed[2] && tk_IsMaximised(log_window_) == 0) tk_MoveWindow(log_window_, log);
}

void GuiApplication::ShowStartWindows() {
  // The version and log windows are made hidden; the user sees all three
  // from the start, closes any of them and brings it back from the menus.
  if (paned_ == 0) tk_ShowWindow(version_window_, 1);
  tk_ShowWindow(log_window_, 1);
  // Showing a window activates it, and so does the first paint of a canvas
  // (it takes the focus): the two canvases paint now, and then the product
  // window, where the work starts, takes the keys again.
  if (paned_ == 0 && version_canvas_->window() != nullptr) pw::UpdateWindow(version_canvas_->window());
  if (log_canvas_->window() != nullptr) pw::UpdateWindow(log_canvas_->window());
  if (pw::HWND product = product_window_->window(); product != nullptr && pw::IsWindowVisible(product)) {
    pw::SetActiveWindow(product);
    pw::BringWindowToTop(product);
  }
}

void GuiApplication::DetachViewObjects() {
  log_dispatcher_.Detach();
  version_dispatcher_.Detach();
  product_dispatcher_.Detach();
}

void GuiApplication::DeleteCoordinator() {
  if (coordinator_ == nullptr) return;
  int failed = 0;
  coordinator_->Stop(failed);
  version_callbacks_.SetVersionView(nullptr);
  coordinator_.reset();
}

void GuiApplication::TakeDown() {
  DetachViewObjects();
  DeleteCoordinator();
  DestroyWindows();
}

int GuiApplication::ShutDown() {
  // The loop has ended: a close waiting now asks for nothing more. Asked to
  // end while something ran, the script's ShutDown gets a time bound
  // instead; a signal that comes during it still stops it.
  sys_SetStopPoll(nullptr);
  const bool asked_to_end = sys_StopRequested();
  sys_ClearStopRequest();
  {
    std::optional<StopDeadline> bound;
    if (asked_to_end) bound.emplace(kShutDownBoundMs);
    int found = 0;
    CallFunction("ShutDown", found);
  }
  sys_ClearStopRequest();
  vstack_Clear(GetValueStack());
  DetachViewObjects();
  LeaveApplicationClass();
  // After a quit from StartUpInterface there is no coordinator.
  DeleteCoordinator();
  DestroyWindows();
  EndSession();
  return 0;
}

void GuiApplication::DestroyWindows() {
  // The UI trees and icons of the services live on the windows: they go
  // first.
  log_services_.Unbind();
  version_services_.Unbind();
  product_services_.Unbind();
  if (log_canvas_ != nullptr) tk_RemovePane(log_canvas_);
  if (log_window_ != nullptr) tk_DestroyFrame(log_window_);
  log_icon_.reset();
  if (version_canvas_ != nullptr) tk_RemovePane(version_canvas_);
  if (version_window_ != nullptr && version_window_ != product_window_) tk_DestroyFrame(version_window_);
  version_icon_.reset();
  if (product_canvas_ != nullptr) tk_RemovePane(product_canvas_);
  if (product_window_ != nullptr) tk_DestroyFrame(product_window_);
  log_canvas_ = version_canvas_ = product_canvas_ = nullptr;
  log_window_ = version_window_ = product_window_ = nullptr;
  // Nothing may show progress or a started program's message in a window
  // that is gone.
  progress_reporter_.SetWindows(nullptr, nullptr);
}

int GuiApplication::RunCallback(int callback_id) {
  if (coordinator_ != nullptr) coordinator_->BeginBusy();
  log_dispatcher_.BeginBusy();
  ValueStack& stack = GetValueStack();
  const std::size_t height = stack.Height();
  // What an earlier command said goes when the next one begins; what this
  // one says stays for the person to read until then.
  product_services_.LeftFoot("");
  if (paned_ == 0) version_services_.LeftFoot("");
  const int status = RunBoundCallback(callback_id);
  if (coordinator_ != nullptr) coordinator_->ResetBusy();
  log_dispatcher_.EndBusy();
  // A callback may run inside a script's call (a modal panel): the values
  // that call has waiting stay.
  stack.CutTo(height);
  return status == 3 ? 2 : 0;
}

void GuiApplication::DisplayVersionWindow() {
  if (paned_ == 0) version_callbacks_.DisplayWindow();
}

void GuiApplication::GlobalRefresh() {
  ItemCache_Free();
  if (coordinator_ != nullptr) coordinator_->RefreshAll();
  log_dispatcher_.Refresh();
}

void GuiApplication::GlobalEnableIcons(int flag) {
  if (coordinator_ != nullptr) coordinator_->SetShowIcons(flag);
}

void GuiApplication::RefreshFromDisk() {
  if (coordinator_ == nullptr) return;
  // A script calls this after it changed the store (a document taken into
  // work, a release): what changed shows at once, not at the next tick or
  // File > Refresh.
  coordinator_->RefreshChanged();
  coordinator_->ShowValue("");
}

void GuiApplication::SaveWindowLayout() {
  // Windows not made (yet) are not saved: their records would hold the
  // placement of no window.
  WindowLayout product, version, log;
  if (product_window_ != nullptr) product.Capture(product_window_);
  if (paned_ == 0 && version_window_ != nullptr) version.Capture(version_window_);
  if (log_window_ != nullptr) log.Capture(log_window_);
  if (product_window_ == nullptr && log_window_ == nullptr) return;
  SaveWindowLayouts(product_window_ != nullptr ? &product : nullptr,
                    paned_ == 0 && version_window_ != nullptr ? &version : nullptr,
                    log_window_ != nullptr ? &log : nullptr);
}

void GuiApplication::ShowProgress(std::string_view text) { init_SetSplashTitle(text); }
