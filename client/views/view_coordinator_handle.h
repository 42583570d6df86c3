// ViewCoordinatorHandle: what the application keeps of the view
// coordinator. CreateViewCoordinator makes the handle with the coordinator
// built inside it; the handle forwards the application's requests and,
// when deleted, deletes the coordinator with its views.
#pragma once

#include <memory>
#include <string_view>

#include "client/views/view_coordinator.h"

class CanvasView;
class FrameWindow;
class ProductViewProvider;
class VersionViewProvider;
class ViewCallbackSet;

class ViewCoordinatorHandle {
 public:
  explicit ViewCoordinatorHandle(std::unique_ptr<ViewCoordinator> coordinator);
  ~ViewCoordinatorHandle();

  // failed = 1 when the coordinator answered non-zero; its answer.
  int Start(int& failed);
  int Stop(int& failed);
  void SetSiteName(std::string_view name) { coordinator_->SetSiteName(name); }
  void SetRefreshPeriod(int seconds) { coordinator_->SetRefreshPeriod(seconds); }
  ProductViewProvider* GetProductViewInterface() { return coordinator_->GetProductViewInterface(); }
  VersionViewProvider* GetVersionViewInterface() { return coordinator_->GetVersionViewInterface(); }
  int IsCommandOK(int code) { return coordinator_->IsCommandOK(code); }
  void DoCommand(int code, int& out) { coordinator_->DoCommand(code, out); }
  void ShowValue(std::string_view product_path) { coordinator_->ShowValue(product_path); }
  int RefreshChanged() { return coordinator_->RefreshChanged(); }
  void Redraw() { coordinator_->Redraw(); }
  void BeginBusy() { coordinator_->BeginBusy(); }
  void EndBusy() { coordinator_->EndBusy(); }
  void ResetBusy() { coordinator_->ResetBusy(); }
  void RefreshAll() { coordinator_->RefreshAll(); }
  void SetShowIcons(int on) { coordinator_->SetShowIcons(on); }
  ViewCoordinator& coordinator() { return *coordinator_; }

 private:
  std::unique_ptr<ViewCoordinator> coordinator_;
};

// The coordinator over the windows, telling the script through the
// callback set; none when the views cannot be attached.
std::unique_ptr<ViewCoordinatorHandle> CreateViewCoordinator(ViewCallbackSet* callbacks, FrameWindow* product_window,
                                                             CanvasView* product_canvas, FrameWindow* version_window,
                                                             CanvasView* version_canvas, int font_size);
