/*
 * Answers facts about one product version from a cached record and carries out changes to it
 * through engine commands. Facts other than IsBaseVersion go through LoadRecord, which reads the
 * database once, and a version not found shows as a set flag with an empty value. Changes go out
 * as command lines through Route or Execute, or call a cmd_ function directly. After success,
 * several changes patch, clear or refill the record, since a later fact would otherwise be
 * answered from the old state. Some also replace version_, so that the object then stands for
 * another version.
 */
#include "objects/model/kv_version.h"

#include <memory>

#include "base/db/cil_cursor.h"
#include "base/db/lock.h"
#include "base/sys/sys_time.h"
#include "engine/commands/compare.h"
#include "engine/commands/directory.h"
#include "engine/commands/hierarchy.h"
#include "engine/commands/show.h"
#include "engine/dispatch/execute_command.h"
#include "engine/cil/product_checks.h"
#include "objects/model/cmd_line.h"
#include "objects/model/command_routing.h"
#include "objects/model/kv_handles.h"
#include "objects/model/pair_filter.h"

void KVVersion::TraceCall(std::string_view method) const {
  // Without a sink the text is not even built.
  if (GetMessageSink() == nullptr) return;
  Trace("KVVersion::" + std::string(method) + " " + product_ + ";" + version_);
}

void KVVersion::ClearRecord() { record_ = Record(); }

void KVVersion::LoadRecord() {
  if (record_.loaded) return;
  // Starts from defaults, so values patched in before a load cannot survive into the new record.
  ClearRecord();
  // Set before the lookups, so that a failed one is remembered too: loaded without found means
  // "looked for and missing", and the database is not asked again until ClearRecord.
  record_.loaded = true;
  CilCursor cursor;
  cursor.SetFollowPaths(0);
  if (cmd_FindProduct("#", product_, cursor, false) != 0) return;
  if (cmd_FindVersion("#", version_, cursor) != 0) return;
  const CilRecord& version = cursor.Version();
  record_.branch = version.VersionLine();
  record_.ancestor = version.VersionAncestor();
  record_.working = version.IsWorkVersion();
  // The flag bits as the engine writes them: 1 prerelease, 2 archive.
  record_.prerelease = version.FlagBit1() != 0;
  record_.archive = version.FlagBit2() != 0;
  // Only a work version is asked for its lock; a released one reads as unlocked. The query names
  // the branch, not version_, and only the result 1 counts as locked.
  if (record_.working) {
    std::string user;
    if (lock_QueryVersion(product_, version.VersionLine(), cursor.ProductEntry().ProductLocation(), 'D', &user, nullptr,
                          nullptr) == 1) {
      record_.locked = true;
      record_.locked_by = user;
      record_.locked_by_me = user == sys_UserId();
    }
  }
  // Set last, so the early returns above leave it false.
  record_.found = true;
}

// --- Facts -----------------------------------------------------------------

int KVVersion::Exists(int& flag) {
  // A missing version is a valid answer here, so the flag stays 0 where the other record facts
  // would set it.
  LoadRecord();
  flag = 0;
  return record_.found ? 1 : 0;
}

namespace {

// A fact of the record: the flag set when the version was not found.
template <class T>
T Fact(bool found, T value, int& flag) {
  // The flag tells a real 0 from no answer: for a released version IsWorking gives 0 with flag 0,
  // for a missing one 0 with flag 1.
  flag = found ? 0 : 1;
  return found ? value : T();
}

}  // namespace

int KVVersion::IsWorking(int& flag) {
  LoadRecord();
  return Fact(record_.found, record_.working ? 1 : 0, flag);
}

int KVVersion::IsArchive(int& flag) {
  LoadRecord();
  return Fact(record_.found, record_.archive ? 1 : 0, flag);
}

int KVVersion::IsPreRelease(int& flag) {
  LoadRecord();
  return Fact(record_.found, record_.prerelease ? 1 : 0, flag);
}

int KVVersion::IsBaseVersion(int& flag) {
  flag = 0;
  // Asks the database at each call and bypasses the record, so neither ClearRecord nor
  // KnownMissing affects the answer.
  return cil_ProductExists(product_, version_) != 0 ? 1 : 0;
}

std::string KVVersion::GetBranchName(int& flag) {
  LoadRecord();
  return Fact(record_.found, record_.branch, flag);
}

int KVVersion::IsLocked(std::string& user, int& flag) {
  LoadRecord();
  // Both calls derive the flag from the same found mark, so the second cannot hide a failure of
  // the first. For a missing version the user is emptied.
  user = Fact(record_.found, record_.locked_by, flag);
  return Fact(record_.found, record_.locked ? 1 : 0, flag);
}

int KVVersion::IsLockedByMe(int& flag) {
  LoadRecord();
  return Fact(record_.found, record_.locked_by_me ? 1 : 0, flag);
}

