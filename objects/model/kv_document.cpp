/*
 * Gives scripts one document, or one fixed version of it, to question and to act on. KVDocument
 * looks its record up on first need and keeps path, identity, document version and working state;
 * the questions answer from that copy. Commands name the document through CommandIdentity, and
 * those that may change the record drop the copy with ClearRecord on success, so that the next
 * question looks again. KVDocVers keeps a similar copy, found by searching the product's versions
 * for the first that holds its document version. Both use the quiet product lookup and the entry
 * test at the top.
 */
#include "objects/model/kv_document.h"

#include <memory>

#include "base/db/cil_cursor.h"
#include "base/db/cil_files.h"
#include "base/db/lock.h"
#include "base/doc/doc_handle.h"
#include "base/doc/text_filter.h"
#include "base/sys/files/file_ops.h"
#include "base/sys/file_tests.h"
#include "base/sys/sys_time.h"
#include "base/text/cstr.h"
#include "base/text/message.h"
#include "base/text/silence_scope.h"
#include "engine/attributes/attribute_file_access.h"
#include "engine/commands/life.h"
#include "engine/dispatch/execute_command.h"
#include "engine/cil/product_checks.h"
#include "objects/model/cmd_line.h"
#include "objects/model/command_routing.h"
#include "objects/model/kv_handles.h"
#include "objects/model/kv_version.h"
#include "objects/model/pair_filter.h"
#include "objects/model/result_lines.h"

namespace {

// Positions the cursor on the product, quietly: a product that is not
// there is an answer of these questions.
int FindProductQuietly(std::string_view product, CilCursor& cursor) {
  // The silence covers this lookup only; the caller's later walk reports as usual. On 0 the cursor
  // stands on the product, which the steps to versions and entries need.
  cursor.SetFollowPaths(0);
  SilenceScope quiet;
  return cmd_FindProduct("#", product, cursor, true);
}

// The name a version is known by: its name, else its branch.
std::string VersionLabel(const CilRecord& version) {
  // The text may be empty, and callers depend on seeing that: IsVaultDoc and ShowOneKVDoc test for
  // it, and ShowKVDocContainingMe skips such versions.
  return std::string(version.VersionName());
}

// The document version text of a document record: branch and number.
std::string DocVersionText(const CilCursor& cursor) { return cursor.EntryVersion(); }

bool HoldsDocVersion(const CilCursor& cursor, std::string_view document, std::string_view doc_version) {
  // The kind of the record is tested first, so that a document name is asked only of document
  // records. Both the document and its version text must match.
  const CilRecord& entry = cursor.Entry();
  return entry.IsDocVersion() && cil_SameName(entry.DocName(), document) != 0 &&
         cil_SameName(DocVersionText(cursor), doc_version) != 0;
}

}  // namespace

// Product "abc", version "v1" and document "x.c" give "(abc;v1)x.c"; without the version it is
// "(abc)x.c". Without a product the document name stands alone and a version is ignored.
std::string KVDocument::CommandIdentity() const {
  if (product_.empty()) return document_;
  std::string text = "(" + product_;
  if (!version_.empty()) text += ";" + version_;
  return text + ")" + document_;
}

// The identity stands between method and arguments, as in "KVDocument::Get (abc;v1)x.c <out>".
void KVDocument::TraceCall(std::string_view method, std::string_view a1, std::string_view a2) const {
  if (GetMessageSink() == nullptr) return;
  std::string text = "KVDocument::" + std::string(method) + " " + CommandIdentity();
  if (!a1.empty()) text += " <" + std::string(a1) + ">";
  if (!a2.empty()) text += " <" + std::string(a2) + ">";
  Trace(text);
}

// Resetting loaded_ is what makes the next LoadRecord search again; resetting found_ with it keeps
// the emptied fields from being taken for an answer.
void KVDocument::ClearRecord() {
  identity_.clear();
  filespec_.clear();
  doc_version_.clear();
  loaded_ = found_ = working_ = false;
}

