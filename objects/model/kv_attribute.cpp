/*
 * Lets scripts read and change attributes through three classes: one for a document's own
 * attribute file, one for records of document versions, one for the attribute file found from a
 * product's directory. In each, a load call opens the backing object, the get, set and remove
 * calls work on it, and an unload call lets it go, the read-write form saving first. Failure
 * mostly reaches the script as a flag of 1, often made from an engine result of which only -1
 * counts. Unloading also happens in the destructors and before a new load replaces an old one.
 */
#include "objects/model/kv_attribute.h"

#include "base/db/cil_files.h"
#include "base/doc/attr_file.h"
#include "base/doc/doc_handle.h"
#include "base/doc/managed_source.h"
#include "base/names/identity_text.h"
#include "base/names/path_parts.h"
#include "base/sys/files/file_ops.h"
#include "base/sys/file_tests.h"
#include "base/sys/files/temp_names.h"
#include "base/text/cstr.h"
#include "base/text/message.h"
#include "engine/attributes/attribute_file_access.h"
#include "engine/attributes/attribute_set.h"
#include "engine/store/store_dirs.h"
#include "objects/model/cmd_line.h"
#include "objects/model/command_routing.h"
#include "objects/model/kv_document.h"

namespace {

constexpr int kReportLevels = 24;

// Empty arguments are left out: method "Remove" with a1 "x" gives "KVAttribute::Remove <x>". With
// a1 empty and a2 "y" only <y> appears, so the position of an argument is not visible in the
// trace.
std::string TraceText(std::string_view prefix, std::string_view method, std::string_view a1, std::string_view a2) {
  std::string text = std::string(prefix) + std::string(method);
  if (!a1.empty()) text += " <" + std::string(a1) + ">";
  if (!a2.empty()) text += " <" + std::string(a2) + ">";
  return text;
}

}  // namespace

// Answers -2 at the end of the list and leaves the line untouched. The read position only moves
// forward, so one list object can be read through once.
int AttrValueList::ReadLine(std::string& line) {
  if (next_ >= values_.size()) return -2;
  line = values_[next_++];
  return 0;
}

int AttrValueList::WriteLine(std::string_view line) {
  values_.emplace_back(line);
  return 0;
}

// --- KVAttribute -------------------------------------------------------------

KVAttribute::KVAttribute(ScriptBinding* owner) : KVObject(owner) {}
// Ends a load the script left open: a lock still held is given up, and changes not yet saved are
// dropped.
KVAttribute::~KVAttribute() { Unload(); }

// The sink is tested first so that no trace text is built when nobody listens.
void KVAttribute::TraceCall(std::string_view method, std::string_view a1, std::string_view a2) const {
  if (GetMessageSink() != nullptr) Trace(TraceText("KVAttribute::", method, a1, a2));
}

// Works in a fixed order: identity, open, lock, read. The lock comes before the read so that the
// values to be changed are read while it is held. Once the old load is gone, each failing step
// calls Unload, so no half-loaded state remains; a failure before that point leaves the earlier
// load in place.
int KVAttribute::Load(KVDocument& document, bool writable, std::string_view method) {
  force_lock_ = false;
  std::string text;
  std::string name;
  // With no file name set, the document must exist and its own identity is opened. Otherwise the
  // named file is opened and the identity is put together here: product "P" and document "d.oaf"
  // give "(P)d.oaf".
  if (file_name_.empty()) {
    int flag = 1;
    if (document.Exists(flag) != 1) return -1;
    text = document.ShowIdentity(flag);
    if (flag != 0) return -1;
    name = text;
  } else {
    text = "(" + document.ProductName() + ")" + document.DocumentName();
    name = file_name_;
  }
  // Unload clears file_name_, so the name is carried across it. A load that fails later clears it
  // for good, and the next one then goes by the document's identity.
  const std::string file_name = file_name_;
  Unload();
  file_name_ = file_name;
  document_text_ = text;
  product_ = document.ProductName();
  file_ = std::make_unique<AttributeFileAccess>();
  TraceCall(method, document_text_);
  document_ = doc_Open(name);
  if (!document_) {
    msg_ReportF(MSG_ERROR, "XKVAttribute: Illegal document : %s", name);
    Unload();
    return -1;
  }
  // A source that is not managed has nothing to resolve and passes; a managed one that did not
  // resolve is refused with -1, whatever its own result was.
  if (ManagedSource* managed = document_->source().AsManaged(); managed != nullptr && managed->ResolveResult() != 0) {
    Unload();
    return -1;
  }
  int result = file_->OpenForDocument("XKVAttribute", document_.get(), kReportLevels);
  if (result != 0) {
    Unload();
    return result;
  }
  if (writable) {
    VersionSpec spec;
    // An identity that parses and has the stem "gba" in any letter case is locked by a command
    // with Force, which may run on the server. Any other, also one that does not parse, is locked
    // directly on the file. UnLoadReadWrite uses the same choice to pick the way of saving.
    force_lock_ = spec.Parse(document_text_) == 0 && cstr_CompareNoCase(spec.PathStem(), "gba") == 0;
    result = force_lock_ ? RouteCommand(product_, CmdLine("lock document").Arg(document_text_).Word("Force").Text(), this)
                         : file_->Lock();
    // A file the identity no longer names is refused as such; the commands
    // look it up again instead.
    if (result != 0 && !force_lock_ && file_->Moved())
      msg_ReportF(MSG_ERROR, "XKVAttribute: document is being updated, try again: %s", document_text_);
    if (result != 0) {
      Unload();
      return result;
    }
    // Set only once the lock is held: the Unload on the failure path above must not release a lock
    // that was never obtained, while the one after a failed read must.
    locked_ = true;
  }
  result = file_->Read(true);
  if (result != 0) Unload();
  return result;
}

