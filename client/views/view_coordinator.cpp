/*
 * Owns the product view and the version view with their model, input and drag objects, and keeps
 * the second view in step with the first. Build creates and connects the parts, Start fills the
 * views and arms the timed refresh, and Stop ends the timers. Most updates follow one path: the
 * product view changes, UpdateContext copies its current product and document into the shared
 * fields, and the version view is shown or refreshed after that. A busy count and hold bits keep
 * the timed refresh from cutting into other work.
 */
#include "client/views/view_coordinator.h"

#include "base/doc/file_type_access.h"
#include "base/text/cstr.h"
#include "base/text/printable_text.h"
#include "base/text/silence_scope.h"
#include "client/items/item_paths.h"
#include "client/items/item_rules.h"
#include "client/items/item_tree.h"
#include "client/model/store_model.h"
#include "client/paint/icon_cache.h"
#include "client/views/drop_requestor.h"
#include "client/views/product_view.h"
#include "client/views/selection_converter.h"
#include "client/views/version_view.h"
#include "client/views/view_input.h"
#include "client/views/view_providers.h"
#include "client/views/view_script.h"
#include "platform/core/window.h"
#include "toolkit/frames/tk_canvas.h"
#include "toolkit/frames/tk_frame.h"
#include "toolkit/windows/tk_dnd.h"
#include "toolkit/windows/tk_tick.h"

namespace {

// Takes the canvas's drag and drop from the converter and requestor, when
// they are still the canvas's.
void ReleaseCanvas(CanvasView* canvas, DndSelectionOwner* converter) {
  // The window may be destroyed before the coordinator, or may have been given another selection
  // owner since; in either case its registrations are left alone.
  if (canvas == nullptr || converter == nullptr) return;
  pw::HWND window = canvas->window();
  if (!pw::IsWindow(window) || dnd_SelectionOwner(window) != converter) return;
  dnd_SetSelectionOwner(window, nullptr);
  dnd_ReleaseDropTarget(window);
}

// The scroll unit of both views, in pixels.
constexpr int kScrollUnit = 32;
// The toolkit tick, in tenths of a second.
constexpr int kTickTenths = 10;

}  // namespace

ViewCoordinator::ViewCoordinator() : model_(std::make_unique<StoreModel>()) {}

// A null is ignored and the constructor makes a model, so the views have one to read from the
// start. The old model is destroyed here, so no reference to it may be kept across this call.
void ViewCoordinator::SetModel(std::unique_ptr<ViewModel> model) {
  if (model != nullptr) model_ = std::move(model);
}

ViewCoordinator::~ViewCoordinator() {
  // The tick entry calls back into this object, so it goes before anything that callback uses.
  if (tick_entry_ != 0) tk_UnregisterTickEntry(tick_entry_);
  // The inputs leave the event chain before the views they call go; the
  // program object they stood in front of becomes the first again.
  if (product_input_ != nullptr && version_input_ != nullptr && tk_GetProgram() == product_input_.get())
    tk_SetProgram(version_input_->next());
  product_input_.reset();
  version_input_.reset();
  // No drag reaches the converters and requestors once they are gone.
  ReleaseCanvas(product_canvas_, product_converter_.get());
  ReleaseCanvas(version_canvas_, version_converter_.get());
  product_converter_.reset();
  product_requestor_.reset();
  version_converter_.reset();
  version_requestor_.reset();
  product_interface_.reset();
  version_interface_.reset();
  // The views go last because the inputs, converters, requestors and providers were all built on
  // bare pointers to them.
  product_view_.reset();
  version_view_.reset();
}

// Returns -1 as soon as a view cannot attach. The canvas members are still unset then, so the
// destructor has no drag registrations to take back.
int ViewCoordinator::Build(std::unique_ptr<ViewScript> script, FrameWindow* product_window,
                           CanvasView* product_canvas, FrameWindow* /*version_window*/, CanvasView* version_canvas,
                           int font_size) {
  script_ = std::move(script);
  product_window_ = product_window;
  // Stored before the views attach, since Attach asks the coordinator for the font size.
  font_size_ = font_size;
  product_view_ = std::make_unique<ProductViewController>();
  version_view_ = std::make_unique<VersionViewController>();
  if (product_view_->Attach(product_canvas, product_canvas, this, kScrollUnit, kScrollUnit) != 0) return -1;
  if (version_view_->Attach(version_canvas, version_canvas, this, kScrollUnit, kScrollUnit) != 0) return -1;
  dnd_Initialize(1);
  product_canvas_ = product_canvas;
  version_canvas_ = version_canvas;
  product_converter_ = std::make_unique<ProductSelectionConverter>(product_view_.get());
  product_requestor_ = std::make_unique<ProductDropRequestor>(product_view_.get());
  version_converter_ = std::make_unique<VersionSelectionConverter>(version_view_.get());
  version_requestor_ = std::make_unique<VersionDropRequestor>(version_view_.get());
  dnd_SetSelectionOwner(product_canvas->window(), product_converter_.get());
  dnd_RegisterDropTarget(product_canvas->window(), product_requestor_.get());
  dnd_SetSelectionOwner(version_canvas->window(), version_converter_.get());
  dnd_RegisterDropTarget(version_canvas->window(), version_requestor_.get());
  product_input_ = std::make_unique<ViewInput>(product_view_.get(), product_canvas);
  version_input_ = std::make_unique<ViewInput>(version_view_.get(), version_canvas);
  // Events reach the product input first, then the version input, then
  // the program object that was there before.
  ToolkitProgram* program = tk_GetProgram();
  tk_ChainProgram(version_input_.get(), product_input_.get());
  if (program != nullptr) tk_ChainProgram(program, product_input_.get());
  tk_SetProgram(product_input_.get());
  product_interface_ = std::make_unique<ProductViewProvider>(product_view_.get(), this);
  version_interface_ = std::make_unique<VersionViewProvider>(version_view_.get(), this);
  return 0;
}