void KVDocument::LoadRecord() {
  if (loaded_) return;
  ClearRecord();
  // Set before the search and after ClearRecord, which would reset it. A search that finds nothing
  // is thus remembered too, and is not repeated until a command clears the record.
  loaded_ = true;
  CilCursor cursor;
  if (FindProductQuietly(product_, cursor) != 0) return;
  // Without a version the document is looked up in the product's current
  // one, as the command lines name it.
  const std::string version = version_.empty() ? std::string(cursor.ProductEntry().ProductVersion()) : version_;
  {
    // A missing version is an answer as well, so its report is held back; the block ends the
    // silence before the entries are read.
    SilenceScope quiet;
    if (cmd_FindVersion("#", version, cursor) != 0) return;
  }
  while (cursor.NextEntry() == 0) {
    const CilRecord& entry = cursor.Entry();
    if (!entry.IsDocVersion() || cil_SameName(entry.DocName(), document_) == 0) continue;
    doc_version_ = DocVersionText(cursor);
    // The version looked up is written in even when the document was named without one: "(abc)x.c"
    // found in current version "v1" with document version "2" becomes "(abc;v1)x.c;2".
    identity_ = "(" + product_ + ";" + version + ")" + document_ + ";" + doc_version_;
    // A path that cannot be built leaves filespec_ empty, yet the document still counts as found.
    if (cil_DocumentPath(cursor.ProductEntry(), cursor.Version(), entry, filespec_) != 0) filespec_.clear();
    working_ = entry.DocFileNumber().empty();
    found_ = true;
    return;
  }
}

// Pass clears as true for a command that can change what LoadRecord keeps. Lock and UnLock pass
// false, since the lock state is not kept but asked afresh by IsLocked. A failed command leaves
// the record in place.
void KVDocument::RunLine(std::string_view method, const std::string& line, bool clears, int& flag) {
  flag = 1;
  TraceCall(method);
  if (FailureFromResult(ExecuteCommand(line), flag) == 0 && clears) ClearRecord();
}

void KVDocument::LinkToFile(std::string_view file, int& flag) {
  flag = 1;
  TraceCall("LinkToFile", file);
  LoadRecord();
  if (!found_) return;
  if (rafcc_LinkFile(filespec_, file) == 0) flag = 0;
}

void KVDocument::CopyThrough(std::string_view from, std::string_view to, const TextFilter* filter, int& flag) {
  // The wrapper is made only when there is a filter, and is held here so that it lives through the
  // copy; a null pointer asks for a plain copy. Either end may be a file or a document identity.
  std::unique_ptr<PairFilter> pairs;
  if (filter != nullptr) pairs = std::make_unique<PairFilter>(*filter);
  FailureFromResult(cmd_CopyDocument(from, to, "copy document", pairs.get()), flag);
}

void KVDocument::CopyToFile(std::string_view file, int& flag) {
  flag = 1;
  TraceCall("CopyToFile", file);
  CopyThrough(CommandIdentity(), file, nullptr, flag);
}

void KVDocument::FilterToFile(std::string_view file, const TextFilter* filter, int& flag) {
  flag = 1;
  TraceCall("FilterToFile", file);
  CopyThrough(CommandIdentity(), file, filter, flag);
}

void KVDocument::CopyFromFile(std::string_view file, int& flag) {
  flag = 1;
  TraceCall("CopyFromFile", file);
  if (FailureFromResult(ExecuteCommand(CmdLine("copy document").Arg(file).Arg(CommandIdentity()).Text()), flag) ==
      0) {
    ClearRecord();
  }
}

void KVDocument::FilterFromFile(std::string_view file, const TextFilter* filter, int& flag) {
  flag = 1;
  TraceCall("FilterFromFile", file);
  CopyThrough(file, CommandIdentity(), filter, flag);
}

void KVDocument::Copy(KVDocument& source, int& flag) {
  flag = 1;
  // A source that is not found leaves the flag at 1 and nothing is copied. Otherwise the source's
  // own file is copied in, and CopyFromFile starts the flag over.
  const std::string file = source.ShowFilespec(flag);
  if (flag != 0) return;
  CopyFromFile(file, flag);
}

void KVDocument::Create(int& flag) { RunLine("Create", CmdLine("create document").Arg(CommandIdentity()), true, flag); }

