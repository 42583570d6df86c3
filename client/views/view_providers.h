// The views' script interfaces: what SVProductView and SVVersionView (the
// dispatchers, view_dispatchers.h) ask of the views, in SV values. Each
// finds the item an SV value stands for (the value's own item while it
// lives, else by its product path and names in the view's current tree),
// and answers selections and drags as new SV values.
//
// Life: the coordinator makes one of each when it builds the views and
// owns them; they hold the view and the coordinator without owning them.
#pragma once

#include <string_view>

#include "client/bridges/view_callbacks.h"
#include "script/values/object_list.h"

class ProductViewController;
class SvBinding;
class TreeItem;
class VersionViewController;
class ViewCoordinator;

class ProductViewProvider {
 public:
  ProductViewProvider(ProductViewController* view, ViewCoordinator* coordinator)
      : view_(view), coordinator_(coordinator) {}

  BindingList SelectedProducts();
  BindingList SelectedDocuments();
  BindingList DraggedProducts();
  BindingList DraggedDocuments();
  void Repaint(const SvBinding* value);
  void RefreshWindow(const SvBinding* value);
  void Expand(const SvBinding* product);
  void Compress(const SvBinding* product);
  void Select(const SvBinding* value, int flag);
  void DeSelectAll();
  void DefaultDocumentAction(const SvBinding* document);
  void EditAction(const SvBinding* document, const std::string& program);
  // flag not 0: every document shown; 0: attribute files hidden.
  void DisplayAttributeFiles(int flag);
  void SetMaxProductLen(int length);
  void EnableProductCallbacks(int flag);
  void SetLockIcon(std::string_view file);
  // 0, or -1 when the file does not open.
  int ReadFolderCache(std::string_view file);
  // The item of a product or document value in the view's tree, or none.
  TreeItem* FindItem(const SvBinding* value);

 private:
  ProductViewController* view_;
  ViewCoordinator* coordinator_;
};

class VersionViewProvider final : public VersionViewRefresher {
 public:
  VersionViewProvider(VersionViewController* view, ViewCoordinator* coordinator)
      : view_(view), coordinator_(coordinator) {}

  BindingList SelectedVersions();
  BindingList SelectedAliases();
  BindingList SelectedDocVers();
  BindingList DraggedVersions();
  BindingList DraggedAliases();
  BindingList DraggedDocVers();
  // The product view's value of the shown product, or none.
  std::unique_ptr<SvBinding> DisplayedProduct();
  void Repaint(const SvBinding* value);
  void RefreshWindow(const SvBinding* value);
  void RefreshFromDisk(int flag) override;
  void Select(const SvBinding* value, int flag);
  void DeSelectAll();
  TreeItem* FindItem(const SvBinding* value);

 private:
  VersionViewController* view_;
  ViewCoordinator* coordinator_;
};
