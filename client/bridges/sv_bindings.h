// The script bindings of the SV classes: the values that SVProduct,
// SVDocument, SVVersion, SVAlias, SVDocVers, SVExternalFile and
// SVExternalProduct holders own. Each binding owns one native object
// (sv_native.h) and answers the class's members; the SV value provider
// (sv_provider.h) turns a member call into a call of the operation of the
// same name.
//
// Life: made by a script Constructor, by a value maker from a tree item
// (SvValue_From...Item below) or by Clone when a script copies a value;
// owned by the holder it is given to and destroyed with it.
//
// Answers: every operation answers 0 or "" when the binding holds no native
// object; the item tests (the ...OK members, IsSelected) answer 0 when the
// value has no item or its item is gone. An SV argument may be none (a
// null value); the two-item tests then answer 0.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "client/bridges/sv_native.h"
#include "objects/model/kv_handles.h"
#include "objects/model/kv_object.h"

class TreeItem;

class SvBinding : public ScriptBinding {
 public:
  // The text the value shows (the provider's DisplayText).
  virtual std::string DisplayText() const = 0;
  // A copy of the value: identity, stored texts, item and state.
  virtual std::unique_ptr<SvBinding> CloneBinding() const = 0;
  virtual SvNativeObject* Native() const = 0;
  // The native object's item, or none.
  TreeItem* Item() const;
  int IsSelected() const;
};

class SvDocumentBinding;

class SvProductBinding final : public SvBinding {
 public:
  SvProductBinding(std::string_view product, std::string_view version, std::string_view parent_path);
  explicit SvProductBinding(std::unique_ptr<SvNativeProduct> native) : native_(std::move(native)) {}
  std::string DisplayText() const override { return GetProductName(); }
  std::unique_ptr<SvBinding> CloneBinding() const override { return Clone(); }
  SvNativeObject* Native() const override { return native_.get(); }
  SvNativeProduct* Product() const { return native_.get(); }
  std::unique_ptr<SvProductBinding> Clone() const;

  std::string GetProductName() const;
  std::string GetVersionName() const;
  std::string GetProductPath() const;
  int IsExpanded() const;
  int HasSubProducts() const;
  int IsOverride() const;
  int ExistOnDisk() const;
  // A new value of the parent product's item; none without one.
  std::unique_ptr<SvProductBinding> GetParent() const;
  std::string GetOwner() const;
  int IsOwner() const;
  int HasModifyAccess() const;
  std::unique_ptr<KVPathBinding> SuggestKVPath() const;

  int UnIntroduceOK() const;
  int UnAssignOK() const;
  int OverrideOK() const;
  int UnOverrideOK() const;
  int CleanOK() const;
  int CreateDocOK() const;
  int DNDExternalDropOK() const;
  int DeleteOK(int flag) const;
  int AssignOK(const SvProductBinding* product) const;
  int DNDCreateDocOK(const SvDocumentBinding* document) const;
  int BindOK(const SvProductBinding* product) const;
  int UnBindOK(const SvProductBinding* product) const;

 private:
  std::unique_ptr<SvNativeProduct> native_;
};

class SvDocumentBinding final : public SvBinding {
 public:
  SvDocumentBinding(std::string_view product, std::string_view version, std::string_view document,
                    std::string_view parent_path);
  explicit SvDocumentBinding(std::unique_ptr<SvNativeDocument> native) : native_(std::move(native)) {}
  std::string DisplayText() const override { return GetDocumentName(); }
  std::unique_ptr<SvBinding> CloneBinding() const override { return Clone(); }
  SvNativeObject* Native() const override { return native_.get(); }
  SvNativeDocument* Document() const { return native_.get(); }
  std::unique_ptr<SvDocumentBinding> Clone() const;

  std::string GetDocumentName() const;
  std::string GetDocVersName() const;
  std::string GetProductName() const;
  std::string GetVersionName() const;
  std::string GetProductPath() const;
  std::string GetFilespec() const;
  // "(product;version)document;document version".
  std::string GetIdentity() const;
  int IsWorking() const;
  int ExistOnDisk() const;
  std::string GetOwner() const;
  int IsOwner() const;
  int HasModifyAccess() const;
  // The script object's own form (with a failure flag) stays visible.
  using SvBinding::IsAttributeFile;
  int IsAttributeFile() const;

  int UpdateOK() const;
  // Asks the engine whether the document has a line to go back to; reads
  // the product database, changes nothing.
  int UnUpdateOK() const;
  int ReleaseOK() const;
  int DeleteOK() const;
  int OpenOK() const;
  int CopyToMeOK() const;
  int LockOK() const;
  int UnLockOK() const;
  int DNDCopyToMeOK(const SvDocumentBinding* document) const;

 private:
  std::unique_ptr<SvNativeDocument> native_;
};

class SvDocVersBinding;

class SvVersionBinding final : public SvBinding {
 public:
  SvVersionBinding(std::string_view product, std::string_view version);
  explicit SvVersionBinding(std::unique_ptr<SvNativeVersion> native) : native_(std::move(native)) {}
  std::string DisplayText() const override { return GetVersionName(); }
  std::unique_ptr<SvBinding> CloneBinding() const override { return Clone(); }
  SvNativeObject* Native() const override { return native_.get(); }
  SvNativeVersion* Version() const { return native_.get(); }
  std::unique_ptr<SvVersionBinding> Clone() const;

  std::string GetProductName() const;
  std::string GetVersionName() const;
  std::string GetBranchName() const;
  std::string GetAncestorName() const;
  int IsCurrent() const;
  int IsWorking() const;
  int IsSiteAccessOK() const;
  // A version answers for its product.
  std::string GetOwner() const;
  int IsOwner() const;
  int HasModifyAccess() const;

