#include "objects/dispatch/kv_merge_state.h"

#include "base/db/cil_cursor.h"
#include "base/db/cil_files.h"
#include "base/sys/file_tests.h"
#include "base/text/cstr.h"
#include "engine/attributes/attribute_file_access.h"
#include "engine/commands/life.h"
#include "engine/dispatch/execute_command.h"
#include "engine/cil/product_checks.h"
#include "objects/model/cmd_line.h"
#include "objects/model/command_routing.h"
#include "objects/model/kv_document.h"
#include "objects/model/kv_product.h"
#include "objects/dispatch/version_listings.h"
#include "script/host/program_launcher.h"

namespace {

// "#" keeps the look-ups from reporting what they do not find: a missing
// version only makes a question answer 0.
constexpr char kQuiet[] = "#";
constexpr char kAttributeFile[] = "vba.oaf";

// The facts of a version's record that the merge asks for.
struct VersionFacts {
  bool found = false;
  bool working = false;
  std::string branch;
  std::string name;
};

VersionFacts ReadVersion(std::string_view product, std::string_view version) {
  VersionFacts facts;
  CilCursor cursor;
  cursor.SetFollowPaths(0);
  if (cmd_FindProduct(kQuiet, product, cursor, false) != 0 || cmd_FindVersion(kQuiet, version, cursor) != 0) {
    return facts;
  }
  facts.found = true;
  facts.working = cursor.Version().IsWorkVersion();
  facts.branch = std::string(cursor.Version().VersionLine());
  facts.name = std::string(cursor.Version().VersionName());
  return facts;
}

// Whether a version holds the document, and whether it is a working one
// (it has no stored copy yet).
struct DocumentFacts {
  bool exists = false;
  bool working = false;
};

DocumentFacts ReadDocument(std::string_view product, std::string_view version, std::string_view name) {
  DocumentFacts facts;
  CilCursor cursor;
  cursor.SetFollowPaths(0);
  if (cmd_FindProduct(kQuiet, product, cursor, false) != 0 || cmd_FindVersion(kQuiet, version, cursor) != 0) {
    return facts;
  }
  while (cursor.NextEntry() == 0) {
    const CilRecord& entry = cursor.Entry();
    if (!entry.IsDocVersion() || cil_SameName(entry.DocName(), name) == 0) continue;
    facts.exists = true;
    int number = 0;
    facts.working = entry.DocFileNumber().empty() || (cstr_ToInt(entry.DocFileNumber(), number) == 0 && number <= 0);
    return facts;
  }
  return facts;
}

std::string Identity(std::string_view product, std::string_view version, std::string_view document) {
  return "(" + std::string(product) + ";" + std::string(version) + ")" + std::string(document);
}

// The document made a working document of its version: created when the
// version lacks it, updated when it has only a stored copy. 0 or -1.
int MakeWorking(std::string_view product, std::string_view version, std::string_view document) {
  const DocumentFacts facts = ReadDocument(product, version, document);
  const std::string identity = Identity(product, version, document);
  if (!facts.exists) return ExecuteCommand(CmdLine("create document").Arg(identity).Text()) == 0 ? 0 : -1;
  if (!facts.working) return cmd_UpdateDocument(identity, "update document") == 0 ? 0 : -1;
  return 0;
}

// Whether the user may change the product: always through a server (which
// decides itself), else when the product's cil file is accessible here.
bool HasModifyAccess(std::string_view product) {
  if (!CommandServerAddress().empty()) return true;
  CilCursor cursor;
  if (cmd_FindProduct(kQuiet, product, cursor, false) != 0) return false;
  std::string file;
  if (cil_ProductCilFile(cursor.ProductEntry().ProductName(), cursor.ProductLocation(), file) != 0) return false;
  return rafcc_IsAccessible(file) != 0;
}

// Whether a version was made from `version` on the branch: the target of a
// merge must be the last of its branch.
bool HasNextVersion(std::string_view product, std::string_view version, std::string_view branch) {
  CilCursor cursor;
  cursor.SetFollowPaths(0);
  if (cmd_FindProduct(kQuiet, product, cursor, false) != 0) return false;
  while (cursor.NextVersion() == 0) {
    const CilRecord& record = cursor.Version();
    if (cstr_CompareNoCase(record.VersionLine(), branch) == 0 &&
        cstr_CompareNoCase(record.VersionAncestor(), version) == 0) {
      return true;
    }
  }
  return false;
}

// The words of a command template, split at blanks and tabs.
std::vector<std::string> SplitWords(std::string_view text) {
  std::vector<std::string> words;
  std::size_t at = 0;
  while (at < text.size()) {
    while (at < text.size() && cstr_IsSpace(static_cast<unsigned char>(text[at]))) ++at;
    const std::size_t start = at;
    while (at < text.size() && !cstr_IsSpace(static_cast<unsigned char>(text[at]))) ++at;
    if (at > start) words.emplace_back(text.substr(start, at - start));
  }
  return words;
}

// One pass over the word: each token is replaced where it stands, and a
// substituted text is never scanned again, so a path that happens to hold
// "$IPATH" stays as it is.
std::string Substitute(std::string_view word, const MergePaths& paths) {
  const std::pair<std::string_view, const std::string*> tokens[] = {
      {"$APATH", &paths.apath}, {"$ADOCID", &paths.adocid}, {"$EPATH", &paths.epath},
      {"$EDOCID", &paths.edocid}, {"$IPATH", &paths.ipath}, {"$IDOCID", &paths.idocid}};
  std::string out;
  std::size_t at = 0;
  while (at < word.size()) {
    bool replaced = false;
    for (const auto& [token, value] : tokens) {
      if (word.substr(at, token.size()) == token) {
        out += *value;
        at += token.size();
        replaced = true;
        break;
      }
    }
    if (!replaced) out += word[at++];
  }
  return out;
}

}  // namespace

