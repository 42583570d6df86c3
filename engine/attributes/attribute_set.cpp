/*
 * Gathers the attribute records one operation needs, at most one for the product level and one per
 * work version, and copies, moves or removes the attributes of document versions in them. Records
 * asked for with write are created, locked and read on first use, changed in memory, and reach the
 * disk through Write or SaveAll, which also unlock them. The free functions lead from a document
 * identity to a cursor standing on its entry, and from that entry to the record that holds its
 * attributes. DocumentAttributes::Open runs these steps in order.
 */
#include "engine/attributes/identity_cause.h"
#include "engine/attributes/attribute_set.h"

#include "base/db/cil_cursor.h"
#include "base/db/cil_files.h"
#include "base/doc/doc_handle.h"
#include "base/doc/managed_source.h"
#include "base/names/identity_text.h"
#include "base/text/cstr.h"
#include "base/text/message.h"
#include "base/text/silence_scope.h"
#include "engine/cil/cil_model.h"
#include "engine/cil/product_checks.h"
#include "engine/change/version_release_check.h"

namespace {

std::string PairKey(const DocVersionPair& pair) { return pair.first + "/" + pair.second; }

}  // namespace

AttributeSet::AttributeSet(std::string product, std::string context)
    : product_(std::move(product)), context_(std::move(context)) {}

// Destruction unlocks but does not save: changes not passed to Write or SaveAll are lost.
AttributeSet::~AttributeSet() {
  // Each record's destructor unlocks first and restores what it lifted.
  versions_.clear();
  product_record_.reset();
}

// Without write nothing is created or locked, and a missing file reads as an empty table. After a
// failure the record stays in the set, and a lock it already took is held until the set goes.
AttributeRecord* AttributeSet::Prepare(AttributeRecord* record, bool write) {
  if (write && record->Create() != 0) return nullptr;
  // Locked before it is read: a change read without the lock could be
  // based on a file another process is about to replace.
  if (write && record->Lock() != 0) return nullptr;
  if (record->Read() != 0) return nullptr;
  return record;
}

AttributeRecord* AttributeSet::ProductRecord(std::string_view directory, bool write) {
  // The directory and the write flag count on the first call only. An operation that needs the
  // record for writing must therefore ask for it with write first.
  if (product_record_) return product_record_.get();
  product_record_ = std::make_unique<ProductAttributeRecord>(product_, context_, directory);
  return Prepare(product_record_.get(), write);
}

AttributeRecord* AttributeSet::VersionRecord(std::string_view version, std::string_view directory, bool write) {
  // Names that differ only in case share one record, so "V1" and "v1" do not compete for the lock
  // on the same file.
  for (VersionRecordEntry& entry : versions_)
    if (cstr_CompareNoCase(entry.version, version) == 0) return entry.record.get();
  // The entry holds its record by pointer, so record pointers handed out earlier stay valid while
  // the list grows.
  versions_.push_back({std::string(version),
                       std::make_unique<VersionAttributeRecord>(product_, context_, std::string(directory))});
  // Set before Prepare, because the Lock in there may refuse the version and name it in the
  // message.
  versions_.back().record->SetVersionName(std::string(version));
  return Prepare(versions_.back().record.get(), write);
}

// The prefix stays until the next selection and is put before every key, full ones included. The
// copying and removing methods pass full keys, so they need records with no document selected.
void AttributeSet::SelectDocument(AttributeRecord& record, std::string_view name, std::string_view id) {
  record.SetKeyPrefix(std::string(name) + "/" + std::string(id));
}

int AttributeSet::Write(AttributeRecord& record) {
  int result = 0;
  if (record.IsModified()) {
    // If the protection cannot be lifted, nothing is saved, but the lock is still released below.
    result = record.Unprotect(true);
    if (result == 0) {
      result = record.Save();
      int restored = record.Reprotect();
      if (result == 0) result = restored;
    }
  }
  // Comes after Reprotect because Unlock lifts and restores the protection itself. The record
  // stays in the set afterwards, but without its lock.
  int unlocked = record.Unlock();
  return result != 0 ? result : unlocked;
}

// Goes on after a failure so that the remaining records are still written and unlocked; the result
// says only that something failed.
int AttributeSet::SaveAll() {
  int failed = 0;
  if (product_record_ && Write(*product_record_) != 0) failed = -1;
  for (VersionRecordEntry& entry : versions_)
    if (Write(*entry.record) != 0) failed = -1;
  return failed;
}

int AttributeSet::CreateProductFile(std::string_view directory) {
  // Uses a record of its own, apart from those the set holds, and takes no lock.
  ProductAttributeRecord record(product_, context_, directory);
  return record.Create();
}

