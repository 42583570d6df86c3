#include "base/doc/managed_source.h"

#include "base/db/cil_cursor.h"
#include "base/db/cil_files.h"
#include "base/db/lock.h"
#include "base/text/message.h"

namespace {

CommandInterface*& InstalledInterface() {
  static CommandInterface* host = nullptr;
  return host;
}

// Keeps the text of the last report while a command runs, so that its
// failure can become the source's last error.
struct LastReport : ReportCatcher {
  std::string text;
  void Catch(std::string_view t, int) override { text.assign(t); }
};

bool HasExtension(std::string_view path) {
  size_t dot = path.rfind('.');
  return dot != std::string_view::npos && path.find_first_of("/\\", dot) == std::string_view::npos;
}

// What the identity asks for in each version.
struct Wanted {
  const std::string& path;
  const std::string& id;  // empty: any document version
  bool any_record;        // product and other records count too, not only documents
  bool stem_rule;         // a name without extension may stand for a document's stem
};

struct FoundEntry {
  std::string name, id, path;
  bool writable = false;
};

// What the walk over a product's versions found.
struct Search {
  bool version_found = false;
  bool name_found = false;  // a record of the name, whatever its id
  bool counted = false;     // a record fits name and id
  bool unique = true;       // no second record fits the same stem
  bool work = false;        // the version last looked at is a work version
  FoundEntry found;
  // Where the counted record stands.
  std::string product, version, line, location;
};

// The record of one entry that fits the identity, as the resolution keeps it.
void TakeEntry(const CilCursor& cursor, const CilRecord& version, const CilRecord& entry, FoundEntry& found) {
  if (entry.IsDocVersion()) {
    if (cil_DocumentPath(cursor.ProductEntry(), version, entry, found.path) != 0) found.path.clear();
    found.id = cursor.EntryVersion();
    found.writable = entry.DocFileNumber().empty();
  } else {
    found.path.clear();
    found.id.clear();
    found.writable = false;
  }
  found.name = std::string(entry.DocName());
}

// After an entry that fits only by its stem, the rest of the version: a
// document named exactly so wins over those that only share its stem, and
// a second one that shares it makes the name ambiguous.
void CheckStemFit(CilCursor& cursor, const CilRecord& version, const Wanted& want, Search& search) {
  while (cursor.NextEntry() == 0) {
    const CilRecord& other = cursor.Entry();
    if (!other.IsDocVersion() && !want.any_record) continue;
    if (cil_SameName(other.EntryName(), want.path)) {
      TakeEntry(cursor, version, other, search.found);
      search.unique = true;
      return;
    }
    if (cil_SameName(other.BaseName(), want.path)) search.unique = false;
  }
}

// After an entry whose name differs from the wanted one only in case, the
// rest of the version: names that differ only in case are two records (merge
// cil may bring both in), and the one named as typed is meant.
void PreferNamedAsTyped(CilCursor& cursor, const CilRecord& version, const Wanted& want, Search& search) {
  while (cursor.NextEntry() == 0) {
    const CilRecord& other = cursor.Entry();
    if (!other.IsDocVersion() && !want.any_record) continue;
    if (other.EntryName() != want.path) continue;
    if (!want.id.empty() && !cil_SameName(cursor.EntryVersion(), want.id)) continue;
    TakeEntry(cursor, version, other, search.found);
    return;
  }
}

// Looks for the wanted record among the entries of the version the cursor
// stands on; `counted` once one fits name and id.
void SearchVersion(CilCursor& cursor, const CilRecord& version, const Wanted& want, Search& search) {
  while (cursor.NextEntry() == 0) {
    const CilRecord& entry = cursor.Entry();
    if (!entry.IsDocVersion() && !want.any_record) continue;
    const bool exact = cil_SameName(entry.EntryName(), want.path) != 0;
    const bool by_stem = !exact && want.stem_rule && cil_SameName(entry.BaseName(), want.path) != 0;
    if (!exact && !by_stem) continue;
    search.name_found = true;
    TakeEntry(cursor, version, entry, search.found);
    if (!want.id.empty() && !cil_SameName(search.found.id, want.id)) continue;
    search.counted = true;
    // A name without extension must fit one document.
    if (by_stem) {
      CheckStemFit(cursor, version, want, search);
    } else if (entry.EntryName() != want.path) {
      PreferNamedAsTyped(cursor, version, want, search);
    }
    return;
  }
}

// Walks the versions that match `wanted` (all of them when it is empty)
// until one holds the record; where it was found is kept for the identity.
void SearchVersions(CilCursor& cursor, const std::string& wanted, const Wanted& want, Search& search) {
  while (!search.counted && cursor.NextVersion() == 0) {
    const CilRecord& version = cursor.Version();
    if (!wanted.empty() && !version.MatchesVersion(wanted)) continue;
    search.version_found = true;
    search.work = version.IsWorkVersion();
    SearchVersion(cursor, version, want, search);
    if (search.counted) {
      search.product = std::string(cursor.ProductEntry().ProductName());
      search.version = std::string(version.VersionName());
      search.line = std::string(version.VersionLine());
      search.location = cursor.ProductLocation();
    }
  }
}

// The resolution a search ends in, with the text to report (empty when
// there is nothing to report).
int Verdict(const Search& search, bool product_found, const VersionSpec& spec, const std::string& given,
            const std::string& wanted, std::string& text) {
  if (search.counted && !search.unique) {
    text = given + " --> Document identity is not unique";
    return MANAGED_NOT_UNIQUE;
  }
  if (search.counted) return MANAGED_RESOLVED;
  if (!product_found) {
    text = given + " --> Unknown product: " + spec.product;
    return MANAGED_UNKNOWN_PRODUCT;
  }
  if (!search.version_found) {
    text = given + " --> Unknown product version: " + wanted;
    return MANAGED_UNKNOWN_VERSION;
  }
  // An unknown document is left to the caller to report.
  if (!search.name_found) return MANAGED_NO_DOCUMENT;
  text = given + " --> Unknown document version: " + spec.id;
  return MANAGED_UNKNOWN_DOCUMENT_VERSION;
}
}  // namespace