// Gives up the lock, then the file and the document, without saving. A second call finds locked_
// false and empty pointers and does nothing more. document_text_ and product_ are kept: the unlock
// command needs them here, and later traces still show the text.
void KVAttribute::Unload() {
  if (locked_) {
    if (force_lock_) {
      RouteCommand(product_, CmdLine("unlock document").Arg(document_text_).Word("Force").Text(), this);
    } else if (file_) {
      file_->Unlock();
    }
    locked_ = false;
  }
  // The file access was opened with a raw pointer to the document, so it has to go before the
  // document does.
  file_.reset();
  document_.reset();
  file_name_.clear();
}

void KVAttribute::LoadReadOnly(KVDocument& document, int& flag) {
  flag = 1;
  FailureFromResult(Load(document, false, "LoadReadOnly"), flag);
}

void KVAttribute::LoadReadWrite(KVDocument& document, int& flag) {
  flag = 1;
  FailureFromResult(Load(document, true, "LoadReadWrite"), flag);
}

// Also ends a read-write load, in which case the changes are discarded. The flag ends at 0 even
// when nothing was loaded.
void KVAttribute::UnLoadReadOnly(int& flag) {
  flag = 1;
  TraceCall("UnLoadReadOnly", document_text_);
  Unload();
  flag = 0;
}

// Saves a document locked with Force: the table is written to a temporary file in the product's
// "tmp" directory, and a "restore document" command brings that copy in. Needs file_ and the
// identity from Load, so it has to run before Unload.
int KVAttribute::SaveThroughRestore() {
  VersionSpec spec;
  // The result can be passed over: this path is taken only when force_lock_ is set, and Load sets
  // it only after the same text parsed.
  spec.Parse(document_text_);
  ProductDirectory store(product_, "", "XKVAttribute");
  const std::string directory = path_JoinDir(store.Directory(), "tmp");
  // The product directory is kept write-protected: it is opened only for
  // the moment its "tmp" directory is made.
  if (!rafcc_Exists(directory) &&
      (store.LiftProtection() != 0 ||
       cmd_FileAction("XKVAttribute", directory, FILE_ACTION_MAKE_OPEN_DIRECTORY) != 0 ||
       store.RestoreProtection() != 0)) {
    return -1;
  }
  const std::string temp = rafcc_TempName(directory, spec.PathStem(), ".tmp");
  if (temp.empty()) return -1;
  // The restore gives the document the copy's mode: the copy starts as a
  // private file and must first get the mode of the file it replaces.
  const std::string target = file_->Path();
  int result = rafcc_GiveModeOf(temp, target) == 0 ? 0 : -1;
  if (result != 0) msg_ReportF(MSG_ERROR, "XKVAttribute: can not set the mode of %s", temp);
  // Each step runs only after the one before gave 0, so the command never gets a copy whose
  // writing failed. The removal of the copy below runs in either case.
  if (result == 0) result = file_->table().SaveFile(temp);
  if (result == 0) result = RouteCommand(product_, CmdLine("restore document").Arg(temp).Arg(document_text_).Text(), this);
  // The copy carries the read-only mode of a stored file by now.
  if (rafcc_Exists(temp)) {
    rafcc_SetProtection(temp, 0, 0);
    rafcc_DeleteFile(temp, 0);
  }
  return result;
}

