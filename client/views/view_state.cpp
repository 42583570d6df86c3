/*
 * Carries view state across a rebuild as paths, because the items themselves go with the old tree.
 * A constructor must run while the old tree still stands; Restore then looks each path up in the
 * new one and sets the state bits again. The products in opened have to be filled before Restore,
 * since a selected document is found only among children that are already there.
 */
#include "client/views/view_state.h"

#include <unordered_map>

#include "base/text/cstr.h"
#include "client/items/item_paths.h"
#include "client/items/item_tree.h"

namespace {

template <class Path>
std::string PathOf(TreeItem& item) {
  std::string out;
  Path(&item).GetPath(out);
  return out;
}

template <class Path>
TreeItem* Find(TreeItem* tree, const std::string& path) {
  // A search needs no item, hence the null. Path must be the type that PathOf wrote the path with.
  return Path(nullptr).Find(tree, path);
}

// The selected documents' items, found through one index of each product's
// list instead of a walk of the list for each: with all 20,000 documents of
// a product selected, every refresh would otherwise compare names some 200
// million times. The index answers what the walk answers: the first item
// of the list whose name matches without regard to case.
class DocumentFinder {
 public:
  explicit DocumentFinder(TreeItem* tree) : tree_(tree) {}
  TreeItem* Find(const std::string& path) {
    std::string name;
    // Splits the search: the answer is the product whose list is to be looked through, and name
    // receives what to look for in it.
    TreeItem* product = DocumentItemPath::FindList(tree_, path, name);
    if (product == nullptr) return nullptr;
    // A name with a version matches products by both; the walk answers it.
    if (name.find(';') != std::string::npos) return DocumentItemPath(nullptr).Find(tree_, path);
    // One call both finds the product's index and tells whether it is new, so the list is walked
    // once per product, even when it turns out empty.
    auto [index, made] = indexes_.try_emplace(product);
    if (made) {
      for (TreeItem* item = product->children(); item != nullptr; item = item->next()) {
        // try_emplace leaves an existing key alone, which is what makes the first item of the list
        // win. Documents and subproducts share one index, so with equal names the earlier one is
        // found.
        if (item->IsKind(KIND_DOCUMENT)) index->second.try_emplace(cstr_CompareKey(item->TextOf(SLOT_DOCUMENT)), item);
        else if (item->IsKind(KIND_ANY_PRODUCT)) index->second.try_emplace(cstr_CompareKey(item->TextOf(SLOT_PRODUCT)), item);
      }
    }
    auto found = index->second.find(cstr_CompareKey(name));
    return found != index->second.end() ? found->second : nullptr;
  }

 private:
  TreeItem* tree_;
  // Filled at a product's first lookup and not refreshed, so the tree must keep its shape while
  // the finder lives.
  std::unordered_map<TreeItem*, std::unordered_map<std::string, TreeItem*>> indexes_;
};

}  // namespace

ProductViewState::ProductViewState(TreeItem* tree) {
  ViewBase::CollectWalk(tree, [&](TreeItem& item) {
    if (item.IsKind(KIND_ANY_PRODUCT)) {
      const std::string path = PathOf<ItemPath>(item);
      // Having children is what counts as opened; a product opened without any content is not
      // recorded.
      if (item.children() != nullptr) opened.push_back(path);
      if (item.Has(ITEM_UNABRIDGED)) unabridged.push_back(path);
      if (item.Has(ITEM_MISSING)) missing.push_back(path);
      if (item.Has(ITEM_SELECTED)) selected_products.push_back(path);
    } else if (item.IsKind(KIND_DOCUMENT) && item.Has(ITEM_SELECTED)) {
      selected_documents.push_back(PathOf<DocumentItemPath>(item));
    }
  });
}

void ProductViewState::Restore(TreeItem* tree) {
  // Asked again here, because the new item may no longer be selectable although the old one was
  // selected.
  for (const std::string& path : selected_products)
    if (TreeItem* item = Find<ItemPath>(tree, path); item != nullptr && item_IsSelectable(item)) item->state |= ITEM_SELECTED;
  DocumentFinder documents(tree);
  for (const std::string& path : selected_documents)
    if (TreeItem* item = documents.Find(path); item != nullptr) item->state |= ITEM_SELECTED;
  for (const std::string& path : unabridged) {
    if (TreeItem* item = Find<ItemPath>(tree, path); item != nullptr && !item->Has(ITEM_UNABRIDGED)) {
      // The bit goes in before measuring, so that the size is taken for the whole text. Items that
      // already have it are skipped and not measured twice.
      item->state |= ITEM_UNABRIDGED;
      item->Measure();
    }
  }
  for (const std::string& path : missing) {
    if (TreeItem* item = Find<ItemPath>(tree, path); item != nullptr) {
      // The old mark is not copied over: the cached answer is dropped so that the disk is asked
      // again, and a product that has come back is not shown as missing.
      item->cache &= ~ITEM_CACHE_EXISTS;
      item->ExistsOnDisk();
    }
  }
}

VersionViewState::VersionViewState(TreeItem* tree) {
  ViewBase::CollectWalk(tree, [&](TreeItem& item) {
    // Each selected item goes into the one list of its kind, as every kind has its own path type.
    if (!item.Has(ITEM_SELECTED)) return;
    if (item.IsKind(KIND_VERSION)) versions.push_back(PathOf<VersionItemPath>(item));
    else if (item.IsKind(KIND_ALIAS)) aliases.push_back(PathOf<AliasItemPath>(item));
    else if (item.IsKind(KIND_DOCVERS)) docvers.push_back(PathOf<DocVersItemPath>(item));
  });
}

// Only adds to the selection: items selected in the new tree already stay so.
void VersionViewState::Restore(TreeItem* tree) {
  auto select = [](TreeItem* item) {
    if (item != nullptr) item->state |= ITEM_SELECTED;
  };
  for (const std::string& path : versions) select(Find<VersionItemPath>(tree, path));
  for (const std::string& path : aliases) select(Find<AliasItemPath>(tree, path));
  for (const std::string& path : docvers) select(Find<DocVersItemPath>(tree, path));
}
