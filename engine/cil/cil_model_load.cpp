// Loading a product (or the product base) into a CilModel.
#include <sys/stat.h>

#include <string>

#include "base/db/cil_cursor.h"
#include "base/db/cil_location.h"
#include "base/doc/doc_handle.h"
#include "base/sys/file_tests.h"
#include "base/sys/files/file_io.h"
#include "base/sys/files/file_ops.h"
#include "base/names/line_entry_io.h"
#include "engine/cil/identity_filter.h"
#include "engine/store/store_read.h"
#include "base/db/cil_files.h"
#include "base/text/message.h"
#include "engine/cil/cil_model.h"
#include "engine/cil/product_checks.h"

namespace {

constexpr size_t kSpareEntries = 16;

// Reads a database file; reports every failure except a missing file that
// the caller takes as empty.
int ReadDatabaseFile(const std::string& path, CilListKind list, StoreLines& lines, bool missing_is_empty,
                     bool& not_found, StoreFileStamp* stamp = nullptr) {
  std::string message;
  const int rc = store_ReadLines(path, lines, message, not_found, stamp, list);
  if (rc != 0 && !(not_found && missing_is_empty)) {
    cil_ReportReadFailure(message);
  }
  return rc;
}

}  // namespace

int CilModel::Open(std::string_view product, bool flat) {
  if (product.empty()) {
    return Load("", "", "w", '\0');
  }
  CilCursor cursor;
  cursor.SetFollowPaths(flat ? 0 : 1);
  const int found = cmd_FindProduct("#No mess", product, cursor, flat);
  if (found != 0) {
    return found;
  }
  const CilRecord& entry = cursor.ProductEntry();
  const int rc = Load(entry.ProductName(), cil_ConvertPath(entry.ProductLocation()), entry.ProductVersion(),
                      entry.IsFlagged() ? '#' : '\0');
  if (rc == 0) {
    FirstVersion();
  }
  return rc;
}

int CilModel::OpenAt(const CilLocation& place) {
  CilRecord entry;
  if (place.entry.empty() || entry.Parse(place.entry) != 0) return -1;
  const int rc = Load(entry.ProductName(), place.directory, entry.ProductVersion(), entry.IsFlagged() ? '#' : '\0');
  if (rc == 0) {
    FirstVersion();
  }
  return rc;
}

int CilModel::Load(std::string_view product, std::string_view location,
                   std::string_view default_version, char flag) {
  versions_.clear();
  values_.clear();
  head_lines_.clear();
  files_.clear();
  keepable_ = false;
  storable_ = true;
  changes_ = structure_changed_ = values_changed_ = loaded_at_ = 0;
  values_changed_in_.clear();
  current_version_ = current_entry_ = current_value_ = 0;
  taken_files_.clear();
  taken_files_known_ = false;
  const bool kept = TakeKept(product, location);
  const int rc = kept ? product_.SetEntry('%', product, location, default_version, flag)
                      : LoadFiles(product, location, default_version, flag);
  if (rc != 0) {
    files_.clear();
    return rc;
  }
  keepable_ = true;
  kept_product_ = std::string(product);
  kept_location_ = std::string(location);
  loaded_at_ = changes_;
  for (FileState& file : files_) file.as_of = changes_;

  if (!default_version.empty() && FindVersion(default_version) == 0) {
    for (std::string_view line : versions_[current_version_].entries) {
      if (!line.empty() && line[0] != '$') {
        product_.SetEntry('`', product, location, default_version, flag);
        break;
      }
    }
  }
  current_version_ = 0;
  current_entry_ = 0;
  return 0;
}

