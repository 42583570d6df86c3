// SVProduct: the product's names and path, the item's state and rules, and
// owner and access questions through the object-model product.
#include <string>

#include "client/bridges/sv_bindings.h"
#include "client/items/item_paths.h"
#include "client/items/item_rules.h"
#include "client/items/item_tree.h"
#include "client/items/tree_item.h"

// None has two causes that callers cannot tell apart: the binding has no native object, or the
// native object finds no item.
TreeItem* SvBinding::Item() const {
  SvNativeObject* native = Native();
  return native != nullptr ? native->Item() : nullptr;
}

int SvBinding::IsSelected() const {
  SvNativeObject* native = Native();
  return native != nullptr ? native->IsSelected() : 0;
}

SvProductBinding::SvProductBinding(std::string_view product, std::string_view version, std::string_view parent_path)
    : native_(std::make_unique<SvNativeProduct>(product, version, parent_path)) {}

// Copies a value so that it answers like the original, including its link to the tree. The
// constructor restores just the names and the path; everything else has to be carried over by hand
// below.
std::unique_ptr<SvProductBinding> SvProductBinding::Clone() const {
  // A null value stays null in the copy instead of turning into a product with empty names.
  if (native_ == nullptr) return std::make_unique<SvProductBinding>(nullptr);
  // The product path given as parent path comes back unchanged: its last
  // component names this product.
  auto copy = std::make_unique<SvNativeProduct>(native_->Product(), native_->Version(), native_->ProductPath());
  // Without the id the copy would have no item, and GetParent and IsSelected would answer none and
  // 0 even while the original is still shown.
  copy->SetItemId(native_->ItemId());
  copy->state = native_->state;
  copy->Handle().CopyState(native_->Handle());
  return std::make_unique<SvProductBinding>(std::move(copy));
}

std::string SvProductBinding::GetProductName() const { return native_ ? native_->Product() : std::string(); }
std::string SvProductBinding::GetVersionName() const { return native_ ? native_->Version() : std::string(); }
std::string SvProductBinding::GetProductPath() const { return native_ ? native_->ProductPath() : std::string(); }
int SvProductBinding::IsExpanded() const { return native_ ? native_->Has(SV_EXPANDED) : 0; }
int SvProductBinding::HasSubProducts() const { return native_ ? native_->Has(SV_HAS_SUBPRODUCTS) : 0; }
int SvProductBinding::IsOverride() const { return native_ ? native_->Has(SV_OVERRIDE) : 0; }
int SvProductBinding::ExistOnDisk() const {
  if (native_ == nullptr) return 0;
  int failed = 0;
  return native_->Handle().Call(failed, [](KVProduct& product) { return product.ExistOnDisk(); });
}

// The parent comes from the tree, not from the product path, so a value made by a script
// Constructor has none, and neither does one whose item is at the top or gone.
std::unique_ptr<SvProductBinding> SvProductBinding::GetParent() const {
  TreeItem* item = Item();
  if (item == nullptr || item->parent() == nullptr) return nullptr;
  return SvValue_FromProductItem(item->parent());
}

std::string SvProductBinding::GetOwner() const {
  if (native_ == nullptr) return {};
  int failed = 0;
  // The same flag goes to Call and to the question itself, so a failure reported by either one
  // blanks the owner.
  std::string owner = native_->Handle().Call(failed, [&](KVProduct& product) { return product.ShowOwner(failed); });
  return failed == 0 ? owner : std::string();
}

int SvProductBinding::IsOwner() const {
  if (native_ == nullptr) return 0;
  int failed = 0;
  int answer = native_->Handle().Call(failed, [&](KVProduct& product) { return product.IsOwner(failed); });
  // Any nonzero answer becomes 1, and a failed question counts as not being the owner. DeleteOK
  // relies on this result.
  return failed == 0 && answer != 0 ? 1 : 0;
}

int SvProductBinding::HasModifyAccess() const {
  if (native_ == nullptr) return 0;
  int failed = 0;
  int answer = native_->Handle().Call(failed, [&](KVProduct& product) { return product.HasModifyAccess(failed); });
  return failed == 0 && answer != 0 ? 1 : 0;
}

std::unique_ptr<KVPathBinding> SvProductBinding::SuggestKVPath() const {
  if (native_ == nullptr) return nullptr;
  TreeItem* item = Item();
  // Without an item there is no tree to take a path from, so the product's name serves as both
  // texts of the suggestion.
  if (item == nullptr) return std::make_unique<KVPathBinding>(native_->Product(), native_->Product());
  std::string name;
  item_PathName(item, name);
  std::string value;
  ItemPath::GetProductPath(item, value);
  return std::make_unique<KVPathBinding>(name, value);
}

// This rule and the five after it get the item unchecked, so the item_ functions have to accept
// none.
int SvProductBinding::UnIntroduceOK() const { return item_UnIntroduceOK(Item()); }
int SvProductBinding::UnAssignOK() const { return item_UnAssignOK(Item()); }
int SvProductBinding::OverrideOK() const { return item_OverrideOK(Item()); }
int SvProductBinding::UnOverrideOK() const { return item_UnOverrideOK(Item()); }
int SvProductBinding::CreateDocOK() const { return item_CreateDocOK(Item()); }
int SvProductBinding::DNDExternalDropOK() const { return item_DNDExternalDropOK(Item()); }

// The tree rule is asked first, and the access question goes through the product handle only when
// the rule allows the operation. Both must agree for a 1.
int SvProductBinding::CleanOK() const {
  TreeItem* item = Item();
  return item != nullptr && item_CleanOK(item) != 0 ? HasModifyAccess() : 0;
}

// Works like CleanOK, but asks for ownership instead of modify access. The flag is handed to the
// tree rule as it came.
int SvProductBinding::DeleteOK(int flag) const {
  TreeItem* item = Item();
  return item != nullptr && item_DeleteProductOK(item, flag) != 0 ? IsOwner() : 0;
}

// This product is the one assigned to: the argument's item goes first and this item second. A null
// argument changes the question to whether this item can be assigned to the top. An argument that
// has a value but no item is not that case; it reaches item_AssignOK as none.
int SvProductBinding::AssignOK(const SvProductBinding* product) const {
  TreeItem* item = Item();
  if (item == nullptr) return 0;
  if (product == nullptr) return item_AssignToTopOK(item);
  return item_AssignOK(product->Item(), item);
}

int SvProductBinding::DNDCreateDocOK(const SvDocumentBinding* document) const {
  if (document == nullptr) return 0;
  return item_DNDCreateDocOK(document->Item(), Item());
}

// Here this product's item goes first, the reverse of AssignOK. A null argument and an argument
// without item look the same to the rule, and so they do in UnBindOK.
int SvProductBinding::BindOK(const SvProductBinding* product) const {
  return item_BindOK(Item(), product != nullptr ? product->Item() : nullptr);
}

int SvProductBinding::UnBindOK(const SvProductBinding* product) const {
  return item_UnBindOK(Item(), product != nullptr ? product->Item() : nullptr);
}
