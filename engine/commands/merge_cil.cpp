// merge cil <product> <cilname path>: the product's versions brought in line
// with another site's copy of its cil file (THERE) in the local one (HERE).
// Versions HERE that THERE lacks or records on another ancestor go;
// released versions only THERE come in, their document versions reusing
// HERE's file numbers where HERE has them; aliases and states of released
// versions follow THERE. The document files are not copied.
#include <algorithm>
#include <cstdint>
#include <unordered_map>
#include <unordered_set>

#include "base/sys/file_tests.h"
#include "base/text/latin1.h"
#include "base/text/message.h"
#include "base/text/textset.h"
#include "engine/cil/cil_model.h"
#include "engine/cil/cil_model_lines.h"
#include "engine/commands/merge.h"
#include "engine/commands/merge_handlers.h"
#include "engine/name_rules.h"
#include "engine/change/product_change.h"
#include "engine/store/store_dirs.h"

namespace {

// What identifies a released document version across sites: its name,
// number and branch ("name;number-branch"), whatever file number each site
// gave it.
std::string ReleasedKey(const CilRecord& entry) {
  std::string key(entry.DocName());
  key += ';';
  key += entry.DocNumber();
  key += '-';
  key += entry.DocBranch();
  return key;
}

// A document version line split only as far as the released-line index
// needs: the key (a view into the line) and the file number.
struct LineKey {
  std::string_view key;
  long file_number = 0;
};

bool SplitLine(std::string_view line, LineKey& out) {
  if (line.size() < 2 || line[0] != '$') return false;
  const size_t semicolon = line.find(';', 1);
  if (semicolon == std::string_view::npos) return false;
  const size_t first = line.find('-', semicolon + 1);
  if (first == std::string_view::npos) return false;
  const size_t second = line.find('-', first + 1);
  if (second == std::string_view::npos) return false;
  out.key = line.substr(1, second - 1);
  out.file_number = 0;
  for (size_t i = second + 1; i < line.size() && line[i] >= '0' && line[i] <= '9'; ++i) {
    out.file_number = out.file_number * 10 + (line[i] - '0');
    if (out.file_number > 1000000000) return false;
  }
  return true;
}

// Keys stored as strings and looked up by views into lines.
struct ViewHash {
  using is_transparent = void;
  size_t operator()(std::string_view text) const { return std::hash<std::string_view>{}(text); }
};

// Names as every name look-up compares them: ignoring case.
struct FoldHash {
  using is_transparent = void;
  size_t operator()(std::string_view text) const {
    size_t hash = 1469598103934665603ull;
    for (const char c : text) {
      hash ^= latin1_Lower(static_cast<unsigned char>(c));
      hash *= 1099511628211ull;
    }
    return hash;
  }
};
struct FoldEqual {
  using is_transparent = void;
  bool operator()(std::string_view a, std::string_view b) const { return cil_SameName(a, b) != 0; }
};

std::string_view StemOf(std::string_view name) {
  const size_t dot = name.rfind('.');
  return dot == std::string_view::npos ? name : name.substr(0, dot);
}

std::string_view StemOfKey(std::string_view key) { return StemOf(key.substr(0, key.find(';'))); }

// The released document version lines that THERE's incoming versions may
// reuse, by key, and the file numbers in use for the stems that get new
// ones. Only the keys THERE brings are kept, so HERE's lines are read in
// one pass without a copy of each.
class ReleasedLines {
 public:
  explicit ReleasedLines(const CilModel& here) : here_(here) {}

  void Want(const CilRecord& there) { lines_.try_emplace(ReleasedKey(there)); }

  void Gather() {
    // Every stem of a wanted key may need a new number: the numbers in use
    // for them are gathered in the same pass.
    for (const auto& entry : lines_) used_.try_emplace(std::string(StemOfKey(entry.first)));
    LineKey split;
    for (const CilModel::Version& version : here_.Versions()) {
      for (std::string_view line : version.entries) {
        if (!SplitLine(line, split) || split.file_number <= 0) continue;
        const auto wanted = lines_.find(split.key);
        if (wanted != lines_.end() && wanted->second.empty()) wanted->second = line;
        const auto stem = used_.find(StemOfKey(split.key));
        if (stem != used_.end()) stem->second.push_back(static_cast<int>(split.file_number));
      }
    }
  }