// Reads the product's files (or the product base) into the empty model,
// stamping each file read.
int CilModel::LoadFiles(std::string_view product, std::string_view location,
                        std::string_view default_version, char flag) {
  if (!product.empty()) {
    std::string path;
    if (cil_ProductCilFile(product, location, path) != 0) {
      return -1;
    }
    StoreFileStamp stamp;
    const int rc = ReadMainFile(path, &stamp);
    if (rc != 0) {
      return rc;
    }
    Stamped(std::move(stamp), 0);
  } else {
    AppendVersionLine("+w--");
  }
  // The record of the product itself; a kind '`' is decided by Load.
  if (product_.SetEntry('%', product, location, default_version, flag) != 0) {
    return -1;
  }

  for (size_t i = 0; i < versions_.size(); ++i) {
    CilRecord version;
    version.Parse(versions_[i].line);
    if (!version.IsWorkVersion()) {
      continue;
    }
    std::string path;
    if (!product.empty()) {
      if (cil_SubDirFile(product, location, version.VersionLine(), path) != 0) {
        return -1;
      }
    } else {
      path = cil_BaseFileName();
    }
    const int rc = ReadVersionFile(path, i, product.empty());
    if (rc == 1) {
      break;  // an empty product base
    }
    if (rc != 0) {
      return rc;
    }
  }
  return 0;
}

// Reads one work version's own file (or the base file) into version `index`
// and the value list. 1 when the file is missing and that counts as empty.
int CilModel::ReadVersionFile(const std::string& path, size_t index, bool missing_is_empty) {
  StoreLines file;
  bool not_found = false;
  StoreFileStamp stamp;
  // The product base is the product list; a product's work version has a
  // list of its own.
  const CilListKind list = missing_is_empty ? CilListKind::kProductList : CilListKind::kWorkList;
  const int opened = ReadDatabaseFile(path, list, file, missing_is_empty, not_found, &stamp);
  if (opened != 0) {
    if (not_found && missing_is_empty) {
      Stamped(std::move(stamp), versions_[index].id);  // kept only while the file stays missing
      return 1;
    }
    return opened;
  }
  Stamped(std::move(stamp), versions_[index].id);
  current_version_ = index;
  // Room for the lines and a few more: a command that adds an entry should
  // not move every line of the version to a new array.
  EntryLines& entries = versions_[index].entries;
  entries.reserve(entries.size() + file.lines.size() + kSpareEntries);
  entries.Hold(file.bytes);
  // Lines of no kind stay where they stood: after the value line before
  // them (or the header) until the first entry, then after the entry
  // before them.
  std::string_view last_value;
  std::string_view last_entry;
  bool entry_seen = false;
  for (std::string_view line : file.lines) {
    // An empty line carries nothing to keep.
    if (line.empty()) continue;
    switch (line[0]) {
      case '$':
      case '%':
      case '`':
        InsertReadLine(line, file.EndsInCrLf(line));
        last_entry = line;
        entry_seen = true;
        break;
      case '/':
        values_.push_back(Value{std::string(line), path});
        ValuesChanged(path);
        if (!entry_seen) last_value = line;
        break;
      default:
        KeepOtherLine(line, &versions_[index], entry_seen ? last_entry : last_value);
        break;
    }
  }
  return 0;
}

void CilModel::KeepOtherLine(std::string_view line, Version* version, std::string_view after) {
  // Reading the file again gives these lines back, but a model that holds
  // them is not worth the cache's bookkeeping of where they stand.
  storable_ = false;
  if (version) {
    version->others.push_back(OtherLine{std::string(line), std::string(after)});
  } else {
    head_lines_.push_back(OtherLine{std::string(line), std::string(after)});
  }
}

int CilModel::ReadCilFile(const std::string& path, CilListKind list) { return ReadMainFile(path, nullptr, list); }

