/*
 * Runs the operations on a product as command lines or engine calls, and answers many questions
 * about it from a state read once from the product database. LoadState fills that state at the
 * first question; the changing operations then drop it, correct the one field they changed, or
 * mark the product as missing, so later answers follow the change. The listings and the vault
 * question do not use the state but search or run a command at each call. Outcomes come back in
 * the flag, 0 for success.
 */
#include "objects/model/kv_product.h"

#include "base/db/cil_cursor.h"
#include "base/db/cil_files.h"
#include "base/db/cil_search.h"
#include "base/db/collectors.h"
#include "base/sys/file_tests.h"
#include "base/text/message.h"
#include "engine/commands/life.h"
#include "engine/commands/show.h"
#include "engine/dispatch/execute_command.h"
#include "engine/cil/product_checks.h"
#include "objects/model/cmd_line.h"
#include "objects/model/command_routing.h"
#include "objects/model/kv_handles.h"
#include "objects/model/kv_version.h"
#include "objects/model/result_lines.h"

// Without a sink the text is not even built. With one, "Clean" on a product named abc gives
// "KVProduct::Clean abc".
void KVProduct::TraceCall(std::string_view method) const {
  if (GetMessageSink() == nullptr) return;
  Trace("KVProduct::" + std::string(method) + " " + product_);
}

// The loaded mark is copied along, so a copy of a loaded product answers without a search of its
// own. The owner is not copied.
void KVProduct::CopyStateFrom(const KVProduct& other) {
  product_ = other.product_;
  state_ = other.state_;
}

// The loaded mark is set before the search, so a product that is not found is remembered as such
// and not searched for again until the state is cleared.
void KVProduct::LoadState() {
  if (state_.loaded) return;
  ClearState();
  state_.loaded = true;
  CilCursor cursor;
  cursor.SetFollowPaths(0);
  if (cmd_FindProduct("#", product_, cursor, false) != 0) return;
  const CilRecord& entry = cursor.ProductEntry();
  state_.root_path = entry.ProductLocation();
  state_.override_mark = entry.IsFlagged();
  // The name is replaced by the one the entry holds, so later command lines and traces use the
  // database's spelling.
  product_ = entry.ProductName();
  std::string file;
  // These two marks describe the product's file, not its entry: when no file name can be made they
  // stay cleared, yet the product still counts as found.
  if (cil_ProductCilFile(product_, cil_ConvertPath(state_.root_path), file) == 0) {
    state_.exists_on_disk = rafcc_Exists(file) != 0;
    state_.accessible = rafcc_IsAccessible(file) != 0;
  }
  state_.found = true;
}

// Marking the empty state as loaded makes the absence itself the stored answer, which saves the
// next question a search.
void KVProduct::KnownMissing() {
  ClearState();
  state_.loaded = true;
}

// --- Changes ---------------------------------------------------------------

namespace {

// True means success. The command goes by the product's route, while Executed runs its line
// directly through the command engine.
bool Routed(std::string_view product, const std::string& line, const KVObject* tracer, int& flag) {
  return FailureFromResult(RouteCommand(product, line, tracer), flag) == 0;
}

bool Executed(const std::string& line, int& flag) { return FailureFromResult(ExecuteCommand(line), flag) == 0; }

}  // namespace

void KVProduct::Clean(int& flag) {
  TraceCall("Clean");
  Routed(product_, CmdLine("clean product").Arg(product_), this, flag);
}

void KVProduct::Create(std::string_view root_path, int& flag) {
  TraceCall("Create");
  // The database is asked only after the command succeeded; if it does not know the product yet,
  // the product is introduced here. The outcome of that step is kept out of the flag, which
  // reports the creation alone.
  if (Routed(product_, CmdLine("create product").Arg(product_).Arg(root_path), this, flag) &&
      cil_ProductExists(product_, "") == 0) {
    int ignored = 0;
    Introduce(root_path, ignored);
  }
  ClearState();
}

void KVProduct::Delete(int& flag) {
  TraceCall("Delete");
  // A failed deletion leaves the state as it was, since the product is still there.
  if (!Routed(product_, CmdLine("delete product").Arg(product_), this, flag)) return;
  if (cil_ProductExists(product_, "") != 0) {
    int ignored = 0;
    UnIntroduce(ignored);
  }
  KnownMissing();
}

