// The listings of a version: its records (products, documents, document
// versions), its referrers, the versions that grow out of it, and the
// answers of the engine's show commands.
#include <vector>

#include "base/db/cil_cursor.h"
#include "base/db/cil_files.h"
#include "base/db/cil_search.h"
#include "base/db/collectors.h"
#include "base/sys/file_tests.h"
#include "base/text/cstr.h"
#include "engine/commands/compare.h"
#include "engine/commands/hierarchy.h"
#include "engine/commands/show.h"
#include "engine/dispatch/execute_command.h"
#include "engine/cil/product_checks.h"
#include "objects/model/cmd_line.h"
#include "objects/model/command_routing.h"
#include "objects/model/kv_handles.h"
#include "objects/model/kv_document.h"
#include "objects/model/kv_product.h"
#include "objects/model/product_cursor.h"
#include "objects/model/kv_version.h"
#include "objects/model/result_lines.h"

// Answers questions about one product version by walking the records of the product database or by
// running engine commands, and hands back bindings, names or paths. The four record listings share
// WalkRecords and differ only in which records they keep and which binding they make for each. The
// parent listings share CollectParents, while next versions and branch splits scan the product's
// versions for those whose ancestor is this version. Results come with the out parameter flag,
// where 0 stands for success; an empty list or a null binding can come with flag 0, when the
// look-up worked but nothing matched.
BindingList KVVersion::WalkRecords(const char* context, int& flag, bool products, bool existing_only,
                                   bool documents_as_versions, int include_attribute_files) {
  flag = 1;
  BindingList list;
  CilCursor cursor;
  cursor.SetFollowPaths(0);
  if (cmd_FindProduct(context, product_, cursor, false) != 0) return list;
  if (cmd_FindVersion(context, version_, cursor) != 0) return list;
  // Cleared only once both the product and the version are found. The two returns above leave it
  // at 1, which tells a failed look-up from a version without matching records.
  flag = 0;
  MessageSink* sink = GetMessageSink();
  while (cursor.NextEntry() == 0) {
    const CilRecord& record = cursor.Entry();
    if (products) {
      if (!record.IsEntry()) continue;
      if (existing_only) {
        std::string file;
        // The short circuit matters: the file test runs only when the path of the referenced
        // product's cil file could be worked out. A reference failing either test is left out.
        if (cil_ProductCilFile(record.ProductName(), cil_ConvertPath(record.ProductLocation()), file) != 0 ||
            rafcc_Exists(file) == 0) {
          continue;
        }
      }
      list.push_back(std::make_unique<KVVersionBinding>(record.ProductName(), cursor.EntryVersion(), sink));
      // Product walks never get as far as the attribute file test below, so the 1 that their
      // callers pass for it has no effect.
      continue;
    }
    if (!record.IsDocVersion()) continue;
    // A non-zero match means the name fits the pattern, so with include_attribute_files at 0 a
    // document such as "gba.oaf" is skipped.
    if (include_attribute_files == 0 && cstr_Match(record.DocName(), "*.oaf") != 0) continue;
    if (documents_as_versions) {
      // A document version carries the version found in its own record, whereas a plain document
      // is bound to the version being listed.
      list.push_back(std::make_unique<KVDocVersBinding>(product_, record.DocName(), cursor.EntryVersion(), sink));
    } else {
      list.push_back(std::make_unique<KVDocumentBinding>(product_, version_, record.DocName(), sink));
    }
  }
  return list;
}

BindingList KVVersion::ShowProducts(int& flag) {
  TraceCall("ShowProducts");
  return WalkRecords("show products", flag, true, false, false, 1);
}

BindingList KVVersion::ShowExistingProducts(int& flag) {
  TraceCall("ShowExistingProducts");
  return WalkRecords("show existing products", flag, true, true, false, 1);
}

BindingList KVVersion::ShowDocuments(int include_attribute_files, int& flag) {
  TraceCall("ShowDocuments");
  return WalkRecords("show documents", flag, false, false, false, include_attribute_files);
}

BindingList KVVersion::ShowDocumentVersions(int include_attribute_files, int& flag) {
  TraceCall("ShowDocumentVersions");
  return WalkRecords("show documents", flag, false, false, true, include_attribute_files);
}

std::string KVVersion::ShowCil(int& flag) {
  TraceCall("ShowCil");
  std::string path;
  cmd_ShowCil("show cil", product_, path, std::string_view(version_));
  // The path alone decides the flag; the command's return value is not looked at.
  flag = path.empty() ? 1 : 0;
  return path;
}

namespace {

// The first line a command printed, and the flag from its result.
std::string FirstLine(const std::string& line, int& flag) {
  // Must exist before the command runs, so that it can gather the printed lines.
  ResultLineCollector lines;
  FailureFromResult(ExecuteCommand(line), flag);
  return lines.Lines().empty() ? std::string() : lines.Lines().front();
}

}  // namespace

