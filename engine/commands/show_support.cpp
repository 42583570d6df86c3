// The look-ups and listings that several show commands share.
#include "base/db/cil_cursor.h"
#include "base/db/cil_location.h"
#include "base/names/identity_text.h"
#include "engine/commands/show.h"
#include "engine/cil/product_checks.h"

// Finds versions and document versions for the show commands and prints the results of comparing
// two versions. The two look-ups set how the caller's cursor follows paths, then move it, and on
// success leave it on the match for the caller to read. The two printing helpers take product and
// versions from arguments 0 to 2 and print one chosen set.
int show_FindVersion(const char* context, CilCursor& cursor, std::string_view product,
                     std::string_view version, bool hierarchy, bool direct) {
  cursor.SetFollowPaths(hierarchy ? 1 : 0);
  const int found = cmd_FindProduct(context, product, cursor, direct);
  if (found != 0) return found;
  // An empty version falls back to this one; the named string keeps the text alive while the view
  // of it is in use.
  const std::string current(cursor.ProductEntry().ProductVersion());
  return cmd_FindVersion(context, version.empty() ? std::string_view(current) : version, cursor);
}

int show_FindDocumentVersion(const VersionSpec& spec, CilCursor& cursor) {
  cursor.SetFollowPaths(0);
  if (cmd_FindProduct("#", spec.product, cursor, true) != 0) return -1;
  while (cursor.NextVersion() == 0) {
    while (cursor.NextEntry() == 0) {
      const CilRecord& entry = cursor.Entry();
      if (entry.IsDocVersion() && cil_SameName(entry.DocName(), spec.path) &&
          cil_SameName(cursor.EntryVersion(), spec.id)) {
        // Returning from inside both loops keeps the cursor on this version and entry.
        return 0;
      }
    }
  }
  return -1;
}

int show_PrintComparison(const CommandArgs& args, const char* name, CompareSet set) {
  CompareSets sets;
  const int rc =
      cmd_CompareVersions(name, ArgumentOr(args, 0), ArgumentOr(args, 1), ArgumentOr(args, 2), sets, true);
  if (rc == 0) sets[set].Print();
  return rc;
}

int show_PrintDifference(const CommandArgs& args, const char* name, bool only_first) {
  TextSet changed, only1, changed_products, products_only1;
  const int rc = cmd_DiffVersions(name, ArgumentOr(args, 0), ArgumentOr(args, 1), ArgumentOr(args, 2),
                                  changed, only1, changed_products, products_only1);
  if (rc == 0) (only_first ? only1 : changed).Print();
  return rc;
}
