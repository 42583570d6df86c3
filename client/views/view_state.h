// The states the views save before they rebuild their trees and restore
// afterwards: item paths (item_paths.h) of what was opened, shown whole,
// missing and selected, and the scroll position. A path that no longer
// names an item is passed over.
#pragma once

#include <string>
#include <vector>

#include "client/views/view_base.h"

class ProductViewState final : public ViewState {
 public:
  // Records the tree's products with children, products shown unabridged,
  // products marked missing, selected products and selected documents.
  explicit ProductViewState(TreeItem* tree);
  // Selects the listed products and documents, shows the unabridged ones
  // whole again (measured anew) and tests the missing ones again. Opening
  // the listed products is the product view's (it fills them).
  void Restore(TreeItem* tree) override;

  std::vector<std::string> opened;
  std::vector<std::string> unabridged;
  std::vector<std::string> missing;
  std::vector<std::string> selected_products;
  std::vector<std::string> selected_documents;
};

class VersionViewState final : public ViewState {
 public:
  explicit VersionViewState(TreeItem* tree);
  // Selects the listed versions, aliases and document versions again.
  void Restore(TreeItem* tree) override;

  std::vector<std::string> versions;
  std::vector<std::string> aliases;
  std::vector<std::string> docvers;
};
