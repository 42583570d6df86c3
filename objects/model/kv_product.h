// KVProduct: one product of the product list, behind the script class of
// that name. Its state (root path, override mark, the name as the list
// spells it, whether its cil file exists and can be written) is read once
// and kept until a change clears it.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "objects/model/kv_object.h"

class KVProduct final : public KVObject {
 public:
  KVProduct(std::string_view product, ScriptBinding* owner) : KVObject(owner), product_(product) {}
  std::string GetName() const override { return product_; }
  std::string GetIdentity() const override { return product_; }
  const std::string& ProductName() const { return product_; }

  // A copied script value takes the state along, so it does not read the
  // database again.
  void CopyStateFrom(const KVProduct& other);

  // Changes.
  void Clean(int& flag);
  void Create(std::string_view root_path, int& flag);
  void Delete(int& flag);
  void Introduce(std::string_view root_path, int& flag);
  void UnIntroduce(int& flag);
  void Override(int& flag);
  void UnOverride(int& flag);
  void SetRootpath(std::string_view root_path, int& flag);
  void CreateGlobalDocument(std::string_view name, std::string_view file, int& flag);
  void InsertRootVersion(int& flag);
  void SetModifyAccess(std::string_view user, int& flag);
  void RemoveModifyAccess(std::string_view user, int& flag);

  // Facts.
  int Exists(int& flag);
  int ExistOnDisk();
  int IsBaseProduct(int& flag);
  int IsOverride(int& flag);
  std::string ShowRootpath(int& flag);
  std::string ShowMountedRootpath(int& flag);
  std::string ShowRelDirName(int& flag);
  std::string ShowRelCilName(int& flag);
  std::string ShowOwner(int& flag);
  int IsOwner(int& flag);
  int HasModifyAccess(int& flag);
  int HasVault(int& flag);
  std::string ShowCil(int& flag);

  // Listings.
  BindingList ShowAlias(int& flag);
  BindingList ShowVersions(int& flag);
  std::unique_ptr<ScriptBinding> ShowCurrentVersion(int& flag);
  BindingList ShowBranches(int& flag);
  BindingList ShowVersionsInBranch(std::string_view branch, int& flag);
  std::unique_ptr<ScriptBinding> ShowFirstVersionInBranch(std::string_view branch, int& flag);
  std::unique_ptr<ScriptBinding> ShowLastVersionInBranch(std::string_view branch, int& flag);
  // The last version whose records hold the document version (name and
  // version text); the document's own version when none does.
  std::unique_ptr<ScriptBinding> ShowFirstOccurenceOfDocVers(std::string_view version, std::string_view document,
                                                             std::string_view doc_version, int& flag);
  BindingList ShowParents(int& flag);
  BindingList ShowChildren(int all, int& flag);
  // The document that holds the product's global attributes: in a released
  // version if there is one, else in the work version of "w", else in
  // another work version.
  std::unique_ptr<ScriptBinding> GetGBA(std::string_view document, int& flag);

  // Multisite settings, kept in the product's global attribute document.
  std::string ShowMasterSite(int& flag);
  void SetMasterSite(std::string_view site, int& flag);
  std::string ShowPendingMasterSite(int& flag);
  void SetPendingMasterSite(std::string_view site, int& flag);
  std::vector<std::string> ShowExportAccess(int& flag);
  void SetExportAccess(const std::vector<std::string>& sites, int& flag);
  std::string ShowBranchSite(std::string_view branch, int& flag);
  void SetBranchSite(std::string_view branch, std::string_view site, int& flag);
  void RemoveBranchSite(std::string_view branch, int& flag);
  BindingList ShowExportedBranches(int& flag);
  int IsExportedBranch(std::string_view branch, int& flag);

 private:
  struct State {
    std::string root_path;
    bool loaded = false;
    bool found = false;
    bool exists_on_disk = false;
    bool accessible = false;
    bool override_mark = false;
  };

  void LoadState();
  void ClearState() { state_ = State(); }
  void KnownMissing();
  void TraceCall(std::string_view method) const;
  std::unique_ptr<ScriptBinding> ChainEnd(const char* context, std::string_view branch, bool last, int& flag);
  bool ProductDir(std::string& out);
  bool CilFile(std::string& out);

  std::string product_;
  State state_;
};

class KVProductBinding final : public ScriptBinding {
 public:
  KVProductBinding(std::string_view product, MessageSink* sink) : ScriptBinding(sink) {
    Bind(std::make_unique<KVProduct>(product, this));
  }
  const KVProduct* Product() const { return static_cast<const KVProduct*>(Object()); }
  KVProduct* Product() { return static_cast<KVProduct*>(Object()); }
  std::string GetProductName() const { return Product()->ProductName(); }
  // Takes the other binding's cached state when both are bound.
  void CopyState(const KVProductBinding& other) {
    if (Object() != nullptr && other.Object() != nullptr) Product()->CopyStateFrom(*other.Product());
  }

  template <class Operation>
  auto Call(int& failed, Operation&& operation) const {
    return Forward<KVProduct>(failed, std::forward<Operation>(operation));
  }
};
