// Item paths: how a view names an item so that it can find it again after
// it rebuilt its tree (the selection, the expanded products).
//
// Each path class is made over one item and writes its path with GetPath;
// Find() reads a path back in a tree and answers the item it names, or
// none. Components are the items' names ("product;version" for products),
// joined with "/" the way key paths are written.
//
//   class             path                                 found by
//   ItemPath          products from the top down            following the
//                     to the item                           components down
//   DocumentItemPath  the product's path and the document   its product, then
//                                                           its children
//   VersionItemPath   the version's name                    a version anywhere
//   AliasItemPath     the alias's name                      an alias anywhere
//   DocVersItemPath   the version's path and the number     its version's
//                                                           document version
#pragma once

#include <string>
#include <string_view>

class TreeItem;

class ItemPathBase {
 public:
  explicit ItemPathBase(TreeItem* item) : item_(item) {}
  virtual ~ItemPathBase() = default;
  virtual void GetPath(std::string& out) const { out.clear(); }

 protected:
  TreeItem* item_;
};

class ItemPath : public ItemPathBase {
 public:
  using ItemPathBase::ItemPathBase;
  void GetPath(std::string& out) const override;
  TreeItem* Find(TreeItem* tree, std::string_view path) const;
  // The product names of the item's ancestors and the item, joined by "/".
  static void GetProductPath(const TreeItem* item, std::string& out);
};

class DocumentItemPath : public ItemPathBase {
 public:
  using ItemPathBase::ItemPathBase;
  void GetPath(std::string& out) const override;
  TreeItem* Find(TreeItem* tree, std::string_view path) const;
  // The product whose list Find searches for the path, and the name it
  // searches for there (none: no such product).
  static TreeItem* FindList(TreeItem* tree, std::string_view path, std::string& name);
};

class VersionItemPath : public ItemPathBase {
 public:
  using ItemPathBase::ItemPathBase;
  void GetPath(std::string& out) const override;
  TreeItem* Find(TreeItem* tree, std::string_view path) const;
};

class AliasItemPath : public ItemPathBase {
 public:
  using ItemPathBase::ItemPathBase;
  void GetPath(std::string& out) const override;
  TreeItem* Find(TreeItem* tree, std::string_view path) const;
};

class DocVersItemPath : public ItemPathBase {
 public:
  using ItemPathBase::ItemPathBase;
  void GetPath(std::string& out) const override;
  TreeItem* Find(TreeItem* tree, std::string_view path) const;
};