void KVProduct::Introduce(std::string_view root_path, int& flag) {
  TraceCall("Introduce");
  Executed(CmdLine("introduce product").Arg(product_).Arg(root_path), flag);
  // The state is dropped whatever the outcome, so the next question reads the entry again.
  ClearState();
}

void KVProduct::UnIntroduce(int& flag) {
  TraceCall("UnIntroduce");
  if (Executed(CmdLine("unintroduce product").Arg(product_), flag)) KnownMissing();
}

void KVProduct::Override(int& flag) {
  TraceCall("Override");
  // The mark is corrected only in a loaded state; otherwise the next LoadState reads it from the
  // entry.
  if (Executed(CmdLine("override product").Arg(product_), flag) && state_.loaded) state_.override_mark = true;
}

void KVProduct::UnOverride(int& flag) {
  TraceCall("UnOverride");
  if (Executed(CmdLine("unoverride product").Arg(product_), flag) && state_.loaded) state_.override_mark = false;
}

void KVProduct::SetRootpath(std::string_view root_path, int& flag) {
  TraceCall("SetRootpath");
  if (Routed(product_, CmdLine("set rootpath").Arg(product_).Arg(root_path), this, flag) && state_.loaded) {
    state_.root_path = root_path;
  }
}

void KVProduct::CreateGlobalDocument(std::string_view name, std::string_view file, int& flag) {
  TraceCall("CreateGlobalDocument");
  FailureFromResult(cmd_AddGlobalDocument(product_, name, file, "create global document"), flag);
}

void KVProduct::InsertRootVersion(int& flag) {
  TraceCall("InsertRootVersion");
  FailureFromResult(cmd_InsertRootVersion(product_, "insert root version"), flag);
}

namespace {

// Scripts rely on these calls succeeding, but this system keeps no access
// rights: say so once, so that nobody takes the success for a granted or
// withdrawn right.
void ReportAccessRightsNotKept() {
  // The mark is static, so the message comes once per process, whichever product or call is first.
  static bool reported = false;
  if (reported) return;
  reported = true;
  msg_Report("access rights are not kept by this system: SetModifyAccess and RemoveModifyAccess change nothing",
             MSG_WARNING);
}

}  // namespace

void KVProduct::SetModifyAccess(std::string_view, int& flag) {
  TraceCall("SetModifyAccess");
  std::string directory;
  // Success means only that a directory can be made for the product.
  flag = ProductDir(directory) ? 0 : 1;
  ReportAccessRightsNotKept();
}

void KVProduct::RemoveModifyAccess(std::string_view, int& flag) {
  TraceCall("RemoveModifyAccess");
  std::string directory;
  flag = ProductDir(directory) ? 0 : 1;
  ReportAccessRightsNotKept();
}

// --- Facts -----------------------------------------------------------------

int KVProduct::Exists(int& flag) {
  LoadState();
  // A missing product is an answer here, not a failure. IsOverride and the root path questions do
  // set the flag for it.
  flag = 0;
  return state_.found ? 1 : 0;
}

int KVProduct::ExistOnDisk() {
  LoadState();
  return state_.exists_on_disk ? 1 : 0;
}

int KVProduct::IsBaseProduct(int& flag) {
  flag = 0;
  // Asks the database directly, so the answer does not depend on when the state was read.
  return cil_ProductExists(product_, "") != 0 ? 1 : 0;
}

int KVProduct::IsOverride(int& flag) {
  LoadState();
  flag = state_.found ? 0 : 1;
  return state_.found && state_.override_mark ? 1 : 0;
}

std::string KVProduct::ShowRootpath(int& flag) {
  TraceCall("ShowRootpath");
  LoadState();
  flag = state_.found ? 0 : 1;
  return state_.found ? state_.root_path : std::string();
}

std::string KVProduct::ShowMountedRootpath(int& flag) {
  TraceCall("ShowMountedRootpath");
  LoadState();
  flag = state_.found ? 0 : 1;
  return state_.found ? cil_ConvertPath(state_.root_path) : std::string();
}

bool KVProduct::ProductDir(std::string& out) {
  // The state is loaded first because it supplies the root path and may correct the product name,
  // both used below. An empty directory counts as failure even when the call returns 0.
  LoadState();
  out.clear();
  return cil_ProductDir(product_, cil_ConvertPath(state_.root_path), out) == 0 && !out.empty();
}