  int SetOK() const;
  int UpdateOK() const;
  int BranchOK() const;
  int ReleaseOK() const;
  int DiffOK() const;
  int DeleteOK() const;
  int CopyOK() const;
  int MergeOK(const SvVersionBinding* version) const;
  int BringoverOK(const SvVersionBinding* version) const;
  int DNDCreateDocOK(const SvDocVersBinding* doc_version) const;

 private:
  std::unique_ptr<SvNativeVersion> native_;
};

class SvAliasBinding final : public SvBinding {
 public:
  SvAliasBinding(std::string_view product, std::string_view version, std::string_view alias);
  explicit SvAliasBinding(std::unique_ptr<SvNativeAlias> native) : native_(std::move(native)) {}
  std::string DisplayText() const override { return GetAliasName(); }
  std::unique_ptr<SvBinding> CloneBinding() const override { return Clone(); }
  SvNativeObject* Native() const override { return native_.get(); }
  std::unique_ptr<SvAliasBinding> Clone() const;

  std::string GetProductName() const;
  std::string GetVersionName() const;
  std::string GetAliasName() const;
  int IsCurrent() const;
  int IsSiteAccessOK() const;

 private:
  std::unique_ptr<SvNativeAlias> native_;
};

class SvDocVersBinding final : public SvBinding {
 public:
  SvDocVersBinding(std::string_view product, std::string_view version, std::string_view document,
                   std::string_view doc_version);
  explicit SvDocVersBinding(std::unique_ptr<SvNativeDocVers> native) : native_(std::move(native)) {}
  std::string DisplayText() const override { return GetDocVersName(); }
  std::unique_ptr<SvBinding> CloneBinding() const override { return Clone(); }
  SvNativeObject* Native() const override { return native_.get(); }
  SvNativeDocVers* DocVers() const { return native_.get(); }
  std::unique_ptr<SvDocVersBinding> Clone() const;

  std::string GetProductName() const;
  std::string GetVersionName() const;
  std::string GetDocumentName() const;
  std::string GetDocVersName() const;
  // The stored file specification, else the document's as the object
  // model gives it (not stored).
  std::string GetFilespec() const;
  std::string GetIdentity() const;
  int IsWorking() const;
  // The script object's own form (with a failure flag) stays visible.
  using SvBinding::IsAttributeFile;
  int IsAttributeFile() const;
  int ExistOnDisk() const;
  int DNDCopyToMeOK(const SvDocVersBinding* doc_version) const;

 private:
  std::unique_ptr<SvNativeDocVers> native_;
};

class SvExternalFileBinding final : public SvBinding {
 public:
  SvExternalFileBinding(std::string_view file_spec, std::string_view label);
  std::string DisplayText() const override { return GetFilespec(); }
  std::unique_ptr<SvBinding> CloneBinding() const override { return Clone(); }
  SvNativeObject* Native() const override { return native_.get(); }
  std::unique_ptr<SvExternalFileBinding> Clone() const;

  std::string GetFilespec() const;
  std::string GetDataLabel() const;

 private:
  std::unique_ptr<SvNativeExternalFile> native_;
};

class SvExternalProductBinding final : public SvBinding {
 public:
  SvExternalProductBinding(std::string_view product, std::string_view version, std::string_view root_path);
  std::string DisplayText() const override { return GetProductName(); }
  std::unique_ptr<SvBinding> CloneBinding() const override { return Clone(); }
  SvNativeObject* Native() const override { return native_.get(); }
  std::unique_ptr<SvExternalProductBinding> Clone() const;

  std::string GetProductName() const;
  std::string GetVersionName() const;
  std::string GetRootpath() const;

 private:
  std::unique_ptr<SvNativeExternalProduct> native_;
};

// --- Value makers: a new value for what a view's item shows ------------------------

// Product: parent path = the item's path; state 1 with children, 3 when a
// descendant is a product, +4 hash-marked (an override), +8 working.
std::unique_ptr<SvProductBinding> SvValue_FromProductItem(TreeItem* item);
// Document: parent path = the parent item's path; document version and file
// from the item; state 8 when working.
std::unique_ptr<SvDocumentBinding> SvValue_FromDocumentItem(TreeItem* item);
// Version: ancestor = the parent item's version; branch = the item's line;
// state 16 current, +8 working, +32 own site.
std::unique_ptr<SvVersionBinding> SvValue_FromVersionItem(TreeItem* item);
// Alias: state 16 current, +8 working, +32 when the parent version is of the
// own site.
std::unique_ptr<SvAliasBinding> SvValue_FromAliasItem(TreeItem* item);
// Document version: the item's file as file specification; state 8 working.
std::unique_ptr<SvDocVersBinding> SvValue_FromDocVersItem(TreeItem* item);

// Parts of a value: every out text emptied first. A product gives product,
// version and product path; a document also its name.
void SvValue_GetDocumentParts(const SvBinding* value, std::string& product, std::string& version,
                              std::string& document, std::string& path);
// A version gives its name; an alias its alias name; a document version its
// version and document version names.
void SvValue_GetVersionParts(const SvBinding* value, std::string& version, std::string& alias,
                             std::string& doc_version);

// "product,version,root path" with the root path the object model gives.
void ExternalProduct_FormatText(std::string_view product, std::string_view version, std::string& out);
// The reverse: up to the first comma, up to the second, the rest.
void ExternalProduct_SplitText(std::string_view text, std::string& product, std::string& version,
                               std::string& root_path);
