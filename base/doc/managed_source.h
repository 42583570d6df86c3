// The source of a managed document: one document of a product's version in
// the product database, named by its identity "(product;version)path;id".
//
// The source resolves the identity through the product database (a
// CilCursor) to a document version record, the file of that record in the
// store and the canonical identity; it locks and unlocks that file with the
// lock lists of base/db/lock.h; and it hands the changing operations
// (check-out, create, delete) as command lines to the installed
// CommandInterface. The base library does not run commands itself: the
// command engine above it installs the interface (engine/dispatch/command_link.h),
// and without one those operations fail with "No Kivrasto interface
// installed".
//
// Life of a ManagedSource: built by doc_NewSource; resolves lazily at its
// first path, URL, state, lock or existence question and keeps the result;
// Reset (after a lock or a create) forgets and resolves again. A write lock
// it takes stays until UnlockDocument.
#pragma once

#include <string>
#include <string_view>

#include "base/doc/doc_source.h"
#include "base/names/identity_text.h"

// What the document layer asks of a host that can run commands.
class CommandInterface {
 public:
  virtual ~CommandInterface() = default;
  // Runs a line of the command language; 0 or an error (reported through
  // msg_Report).
  virtual int RunCommand(std::string_view command) = 0;
  // 0, or a state in which managed names are refused.
  virtual int State() { return 0; }
  // Brings the file of a document version to out; 0 or an error.
  virtual int FetchFile(const std::string& product, const std::string& version, const std::string& path,
                        const std::string& id, std::string& out) {
    (void)product, (void)version, (void)path, (void)id, (void)out;
    return -1;
  }
  // 1 when the document's site may be written; line is in and out.
  virtual int SiteAccess(const std::string& product, const std::string& version, const std::string& path,
                         const std::string& id, std::string& line) {
    (void)product, (void)version, (void)path, (void)id, (void)line;
    return 1;
  }
};

// The process-wide interface (none at start); answers the previous one.
// The caller keeps ownership.
CommandInterface* doc_SetCommandInterface(CommandInterface* host);
CommandInterface* doc_CommandInterface();

class CommandInterfaceScope {
 public:
  explicit CommandInterfaceScope(CommandInterface* host) : previous_(doc_SetCommandInterface(host)) {}
  ~CommandInterfaceScope() { doc_SetCommandInterface(previous_); }
  CommandInterfaceScope(const CommandInterfaceScope&) = delete;
  CommandInterfaceScope& operator=(const CommandInterfaceScope&) = delete;

 private:
  CommandInterface* previous_;
};

// One argument of a command line: a text without blanks or quotes as it
// is, anything else in double quotes with inner double quotes doubled, so
// that a name never splits into two arguments or runs into the next.
std::string doc_QuoteArgument(std::string_view text);

// Failure codes of the resolution.
enum : int {
  MANAGED_RESOLVED = 0,
  MANAGED_NO_DEFAULT_VERSION = 1,
  MANAGED_UNKNOWN_PRODUCT = 2,
  MANAGED_UNKNOWN_VERSION = 3,
  MANAGED_NO_DOCUMENT = 4,
  MANAGED_NOT_UNIQUE = 5,
  MANAGED_UNKNOWN_DOCUMENT_VERSION = 6,
  // A list the search had to read is damaged (reported by its reader): the
  // document may well be there, so it is not said to be unknown.
  MANAGED_DAMAGED_LIST = 7,
};

class ManagedSource : public DocSource {
 public:
  // Parses the identity (a canonical one from name_Classify).
  ManagedSource(std::string identity, std::string base_name);

  ManagedSource* AsManaged() override { return this; }
  // "update document <identity>"; a source for the working copy
  // "(p;v)path" (the caller owns it), or none with the failure as lastError.
  std::unique_ptr<DocSource> CheckOut(const std::string& stamp) override;
  int CreateDocument() override;
  int DeleteDocument() override;
  int DocumentExists() override { return 1; }
  void GetLockStamp(std::string& out) override { out = stamp_; }
  int CanCreate() override;
  // The argument is the user the lock is taken for ("" the current user).
  int LockDocument(std::string& user) override;
  // A refused lock answers -1 with the owner fields and lastError set.
  int LockDocumentAs(const std::string& user, std::string& stamp) override;
  int RelockWithStamp(int flag, std::string& stamp) override;
  int ResolvePath(std::string& out) override;
  int ResolveUrl(std::string& out) override;
  int ReadState() override;
  // Nothing to store: the written file is the document's file.
  int CommitDocument() override { return 0; }
  int UnlockDocument(const std::string& user) override;

  // The resolution code (MANAGED_*), worked out once; any_record lets
  // entries other than document versions match a name without an id.
  int Resolve(bool any_record = false);
  int ResolveResult(bool any_record = false) { return Resolve(any_record); }
  // Forgets the resolution and resolves again; 0 or -1.
  int Reset();
  // 1 when the resolution failed or the record has a stored copy.
  int IsAbsent();
  int IsWorkVersion();
  int HasMultisiteAccess();
  // Runs the command through the interface; out receives the failure text.
  int RunCommand(const std::string& command, std::string& out);
  int LockFile(bool write_kind, bool write, std::string& state, std::string& stamp, const std::string& user);
  int UnlockFile(bool write_kind, const std::string& user);
  int InterfaceState();

  void SetBaseFile(std::string name) { base_file_ = std::move(name); }
  const VersionSpec& spec() const { return spec_; }
  const std::string& identity() const { return identity_; }
  const std::string& document_path() const { return path_; }
  const std::string& location() const { return location_; }
  const std::string& line() const { return line_; }
  bool writable() const { return writable_; }

 private:
  void ForgetResolution();
  int RunSpecCommand(const char* verb);

  bool writable_ = false;
  bool work_ = false;
  VersionSpec spec_;
  std::string location_;
  std::string base_file_;
  int multisite_ = -1;
  std::string line_;
  std::string identity_;
  std::string path_;
  int resolution_ = -1;
  std::string stamp_;
};

// The file to work on when a document file is fetched: the file itself
// when it can be used in place (it cannot be written, or its write lock
// could be taken), else a read-only copy (the given name, or a new
// temporary name). 1 with the path in out, 0 on failure.
int doc_WorkingFile(const char* context, const std::string& file, const std::string& alternative,
                    const std::string& given, bool write, bool copy, std::string& out,
                    std::string_view product, std::string_view version, std::string_view location);