  void Remember(const CilRecord& entry, const std::string& line) { lines_[ReleasedKey(entry)] = line; }
  const std::string* Find(const CilRecord& there) const {
    const auto found = lines_.find(ReleasedKey(there));
    return found == lines_.end() || found->second.empty() ? nullptr : &found->second;
  }
  // The lowest number no entry of the document's stem uses, now taken.
  int Allocate(std::string_view name) {
    const std::string_view stem = StemOf(name);
    auto found = used_.find(stem);
    if (found == used_.end()) {
      // A stem no wanted key named: its numbers as the whole model has them.
      found = used_.try_emplace(std::string(stem)).first;
      LineKey split;
      for (const CilModel::Version& version : here_.Versions()) {
        for (std::string_view line : version.entries) {
          if (!SplitLine(line, split) || split.file_number <= 0) continue;
          if (cil_SameName(StemOfKey(split.key), stem)) {
            found->second.push_back(static_cast<int>(split.file_number));
          }
        }
      }
    }
    std::vector<int>& used = found->second;
    int number = 1;
    while (std::find(used.begin(), used.end(), number) != used.end()) ++number;
    used.push_back(number);
    return number;
  }

 private:
  const CilModel& here_;
  std::unordered_map<std::string, std::string, ViewHash, std::equal_to<>> lines_;
  std::unordered_map<std::string, std::vector<int>, FoldHash, FoldEqual> used_;
};

// The locations HERE gives its child products, the first one per name
// (ignoring case): a product coming in from THERE is looked for where HERE
// keeps it.
using LocationMap = std::unordered_map<std::string, std::string, FoldHash, FoldEqual>;

LocationMap GatherLocations(const CilModel& here) {
  LocationMap locations;
  CilRecord record;
  for (const CilModel::Version& version : here.Versions()) {
    for (std::string_view line : version.entries) {
      if (line.empty() || (line[0] != '%' && line[0] != '`')) continue;
      record.Parse(line);
      locations.emplace(std::string(record.ProductName()), std::string(record.ProductLocation()));
    }
  }
  return locations;
}

// THERE's names become store paths HERE: every one is checked before
// anything on disk changes.
int CheckThereNames(const char* context, CilModel& there) {
  for (const CilModel::Version& version : there.Versions()) {
    for (std::string_view line : version.entries) {
      if (line.empty() || line[0] != '$') continue;
      const std::string_view name = std::string_view(line).substr(1, line.find(';') - 1);
      if (cmd_IsValidProductName(name, true) != 1) {
        msg_ReportF(MSG_ERROR, "%s: illegal document name: %s", context, std::string(name));
        return -1;
      }
    }
  }
  return 0;
}

// The HERE version of a THERE version: by name, or the one without a line.
int FindHereVersion(CilModel& here, const CilRecord& there) {
  if (there.VersionLine().empty()) {
    if (here.FirstVersion() != 0) return -1;
    do {
      if (here.VersionLine().empty()) return 0;
    } while (here.NextVersion() == 0);
    return -1;
  }
  if (here.FirstVersion() != 0) return -1;
  do {
    if (cil_SameName(here.VersionName(), there.VersionName())) return 0;
  } while (here.NextVersion() == 0);
  return -1;
}

// The report lines of a merge, said once it is known to go through: a merge
// refused after its versions were worked out says only why.
struct Said {
  std::vector<std::string> lines;
  void Line(std::string text) { lines.push_back(std::move(text)); }
  void Flush() {
    for (const std::string& line : lines) msg_Output(line);
    lines.clear();
  }
};

int DeleteVersions(CilModel& here, CilModel& there, const TextSet& skip_lines, Said& said) {
  std::unordered_map<std::string, std::string, FoldHash, FoldEqual> ancestors;  // THERE's, by name
  CilRecord record;
  for (const CilModel::Version& version : there.Versions()) {
    record.Parse(version.line);
    ancestors.emplace(std::string(record.VersionName()), std::string(record.VersionAncestor()));
  }
  std::vector<std::string> doomed;
  for (const CilModel::Version& version : here.Versions()) {
    record.Parse(version.line);
    // A work version is this site's own work in progress: THERE never
    // sends one, so its absence there says nothing.
    if (record.VersionLine().empty() || record.IsWorkVersion() || skip_lines.Contains(record.VersionLine())) continue;
    const std::string name(record.VersionName());
    const auto found = ancestors.find(name);
    if (found == ancestors.end()) {
      doomed.push_back(name);
    } else if (!cil_SameName(found->second, record.VersionAncestor())) {
      said.Line("Version " + name + ": Ancestor conflict.");
      doomed.push_back(name);
    }
  }
  for (const std::string& name : doomed) {
    said.Line("Delete Version " + name + " HERE.");
    if (here.FirstVersion() != 0) break;
    do {
      if (!here.VersionLine().empty() && !here.IsWorkVersion() && here.VersionName() == name) {
        here.RemoveVersion();
        break;
      }
    } while (here.NextVersion() == 0);
  }
  return 0;
}

struct Import {
  const char* context;
  CilModel& here;
  ReleasedLines& released;
  const LocationMap& locations;
  std::vector<std::string>& stale_files;

