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
  if (started != 0) return started;
  const std::string* text = GetArgument(args, 1);
  std::string identity;
  while ((text ? search.NextContaining(*text, identity) : search.Next(identity)) == 0) msg_Output(identity);
  return 0;
}
