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

  CilCursor cursor;
  if (!base_file_.empty()) cursor.SetBaseFile(base_file_);
  bool product_found = cursor.FindProduct(spec_.product, !spec_.version.empty()) == 0;
  if (spec_.id.empty() == false) any_record = false;
  std::string wanted = spec_.version;
  if (product_found && wanted.empty() && spec_.id.empty()) {
    wanted = std::string(cursor.ProductEntry().Field3());
    if (wanted.empty()) {
      resolution_ = MANAGED_NO_DEFAULT_VERSION;
      std::string text = msg_Format("A default version is not set for product %s", spec_.product.c_str());
      SetError(text);
      msg_Report(text, MSG_ERROR);
      return resolution_;
    }
  }

  bool version_found = false, name_found = false, counted = false, unique = true;
  std::string name, id, document_path;
  bool writable = false;
  const bool stem_rule = spec_.id.empty() && !HasExtension(spec_.path);
  while (product_found && !counted && cursor.NextVersion() == 0) {
    const CilRecord& version = cursor.Version();
    if (!wanted.empty() && !version.MatchesVersion(wanted)) continue;
    version_found = true;
    work_ = version.IsWorkVersion();
    while (cursor.NextEntry() == 0) {
      const CilRecord& entry = cursor.Entry();
      if (!entry.IsDocVersion() && !any_record) continue;
      bool exact = cil_SameName(entry.Field1(), spec_.path) != 0;
      bool by_stem = !exact && stem_rule && cil_SameName(entry.BaseName(), spec_.path) != 0;
      if (!exact && !by_stem) continue;
      name_found = true;
      if (entry.IsDocVersion()) {
        document_path.clear();
        if (cil_DocumentPath(cursor.ProductEntry(), version, entry, document_path) != 0) document_path.clear();
        id = cursor.EntryVersion();
        writable = entry.Field4().empty();
      } else {
        document_path.clear();
        id.clear();
        writable = false;
      }
      name = std::string(entry.Field1());
      if (!spec_.id.empty() && !cil_SameName(id, spec_.id)) continue;
      counted = true;
      if (by_stem) {
        // A name without extension must fit one document; a document named
        // exactly so wins over those that only share its stem.
        while (cursor.NextEntry() == 0) {
          const CilRecord& other = cursor.Entry();
          if (!other.IsDocVersion() && !any_record) continue;
          if (cil_SameName(other.Field1(), spec_.path)) {
            if (other.IsDocVersion()) {
              if (cil_DocumentPath(cursor.ProductEntry(), version, other, document_path) != 0)
                document_path.clear();
              id = cursor.EntryVersion();
              writable = other.Field4().empty();
            } else {
              document_path.clear();
              id.clear();
              writable = false;
            }
            name = std::string(other.Field1());
            unique = true;
            break;
          }
          if (cil_SameName(other.BaseName(), spec_.path)) unique = false;
        }
      }
      break;
    }
    if (counted) {
      if (!unique) break;
      path_ = document_path;
      writable_ = writable;
      identity_ = "(" + std::string(cursor.ProductEntry().Field1()) + ";" + std::string(version.VersionName()) +
                  ")" + name + ";" + id;
      spec_.Parse(identity_);
      line_ = std::string(version.Field1());
      location_ = cursor.ProductLocation();
    }
  }

  std::string text;
  if (counted && !unique) {
    resolution_ = MANAGED_NOT_UNIQUE;
    text = given + " --> Document identity is not unique";
  } else if (counted) {
    return resolution_ = MANAGED_RESOLVED;
  } else if (!product_found) {
    resolution_ = MANAGED_UNKNOWN_PRODUCT;
    text = given + " --> Unknown product: " + spec_.product;
  } else if (!version_found) {
    resolution_ = MANAGED_UNKNOWN_VERSION;
    text = given + " --> Unknown product version: " + wanted;
  } else if (!name_found) {
    resolution_ = MANAGED_NO_DOCUMENT;
  } else {
    resolution_ = MANAGED_UNKNOWN_DOCUMENT_VERSION;
    text = given + " --> Unknown document version: " + spec_.id;
  }
  work_ = work_ && resolution_ == MANAGED_RESOLVED;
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