CommandInterface* doc_SetCommandInterface(CommandInterface* host) {
  CommandInterface* previous = InstalledInterface();
  InstalledInterface() = host;
  return previous;
}

CommandInterface* doc_CommandInterface() { return InstalledInterface(); }

std::string doc_QuoteArgument(std::string_view text) {
  if (!text.empty() && text.find_first_of(" \t\"'") == std::string_view::npos) return std::string(text);
  std::string out = "\"";
  for (char c : text) {
    out += c;
    if (c == '"') out += '"';
  }
  out += '"';
  return out;
}

ManagedSource::ManagedSource(std::string identity, std::string base_name)
    : DocSource(identity, std::move(base_name)) {
  spec_.Parse(identity);
}

void ManagedSource::ForgetResolution() {
  writable_ = work_ = false;
  multisite_ = -1;
  identity_.clear();
  path_.clear();
  line_.clear();
  location_.clear();
}

int ManagedSource::Resolve(bool any_record) {
  if (resolution_ >= 0) return resolution_;
  resolution_ = MANAGED_RESOLVED;
  ForgetResolution();
  const std::string given = spec_.Format();

  const unsigned long long damaged = cil_DamagedLists();
  CilCursor cursor;
  if (!base_file_.empty()) cursor.SetBaseFile(base_file_);
  const bool product_found = cursor.FindProduct(spec_.product, !spec_.version.empty()) == 0;
  // A document version id names a document record; nothing else has one.
  if (!spec_.id.empty()) any_record = false;
  std::string wanted = spec_.version;
  if (product_found && wanted.empty() && spec_.id.empty()) {
    wanted = std::string(cursor.ProductEntry().ProductVersion());
    if (wanted.empty()) {
      resolution_ = MANAGED_NO_DEFAULT_VERSION;
      std::string text = msg_Format("A default version is not set for product %s", spec_.product);
      SetError(text);
      msg_Report(text, MSG_ERROR);
      return resolution_;
    }
  }

  const Wanted want{spec_.path, spec_.id, any_record, spec_.id.empty() && !HasExtension(spec_.path)};
  Search search;
  if (product_found) SearchVersions(cursor, wanted, want, search);
  if (search.counted && search.unique) {
    path_ = search.found.path;
    writable_ = search.found.writable;
    identity_ = "(" + search.product + ";" + search.version + ")" + search.found.name + ";" + search.found.id;
    spec_.Parse(identity_);
    line_ = search.line;
    location_ = search.location;
  }

  if (!search.counted && cil_DamagedLists() != damaged) {
    // The damaged list has been named by its reader; what it may hold is
    // not reported as missing after it.
    resolution_ = MANAGED_DAMAGED_LIST;
    return resolution_;
  }
  std::string text;
  resolution_ = Verdict(search, product_found, spec_, given, wanted, text);
  work_ = search.work && resolution_ == MANAGED_RESOLVED;
  if (!text.empty()) {
    SetError(text);
    msg_Report(text, MSG_ERROR);
  }
  return resolution_;
}

int ManagedSource::Reset() {
  resolution_ = -1;
  if (Resolve() != MANAGED_RESOLVED) return -1;
  // The document layer's caches must show the new resolution too.
  std::string ignored;
  GetPath(ignored);
  GetUrl(ignored);
  return 0;
}

int ManagedSource::IsAbsent() { return (Resolve() != MANAGED_RESOLVED || !writable_) ? 1 : 0; }

int ManagedSource::IsWorkVersion() {
  Resolve();
  return work_ ? 1 : 0;
}

