// ViewCoordinator: owns the product view and the version view and joins
// them: their canvas inputs, the busy state, the display options, the
// refresh on the toolkit's tick, and the context (current product,
// version, document, product path and directory) that the script and the
// version view read. The views never call the script; they call the
// coordinator with tree items, and the coordinator tells the script
// through its ViewScript.
//
// The views show what the coordinator's model holds (client/model): by
// default the product database of the process; SetModel before Start gives
// them another. The refresh tick has each view compare the model's stamps
// with those of its last fill.
//
// Life of a coordinator: constructed empty (options 5: icons shown and the
// refresh on; refresh period 30 s; the model over the store); Build
// attaches the views to their canvases and chains their inputs in front of
// the toolkit's program object; Start fills both views, arms the tick and registers the refresh
// (periods of 30 s and more only); Stop disarms the tick; the destructor
// takes the inputs out of the event chain and deletes the views. The
// handle (view_coordinator_handle.h) owns it.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "client/paint/view_painter.h"

class CanvasView;
class FrameWindow;
class ProductDropRequestor;
class ProductSelectionConverter;
class ProductViewController;
class ProductViewProvider;
class TreeItem;
class VersionDropRequestor;
class VersionSelectionConverter;
class VersionViewController;
class VersionViewProvider;
class ViewInput;
class ViewModel;
class ViewScript;

// Display options.
enum : int {
  VIEW_OPTION_ICONS = 1,
  VIEW_OPTION_COPY = 2,
  VIEW_OPTION_REFRESH = 4,
};

// The hold bits of a drag running in or over a view: nothing refreshes
// the view's tree under the items the drag holds.
enum : int {
  VIEW_HOLD_PRODUCT_DRAG = 0x100,
  VIEW_HOLD_VERSION_DRAG = 0x200,
};

// Commands of IsCommandOK / DoCommand.
enum : int {
  VIEW_CMD_SHOW = 0,
  VIEW_CMD_EXPAND = 1,
  VIEW_CMD_COLLAPSE = 2,
  VIEW_CMD_EDIT = 3,
  VIEW_CMD_OPEN = 4,
  VIEW_CMD_COPY_ON = 5,
  VIEW_CMD_COPY_OFF = 6,
};

class ViewCoordinator : public ProductQuestions {
 public:
  // The shortest refresh period that the tick runs.
  static constexpr int kMinRefreshPeriod = 30;

  ViewCoordinator();
  ~ViewCoordinator() override;
  ViewCoordinator(const ViewCoordinator&) = delete;
  ViewCoordinator& operator=(const ViewCoordinator&) = delete;

  // script may be none (nothing is told). 0, or -1 when a view cannot be
  // attached.
  int Build(std::unique_ptr<ViewScript> script, FrameWindow* product_window, CanvasView* product_canvas,
            FrameWindow* version_window, CanvasView* version_canvas, int font_size);
  int Start();
  int Stop();
  // The model the views fill from; replaced only before Start.
  ViewModel& model() const { return *model_; }
  void SetModel(std::unique_ptr<ViewModel> model);

  int IsCommandOK(int code);
  void DoCommand(int code, int& out);
  // Shows the product path of the identity (none: the top) in the product
  // view and its product in the version view.
  void ShowValue(std::string_view product_path);
  void Redraw();
  void BeginBusy();
  void EndBusy();
  void ResetBusy();
  int BusyCount() const { return busy_; }
  void RefreshAll();
  void SetShowIcons(int on);
  void OnRefreshTick();
  // Reads again what changed on disk (a version whose stamp changed, the
  // product list), as the refresh tick does, whenever it is asked; 1 when
  // anything was read again.
  int RefreshChanged();
  void ShowVersionsOfSelection();

  // What the views tell the script.
  void ProductSelectionChanged();
  void VersionSelectionChanged();
  void ProductFootMessage(std::string_view text);
  void VersionFootMessage(std::string_view text);
  void VersionProductChanged(std::string_view text);
  int ValidateProductDrag();
  int ValidateVersionDrag();
  int ValidateDropInProductView(TreeItem* item, int data);
  int ValidateDropInVersionView(TreeItem* item, int data);
  void DropInProductView(TreeItem* source, TreeItem* target);
  void DropInVersionView(TreeItem* source, TreeItem* target);
  void ProductDragEnded();
  void VersionDragEnded();
  // Drops from other windows and programs (coordinator_drops.cpp). Each
  // acts only on a target of the kind it names and tells the script; 0 when
  // the script made something of it, -1 when the target may not take the
  // drop or the script made nothing of it, with the reason in why (for the
  // view's foot line) when given: "" when the script has shown the error
  // it met itself.
  // "product,version,root path" on a product that may take it at the top.
  int DropExternalProduct(std::string_view text, TreeItem* target, std::string* why = nullptr);
  // A file (label: the name it is to have) on a document or a product; a
  // product database file is never dropped on a product.
  int DropFileInProductView(std::string_view file, std::string_view label, TreeItem* target,
                            std::string* why = nullptr);
  // Data from another program, kept in a new temporary file (deleted with
  // the session) and dropped as that file; an empty name on a product is
  // a new document name made from "dnd". 0, or -1 when nothing was dropped.
  int DropDataInProductView(const void* data, size_t size, std::string_view name, TreeItem* target);
  int DropFileInVersionView(std::string_view file, std::string_view label, TreeItem* target,
                            std::string* why = nullptr);
  // The alias of the product onto a version of this site (not the one it
  // already names).
  int DropAliasOnVersion(std::string_view product, std::string_view alias, TreeItem* target,
                         std::string* why = nullptr);
  // Why a drop that came all the same was not taken on the target (null:
  // no item) that refused it while the drag passed over it.
  static std::string RefusedWhilePassing(const TreeItem* target);
  // Why a product or document of the product view that takes no drop at
  // all refuses one of values of the target ("_TALVRIND_PRODUCT", or a
  // file or document): told by the item alone, as the drops above tell it.
  static std::string TakesNoDropInProductView(const TreeItem* target, std::string_view dropped);
  // 1 when the file is a product database file ("cil.cil" by its name or
  // its path's name, in any case).
  static int IsProductDatabaseFile(std::string_view path, std::string_view name);
  void DocumentAction(TreeItem* item);
  void VersionAction(TreeItem* item);
  void DocVersAction(TreeItem* item);
  void AliasAction(TreeItem* item);
  void ProductBackgroundMenu(TreeItem* item);
  void VersionBackgroundMenu(TreeItem* item);
  // ProductQuestions: the painters ask the script through these.
  int ProductIcon(std::string_view product, std::string_view version, std::string& out) override;
  int ProductLabel(std::string_view product, std::string_view version, std::string& out) override;

