// show identity <identity pattern> [<search text>]: the document versions
// whose identities match the pattern, with a search text only those whose
// file holds it.
#include "base/db/cil_cursor.h"
#include "base/db/cil_files.h"
#include "base/db/identity_search.h"
#include "base/names/identity_text.h"
#include "base/text/message.h"
#include "engine/commands/show_handlers.h"
#include "engine/cil/product_checks.h"

namespace {

// A version named without a wildcard that the product does not have: an
// empty listing would read as a version without documents.
bool NamesMissingVersion(const char* context, std::string_view pattern) {
  VersionSpec spec;
  if (spec.Parse(pattern) != 0 || spec.product.empty() || spec.version.empty() ||
      spec.product.find_first_of("*?") != std::string::npos ||
      spec.version.find_first_of("*?") != std::string::npos) {
    return false;
  }
  CilCursor cursor;
  cursor.SetFollowPaths(0);
  if (cmd_FindProduct("#", spec.product, cursor, false) != 0) return false;
  return cmd_FindVersion(context, spec.version, cursor) != 0;
}

}  // namespace

int cmd_ShowIdentityHandler(const CommandArgs& args, const char* name) {
  // A command runs to its end; nothing cancels it.
  IdentitySearch search([] { return false; });
  const unsigned long long damaged = cil_DamagedLists();
  const int started = search.Start(name, ArgumentOr(args, 0));
  if (started != 0) {
    // The search's look-up is silent (a query over many products expects
    // misses); one product named here and not found is the user's error,
    // unless a list the look-up could not read has been reported.
    if (search.ProductMissing() && cil_DamagedLists() == damaged) msg_ReportF(MSG_ERROR, "%s: unknown product: %s", name, search.Product());
    return started;
  }
  if (NamesMissingVersion(name, ArgumentOr(args, 0))) return -1;
  const std::string* text = GetArgument(args, 1);
  std::string identity;
  while ((text ? search.NextContaining(*text, identity) : search.Next(identity)) == 0) msg_Output(identity);
  return search.ReadFailed() ? -1 : 0;
}
