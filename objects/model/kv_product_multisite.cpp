// The multisite settings of KVProduct: each member opens the product's
// multisite records for itself, read-only to show and read-write to
// change, and closes them before it returns.

#include "objects/model/kv_product.h"
#include "objects/model/product_global_attributes.h"

namespace {

// Reads run on the record opened read-only; their flag is always cleared,
// so a product without records shows empty settings.
template <class Read>
auto ReadRecord(KVProduct& product, int& flag, Read&& read) {
  ProductGlobalAttributes record(product, "", 2);
  int status = 1;
  auto answer = read(record, status);
  flag = 0;
  return answer;
}

// A change runs on the record opened read-write; it is written back only
// when the change succeeded, and the flag tells whether both did.
template <class Change>
void ChangeRecord(KVProduct& product, int& flag, Change&& change) {
  ProductGlobalAttributes record(product, "", 3);
  int status = 1;
  change(record, status);
  if (status == 0) record.Unload(status);
  flag = status;
}

}  // namespace

std::string KVProduct::ShowMasterSite(int& flag) {
  TraceCall("ShowMasterSite");
  return ReadRecord(*this, flag, [](ProductGlobalAttributes& r, int& s) { return r.GetMasterSite(s); });
}

void KVProduct::SetMasterSite(std::string_view site, int& flag) {
  TraceCall("SetMasterSite");
  ChangeRecord(*this, flag, [&](ProductGlobalAttributes& r, int& s) { r.SetMasterSite(site, s); });
}

std::string KVProduct::ShowPendingMasterSite(int& flag) {
  TraceCall("ShowPendingMasterSite");
  return ReadRecord(*this, flag, [](ProductGlobalAttributes& r, int& s) { return r.GetPendingMasterSite(s); });
}

void KVProduct::SetPendingMasterSite(std::string_view site, int& flag) {
  TraceCall("SetPendingMasterSite");
  ChangeRecord(*this, flag, [&](ProductGlobalAttributes& r, int& s) { r.SetPendingMasterSite(site, s); });
}

std::vector<std::string> KVProduct::ShowExportAccess(int& flag) {
  TraceCall("ShowExportAccess");
  return ReadRecord(*this, flag, [](ProductGlobalAttributes& r, int& s) { return r.GetExportAccess(s); });
}

void KVProduct::SetExportAccess(const std::vector<std::string>& sites, int& flag) {
  TraceCall("SetExportAccess");
  ChangeRecord(*this, flag, [&](ProductGlobalAttributes& r, int& s) { r.SetExportAccess(sites, s); });
}

std::string KVProduct::ShowBranchSite(std::string_view branch, int& flag) {
  TraceCall("ShowBranchSite");
  return ReadRecord(*this, flag, [&](ProductGlobalAttributes& r, int& s) { return r.ShowBranchSite(branch, s); });
}

void KVProduct::SetBranchSite(std::string_view branch, std::string_view site, int& flag) {
  TraceCall("SetBranchSite");
  ChangeRecord(*this, flag, [&](ProductGlobalAttributes& r, int& s) { r.SetBranchSite(branch, site, s); });
}

void KVProduct::RemoveBranchSite(std::string_view branch, int& flag) {
  TraceCall("RemoveBranchSite");
  ChangeRecord(*this, flag, [&](ProductGlobalAttributes& r, int& s) { r.RemoveExportedBranch(branch, s); });
}

BindingList KVProduct::ShowExportedBranches(int& flag) {
  TraceCall("ShowExportedBranches");
  return ReadRecord(*this, flag, [](ProductGlobalAttributes& r, int& s) { return r.GetExportedBranches(s); });
}

int KVProduct::IsExportedBranch(std::string_view branch, int& flag) {
  TraceCall("IsExportedBranch");
  return ReadRecord(*this, flag, [&](ProductGlobalAttributes& r, int&) { return r.IsExportedBranch(branch); });
}