  int TestOptions(int mask) const { return options_ & mask; }
  void SetOptions(int mask) { options_ |= mask; }
  void ClearOptions(int mask) { options_ &= ~mask; }
  void SetHold(int mask) { hold_ |= mask; }
  void ClearHold(int mask) { hold_ &= ~mask; }
  int IsNotHeld() const { return hold_ == 0 ? 1 : 0; }
  // A view's drag in progress turns keyboard matching off.
  void SetDragging(int on) { dragging_ = on != 0; }
  int KeyboardMatchingAllowed() const { return dragging_ ? 0 : 1; }

  // The context, recomputed from the product view's selection.
  void UpdateContext();
  const std::string& CurrentProduct() const { return product_; }
  const std::string& CurrentVersion() const { return version_; }
  const std::string& CurrentDocument() const { return document_; }
  const std::string& CurrentProductPath() const { return product_path_; }
  const std::string& CurrentProductDirectory() const { return directory_; }
  void ShowCurrentProductPath();
  int IsOwnSite(std::string_view name) const;
  int GetFontSize() const { return font_size_; }
  void SetSiteName(std::string_view name) { site_name_ = name; }
  void SetRefreshPeriod(int seconds) { refresh_period_ = seconds; }
  int RefreshPeriod() const { return refresh_period_; }
  // The id of the registered refresh entry, 0 when none.
  int RefreshEntry() const { return tick_entry_; }

  // The views' script interfaces (SVProductView, SVVersionView).
  ProductViewProvider* GetProductViewInterface() const { return product_interface_.get(); }
  VersionViewProvider* GetVersionViewInterface() const { return version_interface_.get(); }
  ProductViewController* product_view() const { return product_view_.get(); }
  VersionViewController* version_view() const { return version_view_.get(); }
  ViewScript* script() const { return script_.get(); }
  ProductSelectionConverter* product_converter() const { return product_converter_.get(); }
  VersionSelectionConverter* version_converter() const { return version_converter_.get(); }
  ProductDropRequestor* product_requestor() const { return product_requestor_.get(); }
  VersionDropRequestor* version_requestor() const { return version_requestor_.get(); }
  // The product view's item of the product the version view shows (found by
  // the current product path), or none.
  TreeItem* ShownProductItem();
  // Where the views' lines for the log window go (unset: nowhere): what a
  // drop did not take, each name with its reason. A line's control bytes
  // go as the foot line shows them.
  void SetLog(std::function<void(std::string_view)> log) { log_ = std::move(log); }
  void Log(std::string_view text) const;

 private:
  std::unique_ptr<ViewModel> model_;
  std::unique_ptr<ViewScript> script_;
  std::unique_ptr<ProductViewController> product_view_;
  std::unique_ptr<ProductViewProvider> product_interface_;
  std::unique_ptr<VersionViewProvider> version_interface_;
  std::unique_ptr<VersionViewController> version_view_;
  std::unique_ptr<ViewInput> product_input_;
  std::unique_ptr<ViewInput> version_input_;
  std::unique_ptr<ProductSelectionConverter> product_converter_;
  std::unique_ptr<ProductDropRequestor> product_requestor_;
  std::unique_ptr<VersionSelectionConverter> version_converter_;
  std::unique_ptr<VersionDropRequestor> version_requestor_;
  CanvasView* product_canvas_ = nullptr;
  CanvasView* version_canvas_ = nullptr;
  FrameWindow* product_window_ = nullptr;
  int tick_entry_ = 0;
  bool tick_armed_ = false;
  int busy_ = 0;
  int options_ = VIEW_OPTION_ICONS | VIEW_OPTION_REFRESH;
  int hold_ = 0;
  bool dragging_ = false;
  std::string product_;
  std::string version_;
  std::string document_;
  std::string product_path_;
  std::string directory_;
  std::string site_name_;
  int refresh_period_ = 30;
  int font_size_ = 0;
  std::function<void(std::string_view)> log_;
};
