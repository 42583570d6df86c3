// The junction of two versions (the nearest version both descend from) and
// which of the two lies closer to it: the workers behind show junction and
// show closest, also used by the comparisons and the bring-over.
#include <unordered_map>
#include <unordered_set>

#include "base/db/cil_location.h"
#include "base/text/message.h"
#include "base/text/silence_scope.h"
#include "engine/cil/cil_model.h"
#include "engine/cil/product_checks.h"
#include "engine/commands/compare.h"

namespace {

// The versions of a loaded product, found by name or alias as
// CilModel::FindVersion finds them (the first in file order wins), each
// look-up in constant time so that walking a chain stays linear.
class VersionIndex {
 public:
  explicit VersionIndex(const CilModel& model) {
    const auto& versions = model.Versions();
    records_.resize(versions.size());
    for (std::size_t i = 0; i < versions.size(); ++i) {
      CilRecord& record = records_[i];
      record.Parse(versions[i].line);
      by_name_.emplace(cil_FoldName(record.VersionName()), i);
      std::string_view aliases = record.VersionAliases();
      while (!aliases.empty()) {
        const std::size_t end = aliases.find_first_of(",-");
        const std::string_view alias = aliases.substr(0, end);
        if (!alias.empty()) by_name_.emplace(cil_FoldName(alias), i);
        if (end == std::string_view::npos) break;
        aliases.remove_prefix(end + 1);
      }
    }
  }

  // The index of the version, or -1.
  long Find(std::string_view name) const {
    if (name.empty()) return -1;
    const auto found = by_name_.find(cil_FoldName(name));
    if (found == by_name_.end()) return -1;
    // A name met as an alias of an earlier version and as the name of a
    // later one belongs to the earlier one, as in the linear look-up.
    return static_cast<long>(found->second);
  }
  const CilRecord& Record(long index) const { return records_[static_cast<std::size_t>(index)]; }

 private:
  std::vector<CilRecord> records_;
  std::unordered_map<std::string, std::size_t> by_name_;
};

// The version, then its ancestor, and so on while the version has a line
// and its ancestor exists. A chain that comes back to a version it holds
// (a damaged file) ends there instead of running for ever.
std::vector<long> Chain(const VersionIndex& index, long start) {
  std::vector<long> chain;
  std::unordered_set<long> seen;
  for (long at = start; at >= 0 && seen.insert(at).second;) {
    chain.push_back(at);
    const CilRecord& version = index.Record(at);
    if (version.VersionLine().empty()) break;
    at = index.Find(version.VersionAncestor());
  }
  return chain;
}

// 0 with the junction's index; -1 (unknown versions reported) or -2 when
// the chains never meet.
int JunctionIndex(const char* context, const CilModel& model, const VersionIndex& index,
                  std::string_view version1, std::string_view version2, long& junction) {
  const long first = index.Find(version1);
  const long second = index.Find(version2);
  for (const auto& [at, name] : {std::pair{first, version1}, std::pair{second, version2}}) {
    if (at < 0) {
      msg_ReportF(MSG_ERROR, "%s: unknown version: (%s;%s)", context, model.ProductName(),
                  std::string(name));
      return -1;
    }
  }
  const std::vector<long> chain1 = Chain(index, first);
  const std::unordered_set<long> in_chain1(chain1.begin(), chain1.end());
  for (const long at : Chain(index, second)) {
    if (in_chain1.count(at) != 0) {
      junction = at;
      return 0;
    }
  }
  return -2;
}

}  // namespace

int cmd_FindJunction(const char* context, std::string_view product, std::string_view version1,
                     std::string_view version2, std::string& junction) {
  junction.clear();
  CilModel model;
  if (cmd_OpenProduct(context, model, product) != 0) return -1;
  const VersionIndex index(model);
  long at = -1;
  if (JunctionIndex(context, model, index, version1, version2, at) != 0) return -1;
  junction = std::string(index.Record(at).VersionName());
  return 0;
}

int cmd_CompareCloseness(const char* context, CilModel& model, std::string_view version1,
                         std::string_view version2) {
  const VersionIndex index(model);
  long at = -1;
  if (JunctionIndex(context, model, index, version1, version2, at) != 0) return 0;
  const long first = index.Find(version1);
  const long second = index.Find(version2);
  if (at == first) return 1;
  if (at == second) return -1;
  const std::string_view line = index.Record(at).VersionLine();
  const bool first_on_line = cil_SameName(index.Record(first).VersionLine(), line) != 0;
  const bool second_on_line = cil_SameName(index.Record(second).VersionLine(), line) != 0;
  if (first_on_line == second_on_line) return 0;
  return first_on_line ? 1 : -1;
}

int cmd_DescribeJunction(const CilModel& model, std::string_view version1, std::string_view version2,
                         JunctionLines& out) {
  const VersionIndex index(model);
  long at = -1;
  {
    SilenceScope quiet;
    if (JunctionIndex("", model, index, version1, version2, at) != 0) return -1;
  }
  out.junction = std::string(index.Record(at).VersionName());
  out.junction_line = std::string(index.Record(at).VersionLine());
  out.line1 = std::string(index.Record(index.Find(version1)).VersionLine());
  out.line2 = std::string(index.Record(index.Find(version2)).VersionLine());
  return 0;
}

int cmd_ShowClosest(const char* context, std::string_view product, std::string_view version1,
                    std::string_view version2) {
  CilModel model;
  if (cmd_OpenProduct(context, model, product) != 0) return 0;
  return cmd_CompareCloseness(context, model, version1, version2);
}
