/*
 * Builds a view coordinator for the application, hands it over inside an owning handle, and
 * reports a non-zero answer to start or stop through a flag as well as the result.
 */
#include "client/views/view_coordinator_handle.h"

#include "client/views/callback_script.h"

ViewCoordinatorHandle::ViewCoordinatorHandle(std::unique_ptr<ViewCoordinator> coordinator)
    : coordinator_(std::move(coordinator)) {}

ViewCoordinatorHandle::~ViewCoordinatorHandle() = default;

int ViewCoordinatorHandle::Start(int& failed) {
  // Cleared first, so that a 1 left in the caller's variable by an earlier call does not outlast a
  // success.
  failed = 0;
  const int result = coordinator_->Start();
  if (result != 0) failed = 1;
  return result;
}

int ViewCoordinatorHandle::Stop(int& failed) {
  failed = 0;
  const int result = coordinator_->Stop();
  if (result != 0) failed = 1;
  return result;
}

std::unique_ptr<ViewCoordinatorHandle> CreateViewCoordinator(ViewCallbackSet* callbacks, FrameWindow* product_window,
                                                             CanvasView* product_canvas, FrameWindow* version_window,
                                                             CanvasView* version_canvas, int font_size) {
  auto coordinator = std::make_unique<ViewCoordinator>();
  if (coordinator->Build(std::make_unique<CallbackViewScript>(callbacks), product_window, product_canvas,
                         version_window, version_canvas, font_size) != 0) {
    // The local pointer still owns the coordinator, so leaving here deletes it along with whatever
    // Build had set up.
    return nullptr;
  }
  return std::make_unique<ViewCoordinatorHandle>(std::move(coordinator));
}
