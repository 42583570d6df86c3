// The document source: where a document's text lives and how to reach it.
//
// A source is built for one canonical name (a "file:" URL, a managed
// identity, a listing pattern, a link) and a base name. It answers a local
// path that holds the text, a URL, a state word, and the operations that
// lock, create, delete and store the document back.
//
// Life of a source: built by doc_NewSource (owned by one DocHandle or by the
// caller); its path, URL and state are worked out on first use and cached
// for its life, also when working them out failed, so a handle sees the
// document as it was when it first asked. A write lock it takes is not
// released by destroying it: callers unlock explicitly.
//
// The base operations (GetPath, Lock, ...) wrap the class operations
// (ResolvePath, LockDocument, ...); every one but Exists clears lastError
// first, and a failing class operation leaves its text there.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

// State flags.
enum : std::uint32_t {
  DOCSRC_PATH_ASKED = 0x02,   // path cache valid, even when empty
  DOCSRC_STATE_READ = 0x04,   // ReadState has run
  DOCSRC_URL_ASKED = 0x08,    // URL cache valid, even when empty
  DOCSRC_LOCKED = 0x10,       // this source holds the write lock
  DOCSRC_FOREIGN = 0x20,      // another user holds the lock (owner fields set)
  DOCSRC_READ_ONLY = 0x40,    // absent or write-protected
  DOCSRC_DIR_READ_ONLY = 0x80,  // its container cannot be written
  DOCSRC_LISTING = 0x100,     // a listing (document kind 9)
};

class ManagedSource;
class WebSource;
class FileListSource;
class ManagedListSource;
class LinkSource;

class DocSource {
 public:
  DocSource(std::string name, std::string base_name, std::uint32_t flags = 0)
      : name_(std::move(name)), base_name_(std::move(base_name)), flags_(flags) {}
  virtual ~DocSource() = default;
  DocSource(const DocSource&) = delete;
  DocSource& operator=(const DocSource&) = delete;

  // Class operations, with the answers of a source that can do nothing.
  virtual ManagedSource* AsManaged() { return nullptr; }
  virtual WebSource* AsWeb() { return nullptr; }
  virtual FileListSource* AsFileList() { return nullptr; }
  virtual ManagedListSource* AsManagedList() { return nullptr; }
  virtual LinkSource* AsLink() { return nullptr; }
  // A new source for the checked-out working copy; none when refused.
  virtual std::unique_ptr<DocSource> CheckOut(const std::string& stamp) {
    (void)stamp;
    return nullptr;
  }
  virtual int CreateDocument() { return -1; }
  virtual int DeleteDocument() { return -1; }
  virtual int DocumentExists() { return 0; }
  // The stamp of the held lock; out stays unchanged when none is held.
  virtual void GetLockStamp(std::string& out) { (void)out; }
  virtual int CanCreate() { return 0; }
  virtual int LockDocument(std::string& stamp) {
    (void)stamp;
    return -1;
  }
  virtual int LockDocumentAs(const std::string& user, std::string& stamp) {
    (void)user;
    (void)stamp;
    return 0;
  }
  virtual int RelockWithStamp(int flag, std::string& stamp) {
    (void)flag;
    (void)stamp;
    return 0;
  }
  virtual int ResolvePath(std::string& out) {
    (void)out;
    return -1;
  }
  virtual int ResolveUrl(std::string& out) {
    (void)out;
    return -1;
  }
  // Adds state flags; 0 or -1.
  virtual int ReadState() { return -1; }
  virtual int CommitDocument() { return -1; }
  virtual int UnlockDocument(const std::string& stamp) {
    (void)stamp;
    return -1;
  }

  // Base operations.
  int GetPath(std::string& out);
  int GetUrl(std::string& out);
  std::uint32_t State();
  // 1 or 0; a document locked by anyone counts as present.
  int Exists();
  int Delete();
  // An empty stamp asks the lock for one (the time), which is written back.
  int Lock(std::string& stamp);
  int Lock() {
    std::string stamp;
    return Lock(stamp);
  }
  int Unlock(const std::string& stamp = "");
  int Commit();

  const std::string& name() const { return name_; }
  const std::string& base_name() const { return base_name_; }
  std::uint32_t flags() const { return flags_; }
  const std::string& lastError() const { return last_error_; }
  const std::string& owner_user() const { return owner_user_; }
  const std::string& owner_date() const { return owner_date_; }
  const std::string& owner_time() const { return owner_time_; }

 protected:
  void AddFlags(std::uint32_t bits) { flags_ |= bits; }
  void ClearFlags(std::uint32_t bits) { flags_ &= ~bits; }
  void SetError(std::string text) { last_error_ = std::move(text); }
  // The cached URL and local path (empty until worked out).
  const std::string& cached_url() const { return url_; }
  const std::string& cached_path() const { return path_; }
  // Fills the owner fields from a lock state text "locked by <user> <date> <time>".
  void SetOwnerFrom(const std::string& state_text);

 private:
  std::string name_;
  std::string base_name_;
  std::string url_;
  std::string path_;
  std::uint32_t flags_;
  std::string last_error_;
  std::string owner_user_;
  std::string owner_date_;
  std::string owner_time_;
};