  int Entry(std::string_view line, bool here_has_line) {
    CilRecord entry;
    entry.Parse(line);
    if (entry.IsDocVersion()) return Document(entry, here_has_line);
    if (!entry.IsEntry()) return 0;
    const auto known = locations.find(entry.ProductName());
    const std::string location = known != locations.end() ? known->second : here.ProductLocation();
    CilRecord out;
    if (std::string fault; out.SetEntry(entry.Kind(), entry.ProductName(), location, entry.ProductVersion(), '\0',
                                        &fault) != 0)
      return here.RefusedInCurrentList(fault);
    return here.AppendLine(out.Format());
  }

  int Document(const CilRecord& entry, bool here_has_line) {
    if (const std::string* line = released.Find(entry)) {
      return here_has_line ? here.AppendLine(*line) : 0;
    }
    const std::string name(entry.DocName());
    const int number = released.Allocate(name);
    CilRecord out;
    if (std::string fault; out.SetDocVersion(entry.DocName(), entry.DocNumber(), entry.DocBranch(),
                                             std::to_string(number), entry.DocReleaseMark(), &fault) != 0)
      return here.RefusedInCurrentList(fault);
    const std::string line = out.Format();
    if (here.AppendLine(line) != 0) return -1;
    released.Remember(out, line);
    // A file left at the new entry's store path (from a version deleted
    // above) belongs to no entry any more; it goes once the cil is saved.
    const std::string path = here.EntryPath();
    if (!path.empty() && rafcc_Exists(path)) stale_files.push_back(path);
    return 0;
  }
};

// The names of one kind of record (documents, or products) as classes of
// names that every look-up takes for one (equal ignoring case), found for
// each name as spelled: a name that a thousand versions hold is folded
// once, when it is first met, not in every version again.
class NameClasses {
 public:
  // The class of `name`, a view into a line that stays while this lives.
  uint32_t Of(std::string_view name) {
    const auto [at, added] = spellings_.try_emplace(name, 0);
    if (added) {
      at->second = folds_.try_emplace(cil_lines::Folded(name), static_cast<uint32_t>(folds_.size())).first->second;
    }
    return at->second;
  }

