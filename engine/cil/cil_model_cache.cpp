// Keeping loaded models between commands, and the model's side of it: the
// changes it tracks so that it knows when its content is that of its files.
#include "engine/cil/cil_model_cache.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <utility>

#include "base/db/cil_files.h"
#include "base/db/cil_record.h"

namespace {

// A session works on one product and the product base; a few more cover a
// script that goes between products. Each kept file holds a descriptor.
constexpr size_t kKeptModels = 4;
constexpr size_t kKeptFiles = 16;

struct Cache {
  std::vector<KeptModel> models;  // oldest first
  unsigned long long reuses = 0;
};

// Never destroyed: a process that ends has no use for freeing its kept
// models (an index of a large version is tens of thousands of allocations),
// and the kernel closes the files they hold.
Cache& TheCache() {
  static Cache* cache = new Cache;
  return *cache;
}

constexpr size_t kMainFile = std::numeric_limits<size_t>::max();

// A file a model is read from: its path and the version whose entries it
// holds (kMainFile: the product's main file, which holds the version lines
// and the entries of versions that are not work versions).
using ModelFile = CilModelFile;

// The files a load of the product reads for these versions, in the order it
// reads them; false when a reading would not give these versions back (the
// product base is read into its one work version "w").
bool FilesOf(std::string_view product, std::string_view location,
             const std::vector<CilModel::Version>& versions, std::vector<ModelFile>& files) {
  files.clear();
  if (product.empty()) {
    if (versions.size() != 1 || versions[0].line != "+w--") return false;
    files.push_back({cil_BaseFileName(), 0});
    return true;
  }
  std::string path;
  if (cil_ProductCilFile(product, location, path) != 0) return false;
  files.push_back({path, kMainFile});
  CilRecord record;
  for (size_t i = 0; i < versions.size(); ++i) {
    record.Parse(versions[i].line);
    if (!record.IsWorkVersion()) continue;
    if (cil_SubDirFile(product, location, record.VersionLine(), path) != 0) return false;
    files.push_back({path, i});
  }
  // Two versions read from one file would each get all of its entries.
  for (size_t i = 0; i < files.size(); ++i) {
    for (size_t j = i + 1; j < files.size(); ++j) {
      if (files[i].path == files[j].path) return false;
    }
  }
  return true;
}

bool SameIdentity(const StoreFileStamp& a, const StoreFileStamp& b) {
  return a.present && b.present && a.device == b.device && a.inode == b.inode;
}

}  // namespace

std::optional<KeptModel> cilcache_Take(std::string_view product, std::string_view location) {
  auto& models = TheCache().models;
  for (auto it = models.begin(); it != models.end(); ++it) {
    if (it->product == product && it->location == location) {
      KeptModel taken = std::move(*it);
      models.erase(it);
      return taken;
    }
  }
  return std::nullopt;
}

void cilcache_Keep(KeptModel model) {
  auto& models = TheCache().models;
  std::erase_if(models, [&](const KeptModel& kept) {
    return kept.product == model.product && kept.location == model.location;
  });
  models.push_back(std::move(model));
  if (models.size() > kKeptModels) models.erase(models.begin());
}

unsigned long long cilcache_Reuses() { return TheCache().reuses; }

void cilcache_Reset() {
  TheCache().models.clear();
  TheCache().reuses = 0;
}

// --- The model's side -------------------------------------------------------

CilModel::~CilModel() { Keep(); }

void CilModel::EntriesChanged() {
  ++changes_;
  if (HasVersion()) versions_[current_version_].changed = changes_;
}

void CilModel::StructureChanged(std::string_view line, Version* arrived) {
  structure_changed_ = ++changes_;
  if (arrived) arrived->id = arrived->changed = changes_;
  CheckStorable(line, "+");
}

void CilModel::ValuesChanged(const std::string& file) {
  values_changed_ = values_changed_in_[file] = ++changes_;
}

// A line that a file would not give back as it is (another kind, which the
// reader sorts elsewhere or drops, or a line end inside it) leaves the
// model's content different from its files' for good.
void CilModel::CheckStorable(std::string_view line, std::string_view kinds) {
  if (line.empty() || kinds.find(line[0]) == std::string_view::npos ||
      line.find('\n') != std::string_view::npos) {
    storable_ = false;
  }
}