void KVDocument::Delete(int& flag) {
  // On success RunLine has cleared found_, so setting loaded_ afterwards makes Exists answer 0
  // without a search.
  RunLine("Delete", CmdLine("delete document").Arg(CommandIdentity()), true, flag);
  // A deleted document is known to be gone: no second look is needed.
  if (flag == 0) loaded_ = true;
}

void KVDocument::Lock(int& flag) { RunLine("Lock", CmdLine("lock document").Arg(CommandIdentity()), false, flag); }

void KVDocument::UnLock(int& flag) {
  RunLine("UnLock", CmdLine("unlock document").Arg(CommandIdentity()), false, flag);
}

void KVDocument::Release(int& flag) {
  flag = 1;
  TraceCall("Release");
  const std::string line = CmdLine("release document").Arg(CommandIdentity());
  // Release and Restore go through RouteCommand, which also gets the product and this object,
  // where the other command lines go straight to ExecuteCommand.
  if (FailureFromResult(RouteCommand(product_, line, this), flag) == 0) ClearRecord();
}

void KVDocument::Update(int& flag) { RunLine("Update", CmdLine("update document").Arg(CommandIdentity()), true, flag); }

void KVDocument::UnUpdate(int& flag) {
  RunLine("UnUpdate", CmdLine("unupdate document").Arg(CommandIdentity()), true, flag);
}

std::string KVDocument::Get(std::string_view file, int& flag) {
  flag = 1;
  TraceCall("Get", file);
  CmdLine line("get document");
  line.Arg(CommandIdentity());
  if (!file.empty()) line.Arg(file);
  int result = 0;
  std::string first;
  {
    // The collector lives only as long as the command, and the first result line is copied out
    // before it goes. That line is what Get returns on success.
    ResultLineCollector collector;
    result = ExecuteCommand(line.Text());
    if (!collector.Lines().empty()) first = collector.Lines().front();
  }
  if (FailureFromResult(result, flag) != 0) return {};
  ClearRecord();
  return first;
}

void KVDocument::Put(std::string_view file, int& flag) {
  CmdLine line("put document");
  line.Arg(CommandIdentity());
  if (!file.empty()) line.Arg(file);
  flag = 1;
  TraceCall("Put", file);
  if (FailureFromResult(ExecuteCommand(line.Text()), flag) == 0) ClearRecord();
}

void KVDocument::Restore(std::string_view file, int& flag) {
  flag = 1;
  TraceCall("Restore", file);
  const std::string line = CmdLine("restore document").Arg(file).Arg(CommandIdentity());
  if (FailureFromResult(RouteCommand(product_, line, this), flag) == 0) ClearRecord();
}

void KVDocument::SetSingleAttribute(std::string_view name, std::string_view value, int& flag) {
  flag = 1;
  // The trace says "SetAttribute", not the method's name; look for that text when following a
  // trace.
  TraceCall("SetAttribute", name, value);
  FailureFromResult(
      cmd_PutAttribute("put attribute", CommandIdentity(), std::string(name), std::string(value), 63), flag);
}

void KVDocument::DeleteAttribute(std::string_view name, int& flag) {
  flag = 1;
  TraceCall("DeleteAttribute", name);
  FailureFromResult(cmd_DeleteAttribute("put attribute", CommandIdentity(), std::string(name), 63), flag);
}

// Takes a pointer to the field, not its value, because the field is filled only by the LoadRecord
// inside. An empty text with the flag 0 means a document found without a path; with the flag 1, no
// document.
std::string KVDocument::RecordText(std::string KVDocument::*field, int& flag) {
  flag = 1;
  LoadRecord();
  if (!found_) return {};
  flag = 0;
  return this->*field;
}

std::string KVDocument::ShowFilespec(int& flag) {
  TraceCall("ShowFilespec");
  return RecordText(&KVDocument::filespec_, flag);
}

std::string KVDocument::ShowIdentity(int& flag) {
  TraceCall("ShowIdentity");
  return RecordText(&KVDocument::identity_, flag);
}

std::string KVDocument::GetDocVersName(int& flag) { return RecordText(&KVDocument::doc_version_, flag); }

int KVDocument::Exists(int& flag) {
  LoadRecord();
  // Not being found is a valid answer here, while in IsWorking and IsLocked it leaves the flag at
  // 1.
  flag = 0;
  return found_ ? 1 : 0;
}

