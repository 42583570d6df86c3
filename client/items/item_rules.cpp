/*
 * Decides from an item's kind, state bits and place in the tree whether an operation may be
 * offered, leaving lock and database questions for later in a chain of tests. The kind helpers
 * accept a missing item, but the state helpers dereference theirs, so a rule must test kind or
 * null before state. Rules for two items start with Pair for the same reason. Working and lock
 * answers come through item_IsWorkingProduct and item_QueryLock, which write to the item's cache
 * bits, so asking a rule can change the item.
 */
#include "client/items/item_rules.h"

#include <string>

#include "base/sys/sys_time.h"
#include "client/items/item_store.h"
#include "client/items/item_tree.h"
#include "client/model/store_questions.h"

namespace {

bool IsProduct(TreeItem* item) { return item != nullptr && item->IsKind(KIND_ANY_PRODUCT) != 0; }
bool IsDocument(TreeItem* item) { return item != nullptr && item->IsKind(KIND_DOCUMENT) != 0; }
bool IsVersion(TreeItem* item) { return item != nullptr && item->IsKind(KIND_VERSION) != 0; }
bool IsDocVers(TreeItem* item) { return item != nullptr && item->IsKind(KIND_DOCVERS) != 0; }

bool Hash(TreeItem* item) { return item->Has(ITEM_HASH_MARKED) != 0; }
// Reads the bit as it stands. On a product it is set once item_IsWorkingProduct has found a
// working version, so product rules go through WorkingProduct instead.
bool Working(TreeItem* item) { return item->Has(ITEM_WORKING) != 0; }
bool Flag1(TreeItem* item) { return item->Has(ITEM_RECORD_FLAG1) != 0; }
bool Flag2(TreeItem* item) { return item->Has(ITEM_RECORD_FLAG2) != 0; }
bool OwnSite(TreeItem* item) { return item->Has(ITEM_OWN_SITE) != 0; }
bool Exists(TreeItem* item) { return item->ExistsOnDisk() != 0; }
bool WorkingProduct(TreeItem* item) { return item_IsWorkingProduct(item) != 0; }
bool ParentIsWorkingProduct(TreeItem* item) { return item->parent() != nullptr && WorkingProduct(item->parent()); }

// The product part of the item's name names a product of the top list.
bool PresentAtTop(TreeItem* item) {
  // Climb to the top level, then go back to its first sibling, so that the search starts at the
  // head of the top list.
  TreeItem* top = item_TopAncestor(item);
  while (top->previous() != nullptr) top = top->previous();
  return itemtree_FindSiblingByName(top, item->GetText(SLOT_PRODUCT)) != nullptr;
}

// No document of that name in the product's version (a failed look-up
// establishes nothing, so it is not free).
bool NameIsFree(std::string_view product, std::string_view version, std::string_view document) {
  return model_Questions().NameIsFree(product, version, document) != 0;
}

// Asks the model by name each time; the item's cached lock bits play no part.
bool UnlockedInDatabase(TreeItem* item) {
  return model_Questions().DocumentUnlocked(item->TextOf(SLOT_PRODUCT), item->TextOf(SLOT_VERSION),
                                            item->TextOf(SLOT_DOCUMENT)) != 0;
}

bool LockedByAnother(TreeItem* item) { return item_LockedByAnother(item) != 0; }

bool Pair(TreeItem* a, TreeItem* b) { return a != nullptr && b != nullptr && a != b; }

}  // namespace

int item_IsValidWorkingProduct(TreeItem* item) {
  return IsProduct(item) && Exists(item) && WorkingProduct(item) ? 1 : 0;
}

int item_LockedByMe(TreeItem* item) {
  // item_QueryLock writes this owner text, so callers ask it first.
  return item != nullptr && item->GetText(SLOT_LOCK_OWNER) == sys_UserId() ? 1 : 0;
}

int item_LockedByAnother(TreeItem* item) {
  // The query runs before the comparison because it fills in the owner. A document locked by this
  // account gives 1 and then fails on item_LockedByMe, so the answer is 0.
  return item != nullptr && item_QueryLock(item) != 0 && item_LockedByMe(item) == 0 ? 1 : 0;
}

int item_UnIntroduceOK(TreeItem* item) { return IsProduct(item) && !Hash(item) && item->parent() == nullptr; }

