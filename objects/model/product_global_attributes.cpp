// The product's multisite records in its global attribute document.

#include "objects/model/product_global_attributes.h"

#include <cctype>
#include <set>

#include "objects/model/kv_attribute.h"
#include "objects/model/kv_document.h"
#include "objects/model/kv_handles.h"
#include "objects/model/kv_product.h"
#include "objects/model/kv_version.h"

namespace {

// Reads and changes a product's multisite records, held as attributes of one document that is
// opened on construction and kept in attribute_. A null attribute_ means that no record is open,
// and the methods that report a status then leave it at 1. Changes reach the document through
// Unload in read-write mode, while Close and the destructor drop them, so a caller must unload
// after a successful change. Site look-ups climb the branch ancestry up to the master site, and
// ExportBranch ties version creation, release and the site records into one operation with its own
// undo.
constexpr char kMasterSite[] = "MasterSite";
constexpr char kPendingMasterSite[] = "PendingMasterSite";
constexpr char kExportAccess[] = "ExportAccess";
constexpr char kExportedBranches[] = "ExportedBranches";

std::string Lowered(std::string_view text) {
  std::string out(text);
  // The cast to unsigned char is required, since std::tolower is undefined for negative values
  // other than EOF, and char may be signed.
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

}  // namespace

// A constructor has no status to return, so a mode other than 2 or 3, a missing document or a
// failed load simply leaves the record closed. IsOpen tells the caller which it was.
ProductGlobalAttributes::ProductGlobalAttributes(KVProduct& product, std::string_view /*context*/, int mode)
    : product_(product), mode_(mode) {
  if (mode != 2 && mode != 3) return;
  int flag = 1;
  std::unique_ptr<ScriptBinding> found = product.GetGBA(kDocument, flag);
  if (flag != 0 || found == nullptr) return;
  Open(*static_cast<KVDocumentBinding&>(*found).Document());
}

ProductGlobalAttributes::ProductGlobalAttributes(KVProduct& product, InVersion where, int mode)
    : product_(product), mode_(mode) {
  if (mode != 2 && mode != 3) return;
  if (where.version.empty()) return;
  KVDocumentBinding found(product.ProductName(), where.version, kDocument, nullptr);
  Open(*found.Document());
}

void ProductGlobalAttributes::Open(KVDocument& document) {
  auto attribute = std::make_unique<KVAttribute>(product_.Owner());
  int loaded = 1;
  if (mode_ == 3) {
    attribute->LoadReadWrite(document, loaded);
  } else {
    attribute->LoadReadOnly(document, loaded);
  }
  // The attribute object is kept only after a successful load, so a non-null attribute_ always
  // stands for a loaded record. Otherwise the local pointer destroys it here.
  if (loaded == 0) attribute_ = std::move(attribute);
}

ProductGlobalAttributes::~ProductGlobalAttributes() { Close(); }

void ProductGlobalAttributes::Unload(int& status) {
  status = 1;
  if (attribute_ == nullptr) return;
  if (mode_ == 3) {
    attribute_->UnLoadReadWrite(status);
  } else {
    attribute_->UnLoadReadOnly(status);
  }
  // The record is let go even when the unload reported a failure, so a second Unload answers 1 and
  // does nothing.
  attribute_.reset();
}

// Drops the record without writing it: a change that failed leaves the
// file as it was, and its lock is released.
void ProductGlobalAttributes::Close() { attribute_.reset(); }

bool ProductGlobalAttributes::NamesEqual(std::string_view a, std::string_view b) {
  // Case is ignored, but an empty name equals nothing, not even another empty name: "Paris" and
  // "PARIS" are equal, "" and "" are not.
  return !a.empty() && a.size() == b.size() && Lowered(a) == Lowered(b);
}

std::string ProductGlobalAttributes::BranchSiteKey(std::string_view branch) {
  // For the branch "b1" this gives "ExportedBranches/b1/BranchSite".
  return std::string(kExportedBranches) + "/" + std::string(branch) + "/BranchSite";
}

std::string ProductGlobalAttributes::GetMasterSite(int& status) {
  // Preset to failure, so that a closed record is reported; with an open one the attribute call
  // sets the real result.
  status = 1;
  return attribute_ == nullptr ? std::string() : attribute_->GetSingleAttribute(kMasterSite, status);
}

void ProductGlobalAttributes::SetMasterSite(std::string_view site, int& status) {
  status = 1;
  if (attribute_ != nullptr) attribute_->SetSingleAttribute(kMasterSite, site, status);
}

std::string ProductGlobalAttributes::GetPendingMasterSite(int& status) {
  status = 1;
  return attribute_ == nullptr ? std::string() : attribute_->GetSingleAttribute(kPendingMasterSite, status);
}

void ProductGlobalAttributes::SetPendingMasterSite(std::string_view site, int& status) {
  status = 1;
  if (attribute_ != nullptr) attribute_->SetSingleAttribute(kPendingMasterSite, site, status);
}

std::vector<std::string> ProductGlobalAttributes::GetExportAccess(int& status) {
  status = 1;
  if (attribute_ == nullptr) return {};
  return attribute_->GetMultiAttribute(kExportAccess, status);
}

void ProductGlobalAttributes::SetExportAccess(const std::vector<std::string>& sites, int& status) {
  status = 1;
  if (attribute_ != nullptr) attribute_->SetMultiAttribute(kExportAccess, sites, status);
}

void ProductGlobalAttributes::AddExportAccess(std::string_view site, int& status) {
  std::vector<std::string> sites = GetExportAccess(status);
  if (attribute_ == nullptr) return;
  for (const std::string& listed : sites) {
    // A site already listed in any letter case is not added again and nothing is set; status then
    // keeps the result of reading the list.
    if (NamesEqual(listed, site)) return;
  }
  sites.emplace_back(site);
  SetExportAccess(sites, status);
}

void ProductGlobalAttributes::RemoveExportAccess(std::string_view site, int& status) {
  const std::vector<std::string> sites = GetExportAccess(status);
  if (attribute_ == nullptr) return;
  std::vector<std::string> kept;
  for (const std::string& listed : sites) {
    if (!NamesEqual(listed, site)) kept.push_back(listed);
  }
  SetExportAccess(kept, status);
}

void ProductGlobalAttributes::SetBranchSite(std::string_view branch, std::string_view site, int& status) {
  status = 1;
  if (attribute_ != nullptr) attribute_->SetSingleAttribute(BranchSiteKey(branch), site, status);
}

void ProductGlobalAttributes::RemoveExportedBranch(std::string_view branch, int& status) {
  status = 1;
  if (attribute_ == nullptr) return;
  int removed = 1;
  // Removes the branch's own key, one level above the BranchSite key that SetBranchSite fills.
  attribute_->Remove(std::string(kExportedBranches) + "/" + std::string(branch), removed);
  // A branch that had no record is as removed as one that had.
  status = 0;
}

BindingList ProductGlobalAttributes::GetExportedBranches(int& status) {
  status = 1;
  BindingList list;
  if (attribute_ == nullptr) return list;
  // A product that has not exported a branch has no such key. That is an empty list with success,
  // so it is settled before the read.
  if (attribute_->Exists(kExportedBranches) == 0) {
    status = 0;
    return list;
  }
  const std::string product = product_.ProductName();
  for (const std::string& name : attribute_->GetMultiAttribute(kExportedBranches, status)) {
    list.push_back(std::make_unique<KVBranchBinding>(product, name));
  }
  return list;
}

int ProductGlobalAttributes::IsExportedBranch(std::string_view branch) {
  if (attribute_ == nullptr) return 0;
  int status = 1;
  // Without a master site no branch counts as exported, whatever the records say. Only the
  // branch's own site record is then checked; unlike ShowBranchSite, this does not climb to parent
  // branches.
  if (GetMasterSite(status).empty()) return 0;
  return attribute_->Exists(BranchSiteKey(branch)) != 0 ? 1 : 0;
}

// Finds the site by the nearest record: the branch's own, then that of each branch it grew from,
// then the master site. If "c" has no record but grew from "b", recorded at "Lyon", the answer for
// "c" is "Lyon". Without a master site the answer is empty.
std::string ProductGlobalAttributes::ShowBranchSite(std::string_view branch, int& status) {
  status = 1;
  if (attribute_ == nullptr) return {};
  const std::string master = GetMasterSite(status);
  if (status != 0 || master.empty()) return {};
  const std::string own_key = BranchSiteKey(branch);
  if (attribute_->Exists(own_key) != 0) return attribute_->GetSingleAttribute(own_key, status);
  // Climb from branch to the branch its first version came from. A cil
  // brought from another site may make the branches refer to each other
  // in a ring; a branch met again ends the climb at the master site.
  std::set<std::string> seen;
  std::string current(branch);
  // Names go in lowered, so a ring is caught even when its spelling varies. With "a" from "b" and
  // "b" from "a", the third insert fails and the master site is returned.
  while (seen.insert(Lowered(current)).second) {
    std::unique_ptr<ScriptBinding> first = product_.ShowFirstVersionInBranch(current, status);
    if (status != 0) return {};
    // A chain that simply ends, here or at the two later breaks, falls back to the master site; a
    // step that reports an error returns an empty string with its status instead.
    if (first == nullptr) break;
    auto& first_version = static_cast<KVVersionBinding&>(*first);
    std::unique_ptr<ScriptBinding> ancestor = first_version.Version()->ShowAncestor(status);
    if (status != 0) return {};
    if (ancestor == nullptr) break;
    // This reference points into the ancestor binding, which must stay alive until the branch name
    // has been read.
    KVVersion& parent = *static_cast<KVVersionBinding&>(*ancestor).Version();
    const int exists = parent.Exists(status);
    if (status != 0) return {};
    if (exists == 0) break;
    current = parent.GetBranchName(status);
    if (status != 0) return {};
    const std::string key = BranchSiteKey(current);
    if (attribute_->Exists(key) != 0) return attribute_->GetSingleAttribute(key, status);
  }
  status = 0;
  return master;
}

// The steps are chained through step: each runs only while it is 0, and status becomes 0 only
// after the last. The attribute changes still have to be unloaded by the caller.
void ProductGlobalAttributes::ExportBranch(std::string_view source_version, std::string_view branch,
                                           std::string_view site, std::string_view release_name, int& status) {
  status = 1;
  if (attribute_ == nullptr) return;
  MessageSink* sink = product_.GetMessageSink();
  KVVersionBinding source(product_.ProductName(), source_version, sink);
  KVVersionBinding exported(product_.ProductName(), branch, sink);
  KVVersion& version = *exported.Version();

  // What was there before, so that a failure takes back only this call's work.
  const std::string site_key = BranchSiteKey(branch);
  const bool had_site = attribute_->Exists(site_key) != 0;
  int read = 1;
  const std::string old_site = had_site ? attribute_->GetSingleAttribute(site_key, read) : std::string();
  bool had_access = false;
  // Compared ignoring case, as AddExportAccess does, so access the site already had is not taken
  // for something added here.
  for (const std::string& listed : GetExportAccess(read)) had_access = had_access || NamesEqual(listed, site);

  bool created = false;
  bool site_set = false;
  bool access_added = false;
  int step = 1;
  version.BranchFromAncestor(*source.Version(), branch, step);
  // Noted before the release, so that a failed release still leads to the new version being
  // deleted below.
  created = step == 0;
  if (step == 0) {
    // Without a release name, the branch "b1" is released as "b1_Root".
    const std::string name = release_name.empty() ? std::string(branch) + "_Root" : std::string(release_name);
    version.Release(name, step);
  }
  if (step == 0) {
    SetBranchSite(branch, site, step);
    site_set = step == 0;
  }
  if (step == 0) {
    AddExportAccess(site, step);
    access_added = step == 0 && !had_access;
  }
  if (step == 0) {
    status = 0;
    return;
  }
  // Undo results go into a variable of their own, so the caller still sees the export's failure in
  // status.
  int undo = 1;
  if (site_set) {
    // A branch that had a site gets the old one back; one that had none loses its whole record, so
    // that it does not count as exported afterwards.
    had_site ? SetBranchSite(branch, old_site, undo) : RemoveExportedBranch(branch, undo);
  }
  if (access_added) RemoveExportAccess(site, undo);
  if (created) {
    // The branch version made here is deleted; a version that existed
    // before this call is someone's work and stays.
    KVVersionBinding made(product_.ProductName(), branch, sink);
    int exists_flag = 1;
    if (made.Version()->Exists(exists_flag) != 0) made.Version()->Delete(undo);
  }
}