// Build has to come first; without the views the result is -1. The product view starts before the
// version view, and a failure in the first skips the second.
int ViewCoordinator::Start() {
  IconCache::Init();
  ftype_InitOnce("KIVRASTO_ROOT");
  tk_StartTick(product_window_, kTickTenths);
  // Set before the views start, so that Stop ends the tick even when one of them fails.
  tick_armed_ = true;
  int result = product_view_ != nullptr ? product_view_->Start() : -1;
  if (result == 0) result = version_view_ != nullptr ? version_view_->Start() : -1;
  if (result != 0) return result;
  // A period below the minimum means no timed refresh at all. The check for 0 keeps a second Start
  // from registering the callback twice.
  if (refresh_period_ >= kMinRefreshPeriod && tick_entry_ == 0) {
    tick_entry_ = tk_RegisterTickEntry(product_window_, refresh_period_, [this] { OnRefreshTick(); });
  }
  return 0;
}

// Clearing the flag and the entry number keeps a second Stop, or the destructor, from ending the
// same timer again. The views stay alive.
int ViewCoordinator::Stop() {
  if (tick_armed_) tk_StopTick(product_window_);
  tick_armed_ = false;
  if (tick_entry_ != 0) tk_UnregisterTickEntry(tick_entry_);
  tick_entry_ = 0;
  IconCache::Free();
  return 0;
}

// One suitable item in the selection is enough for a yes, even if others cannot take the command.
// Collapse also looks at documents, while expand looks at products only.
int ViewCoordinator::IsCommandOK(int code) {
  if (code == VIEW_CMD_SHOW) return 1;
  if (product_view_ == nullptr) return 0;
  std::vector<TreeItem*> selected;
  switch (code) {
    case VIEW_CMD_EXPAND:
      product_view_->CollectSelected(KIND_ANY_PRODUCT, selected);
      for (TreeItem* item : selected)
        if (item_CanExpand(item)) return 1;
      return 0;
    case VIEW_CMD_COLLAPSE:
      product_view_->CollectSelected(KIND_ANY_PRODUCT | KIND_DOCUMENT, selected);
      for (TreeItem* item : selected)
        if (item_CanCollapse(item)) return 1;
      return 0;
    case VIEW_CMD_EDIT:
    case VIEW_CMD_OPEN:
      return product_view_->CountSelected(KIND_DOCUMENT) > 0 ? 1 : 0;
    default:
      return 0;
  }
}

// Does not ask IsCommandOK first, and an unknown code does nothing. The out value is 0 for every
// code.
void ViewCoordinator::DoCommand(int code, int& out) {
  out = 0;
  switch (code) {
    case VIEW_CMD_SHOW: ShowValue(""); break;
    case VIEW_CMD_EXPAND:
      if (product_view_ != nullptr) product_view_->ExpandSelection();
      break;
    case VIEW_CMD_COLLAPSE:
      if (product_view_ != nullptr) product_view_->CollapseSelection();
      break;
    case VIEW_CMD_EDIT:
      if (product_view_ != nullptr) product_view_->EditSelection();
      break;
    case VIEW_CMD_OPEN:
      if (product_view_ != nullptr) product_view_->OpenSelection();
      break;
    case VIEW_CMD_COPY_ON: SetOptions(VIEW_OPTION_COPY); break;
    case VIEW_CMD_COPY_OFF: ClearOptions(VIEW_OPTION_COPY); break;
    default: break;
  }
}

// The product must be shown before UpdateContext reads it, and the version view comes last so that
// it works from the new context.
void ViewCoordinator::ShowValue(std::string_view product_path) {
  if (product_view_ == nullptr || version_view_ == nullptr) return;
  product_view_->ShowProductPath(product_path);
  UpdateContext();
  version_view_->Show("");
}

