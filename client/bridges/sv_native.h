// Room client/bridges: what joins the script to the client's windows: the
// native objects behind the SV classes and their script bindings, the SV
// value provider, the view callbacks that call the script, and the window
// services behind the script's UI built-ins.
//
// SvNativeObject: what an SV value (SVProduct, SVVersion, ...) knows of the
// thing it stands for: its identity (product, version and a third word:
// the document, alias or root path), the tree item that shows it, when it
// was made from a view's tree, state bits fixed when the value was made,
// and for products, versions and documents an object-model handle through
// which owner and access questions are answered.
//
// Life: made by a script Constructor (no item) or by a value maker from a
// tree item (sv_values.h); copied by Clone; destroyed with its binding.
// The item is held as its id, not as a pointer: a value can outlive the
// tree it was made from (a script keeps it in a global across a refresh),
// and then Item() answers none and every item test answers 0.
//
// The identity words are kept as three separate texts, so a root path or
// a name with blanks comes back whole.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "objects/model/kv_document.h"
#include "objects/model/kv_product.h"

class TreeItem;

// State bits of a value.
enum : std::uint32_t {
  SV_EXPANDED = 1,
  SV_HAS_SUBPRODUCTS = 2,
  SV_OVERRIDE = 4,
  SV_WORKING = 8,
  SV_CURRENT = 16,
  SV_SITE_ACCESS = 32,
};

class SvNativeObject {
 public:
  SvNativeObject(std::string_view product, std::string_view version, std::string_view third);
  virtual ~SvNativeObject() = default;
  SvNativeObject(const SvNativeObject&) = delete;
  SvNativeObject& operator=(const SvNativeObject&) = delete;

  // The item kind bit of the class (TreeItem kinds): 0 for the base and
  // the external kinds, 1 product, 4 document, 8 version, 16 alias, 64
  // document version.
  virtual int Kind() const { return 0; }

  const std::string& Product() const { return product_; }
  const std::string& Version() const { return version_; }
  const std::string& Third() const { return third_; }

  // The item that shows the thing, or none (made by script, or the item
  // is gone).
  TreeItem* Item() const;
  void SetItem(const TreeItem* item);
  std::uint64_t ItemId() const { return item_id_; }
  void SetItemId(std::uint64_t id) { item_id_ = id; }
  // The item's selected bit; 0 without item.
  int IsSelected() const;

  std::uint32_t state = 0;
  int Has(std::uint32_t bit) const { return (state & bit) != 0 ? 1 : 0; }

 private:
  std::string product_;
  std::string version_;
  std::string third_;
  std::uint64_t item_id_ = 0;
};

class SvNativeProduct final : public SvNativeObject {
 public:
  // The product path is made from the parent path (sv_ProductPath).
  SvNativeProduct(std::string_view product, std::string_view version, std::string_view parent_path);
  int Kind() const override { return 1; }
  const std::string& ProductPath() const { return path_; }
  KVProductBinding& Handle() { return handle_; }
  const KVProductBinding& Handle() const { return handle_; }

 private:
  KVProductBinding handle_;
  std::string path_;
};

class SvNativeDocument final : public SvNativeObject {
 public:
  SvNativeDocument(std::string_view product, std::string_view version, std::string_view document,
                   std::string_view parent_path);
  int Kind() const override { return 4; }
  const std::string& ProductPath() const { return path_; }
  KVDocumentBinding& Handle() { return handle_; }
  std::string file_spec;
  std::string doc_version;

 private:
  KVDocumentBinding handle_;
  std::string path_;
};

class SvNativeVersion final : public SvNativeObject {
 public:
  SvNativeVersion(std::string_view product, std::string_view version);
  int Kind() const override { return 8; }
  KVProductBinding& Handle() { return handle_; }
  const KVProductBinding& Handle() const { return handle_; }
  std::string branch;
  std::string ancestor;

 private:
  KVProductBinding handle_;
};

class SvNativeAlias final : public SvNativeObject {
 public:
  SvNativeAlias(std::string_view product, std::string_view version, std::string_view alias)
      : SvNativeObject(product, version, alias) {}
  int Kind() const override { return 16; }
};

class SvNativeDocVers final : public SvNativeObject {
 public:
  SvNativeDocVers(std::string_view product, std::string_view version, std::string_view document,
                  std::string_view doc_version)
      : SvNativeObject(product, version, document), doc_version(doc_version) {}
  int Kind() const override { return 64; }
  std::string doc_version;
  std::string file_spec;  // empty until set
};

class SvNativeExternalFile final : public SvNativeObject {
 public:
  SvNativeExternalFile(std::string_view file_spec, std::string_view label)
      : SvNativeObject({}, {}, {}), file_spec(file_spec), label(label) {}
  std::string file_spec;
  std::string label;
};

class SvNativeExternalProduct final : public SvNativeObject {
 public:
  SvNativeExternalProduct(std::string_view product, std::string_view version, std::string_view root_path)
      : SvNativeObject(product, version, root_path) {}
};

// The product path of a value: the parent path ("/"-separated components
// "product;version", "\" escaping "/" and "\" inside one) with its last
// component dropped when it names the same product (ignoring case), then
// "product;version" of the value appended. An empty list gives "".
std::string sv_ProductPath(std::string_view parent_path, std::string_view product, std::string_view version);