std::unique_ptr<ScriptBinding> KVVersion::ShowAncestor(int& flag) {
  TraceCall("ShowAncestor");
  LoadRecord();
  flag = record_.found ? 0 : 1;
  // Null has two meanings, told apart by the flag: 0 for a version without ancestor, 1 for a
  // version not found.
  if (!record_.found || record_.ancestor.empty()) return nullptr;
  return NewVersion(product_, record_.ancestor);
}

std::unique_ptr<ScriptBinding> KVVersion::NewVersion(std::string_view product, std::string_view version) const {
  // The new binding gets this object's message sink, so its calls are traced to the same place.
  return std::make_unique<KVVersionBinding>(product, version, GetMessageSink());
}

// --- Changes ---------------------------------------------------------------

bool KVVersion::Route(std::string_view method, const std::string& line, int& flag) {
  TraceCall(method);
  return FailureFromResult(RouteCommand(product_, line, this), flag) == 0;
}

bool KVVersion::Execute(std::string_view method, const std::string& line, int& flag) {
  TraceCall(method);
  return FailureFromResult(ExecuteCommand(line), flag) == 0;
}

void KVVersion::Alias(std::string_view alias, int& flag) {
  Route("Alias", CmdLine("alias").Arg(alias).Arg(product_).Arg(version_), flag);
}

void KVVersion::UnAlias(std::string_view alias, int& flag) {
  Route("UnAlias", CmdLine("unalias").Arg(alias).Arg(product_), flag);
}

void KVVersion::Assign(KVVersion& other, int& flag) {
  // The child version is set only once the assignment succeeded; otherwise the flag keeps the
  // first failure. A set flag can therefore come from either step.
  if (!Execute("Assign", CmdLine("assign product").Arg(other.product_).Arg(product_), flag)) return;
  SetChildVersion(other, flag);
}

void KVVersion::UnAssign(const KVVersion& other, int& flag) {
  Execute("UnAssign", CmdLine("unassign prod").Arg(other.product_), flag);
}

void KVVersion::Bind(const KVVersion& other, int& flag) {
  TraceCall("Bind");
  FailureFromResult(cmd_BindVersion(product_, version_, other.product_, other.version_, "bind version"), flag);
}

void KVVersion::UnBind(const KVVersion& other, int& flag) {
  TraceCall("UnBind");
  FailureFromResult(cmd_UnbindProduct(product_, version_, other.product_, "unbind product"), flag);
}

void KVVersion::SetChildVersion(const KVVersion& child, int& flag) {
  TraceCall("SetChildVersion");
  FailureFromResult(cmd_SetChildVersion(product_, version_, child.product_, child.version_, "set childversion"),
                    flag);
}

void KVVersion::Bringover(const KVVersion& other, int& flag) {
  if (Execute("Bringover", CmdLine("bringover version").Arg(product_).Arg(other.version_).Arg(version_), flag)) {
    // Drops the cached facts, so the next one reads the database again; after a failure they are
    // kept.
    ClearRecord();
  }
}

void KVVersion::Merge(const KVVersion& other, int& flag) {
  Execute("Merge", CmdLine("merge version").Arg(product_).Arg(other.version_).Arg(version_), flag);
}

void KVVersion::CopyToDir(std::string_view directory, int& flag) {
  Execute("Copy", CmdLine("copy product").Arg(product_).Arg(version_).Arg(directory), flag);
}

// The version is known not to exist: no later fact reads the database.
void KVVersion::KnownMissing() {
  ClearRecord();
  // The same state a failed lookup leaves: Exists answers 0 and the other record facts set the
  // flag.
  record_.loaded = true;
}

void KVVersion::Delete(int& flag) {
  if (Route("Delete", CmdLine("delete product").Arg(product_).Arg(version_), flag)) KnownMissing();
}

void KVVersion::ForcedDelete(int& flag) {
  if (Route("ForcedDelete", CmdLine("delete product").Arg(product_).Arg(version_).Word("forced"), flag)) {
    KnownMissing();
  }
}

void KVVersion::ArchiveDelete(int& flag) {
  // An unloaded record needs no patch, because its first load reads the mark from the database.
  if (Execute("Delete2", CmdLine("delete2 product").Arg(product_).Arg(version_), flag) && record_.loaded) {
    record_.archive = true;
  }
}

void KVVersion::AfterRelease(std::string_view name) {
  // Later commands and lookups must use the new name. Releasing "w" as "1.0" turns version_ into
  // "1.0" and IsWorking into 0, while the cached branch and ancestor stay.
  version_ = name;
  if (record_.loaded) record_.working = false;
}

void KVVersion::Release(std::string_view name, int& flag) {
  if (Route("Release", CmdLine("release product").Arg(product_).Arg(version_).Arg(name), flag)) {
    AfterRelease(name);
  }
}

