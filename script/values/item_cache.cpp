/*
 * Stores named values in one tree shared by the whole process, with a node per path component and
 * the value as a lone child under the last one. CacheItem splits a path into components and
 * answers by itself when there are none; otherwise the static functions of ItemCache find the node
 * and read or replace what hangs below it. CacheItem objects with equal components therefore see
 * the same content.
 */
#include "script/values/item_cache.h"

NodeTree& ItemCache::Tree() {
  static NodeTree tree;
  return tree;
}

int ItemCache_Init() {
  ItemCache_Clear();
  return 0;
}

void ItemCache_Free() { ItemCache::Tree().first.reset(); }

void ItemCache_Clear() { ItemCache_Free(); }

namespace {

// A leaf holds the value and one blank.
bool IsLeaf(const TreeNode* node) { return node != nullptr && node->child == nullptr && node->next == nullptr; }

}  // namespace

int ItemCache::Exists(const Components& components) {
  // kFind leaves the tree as it is, so asking for an item adds no nodes.
  TreeNode* node = NodeTree_Find(Tree(), components, FindMode::kFind);
  return node != nullptr && node->child != nullptr ? 1 : 0;
}

void ItemCache::Remove(const Components& components) { NodeTree_Take(Tree(), components); }

int ItemCache::Get(const Components& components, std::string& out) {
  out.clear();
  TreeNode* node = NodeTree_Find(Tree(), components, FindMode::kCreate);
  if (node == nullptr || !IsLeaf(node->child.get())) return -1;
  const std::string& text = node->child->text;
  // Drops the blank that Set appended: "abc " gives "abc", and a lone blank gives the empty value.
  out.assign(text, 0, text.empty() ? 0 : text.size() - 1);
  return 0;
}

int ItemCache::Set(const Components& components, std::string_view value) {
  TreeNode* node = NodeTree_Find(Tree(), components, FindMode::kCreate);
  if (node == nullptr) return -1;
  // A child with siblings or children of its own makes Set refuse, before the assignment below
  // would free them.
  if (node->child != nullptr && !IsLeaf(node->child.get())) return -1;
  node->child = std::make_unique<TreeNode>(std::string(value) + " ");
  return 0;
}

void ItemCache::ShowChildren(const Components* components, std::vector<std::string>& out) {
  out.clear();
  TreeNode* chain = Tree().first.get();
  if (components != nullptr) {
    TreeNode* node = NodeTree_Find(Tree(), *components, FindMode::kCreate);
    chain = node != nullptr ? node->child.get() : nullptr;
  }
  for (TreeNode* node = chain; node != nullptr; node = node->next.get()) {
    // Childless nodes are skipped, and a value's own leaf is one of them, so values are not listed
    // as names.
    if (node->child != nullptr) out.push_back(node->text);
  }
}

CacheItem::CacheItem(std::string_view path) : path_(path), components_(SplitPath(path)) {}

// For example, "/a//b/c" gives "a/b" and "c". Pairs are taken from the left, so "a///b" gives "a/"
// and "b". The leading slash is skipped before pairs are looked for, so "//a" gives just "a".
ItemCache::Components CacheItem::SplitPath(std::string_view path) {
  ItemCache::Components components;
  std::string component;
  std::size_t i = 0;
  if (!path.empty() && path[0] == '/') i = 1;
  for (; i < path.size(); ++i) {
    if (path[i] != '/') {
      component += path[i];
    } else if (i + 1 < path.size() && path[i + 1] == '/') {
      component += '/';
      ++i;
    } else {
      if (!component.empty()) components.push_back(std::move(component));
      // Needed after the move, which leaves the string's content unspecified.
      component.clear();
    }
  }
  if (!component.empty()) components.push_back(std::move(component));
  return components;
}

int CacheItem::Exists() const { return components_.empty() ? 0 : ItemCache::Exists(components_); }

void CacheItem::Remove() const {
  if (!components_.empty()) ItemCache::Remove(components_);
}

int CacheItem::Get(std::string& out) const {
  out.clear();
  return components_.empty() ? -1 : ItemCache::Get(components_, out);
}

int CacheItem::Set(std::string_view value) const {
  return components_.empty() ? -1 : ItemCache::Set(components_, value);
}

void CacheItem::ShowChildren(std::vector<std::string>& out) const {
  ItemCache::ShowChildren(components_.empty() ? nullptr : &components_, out);
}