std::vector<std::string> merge_CommandArguments(std::string_view command_template, const MergePaths& paths) {
  std::vector<std::string> arguments;
  for (const std::string& word : SplitWords(command_template)) arguments.push_back(Substitute(word, paths));
  return arguments;
}

KVMergeState::KVMergeState(std::string_view product, std::string_view source, std::string_view target)
    : product_(product),
      source_(std::make_unique<KVVersionBinding>(product, source, nullptr)),
      target_(std::make_unique<KVVersionBinding>(product, target, nullptr)),
      comparisons_(std::make_unique<VersionComparisons>(product, source)) {}

std::unique_ptr<MergeState> KVMergeState::Clone() const {
  return std::make_unique<KVMergeState>(product_, Source(), Target());
}

void KVMergeState::RenewSource() {
  source_ = std::make_unique<KVVersionBinding>(product_, Source(), nullptr);
  comparisons_ = std::make_unique<VersionComparisons>(product_, Source());
}

BindingList KVMergeState::Documents(CompareSet set, bool drop_attribute_files, int& failed) {
  failed = 1;
  BindingList list;
  const VersionComparisons::Names* names = comparisons_->Merge(Target(), set);
  if (names == nullptr) return list;
  for (const std::string& name : *names) {
    list.push_back(std::make_unique<KVDocumentBinding>(product_, Source(), name, nullptr));
  }
  failed = 0;
  return drop_attribute_files ? vlist_DropAttributeFiles(std::move(list)) : std::move(list);
}

BindingList KVMergeState::Products(CompareSet set, int& failed) {
  failed = 1;
  BindingList list;
  const VersionComparisons::Names* names = comparisons_->Merge(Target(), set);
  if (names == nullptr) return list;
  for (const std::string& name : *names) list.push_back(std::make_unique<KVProductBinding>(name, nullptr));
  failed = 0;
  return list;
}

