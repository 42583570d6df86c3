#include "base/doc/web_source.h"

#include <algorithm>
#include <map>
#include <memory>
#include <set>
#include <vector>

#include "base/doc/doc_names.h"
#include "base/doc/list_sources.h"
#include "base/doc/web_connection.h"
#include "base/doc/web_lock_owner.h"
#include "base/sys/file_tests.h"
#include "base/text/message.h"

namespace {

std::string WithoutStar(const std::string& name) {
  return name.ends_with('*') ? name.substr(0, name.size() - 1) : name;
}

// A display name may only name a path on the document's own server: one
// like "@other.host/x" appended after "scheme://host" would send every later
// request, the lock token with it, to another host.
bool IsServerPath(const std::string& name) {
  return name.starts_with('/') &&
         std::none_of(name.begin(), name.end(), [](char c) { return static_cast<unsigned char>(c) < 0x20 || c == 0x7f; });
}

// Where the path of a URL begins and ends (before its query); npos when the
// URL has no path.
std::pair<size_t, size_t> PathSpan(const std::string& url) {
  const std::string_view path = web_UrlPath(url);
  if (url.find("://") == std::string::npos || path.empty()) return {std::string::npos, std::string::npos};
  const auto start = static_cast<size_t>(path.data() - url.data());
  return {start, start + path.size()};
}

// The URL with its path as a server resolves it before it answers: empty
// segments dropped and dot segments resolved, so that "/dav//a/../b/" is
// "/dav/b/". A folder keeps its '/'.
std::string ServerResolved(const std::string& url) {
  const auto [start, stop] = PathSpan(url);
  if (start == std::string::npos) return url;
  return url.substr(0, start) + url_ServerPath(std::string_view(url).substr(start, stop - start)) + url.substr(stop);
}

// A URL that can only name a folder: its path ends with '/' or with a dot
// segment.
bool FolderForm(const std::string& url) {
  const auto [start, stop] = PathSpan(url);
  if (start == std::string::npos) return true;
  const std::string_view path = std::string_view(url).substr(start, stop - start);
  return path.ends_with('/') || url_DotSegment(path.substr(path.rfind('/') + 1)) > 0;
}

// What a run keeps of the URLs it read (WebRunScope).
struct RunKept {
  struct Resolved {
    std::string url;  // the URL the server's address gives; "" when none
    int collection = -1;
  };
  std::map<std::string, Resolved> resolved;
  std::map<std::string, std::string> fetched;  // URL -> local copy
};

std::unique_ptr<RunKept>& Kept() {
  static std::unique_ptr<RunKept> kept;
  return kept;
}

}  // namespace

WebSource::WebSource(std::string name, std::string base_name) : WebSource(SentForm(name), std::move(base_name)) {}

WebSource::SentName WebSource::SentForm(const std::string& name) {
  SentName sent;
  sent.sendable = web_UrlOfTyped(name, sent.url) != 0;
  if (!sent.sendable) {
    sent.url = name;
    return sent;
  }
  // Servers resolve the dot segments of a path before they answer: the
  // path resolved here is the resource the server would take it for, so a
  // write goes to that one, checked as itself.
  const auto [start, stop] = PathSpan(sent.url);
  if (start != std::string::npos) {
    std::string path = sent.url.substr(start, stop - start);
    url_RemoveDotSegments(path);
    sent.url = sent.url.substr(0, start) + path + sent.url.substr(stop);
  }
  return sent;
}

WebRunScope::WebRunScope() { Kept() = std::make_unique<RunKept>(); }

WebRunScope::~WebRunScope() { Kept().reset(); }

void WebSource::ForgetKept() {
  RunKept* kept = Kept().get();
  if (kept == nullptr) return;
  for (const std::string& url : {WithoutStar(name()), RequestUrl()}) {
    kept->resolved.erase(url);
    kept->fetched.erase(url);
  }
}

std::string WebSource::RequestUrl() const { return cached_url().empty() ? WithoutStar(name()) : cached_url(); }

std::unique_ptr<DavConnection> WebSource::Connect() const {
  // A name that cannot be sent goes to no server: every request fails.
  if (!sendable_) return std::make_unique<WebConnection>();
  std::unique_ptr<DavConnection> connection = web_NewConnection(RequestUrl());
  connection->lock_token = token_;
  return connection;
}

