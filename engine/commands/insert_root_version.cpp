// The version "Root" on line "w" from which every line of a product descends;
// added on demand for products that have none.
#include "base/db/cil_record.h"
#include "engine/commands/life.h"
#include "engine/change/product_change.h"

// Gives a product a common ancestor in two passes over the loaded model. The first gathers the
// names of versions that have a line and stops, changing nothing, if Root is among them; the
// second re-parents the loose ones before Root is appended. cmd_InsertRootVersion loads the
// product and saves only when `changed` is set.
int cmd_AdoptRootVersion(CilModel& model, bool& changed) {
  changed = false;
  std::vector<std::string> names;
  bool any_line = false;
  if (model.FirstVersion() == 0) {
    do {
      if (model.VersionLine().empty()) continue;
      any_line = true;
      if (cil_SameName(model.VersionName(), "Root")) return 0;
      names.push_back(model.VersionName());
    } while (model.NextVersion() == 0);
  }
  bool adopted = false;
  if (model.FirstVersion() == 0) {
    do {
      if (model.VersionLine().empty()) continue;
      const std::string ancestor = model.VersionAncestor();
      bool known = false;
      for (const std::string& other : names) known = known || cil_SameName(other, ancestor);
      // With 1.0 (no ancestor), 2.0 (from 1.0) and 3.0 (from an absent 0.9), 1.0 and 3.0 move
      // under Root and 2.0 stays.
      if (ancestor.empty() || !known) {
        if (model.SetAncestor("Root") != 0) return -1;
        adopted = true;
      }
    } while (model.NextVersion() == 0);
  }
  // Versions that name each other as ancestors leave nothing to adopt; a product without lines
  // still gets Root.
  if (any_line && !adopted) return 0;
  changed = true;
  return model.AppendVersion("w", "", "Root");
}

int cmd_InsertRootVersion(std::string_view product, const char* context) {
  ProductChange change(context, product);
  if (change.Begin(std::nullopt) != 0) return -1;
  if (change.Load(std::nullopt) != 0) return -1;
  bool changed = false;
  if (cmd_AdoptRootVersion(change.Model(), changed) != 0) return -1;
  if (!changed) return change.End();
  const int saved = change.SaveMain();
  // Runs even after a failed save, whose error wins.
  const int released = change.End();
  return saved != 0 ? saved : released;
}