int KVDocument::ExistOnDisk() {
  LoadRecord();
  return found_ && rafcc_Exists(filespec_) ? 1 : 0;
}

int KVDocument::IsWorking(int& flag) {
  flag = 1;
  LoadRecord();
  if (!found_) return 0;
  flag = 0;
  return working_ ? 1 : 0;
}

int KVDocument::IsLocked(std::string& user, int& flag) {
  flag = 1;
  user.clear();
  LoadRecord();
  if (!found_) return 0;
  flag = 0;
  // Only a result of 1 counts as locked; every other result reads as not locked with the flag
  // cleared.
  return lock_Query(filespec_, 'D', &user) == 1 ? 1 : 0;
}

int KVDocument::IsLockedByMe(int& flag) {
  std::string user;
  // IsLocked has to stand on the left: it clears and fills user, which the comparison then reads.
  return IsLocked(user, flag) == 1 && user == sys_UserId() ? 1 : 0;
}

std::string KVDocument::ShowOwner(int& flag) {
  flag = 1;
  LoadRecord();
  std::string owner;
  if (!found_ || rafcc_FileOwner(filespec_, owner) != 0) return {};
  flag = 0;
  return owner;
}

int KVDocument::IsOwner(int& flag) {
  flag = 1;
  LoadRecord();
  if (!found_) return 0;
  flag = 0;
  // A document whose file is not on disk counts as owned; the access test decides only for a file
  // that exists.
  return rafcc_Exists(filespec_) ? rafcc_IsAccessible(filespec_) : 1;
}

std::int64_t KVDocument::GetMTime(int& flag) {
  flag = 1;
  LoadRecord();
  if (!found_) return -1;
  int error = 0;
  const std::int64_t time = rafcc_FileTime(filespec_, error);
  // When the time cannot be read the flag stays 1 and the returned number carries no meaning, so
  // check the flag first.
  if (error == 0) flag = 0;
  return time;
}

int KVDocument::IsAttributeFile(int& flag) const {
  flag = 0;
  // Judged by the name alone, without a lookup: "dba.oaf" matches, "oaf.txt" does not, and the
  // document need not exist.
  return cstr_Match(document_, "*.oaf") != 0 ? 1 : 0;
}

int KVDocument::IsEqual(KVDocument& other, int& flag) {
  flag = 1;
  LoadRecord();
  other.LoadRecord();
  // -1 stands for no answer, be it a missing document or a failed comparison, and goes with the
  // flag at 1.
  if (!found_ || !other.found_) return -1;
  const int result = rafcc_CompareFiles(filespec_, other.filespec_);
  if (result != -1) flag = 0;
  return result;
}

// Calls visit with the version's name for each matching entry in the product's named versions.
// Load the record and check found_ first, since the match is made against doc_version_. The flag
// is cleared as soon as the product is found, so a walk without a match is a success.
template <class Visit>
void KVDocument::WalkHolders(Visit&& visit, int& flag) {
  CilCursor cursor;
  if (FindProductQuietly(product_, cursor) != 0) return;
  flag = 0;
  while (cursor.NextNamedVersion() == 0) {
    const std::string version = VersionLabel(cursor.Version());
    while (cursor.NextEntry() == 0) {
      if (HoldsDocVersion(cursor, document_, doc_version_)) visit(version);
    }
  }
}

BindingList KVDocument::ShowParents(int& flag) {
  flag = 1;
  TraceCall("ShowVersionsContainingMe");
  BindingList list;
  LoadRecord();
  if (!found_) return list;
  WalkHolders(
      [&](const std::string& version) {
        // Inserting at the front turns the walk's order round: versions met as v1, v2, v3 are
        // listed as v3, v2, v1.
        list.insert(list.begin(), std::make_unique<KVVersionBinding>(product_, version, GetMessageSink()));
      },
      flag);
  return list;
}

