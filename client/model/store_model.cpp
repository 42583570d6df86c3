#include "client/model/store_model.h"

#include <algorithm>
#include <cstring>

#include "base/db/cil_cursor.h"
#include "base/db/cil_files.h"
#include "base/doc/doc_handle.h"
#include "base/text/cstr.h"
#include "base/text/silence_scope.h"
#include "client/model/file_stamp.h"
#include "engine/cil/product_checks.h"
#include "engine/commands/show.h"
#include "objects/model/gba_place.h"
#include "objects/model/kv_product.h"
#include "objects/model/kv_version.h"
#include "objects/model/product_global_attributes.h"

namespace {

// The name the store commands give in their messages for the client.
constexpr const char* kContext = "Sorvelain";

// The name of a version record: field 3, else field 1.
std::string_view NameOf(const CilRecord& record) { return record.VersionName(); }

// Why the product list cannot be read: the file and the system's word, or
// "" when it can.
std::string BaseFailure() {
  CilStream stream;
  std::string message;
  bool not_found = false;
  SilenceScope quiet(SilenceScope::What::kReportsAndLines);
  if (cil_OpenFile(cil_BaseFileName(), stream, &message, &not_found, CilListKind::kProductList) == 0) return {};
  return message;
}

// A document version's number (CilCursor::EntryVersion): field 3 and
// field 2 put together. Mostly one of them is empty and the number is the
// other as the record holds it; else it is made in the caller's buffer.
std::string_view DocumentNumber(const CilRecord& record, std::string& buffer) {
  const std::string_view stem = record.DocBranch();
  const std::string_view number = record.DocNumber();
  if (stem.empty()) return number;
  if (number.empty()) return stem;
  buffer.assign(stem).append(number);
  return buffer;
}

// Counts the lists the readers could not read from its making on: a
// look-up that found nothing after the count grew met such a list, and
// that list, named as every reader names it, is why (not an unknown name).
class UnreadLists {
 public:
  UnreadLists() : before_(cil_DamagedLists()) {}
  // `result`, with the last unread list's message in failure ("" when none
  // was met).
  int Failed(std::string& failure, int result) const {
    failure = cil_DamagedLists() != before_ ? cil_LastReadFailure() : std::string();
    return result;
  }

 private:
  unsigned long long before_;
};

// The product or product reference of an entry record.
EntryRow ProductRow(const CilRecord& record, std::string_view version) {
  EntryRow row;
  row.kind = record.IsProductEntry() ? EntryRow::Kind::kProduct : EntryRow::Kind::kProductRef;
  row.name = record.ProductName();
  row.version = version;
  row.path = record.ProductLocation();
  row.hash_marked = record.ProductFlag().starts_with('#');
  return row;
}

// The product's site records, open for read as long as the object lives.
class StoreSites final : public SiteRecords {
 public:
  StoreSites(std::string_view product, std::string_view version)
      : product_(product, nullptr), records_(product_, ProductGlobalAttributes::InVersion{version}, 2) {}
  ~StoreSites() override { records_.Close(); }
  // The records are open and name a master site: without one no line has
  // a site of its own.
  bool HasMaster() {
    if (!records_.IsOpen()) return false;
    int status = 0;
    const std::string master = records_.GetMasterSite(status);
    return status == 0 && !master.empty();
  }
  int BranchSite(std::string_view line, std::string& site) override {
    SilenceScope quiet(SilenceScope::What::kReportsAndLines);
    int failed = 0;
    site = records_.ShowBranchSite(line, failed);
    return failed != 0 ? -1 : 0;
  }

 private:
  // The records keep a reference to it: it is made first and goes last.
  KVProduct product_;
  ProductGlobalAttributes records_;
};

}  // namespace

std::string StoreModel::BaseStamp() { return model_FileStamp(cil_BaseFileName()); }

std::string StoreModel::VersionStamp(std::string_view product, std::string_view version) {
  // A question, not a command: a version that went away answers "".
  SilenceScope quiet(SilenceScope::What::kReportsAndLines);
  // One look-up finds the version and the file that holds its records.
  std::string file;
  if (cmd_ShowCil(kContext, product, file, version).empty()) return {};
  return model_FileStamp(file);
}

std::string StoreModel::VersionFailure(std::string_view product, std::string_view version) {
  SilenceScope quiet(SilenceScope::What::kReportsAndLines);
  const UnreadLists unread;
  std::string file;
  std::string failure;
  if (cmd_ShowCil(kContext, product, file, version).empty()) unread.Failed(failure, -1);
  return failure;
}

std::string StoreModel::ProductStamp(std::string_view product, std::string_view directory) {
  SilenceScope quiet(SilenceScope::What::kReportsAndLines);
  std::string file;
  if (cil_ProductCilFile(product, directory, file) != 0) return {};
  return model_FileStamp(file);
}