int CilModel::ReadMainFile(const std::string& path, StoreFileStamp* stamp, CilListKind list) {
  StoreLines file;
  bool not_found = false;
  const int opened = ReadDatabaseFile(path, list, file, false, not_found, stamp);
  if (opened != 0) {
    return opened;
  }
  bool first = true;
  // Lines of no kind stay where they stood: after the value line before
  // them until the first version line, then with the version they follow.
  std::string_view last_value;
  std::string_view last_entry;
  bool version_seen = false;
  bool work_version = false;
  CilRecord record;
  for (size_t i = 0; i < file.lines.size(); ++i) {
    const std::string_view line = file.lines[i];
    if (line.empty()) {
      first = false;
      continue;
    }
    const char kind = line[0];
    if (first && (kind == '%' || kind == '`')) {
      // A copy made by WriteCopy starts with the product record.
      product_.Parse(line);
      first = false;
      continue;
    }
    first = false;
    switch (kind) {
      case '$':
      case '%':
      case '`':
        // Entries before any version line have no version to belong to;
        // this system never writes such a file.
        if (HasVersion()) {
          // The version may be one made before this file was read.
          versions_[current_version_].entries.Hold(file.bytes);
          InsertReadLine(line, file.EndsInCrLf(line));
          last_entry = line;
        }
        break;
      default:
        if (!version_seen) {
          KeepOtherLine(line, nullptr, last_value);
        } else if (work_version) {
          storable_ = false;
          versions_[current_version_].line_others.emplace_back(line);
        } else {
          KeepOtherLine(line, &versions_[current_version_], last_entry);
        }
        break;
      case '+': {
        AppendVersionLine(line);
        version_seen = true;
        last_entry = {};
        record.Parse(line);
        work_version = record.IsWorkVersion();
        // Room for the version's entries, which follow up to the next '+'.
        size_t count = 0;
        for (size_t j = i + 1; j < file.lines.size() && (file.lines[j].empty() || file.lines[j][0] != '+'); ++j) {
          ++count;
        }
        versions_[current_version_].entries.reserve(count + kSpareEntries);
        break;
      }
      case '/':
        // Kept with the main file, so that a save writes them back there.
        values_.push_back(Value{std::string(line), std::string()});
        ValuesChanged(std::string());
        if (!version_seen) last_value = line;
        break;
    }
  }
  return 0;
}

std::string CilModel::ProductFilePath() const {
  std::string path;
  cil_ProductCilFile(product_.ProductName(), product_.ProductLocation(), path);
  return path;
}

std::string CilModel::VersionFilePath() {
  if (product_.ProductName().empty()) {
    return cil_BaseFileName();
  }
  std::string path;
  cil_SubDirFile(product_.ProductName(), product_.ProductLocation(), VersionLine(), path);
  return path;
}

std::string CilModel::FileOfCurrentVersion() {
  if (product_.ProductName().empty()) return cil_BaseFileName();
  if (HasVersion() && IsWorkVersion()) return VersionFilePath();
  return std::string();
}

std::string CilModel::ListOfCurrentVersion() {
  const std::string own = FileOfCurrentVersion();
  return own.empty() ? ProductFilePath() : own;
}

std::string CilModel::ListOfValue(const std::string& file) const {
  if (!file.empty()) return file;
  return product_.ProductName().empty() ? cil_BaseFileName() : ProductFilePath();
}

std::string CilModel::EntryPath() {
  std::string path;
  // The version's record stays as it is while the entry's is made.
  const CilRecord& version = VersionRecord();
  if (cil_DocumentPath(product_, version, EntryRecord(), path) != 0) return {};
  return path;
}

int CilModel::CopyDocumentVersion(std::string* kept) {
  if (kept) kept->clear();
  const std::string old_path = EntryPath();
  if (old_path.empty() || NewDocumentVersionOnLine() != 0) return -1;
  const std::string new_path = EntryPath();
  if (new_path.empty()) return -1;
  // An update undone leaves its working file, which may hold work nobody
  // released: the copy would take its name, so it is kept first, as the
  // writers keep what they replace.
  // One that holds what the copy brings anyway (an update undone without
  // a change) loses nothing.
  struct stat status {};
  if (sys_Stat(new_path, status) == 0 && S_ISREG(status.st_mode) && rafcc_CompareFiles(new_path, old_path) != 0) {
    const std::string backup = rafcc_FreeBackupName(new_path);
    if (!rafcc_Exists(backup) && rafcc_CopyFile(new_path, backup) != 1) return -1;
    if (kept) *kept = backup;
  }
  IdentityFilter filter;
  filter.Init(lfmt_DetectKind(old_path), EntryIdentity());
  // The copy is a new document version, not the old one's continuation.
  filter.ClearSecondFlag(true);
  return doc_Copy(old_path, new_path, &filter, 1);
}