BindingList KVDocument::ShowAllDocVers(int& flag) {
  flag = 1;
  TraceCall("ShowAllDocVers");
  BindingList list;
  LoadRecord();
  if (!found_) return list;
  WalkHolders(
      [&](const std::string&) {
        auto doc_version = std::make_unique<KVDocVersBinding>(product_, document_, doc_version_, GetMessageSink());
        const std::string identity = doc_version->GetIdentity();
        for (const auto& element : list) {
          // Leaves only this visit; the walk goes on. A document version held by three versions is
          // visited three times but listed once.
          if (cil_SameName(static_cast<const KVDocVersBinding&>(*element).GetIdentity(), identity) != 0) return;
        }
        list.insert(list.begin(), std::move(doc_version));
      },
      flag);
  return list;
}

// ---------------------------------------------------------------------------

void KVDocVers::TraceCall(std::string_view method) const {
  if (GetMessageSink() == nullptr) return;
  Trace("KVDocVers::" + std::string(method) + " (" + product_ + ")" + document_ + ";" + doc_version_);
}

void KVDocVers::LoadRecord() {
  if (loaded_) return;
  loaded_ = true;
  found_ = false;
  // -1 means not known; IsWorking answers 1 only for 1, so a version that was not found counts as
  // not working.
  working_ = -1;
  filespec_.clear();
  containing_version_.clear();
  CilCursor cursor;
  if (FindProductQuietly(product_, cursor) != 0) return;
  // The walk takes in versions without a name, unlike WalkHolders, and stops at the first holder.
  // containing_version_ can therefore be empty although found_ is true.
  while (cursor.NextVersion() == 0) {
    while (cursor.NextEntry() == 0) {
      if (!HoldsDocVersion(cursor, document_, doc_version_)) continue;
      const CilRecord& entry = cursor.Entry();
      working_ = entry.DocFileNumber().empty() ? 1 : 0;
      if (cil_DocumentPath(cursor.ProductEntry(), cursor.Version(), entry, filespec_) != 0) filespec_.clear();
      containing_version_ = VersionLabel(cursor.Version());
      found_ = true;
      return;
    }
  }
}

int KVDocVers::Exists() {
  LoadRecord();
  return found_ ? 1 : 0;
}

int KVDocVers::IsWorking() {
  LoadRecord();
  return working_ == 1 ? 1 : 0;
}

int KVDocVers::IsVaultDoc() {
  LoadRecord();
  // The answer is 1 whenever no version name was recorded, which includes a document version that
  // was not found; ask Exists to tell the two apart.
  return containing_version_.empty() ? 1 : 0;
}

std::string KVDocVers::ShowFilespec() {
  TraceCall("ShowFilespec");
  LoadRecord();
  return found_ ? filespec_ : std::string();
}

BindingList KVDocVers::ShowKVDocContainingMe(int& flag) {
  flag = 1;
  TraceCall("ShowKVDocContainingMe");
  BindingList list;
  CilCursor cursor;
  if (FindProductQuietly(product_, cursor) != 0) return list;
  while (cursor.NextVersion() == 0) {
    const std::string version = VersionLabel(cursor.Version());
    // Each result is addressed by product, version name and document, so a version without a name
    // cannot be listed.
    if (version.empty()) continue;
    while (cursor.NextEntry() == 0) {
      if (HoldsDocVersion(cursor, document_, doc_version_)) {
        list.insert(list.begin(), std::make_unique<KVDocumentBinding>(product_, version, document_, GetMessageSink()));
      }
    }
  }
  flag = 0;
  return list;
}

std::unique_ptr<ObjectBinding> KVDocVers::ShowOneKVDoc(int& flag) {
  flag = 1;
  TraceCall("ShowOneKVDoc");
  LoadRecord();
  if (!found_) return nullptr;
  std::string version = containing_version_;
  // The first holder had no name, so the named holders are walked and the front one is taken,
  // which is the one met last.
  if (version.empty()) {
    BindingList holders = ShowKVDocContainingMe(flag);
    // A null result with the flag 0 says that no named version holds the document; with the flag 1
    // the lookup itself failed.
    if (flag != 0 || holders.empty()) return nullptr;
    version = static_cast<const KVDocumentBinding&>(*holders.front()).GetVersionName();
  }
  flag = 0;
  return std::make_unique<KVDocumentBinding>(product_, version, document_, GetMessageSink());
}
