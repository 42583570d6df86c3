// baptize document <identity> <default-identity>: prints the identity a name
// stands for, its missing parts taken from the default identity.
#include "base/text/message.h"
#include "engine/commands/life.h"
#include "engine/commands/life_handlers.h"

namespace {

bool IsIdentity(std::string_view text) {
  const size_t start = text.find_first_not_of(' ');
  return start != std::string_view::npos && text[start] == '(';
}

}  // namespace

int cmd_BaptizeDocumentHandler(const CommandArgs& args, const char* name) {
  const std::string text = ArgumentOr(args, 0);
  const std::string fallback = ArgumentOr(args, 1);
  VersionSpec given;
  if (IsIdentity(text)) {
    if (given.Parse(text) != 0) return -1;
  } else {
    given.path = text;
  }
  VersionSpec defaults;
  if (IsIdentity(fallback) && defaults.Parse(fallback) != 0) return -1;
  if (given.product.empty()) given.product = defaults.product;
  if (given.version.empty()) given.version = defaults.version;
  if (given.path.empty()) given.path = defaults.path;
  if (given.id.empty() && given.path == defaults.path) given.id = defaults.id;
  if (given.product.empty()) {
    // Not a managed document: the name is a file.
    ResolvedDocument file;
    if (life_ResolveDocument(name, text, file) != 0) return -1;
    msg_Output(file.path);
    return 0;
  }
  // The id of the version's document, when the version holds it.
  ResolvedDocument doc;
  if (life_ResolveDocument(name, given.Format(), doc, true) == 0) given = doc.spec;
  msg_Output(given.Format());
  return 0;
}
