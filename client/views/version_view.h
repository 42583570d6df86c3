// VersionViewController: the version view. It draws the versions of the
// product selected in the product view as a graph running left to right:
// a version's successor on its own line stands right of it, versions that
// branch off stand below, aliases hang under a version's box. With one
// document selected in the product view, every version that holds it shows
// the document's version under its box; on request (code 16) each version
// is tagged with the versions of the parent product that bind it.
//
// Life of its tree: made again by every Show, Reload and FollowSelection
// that finds the product or its version changed; the document versions
// follow the product view's document selection; tags live from code 16
// to the next rebuild or the next change of the attachments. The view
// keeps the stamp of the product's cil file from its fill; Refresh shows
// the product again when the stamp changed or when the version bound into
// the parent product is no longer the current one.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "client/views/view_base.h"

class VersionViewController : public ViewBase {
 public:
  VersionViewController();

  void Layout() override;
  void ScrollTo(TreeItem* item, int centre) override;
  void NotifySelection() override;
  void ShowMessage(const std::string& text) override;
  int ValidateDrop(TreeItem* item, int keys) override;
  int ValidateDrag() override;
  int InternalDrop(TreeItem* dragged, TreeItem* target) override;
  int KeyCommand(int code) override;
  void Rebuild() override { ClearSearch(); }
  void Click(int x, int y) override;
  void ContextMenu(int x, int y) override;
  void DoubleClick(int x, int y) override;
  void ToggleSelect(int x, int y) override;
  int Refresh() override;
  std::unique_ptr<ViewState> SaveState() override;
  void Reload(ViewState* state) override;
  void DragEnded() override;
  void DropEnded() override;
  std::string DocumentIdentity(int index) override;
  std::string VersionIdentity(int index) override;
  std::string AliasIdentity(int index) override;

  // An alias of the product dropped on the version at the point: 0, or -1
  // when there is no version there or it refuses the drop.
  int DropAlias(const std::string& product, const std::string& alias, int x, int y);

  int Start() { return 0; }
  // Shows the coordinator's current product again, scrolled to the version
  // or alias of that name when there is one.
  void Show(std::string_view name_to_select);
  // SVVersionView.RefreshFromDisk.
  void RefreshFromDisk(int) { Show(""); }
  // The product view's selection changed.
  void FollowSelection();
  // Stores the product and version; 1 (and the script is told) when either
  // changed.
  int Remember(std::string_view product, std::string_view version);
  void Fill(std::string_view product, std::string_view directory, std::string_view version);
  void AddDocVers(std::string_view product, std::string_view directory, std::string_view document);
  // Lays out the list from (x, y); answers the lowest point reached.
  int LayoutGraph(TreeItem* list, int x, int y, int& right);
  // Code 20: structural layout and record order in turn.
  void ToggleLayoutMode();
  // Code 16: the versions of the parent product that bind each version.
  void ShowTags();
  void AddTags(std::string_view product, std::string_view parent_product);
  // The item named by an SV value's identity: the version, the alias under
  // it, the document version under it; the last one found.
  TreeItem* FindItem(std::string_view version, std::string_view alias, std::string_view docvers);

  const std::string& product() const { return product_; }
  const std::string& version() const { return version_; }
  int layout_mode() const { return layout_mode_; }

 protected:
  int FileKinds() const override { return KIND_DOCVERS; }
  int FileDropped(const std::string& path, const std::string& name, TreeItem* item, std::string* why) override;

 private:
  void MakeVersions(std::string_view product, std::string_view directory, std::string_view current);
  void MakeAliases(TreeItem* version, std::string_view names, std::string_view current);
  void Link();
  void MarkOwnSites();
  void PlaceAttachments(TreeItem* version, int x, int& under, int& right);

  std::string product_;
  std::string version_;
  std::string directory_;
  std::string product_stamp_;
  int layout_mode_ = 1;
};
