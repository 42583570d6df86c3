// The attribute objects of the object model: KVAttribute (the attribute
// file a document is, or a named one for a document), KVDocVersAttr (the
// attribute record of a document version in its product's or version's
// attribute set) and KVFileAttribute (the "dba.oaf" of a product directory
// under a root). Each holds at most one loaded file or set: read-only, or
// read-write under a lock that unloading with saving releases. Destroying
// one unloads it: the attribute files without saving, releasing a held
// lock; the attribute set saving when it was loaded writable.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "base/names/entry_handler.h"
#include "objects/model/kv_object.h"

class AttributeFileAccess;
class AttributeRecord;
class AttributeSet;
class DocHandle;
class KVDocument;
class KVDocVers;

// The values of a multi-valued attribute on their way in and out of an
// attribute file: read into it, each value is appended; written from it,
// the values come in order and -2 follows the last one.
class AttrValueList final : public EntryHandler {
 public:
  AttrValueList() = default;
  explicit AttrValueList(std::vector<std::string> values) : values_(std::move(values)) {}
  int ReadLine(std::string& line) override;
  int WriteLine(std::string_view line) override;
  std::vector<std::string> Take() { return std::move(values_); }

 private:
  std::vector<std::string> values_;
  std::size_t next_ = 0;
};

class KVAttribute final : public KVObject {
 public:
  explicit KVAttribute(ScriptBinding* owner);
  ~KVAttribute() override;

  // The attribute file loaded next in place of the document itself.
  void SetFileName(std::string_view name) { file_name_ = name; }

  void LoadReadOnly(KVDocument& document, int& flag);
  void LoadReadWrite(KVDocument& document, int& flag);
  void UnLoadReadOnly(int& flag);
  void UnLoadReadWrite(int& flag);
  std::string GetSingleAttribute(std::string_view name, int& flag);
  std::vector<std::string> GetMultiAttribute(std::string_view name, int& flag);
  void SetSingleAttribute(std::string_view name, std::string_view value, int& flag);
  void SetMultiAttribute(std::string_view name, const std::vector<std::string>& values, int& flag);
  void Remove(std::string_view name, int& flag);
  int Exists(std::string_view name);

 private:
  void TraceCall(std::string_view method, std::string_view a1 = {}, std::string_view a2 = {}) const;
  int Load(KVDocument& document, bool writable, std::string_view method);
  void Unload();
  // The product's global attribute document is saved through a copy in
  // the product's "tmp" directory and a restore, under its document lock.
  int SaveThroughRestore();

  std::unique_ptr<AttributeFileAccess> file_;
  std::unique_ptr<DocHandle> document_;
  std::string document_text_;
  std::string product_;
  std::string file_name_;
  bool locked_ = false;
  bool force_lock_ = false;
};

class KVDocVersAttr final : public KVObject {
 public:
  explicit KVDocVersAttr(ScriptBinding* owner);
  ~KVDocVersAttr() override;

  void LoadReadOnly(KVDocVers& doc_version, int& flag);
  void LoadReadWrite(KVDocVers& doc_version, int& flag);
  void SetupDocVers(KVDocVers& doc_version, int writable, int& flag);
  void UnLoadReadOnly(int& flag);
  void UnLoadReadWrite(int& flag);
  std::string GetSingleAttribute(std::string_view name, int& flag);
  std::vector<std::string> GetMultiAttribute(std::string_view name, int& flag);
  void SetSingleAttribute(std::string_view name, std::string_view value, int& flag);
  void SetMultiAttribute(std::string_view name, const std::vector<std::string>& values, int& flag);
  void Remove(std::string_view name, int& flag);
  int Exists(std::string_view name);

 private:
  void TraceCall(std::string_view method, std::string_view a1 = {}, std::string_view a2 = {}) const;
  void Load(KVDocVers& doc_version, bool writable, std::string_view method, int& flag);
  int Select(KVDocVers& doc_version, bool writable);
  // 0, or -1 when a writable set could not be saved.
  int Unload();

  std::unique_ptr<AttributeSet> set_;
  AttributeRecord* record_ = nullptr;
  bool writable_ = false;
};

class KVFileAttribute final : public KVObject {
 public:
  explicit KVFileAttribute(ScriptBinding* owner);
  ~KVFileAttribute() override;

  void LoadReadOnly(std::string_view root, KVDocument& document, int& flag);
  void LoadReadWrite(std::string_view root, KVDocument& document, int& flag);
  void UnLoadReadOnly(int& flag);
  void UnLoadReadWrite(int& flag);
  // The key: the document name, "/", b, "/", a.
  std::string GetSingleAttribute(std::string_view a, std::string_view b, int& flag);
  std::vector<std::string> GetMultiAttribute(std::string_view a, std::string_view b, int& flag);
  void SetSingleAttribute(std::string_view a, std::string_view b, std::string_view value, int& flag);
  void SetMultiAttribute(std::string_view a, std::string_view b, const std::vector<std::string>& values,
                         int& flag);
  void Remove(std::string_view a, std::string_view b, int& flag);

 private:
  void TraceCall(std::string_view method, std::string_view a1 = {}, std::string_view a2 = {}) const;
  int Load(std::string_view root, KVDocument& document, bool writable, std::string_view method);
  void Unload();
  std::string Key(std::string_view a, std::string_view b) const;

  std::unique_ptr<AttributeFileAccess> file_;
  std::string path_;
  std::string document_;
  bool locked_ = false;
};

class KVAttributeBinding final : public ScriptBinding {
 public:
  explicit KVAttributeBinding(MessageSink* sink) : ScriptBinding(sink) { Bind(std::make_unique<KVAttribute>(this)); }
  KVAttribute* Attribute() const { return static_cast<KVAttribute*>(Object()); }
  // No flag: names the file the next load reads.
  void SetFileName(std::string_view name) { Attribute()->SetFileName(name); }
};

class KVDocVersAttrBinding final : public ScriptBinding {
 public:
  explicit KVDocVersAttrBinding(MessageSink* sink) : ScriptBinding(sink) {
    Bind(std::make_unique<KVDocVersAttr>(this));
  }
  KVDocVersAttr* Attribute() const { return static_cast<KVDocVersAttr*>(Object()); }
};

// The file attributes of KVDocument; no script class.
class KVFileAttributeBinding final : public ScriptBinding {
 public:
  explicit KVFileAttributeBinding(MessageSink* sink) : ScriptBinding(sink) {
    Bind(std::make_unique<KVFileAttribute>(this));
  }
  KVFileAttribute* Attribute() const { return static_cast<KVFileAttribute*>(Object()); }
};
