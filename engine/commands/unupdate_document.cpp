// unupdate document <identity>: a document being worked on goes back to the
// released version it came from.
#include <algorithm>

#include "base/text/message.h"
#include "engine/commands/document_change.h"
#include "engine/commands/life.h"
#include "engine/commands/life_handlers.h"
#include "engine/change/product_change.h"
#include "engine/cil/product_checks.h"

namespace {

// Swaps the entry of a document being worked on for the entry text of an earlier version of the
// same document. The handler opens the change, lets cmd_UnupdateDocument find that text, locks the
// working file, then removes the entry, appends the text and saves. The search moves the model's
// current version and entry, which the two functions share, so it puts them back on the work entry
// before it returns 0. IdBefore gives the order in which the nearest earlier id is sought.
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Document version ids in the order of their numbers: a run of digits is
// one number ("9" before "10"), the other characters compare as they stand.
bool IdBefore(std::string_view a, std::string_view b) {
  std::size_t i = 0, j = 0;
  while (i < a.size() && j < b.size()) {
    if (IsDigit(a[i]) && IsDigit(b[j])) {
      std::size_t a_end = i, b_end = j;
      while (a_end < a.size() && IsDigit(a[a_end])) ++a_end;
      while (b_end < b.size() && IsDigit(b[b_end])) ++b_end;
      // Leading zeros are skipped but the last digit is kept, so "000" still counts as the number
      // 0.
      std::size_t a_lead = i, b_lead = j;
      while (a_lead + 1 < a_end && a[a_lead] == '0') ++a_lead;
      while (b_lead + 1 < b_end && b[b_lead] == '0') ++b_lead;
      const std::string_view a_number = a.substr(a_lead, a_end - a_lead);
      const std::string_view b_number = b.substr(b_lead, b_end - b_lead);
      // Without leading zeros the longer run is the greater number, so nothing is converted and
      // long runs cannot overflow: "9" has one digit, "10" two, and "9" comes first.
      if (a_number.size() != b_number.size()) return a_number.size() < b_number.size();
      if (a_number != b_number) return a_number < b_number;
      // Equal numbers written differently still get an order, "7" before "07", so that distinct
      // ids do not tie in the sort.
      if (a_end - i != b_end - j) return a_end - i < b_end - j;
      i = a_end;
      j = b_end;
      continue;
    }
    if (a[i] != b[j]) return static_cast<unsigned char>(a[i]) < static_cast<unsigned char>(b[j]);
    ++i;
    ++j;
  }
  return a.size() - i < b.size() - j;
}

}  // namespace

// With `given` null the version is loaded and checked here; otherwise `given` must already stand
// on the work entry. A result of 0 with `line` empty means that no earlier version was found.
int cmd_UnupdateDocument(std::string_view identity, const char* context, CilModel* given,
                         std::string& line) {
  line.clear();
  VersionSpec spec;
  if (life_ParseIdentity(context, identity, spec) != 0) return -1;
  CilModel own;
  CilModel* model = given;
  if (!model) {
    CheckFlags flags;
    flags.must_be_work = true;
    flags.item_must_be_document = true;
    if (CheckProductVersion(context, own, spec.product, life_VersionOr(spec),
                            std::string_view(spec.path), spec.id, flags) != 0) {
      return -1;
    }
    model = &own;
  }
  const std::string work_text = model->VersionText();
  const std::string ancestor = model->VersionAncestor();
  const std::string doc = model->EntryName();
  const std::string work_id = model->EntryVersionId();

  std::string candidate_id;
  if (!ancestor.empty() && model->FindVersion(ancestor) == 0 &&
      model->FindEntry(doc, "", true) == 0) {
    line = model->EntryText();
    candidate_id = model->EntryVersionId();
  }
  // Single releases may have come after the ancestor: the closest one at or
  // below the work id is where the document came from.
  if (life_FindNoLineVersion(*model) == 0) {
    // The work id goes into the list as well: after sorting, its place marks where the search
    // downwards starts.
    std::vector<std::string> ids{work_id};
    if (!candidate_id.empty()) ids.push_back(candidate_id);
    if (model->FirstEntry() == 0) {
      do {
        if (model->EntryKind() != ENTRY_DOCUMENT || model->EntryName() != doc) continue;
        const std::string branch = model->EntryBranch();
        // An entry counts when the work id begins with its branch, which leaves out versions on
        // branches the work id does not lie on.
        if (work_id.compare(0, branch.size(), branch) == 0) ids.push_back(model->EntryVersionId());
      } while (model->NextEntry() == 0);
    }
    std::sort(ids.begin(), ids.end(), [](const std::string& a, const std::string& b) { return IdBefore(a, b); });
    ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
    auto at = std::find(ids.begin(), ids.end(), work_id);
    std::string chosen;
    while (at != ids.begin()) {
      --at;
      // Ids with more characters than the work id are passed over. For a work id "a/10", "a/9" is
      // taken, while "a/009" sorts below it too but is too long.
      if (at->size() <= work_id.size()) {
        chosen = *at;
        break;
      }
    }
    // If nothing else was chosen, or the chosen entry is not found, `line` keeps the text from the
    // ancestor version.
    if (!chosen.empty() && chosen != candidate_id && model->FindEntry(doc, chosen, true) == 0) {
      line = model->EntryText();
    }
  }
  // Back on the work version's entry, as the caller left it.
  life_SelectVersionText(*model, work_text);
  model->FindEntry(doc, work_id, true);
  return 0;
}

int cmd_UnupdateDocumentHandler(const CommandArgs& args, const char* name) {
  const std::string identity = ArgumentOr(args, 0);
  VersionSpec spec;
  const auto change = life_BeginDocumentChange(name, identity, DocumentOpening::UpdatedDocument(), spec);
  if (!change) return -1;
  CilModel& model = change->Model();
  std::string line;
  if (cmd_UnupdateDocument(identity, name, &model, line) != 0) return -1;
  if (line.empty()) {
    msg_ReportF(MSG_ERROR, "%s: cannot find ancestor of document: (%s;%s)%s", name,
                spec.product, model.VersionName(), spec.path);
    return -1;
  }
  std::string path;
  if (life_EntryPath(model, path) != 0) return -1;
  if (change->Locks().LockFile(name, path, true, spec.product, model.VersionName(),
                              model.ProductLocation()) != 0) {
    return -1;
  }
  // Copied before RemoveEntry, because afterwards the model no longer stands on the entry whose
  // attributes are to be forgotten.
  const std::pair<std::string, std::string> undone(model.EntryName(), model.EntryVersionId());
  model.RemoveEntry();
  if (model.AppendLine(line) != 0) return -1;
  const int saved = change->SaveVersion();
  // The working attributes go only once the save has succeeded; after a failed save the stored
  // version may still name the working document.
  if (saved == 0) {
    life_ForgetWorkingAttributes(name, spec.product, change->Place(), model.VersionLine(), undone.first,
                                 undone.second);
  }
  // The change is ended after a failed save too, and the save's error takes precedence over that
  // of the release.
  const int released = change->End();
  return saved != 0 ? saved : released;
}
