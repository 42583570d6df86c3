// KVDocument: one document of one version of one product, and KVDocVers:
// one document version of a product, whatever versions hold it.
//
// A KVDocument reads its record from the product database once and keeps
// it until an operation that changes the document clears it; the changing
// operations run command lines through the command engine (or the product's
// route) and the engine's copy and attribute workers. Every operation with
// a flag sets it to 1 first and clears it on success.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "objects/model/kv_object.h"

class TextFilter;

class KVDocument final : public KVObject {
 public:
  KVDocument(std::string_view product, std::string_view version, std::string_view document, ScriptBinding* owner)
      : KVObject(owner), product_(product), version_(version), document_(document) {}
  std::string GetName() const override { return document_; }
  std::string GetIdentity() const override { return identity_; }
  const std::string& ProductName() const { return product_; }
  const std::string& VersionName() const { return version_; }
  const std::string& DocumentName() const { return document_; }

  // "(product;version)document", "(product)document" without a version,
  // the bare document name without a product.
  std::string CommandIdentity() const;
  // Reads the record once; ClearRecord makes the next question read again.
  void LoadRecord();
  void ClearRecord();

  void LinkToFile(std::string_view file, int& flag);
  void CopyToFile(std::string_view file, int& flag);
  void FilterToFile(std::string_view file, const TextFilter* filter, int& flag);
  void CopyFromFile(std::string_view file, int& flag);
  void FilterFromFile(std::string_view file, const TextFilter* filter, int& flag);
  void Copy(KVDocument& source, int& flag);
  void Create(int& flag);
  void Delete(int& flag);
  void Lock(int& flag);
  void UnLock(int& flag);
  void Release(int& flag);
  void Update(int& flag);
  void UnUpdate(int& flag);
  // The first line "get document" printed.
  std::string Get(std::string_view file, int& flag);
  void Put(std::string_view file, int& flag);
  // The given file becomes the document's file.
  void Restore(std::string_view file, int& flag);

  void SetSingleAttribute(std::string_view name, std::string_view value, int& flag);
  void DeleteAttribute(std::string_view name, int& flag);
  void SetMultiAttribute(std::string_view name, const std::vector<std::string>& values, int& flag);
  std::string ShowSingleAttribute(std::string_view name, int& flag);
  std::vector<std::string> ShowMultiAttribute(std::string_view name, int& flag);
  // The attribute file is "dba.oaf" of the product directory under root;
  // the key is made of this document's name, b and a.
  void SetSingleFileAttribute(std::string_view root, std::string_view a, std::string_view b,
                              std::string_view value, int& flag);
  void SetMultiFileAttribute(std::string_view root, std::string_view a, std::string_view b,
                             const std::vector<std::string>& values, int& flag);
  std::string ShowSingleFileAttribute(std::string_view root, std::string_view a, std::string_view b, int& flag);
  std::vector<std::string> ShowMultiFileAttribute(std::string_view root, std::string_view a, std::string_view b,
                                                  int& flag);
  void DeleteFileAttribute(std::string_view root, std::string_view a, std::string_view b, int& flag);

  std::string ShowFilespec(int& flag);
  std::string ShowIdentity(int& flag);
  std::string GetDocVersName(int& flag);
  int Exists(int& flag);
  int ExistOnDisk();
  int IsWorking(int& flag);
  // 1 with the user in `user` when a 'D' lock is held, else 0.
  int IsLocked(std::string& user, int& flag);
  int IsLockedByMe(int& flag);
  std::string ShowOwner(int& flag);
  int IsOwner(int& flag);
  int HasModifyAccess(int& flag) { return IsOwner(flag); }
  std::int64_t GetMTime(int& flag);
  int IsAttributeFile(int& flag) const;
  // 0 when both files have equal contents, 1 when not, -1 when either
  // cannot be compared.
  int IsEqual(KVDocument& other, int& flag);
  BindingList ShowParents(int& flag);
  BindingList ShowAllDocVers(int& flag);

 private:
  void TraceCall(std::string_view method, std::string_view a1 = {}, std::string_view a2 = {}) const;
  // Runs a line in this process; clears the record when it succeeded and
  // `clears` is set.
  void RunLine(std::string_view method, const std::string& line, bool clears, int& flag);
  // A text of the record; the flag set when the document is not found.
  std::string RecordText(std::string KVDocument::*field, int& flag);
  void CopyThrough(std::string_view from, std::string_view to, const TextFilter* filter, int& flag);
  // Walks every version of the product and hands each document record
  // of this document version to visit (version name); the flag as the
  // product search leaves it.
  template <class Visit>
  void WalkHolders(Visit&& visit, int& flag);

  std::string product_;
  std::string version_;
  std::string document_;
  // The record.
  std::string identity_;
  std::string filespec_;
  std::string doc_version_;
  bool loaded_ = false;
  bool found_ = false;
  bool working_ = false;
};

class KVDocVers final : public KVObject {
 public:
  KVDocVers(std::string_view product, std::string_view document, std::string_view doc_version,
            ScriptBinding* owner)
      : KVObject(owner), product_(product), document_(document), doc_version_(doc_version) {}
  std::string GetIdentity() const override { return "(" + product_ + ")" + document_ + ";" + doc_version_; }
  const std::string& ProductName() const { return product_; }
  const std::string& DocumentName() const { return document_; }
  const std::string& DocVersName() const { return doc_version_; }

  // The first version in file order holding the document version.
  void LoadRecord();
  int Exists();
  int IsWorking();
  int IsVaultDoc();
  std::string ShowFilespec();
  // A KVDocument for every named version holding it, the last found first.
  BindingList ShowKVDocContainingMe(int& flag);
  std::unique_ptr<ObjectBinding> ShowOneKVDoc(int& flag);

 private:
  void TraceCall(std::string_view method) const;

  std::string product_;
  std::string document_;
  std::string doc_version_;
  bool loaded_ = false;
  bool found_ = false;
  int working_ = -1;
  std::string filespec_;
  std::string containing_version_;
};

class KVDocumentBinding final : public ScriptBinding {
 public:
  KVDocumentBinding(std::string_view product, std::string_view version, std::string_view document,
                    MessageSink* sink)
      : ScriptBinding(sink) {
    Bind(std::make_unique<KVDocument>(product, version, document, this));
  }
  const KVDocument* Document() const { return static_cast<const KVDocument*>(Object()); }
  KVDocument* Document() { return static_cast<KVDocument*>(Object()); }
  std::string GetProductName() const { return Document()->ProductName(); }
  std::string GetVersionName() const { return Document()->VersionName(); }
  std::string GetDocumentName() const { return Document()->DocumentName(); }
  // Attribute files are named "*.oaf", whatever the database holds.
  int IsAttributeFile(int& failed) const override {
    return Forward<KVDocument>(failed, [&](KVDocument& document) { return document.IsAttributeFile(failed); }, -1);
  }
};

class KVDocVersBinding final : public ScriptBinding {
 public:
  KVDocVersBinding(std::string_view product, std::string_view document, std::string_view doc_version,
                   MessageSink* sink)
      : ScriptBinding(sink) {
    Bind(std::make_unique<KVDocVers>(product, document, doc_version, this));
  }
  const KVDocVers* DocVers() const { return static_cast<const KVDocVers*>(Object()); }
  KVDocVers* DocVers() { return static_cast<KVDocVers*>(Object()); }
  std::string GetProductName() const { return DocVers()->ProductName(); }
  std::string GetDocumentName() const { return DocVers()->DocumentName(); }
  std::string GetDocVersName() const { return DocVers()->DocVersName(); }
};
