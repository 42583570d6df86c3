// add_global_doc <product> <docname> <filespec>: one document, number 1 with
// file number 1, in every version of a product that lacks it.

#include "base/db/cil_files.h"
#include "base/doc/typed_names.h"
#include "base/sys/file_tests.h"
#include "base/text/message.h"
#include "engine/commands/life.h"
#include "engine/commands/life_handlers.h"
#include "engine/name_rules.h"
#include "engine/change/product_change.h"
#include "engine/store/store_dirs.h"

namespace {

// The file number of the global document (number 1 on no branch) where some
// version holds it already, else the lowest one free for its stem.
int GlobalFileNumber(const CilModel& model, std::string_view name, bool& held) {
  held = false;
  CilRecord record;
  for (const CilModel::Version& version : model.Versions()) {
    for (std::string_view line : version.entries) {
      record.Parse(line);
      if (!record.IsDocVersion() || record.DocName() != name || record.DocNumber() != "1" ||
          !record.DocBranch().empty()) {
        continue;
      }
      const int number = std::atoi(std::string(record.DocFileNumber()).c_str());
      if (number > 0) {
        held = true;
        return number;
      }
    }
  }
  return model.AllocateFileNumber(name);
}

}  // namespace

int cmd_AddGlobalDocument(std::string_view product, std::string_view name, std::string_view file,
                          const char* context) {
  const std::string doc(name);
  // The name becomes a file of the store.
  if (!cmd_IsValidProductName(name, true)) {
    msg_ReportF(MSG_ERROR, "%s: illegal document name: %s", context, doc);
    return -1;
  }
  // Every change of the product waits for its owner file, so what the load
  // reads stays as it is until the writes below.
  ProductChange change(context, product);
  if (change.Begin(std::nullopt) != 0) return -1;
  if (change.Load(std::nullopt) != 0) return -1;
  CilModel& model = change.Model();

  // The stored file is the global document's own: the one its entries
  // already name, else the lowest file number no document of the same stem
  // uses (a.htm beside a.txt's a.1 is stored as a.2).
  bool stored_before = false;
  const int number = GlobalFileNumber(model, name, stored_before);
  if (number <= 0) {
    msg_ReportF(MSG_ERROR, "%s: could not allocate new file number", context);
    return -1;
  }
  CilRecord entry;
  if (std::string fault; entry.SetDocVersion(name, "1", "", std::to_string(number), "", &fault) != 0)
    return model.RefusedInCurrentList(fault);
  if (!file.empty()) {
    ResolvedDocument source;
    if (life_ResolveDocument(context, file, source) != 0) return -1;
    CilRecord version;
    version.Parse("+w--");
    std::string stored;
    if (cil_DocumentPath(model.ProductRecord(), version, entry, stored) != 0) return -1;
    // A file at a newly taken number is a left-over that no version names:
    // the copy replaces it.
    if (!stored_before || !rafcc_Exists(stored)) {
      ProductDirectory store(product, "", context);
      if (store.LiftProtection() != 0) return -1;
      StoreFile old(stored, context);
      if (old.Delete() != 0) return -1;
      if (life_CopyFile(source.path, stored) != 0) {
        const std::string typed(file);
        life_ReportCopyFailure(context, source.path, stored, &typed);
        return -1;
      }
      cmd_FileAction(context, stored, FILE_ACTION_READ_ONLY);
    }
  }

  // The product gets its version "Root" only now that the copy is there: a
  // command that failed before leaves the product's cil as it was.
  bool root_added = false;
  if (cmd_AdoptRootVersion(model, root_added) != 0) return -1;
  if (root_added && change.SaveMain() != 0) return -1;

  bool released_changed = false;
  if (model.FirstVersion() == 0) {
    do {
      if (model.VersionLine().empty() && model.VersionName().empty()) continue;
      if (model.FindEntry(name, "", true) == 0) continue;
      const std::string text = model.VersionText();
      if (model.IsWorkVersion()) {
        if (change.LockMore(product, std::string_view(model.VersionName())) != 0) return -1;
        if (model.AppendLine(entry.Format()) != 0) return -1;
        if (change.SaveVersion() != 0) return -1;
      } else {
        if (model.AppendLine(entry.Format()) != 0) return -1;
        released_changed = true;
      }
    } while (model.NextVersion() == 0);
  }
  int rc = 0;
  if (released_changed) {
    rc = change.LockMore(product, std::nullopt);
    if (rc == 0) rc = change.SaveMain();
  }
  const int released = change.End();
  return rc != 0 ? rc : released;
}

int cmd_AddGlobalDocHandler(const CommandArgs& args, const char* name) {
  const std::string file = ArgumentOr(args, 2);
  // The file stored is the one of exactly the spelling typed.
  const DocTypedName typed(file);
  return cmd_AddGlobalDocument(ArgumentOr(args, 0), ArgumentOr(args, 1), file, name);
}