void KVVersion::KeepLockRelease(std::string_view name, int& flag) {
  if (Route("KeepLockRelease",
            CmdLine("release product").Arg(product_).Arg(version_).Arg(name).Word("keeplock"), flag)) {
    AfterRelease(name);
  }
}

void KVVersion::PreRelease(std::string_view name, int& flag) {
  // The branch decides the second argument, so the record must be loaded first: a missing version
  // has no branch and passes an empty text, any other passes version_ itself.
  LoadRecord();
  const std::string line_of_dev = record_.branch.empty() ? std::string() : version_;
  Route("PreRelease", CmdLine("prerelease product").Arg(product_).Arg(line_of_dev).Arg(name), flag);
}

void KVVersion::Lock(int& flag) {
  // Under a server, locking is the server's business.
  if (!CommandServerAddress().empty()) {
    TraceCall("Lock");
    // Reports success without running a command, and leaves the cached lock state as it was.
    flag = 0;
    return;
  }
  if (Route("Lock", CmdLine("lock version").Arg(product_).Arg(version_), flag) && record_.loaded) {
    record_.locked = true;
    record_.locked_by_me = true;
    // The same user id LoadRecord compares with, so the cached owner and locked_by_me agree.
    record_.locked_by = sys_UserId();
  }
}

void KVVersion::UnLock(int& flag) {
  if (!CommandServerAddress().empty()) {
    TraceCall("UnLock");
    flag = 0;
    return;
  }
  if (Route("UnLock", CmdLine("unlock version").Arg(product_).Arg(version_), flag) && record_.loaded) {
    record_.locked = false;
    record_.locked_by_me = false;
    record_.locked_by.clear();
  }
}

void KVVersion::BecomeWork(std::string_view branch, std::string_view ancestor) {
  // Must come before the fields are filled, as it resets the whole record. Marking it loaded and
  // found lets the next facts be answered from these values without a read.
  ClearRecord();
  version_ = branch;
  record_.branch = branch;
  record_.ancestor = ancestor;
  record_.loaded = record_.found = record_.working = true;
}

void KVVersion::Update(int& flag) {
  // Whatever version the object stood for, it stands for "w" afterwards: called on "1.0", version_
  // ends as "w".
  if (Route("Update", CmdLine("update product").Arg(product_).Arg("w"), flag)) BecomeWork("w", "");
}

void KVVersion::UpdateBranch(KVVersion& other, int& flag) {
  TraceCall("UpdateBranch");
  const std::string branch = other.GetBranchName(flag);
  // If the other version is missing, its flag is passed on and no command runs.
  if (flag != 0) return;
  // Calls RouteCommand directly because Route would trace the call a second time.
  if (FailureFromResult(RouteCommand(product_, CmdLine("update product").Arg(product_).Arg(branch).Text(), this), flag) ==
      0) {
    // Cleared, not filled as in BecomeWork, so the next fact reads the new work version from the
    // database.
    ClearRecord();
    version_ = branch;
  }
}

void KVVersion::Branch(std::string_view branch, int& flag) {
  if (Route("Branch", CmdLine("update product").Arg(product_).Arg(branch), flag)) BecomeWork(branch, "");
}

void KVVersion::BranchFromAncestor(const KVVersion& ancestor, std::string_view branch, int& flag) {
  if (Route("BranchFromAncestor", CmdLine("update product").Arg(product_).Arg(branch).Arg(ancestor.version_),
            flag)) {
    BecomeWork(branch, ancestor.version_);
  }
}

void KVVersion::CopyFromDir(std::string_view directory, const std::vector<std::string>& items,
                            const TextFilter* filter, int& flag) {
  TraceCall("CopyFromDir");
  flag = 0;
  std::vector<std::string> names;
  for (const std::string& item : items) {
    std::size_t at = 0;
    // Splits at blanks and tabs: "a.c  b.c" gives "a.c" from 0 to 3, then "b.c" from 5 to the end
    // at 8. An item that is empty or all blanks adds no name, and if no item adds one, the list
    // stays empty, which selects all files.
    while (at < item.size()) {
      const std::size_t start = item.find_first_not_of(" \t", at);
      if (start == std::string::npos) break;
      std::size_t end = item.find_first_of(" \t", start);
      if (end == std::string::npos) end = item.size();
      names.emplace_back(item.substr(start, end - start));
      at = end;
    }
  }
  std::string checked(directory);
  if (cmd_CheckDirectoryName("KVVersion::CopyFromDir", checked) != 0) {
    flag = 1;
    return;
  }
  std::unique_ptr<PairFilter> pairs;
  // The pairs are owned here until the copy returns; without a filter a null pointer is passed on.
  if (filter != nullptr) pairs = std::make_unique<PairFilter>(*filter);
  FailureFromResult(cmd_CopyFromDirectory("copy from dir", product_, checked, version_, {}, names, pairs.get()),
                    flag);
}
