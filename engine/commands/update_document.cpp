// update document <identity>: the next document version on the work
// version's line, its working file a copy of the released one.
#include "base/text/cstr.h"
#include "base/text/message.h"
#include "engine/commands/document_change.h"
#include "engine/commands/life.h"
#include "engine/commands/life_handlers.h"
#include "engine/change/product_change.h"
#include "engine/store/store_dirs.h"

namespace {

bool IsAttributeFile(std::string_view name) {
  return name.size() >= 4 && cstr_CompareNoCase(name.substr(name.size() - 4), ".oaf") == 0;
}

}  // namespace

int cmd_UpdateDocument(std::string_view identity, const char* context) {
  const std::string typed(identity);
  VersionSpec spec;
  const auto change = life_BeginDocumentChange(context, identity, DocumentOpening::ReleasedDocument(), spec);
  if (!change) return -1;
  CilModel& model = change->Model();
  const std::string old_id = model.EntryVersionId();
  // An attribute file's stored copy is changed in place while the work
  // version shares it ("put attribute"): its transient lock is held until
  // the cil names the working copy, so that such a change is either done
  // before the copy is taken, or finds the working copy named once it has
  // the lock. Other documents' stored copies are never written.
  std::string from;
  if (life_EntryPath(model, from) != 0) return -1;
  if (IsAttributeFile(model.EntryName()) && change->Locks().LockFile(context, from, true) != 0) return -1;
  // The working file must be writable whatever the stored copy's mode. It
  // goes again when the work version cannot be written to name it.
  std::string to;
  NewStoreFiles made(change->Place(), context);
  std::string kept;
  const bool copied = model.CopyDocumentVersion(&kept) == 0 && life_EntryPath(model, to) == 0;
  if (copied) made.Add(to);
  if (!kept.empty())
    msg_ReportF(MSG_WARNING, "%s: a working file was there already: kept as %s", context, kept);
  if (!copied || cmd_FileAction(context, to, FILE_ACTION_WRITABLE) != 0) {
    msg_ReportF(MSG_ERROR, "%s: could not copy file: %s", context, typed);
    return -1;
  }
  const int saved = change->SaveVersion();
  if (saved == 0) {
    made.Keep();
    life_CopyAttributesToVersion(context, spec.product, change->Place(), model.VersionLine(),
                                 {model.EntryName(), old_id},
                                 {model.EntryName(), model.EntryVersionId()});
  }
  const int released = change->End();
  return saved != 0 ? saved : released;
}

int cmd_UpdateDocumentHandler(const CommandArgs& args, const char* name) {
  return cmd_UpdateDocument(ArgumentOr(args, 0), name);
}