int ManagedSource::HasMultisiteAccess() {
  if (multisite_ >= 0) return multisite_;
  multisite_ = 1;
  if (CommandInterface* host = doc_CommandInterface()) {
    if (Resolve() == MANAGED_RESOLVED)
      multisite_ = host->SiteAccess(spec_.product, spec_.version, spec_.path, spec_.id, line_);
  }
  return multisite_;
}

int ManagedSource::InterfaceState() {
  CommandInterface* host = doc_CommandInterface();
  return host ? host->State() : 0;
}

int ManagedSource::RunCommand(const std::string& command, std::string& out) {
  CommandInterface* host = doc_CommandInterface();
  if (!host) {
    out = "No Kivrasto interface installed";
    return -1;
  }
  LastReport last;
  int result = 0;
  {
    CatcherScope scope(&last);
    result = host->RunCommand(command);
  }
  if (result != 0) out = last.text;
  return result;
}

int ManagedSource::RunSpecCommand(const char* verb) {
  std::string failure;
  int result = RunCommand(std::string(verb) + " " + doc_QuoteArgument(spec_.Format()), failure);
  if (result != 0) SetError(failure);
  return result;
}

std::unique_ptr<DocSource> ManagedSource::CheckOut(const std::string&) {
  if (RunSpecCommand("update document") != 0) return nullptr;
  auto working = std::make_unique<ManagedSource>("(" + spec_.product + ";" + spec_.version + ")" + spec_.path, base_name());
  working->SetBaseFile(base_file_);
  return working;
}

int ManagedSource::CreateDocument() {
  int result = RunSpecCommand("create document");
  if (result != 0) return result;
  return Reset();
}

int ManagedSource::DeleteDocument() { return RunSpecCommand("delete document"); }

int ManagedSource::CanCreate() {
  std::uint32_t state = State();
  return ((state & DOCSRC_READ_ONLY) && !(state & DOCSRC_DIR_READ_ONLY)) ? 1 : 0;
}

int ManagedSource::LockFile(bool write_kind, bool write, std::string& state, std::string& stamp,
                            const std::string& user) {
  return lock_Lock(path_, write_kind ? 'w' : 'D', write, &state, spec_.product, spec_.version, location_, user,
                   &stamp);
}

int ManagedSource::UnlockFile(bool write_kind, const std::string& user) {
  std::string state;
  return lock_Unlock(path_, write_kind ? 'w' : 'D', &state, user);
}

int ManagedSource::LockDocument(std::string& user) {
  if (HasMultisiteAccess() == 0) {
    SetError("No multisite access");
    return -1;
  }
  std::string stamp;  // empty: the lock makes a new one
  if (LockDocumentAs(user, stamp) != 0) return -1;
  // The lock may have been taken on a record that changed meanwhile: the
  // source answers for what is there now.
  if (Reset() != 0) {
    UnlockFile(true, user);
    ClearFlags(DOCSRC_LOCKED);
    return -1;
  }
  return 0;
}

int ManagedSource::LockDocumentAs(const std::string& user, std::string& stamp) {
  if (Resolve() != MANAGED_RESOLVED || path_.empty()) return -1;
  std::string state;
  int result = LockFile(true, true, state, stamp, user);
  if (result != 0) {
    // A refusal names who holds the document; the caller must not go on as
    // if the lock were its own.
    if (result == -2) {
      AddFlags(DOCSRC_FOREIGN);
      SetOwnerFrom(state);
    }
    SetError(state);
    return -1;
  }
  stamp_ = stamp;
  AddFlags(DOCSRC_LOCKED);
  return 0;
}

int ManagedSource::RelockWithStamp(int flag, std::string& stamp) {
  if (!flag) return 0;
  return LockDocumentAs("", stamp);
}

int ManagedSource::ResolvePath(std::string& out) {
  if (Resolve() != MANAGED_RESOLVED) return -1;
  out = path_;
  CommandInterface* host = doc_CommandInterface();
  if (host && !path_.empty() && !cil_FileExists(path_)) {
    int fetched = host->FetchFile(spec_.product, spec_.version, spec_.path, spec_.id, out);
    if (fetched != 0) return fetched;
  }
  return out.empty() ? -1 : 0;
}

int ManagedSource::ResolveUrl(std::string& out) {
  if (Resolve() != MANAGED_RESOLVED) return -1;
  out = identity_;
  return 0;
}

int ManagedSource::ReadState() {
  int resolved = Resolve();
  if (!work_) AddFlags(DOCSRC_DIR_READ_ONLY);
  if (resolved != MANAGED_RESOLVED || !writable_) {
    AddFlags(DOCSRC_READ_ONLY);
  } else if (work_ && !path_.empty()) {
    std::string state, stamp;
    if (LockFile(true, false, state, stamp, "") == -2) {
      AddFlags(DOCSRC_FOREIGN);
      SetOwnerFrom(state);
    }
  }
  return 0;
}

int ManagedSource::UnlockDocument(const std::string& user) {
  if (path_.empty()) return -1;
  return UnlockFile(true, user);
}
