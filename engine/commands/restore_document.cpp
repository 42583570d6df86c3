// restore document <filespec> <identity>: puts a file back as the file of a
// document version.
#include "base/doc/typed_names.h"
#include "base/sys/file_tests.h"
#include "base/text/message.h"
#include "engine/commands/document_change.h"
#include "engine/commands/life.h"
#include "engine/commands/life_handlers.h"
#include "engine/change/product_change.h"
#include "engine/store/store_dirs.h"

int cmd_RestoreDocumentFile(const char* context, std::string_view product,
                            std::string_view source, std::string_view target,
                            std::string_view product_directory, bool released, bool read_only) {
  ProductDirectory store(product, product_directory, context);
  if (released) {
    const int lifted = store.LiftProtection();
    if (lifted != 0) return lifted;
  }
  if (rafcc_SameFile(source, target)) {
    msg_ReportF(MSG_ERROR, "%s: illegal file name: %s", context, std::string(source));
    return -1;
  }
  // The copy is written beside the stored file and renamed over it once it
  // is whole, so a source that cannot be read or a write that fails leaves
  // the stored file as it was. Its protection is lifted for the rename and
  // comes back on every path.
  StoreFile old(target, context);
  if (old.Exists() && rafcc_NoWriteAccess(0, old.Path()) && old.LiftProtection() != 0) return -1;
  const int rc = cmd_CopyDocument(source, target, context);
  if (rc == 0 && (released || read_only)) cmd_FileAction(context, target, FILE_ACTION_READ_ONLY);
  return rc;
}

int cmd_RestoreDocumentHandler(const CommandArgs& args, const char* name) {
  const std::string source = ArgumentOr(args, 0);
  const std::string identity = ArgumentOr(args, 1);
  // The file put back is the one of exactly the spelling typed.
  const DocTypedName typed(source);
  VersionSpec spec;
  const auto change = life_BeginDocumentChange(name, identity, DocumentOpening::AnyDocument(), spec);
  if (!change) return -1;
  CilModel& model = change->Model();
  const bool released = model.EntryFileNumber() > 0;
  std::string target;
  if (life_EntryPath(model, target) != 0) return -1;
  const int rc = cmd_RestoreDocumentFile(name, spec.product, source, target, "", released, false);
  const int unlocked = change->End();
  return rc != 0 ? rc : unlocked;
}