// With nothing loaded there is nothing to save, and the flag is 0. After a read-only load the flag
// is 1 with a message, and the load is ended all the same.
void KVAttribute::UnLoadReadWrite(int& flag) {
  flag = 1;
  if (!file_) {
    Unload();
    flag = 0;
    return;
  }
  TraceCall("UnLoadReadWrite", document_text_);
  int result = -1;
  if (locked_) {
    result = force_lock_ ? SaveThroughRestore() : file_->Save();
  } else {
    msg_ReportF(MSG_ERROR, "Attribute file %s is not locked. Can not save", document_text_);
  }
  // Must follow the save, since it frees the table and gives up the lock; it runs after a failed
  // save too, so the changes cannot be saved by a second call.
  Unload();
  FailureFromResult(result, flag);
}

// The flag is 0 in every case; with nothing loaded the answer is an empty string.
std::string KVAttribute::GetSingleAttribute(std::string_view name, int& flag) {
  TraceCall("GetSingleAttribute", document_text_, name);
  flag = 0;
  std::string value;
  if (file_) file_->GetSingle(name, &value);
  return value;
}

std::vector<std::string> KVAttribute::GetMultiAttribute(std::string_view name, int& flag) {
  TraceCall("GetMultiAttribute", document_text_, name);
  flag = 0;
  AttrValueList values;
  if (file_) file_->GetMulti(name, values);
  return values.Take();
}

void KVAttribute::SetSingleAttribute(std::string_view name, std::string_view value, int& flag) {
  flag = 1;
  TraceCall("SetSingleAttribute", name, value);
  if (!file_) return;
  file_->SetSingle(name, value);
  flag = 0;
}

void KVAttribute::SetMultiAttribute(std::string_view name, const std::vector<std::string>& values, int& flag) {
  flag = 1;
  TraceCall("SetMultiAttribute", name);
  if (!file_) return;
  // Wraps the values as the line source that SetMulti takes; the wrapper starts reading at the
  // first value.
  AttrValueList source(values);
  FailureFromResult(file_->SetMulti(name, source), flag);
}

void KVAttribute::Remove(std::string_view name, int& flag) {
  flag = 1;
  TraceCall("Remove", name);
  if (!file_) return;
  FailureFromResult(file_->Remove(name), flag);
}

// Answers 0 also when nothing is loaded, so a 0 alone does not prove that the attribute is
// missing.
int KVAttribute::Exists(std::string_view name) {
  TraceCall("Exists", name);
  return file_ ? file_->Exists(name) : 0;
}

// --- KVDocVersAttr -----------------------------------------------------------

KVDocVersAttr::KVDocVersAttr(ScriptBinding* owner) : KVObject(owner) {}
// Unlike the other two classes, this one saves on destruction when the selection is writable, and
// the result of that save reaches nobody.
KVDocVersAttr::~KVDocVersAttr() { Unload(); }

void KVDocVersAttr::TraceCall(std::string_view method, std::string_view a1, std::string_view a2) const {
  if (GetMessageSink() != nullptr) Trace(TraceText("KVDocVersAttr::", method, a1, a2));
}

// Saves a writable set before freeing it. record_ comes from the set, so it is cleared together
// with it; clearing writable_ makes a second call save nothing and answer 0.
int KVDocVersAttr::Unload() {
  int result = 0;
  if (set_ && writable_) result = set_->SaveAll();
  set_.reset();
  record_ = nullptr;
  writable_ = false;
  return result;
}

// Points record_ at the record holding the document version: a working one is looked up in its
// version's directory, any other in the product's. The set must exist, which both callers see to.
// After a failure record_ is null, so the get and set calls report failure.
int KVDocVersAttr::Select(KVDocVers& doc_version, bool writable) {
  record_ = nullptr;
  const std::string product = doc_version.ProductName();
  constexpr const char* kContext = "XKVDocVersAttr";
  if (doc_version.IsWorking() == 1) {
    int flag = 1;
    std::unique_ptr<ObjectBinding> holder = doc_version.ShowOneKVDoc(flag);
    if (!holder) return -1;
    // Copied into a string because the binding ends with this block.
    const std::string version = static_cast<const KVDocumentBinding&>(*holder).GetVersionName();
    VersionDirectory directory(product, version, "", kContext);
    record_ = set_->VersionRecord(version, directory.Directory(), writable);
  } else {
    ProductDirectory directory(product, "", kContext);
    record_ = set_->ProductRecord(directory.Directory(), writable);
  }
  if (record_ == nullptr) return -1;
  set_->SelectDocument(*record_, doc_version.DocumentName(), doc_version.DocVersName());
  // Reached only with a record in hand, so a load whose selection fails leaves nothing for Unload
  // to save.
  writable_ = writable;
  return 0;
}

