// get document <identity> [<filename>]: the file to work on, printed as one
// result line. A document another user holds gives a read-only copy.
#include "base/doc/managed_source.h"
#include "base/sys/file_tests.h"
#include "base/text/message.h"
#include "engine/commands/life.h"
#include "engine/commands/life_handlers.h"

int cmd_GetDocumentHandler(const CommandArgs& args, const char* name) {
  const std::string identity = ArgumentOr(args, 0);
  const std::string file_name = ArgumentOr(args, 1);
  size_t start = identity.find_first_not_of(' ');
  if (start == std::string::npos || identity[start] != '(') {
    msg_ReportF(MSG_ERROR, "%s: Specify (product)document", name);
    return -1;
  }
  // A copy is never written under a name the system never makes.
  if (!file_name.empty() && life_RefuseTypedTarget(name, file_name)) return -1;
  ResolvedDocument doc;
  if (life_ResolveDocument(name, identity, doc) != 0) return -1;

  // A writable file handed over as itself is now locked for this user, and
  // stays locked until put document: a release of the version is refused
  // meanwhile, so the user is told at once rather than by that refusal.
  const bool writable = rafcc_NoWriteAccess(0, doc.path) == 0;
  std::string working;
  if (doc_WorkingFile(name, doc.path, doc.spec.path, file_name, true, false, working,
                      doc.spec.product, doc.version, doc.location) != 1) {
    return -1;
  }
  if (writable && working == doc.path) {
    msg_ReportF(MSG_WARNING, "%s: %s: locked for you until put document", name,
                doc.spec.path);
  }
  msg_Output(working);
  return 0;
}