std::string KVVersion::ShowWorkPath(int& flag) {
  TraceCall("ShowWorkPath");
  return FirstLine(CmdLine("show workpath").Arg(product_).Arg(version_), flag);
}

std::unique_ptr<ScriptBinding> KVVersion::ShowJunction(const KVVersion& other, int& flag) {
  TraceCall("ShowJunction");
  std::string junction = FirstLine(CmdLine("show junction").Arg(product_).Arg(version_).Arg(other.version_), flag);
  // A command that succeeds without printing anything gives null with flag 0.
  if (flag != 0 || junction.empty()) return nullptr;
  return NewVersion(product_, junction);
}

// Searches first for versions that refer to this one. Only if that gives nothing, and
// with_products is set, does it search for products that refer to this product; those are listed
// with an empty version name, which ShowParentVersion fills in.
BindingList KVVersion::CollectParents(bool with_products, int& flag) {
  BindingList list;
  ReferrerCollector referrers(product_, version_);
  CilSearch().SearchAll(referrers);
  for (const std::string& item : referrers.TakeResult()) {
    std::string product, version, kind;
    cil_SplitTriple(item, product, version, kind);
    if (product.empty() || version.empty()) continue;
    list.push_back(NewVersion(product, version));
  }
  if (list.empty() && with_products) {
    ParentCollector parents(product_);
    CilSearch().SearchAll(parents);
    for (const std::string& name : parents.TakeResult()) {
      // The base file's own entry is met as a referrer without a name.
      if (!name.empty()) list.push_back(NewVersion(name, ""));
    }
  }
  // Finding no parent is an answer, not a failure.
  flag = 0;
  return list;
}

BindingList KVVersion::ShowParents(int& flag) {
  TraceCall("ShowParents");
  return CollectParents(false, flag);
}

std::unique_ptr<ScriptBinding> KVVersion::ShowParentVersion(int& flag) {
  TraceCall("ShowParentVersion");
  BindingList parents = CollectParents(true, flag);
  if (parents.empty()) return nullptr;
  const auto& first = static_cast<const KVVersionBinding&>(*parents.front());
  std::string product = first.GetProductName();
  std::string version = first.GetVersionName();
  if (!product.empty() && version.empty()) {
    // Referred to by a product that names no version: that product's
    // newest version of the main line.
    KVProductBinding parent(product, nullptr);
    // A flag of its own keeps a failure here away from the caller's; the version name then stays
    // empty and null is returned below.
    int failed = 0;
    std::unique_ptr<ScriptBinding> last = parent.Product()->ShowLastVersionInBranch("w", failed);
    if (last != nullptr) version = static_cast<const KVVersionBinding&>(*last).GetVersionName();
  }
  if (product.empty() || version.empty()) return nullptr;
  return NewVersion(product, version);
}

std::unique_ptr<ScriptBinding> KVVersion::ShowNextVersion(std::string_view branch, int& flag) {
  TraceCall("ShowNextVersion");
  CilCursor cursor;
  if (!kv_OpenProduct("show next version", product_, cursor, flag)) return nullptr;
  while (cursor.NextVersion() == 0) {
    const CilRecord& record = cursor.Version();
    // Both tests are needed: several versions may share this ancestor on different branches. The
    // first match in cursor order wins.
    if (cil_SameName(record.VersionLine(), branch) && cil_SameName(record.VersionAncestor(), version_)) {
      return NewVersion(product_, record.VersionName());
    }
  }
  return nullptr;
}

BindingList KVVersion::ShowBranchSplits(int& flag) {
  TraceCall("ShowBranchSplits");
  BindingList list;
  CilCursor cursor;
  if (!kv_OpenProduct("show branch splits", product_, cursor, flag)) return list;
  while (cursor.NextVersion() == 0) {
    const CilRecord& record = cursor.Version();
    if (cil_SameName(record.VersionAncestor(), version_)) {
      // Adds one entry for each descending version, so two of them on the same line give that line
      // twice.
      list.push_back(std::make_unique<KVBranchBinding>(product_, record.VersionLine()));
    }
  }
  return list;
}

std::unique_ptr<ScriptBinding> KVVersion::ShowChildVersion(std::string_view product, int& flag) {
  TraceCall("ShowChildVersion");
  std::string child;
  if (FailureFromResult(cmd_ShowChildVersion(product_, version_, product, child, "show childversion"), flag) != 0) {
    return nullptr;
  }
  return NewVersion(product, child);
}

int KVVersion::IsCloser(const KVVersion& other, int& flag) {
  TraceCall("IsCloser");
  flag = 0;
  // Only a result of exactly 1 counts as closer; any other value answers 0.
  return cmd_ShowClosest("show closest", product_, version_, other.version_) == 1 ? 1 : 0;
}