void KVDocVersAttr::Load(KVDocVers& doc_version, bool writable, std::string_view method, int& flag) {
  flag = 1;
  TraceCall(method, doc_version.GetIdentity());
  // Ends the previous load first, which writes its changes if it was writable.
  Unload();
  set_ = std::make_unique<AttributeSet>(doc_version.ProductName(), "XKVDocVersAttr");
  // Without a document name only the set is made, and that counts as success. SetupDocVers must
  // then select a record before attributes can be read or set.
  if (doc_version.DocumentName().empty()) {
    flag = 0;
    return;
  }
  FailureFromResult(Select(doc_version, writable), flag);
}

void KVDocVersAttr::LoadReadOnly(KVDocVers& doc_version, int& flag) {
  Load(doc_version, false, "LoadReadOnly", flag);
}

void KVDocVersAttr::LoadReadWrite(KVDocVers& doc_version, int& flag) {
  Load(doc_version, true, "LoadReadWrite", flag);
}

// Moves to another document version within the set already loaded, so changes in the set are not
// written at this point. Fails when no load came before.
void KVDocVersAttr::SetupDocVers(KVDocVers& doc_version, int writable, int& flag) {
  flag = 1;
  TraceCall("SetupDocVers", doc_version.GetIdentity());
  if (!set_) return;
  FailureFromResult(Select(doc_version, writable != 0), flag);
}

void KVDocVersAttr::UnLoadReadOnly(int& flag) {
  TraceCall("UnLoadReadOnly");
  Unload();
  flag = 0;
}

void KVDocVersAttr::UnLoadReadWrite(int& flag) {
  flag = 1;
  TraceCall("UnLoadReadWrite");
  // Read before Unload, which clears it. Without a writable selection Unload answers 0, yet the
  // flag has to stay 1, so both values are tested below.
  const bool writable = writable_;
  if (!writable) msg_Report("DocVers attribute not locked. Can not save.", MSG_ERROR);
  // A save that failed loses the changes: the caller must learn of it.
  const int saved = Unload();
  if (writable && saved == 0) flag = 0;
}

// Takes the first of the attribute's values. A missing value gives an empty string with flag 0;
// flag 1 means that no record is selected.
std::string KVDocVersAttr::GetSingleAttribute(std::string_view name, int& flag) {
  flag = 1;
  TraceCall("GetSingleAttribute", name);
  if (record_ == nullptr) return {};
  std::vector<std::string> values;
  record_->GetMulti(name, values);
  flag = 0;
  return values.empty() ? std::string() : values.front();
}

std::vector<std::string> KVDocVersAttr::GetMultiAttribute(std::string_view name, int& flag) {
  flag = 1;
  TraceCall("GetMultiAttribute", name);
  std::vector<std::string> values;
  if (record_ == nullptr) return values;
  record_->GetMulti(name, values);
  flag = 0;
  return values;
}

void KVDocVersAttr::SetSingleAttribute(std::string_view name, std::string_view value, int& flag) {
  SetMultiAttribute(name, {std::string(value)}, flag);
}

void KVDocVersAttr::SetMultiAttribute(std::string_view name, const std::vector<std::string>& values, int& flag) {
  flag = 1;
  TraceCall("SetMultiAttribute", name);
  if (record_ == nullptr) return;
  FailureFromResult(record_->SetMulti(name, values), flag);
}

// With no record selected there is nothing to remove, and the flag is still 0.
void KVDocVersAttr::Remove(std::string_view name, int& flag) {
  TraceCall("Remove", name);
  if (record_ != nullptr) record_->Remove(name);
  flag = 0;
}

int KVDocVersAttr::Exists(std::string_view name) {
  TraceCall("Exists", name);
  return record_ != nullptr ? record_->Exists(name) : 0;
}

// --- KVFileAttribute ---------------------------------------------------------

KVFileAttribute::KVFileAttribute(ScriptBinding* owner) : KVObject(owner) {}
KVFileAttribute::~KVFileAttribute() { Unload(); }

void KVFileAttribute::TraceCall(std::string_view method, std::string_view a1, std::string_view a2) const {
  if (GetMessageSink() != nullptr) Trace(TraceText("KVFileAttribute::", method, a1, a2));
}

// Unlocks without saving, and before the file access is freed, since the unlock goes through it.
// path_ and document_ stay as they were for later traces.
void KVFileAttribute::Unload() {
  if (locked_ && file_) file_->Unlock();
  locked_ = false;
  file_.reset();
}

