/*
 * Gives native values their identity words, their link to a tree item and, for products and
 * documents, their product path. The link is stored as a number and resolved again for each
 * question, while the path is computed once in the constructor and then kept. The path builder
 * compares the value's product with the end of the parent path, so a value can be made from its
 * parent's path or from its own.
 */
#include "client/bridges/sv_native.h"

#include <vector>

#include "base/text/cstr.h"
#include "base/text/path_prefix.h"
#include "base/text/strlist.h"
#include "client/items/tree_item.h"

SvNativeObject::SvNativeObject(std::string_view product, std::string_view version, std::string_view third)
    : product_(product), version_(version), third_(third) {}

TreeItem* SvNativeObject::Item() const { return TreeItem::FromId(item_id_); }

// Passing none unlinks the value: 0 is also the id a new value starts with.
void SvNativeObject::SetItem(const TreeItem* item) { item_id_ = item != nullptr ? item->id() : 0; }

int SvNativeObject::IsSelected() const {
  TreeItem* item = Item();
  return item != nullptr ? item->Has(ITEM_SELECTED) : 0;
}

// The handles get no message sink: their owner and access questions report
// through the process's catcher like every object-model failure.
SvNativeProduct::SvNativeProduct(std::string_view product, std::string_view version, std::string_view parent_path)
    : SvNativeObject(product, version, {}),
      handle_(product, nullptr),
      path_(sv_ProductPath(parent_path, product, version)) {}

SvNativeDocument::SvNativeDocument(std::string_view product, std::string_view version, std::string_view document,
                                   std::string_view parent_path)
    : SvNativeObject(product, version, document),
      handle_(product, version, document, nullptr),
      path_(sv_ProductPath(parent_path, product, version)) {}

SvNativeVersion::SvNativeVersion(std::string_view product, std::string_view version)
    : SvNativeObject(product, version, {}), handle_(product, nullptr) {}

std::string sv_ProductPath(std::string_view parent_path, std::string_view product, std::string_view version) {
  std::vector<std::string> components = path_Components(parent_path);
  if (!components.empty()) {
    const std::string& last = components.back();
    std::size_t semicolon = last.find(';');
    // A last component without a semicolon leaves npos here, so the whole component counts as the
    // product name.
    std::string_view last_product = std::string_view(last).substr(0, semicolon);
    // Giving a value the path of its own item must not repeat its product.
    if (!last_product.empty() && !product.empty() && last_product.size() == product.size() &&
        cstr_CompareNoCase(last_product, product) == 0) {
      // Only the product decides, not the version: parent "/top;1/lib;2" with product "LIB" and
      // version "3" becomes "/top;1/LIB;3". After this call last and last_product refer to a
      // removed string and must not be read.
      components.pop_back();
    }
  }
  components.push_back(std::string(product) + ";" + std::string(version));
  std::string out;
  // Parent components and the new one are all escaped here, after the comparison, so a slash
  // inside a name does not read as a separator.
  for (const std::string& component : components) out += "/" + PathList::EscapeName(component);
  return out;
}
