// The small services that the hierarchy and binding workers share.
#include <string>

#include "base/db/cil_cursor.h"
#include "base/db/cil_files.h"
#include "base/db/collectors.h"
#include "base/text/message.h"
#include "engine/cil/cil_model.h"
#include "engine/commands/hierarchy.h"
#include "engine/change/product_change.h"
#include "engine/cil/product_checks.h"

int hier_FindParent(const char* context, std::string_view product, std::string& parent) {
  parent.clear();
  CilCursor cursor;
  if (cmd_FindProduct(context, product, cursor, false) != 0) return -1;
  // The group path names the products through which the cursor reached the
  // product's list; the last of them lists it.
  const std::string& path = cursor.GroupPath();
  const size_t slash = path.rfind('/');
  parent = slash == std::string::npos ? path : path.substr(slash + 1);
  return 0;
}

bool hier_OverriddenInBase(std::string_view name) {
  CilModel base;
  if (base.Open("") != 0 || base.FirstVersion() != 0 || base.FirstEntry() != 0) return false;
  // An override entry stands beside nothing else of its name in the base,
  // but a hand-edited base may hold both: any flagged one counts.
  do {
    if (base.EntryKind() != ENTRY_DOCUMENT && cil_SameName(base.EntryName(), name) && base.IsFlagged()) {
      return true;
    }
  } while (base.NextEntry() == 0);
  return false;
}

bool hier_BindsAsReference(std::string_view product, std::string_view version) {
  bool has_products = false;
  if (cmd_VersionHasProducts(product, version, has_products) == 0) return true;
  return has_products;
}

CheckFlags hier_ProductItem(bool in_work) {
  CheckFlags flags;
  flags.item_is_product = true;
  flags.exact_name = true;
  flags.must_be_work = in_work;
  return flags;
}

int hier_LoadBase(ProductChange& change, const char* context) {
  if (change.Begin(std::nullopt) != 0) return -1;
  const unsigned long long unread = cil_DamagedLists();
  if (change.Load(std::nullopt) != 0) {
    // A damaged list has been named with its cause already.
    if (cil_DamagedLists() == unread) msg_ReportF(MSG_ERROR, "%s: error in cilbase.", context);
    return -1;
  }
  return 0;
}

int hier_ForEachReferrer(std::string_view parent, std::string_view parent_version,
                         const std::function<int(const std::string&, const std::string&)>& step) {
  ReferrerCollector referrers(parent, parent_version);
  CilSearch().SearchAll(referrers);
  for (const std::string& item : referrers.TakeResult()) {
    std::string product, version, kind;
    cil_SplitTriple(item, product, version, kind);
    if (product.empty()) version = "#default";
    const int rc = step(product, version);
    if (rc != 0) return rc;
  }
  return 0;
}

int hier_SetReferrerEntryKind(std::string_view referrer, std::string_view referrer_version,
                              std::string_view parent, const char* context,
                              const std::function<int(CilModel&)>& kind) {
  ProductChange change(context, referrer);
  const std::optional<std::string_view> version =
      referrer.empty() ? std::nullopt : std::optional<std::string_view>(referrer_version);
  if (change.Begin(version) != 0) return -1;
  if (change.Load(version, parent, "", hier_ProductItem(true)) != 0) return -1;
  CilModel& model = change.Model();
  const int wanted = kind(model);
  if (wanted < 0) return change.End();
  if (model.SetEntryKind(wanted == 1) != 0) return -1;
  const int saved = change.SaveVersion();
  const int released = change.End();
  return saved != 0 ? saved : released;
}