int AttributeSet::CreateVersionFile(std::string_view, std::string_view directory) {
  VersionAttributeRecord record(product_, context_, std::string(directory));
  return record.Create();
}

int AttributeSet::DeleteProductFile(std::string_view directory) {
  ProductAttributeRecord record(product_, context_, directory);
  return record.Delete();
}

int AttributeSet::DeleteVersionFile(std::string_view, std::string_view directory) {
  VersionAttributeRecord record(product_, context_, std::string(directory));
  return record.Delete();
}

int AttributeSet::RemoveDocumentsFromProduct(std::string_view directory, const std::vector<DocVersionPair>& pairs) {
  if (pairs.empty()) return 0;
  // Asking for the record with write would create a missing file, so a separate record looks
  // first; with no file there is nothing to remove.
  ProductAttributeRecord probe(product_, context_, directory);
  if (!probe.FileExists()) return 0;
  AttributeRecord* record = ProductRecord(directory, true);
  if (!record) return -1;
  // The result is ignored because a document version may have no attributes. If no key was found,
  // the record stays unmodified and SaveAll just unlocks it.
  for (const DocVersionPair& pair : pairs) record->Remove(PairKey(pair));
  return SaveAll();
}

int AttributeSet::RemoveDocumentFromVersion(std::string_view version, std::string_view directory,
                                            std::string_view name, std::string_view id) {
  // Looks first, so that removing a document does not create an attribute file in the work
  // version.
  VersionAttributeRecord probe(product_, context_, std::string(directory));
  if (!probe.FileExists()) return 0;
  AttributeRecord* record = VersionRecord(version, directory, true);
  if (!record) return -1;
  record->Remove(std::string(name) + "/" + std::string(id));
  return SaveAll();
}

int AttributeSet::MoveDocumentsToProduct(std::string_view product_directory, std::string_view version,
                                         std::string_view version_directory,
                                         const std::vector<DocVersionPair>& pairs) {
  // Opened for writing before the work level is looked at, so the product file is created even
  // when the version has no attributes.
  AttributeRecord* product = ProductRecord(product_directory, true);
  if (!product) return -1;
  VersionAttributeRecord probe(product_, context_, std::string(version_directory));
  if (probe.FileExists()) {
    AttributeRecord* work = VersionRecord(version, version_directory, true);
    if (!work) return -1;
    for (const DocVersionPair& pair : pairs) {
      // Both sides use the same key: "chap.txt/3/Author" keeps its name and just changes level.
      // The copy must come before the removal, which takes the whole tree below the key.
      CopyTree(*work, PairKey(pair), *product, PairKey(pair));
      work->Remove(PairKey(pair));
    }
    // The work level first: a failure after it leaves the attributes at
    // the product level, where the released document now is.
    int result = Write(*work);
    if (result != 0) return result;
  }
  return Write(*product);
}

int AttributeSet::CopyProductToVersion(std::string_view product_directory, std::string_view version,
                                       std::string_view version_directory, const DocVersionPair& from,
                                       const DocVersionPair& to) {
  // Without a product file there is nothing to copy, and the work version gets no empty file
  // either.
  ProductAttributeRecord probe(product_, context_, product_directory);
  if (!probe.FileExists()) return 0;
  AttributeRecord* work = VersionRecord(version, version_directory, true);
  if (!work) return -1;
  // Only read, so it takes no lock; SaveAll later finds it unmodified and does not write it.
  AttributeRecord* product = ProductRecord(product_directory, false);
  if (!product) return -1;
  CopyTree(*product, PairKey(from), *work, PairKey(to));
  return SaveAll();
}

int AttributeSet::CopyVersionToVersion(std::string_view from_version, std::string_view from_directory,
                                       std::string_view to_version, std::string_view to_directory,
                                       const DocVersionPair& from, const DocVersionPair& to) {
  // The target is asked for first: if both names mean the same version, the second request returns
  // this locked record. The other way round, the first request would leave it unlocked and the
  // target would be written without a lock.
  AttributeRecord* target = VersionRecord(to_version, to_directory, true);
  if (!target) return -1;
  VersionAttributeRecord probe(product_, context_, std::string(from_directory));
  if (probe.FileExists()) {
    AttributeRecord* source = VersionRecord(from_version, from_directory, false);
    if (!source) return -1;
    CopyTree(*source, PairKey(from), *target, PairKey(to));
  }
  return SaveAll();
}