int WebSource::ResolveUrl(std::string& out) {
  out = WithoutStar(name());
  RunKept* kept = Kept().get();
  if (kept != nullptr) {
    if (auto found = kept->resolved.find(out); found != kept->resolved.end()) {
      collection_ = found->second.collection;
      if (!found->second.url.empty()) out = found->second.url;
      return 0;
    }
  }
  const std::string asked = out;
  std::string display;
  std::unique_ptr<DavConnection> connection = Connect();
  const int answered = connection->GetDisplayName(display);
  collection_ = answered ? connection->collection : -1;
  std::string scheme, host, directory, file;
  int port = 80;
  if (answered && IsServerPath(display) && url_SplitServer(out, scheme, host, port, directory, file) == 1 &&
      !host.empty()) {
    out = scheme + "://" + host;
    if (port != 80) out += ":" + std::to_string(port);
    out += display;
  }
  if (kept != nullptr) {
    // The server's own address of the URL names itself: opened again under
    // it (the document's canonical name), it is not asked again either.
    kept->resolved[asked] = {out, collection_};
    if (out != asked) kept->resolved.emplace(out, RunKept::Resolved{out, collection_});
  }
  return 0;
}

int WebSource::ResolvePath(std::string& out) {
  if (name().ends_with('*')) {
    if (listing_) {
      out = listing_->Path8();
      return 0;
    }
    ResourceList itself;
    std::unique_ptr<DavConnection> asked = Connect();
    if (!asked->PropFind(0, itself) && !NotAListing(*asked)) return ListingFailed(*asked);
    // The server answers for the path it resolved ("/dav//a/../" is
    // "/dav/").
    const ResourceRecord* record = itself.Find(ServerResolved(RequestUrl()));
    if (record && record->collection != 0) return WriteListing(out);
    // A folder's page (a server's HTML index) is no listing of it.
    if (FolderForm(RequestUrl())) {
      std::string cause = asked->failure;
      if (cause.empty() && !asked->status.empty() && asked->status != "207")
        cause = "the server answered " + asked->status;
      if (cause.empty()) cause = "the server's answer does not list the folder";
      SetError("Listing failed: " + cause + " for " + RequestUrl());
      msg_ReportF(MSG_ERROR, "Listing of %s failed: %s", RequestUrl(), cause);
      return -1;
    }
    // Not a collection after all: the name is fetched as any document.
  }
  std::string path;
  missing_ = false;
  fetch_failure_.clear();
  // A folder where a document was asked: what a server gives for it (an
  // HTML index, its own page) is no document, and compiled or read as
  // settings it would pass for one.
  if (collection_ == 1 || FolderForm(RequestUrl())) {
    fetch_failure_ = "the name is a folder, not a document";
    SetError(fetch_failure_ + ": " + RequestUrl());
    msg_ReportF(MSG_ERROR, "Open file: %s: %s", RequestUrl(), fetch_failure_);
    return -1;
  }
  RunKept* kept = Kept().get();
  if (kept != nullptr) {
    if (auto found = kept->fetched.find(RequestUrl()); found != kept->fetched.end() && rafcc_Exists(found->second)) {
      out = found->second;
      return 0;
    }
  }
  std::unique_ptr<DavConnection> connection = Connect();
  if (!connection->Get(path)) {
    missing_ = connection->status == "404";
    fetch_failure_ = Cause(*connection);
    return -1;
  }
  if (kept != nullptr) kept->fetched[RequestUrl()] = path;
  out = path;
  return 0;
}

bool WebSource::NotAListing(const DavConnection& connection) {
  // The server has no such collection or lists nothing: the name may still
  // be a document. Anything else (a server error, no answer, a bound that
  // was reached) is a listing that failed.
  const std::string& status = connection.status;
  return status.size() == 3 && status[0] == '4' && status != "401" && status != "408" && status != "429";
}

std::string WebSource::Cause(const DavConnection& connection) {
  if (!connection.failure.empty()) return connection.failure;
  return connection.status.empty() ? "no answer" : "the server answered " + connection.status;
}

int WebSource::ListingFailed(const DavConnection& connection) {
  std::string cause = connection.failure;
  if (cause.empty()) cause = connection.status.empty() ? "no answer" : "the server answered " + connection.status;
  SetError("Listing failed: " + cause + " for " + RequestUrl());
  msg_ReportF(MSG_ERROR, "Listing of %s failed: %s", RequestUrl(), cause);
  return -1;
}

