// The attribute records one operation touches, and the moves of attributes
// that follow product and document operations.
//
// An AttributeSet lives for one operation: it holds at most one product-
// level record and one record per work version (looked up by version name
// ignoring case), each read under its lock. Destroying the set unlocks
// every record and restores every protection.
//
// Document versions are named by pairs {document name, document version
// id}; their attributes lie under "name/id".
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/db/cil_cursor.h"
#include "engine/attributes/attribute_records.h"

class CilModel;

using DocVersionPair = std::pair<std::string, std::string>;

class AttributeSet {
 public:
  AttributeSet(std::string product, std::string context);
  ~AttributeSet();
  AttributeSet(const AttributeSet&) = delete;
  AttributeSet& operator=(const AttributeSet&) = delete;

  // The record already in the set, or a new one: with `write` created on
  // disk and locked before it is read. None on failure.
  AttributeRecord* ProductRecord(std::string_view directory, bool write);
  AttributeRecord* VersionRecord(std::string_view version, std::string_view directory, bool write);
  void SelectDocument(AttributeRecord& record, std::string_view name, std::string_view id);
  // Writes every modified record and unlocks it; -1 when any failed.
  int SaveAll();

  int CreateProductFile(std::string_view directory);
  int CreateVersionFile(std::string_view version, std::string_view directory);
  int DeleteProductFile(std::string_view directory);
  int DeleteVersionFile(std::string_view version, std::string_view directory);
  int RemoveDocumentsFromProduct(std::string_view directory, const std::vector<DocVersionPair>& pairs);
  int RemoveDocumentFromVersion(std::string_view version, std::string_view directory, std::string_view name,
                                std::string_view id);
  int MoveDocumentsToProduct(std::string_view product_directory, std::string_view version,
                             std::string_view version_directory, const std::vector<DocVersionPair>& pairs);
  int CopyProductToVersion(std::string_view product_directory, std::string_view version,
                           std::string_view version_directory, const DocVersionPair& from, const DocVersionPair& to);
  int CopyVersionToVersion(std::string_view from_version, std::string_view from_directory,
                           std::string_view to_version, std::string_view to_directory, const DocVersionPair& from,
                           const DocVersionPair& to);
  // The values of the from key become those of the to key, and so on for
  // every value's sub-keys; nothing when the from key has no value.
  static void CopyTree(AttributeRecord& from, const std::string& from_key, AttributeRecord& to,
                       const std::string& to_key);

 private:
  struct VersionRecordEntry {
    std::string version;
    std::unique_ptr<VersionAttributeRecord> record;
  };
  AttributeRecord* Prepare(AttributeRecord* record, bool write);
  int Write(AttributeRecord& record);

  std::string product_;
  std::string context_;
  std::unique_ptr<ProductAttributeRecord> product_record_;
  std::vector<VersionRecordEntry> versions_;
};

// How many versions of the model hold exactly that document version,
// counting up to the limit.
int cmd_CountVersionsHolding(CilModel& model, std::string_view name, std::string_view id, int limit);

// Positions the cursor on the document version record of the identity:
// "%s: illegal document identity: %s" or "%s: Unknown document: %s". 0 or -1.
int cmd_FindDocumentRecord(const std::string& identity, CilCursor& cursor, const char* context);
// The record that holds the positioned document version's attributes (the
// product level for a stored copy, the work version's otherwise), its key
// prefix set to "name/id"; none when it cannot be had.
AttributeRecord* cmd_DocumentRecordFor(AttributeSet& set, CilCursor& cursor, bool write, const char* context);

// The attributes of one document version named by an identity: the cursor
// on its record, the set of the operation and the record that holds them.
struct DocumentAttributes {
  // 0, or the failure of the look-up (reported), or -1 without a record.
  int Open(const std::string& identity, const char* context, bool write);
  std::unique_ptr<CilCursor> cursor;
  std::unique_ptr<AttributeSet> set;
  AttributeRecord* record = nullptr;
};