void CilModel::Stamped(StoreFileStamp stamp, unsigned long long version) {
  for (FileState& file : files_) {
    if (file.stamp.path == stamp.path) {
      file = FileState{std::move(stamp), changes_, version};
      return;
    }
  }
  files_.push_back(FileState{std::move(stamp), changes_, version});
}

bool CilModel::TakeKept(std::string_view product, std::string_view location) {
  std::optional<KeptModel> kept = cilcache_Take(product, location);
  if (!kept) return false;
  // The names are worked out again: the settings that place the files may
  // have changed since.
  std::vector<ModelFile> files;
  if (!FilesOf(product, location, kept->versions, files) || files.size() != kept->files.size()) {
    return false;
  }
  for (size_t i = 0; i < files.size(); ++i) {
    if (files[i].path != kept->files[i].path || !kept->files[i].Unchanged()) return false;
  }
  versions_ = std::move(kept->versions);
  values_ = std::move(kept->values);
  for (Version& version : versions_) version.id = version.changed = ++changes_;
  for (size_t i = 0; i < files.size(); ++i) {
    const size_t version = files[i].version;
    files_.push_back(FileState{std::move(kept->files[i]), changes_,
                               version == kMainFile ? 0 : versions_[version].id});
  }
  ++TheCache().reuses;
  taken_files_ = std::move(files);
  taken_files_known_ = true;
  return true;
}

void CilModel::Keep() {
  if (!keepable_ || !storable_) return;
  keepable_ = false;
  if (product_.ProductName() != kept_product_ || product_.ProductLocation() != kept_location_) return;
  std::vector<ModelFile> files;
  // The files the take checked stand while no version came, went or
  // changed. The product base's file is named by the settings, which may
  // have changed since: its file is worked out again.
  if (taken_files_known_ && structure_changed_ == 0 && !kept_product_.empty()) {
    files = std::move(taken_files_);
    taken_files_known_ = false;
  } else if (!FilesOf(kept_product_, kept_location_, versions_, files)) {
    return;
  }
  if (files.size() > kKeptFiles) return;
  KeptModel kept{kept_product_, kept_location_, {}, {}, {}};
  for (const ModelFile& file : files) {
    const auto state = std::find_if(files_.begin(), files_.end(), [&](const FileState& known) {
      return known.stamp.path == file.path;
    });
    if (state == files_.end()) return;
    // The file shows the model only if it was read or written for the
    // version it now stands for and nothing it holds changed since. Only
    // the main file holds the version lines.
    const unsigned long long as_of = state->as_of;
    const auto values = values_changed_in_.find(file.version == kMainFile ? std::string() : file.path);
    if (values != values_changed_in_.end() && values->second > as_of) return;
    if (file.version != kMainFile) {
      const Version& version = versions_[file.version];
      if (state->version != version.id || version.changed > as_of) return;
    } else {
      if (state->version != 0 || as_of < structure_changed_) return;
      CilRecord record;
      for (const Version& version : versions_) {
        record.Parse(version.line);
        if (!record.IsWorkVersion() && version.changed > as_of) return;
      }
    }
    for (const StoreFileStamp& other : kept.files) {
      if (SameIdentity(other, state->stamp)) return;
    }
    kept.files.push_back(state->stamp);
  }
  if (values_changed_ > loaded_at_) {
    // A load reads the values file by file; values added since must stand
    // where that reading puts them, and only in files that are read.
    size_t at = 0;
    for (const Value& value : values_) {
      if (value.line.empty()) return;
      size_t index = files.size();
      for (size_t i = 0; i < files.size(); ++i) {
        const bool main = files[i].version == kMainFile;
        if ((main && value.file.empty()) || (!main && value.file == files[i].path)) index = i;
      }
      if (index == files.size() || index < at) return;
      at = index;
    }
  }
  kept.versions = std::move(versions_);
  kept.values = std::move(values_);
  cilcache_Keep(std::move(kept));
}