int KVMergeState::MarkConflict(std::string_view name, bool resolved) {
  const char* context = resolved ? "MergeState::ResolveConflict" : "MergeState::UnResolveConflict";
  const std::string target = Target();
  // The target's record, found by its name or one of its aliases, and in
  // it the record of the conflict.
  CilCursor cursor;
  cursor.SetFollowPaths(0);
  if (cmd_FindProduct(kQuiet, product_, cursor, false) != 0) return -1;
  bool found = false;
  while (!found && cursor.NextNamedVersion() == 0) {
    const CilRecord& version = cursor.Version();
    found = cstr_CompareNoCase(version.VersionName(), target) == 0 ||
            cil_NameInList(target, version.VersionAliases()) != 0;
  }
  if (!found) return -1;
  std::string kind;
  std::string recorded;
  while (kind.empty() && cursor.NextEntry() == 0) {
    const CilRecord& entry = cursor.Entry();
    if (entry.EntryName() != name) continue;
    if (entry.IsDocVersion()) {
      kind = "documents";
      // An attribute file's versions are never chosen one over the other.
      recorded = cstr_Match(name, "*.oaf") != 0 ? "*" : cursor.EntryVersion();
    } else if (entry.IsEntry()) {
      kind = "products";
      recorded = cursor.EntryVersion();
    }
  }
  // Nothing is recorded for a name the target does not hold.
  if (kind.empty()) return -1;
  if (MakeWorking(product_, Source(), kAttributeFile) != 0) return -1;
  const std::string file = Identity(product_, Source(), kAttributeFile);
  const std::string prefix = kind + "/" + std::string(name) + "/conflict/";
  if (resolved && cmd_PutAttribute(context, file, prefix + "version", recorded, 63) != 0) return -1;
  if (cmd_PutAttribute(context, file, prefix + "resolved", resolved ? "1" : "0", 63) != 0) return -1;
  RenewSource();
  return 0;
}

int KVMergeState::BringOver() {
  int flag = 1;
  FailureFromResult(ExecuteCommand(CmdLine("bringover version").Arg(product_).Arg(Source()).Arg(Target()).Text()),
                    flag);
  if (flag != 0) return -1;
  RenewSource();
  return 0;
}

int KVMergeState::MergeOK() {
  int failed = 1;
  if (!ShowDocumentConflicts(failed).empty() || failed != 0) return 0;
  if (!ShowProductConflicts(failed).empty() || failed != 0) return 0;
  if (!HasModifyAccess(product_)) return 0;
  const VersionFacts target = ReadVersion(product_, Target());
  if (!target.found || target.branch.empty()) return 0;
  return HasNextVersion(product_, target.name, target.branch) ? 0 : 1;
}

int KVMergeState::BringOverOK() {
  const VersionFacts source = ReadVersion(product_, Source());
  const VersionFacts target = ReadVersion(product_, Target());
  if (!source.found || source.working || !target.found || !target.working) return 0;
  return cmd_ShowClosest("show closest", product_, Source(), Target()) == 1 ? 1 : 0;
}

int KVMergeState::ResolveOK() {
  const VersionFacts source = ReadVersion(product_, Source());
  return source.found && source.working ? 1 : 0;
}

int KVMergeState::FileMerge(std::string_view document, std::string_view command_template) {
  std::string junction;
  if (cmd_FindJunction("show junction", product_, Source(), Target(), junction) != 0) return -1;
  if (ReadVersion(product_, Source()).working && !ReadDocument(product_, Source(), document).working &&
      cmd_UpdateDocument(Identity(product_, Source(), document), "update document") != 0) {
    return -1;
  }
  MergePaths paths;
  paths.adocid = Identity(product_, junction, document);
  paths.edocid = Identity(product_, Source(), document);
  paths.idocid = Identity(product_, Target(), document);
  // The common ancestor may lack the document (both added it): its path is
  // then empty, and the merge program gets the other two.
  kv_DocumentFile(product_, junction, document, paths.apath);
  if (!kv_DocumentFile(product_, Source(), document, paths.epath) || !kv_DocumentFile(product_, Target(), document, paths.ipath)) {
    return -1;
  }
  hook_ForkArgs(merge_CommandArguments(command_template, paths));
  return 0;
}

std::unique_ptr<MergeState> MakeKVMergeState(const ScriptObject& source, const ScriptObject& target) {
  const auto* from = dynamic_cast<const KVVersionBinding*>(&source);
  const auto* into = dynamic_cast<const KVVersionBinding*>(&target);
  if (from == nullptr || into == nullptr || from->Object() == nullptr || into->Object() == nullptr) return nullptr;
  return std::make_unique<KVMergeState>(from->GetProductName(), from->GetVersionName(), into->GetVersionName());
}
