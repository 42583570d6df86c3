// show fileversions <identity>: the document versions that the versions of
// the document's product hold of it, each once.
#include <unordered_set>

#include "base/db/cil_cursor.h"
#include "base/db/cil_files.h"
#include "base/db/cil_location.h"
#include "base/doc/doc_handle.h"
#include "base/doc/managed_source.h"
#include "base/text/message.h"
#include "engine/commands/show_handlers.h"
#include "engine/cil/product_checks.h"

int cmd_ShowFileVersionsHandler(const CommandArgs& args, const char* name) {
  const std::string identity = ArgumentOr(args, 0);
  const std::unique_ptr<DocHandle> document = doc_Open(identity);
  ManagedSource* managed = document ? document->source().AsManaged() : nullptr;
  if (!managed) {
    msg_ReportF(MSG_ERROR, "%s: illegal document identity: %s", name, identity);
    return -1;
  }
  // Every identity that opens is listed, whether or not it names one
  // document version: the listing is what a user asks for when it does not.
  const std::string product = managed->spec().product;
  const std::string document_name = managed->spec().path;
  CilCursor cursor;
  cursor.SetFollowPaths(0);
  const int found = cmd_FindProduct(name, product, cursor, true);
  if (found != 0) return found;
  std::unordered_set<std::string> listed;
  const unsigned long long damaged = cil_DamagedLists();
  while (cursor.NextNamedVersion() == 0) {
    while (cursor.NextEntry() == 0) {
      if (!cil_SameName(cursor.Entry().EntryName(), document_name)) continue;
      const std::string version = cursor.EntryVersion();
      if (listed.insert(cil_FoldName(version)).second) msg_Output(version);
    }
  }
  // A walk stopped by a damaged list (said already) has not looked at
  // every version: no answer of its own is true.
  if (cil_DamagedLists() != damaged) return -1;
  if (listed.empty()) {
    msg_ReportF(MSG_ERROR, "%s: unknown document: %s: no version of %s holds %s", name, identity,
                product, document_name);
    return -1;
  }
  return 0;
}