// A key's values are also tried as names of keys below it. Copying "chap.txt/3" to "chap.txt/4"
// with the value "Author" copies that value, then looks at "chap.txt/3/Author". If that holds
// "Smith", it is copied too, and "chap.txt/3/Author/Smith" is tried, has no values and ends the
// branch.
void AttributeSet::CopyTree(AttributeRecord& from, const std::string& from_key, AttributeRecord& to,
                            const std::string& to_key) {
  // Keys are walked with an explicit list: the depth of a tree read from
  // disk is bounded, but nothing here needs the call stack for it.
  std::vector<std::pair<std::string, std::string>> pending{{from_key, to_key}};
  while (!pending.empty()) {
    // Takes the pair out by value: a reference would dangle after pop_back.
    auto [source, target] = std::move(pending.back());
    pending.pop_back();
    std::vector<std::string> values;
    // The values are read into a list before anything is set, so source and target may be the same
    // record.
    if (from.GetMulti(source, values) != 0 || values.empty()) continue;
    to.SetMulti(target, values);
    // An empty value names no key below; following it would only give a key ending in "/".
    for (const std::string& value : values)
      if (!value.empty()) pending.emplace_back(source + "/" + value, target + "/" + value);
  }
}

// Stops counting at the limit, so a caller that wants to know whether more than one version holds
// the document can pass 2: with three holders the answer is still 2. The walk moves the model's
// current version.
int cmd_CountVersionsHolding(CilModel& model, std::string_view name, std::string_view id, int limit) {
  int count = 0;
  for (int more = model.FirstVersion(); more == 0 && count < limit; more = model.NextVersion())
    if (model.FindEntry(name, id, true) == 0) ++count;
  return count;
}

int cmd_FindDocumentRecord(const std::string& identity, CilCursor& cursor, const char* context) {
  std::string canonical;
  {
    // Keeps the lookup quiet. The scope closes before the reports below, which must be heard.
    SilenceScope quiet;
    auto document = doc_Open(identity);
    ManagedSource* managed = document ? document->source().AsManaged() : nullptr;
    if (managed && managed->Resolve() == MANAGED_RESOLVED) canonical = managed->identity();
  }
  VersionSpec spec;
  if (canonical.empty() || spec.Parse(canonical) != 0) {
    // An identity may fail to resolve because its version is being released; that cause is
    // reported instead of an illegal identity.
    if (cmd_VersionBeingReleased(identity) == 1 && spec.Parse(identity) == 0) {
      cmd_ReportBeingReleased(context, spec.product, spec.version);
    } else {
      cmd_ReportIllegalIdentity(context, identity);
    }
    return -1;
  }
  cursor.SetFollowPaths(0);
  if (cmd_FindProduct(context, spec.product, cursor, false) != 0) return -1;
  if (cmd_FindVersion(context, spec.version, cursor) != 0) return -1;
  // On success the cursor is left on the matching entry, from which the caller reads the name,
  // file number and version. Names are compared, not ids.
  while (cursor.NextEntry() == 0) {
    const CilRecord& entry = cursor.Entry();
    if (entry.IsDocVersion() && cil_SameName(entry.DocName(), spec.path)) return 0;
  }
  msg_ReportF(MSG_ERROR, "%s: Unknown document: %s", context, spec.path);
  return -1;
}

AttributeRecord* cmd_DocumentRecordFor(AttributeSet& set, CilCursor& cursor, bool write, const char*) {
  const CilRecord& entry = cursor.Entry();
  AttributeRecord* record = nullptr;
  std::string location = cursor.ProductLocation();
  // A file number marks a document stored at the product level, whose attributes lie in the
  // product's file; without one they lie in the file of the work version the cursor stands in.
  if (!entry.DocFileNumber().empty()) {
    std::string directory;
    if (cil_ProductDir(cursor.ProductEntry().ProductName(), location, directory) != 0) return nullptr;
    record = set.ProductRecord(directory, write);
  } else {
    std::string directory;
    if (cil_SubDir(cursor.ProductEntry().ProductName(), location, cursor.Version().VersionLine(), directory) != 0)
      return nullptr;
    record = set.VersionRecord(cursor.Version().VersionName(), directory, write);
  }
  // From here on the caller uses short names: for "chap.txt" with version "3", "Author" means
  // "chap.txt/3/Author".
  if (record) set.SelectDocument(*record, entry.DocName(), cursor.EntryVersion());
  return record;
}

// The record belongs to the set and is valid only as long as the set lives. With write it is
// returned locked, and the lock lasts until the set writes the record or is destroyed.
int DocumentAttributes::Open(const std::string& identity, const char* context, bool write) {
  cursor = std::make_unique<CilCursor>();
  int result = cmd_FindDocumentRecord(identity, *cursor, context);
  if (result != 0) return result;
  set = std::make_unique<AttributeSet>(std::string(cursor->ProductEntry().ProductName()), context);
  record = cmd_DocumentRecordFor(*set, *cursor, write, context);
  return record ? 0 : -1;
}