std::string KVProduct::ShowRelDirName(int& flag) {
  TraceCall("ShowReldirname");
  std::string directory;
  flag = ProductDir(directory) ? 0 : 1;
  return directory;
}

bool KVProduct::CilFile(std::string& out) {
  LoadState();
  out.clear();
  return cil_ProductCilFile(product_, cil_ConvertPath(state_.root_path), out) == 0 && !out.empty();
}

std::string KVProduct::ShowRelCilName(int& flag) {
  TraceCall("ShowRelCilName");
  std::string file;
  flag = CilFile(file) ? 0 : 1;
  return file;
}

std::string KVProduct::ShowOwner(int& flag) {
  std::string file;
  std::string owner;
  // The owner is asked for only when the file name could be made, as the left side is evaluated
  // first.
  flag = CilFile(file) && rafcc_FileOwner(file, owner) == 0 ? 0 : 1;
  return owner;
}

int KVProduct::IsOwner(int& flag) {
  flag = 0;
  // With a command server address set, the answer is 1 without looking at the product. Otherwise
  // it is whether the file was accessible when the state was read.
  if (!CommandServerAddress().empty()) return 1;
  LoadState();
  return state_.accessible ? 1 : 0;
}

int KVProduct::HasModifyAccess(int& flag) {
  std::string directory;
  if (!ProductDir(directory)) {
    flag = 1;
    return 0;
  }
  return IsOwner(flag);
}

int KVProduct::HasVault(int& flag) {
  TraceCall("HasVault");
  flag = 1;
  CilCursor cursor;
  cursor.SetFollowPaths(0);
  if (cursor.FindProduct(product_, false) != 0) return 0;
  // From here on the product is known, so a result of 0 means that it has no vault, not that the
  // question failed. The first version with both an empty line and an empty own name settles it as
  // 1.
  flag = 0;
  while (cursor.NextVersion() == 0) {
    if (cursor.Version().VersionLine().empty() && cursor.Version().VersionOwnName().empty()) return 1;
  }
  return 0;
}

std::string KVProduct::ShowCil(int& flag) {
  TraceCall("ShowCil");
  std::string path;
  cmd_ShowCil("show cil", product_, path, std::nullopt);
  // The command's own result is not used: a path that was filled in is the sign of success.
  flag = path.empty() ? 1 : 0;
  return path;
}

// --- Listings --------------------------------------------------------------

BindingList KVProduct::ShowVersions(int& flag) {
  TraceCall("ShowVersions");
  BindingList list;
  // The collector must stand before the command runs, to be in place for the lines it prints. Two
  // printed lines give two version bindings in the same order; a failed command gives an empty
  // list.
  ResultLineCollector lines;
  if (FailureFromResult(ExecuteCommand(CmdLine("show versions").Arg(product_).Text()), flag) != 0) return list;
  for (const std::string& line : lines.Lines()) {
    list.push_back(std::make_unique<KVVersionBinding>(product_, line, GetMessageSink()));
  }
  return list;
}

BindingList KVProduct::ShowParents(int& flag) {
  TraceCall("ShowParents");
  BindingList list;
  ParentCollector parents(product_);
  CilSearch().SearchAll(parents);
  for (const std::string& name : parents.TakeResult()) {
    // The base file's own entry is met as a referrer without a name.
    if (name.empty()) continue;
    list.push_back(std::make_unique<KVProductBinding>(name, GetMessageSink()));
  }
  flag = 0;
  return list;
}

BindingList KVProduct::ShowChildren(int all, int& flag) {
  TraceCall("ShowChildren");
  BindingList list;
  std::vector<std::string> names;
  // Both searches start at the product's own item; the argument only chooses which collector
  // gathers the names.
  if (all != 0) {
    RecordNameCollector collector;
    CilSearch().SearchTree(cil_ProductItem(product_, ""), collector);
    names = collector.TakeResult();
  } else {
    FieldCollector collector;
    CilSearch().SearchTree(cil_ProductItem(product_, ""), collector);
    names = collector.TakeResult();
  }
  for (const std::string& name : names) list.push_back(std::make_unique<KVProductBinding>(name, GetMessageSink()));
  // A product without children gives an empty list and still counts as success.
  flag = 0;
  return list;
}