int item_UnAssignOK(TreeItem* item) {
  // Apart from the kind, the parent's state decides; the item's own mark and presence on disk are
  // not looked at.
  return IsProduct(item) && item->parent() != nullptr && !Hash(item->parent()) && WorkingProduct(item->parent());
}

int item_OverrideOK(TreeItem* item) {
  // The walk over the top list comes last, after the cheaper tests.
  return IsProduct(item) && Exists(item) && !Hash(item) && item->parent() != nullptr && !PresentAtTop(item);
}

int item_UnOverrideOK(TreeItem* item) { return IsProduct(item) && Exists(item) && Hash(item); }

int item_DeleteProductOK(TreeItem* item, int flag) {
  if (!IsProduct(item) || !Exists(item)) return 0;
  // A top product has no parent to satisfy; a nested one needs a working parent.
  if (item->parent() != nullptr && !WorkingProduct(item->parent())) return 0;
  if (flag != 0) return 1;
  return model_Questions().ProductWithoutNamedVersion(item->TextOf(SLOT_PRODUCT));
}

int item_CleanOK(TreeItem* item) { return IsProduct(item) && Exists(item); }

int item_AssignToTopOK(TreeItem* item) { return IsProduct(item) && !Hash(item) && item_IsValidWorkingProduct(item); }

int item_CreateDocOK(TreeItem* item) { return item_IsValidWorkingProduct(item); }

int item_DNDExternalDropOK(TreeItem* item) { return item_IsValidWorkingProduct(item); }

int item_CanExpand(TreeItem* item) { return IsProduct(item) && Exists(item) && item->children() == nullptr; }

int item_CanCollapse(TreeItem* item) {
  // A leaf counts too if it has a parent: a document without children under a product answers 1.
  return item != nullptr && (item->children() != nullptr || item->parent() != nullptr);
}

int item_UpdateDocOK(TreeItem* item) { return IsDocument(item) && !Working(item) && ParentIsWorkingProduct(item); }

int item_ReleaseDocOK(TreeItem* item) { return IsDocument(item) && Working(item) && !LockedByAnother(item); }

int item_UnUpdateOK(TreeItem* item) { return IsDocument(item) && Working(item) && !LockedByAnother(item); }

int item_DeleteDocOK(TreeItem* item) {
  // The document need not be working itself. For one that is not, item_QueryLock answers 0, so it
  // counts as not locked by another.
  return IsDocument(item) && !LockedByAnother(item) && ParentIsWorkingProduct(item);
}

int item_CopyToMeOK(TreeItem* item) {
  // A working document passes without its parent being asked.
  return IsDocument(item) && !LockedByAnother(item) && (Working(item) || ParentIsWorkingProduct(item));
}

// Working must be tested here, because item_QueryLock answers 0 both for an unlocked document and
// for one that is not working.
int item_LockOK(TreeItem* item) { return IsDocument(item) && Working(item) && item_QueryLock(item) == 0; }

// No separate working test is needed: a nonzero lock answer already implies the working bit.
int item_UnLockOK(TreeItem* item) { return IsDocument(item) && item_QueryLock(item) != 0 && item_LockedByMe(item); }

int item_OpenOK(TreeItem* item) { return IsDocument(item); }

int item_IsDocument(TreeItem* item) { return IsDocument(item); }

int item_SetVersionOK(TreeItem* item) {
  if (item == nullptr || IsDocVers(item) || item->Has(ITEM_CURRENT)) return 0;
  // An alias directly under the current version is refused as that version itself is.
  if (item->IsKind(KIND_ALIAS) && item->parent() != nullptr && item->parent()->Has(ITEM_CURRENT)) return 0;
  return !Flag2(item);
}

int item_UpdateVersionOK(TreeItem* item) {
  if (!IsVersion(item) || Flag2(item) || Working(item) || !OwnSite(item)) return 0;
  // The cast relies on the IsVersion test above, so that test must stay ahead of it.
  return static_cast<VersionItem*>(item)->HasLineSuccessor() == 0;
}

int item_ReleaseVersionOK(TreeItem* item) {
  // Either bit, working or flag 1, is enough on the version, but flag 1 on its parent blocks the
  // release. A version without a parent passes that last test.
  return IsVersion(item) && !Flag2(item) && (Working(item) || Flag1(item)) && OwnSite(item) &&
         (item->parent() == nullptr || !Flag1(item->parent()));
}