int StoreModel::TopProducts(RowSink<EntryRow> sink, std::string& failure) {
  CilCursor cursor;
  cursor.SetFollowPaths(0);
  int result = 0;
  {
    SilenceScope quiet(SilenceScope::What::kReportsAndLines);
    while ((result = cursor.NextBaseRecord()) == 0) {
      const CilRecord& record = cursor.Entry();
      // Documents do not stand at the top.
      if (!record.IsEntry()) continue;
      sink(ProductRow(record, record.ProductVersion()));
    }
  }
  // The walk was quiet, record by record; why the list cannot be read at
  // all is asked once at its end.
  failure = result == -1 ? BaseFailure() : std::string();
  return result == -1 ? -1 : 0;
}

int StoreModel::Entries(std::string_view product, std::string_view directory, std::string_view version,
                        RowSink<EntryRow> sink, std::string& failure) {
  SilenceScope quiet(SilenceScope::What::kReportsAndLines);
  const UnreadLists unread;
  CilCursor cursor;
  cursor.SetFollowPaths(0);
  if (cursor.OpenProduct(product, directory) != 0) return unread.Failed(failure, -1);
  if (cmd_FindVersion(kContext, version, cursor) != 0) return unread.Failed(failure, -2);
  failure.clear();
  EntryRow found;
  found.kind = EntryRow::Kind::kVersion;
  found.name = NameOf(cursor.Version());
  sink(found);
  // The version's work files all lie in its one directory: the buffer
  // starts with that directory, and a document there has its name copied
  // behind it, the row seeing the two. The buffers are the walk's own, so
  // that the sink may ask this model other questions between rows.
  std::string path;
  const bool known =
      cil_SubDir(cursor.ProductEntry().ProductName(), cil_ConvertPath(cursor.ProductEntry().ProductLocation()),
                 cursor.Version().VersionLine(), path) == 0;
  const std::string work_dir = path;
  bool work_in_path = true;
  std::string number;
  unsigned long long walked = cil_DamagedLists();
  while (cursor.NextEntry() == 0) {
    const CilRecord& record = cursor.Entry();
    if (record.IsDocVersion()) {
      const std::string_view name = record.DocName();
      const std::string_view copy = record.DocFileNumber();
      EntryRow row;
      row.kind = EntryRow::Kind::kDocument;
      row.name = name;
      row.version = DocumentNumber(record, number);
      if (known && copy.empty() && cil_IsSafeName(name)) {
        if (!work_in_path) path.assign(work_dir);
        work_in_path = true;
        const std::size_t size = work_dir.size() + name.size();
        // Grown only for a name longer than any before it.
        if (path.size() < size) path.resize(size);
        std::memcpy(path.data() + work_dir.size(), name.data(), name.size());
        row.path = std::string_view(path.data(), size);
      } else {
        if (cil_DocumentPath(cursor.ProductEntry(), cursor.Version(), record, path) != 0) path.clear();
        work_in_path = false;
        row.path = path;
      }
      row.working = copy.empty();
      sink(row);
    } else if (record.IsEntry()) {
      sink(ProductRow(record, record.ProductVersion()));
    }
    walked = cil_DamagedLists();
  }
  // A work version's own list that cannot be read ends the walk as its end
  // would: the version then seems to hold nothing, where its list is what
  // the person must mend. Counted from the last row on: what the sink asked
  // meanwhile (another product's version) is none of this walk's.
  if (cil_DamagedLists() != walked) {
    failure = cil_LastReadFailure();
    return -3;
  }
  return 0;
}

int StoreModel::ProductFile(std::string_view product, std::string_view directory, std::string& file) {
  SilenceScope quiet(SilenceScope::What::kReportsAndLines);
  return cil_ProductCilFile(product, directory, file) != 0 ? -1 : 0;
}

void StoreModel::AllProducts(RowSink<ProductPlace, bool> sink) {
  SilenceScope quiet(SilenceScope::What::kReportsAndLines);
  CilCursor cursor;
  cursor.SetFollowPaths(1);
  cursor.SetMode(0);
  while (cursor.NextProduct() == 0)
    if (sink(ProductPlace{cursor.ProductEntry().ProductName(), cursor.GroupPath()})) return;
}

int StoreModel::Versions(std::string_view product, std::string_view directory, RowSink<VersionRow> sink,
                         std::string& failure) {
  SilenceScope quiet(SilenceScope::What::kReportsAndLines);
  const UnreadLists unread;
  CilCursor cursor;
  cursor.SetFollowPaths(0);
  if (cursor.OpenProduct(product, directory) != 0) return unread.Failed(failure, -1);
  failure.clear();
  while (cursor.NextNamedVersion() == 0) {
    const CilRecord& record = cursor.Version();
    VersionRow row;
    row.name = NameOf(record);
    row.line = record.VersionLine();
    row.based_on = record.VersionAncestor();
    row.aliases = record.VersionAliases();
    row.working = record.IsWorkVersion();
    row.flag1 = record.FlagBit1() != 0;
    row.flag2 = record.FlagBit2() != 0;
    sink(row);
  }
  return 0;
}

