// KVVersion: one version of one product, behind the script class of that
// name. Its facts come from the version's record, read once and kept until
// a change of the version makes them stale; its changes are command lines
// run here or sent to the local server; its listings walk the product
// database.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "objects/model/kv_object.h"

class TextFilter;

class KVVersion final : public KVObject {
 public:
  KVVersion(std::string_view product, std::string_view version, ScriptBinding* owner)
      : KVObject(owner), product_(product), version_(version) {}
  const std::string& ProductName() const { return product_; }
  const std::string& VersionName() const { return version_; }

  // Facts.
  int Exists(int& flag);
  int IsWorking(int& flag);
  int IsArchive(int& flag);
  int IsPreRelease(int& flag);
  int IsBaseVersion(int& flag);
  std::string GetBranchName(int& flag);
  // 1 when locked, with the locking user in `user`.
  int IsLocked(std::string& user, int& flag);
  int IsLockedByMe(int& flag);
  std::unique_ptr<ScriptBinding> ShowAncestor(int& flag);

  // Changes.
  void Alias(std::string_view alias, int& flag);
  void UnAlias(std::string_view alias, int& flag);
  void Assign(KVVersion& other, int& flag);
  void UnAssign(const KVVersion& other, int& flag);
  void Bind(const KVVersion& other, int& flag);
  void UnBind(const KVVersion& other, int& flag);
  void Bringover(const KVVersion& other, int& flag);
  void Merge(const KVVersion& other, int& flag);
  void CopyToDir(std::string_view directory, int& flag);
  void Delete(int& flag);
  void ArchiveDelete(int& flag);
  void ForcedDelete(int& flag);
  void Release(std::string_view name, int& flag);
  void KeepLockRelease(std::string_view name, int& flag);
  void PreRelease(std::string_view name, int& flag);
  void Lock(int& flag);
  void UnLock(int& flag);
  void Update(int& flag);
  void UpdateBranch(KVVersion& other, int& flag);
  void Branch(std::string_view branch, int& flag);
  void BranchFromAncestor(const KVVersion& ancestor, std::string_view branch, int& flag);
  void SetChildVersion(const KVVersion& child, int& flag);
  // Exports the branch of the source version to the site and keeps that in
  // the product's multisite records.
  void ExportBranch(const KVVersion& source, std::string_view branch, std::string_view site, int& flag);
  // The words of the items are the names of the directory's files that are
  // copied (none: all of them); each goes through the filter's pairs.
  void CopyFromDir(std::string_view directory, const std::vector<std::string>& items,
                   const TextFilter* filter, int& flag);

  // Listings.
  BindingList ShowProducts(int& flag);
  BindingList ShowExistingProducts(int& flag);
  std::string ShowCil(int& flag);
  std::string ShowWorkPath(int& flag);
  std::unique_ptr<ScriptBinding> ShowJunction(const KVVersion& other, int& flag);
  BindingList ShowParents(int& flag);
  std::unique_ptr<ScriptBinding> ShowParentVersion(int& flag);
  BindingList ShowDocuments(int include_attribute_files, int& flag);
  BindingList ShowDocumentVersions(int include_attribute_files, int& flag);
  std::unique_ptr<ScriptBinding> ShowNextVersion(std::string_view branch, int& flag);
  BindingList ShowBranchSplits(int& flag);
  std::unique_ptr<ScriptBinding> ShowChildVersion(std::string_view product, int& flag);
  int IsCloser(const KVVersion& other, int& flag);

  void ClearRecord();

 private:
  struct Record {
    std::string branch;
    std::string ancestor;
    std::string locked_by;
    bool loaded = false;
    bool found = false;
    bool working = false;
    bool archive = false;
    bool prerelease = false;
    bool locked = false;
    bool locked_by_me = false;
  };

  void LoadRecord();
  void TraceCall(std::string_view method) const;
  // Sends the line to the local server or runs it here; the flag from the
  // result. True on success.
  bool Route(std::string_view method, const std::string& line, int& flag);
  bool Execute(std::string_view method, const std::string& line, int& flag);
  void AfterRelease(std::string_view name);
  void KnownMissing();
  void BecomeWork(std::string_view branch, std::string_view ancestor);
  BindingList WalkRecords(const char* context, int& flag, bool products, bool existing_only,
                          bool documents_as_versions, int include_attribute_files);
  std::unique_ptr<ScriptBinding> NewVersion(std::string_view product, std::string_view version) const;
  BindingList CollectParents(bool with_products, int& flag);

  std::string product_;
  std::string version_;
  Record record_;
};

class KVVersionBinding final : public ScriptBinding {
 public:
  KVVersionBinding(std::string_view product, std::string_view version, MessageSink* sink) : ScriptBinding(sink) {
    ScriptBinding::Bind(std::make_unique<KVVersion>(product, version, this));
  }
  const KVVersion* Version() const { return static_cast<const KVVersion*>(Object()); }
  KVVersion* Version() { return static_cast<KVVersion*>(Object()); }
  std::string GetProductName() const { return Version()->ProductName(); }
  std::string GetVersionName() const { return Version()->VersionName(); }

  // The failure-flag protocol around one operation of the version.
  template <class Operation>
  auto Call(int& failed, Operation&& operation) const {
    return Forward<KVVersion>(failed, std::forward<Operation>(operation));
  }
};