int item_BranchOK(TreeItem* item) {
  // Requires both bits clear where item_ReleaseVersionOK wants at least one set, so no version
  // passes both rules.
  return IsVersion(item) && !Flag2(item) && !Working(item) && !Flag1(item) && OwnSite(item);
}

int item_DiffOK(TreeItem* item) { return IsVersion(item) && !Flag2(item); }

int item_CopyVersionOK(TreeItem* item) { return IsVersion(item) && !Flag2(item) && !Working(item) && !Flag1(item); }

int item_DeleteVersionOK(TreeItem* item) { return IsVersion(item) && OwnSite(item); }

int item_DropFileOnDocVersOK(TreeItem* item) {
  if (!IsDocVers(item)) return 0;
  // The working bit may sit on the document version or on its parent; one of them is enough.
  if (!Working(item) && (item->parent() == nullptr || !Working(item->parent()))) return 0;
  return UnlockedInDatabase(item);
}

int item_AssignOK(TreeItem* top, TreeItem* product) {
  if (!Pair(top, product) || !IsProduct(top) || !IsProduct(product)) return 0;
  // The working requirement falls on the product being assigned, not on the top one. A product
  // already directly under that top is refused.
  return Exists(top) && Exists(product) && !Hash(top) && !Hash(product) && top->parent() == nullptr &&
         product->parent() != top && item_IsValidWorkingProduct(product);
}

int item_BindOK(TreeItem* first, TreeItem* second) {
  if (!Pair(first, second) || !IsProduct(first) || !IsProduct(second)) return 0;
  // Neither may already be the other's direct parent; deeper ancestry is not checked. Only the
  // first has to be working.
  return Exists(first) && Exists(second) && !Hash(first) && !Hash(second) && first->parent() != second &&
         second->parent() != first && item_IsValidWorkingProduct(first);
}

int item_UnBindOK(TreeItem* first, TreeItem* second) {
  if (!Pair(first, second) || !IsProduct(first) || !IsProduct(second)) return 0;
  // The second must be a direct child of the first, but need not exist on disk.
  return Exists(first) && !Hash(first) && !Hash(second) && second->parent() == first &&
         item_IsValidWorkingProduct(first);
}

int item_DNDCreateDocOK(TreeItem* document, TreeItem* target) {
  if (!Pair(document, target) || !IsDocument(document) || !IsProduct(target)) return 0;
  // A drop on the document's own parent is refused before the name look-up, which goes last
  // because it asks the model.
  return Exists(target) && document->parent() != target && item_IsValidWorkingProduct(target) &&
         NameIsFree(target->GetText(SLOT_PRODUCT), target->GetText(SLOT_VERSION), document->GetText(SLOT_DOCUMENT));
}

int item_DNDCopyToMeOK(TreeItem* document, TreeItem* target) {
  if (!Pair(document, target) || !IsDocument(document)) return 0;
  // The target's kind and locks are checked by item_CopyToMeOK; the dragged item only has to be a
  // document.
  return item_CopyToMeOK(target);
}

int item_DNDCreateDocVersOK(TreeItem* docvers, TreeItem* target) {
  if (!Pair(docvers, target) || !IsDocVers(docvers) || !IsVersion(target)) return 0;
  return Working(target) &&
         NameIsFree(target->GetText(SLOT_PRODUCT), target->GetText(SLOT_VERSION), docvers->GetText(SLOT_DOCUMENT));
}

int item_DNDCopyDocVersOK(TreeItem* docvers, TreeItem* target) {
  if (!Pair(docvers, target) || !IsDocVers(docvers)) return 0;
  return item_DropFileOnDocVersOK(target);
}

int item_BringoverOK(TreeItem* source, TreeItem* target) {
  if (!Pair(source, target) || !IsVersion(source) || !IsVersion(target)) return 0;
  // The source must have both the working bit and flag 1 clear, while the target needs one of
  // them. The own-site bit is asked of the target alone.
  return !Flag2(source) && !Flag2(target) && !Working(source) && !Flag1(source) && (Working(target) || Flag1(target)) &&
         OwnSite(target);
}

int item_MergeOK(TreeItem* source, TreeItem* target) { return item_BringoverOK(source, target); }