void ViewCoordinator::Redraw() {
  if (product_view_ == nullptr || version_view_ == nullptr) return;
  product_view_->Rebuild();
  UpdateContext();
  // The version view keeps the product it shows (the script may have shown
  // one): its rebuild clears the search only.
  version_view_->Rebuild();
}

// Calls nest, and only the outermost pair changes the cursor. If a refresh begins and something
// inside it begins too, the count goes 1, 2, 1, 0 and the wait cursor stays until the last step.
void ViewCoordinator::BeginBusy() {
  if (++busy_ != 1) return;
  if (product_view_ != nullptr) product_view_->BusyCursor(1);
  if (version_view_ != nullptr) version_view_->BusyCursor(1);
}

void ViewCoordinator::EndBusy() {
  // An end without a begin is ignored, so the count cannot go negative and spoil the next pair.
  if (busy_ <= 0) return;
  if (--busy_ != 0) return;
  if (product_view_ != nullptr) product_view_->BusyCursor(0);
  if (version_view_ != nullptr) version_view_->BusyCursor(0);
}

// Drops all open levels at once. Ends that arrive later for those levels find the count at 0 and
// do nothing, provided no new busy state has begun by then.
void ViewCoordinator::ResetBusy() {
  if (busy_ > 0) {
    if (product_view_ != nullptr) product_view_->BusyCursor(0);
    if (version_view_ != nullptr) version_view_->BusyCursor(0);
  }
  busy_ = 0;
}

void ViewCoordinator::Log(std::string_view text) const {
  if (log_) log_(msg_Printable(text, true));
}

// Each state is saved before its view reloads, because the reload replaces the tree the state was
// taken from. The context is renewed between the two views, so the version view reloads against
// the product view's new state.
void ViewCoordinator::RefreshAll() {
  if (product_view_ == nullptr || version_view_ == nullptr) return;
  std::unique_ptr<ViewState> state = product_view_->SaveState();
  product_view_->Reload(state.get());
  UpdateContext();
  std::unique_ptr<ViewState> versions = version_view_->SaveState();
  version_view_->Reload(versions.get());
  ShowValue("");
}

void ViewCoordinator::SetShowIcons(int on) {
  if (on != 0) SetOptions(VIEW_OPTION_ICONS);
  else ClearOptions(VIEW_OPTION_ICONS);
}

void ViewCoordinator::OnRefreshTick() {
  // A tick that comes during a drag or other busy work is skipped, not queued; the next tick tries
  // again.
  if (hold_ != 0 || TestOptions(VIEW_OPTION_REFRESH) == 0 || busy_ > 0) return;
  if (product_view_ == nullptr || version_view_ == nullptr) return;
  BeginBusy();
  {
    // A refresh runs unasked: whatever it would report is dropped.
    SilenceScope quiet(SilenceScope::What::kReportsAndLines);
    RefreshChanged();
  }
  EndBusy();
}

// Both views are refreshed even when the first finds nothing. If only the product view changed,
// the version view is shown again, since its own refresh saw no reason to redraw. When both
// changed, the version view has already updated itself.
int ViewCoordinator::RefreshChanged() {
  if (product_view_ == nullptr || version_view_ == nullptr) return 0;
  const int products = product_view_->Refresh();
  UpdateContext();
  const int versions = version_view_->Refresh();
  if (products != 0 && versions == 0) version_view_->Show("");
  return products != 0 || versions != 0 ? 1 : 0;
}

void ViewCoordinator::ShowVersionsOfSelection() {
  UpdateContext();
  // The version window is brought up only when the context names a product, but the version view
  // is updated either way.
  if (!product_.empty() && script_ != nullptr) script_->DisplayVersionWindow();
  if (version_view_ != nullptr) version_view_->Show("");
}

// Overwrites all five fields together, so they describe the same moment. Without a product view
// the old values stay.
void ViewCoordinator::UpdateContext() {
  if (product_view_ == nullptr) return;
  product_view_->GetContext(product_, version_, document_, product_path_, directory_);
}

// Uses the path from the last UpdateContext, which may be older than the present selection.
void ViewCoordinator::ShowCurrentProductPath() {
  if (product_view_ != nullptr) product_view_->ShowProductPath(product_path_);
}

// An empty name counts as this site. While the site's own name is unknown, every other name counts
// as foreign. Case is ignored, so "NORTH" matches a site called "North".
int ViewCoordinator::IsOwnSite(std::string_view name) const {
  if (name.empty()) return 1;
  if (site_name_.empty()) return 0;
  return cstr_CompareNoCase(name, site_name_) == 0 ? 1 : 0;
}

// Looked up by path at each call because a rebuild replaces the items. The pointer belongs to the
// product view's tree and must not be kept past the next rebuild.
TreeItem* ViewCoordinator::ShownProductItem() {
  if (product_view_ == nullptr || product_path_.empty()) return nullptr;
  return ItemPath(nullptr).Find(product_view_->root(), product_path_);
}
