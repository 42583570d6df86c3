// ProductViewController: the product view. It shows the products of the
// base file at the top and, under every product the user opens, the
// documents and sub-products of the version that product is shown in:
// product boxes over grids of documents, laid out top-down.
//
// Life of its tree: the top level is filled when the coordinator starts
// the views (Rebuild), again on Reload and whenever the base file changed;
// an opened product keeps its children until it is collapsed, compressed,
// or found changed on disk by Refresh. Every opened product keeps the
// stamp of its version's records (from the model) from its fill in its
// number slot, so that Refresh fills again exactly what changed.
//
// The view hides documents whose names match its hidden pattern ("*.oaf"
// at start: attribute files), tells the coordinator every change of the
// selection, and opens, edits, expands and collapses on the coordinator's
// commands.
#pragma once

#include <map>
#include <set>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "client/views/view_base.h"

class ProductViewController : public ViewBase {
 public:
  // The pattern of the attribute files the view hides at start.
  static constexpr const char* kAttributeFiles = "*.oaf";

  ProductViewController();

  void Layout() override;
  void ScrollTo(TreeItem* item, int centre) override;
  void NotifySelection() override;
  void ShowMessage(const std::string& text) override;
  int ValidateDrop(TreeItem* item, int keys) override;
  int TakesDrops(TreeItem* item) override;
  std::string TakesNoDrop(TreeItem* item, std::string_view target) override;
  int ValidateDrag() override;
  int InternalDrop(TreeItem* dragged, TreeItem* target) override;
  int KeyCommand(int code) override;
  void Rebuild() override;
  void Click(int x, int y) override;
  void ContextMenu(int x, int y) override;
  void DoubleClick(int x, int y) override;
  int OtherClick(int, int) override { return 1; }
  void ToggleSelect(int x, int y) override;
  int Refresh() override;
  std::unique_ptr<ViewState> SaveState() override;
  void Reload(ViewState* state) override;
  void DragEnded() override;
  void DropEnded() override;
  std::string DocumentIdentity(int index) override;
  std::string ProductIdentity(int index) override;

  // Another view's product ("product,version,root path") dropped on the
  // item at the point: 0, or -1 when the item refuses it.
  int DropExternalProduct(const std::string& text, int x, int y);

  // 0: the top level is filled and shown.
  int Start();
  // Fills the product item's children (none: the top level) from the
  // model's rows; 1 on success, 0 after a foot message saying why not.
  int Fill(TreeItem* product);
  // Lays the list out from (x, y); answers the number of columns and widens
  // the extent (right, bottom) to everything placed. The column index then
  // holds the list's runs (and no others).
  int LayoutList(TreeItem* first, int x, int y, int& right, int& bottom);
  // Places count items from first (end: the item after them; tallest: the
  // tallest box among them; all documents or none) as a grid, and adds its
  // columns to the index.
  int LayoutRun(TreeItem* first, TreeItem* end, int count, int tallest, int x, int y, int& right, int& bottom);

  // The commands of the coordinator.
  void ExpandSelection();
  void CollapseSelection();
  void EditSelection();
  void OpenSelection();
  void OpenDocument(TreeItem* document);
  void EditDocument(TreeItem* document, const std::string& program);
  // Frees the product's children and selects it (unless it cannot be).
  void Collapse(TreeItem* product);
  // Fills a product that shows no children; 1 when it was filled.
  int Expand(TreeItem* product);
  // Shows the product in the version (empty: the one it is shown in),
  // opened and selected, for this client alone: the product list keeps the
  // version it names for everyone. The choice belongs to the product (its
  // name), wherever it stands: it holds through refills, reloads and
  // changes of the list until the version goes away, and then the foot line
  // says what the product shows instead. 1 when the product shows the
  // version.
  int ShowVersion(TreeItem* product, std::string_view version);

  // The selection context: product, version, document, item path and file
  // path of the one product that every selected item is or hangs under;
  // all empty otherwise.
  void GetContext(std::string& product, std::string& version, std::string& document, std::string& path,
                  std::string& directory);
  // Opens the products along a path of item-path components and answers
  // the item it names (none when a component is not there).
  TreeItem* OpenPath(std::string_view path);
  // Shows the product of the path selected and in view (empty: the top).
  void ShowProductPath(std::string_view path);
  void DeepSearch();

  // "" shows all documents.
  void SetHiddenPattern(std::string_view pattern) {
    hidden_ = pattern;
    hidden_ending_ = PlainEnding(hidden_);
  }
  const std::string& HiddenPattern() const { return hidden_; }

 protected:
  int FileKinds() const override { return KIND_DOCUMENT; }
  int FileDropped(const std::string& path, const std::string& name, TreeItem* item, std::string* why) override;

 private:
  // Opens the item (a product without children) or collapses what it shows;
  // for double clicks.
  void OpenOrCollapse(TreeItem* item);
  // The item of the model's row under the parent (none: the top), not yet
  // linked; none for a row the view does not show. A document holds the
  // product and version of the shared texts (those of its parent); it is
  // one of `old` (what is left of the parent's last fill) taken again
  // when that stands as the one made would (itemtree_RenewDocument).
  std::unique_ptr<TreeItem> MakeItem(TreeItem* parent, const struct EntryRow& row,
                                     const SharedTexts& product_version = {},
                                     std::unique_ptr<TreeItem>* old = nullptr);
  // A new product item takes the version chosen for its product with
  // ShowVersion while that version exists; a choice whose version went
  // away is dropped, saying what the item shows instead.
  void TakeChosenVersion(TreeItem& item);
  // 1 when the version of a choice went away (released, deleted): what
  // shows it must be made again. With `drop`, such choices are dropped
  // (those whose product no item showed to tell of it).
  int ChosenVersionGone(bool drop = false);
  // LayoutList's walk, below the clearing of the index.
  int LayoutListAt(TreeItem* first, int x, int y, int& right, int& bottom);

  std::string base_stamp_;
  // The versions chosen with ShowVersion, by the compare key of their
  // product's name: an item's path names the version it showed, which a
  // choice changes.
  struct Choice {
    std::string product;
    std::string version;
  };
  std::map<std::string, Choice> chosen_versions_;
  // Why the product list could not be read when it was last filled ("" when
  // it could): each cause is said once, not at every refill.
  std::string base_failure_;
  // The item paths of the products whose last fill met a list that could
  // not be read: shown closed, they are filled again on Reload, and by
  // Refresh once their version's stamp changed.
  std::set<std::string> unread_products_;
  // Fills those products again (with changed_only, those whose stamp
  // changed); 1 when one of them now shows its rows.
  int FillUnread(bool changed_only);
  // 1 when the view does not show a document of the name.
  int IsHidden(std::string_view name) const;
  // Where the ending starts in a pattern of "*" and a plain ending, such as
  // the attribute files' (npos for any other pattern): the matcher would
  // say the same, but a fill asks for each of thousands of names.
  static constexpr std::size_t PlainEnding(std::string_view pattern) {
    return pattern.starts_with('*') && pattern.find_first_of("*?\\", 1) == std::string_view::npos
               ? 1
               : std::string_view::npos;
  }
  std::string hidden_ = kAttributeFiles;
  std::size_t hidden_ending_ = PlainEnding(kAttributeFiles);
  // Documents made anew one after the other while a fill had items of the
  // last one left to take again: past kMostRefillMisses the rest are freed,
  // so that a product whose documents all changed does not hold both lists.
  static constexpr int kMostRefillMisses = 16;
  int refill_misses_ = 0;
};