int KVFileAttribute::Load(std::string_view root, KVDocument& document, bool writable, std::string_view method) {
  std::string directory;
  // Looked up before Unload, so a product that is not found leaves the earlier load usable.
  if (cil_ProductDir(document.ProductName(), root, directory) != 0) return -1;
  Unload();
  file_ = std::make_unique<AttributeFileAccess>();
  path_ = AttributeFileAccess_DbaPath(cil_CilDir(directory));
  document_ = document.DocumentName();
  TraceCall(method, path_);
  // A string_view need not end in a null character, so the name is copied to get a proper C
  // string.
  const std::string context(method);
  int result = file_->OpenForFile(context.c_str(), directory, document_, kReportLevels);
  if (result == 0 && writable) {
    // Locked before the read, as in KVAttribute::Load; locked_ is set only on success, so that
    // Unload releases just what was obtained.
    result = file_->Lock();
    if (result == 0) locked_ = true;
  }
  if (result == 0) result = file_->Read(true);
  if (result != 0) Unload();
  return result;
}

void KVFileAttribute::LoadReadOnly(std::string_view root, KVDocument& document, int& flag) {
  flag = 1;
  FailureFromResult(Load(root, document, false, "LoadReadOnly"), flag);
}

void KVFileAttribute::LoadReadWrite(std::string_view root, KVDocument& document, int& flag) {
  flag = 1;
  FailureFromResult(Load(root, document, true, "LoadReadWrite"), flag);
}

void KVFileAttribute::UnLoadReadOnly(int& flag) {
  TraceCall("UnLoadReadOnly", path_);
  Unload();
  flag = 0;
}

// Only a locked file is saved. With nothing loaded, or after a read-only load, the result stays -1
// and the flag is 1, where KVAttribute answers 0 for nothing loaded.
void KVFileAttribute::UnLoadReadWrite(int& flag) {
  flag = 1;
  TraceCall("UnLoadReadWrite", path_);
  int result = -1;
  if (file_ && locked_) {
    result = file_->Save();
  } else {
    msg_ReportF(MSG_ERROR, "Attribute file %s is not locked. Can not save", path_);
  }
  Unload();
  FailureFromResult(result, flag);
}

// The key joins the document name, b and a with single "/": a leading "/"
// of either part does not double the separator.
std::string KVFileAttribute::Key(std::string_view a, std::string_view b) const {
  // One slash at most is taken off: "/x" becomes "x", but "//x" becomes "/x". The join takes b
  // before a, the reverse of this method's parameters.
  if (b.starts_with("/")) b.remove_prefix(1);
  return AttributeFileAccess_JoinKey(document_, b, a);
}

// Flag 1 means only that nothing is loaded; a key without a value is not reported through it.
std::string KVFileAttribute::GetSingleAttribute(std::string_view a, std::string_view b, int& flag) {
  flag = 1;
  TraceCall("GetSingleAttribute", a, b);
  std::string value;
  if (!file_) return value;
  file_->GetSingle(Key(a, b), &value);
  flag = 0;
  return value;
}

std::vector<std::string> KVFileAttribute::GetMultiAttribute(std::string_view a, std::string_view b, int& flag) {
  flag = 1;
  TraceCall("GetMultiAttribute", a, b);
  AttrValueList values;
  if (!file_) return {};
  file_->GetMulti(Key(a, b), values);
  flag = 0;
  return values.Take();
}

void KVFileAttribute::SetSingleAttribute(std::string_view a, std::string_view b, std::string_view value,
                                         int& flag) {
  flag = 1;
  TraceCall("SetSingleAttribute", a, b);
  if (!file_) return;
  FailureFromResult(file_->SetSingle(Key(a, b), value), flag);
}

void KVFileAttribute::SetMultiAttribute(std::string_view a, std::string_view b,
                                        const std::vector<std::string>& values, int& flag) {
  flag = 1;
  TraceCall("SetMultiAttribute", a, b);
  if (!file_) return;
  AttrValueList source(values);
  FailureFromResult(file_->SetMulti(Key(a, b), source), flag);
}

// Fails when nothing is loaded, unlike KVDocVersAttr::Remove; otherwise only a result of -1 sets
// the flag.
void KVFileAttribute::Remove(std::string_view a, std::string_view b, int& flag) {
  flag = 1;
  TraceCall("Remove", a, b);
  if (!file_) return;
  FailureFromResult(file_->Remove(Key(a, b)), flag);
}
