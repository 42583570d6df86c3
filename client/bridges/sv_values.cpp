// The value makers: SV values for the items a view shows, with the item's
// facts turned into the values' state bits; and the parts the coordinator
// reads back out of values.
#include <string>

#include "client/bridges/sv_bindings.h"
#include "client/items/item_paths.h"
#include "client/items/item_store.h"
#include "client/items/tree_item.h"

namespace {

// 1 when some item below the list (children, at any depth) is a product.
int HasProductBelow(const TreeItem* list) {
  // The walk covers the given item, its later siblings and everything under each of them, and
  // stops at the first product found. A null list, such as the children of a leaf, answers 0 and
  // ends the recursion. Callers pass item->children(), since passing the item itself would count
  // that item and its siblings too.
  for (const TreeItem* item = list; item != nullptr; item = item->next()) {
    if (item->IsKind(KIND_ANY_PRODUCT) != 0 || HasProductBelow(item->children()) != 0) return 1;
  }
  return 0;
}

// Current and working are read from the item itself, site access from a second item, because an
// alias has to answer with its version's site. A null site_item just leaves SV_SITE_ACCESS out.
std::uint32_t VersionState(const TreeItem* item, const TreeItem* site_item) {
  std::uint32_t state = 0;
  if (item->Has(ITEM_CURRENT)) state |= SV_CURRENT;
  if (item->Has(ITEM_WORKING)) state |= SV_WORKING;
  if (site_item != nullptr && site_item->Has(ITEM_OWN_SITE)) state |= SV_SITE_ACCESS;
  return state;
}

}  // namespace

// The path handed on is that of the item itself, its own component included: a product c;w under
// p;w gets "/p;w/c;w".
std::unique_ptr<SvProductBinding> SvValue_FromProductItem(TreeItem* item) {
  if (item == nullptr) return nullptr;
  std::string path;
  ItemPath(item).GetPath(path);
  auto native = std::make_unique<SvNativeProduct>(item->GetText(SLOT_PRODUCT), item->GetText(SLOT_VERSION), path);
  native->SetItem(item);
  std::uint32_t state = 0;
  // A leaf stays 0, an item with children gets 1, and one with a product at some depth below gets
  // 3, which still contains the 1. A product p holding documents and a product c, and being a
  // working product, ends with 3 | 8 = 11.
  if (item->children() != nullptr) state = HasProductBelow(item->children()) != 0 ? 3 : 1;
  if (item->Has(ITEM_HASH_MARKED)) state |= SV_OVERRIDE;
  // Whether a product is working is decided by the item rule, not by testing ITEM_WORKING as the
  // document and version makers do.
  if (item_IsWorkingProduct(item) != 0) state |= SV_WORKING;
  native->state = state;
  return std::make_unique<SvProductBinding>(std::move(native));
}

std::unique_ptr<SvDocumentBinding> SvValue_FromDocumentItem(TreeItem* item) {
  if (item == nullptr) return nullptr;
  std::string path;
  // A document carries the path of the product that holds it, so the parent is asked. A document
  // without a parent keeps an empty path.
  if (item->parent() != nullptr) ItemPath(item->parent()).GetPath(path);
  auto native = std::make_unique<SvNativeDocument>(item->GetText(SLOT_PRODUCT), item->GetText(SLOT_VERSION),
                                                   item->GetText(SLOT_DOCUMENT), path);
  native->doc_version = item->GetText(SLOT_NUMBER);
  native->file_spec = item->GetText(SLOT_PATH);
  native->SetItem(item);
  native->state = item->Has(ITEM_WORKING) != 0 ? std::uint32_t{SV_WORKING} : 0u;
  return std::make_unique<SvDocumentBinding>(std::move(native));
}

std::unique_ptr<SvVersionBinding> SvValue_FromVersionItem(TreeItem* item) {
  if (item == nullptr) return nullptr;
  auto native = std::make_unique<SvNativeVersion>(item->GetText(SLOT_PRODUCT), item->GetText(SLOT_VERSION));
  // In the version tree the parent item is the version this one descends from; a root version
  // keeps the ancestor the constructor left.
  if (item->parent() != nullptr) native->ancestor = item->parent()->GetText(SLOT_VERSION);
  native->branch = item->GetText(SLOT_LINE);
  native->SetItem(item);
  native->state = VersionState(item, item);
  return std::make_unique<SvVersionBinding>(std::move(native));
}

std::unique_ptr<SvAliasBinding> SvValue_FromAliasItem(TreeItem* item) {
  if (item == nullptr) return nullptr;
  auto native =
      std::make_unique<SvNativeAlias>(item->GetText(SLOT_PRODUCT), item->GetText(SLOT_VERSION), item->GetName());
  native->SetItem(item);
  // The alias's own ITEM_OWN_SITE bit is not looked at; an alias without a parent therefore gets
  // no site access.
  native->state = VersionState(item, item->parent());
  return std::make_unique<SvAliasBinding>(std::move(native));
}

std::unique_ptr<SvDocVersBinding> SvValue_FromDocVersItem(TreeItem* item) {
  if (item == nullptr) return nullptr;
  auto native = std::make_unique<SvNativeDocVers>(item->GetText(SLOT_PRODUCT), item->GetText(SLOT_VERSION),
                                                  item->GetText(SLOT_DOCUMENT), item->GetText(SLOT_NUMBER));
  // When this comes out empty, SvDocVersBinding::GetFilespec asks the document for its file
  // instead.
  native->file_spec = item->GetFilePath();
  native->SetItem(item);
  native->state = item->Has(ITEM_WORKING) != 0 ? std::uint32_t{SV_WORKING} : 0u;
  return std::make_unique<SvDocVersBinding>(std::move(native));
}

void SvValue_GetDocumentParts(const SvBinding* value, std::string& product, std::string& version,
                              std::string& document, std::string& path) {
  // Clearing first means that a null value or one of another kind yields four empty strings and
  // nothing from an earlier call. A product leaves document empty for the same reason.
  product.clear();
  version.clear();
  document.clear();
  path.clear();
  if (auto* p = dynamic_cast<const SvProductBinding*>(value)) {
    product = p->GetProductName();
    version = p->GetVersionName();
    path = p->GetProductPath();
  } else if (auto* d = dynamic_cast<const SvDocumentBinding*>(value)) {
    product = d->GetProductName();
    version = d->GetVersionName();
    document = d->GetDocumentName();
    path = d->GetProductPath();
  }
}

// Each kind fills only its own parts. An alias gives just its alias name, although it also carries
// a version name, so callers can tell it from a version by which string is filled.
void SvValue_GetVersionParts(const SvBinding* value, std::string& version, std::string& alias,
                             std::string& doc_version) {
  version.clear();
  alias.clear();
  doc_version.clear();
  if (auto* v = dynamic_cast<const SvVersionBinding*>(value)) {
    version = v->GetVersionName();
  } else if (auto* a = dynamic_cast<const SvAliasBinding*>(value)) {
    alias = a->GetAliasName();
  } else if (auto* d = dynamic_cast<const SvDocVersBinding*>(value)) {
    version = d->GetVersionName();
    doc_version = d->GetDocVersName();
  }
}
