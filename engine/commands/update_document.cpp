// update document <identity>: the next document version on the work
// version's line, its working file a copy of the released one.
#include "base/text/message.h"
#include "engine/commands/document_change.h"
#include "engine/commands/life.h"
#include "engine/commands/life_handlers.h"
#include "engine/product_change.h"
#include "engine/store_dirs.h"

int cmd_UpdateDocument(std::string_view identity, const char* context) {
  const std::string typed(identity);
  VersionSpec spec;
  const auto change = life_BeginDocumentChange(context, identity, DocumentOpening::ReleasedDocument(), spec);
  if (!change) return -1;
  CilModel& model = change->Model();
  const std::string old_id = model.EntryVersionId();
  // The stored copy's transient lock, held until the cil names the working
  // copy: a change to the stored copy that the work version still shares
  // ("put attribute" on its attribute file) is either done before the copy
  // is taken, or finds the working copy named once it has the lock.
  std::string from;
  if (life_EntryPath(model, from) != 0 || change->Locks().LockFile(context, from, true) != 0) return -1;
  // The working file must be writable whatever the stored copy's mode.
  std::string to;
  if (model.CopyDocumentVersion() != 0 || life_EntryPath(model, to) != 0 ||
      cmd_FileAction(context, to, 0) != 0) {
    msg_ReportF(MSG_ERROR, "%s: could not copy file: %s", context, typed.c_str());
    return -1;
  }
  const int saved = change->SaveVersion();
  if (saved == 0) {
    life_CopyAttributesToVersion(context, spec.product, model.VersionLine(),
                                 {model.EntryName(), old_id},
                                 {model.EntryName(), model.EntryVersionId()});
  }
  const int released = change->End();
  return saved != 0 ? saved : released;
}

int cmd_UpdateDocumentHandler(const CommandArgs& args, const char* name) {
  return cmd_UpdateDocument(ArgumentOr(args, 0), name);
}
