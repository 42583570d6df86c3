// release document <identity>: one document of a work version goes into the
// product store on its own, recorded in the product's single releases (or in
// the line's prerelease).
#include "base/text/message.h"
#include "engine/commands/document_change.h"
#include "engine/commands/life.h"
#include "engine/commands/life_handlers.h"
#include "engine/change/product_change.h"
#include "engine/store/store_dirs.h"

// Moves a changed document out of the work folder into the store as a numbered, read-only file.
// Giving the entry its file number changes the path life_EntryPath builds, so the working path is
// read before that and the stored path after. The entry line then goes into the version that
// records the release and the file is copied. SaveVersion runs before SaveMain, and only when both
// succeed do the attributes move and the working file go.
int cmd_ReleaseDocumentHandler(const CommandArgs& args, const char* name) {
  const std::string identity = ArgumentOr(args, 0);
  VersionSpec spec;
  DocumentOpening how = DocumentOpening::UpdatedDocument();
  how.lock_main = true;
  const auto change = life_BeginDocumentChange(name, identity, how, spec);
  if (!change) return -1;
  CilModel& model = change->Model();
  std::string working;
  if (life_EntryPath(model, working) != 0) return -1;
  const std::string old_id = model.EntryVersionId();
  const int number = model.AllocateFileNumber(model.EntryName());
  if (number <= 0) {
    msg_ReportF(MSG_ERROR, "%s: could not allocate new file number", name);
    return -1;
  }
  if (model.SetFileNumber(number) != 0) return -1;
  if (change->Locks().LockFile(name, working, true, spec.product, model.VersionName(),
                              model.ProductLocation()) != 0) {
    return -1;
  }
  // Kept as text because the searches below move the model to other versions: work_text leads back
  // to the work version before saving, and entry_line is what the recording version receives.
  const std::string work_text = model.VersionText();
  const std::string work_line = model.VersionLine();
  const std::string doc = model.EntryName();
  const std::string entry_line = model.EntryText();
  const std::string new_id = model.EntryIdentity();
  std::string stored;
  if (life_EntryPath(model, stored) != 0) return -1;

  const std::string ancestor = model.VersionAncestor();
  if (!ancestor.empty() && model.FindVersion(ancestor) == 0 && model.IsPrerelease()) {
    const std::string own = model.VersionText();
    bool more = model.FirstEntry() == 0;
    while (more) {
      if (model.EntryKind() == ENTRY_DOCUMENT && model.EntryName() == doc) {
        if (model.IsReleasedEntry()) {
          msg_ReportF(MSG_ERROR, "%s: document is already released once", name);
          return -1;
        }
        // Removal leaves the model on the entry that followed, if there is one, so the loop asks
        // HasEntry instead of stepping, which would pass over that entry.
        model.RemoveEntry();
        more = model.HasEntry();
        continue;
      }
      more = model.NextEntry() == 0;
    }
    // The mark is what IsReleasedEntry looks for above, so a second release of the document into
    // this prerelease is refused.
    if (model.AppendLine(entry_line) != 0 || model.SetEntryMark("1") != 0) return -1;
  } else {
    if (life_FindNoLineVersion(model) != 0) {
      if (model.AddVersion("", "", "", true, false) != 0) return -1;
    }
    if (model.AppendLine(entry_line) != 0) return -1;
  }

  NewStoreFiles made(change->Place(), name);
  {
    ProductDirectory store(change->Place(), name);
    if (store.LiftProtection() != 0) return -1;
    StoreFile target(stored, name);
    if (target.Delete() != 0) return -1;
    // Noted before the copy starts, so that one broken off halfway is also taken away if Keep is
    // never reached.
    made.Add(stored);
    if (life_CopyWithIdentity(working, stored, new_id) != 0) {
      life_ReportCopyFailure(name, working, stored, &new_id);
      return -1;
    }
    cmd_FileAction(name, stored, FILE_ACTION_READ_ONLY);
  }

  life_SelectVersionText(model, work_text);
  int rc = change->SaveVersion();
  // Once the work version names the stored copy, the copy stays.
  if (rc == 0) made.Keep();
  if (rc == 0) rc = change->SaveMain();
  if (rc == 0) {
    life_MoveAttributesToProduct(name, spec.product, change->Place(), work_line, {{doc, old_id}});
    // The release is recorded: a working file that cannot go (its removal
    // says why) stays beside it, named, and the answer is the release's.
    if (cmd_FileAction(name, working, FILE_ACTION_DELETE) != 0) life_ReportKeptInWorkFolder(name, working);
  }
  const int released = change->End();
  // A failed save outranks the result of End, which counts only when both saves gave 0.
  return rc != 0 ? rc : released;
}