void StoreModel::DocumentVersions(std::string_view product, std::string_view directory, std::string_view document,
                                  RowSink<DocVersRow> sink) {
  SilenceScope quiet(SilenceScope::What::kReportsAndLines);
  CilCursor cursor;
  cursor.SetFollowPaths(0);
  if (cursor.OpenProduct(product, directory) != 0) return;
  std::string version;
  std::string number;
  std::string path;
  while (cursor.NextNamedVersion() == 0) {
    version.assign(NameOf(cursor.Version()));
    while (cursor.NextEntry() == 0) {
      const CilRecord& record = cursor.Entry();
      if (!record.IsDocVersion() || !cil_SameName(record.DocName(), document)) continue;
      if (cil_DocumentPath(cursor.ProductEntry(), cursor.Version(), record, path) != 0) path.clear();
      sink(DocVersRow{version, record.DocName(), DocumentNumber(record, number), path, record.DocFileNumber().empty()});
      break;
    }
  }
}

int StoreModel::Bindings(std::string_view parent_product, std::string_view product, RowSink<TagRow> sink) {
  CilCursor cursor;
  cursor.SetFollowPaths(0);
  // Not quiet: that the parent product is not there is the one message
  // the views let through.
  if (cmd_FindProduct(kContext, parent_product, cursor, true) != 0) return -1;
  SilenceScope quiet(SilenceScope::What::kReportsAndLines);
  std::string version;
  while (cursor.NextNamedVersion() == 0) {
    version.assign(NameOf(cursor.Version()));
    while (cursor.NextEntry() == 0) {
      const CilRecord& record = cursor.Entry();
      if (!record.IsEntry() || !cil_SameName(record.ProductName(), product)) continue;
      sink(TagRow{version, record.ProductVersion()});
      break;
    }
  }
  return 0;
}

std::string StoreModel::ParentProduct(std::string_view product, std::string_view version) {
  SilenceScope quiet(SilenceScope::What::kReportsAndLines);
  KVVersion handle(product, version, nullptr);
  int flag = 0;
  std::unique_ptr<ScriptBinding> parent = handle.ShowParentVersion(flag);
  if (parent == nullptr) return {};
  return static_cast<KVVersionBinding&>(*parent).GetProductName();
}

std::string StoreModel::BoundVersion(std::string_view parent_product, std::string_view parent_version,
                                     std::string_view product) {
  SilenceScope quiet(SilenceScope::What::kReportsAndLines);
  KVVersion parent(parent_product, parent_version, nullptr);
  int flag = 0;
  std::unique_ptr<ScriptBinding> child = parent.ShowChildVersion(product, flag);
  if (child == nullptr || flag != 0) return {};
  return static_cast<KVVersionBinding&>(*child).GetVersionName();
}

std::unique_ptr<SiteRecords> StoreModel::Sites(std::string_view product) {
  SilenceScope quiet(SilenceScope::What::kReportsAndLines);
  std::string version;
  if (SitesVersion(product, version) != 0 || version.empty()) return nullptr;
  auto sites = std::make_unique<StoreSites>(product, version);
  if (!sites->HasMaster()) return nullptr;
  return sites;
}

int StoreModel::DocumentFile(std::string_view identity, std::string& path, std::string& name) {
  path.clear();
  std::unique_ptr<DocHandle> document = doc_Open(identity);
  if (document == nullptr || document->GetPath(path) != 0 || path.empty()) return -1;
  if (name.empty()) document->GetFileName(name);
  return 0;
}

int StoreModel::SitesVersion(std::string_view product, std::string& version) {
  std::string key(product);
  cstr_ToUpper(key);
  // Stamped before the walk: a change made while it reads makes the next
  // question walk again rather than keep what it missed.
  std::string base = BaseStamp();
  auto known = sites_places_.find(key);
  if (known != sites_places_.end()) {
    const SitesPlace& place = known->second;
    const bool current = !base.empty() && place.base_stamp == base &&
                         std::all_of(place.file_stamps.begin(), place.file_stamps.end(), [](const auto& file) {
                           return model_FileStamp(file.first) == file.second;
                         });
    if (current) {
      version = place.version;
      return 0;
    }
    sites_places_.erase(known);
  }
  SitesPlace place;
  place.base_stamp = std::move(base);
  const int found = kv_FindGBAVersion(product, ProductGlobalAttributes::kDocument, place.version,
                                      [&](const std::string& file) {
                                        place.file_stamps.emplace_back(file, model_FileStamp(file));
                                      });
  if (found != 0) return -1;
  version = place.version;
  // Without a readable product list there is nothing to tell a change by.
  if (!place.base_stamp.empty()) sites_places_.emplace(std::move(key), std::move(place));
  return 0;
}