 private:
  std::unordered_map<std::string_view, uint32_t> spellings_;
  std::unordered_map<std::string, uint32_t> folds_;
};

// The versions that took records from THERE must not hold two of one kind
// (document, or product) that every look-up by name takes for one: refused,
// naming the first such pair in the version's lines.
int CheckCasePairs(const char* context, const CilModel& here, const std::vector<std::string>& filled) {
  const std::unordered_set<std::string_view, FoldHash, FoldEqual> filled_names(filled.begin(), filled.end());
  // For each class, the version (counted from 1) that last held a name of
  // it, and the first such name there.
  struct Met {
    size_t version = 0;
    std::string_view name;
  };
  NameClasses classes[2];
  std::vector<Met> met[2];
  CilRecord record;
  size_t number = 0;
  for (const CilModel::Version& version : here.Versions()) {
    ++number;
    record.Parse(version.line);
    if (filled_names.count(record.VersionName()) == 0) continue;
    for (std::string_view line : version.entries) {
      if (line.empty()) continue;
      const int kind = line[0] == '$' ? 0 : 1;
      const std::string_view name = cil_lines::EntryField1(line);
      const uint32_t id = classes[kind].Of(name);
      if (id >= met[kind].size()) met[kind].resize(id + 1);
      Met& seen = met[kind][id];
      if (seen.version != number) {
        seen = {number, name};
        continue;
      }
      if (seen.name == name) continue;
      msg_ReportF(MSG_ERROR, "%s: version %s would hold %s and %s, names that differ only in case", context,
                  std::string(record.VersionName()), std::string(seen.name),
                  std::string(name));
      return -1;
    }
  }
  return 0;
}

// `filled`: the names of the versions that took THERE's records.
int CopyVersions(const char* context, CilModel& here, CilModel& there, const TextSet& skip_lines,
                 std::vector<std::string>& stale_files, Said& said, std::vector<std::string>& filled) {
  ReleasedLines released(here);
  // The versions HERE will take from THERE: every line of theirs may reuse
  // one of HERE's.
  std::unordered_set<std::string, FoldHash, FoldEqual> here_names;
  CilRecord record;
  for (const CilModel::Version& version : here.Versions()) {
    record.Parse(version.line);
    if (!record.VersionLine().empty()) here_names.emplace(record.VersionName());
  }
  for (const CilModel::Version& version : there.Versions()) {
    record.Parse(version.line);
    if (record.IsWorkVersion() || here_names.count(record.VersionName()) != 0) continue;
    CilRecord entry;
    for (std::string_view line : version.entries) {
      if (line.empty() || line[0] != '$') continue;
      entry.Parse(line);
      released.Want(entry);
    }
  }
  released.Gather();
  const LocationMap locations = GatherLocations(here);
  Import import{context, here, released, locations, stale_files};
  for (auto version = there.Versions().rbegin(); version != there.Versions().rend(); ++version) {
    record.Parse(version->line);
    if (record.IsWorkVersion()) continue;
    if (!record.VersionLine().empty() && skip_lines.Contains(record.VersionLine())) continue;
    bool added = false;
    if (FindHereVersion(here, record) != 0) {
      const std::string name(record.VersionName());
      said.Line("Copy Version " + name + " from THERE to HERE.");
      // Before its ancestor when HERE has it, else (and always without a
      // line) at the head.
      if (here.AddVersion(record.VersionLine(), record.VersionAncestor(), record.VersionOwnName(),
                          record.VersionLine().empty(), false) != 0) {
        return -1;
      }
      added = true;
    }
    if (here.ClearAliases() != 0) return -1;
    if (!record.VersionAliases().empty()) {
      for (std::string_view list = record.VersionAliases(); !list.empty();) {
        const size_t comma = list.find(',');
        if (here.AddAlias(list.substr(0, comma)) != 0) return -1;
        list = comma == std::string_view::npos ? std::string_view() : list.substr(comma + 1);
      }
    }
    if (!record.VersionState().empty() && here.SetVersionFlags(record.VersionState()) != 0) return -1;
    const bool has_line = !record.VersionLine().empty();
    if (!added && has_line) continue;
    filled.emplace_back(record.VersionName());
    // HERE's version stays current while its entries come in.
    for (std::string_view line : version->entries) {
      if (import.Entry(line, has_line) != 0) return -1;
    }
  }
  return 0;
}

}  // namespace

int cmd_MergeCil(std::string_view product, const std::string& cil_path, const TextSet& skip_lines,
                 const char* context) {
  CilModel there;
  const int read = there.ReadCilFile(cil_path);
  if (read != 0) return read;
  if (CheckThereNames(context, there) != 0) return -1;
  ProductChange change(context, product);
  if (change.Begin(std::nullopt) != 0) return -1;
  if (change.Load(std::nullopt) != 0) return -1;
  CilModel& here = change.Model();
  ProductDirectory directory(product, "", context);
  const int lifted = directory.LiftProtection();
  if (lifted != 0) return lifted;

  Said said;
  if (DeleteVersions(here, there, skip_lines, said) != 0) return -1;
  std::vector<std::string> stale_files;
  std::vector<std::string> filled;
  if (CopyVersions(context, here, there, skip_lines, stale_files, said, filled) != 0) {
    said.Flush();
    return -1;
  }
  if (CheckCasePairs(context, here, filled) != 0) return -1;
  said.Flush();
  const int saved = change.SaveMain();
  if (saved != 0) return saved;
  // Only now does no entry name the old files at those paths any more.
  for (const std::string& path : stale_files) {
    if (cmd_FileAction(context, path, FILE_ACTION_WRITABLE) != 0 ||
        cmd_FileAction(context, path, FILE_ACTION_DELETE) != 0)
      return -1;
  }
  return change.End();
}

int cmd_MergeCilHandler(const CommandArgs& args, const char* name) {
  return cmd_MergeCil(ArgumentOr(args, 0), ArgumentOr(args, 1), TextSet(), name);
}
