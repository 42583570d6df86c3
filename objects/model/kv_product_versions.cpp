// The listings of a product's versions: aliases, branches, the versions of
// one branch and the ends of its chain, the version that first holds a
// document version, and the version that holds the global attributes.
#include <list>
#include <vector>

#include "base/db/cil_cursor.h"
#include "engine/cil/product_checks.h"
#include "objects/model/gba_place.h"
#include "objects/model/kv_handles.h"
#include "objects/model/kv_document.h"
#include "objects/model/kv_version.h"
#include "objects/model/product_cursor.h"
#include "objects/model/kv_product.h"

namespace {

// A named version record's name: the version name, or for a work version
// its branch.
std::string_view NamedVersion(const CilRecord& record) {
  return record.VersionName();
}

struct BranchEntry {
  std::string version;
  std::string ancestor;
  std::size_t file_order = 0;
};

// Orders a branch's versions into one chain by their ancestors: the first
// entry starts it; an entry without ancestor goes to the front; one whose
// version a chain entry has as ancestor goes before that entry; one whose
// ancestor is in the chain goes after it; the others wait for a later pass.
// A pass that places nothing ends the ordering (the branch is not one
// chain), and the waiting entries follow in file order.
std::list<BranchEntry> OrderBranchChain(std::vector<BranchEntry> entries) {
  std::list<BranchEntry> chain;
  if (entries.empty()) return chain;
  chain.push_back(entries.front());
  std::list<BranchEntry> waiting(entries.begin() + 1, entries.end());
  bool placed = true;
  while (!waiting.empty() && placed) {
    placed = false;
    for (auto it = waiting.begin(); it != waiting.end();) {
      auto before = chain.end();
      auto after = chain.end();
      if (!it->ancestor.empty()) {
        for (auto at = chain.begin(); at != chain.end(); ++at) {
          if (before == chain.end() && cil_SameName(at->ancestor, it->version)) before = at;
          if (after == chain.end() && cil_SameName(at->version, it->ancestor)) after = at;
        }
      }
      if (it->ancestor.empty()) {
        chain.push_front(*it);
      } else if (before != chain.end()) {
        chain.insert(before, *it);
      } else if (after != chain.end()) {
        chain.insert(std::next(after), *it);
      } else {
        ++it;
        continue;
      }
      it = waiting.erase(it);
      placed = true;
    }
  }
  // Still waiting: the list kept their file order.
  chain.splice(chain.end(), waiting);
  return chain;
}

}  // namespace

BindingList KVProduct::ShowAlias(int& flag) {
  TraceCall("ShowAlias");
  BindingList list;
  CilCursor cursor;
  if (!kv_OpenProduct("show alias", product_, cursor, flag)) return list;
  while (cursor.NextNamedVersion() == 0) {
    const CilRecord& record = cursor.Version();
    const std::string version(NamedVersion(record));
    std::string_view aliases = record.VersionAliases();
    while (!aliases.empty()) {
      const std::size_t comma = aliases.find(',');
      std::string_view alias = aliases.substr(0, comma);
      if (!alias.empty()) list.push_back(std::make_unique<KVAliasBinding>(product_, version, alias));
      aliases = comma == std::string_view::npos ? std::string_view() : aliases.substr(comma + 1);
    }
  }
  return list;
}

std::unique_ptr<ScriptBinding> KVProduct::ShowCurrentVersion(int& flag) {
  TraceCall("ShowCurrentVersion");
  flag = 1;
  CilCursor cursor;
  if (cmd_FindProduct("show currentversion", product_, cursor, false) != 0) return nullptr;
  flag = 0;
  std::string_view version = cursor.ProductEntry().ProductVersion();
  if (version.empty()) return nullptr;
  return std::make_unique<KVVersionBinding>(product_, version, GetMessageSink());
}

