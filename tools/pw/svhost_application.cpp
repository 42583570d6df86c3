/*
 * Builds the product, version and log windows with their canvases, binds one window service to
 * each pair, and routes toolkit events into script callbacks. MakeWindows must succeed before the
 * services are used, and the destructor undoes its work. A command event passes from
 * SvHostProgram::HandleEvent to RunCallback, whose result tells the message loop whether to go on
 * (0) or end (2).
 */
#include "svhost_application.h"

#include "base/text/rect.h"
#include "script/values/value_factory.h"
#include "toolkit/frames/tk_canvas.h"
#include "toolkit/frames/tk_frame.h"
#include "toolkit/frames/tk_panes.h"

SvHostApplication::SvHostApplication(std::unique_ptr<DatabaseTarget> database)
    : ScriptApplication(std::move(database)) {
  product_callbacks_.SetApplication(this);
  version_callbacks_.SetApplication(this);
  callback_set_.Attach(this, &product_callbacks_, &version_callbacks_);
}

SvHostApplication::~SvHostApplication() {
  // The provider is installed process-wide: it must not outlive us there.
  if (::GetSvProvider() == &sv_provider_) SetSvProvider(nullptr);
  TakeWindowsDown();
}

// Each pointer is stored in its member as soon as it exists, so after a -1 the destructor still
// finds and removes whatever was made. A second call without a takedown between would overwrite
// the pointers and lose the first windows.
int SvHostApplication::MakeWindows(bool paned) {
  paned_ = paned;
  product_window_ = tk_CreateMainFrame(Rect{-1, -1, 600, 400}, WString("Product window label"), TK_FRAME_FOOTER, 0);
  if (product_window_ == nullptr) return -1;
  tk_ShowWindow(product_window_, 1);
  product_canvas_ = tk_CreateCanvas(product_window_, 45, 0, -1);
  if (product_canvas_ == nullptr) return -1;
  tk_ShowPane(static_cast<CanvasView*>(product_canvas_), 1);
  if (paned) {
    // Both members now name one frame; TakeWindowsDown compares them so that it is destroyed once.
    version_window_ = product_window_;
    version_canvas_ = tk_CreateSplitter(static_cast<CanvasView*>(product_canvas_), 100, 45);
  } else {
    version_window_ = tk_CreateDocumentWindow(product_window_, WString("Version window label"), 600, 300,
                                              TK_FRAME_OWNED | TK_FRAME_FOOTER);
    if (version_window_ == nullptr) return -1;
    version_canvas_ = tk_CreateCanvas(version_window_, 45, 0, -1);
  }
  if (version_canvas_ == nullptr) return -1;
  tk_ShowPane(static_cast<CanvasView*>(version_canvas_), 1);
  log_window_ = tk_CreateDocumentWindow(product_window_, WString("Log window label"), 600, 300, TK_FRAME_OWNED);
  if (log_window_ == nullptr) return -1;
  log_canvas_ = tk_CreateCanvas(log_window_, 0, 0, -1);
  if (log_canvas_ == nullptr) return -1;
  tk_ShowPane(static_cast<CanvasView*>(log_canvas_), 1);
  // Binding waits until all three pairs exist, so a failed call binds no host.
  hosts_[0].Bind(product_window_, product_canvas_, nullptr);
  hosts_[1].Bind(version_window_, version_canvas_, paned ? &hosts_[0] : nullptr);
  hosts_[2].Bind(log_window_, log_canvas_, nullptr);
  return 0;
}

void SvHostApplication::TakeWindowsDown() {
  // The UI trees' controls live in the windows: they go first.
  for (WindowServices& host : hosts_) host.Unbind();
  // Canvases go before their frames, and the product frame goes last because the other windows
  // were created from it. The null checks cover a MakeWindows that stopped halfway.
  if (log_canvas_ != nullptr) tk_RemovePane(static_cast<CanvasView*>(log_canvas_));
  if (log_window_ != nullptr) tk_DestroyFrame(log_window_);
  if (version_canvas_ != nullptr) tk_RemovePane(static_cast<CanvasView*>(version_canvas_));
  if (version_window_ != nullptr && version_window_ != product_window_) tk_DestroyFrame(version_window_);
  if (product_canvas_ != nullptr) tk_RemovePane(static_cast<CanvasView*>(product_canvas_));
  if (product_window_ != nullptr) tk_DestroyFrame(product_window_);
  log_canvas_ = version_canvas_ = product_canvas_ = nullptr;
  log_window_ = version_window_ = product_window_ = nullptr;
}

// Without the paned style the version window is a window of its own that
// the script decides to show.
void SvHostApplication::DisplayVersionWindow() {
  if (!paned_) version_callbacks_.DisplayWindow();
}

int SvHostApplication::RunCallback(int id) {
  // Only status 3, the script's quit, becomes 2; a callback that fails also yields 0, so the loop
  // keeps running.
  const int status = RunBoundCallback(id);
  vstack_Clear(GetValueStack());
  return status == 3 ? 2 : 0;
}

int SvHostProgram::HandleEvent(const ToolkitEvent& event) {
  if (event.kind == TK_COMMAND) return app_.RunCallback(event.detail);
  if (event.kind == TK_CLOSE) return 2;
  return 0;
}
