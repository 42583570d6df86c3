// WebSource: a document kept on a WebDAV server ("http:" names).
//
// Every operation makes a connection for the source's URL through the
// installed factory (base/doc/web_connection.h), hands it the lock token the
// source holds, asks one question and deletes it. Between operations the
// source keeps only the token: it survives until UnlockDocument succeeds,
// and deleting the source does not release the server's lock.
//
// A lock is held for the timeout the server granted. Before a commit under
// a lock the source renews it: a lock whose timeout has run out, or that
// the server no longer knows, fails the commit instead of letting the
// document be written unlocked. A failed lock says what the server
// answered: "423" is "File is locked by others!", any other answer names
// its status. A lock is written with its owner (web_lock_owner.h): a "423"
// for a lock whose owner is a process of this machine that no longer runs
// gives that lock back with the token the server shows and asks again; any
// other lock the server shows is named with its owner, age and time left.
//
// A folder is no document: a name in a folder's form ("…/dir/"), or one
// the server called a collection when its address was asked, fails its
// path with "the name is a folder, not a document" and no GET. No write
// (lock, store, create, delete, checkout) goes to a path a server may take
// for another resource's (web_PathAmbiguity): it fails before its request.
//
// A name ending in '*' is a collection listing: its local file is a
// temporary "wild" listing of "d" lines (member collections, ending in "/*")
// and "f" lines (other members), each the member's server path as its href
// gives it, escapes kept, so that the line opens that very member (a member
// whose name holds an escaped '/', a dot segment or a zero byte, which no
// file's name on a server holds, is left out with a warning; one with a '\'
// is listed, and a write to it refused where it is written); made on the
// first GetPath and deleted with the
// source. A listing whose PROPFIND fails (a server error, no answer, the
// answer bound) fails with its cause in lastError and a report: an empty
// listing only ever stands for an empty collection. With the default connection every operation fails: the path
// cannot be had (-1), the URL is the name itself, locking fails with "File
// is locked by others!" and checking out with "Checkout failed!".
#pragma once

#include <chrono>
#include <memory>
#include <optional>
#include <string>

#include "base/doc/doc_source.h"
#include "base/names/temp_file.h"

class DavConnection;

// One run that reads each web document once (a compiler run, a mount
// tool's run): while a scope is alive, what the server said of a URL (its
// own address, whether it is a collection) and the copy a GET fetched are
// kept per URL, so that opening the same document again asks nothing. A
// lock, a store, a create or a delete of the URL forgets what was kept of
// it: a read under a lock is a fresh one. Programs that live long (the
// client) install none and see every change of the server. Scopes do not
// nest.
class WebRunScope {
 public:
  WebRunScope();
  ~WebRunScope();
  WebRunScope(const WebRunScope&) = delete;
  WebRunScope& operator=(const WebRunScope&) = delete;
};

class WebSource : public DocSource {
 public:
  // The name is taken as the programs send a typed URL (web_UrlOfTyped),
  // its path's dot segments resolved as a client resolves them: the source
  // sends no raw '?' or '#' of a name, no byte outside ASCII, and writes
  // only to the resource the resolved path names. A name with a character
  // that cannot be sent is reported here, and every operation of the source
  // fails (sendable() is false).
  WebSource(std::string name, std::string base_name);
  bool sendable() const { return sendable_; }

  WebSource* AsWeb() override { return this; }
  std::unique_ptr<DocSource> CheckOut(const std::string& stamp) override;
  int CreateDocument() override;
  int DeleteDocument() override;
  int DocumentExists() override;
  void GetLockStamp(std::string& out) override { out = token_; }
  int CanCreate() override { return (flags() & DOCSRC_READ_ONLY) ? 1 : 0; }
  int LockDocument(std::string& stamp) override;
  int RelockWithStamp(int flag, std::string& stamp) override;
  int ResolvePath(std::string& out) override;
  int ResolveUrl(std::string& out) override;
  int ReadState() override;
  int CommitDocument() override;
  int UnlockDocument(const std::string& stamp) override;

  const std::string& lock_token() const { return token_; }
  // 1 when the last fetch failed because the server has no such document
  // ("404"): the document may then be made (CreateDocument), after which
  // its path can be asked for again.
  int Missing() const { return missing_ ? 1 : 0; }
  // Why the last fetch failed ("" after one that did not): the status,
  // the system's error or the bound that was reached.
  const std::string& fetch_failure() const { return fetch_failure_; }

 private:
  // The URL the requests go to: the resolved URL once there is one, else
  // the name without a trailing '*'.
  std::string RequestUrl() const;
  std::unique_ptr<DavConnection> Connect() const;
  int WriteListing(std::string& out);
  // Whether a failed PROPFIND only says the name is no collection.
  static bool NotAListing(const DavConnection& connection);
  // What a failed operation's connection knows of why.
  static std::string Cause(const DavConnection& connection);
  // Reports the failed listing with its cause; -1.
  int ListingFailed(const DavConnection& connection);
  // Keeps when the held lock runs out, from the connection's timeout.
  void KeepDeadline(const DavConnection& connection);
  // Renews the held lock before a commit; 0, or -1 with lastError.
  int RenewLock();
  // After a LOCK the server refused with "423": gives back a lock that a
  // killed run of this machine left, or finds the lock gone already (1: the
  // LOCK may be asked again), or
  // names the lock's owner, age and time left and the way to free it in
  // lastError (0).
  int MeetHeldLock();
  // Forgets what the run kept of the URL (see WebRunScope).
  void ForgetKept();
  // A write (`what`: "Lock", "Store", ...) goes only to a path every server
  // takes for this document's own (web_PathAmbiguity): 0, or -1 with
  // lastError.
  int RefuseAmbiguousWrite(const char* what);

  struct SentName {
    std::string url;
    bool sendable;
  };
  static SentName SentForm(const std::string& name);
  WebSource(SentName sent, std::string base_name)
      : DocSource(std::move(sent.url), std::move(base_name)), sendable_(sent.sendable) {}

  bool sendable_;
  std::string token_;
  bool missing_ = false;
  std::string fetch_failure_;
  // What the server said of the URL when it was resolved: 1 a collection,
  // 0 none, -1 not asked or not said.
  int collection_ = -1;
  // When the held lock runs out; none for a lock without a timeout.
  std::optional<std::chrono::steady_clock::time_point> deadline_;
  std::unique_ptr<TempFile> listing_;
};