int WebSource::WriteListing(std::string& out) {
  ResourceList members;
  std::unique_ptr<DavConnection> connection = Connect();
  // An empty listing must mean an empty collection, never a failed one.
  if (!connection->PropFind(1, members)) return ListingFailed(*connection);
  AddFlags(DOCSRC_READ_ONLY | DOCSRC_DIR_READ_ONLY | DOCSRC_LISTING);
  // The members lie below the folder the server resolved.
  const std::string url = ServerResolved(RequestUrl());
  std::vector<std::string> lines;
  std::set<std::string> listed;
  for (const ResourceRecord& record : members.records) {
    if (web_SameResource(record.href, url)) continue;
    // The address, not the server's display name: the line must open the
    // member it lists, whatever name the server shows for it.
    std::string path = web_ServerPath(record.href);
    if (path.find_first_of("\r\n") != std::string::npos || !path.starts_with('/')) {
      // The name would break its listing line, make two of it, or name no
      // path on this server.
      msg_ReportF(MSG_WARNING, "Warning: name left out of the listing of %s: %s", url,
                  listing_Printable(path));
      continue;
    }
    // A name a server could split or resolve (an escaped '/', a dot
    // segment) names another resource than the member, and no file holds
    // a zero byte. A '\' is a character of a file's name: the member is
    // listed, and a write to it is refused where it is written.
    std::string_view segment = path;
    if (segment.size() > 1 && segment.ends_with('/')) segment.remove_suffix(1);
    segment.remove_prefix(segment.rfind('/') + 1);
    if (std::string cause = web_MemberNameAmbiguity(segment); !cause.empty()) {
      msg_ReportF(MSG_WARNING, "Warning: name left out of the listing of %s, it holds %s: %s", url,
                  cause, listing_Printable(path));
      continue;
    }
    // Only the folder's own members, each once: an href on another server
    // or scheme would be listed as a path of this one, and one of another
    // folder, a parent or a member's member as a member.
    std::string key;
    if (!web_FolderMember(record.href, url, key)) {
      msg_ReportF(MSG_WARNING, "Warning: not a member of %s, left out of its listing: %s", url,
                  listing_Printable(record.href));
      continue;
    }
    if (!listed.insert(key).second) {
      msg_ReportF(MSG_WARNING, "Warning: listed twice by the server, kept once in the listing of %s: %s", url,
                  listing_Printable(record.href));
      continue;
    }
    if (record.collection != 0) {
      if (path.ends_with('/')) path.pop_back();
      lines.push_back("d" + path + "/*");
    } else {
      lines.push_back("f" + path);
    }
  }
  return listing_Write(listing_, lines, {}, out);
}

int WebSource::RefuseAmbiguousWrite(const char* what) {
  // The name as given first: the URL a server gave for it is asked for
  // only when the name itself may be written to.
  for (int which = 0; which < 2; ++which) {
    const std::string url = which == 0 ? WithoutStar(name()) : RequestUrl();
    const std::string cause = web_PathAmbiguity(url);
    if (cause.empty()) continue;
    SetError(std::string(what) + " refused: the path holds " + cause +
             ", which a server may take for another resource's path: " + url);
    return -1;
  }
  return 0;
}

int WebSource::ReadState() {
  switch (Connect()->GetLockStatus()) {
    case WEBLOCK_MINE: AddFlags(DOCSRC_LOCKED); break;
    case WEBLOCK_OTHERS: AddFlags(DOCSRC_FOREIGN); break;
    case WEBLOCK_WRITE_PROTECTED: AddFlags(DOCSRC_READ_ONLY); break;
    case WEBLOCK_PARENT_PROTECTED: AddFlags(DOCSRC_DIR_READ_ONLY); break;
    default: break;
  }
  return 0;
}

int WebSource::DocumentExists() { return Connect()->Head() ? 1 : 0; }

int WebSource::LockDocument(std::string& stamp) {
  (void)stamp;
  if (RefuseAmbiguousWrite("Lock") != 0) return -1;
  ForgetKept();
  // The held token changes only when the server gave a new one.
  std::string token = token_;
  std::unique_ptr<DavConnection> connection = Connect();
  bool locked = dav_lock(*connection, token);
  // A killed run's lock, once given back, and one gone meanwhile, is asked
  // for once more.
  if (!locked && connection->status == "423" && MeetHeldLock() == 1) {
    connection = Connect();
    locked = dav_lock(*connection, token);
    if (!locked && connection->status == "423") MeetHeldLock();
  }
  if (!locked) {
    if (connection->status == "423") {
      // MeetHeldLock named the lock.
    } else if (connection->status.starts_with('2') && !connection->failure.empty()) {
      // Granted, but not in a form this client can hold.
      SetError("Lock failed: " + connection->failure + " for " + RequestUrl());
    } else if (connection->status.empty()) {
      SetError("Lock failed: no answer from " + RequestUrl());
    } else {
      SetError("Lock failed: the server answered " + connection->status + " for " + RequestUrl());
    }
    return -1;
  }
  token_ = std::move(token);
  KeepDeadline(*connection);
  AddFlags(DOCSRC_LOCKED);
  return 0;
}