BindingList KVProduct::ShowBranches(int& flag) {
  TraceCall("ShowBranches");
  BindingList list;
  CilCursor cursor;
  if (!kv_OpenProduct("show branches", product_, cursor, flag)) return list;
  std::vector<std::string> seen;
  while (cursor.NextNamedVersion() == 0) {
    std::string_view branch = cursor.Version().VersionLine();
    bool known = false;
    for (const std::string& name : seen) known = known || cil_SameName(name, branch);
    if (known) continue;
    seen.emplace_back(branch);
    list.push_back(std::make_unique<KVBranchBinding>(product_, branch));
  }
  return list;
}

BindingList KVProduct::ShowVersionsInBranch(std::string_view branch, int& flag) {
  TraceCall("ShowVersionsInBranch");
  BindingList list;
  CilCursor cursor;
  if (!kv_OpenProduct("show versions in branch", product_, cursor, flag)) return list;
  while (cursor.NextNamedVersion() == 0) {
    const CilRecord& record = cursor.Version();
    if (!cil_SameName(record.VersionLine(), branch)) continue;
    list.push_back(std::make_unique<KVVersionBinding>(product_, NamedVersion(record), GetMessageSink()));
  }
  return list;
}

std::unique_ptr<ScriptBinding> KVProduct::ChainEnd(const char* context, std::string_view branch, bool last,
                                                   int& flag) {
  CilCursor cursor;
  if (!kv_OpenProduct(context, product_, cursor, flag)) return nullptr;
  std::vector<BranchEntry> entries;
  while (cursor.NextNamedVersion() == 0) {
    const CilRecord& record = cursor.Version();
    if (!cil_SameName(record.VersionLine(), branch)) continue;
    entries.push_back({std::string(NamedVersion(record)), std::string(record.VersionAncestor()), entries.size()});
  }
  std::list<BranchEntry> chain = OrderBranchChain(std::move(entries));
  if (chain.empty()) return nullptr;
  const std::string& version = last ? chain.back().version : chain.front().version;
  return std::make_unique<KVVersionBinding>(product_, version, GetMessageSink());
}

std::unique_ptr<ScriptBinding> KVProduct::ShowFirstVersionInBranch(std::string_view branch, int& flag) {
  TraceCall("ShowFirstVersionInBranch");
  return ChainEnd("show first version", branch, false, flag);
}

std::unique_ptr<ScriptBinding> KVProduct::ShowLastVersionInBranch(std::string_view branch, int& flag) {
  TraceCall("ShowLastVersionInBranch");
  return ChainEnd("show last version", branch, true, flag);
}

std::unique_ptr<ScriptBinding> KVProduct::ShowFirstOccurenceOfDocVers(std::string_view version,
                                                                      std::string_view document,
                                                                      std::string_view doc_version, int& flag) {
  TraceCall("ShowFirstOccurenceOfDocVers");
  flag = 1;
  std::string answer(version);
  CilCursor cursor;
  cursor.SetFollowPaths(0);
  if (cmd_FindProduct("#", product_, cursor, false) != 0) return nullptr;
  while (cursor.NextNamedVersion() == 0) {
    const std::string named(NamedVersion(cursor.Version()));
    while (cursor.NextEntry() == 0) {
      const CilRecord& record = cursor.Entry();
      if (record.IsDocVersion() && cil_SameName(record.DocName(), document) &&
          cil_SameName(cursor.EntryVersion(), doc_version)) {
        answer = named;
      }
    }
  }
  flag = 0;
  return std::make_unique<KVVersionBinding>(product_, answer, GetMessageSink());
}

std::unique_ptr<ScriptBinding> KVProduct::GetGBA(std::string_view document, int& flag) {
  TraceCall("GetGBA");
  flag = 1;
  std::string version;
  if (kv_FindGBAVersion(product_, document, version) != 0) return nullptr;
  flag = 0;
  if (version.empty()) return nullptr;
  return std::make_unique<KVDocumentBinding>(product_, version, document, nullptr);
}
