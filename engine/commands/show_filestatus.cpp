// show filestatus <identity>: Release for a document version that has a
// stored copy, Update for one that is being worked on.
#include "base/db/cil_cursor.h"
#include "base/doc/doc_handle.h"
#include "base/doc/managed_source.h"
#include "base/names/identity_text.h"
#include "base/text/message.h"
#include "engine/commands/show.h"
#include "engine/commands/show_handlers.h"
#include "engine/attributes/identity_cause.h"

int cmd_ShowFileStatusHandler(const CommandArgs& args, const char* name) {
  const std::string identity = ArgumentOr(args, 0);
  const std::unique_ptr<DocHandle> document = doc_Open(identity);
  if (!document) {
    msg_ReportF(MSG_ERROR, "%s: illegal document identity: %s", name, identity);
    return -1;
  }
  ManagedSource* managed = document->source().AsManaged();
  if (!managed) {
    msg_ReportF(MSG_ERROR, "%s: illegal document identity: %s", name, identity);
    return -1;
  }
  if (const int resolved = managed->ResolveResult(); resolved != MANAGED_RESOLVED) {
    if (resolved == MANAGED_NO_DOCUMENT) cmd_ReportNoDocument(name, identity);
    return -1;
  }
  // The resolved identity names the document version even when the one
  // typed left its id to the version.
  std::string url;
  VersionSpec spec;
  if (document->GetUrl(url) != 0 || spec.Parse(url) != 0 || spec.product.empty() || spec.path.empty()) {
    msg_ReportF(MSG_ERROR, "%s: specify product name and document name", name);
    return -1;
  }
  CilCursor cursor;
  if (show_FindDocumentVersion(spec, cursor) == 0) {
    msg_Output(cursor.Entry().DocFileNumber().empty() ? "Update" : "Release");
    return 0;
  }
  msg_ReportF(MSG_ERROR, "%s: unknown document version: %s", name, identity);
  return -1;
}
