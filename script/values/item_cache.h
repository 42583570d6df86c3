// The item cache: one process-wide tree of named items that scripts use as
// a scratch store through CacheItem values.
//
// Life: emptied when an application initialises (ItemCache_Init), grown by
// Set and by the lookups of Get and ShowChildren (which make missing path
// nodes), shrunk by Remove, and freed whole by the console's GlobalRefresh
// and at the end of the run (ItemCache_Free). One tree on the program's
// single thread, no locking.
//
// An item's content is a leaf: the item's node has exactly one child, with
// neither children nor siblings, whose text is the value followed by one
// blank (so that an empty value is still a text). A node whose children
// are sub-items is an inner item; a node without child is a bare path node
// and does not count as existing.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "script/values/node_tree.h"
#include "script/values/value_holder.h"

// Empties the cache (start of an application); 0.
int ItemCache_Init();
// Free the whole tree.
void ItemCache_Free();
void ItemCache_Clear();

class ItemCache {
 public:
  using Components = std::vector<std::string>;

  // 1 when the item exists and has content or sub-items.
  static int Exists(const Components& components);
  // Takes the item out with everything below it; nothing when absent.
  static void Remove(const Components& components);
  // 0 with the value; -1 for a bare path or an inner item (missing path
  // nodes are made on the way).
  static int Get(const Components& components, std::string& out);
  // 0, or -1 on an inner item.
  static int Set(const Components& components, std::string_view value);
  // The names of the items that have content or sub-items under the path
  // (null: the top level), in the order they were made.
  static void ShowChildren(const Components* components, std::vector<std::string>& out);

  static NodeTree& Tree();
};

// The value of a CacheItem: the path as given and its components. Path
// rules, left to right: a single "/" ends a component and a leading one is
// skipped; "//" stands for a literal "/"; empty components are dropped.
class CacheItem : public ScriptObject {
 public:
  explicit CacheItem(std::string_view path);

  const std::string& GetPath() const { return path_; }
  const ItemCache::Components& Components() const { return components_; }
  // Without components Exists answers 0, Remove does nothing, Get and Set
  // answer -1 and ShowChildren lists the top level.
  int Exists() const;
  void Remove() const;
  int Get(std::string& out) const;
  int Set(std::string_view value) const;
  void ShowChildren(std::vector<std::string>& out) const;

  static ItemCache::Components SplitPath(std::string_view path);

 private:
  std::string path_;
  ItemCache::Components components_;
};
