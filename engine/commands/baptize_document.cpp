// baptize document <identity> <default-identity>: prints the identity a name
// stands for, its missing parts taken from the default identity.
#include "base/doc/doc_handle.h"
#include "base/text/message.h"
#include "engine/commands/life_handlers.h"

int cmd_BaptizeDocumentHandler(const CommandArgs& args, const char*) {
  const std::unique_ptr<DocHandle> handle = doc_Open(ArgumentOr(args, 0), ArgumentOr(args, 1));
  if (!handle) return -1;
  std::string url;
  if (handle->GetUrl(url) != 0) return -1;
  msg_Output(url);
  return 0;
}
