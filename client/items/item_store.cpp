/*
 * Gathers names and labels with database cursors and answers questions about single items from
 * version bindings and lock files. The look-ups run under a SilenceScope, so a failure shows only
 * as an empty or 0 answer. Cached questions use two bits: one in the item's cache says it was
 * asked, one in its state holds the answer. Parents must be marked with labels before their
 * children, whose flags depend on the parent's.
 */
#include "client/items/item_store.h"

#include <set>

#include "base/db/cil_cursor.h"
#include "base/db/lock.h"
#include "base/db/path_prefix.h"
#include "base/doc/doc_handle.h"
#include "base/text/silence_scope.h"
#include "client/items/item_paths.h"
#include "client/items/item_tree.h"
#include "engine/cil/product_checks.h"
#include "objects/model/kv_version.h"

void itemtree_NewDocumentName(std::string_view product, std::string_view version, std::string_view base,
                              std::string& out) {
  // Cleared first, so that each early return leaves the empty answer.
  out.clear();
  SilenceScope quiet(SilenceScope::What::kReportsAndLines);
  CilCursor cursor;
  cursor.SetFollowPaths(0);
  if (cmd_FindProduct("#", product, cursor, false) != 0) return;
  // Without a version given, the one in the product's entry is used.
  const std::string wanted =
      version.empty() ? std::string(cursor.ProductEntry().ProductVersion()) : std::string(version);
  if (cmd_FindVersion("#", wanted, cursor) != 0) return;
  std::set<std::string> taken;
  while (cursor.NextEntry() == 0) {
    if (cursor.Entry().IsDocVersion()) taken.emplace(cursor.Entry().EntryName());
  }
  // Names compare byte for byte. A name ending in "." has no extension and
  // is stored without that dot, so "dnd1." is taken when "dnd1" is.
  for (long n = 1;; ++n) {
    // With base "dnd" and "dnd1" taken, "dnd1." fails on its stored form and "dnd2." is chosen.
    // The loop ends because the taken names are finite.
    const std::string candidate =
        base.empty() ? "noname" + std::to_string(n) + ".doc" : std::string(base) + std::to_string(n) + ".";
    const std::string stored = candidate.back() == '.' ? candidate.substr(0, candidate.size() - 1) : candidate;
    if (taken.count(candidate) == 0 && taken.count(stored) == 0) {
      out = "(" + std::string(product) + ")" + candidate;
      return;
    }
  }
}

void itemtree_ReadProductLabels(std::vector<std::string>& labels) {
  labels.clear();
  SilenceScope quiet(SilenceScope::What::kReportsAndLines);
  CilCursor cursor;
  cursor.SetFollowPaths(0);
  while (cursor.NextBaseRecord() == 0) {
    const CilRecord& record = cursor.Entry();
    if (record.IsValue()) labels.push_back(std::string(record.ValueName()) + " " + std::string(record.Value()));
  }
}

void itemtree_MarkProductLabel(const std::vector<std::string>& labels, TreeItem* item, TreeItem* parent) {
  if (item == nullptr) return;
  // Below such a parent the flag is passed on and the labels are not consulted.
  if (parent != nullptr && parent->TestDisplay(DISPLAY_DROP_TARGET)) {
    item->SetDisplay(DISPLAY_DROP_TARGET);
    return;
  }
  std::string own;
  ItemPath::GetProductPath(item, own);
  for (const std::string& text : labels) {
    // Split at the first blank, so the path may contain blanks itself. A text without one is all
    // label, with an empty path.
    const std::size_t blank = text.find(' ');
    const std::string_view label = std::string_view(text).substr(0, blank);
    const std::string_view path =
        blank == std::string::npos ? std::string_view() : std::string_view(text).substr(blank + 1);
    int contained = 0;
    int equal = 0;
    if (path_PrefixMatch(path, own, contained, equal)) {
      if (equal) item->SetDisplay(DISPLAY_OWN_PATH);
      if (contained) {
        item->SetLabel(label);
        item->SetDisplay(DISPLAY_LABELLED);
        // An earlier label in this loop may have set the flag; the match overrides it and ends the
        // search.
        item->ClearDisplay(DISPLAY_DROP_TARGET);
        return;
      }
    } else if (parent != nullptr && parent->TestDisplay(DISPLAY_LABELLED) &&
               !parent->TestDisplay(DISPLAY_OWN_PATH)) {
      item->SetDisplay(DISPLAY_DROP_TARGET);
    }
  }
}

int item_IsWorkingProduct(TreeItem* item) {
  if (item == nullptr) return 0;
  if ((item->cache & ITEM_CACHE_WORKING) != 0) return item->Has(ITEM_WORKING);
  // Marked as asked before the look-up, so a failed one is also remembered as not working.
  item->cache |= ITEM_CACHE_WORKING;
  SilenceScope quiet(SilenceScope::What::kReportsAndLines);
  KVVersionBinding version(item->GetText(SLOT_PRODUCT), item->GetText(SLOT_VERSION), nullptr);
  // Starts at 1, so a look-up that leaves it untouched cannot pass for a working version.
  int flag = 1;
  if (version.Version()->IsWorking(flag) == 1 && flag == 0) {
    item->state |= ITEM_WORKING;
    return 1;
  }
  return 0;
}

int item_QueryLock(TreeItem* item) {
  // Returns without setting the cache bit, so the lock is still queried if the item becomes
  // working later.
  if (item == nullptr || !item->Has(ITEM_WORKING)) return 0;
  if ((item->cache & ITEM_CACHE_LOCK) != 0) return item->Has(ITEM_LOCKED);
  item->state &= ~ITEM_LOCKED;
  SilenceScope quiet(SilenceScope::What::kReportsAndLines);
  std::string owner;
  if (lock_Query(item->GetFilePath(), 'D', &owner) == 1) {
    item->state |= ITEM_LOCKED;
    // item_LockedByMe compares this text with the current account.
    item->SetText(SLOT_LOCK_OWNER, owner);
  }
  item->cache |= ITEM_CACHE_LOCK;
  return item->Has(ITEM_LOCKED);
}

std::unique_ptr<DocHandle> item_OpenDocument(const TreeItem* item) {
  if (item == nullptr || !item->IsKind(KIND_DOCUMENT)) return nullptr;
  std::string identity;
  item_DocumentIdentity(item, identity);
  SilenceScope quiet(SilenceScope::What::kReportsAndLines);
  std::unique_ptr<DocHandle> document = doc_Open(identity);
  // A handle to a document that is not present is released here; otherwise the caller owns it.
  if (document == nullptr || document->Exists() != 1) return nullptr;
  return document;
}
