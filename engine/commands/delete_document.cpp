// delete document <identity>: removes a document version from a work version
// (or from the record of single releases).
#include "base/db/lock.h"
#include "base/text/message.h"
#include "engine/commands/document_change.h"
#include "engine/commands/life.h"
#include "engine/commands/life_handlers.h"
#include "engine/change/product_change.h"

namespace {

// A deleted document keeps no lasting lock of the user who deleted it: its
// lock list would outlive it and meet the next document of that name. The
// command's transient lock on the file is still held, so nobody can lock
// the file in between; another user's lasting lock refused the delete.
int DropOwnLasting(const char* name, const std::string& path) {
  while (lock_Query(path, 'D') == 1) {
    std::string state;
    if (lock_Unlock(path, 'D', &state) != 0) {
      msg_ReportF(MSG_ERROR, "%s: %s: can not unlock: %s", name, path, state);
      return -1;
    }
  }
  return 0;
}

}  // namespace

int cmd_DeleteDocumentHandler(const CommandArgs& args, const char* name) {
  const std::string identity = ArgumentOr(args, 0);
  VersionSpec spec;
  DocumentOpening how;
  // The document is looked up here: a single release has no line to check.
  how.whole_version = true;
  const auto change = life_BeginDocumentChange(name, identity, how, spec);
  if (!change) return -1;
  CilModel& model = change->Model();
  const bool no_line = model.VersionLine().empty();
  if (!model.IsWorkVersion() && !no_line) {
    msg_ReportF(MSG_ERROR, "%s: version is not a work version: (%s;%s)", name,
                spec.product, model.VersionName());
    return -1;
  }
  const int found = model.FindEntry(spec.path, spec.id, no_line);
  if (found == -1) {
    msg_ReportF(MSG_ERROR, "%s: unknown document: %s", name, identity);
    return -1;
  }
  if (found == -2) {
    msg_ReportF(MSG_ERROR, "%s: Document identity is not unique: %s", name, identity);
    return -1;
  }
  const std::string doc = model.EntryName();
  const std::string id = model.EntryVersionId();
  const bool worked_on = model.EntryFileNumber() <= 0;
  const std::string line = model.VersionLine();
  std::string path;
  if (worked_on) {
    if (life_EntryPath(model, path) != 0) return -1;
    if (change->Locks().LockFile(name, path, true, spec.product, model.VersionName(),
                                model.ProductLocation()) != 0) {
      return -1;
    }
  }
  model.RemoveEntry();
  int rc = 0;
  if (no_line) {
    if (model.EntryCount() == 0) model.RemoveVersion();
    rc = change->LockMore(spec.product, std::nullopt);
    if (rc == 0) rc = change->SaveMain();
  } else {
    rc = change->SaveVersion();
  }
  if (rc == 0) {
    bool still_held = false;
    for (const CilModel::Version& other : model.Versions()) {
      if (life_VersionHolds(other, doc, id)) still_held = true;
    }
    if (worked_on) {
      life_ForgetWorkingAttributes(name, spec.product, change->Place(), line, doc, id);
      rc = DropOwnLasting(name, path);
    } else if (!still_held) {
      life_ForgetStoredAttributes(name, spec.product, change->Place(), {{doc, id}});
    }
  }
  const int released = change->End();
  return rc != 0 ? rc : released;
}
