// A user's directory copied into a work version: its new files become new
// documents, its changed files new working versions.
#include "base/names/path_parts.h"
#include "base/text/cstr.h"
#include "base/text/message.h"
#include "base/text/textset.h"
#include "engine/commands/directory.h"
#include "engine/commands/life.h"
#include "engine/name_rules.h"
#include "engine/change/product_change.h"

// Returns 1 when the file was copied and 0 when it was not, unlike the neighbouring functions
// where 0 is success. Callers therefore test for != 1.
int cmd_CopyToVersionFile(const char* context, std::string_view product, std::string_view version,
                          std::string_view name, std::string_view directory, const std::string& target,
                          CopyFilter* filter) {
  const std::string file(name);
  msg_ReportF(MSG_INFO, "Copy To File (%s;%s)%s", std::string(product), std::string(version),
              file);
  if (cmd_CopyDocument(path_Join(directory, file), target, context, filter) != 0) {
    msg_ReportF(MSG_ERROR, "%s: could not copy to file: %s", context, file);
    return 0;
  }
  return 1;
}

namespace {

// Why a new file cannot become a document of the version; none when it can.
const char* RefusalOf(CilModel& model, const std::string& name) {
  if (model.FindEntry(name, "", true) == 0) return "Document already exists";
  if (cmd_IsValidProductName(name, true) != 1) return "illegal document name";
  // The comparison skips only "vba.oaf" and lock files, so a "cil.cil" in the user's directory can
  // get this far. It is refused in any letter case.
  if (cstr_CompareNoCase(name, "cil.cil") == 0) return "reserved document name";
  // back() needs a name that is not empty; the comparison drops empty names before they reach
  // added.
  if (name.back() == '.') return "last character in name may not be a period";
  return nullptr;
}

// Narrows a comparison result to the names asked for. With files a.c and b.c and wanted a.c and
// x.c, only a.c is kept, and x.c is dropped without a message.
TextSet OnlyNamed(const TextSet& files, const TextSet& wanted) {
  TextSet kept;
  for (const std::string& name : files) {
    if (wanted.Contains(name)) kept.Add(name);
  }
  return kept;
}

}  // namespace

// Runs the whole copy inside one ProductChange: begin, load the work version, compare, enter and
// copy each file, save, end. New documents are handled before changed ones, and any refusal or
// failed copy returns before SaveVersion, so the version's list is not saved by this command.
int cmd_CopyFromDirectory(const char* context, std::string_view product, std::string_view directory,
                          std::string_view version, const IgnorePatterns& patterns,
                          const std::vector<std::string>& names, CopyFilter* filter) {
  if (directory.empty()) return -1;
  ProductChange change(context, product);
  if (change.Begin(version) != 0) return -1;
  CheckFlags flags;
  flags.must_be_work = true;
  if (change.Load(version, {}, {}, flags) != 0) return -1;
  CilModel& model = change.Model();
  TextSet added;
  TextSet ignored;
  TextSet changed;
  if (cmd_CompareDirectory(context, product, version, directory, model, patterns, added, ignored, changed) != 0) {
    return -1;
  }
  // An empty list of names means no restriction: everything the comparison found is taken.
  if (!names.empty()) {
    TextSet wanted;
    for (const std::string& name : names) wanted.Add(name);
    added = OnlyNamed(added, wanted);
    changed = OnlyNamed(changed, wanted);
  }
  // The comparison has walked the model's entries, so the version is selected again before
  // documents are added to it.
  model.FindVersion(version);
  const std::string product_name(product);
  const std::string version_name(version);
  for (const std::string& name : added) {
    if (const char* refusal = RefusalOf(model, name)) {
      msg_ReportF(MSG_ERROR, "%s: %s: %s", context, refusal, name);
      return -1;
    }
    // The document is entered first because EntryPath, the target of the copy below, is asked of
    // the entry just made.
    if (model.AddDocumentVersionOnLine(name) != 0) return -1;
    msg_ReportF(MSG_INFO, "Create: (%s;%s)%s", product_name, version_name, name);
    if (cmd_CopyToVersionFile(context, product, version, name, directory, model.EntryPath(), filter) != 1) return -1;
  }
  for (const std::string& name : changed) {
    if (model.FindEntry(name, "", true) != 0) {
      msg_ReportF(MSG_ERROR, "%s: Document does not exist: %s", context, name);
      return -1;
    }
    // A stored copy is never written over: the edit becomes a new working
    // version. A working copy is the user's to overwrite.
    if (model.EntryFileNumber() > 0) {
      if (model.NewDocumentVersionOnLine() != 0) return -1;
      msg_ReportF(MSG_INFO, "Update: (%s;%s)%s", product_name, version_name, name);
    }
    // EntryPath is read after the step above, so the copy lands in the new working version if one
    // was made. With file number 3 a new version comes first; with 0 the existing working file is
    // the target.
    if (cmd_CopyToVersionFile(context, product, version, name, directory, model.EntryPath(), filter) != 1) return -1;
  }
  const int saved = change.SaveVersion();
  const int ended = change.End();
  // End runs even when saving failed, and the save's error wins: saved -1 with ended 0 returns -1,
  // and saved 0 passes on whatever End gave.
  return saved != 0 ? saved : ended;
}
