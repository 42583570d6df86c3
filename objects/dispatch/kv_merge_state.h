// The object model's merge state: the merge of a source version of a
// product into a target version, over the source's merge comparison with
// the target. Conflict resolutions are recorded in the source version's
// "vba.oaf", which the comparison reads back.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "objects/model/kv_handles.h"
#include "objects/model/kv_version.h"
#include "objects/model/version_comparisons.h"
#include "script/values/merge_state.h"

class KVMergeState final : public MergeState {
 public:
  KVMergeState(std::string_view product, std::string_view source, std::string_view target);

  std::unique_ptr<MergeState> Clone() const override;

  BindingList ShowNewDocuments(int& failed) override { return Documents(kNewDocuments, true, failed); }
  BindingList ShowChangedDocuments(int& failed) override { return Documents(kChangedDocuments, true, failed); }
  BindingList ShowResolvedDocuments(int& failed) override { return Documents(kResolvedDocuments, true, failed); }
  BindingList ShowDeletedDocuments(int& failed) override { return Documents(kDeletedDocuments, true, failed); }
  // Conflicts on attribute files are conflicts too.
  BindingList ShowDocumentConflicts(int& failed) override {
    return Documents(kConflictingDocuments, false, failed);
  }
  BindingList ShowNewProducts(int& failed) override { return Products(kNewProducts, failed); }
  BindingList ShowChangedProducts(int& failed) override { return Products(kChangedProducts, failed); }
  BindingList ShowResolvedProducts(int& failed) override { return Products(kResolvedProducts, failed); }
  BindingList ShowDeletedProducts(int& failed) override { return Products(kDeletedProducts, failed); }
  BindingList ShowProductConflicts(int& failed) override { return Products(kConflictingProducts, failed); }

  int ResolveConflict(std::string_view name) override { return MarkConflict(name, true); }
  int UnResolveConflict(std::string_view name) override { return MarkConflict(name, false); }
  int BringOver() override;
  int FileMerge(std::string_view document, std::string_view command_template) override;
  int MergeOK() override;
  int BringOverOK() override;
  int ResolveOK() override;

 private:
  const std::string& Product() const { return product_; }
  std::string Source() const { return source_->GetVersionName(); }
  std::string Target() const { return target_->GetVersionName(); }
  BindingList Documents(CompareSet set, bool drop_attribute_files, int& failed);
  BindingList Products(CompareSet set, int& failed);
  int MarkConflict(std::string_view name, bool resolved);
  // A new source binding, whose comparisons start empty.
  void RenewSource();

  std::string product_;
  std::unique_ptr<KVVersionBinding> source_;
  std::unique_ptr<KVVersionBinding> target_;
  std::unique_ptr<VersionComparisons> comparisons_;
};

// The factory the script layer makes MergeState values with: the product
// and version names of two KVVersion values; null for other values.
std::unique_ptr<MergeState> MakeKVMergeState(const ScriptObject& source, const ScriptObject& target);

// Splits the command template at blanks into arguments, then replaces in
// each argument every "$APATH", "$ADOCID", "$EPATH", "$EDOCID", "$IPATH"
// and "$IDOCID" by its text, so a substituted path holding a blank stays
// one argument and cannot add arguments of its own.
struct MergePaths {
  std::string apath, adocid, epath, edocid, ipath, idocid;
};
std::vector<std::string> merge_CommandArguments(std::string_view command_template, const MergePaths& paths);
