// create document <identity>: a new document version on the work version's
// line, without a file yet.
#include "base/text/cstr.h"
#include "base/text/message.h"
#include "engine/commands/life.h"
#include "engine/commands/life_handlers.h"
#include "engine/name_rules.h"
#include "engine/change/product_change.h"

// Checks the typed identity by its text alone before the product is touched, then adds the
// document inside a ProductChange on the work version. The change must begin and load before its
// model is used, and the new entry lasts only once SaveVersion has succeeded.
int cmd_CreateDocumentHandler(const CommandArgs& args, const char* name) {
  const std::string identity = ArgumentOr(args, 0);
  VersionSpec spec;
  // Product and document name are both required, and an identity that already carries an id is
  // refused. The back() call further down relies on the path not being empty.
  if (spec.Parse(identity) != 0 || spec.product.empty() || spec.path.empty() ||
      !spec.id.empty()) {
    msg_ReportF(MSG_ERROR, "%s: specify product name and document name", name);
    return -1;
  }
  if (cstr_CompareNoCase(spec.path, "cil.cil") == 0 || spec.path == "." || spec.path == "..") {
    msg_ReportF(MSG_ERROR, "%s: reserved document identity: %s", name, identity);
    return -1;
  }
  if (!cmd_IsValidProductName(spec.product, false) ||
      !cmd_IsValidProductName(spec.path, true)) {
    msg_ReportF(MSG_ERROR, "%s: illegal document identity: %s", name, identity);
    return -1;
  }
  if (spec.path.back() == '.') {
    msg_ReportF(MSG_ERROR, "%s: last character in name may not be a period: %s", name,
                identity);
    return -1;
  }

  const std::string version = life_VersionOr(spec);
  ProductChange change(name, spec.product);
  if (change.Begin(std::string_view(version)) != 0) return -1;
  CheckFlags flags;
  flags.must_be_work = true;
  flags.exact_name = true;
  // Load itself refuses a name the version already has, so no separate search is needed before
  // adding.
  flags.item_must_not_exist = true;
  if (change.Load(std::string_view(version), std::string_view(spec.path), "", flags) != 0) {
    return -1;
  }
  CilModel& model = change.Model();
  // A document may not hide a bound product of the same stem.
  const std::string stem = spec.PathStem();
  if (model.HasProductEntry(stem)) {
    // The entry's own spelling of the name, as the message has always shown it.
    std::string held = stem;
    // The spelling is copied inside the loop because NextEntry still runs once after the match,
    // before the condition ends the walk; afterwards the model no longer stands on the matching
    // entry. If nothing matches, the message shows the stem.
    bool found = false;
    for (int more = model.FirstEntry(); more == 0 && !found; more = model.NextEntry()) {
      found = model.EntryKind() != ENTRY_DOCUMENT && cil_SameName(model.EntryName(), stem);
      if (found) held = model.EntryName();
    }
    msg_ReportF(MSG_ERROR, "%s: name conflicts with product: %s", name, held);
    return -1;
  }
  if (model.AddDocumentVersionOnLine(spec.path) != 0) return -1;
  const int saved = change.SaveVersion();
  // The change is ended whether or not the save worked, and a save error takes precedence in the
  // result.
  const int released = change.End();
  return saved != 0 ? saved : released;
}