int WebSource::MeetHeldLock() {
  SetError("File is locked by others!");
  DavHeldLock held;
  const int shown = Connect()->HeldLock(held);
  // The lock went between the two questions: the LOCK is asked again.
  if (shown == 0) return 1;
  if (shown != 1) return 0;
  // A server that keeps no owner: the record of the run that took it.
  if (held.owner.empty()) held.owner = web_RecordedOwner(held.token);
  if (!held.token.empty() && web_LockOwnerGone(held.owner)) {
    std::unique_ptr<DavConnection> freeing = Connect();
    freeing->lock_token = held.token;
    if (freeing->Unlock()) {
      msg_ReportF(MSG_WARNING, "%s: the lock of %s, which no longer runs, was given back", RequestUrl(), held.owner);
      return 1;
    }
  }
  std::string text = "File is locked by others! The lock on " + RequestUrl() + " is held by " +
                     (held.owner.empty() ? std::string("an owner the server does not name") : held.owner);
  if (const long long age = web_LockOwnerAge(held.owner); age >= 0) text += ", taken " + std::to_string(age) + " s ago";
  text += held.seconds >= 0 ? ", " + std::to_string(held.seconds) + " s left" : ", with no time limit";
  text += "; it is free once its owner gives it back";
  if (held.seconds >= 0) text += " or its time runs out";
  if (!held.token.empty()) text += ", or when an UNLOCK with Lock-Token <" + held.token + "> frees it";
  SetError(text);
  return 0;
}

void WebSource::KeepDeadline(const DavConnection& connection) {
  deadline_.reset();
  // A timeout beyond any lock's life (the protocol's largest is 2^32 - 1
  // seconds) is as good as none, and would overflow the clock.
  constexpr long long kLongest = 0xFFFFFFFFLL;
  if (connection.lock_seconds >= 0 && connection.lock_seconds <= kLongest)
    deadline_ = std::chrono::steady_clock::now() + std::chrono::seconds(connection.lock_seconds);
}

int WebSource::RenewLock() {
  if (token_.empty()) return 0;
  if (deadline_ && std::chrono::steady_clock::now() >= *deadline_) {
    // The server may have given the lock to someone else since.
    SetError("Lock lapsed: its timeout ran out before the commit of " + RequestUrl());
    return -1;
  }
  std::unique_ptr<DavConnection> connection = Connect();
  if (!connection->RefreshLock()) {
    SetError("Lock lost: the server answered " + (connection->status.empty() ? "nothing" : connection->status) +
             " when it was renewed for the commit of " + RequestUrl());
    return -1;
  }
  KeepDeadline(*connection);
  return 0;
}

int WebSource::UnlockDocument(const std::string& stamp) {
  (void)stamp;
  std::unique_ptr<DavConnection> connection = Connect();
  if (!connection->Unlock()) {
    std::string cause = connection->failure;
    if (cause.empty()) cause = connection->status.empty() ? "no answer" : "the server answered " + connection->status;
    SetError("Unlock failed: " + cause + " for " + RequestUrl());
    return -1;
  }
  token_.clear();
  deadline_.reset();
  return 0;
}

int WebSource::RelockWithStamp(int flag, std::string& stamp) {
  if (!flag) return 0;
  token_ = stamp;
  return Lock(stamp);
}

std::unique_ptr<DocSource> WebSource::CheckOut(const std::string& stamp) {
  (void)stamp;
  if (RefuseAmbiguousWrite("Checkout") != 0) return nullptr;
  if (!Connect()->CheckOut()) {
    SetError("Checkout failed!");
    return nullptr;
  }
  return std::make_unique<WebSource>(name(), base_name());
}

int WebSource::CommitDocument() {
  if (RefuseAmbiguousWrite("Store") != 0 || RenewLock() != 0) return -1;
  ForgetKept();
  std::unique_ptr<DavConnection> connection = Connect();
  if (connection->Put(cached_path())) return 0;
  std::string cause = connection->failure;
  if (cause.empty()) cause = connection->status.empty() ? "no answer" : "the server answered " + connection->status;
  SetError("Store failed: " + cause + " for " + RequestUrl());
  return -1;
}

int WebSource::CreateDocument() {
  if (RefuseAmbiguousWrite("Create") != 0) return -1;
  ForgetKept();
  if (!Connect()->Put("")) return -1;
  // There is a document to fetch now.
  missing_ = false;
  ClearFlags(DOCSRC_PATH_ASKED);
  return 0;
}

int WebSource::DeleteDocument() {
  if (RefuseAmbiguousWrite("Delete") != 0) return -1;
  ForgetKept();
  std::unique_ptr<DavConnection> connection = Connect();
  if (connection->Delete()) return 0;
  std::string cause = connection->failure;
  if (cause.empty()) cause = connection->status.empty() ? "no answer" : "the server answered " + connection->status;
  SetError("Delete failed: " + cause + " for " + RequestUrl());
  return -1;
}
