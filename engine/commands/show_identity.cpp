// show identity <identity pattern> [<search text>]: the document versions
// whose identities match the pattern, with a search text only those whose
// file holds it.
#include "base/db/identity_search.h"
#include "base/text/message.h"
#include "engine/commands/show_handlers.h"

int cmd_ShowIdentityHandler(const CommandArgs& args, const char* name) {
  // A command runs to its end; nothing cancels it.
  IdentitySearch search([] { return false; });
  const int started = search.Start(name, ArgumentOr(args, 0));
  if (started != 0) {
    // The search's look-up is silent (a query over many products expects
    // misses); one product named here and not found is the user's error.
    if (search.ProductMissing()) msg_ReportF(MSG_ERROR, "%s: unknown product: %s", name, search.Product().c_str());
    return started;
  }
  const std::string* text = GetArgument(args, 1);
  std::string identity;
  while ((text ? search.NextContaining(*text, identity) : search.Next(identity)) == 0) msg_Output(identity);
  return 0;
}
