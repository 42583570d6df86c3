/*
 * Turns tree items into path texts and finds items again from such texts. Each path class pairs a
 * GetPath, which joins names from the tree, with a Find, which splits the text and searches.
 * Products and documents are followed down level by level from the top list, while versions and
 * aliases are sought by name through the tree, with only the last component counting.
 */
#include "client/items/item_paths.h"

#include <vector>

#include "base/text/path_prefix.h"
#include "base/text/strlist.h"
#include "client/items/item_tree.h"

namespace {

std::string Join(const std::vector<std::string>& components) {
  PathList list;
  for (const std::string& component : components) list.Add(component);
  return list.Join();
}

// The names of the item and its ancestors, top first.
std::vector<std::string> AncestorNames(const TreeItem* item) {
  std::vector<std::string> names;
  // The walk goes upward, so each name is put in front of those already gathered.
  for (; item != nullptr; item = item->parent()) names.insert(names.begin(), item->GetName());
  return names;
}

// The product named by the components, followed down from the top list;
// when a component is not there, a product named by the last component
// anywhere in the tree.
TreeItem* FindProduct(TreeItem* tree, const std::vector<std::string>& components, std::size_t count) {
  if (count == 0) return nullptr;
  TreeItem* list = tree;
  TreeItem* found = nullptr;
  for (std::size_t i = 0; i < count; ++i) {
    const std::string& component = components[i];
    // Anything from the first semicolon on is cut off, so kit;2 looks for kit; without a semicolon
    // the whole component is used.
    const std::string product = component.substr(0, component.find(';'));
    found = itemtree_FindSiblingByName(list, product);
    // One missing level gives up the descent altogether: the search starts again from the whole
    // tree, whatever levels were already matched.
    if (found == nullptr) return itemtree_FindKindByName(tree, components[count - 1], KIND_ANY_PRODUCT);
    list = found->children();
  }
  return found;
}

TreeItem* FindNamedSibling(TreeItem* list, std::string_view name) { return itemtree_FindSiblingByName(list, name); }

}  // namespace

void ItemPath::GetPath(std::string& out) const { out = item_ != nullptr ? Join(AncestorNames(item_)) : ""; }

TreeItem* ItemPath::Find(TreeItem* tree, std::string_view path) const {
  const std::vector<std::string> components = path_Components(path);
  return FindProduct(tree, components, components.size());
}

void ItemPath::GetProductPath(const TreeItem* item, std::string& out) {
  out.clear();
  std::vector<std::string> names;
  // The item's own product text counts as the last part: an item of core below one of app gives
  // app/core. The texts are joined here with a plain slash, not through Join.
  for (; item != nullptr; item = item->parent()) names.insert(names.begin(), std::string(item->TextOf(SLOT_PRODUCT)));
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (i > 0) out += '/';
    out += names[i];
  }
}

void DocumentItemPath::GetPath(std::string& out) const {
  out.clear();
  if (item_ == nullptr) return;
  std::vector<std::string> names = AncestorNames(item_->parent());
  names.push_back(item_->GetName());
  out = Join(names);
}

TreeItem* DocumentItemPath::Find(TreeItem* tree, std::string_view path) const {
  std::string name;
  TreeItem* product = FindList(tree, path, name);
  return product != nullptr ? FindNamedSibling(product->children(), name) : nullptr;
}

// Splits off the document's name and looks up the rest as products: app, core and plan give the
// name plan and the product core below app. The name is filled in even when no product is found,
// and stays empty when there are fewer than two components.
TreeItem* DocumentItemPath::FindList(TreeItem* tree, std::string_view path, std::string& name) {
  name.clear();
  const std::vector<std::string> components = path_Components(path);
  if (components.size() < 2) return nullptr;
  name = components.back();
  return FindProduct(tree, components, components.size() - 1);
}

void VersionItemPath::GetPath(std::string& out) const { out = item_ != nullptr ? Join({item_->GetName()}) : ""; }

TreeItem* VersionItemPath::Find(TreeItem* tree, std::string_view path) const {
  const std::vector<std::string> components = path_Components(path);
  return components.empty() ? nullptr : itemtree_FindKindByName(tree, components.back(), KIND_VERSION);
}

void AliasItemPath::GetPath(std::string& out) const { out = item_ != nullptr ? Join({item_->GetName()}) : ""; }

TreeItem* AliasItemPath::Find(TreeItem* tree, std::string_view path) const {
  const std::vector<std::string> components = path_Components(path);
  return components.empty() ? nullptr : itemtree_FindKindByName(tree, components.back(), KIND_ALIAS);
}

void DocVersItemPath::GetPath(std::string& out) const {
  out.clear();
  // The path needs the version above the item as its first component, so an item without a parent
  // gives an empty path.
  if (item_ == nullptr || item_->parent() == nullptr) return;
  out = Join({item_->parent()->GetName(), item_->GetName()});
}

TreeItem* DocVersItemPath::Find(TreeItem* tree, std::string_view path) const {
  const std::vector<std::string> components = path_Components(path);
  if (components.size() < 2) return nullptr;
  // Only the last two components count: the version first, then the number among that version's
  // docvers list, which is separate from its children.
  TreeItem* version = itemtree_FindKindByName(tree, components[components.size() - 2], KIND_VERSION);
  return version != nullptr ? FindNamedSibling(version->docvers(), components.back()) : nullptr;
}
