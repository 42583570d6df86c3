// The connection a web document source (WebSource) drives, and the hook
// that chooses its class.
//
// A WebSource never speaks HTTP itself. For every operation it asks the
// installed factory for a new connection to one URL, sets the lock token it
// holds, asks one question, and deletes the connection again; no connection
// outlives the operation.
//
// What a connection class must meet (the web client's WebSession, which
// also derives from TcpStream, implements it for the document tools):
// - results: non-zero for success, 0 for failure, unless stated below;
// - `lock_token` travels with every request that needs it (LOCK, UNLOCK,
//   PUT, DELETE under a lock);
// - Get leaves the path of a local copy of the document in its out text;
//   Put stores the bytes of the named local file ("" for an empty body);
// - GetDisplayName answers the resource's server path ("/dir/name", in its
//   wire form): the source builds the document's canonical URL from it, and
//   refuses one that does not begin with '/';
// - PropFind fills the list with the URL itself (depth 0) or it and its
//   members (depth 1). Each record's href is an absolute URL or an absolute
//   server path in its wire form (percent escapes as the server sent them);
//   the source compares it with its own URL as absolute URLs (scheme and
//   host ignoring case, port 80 when none is given, escapes compared by
//   what they stand for, one trailing '/' ignored). A collection flag of -1
//   (the server did not say) counts as a collection;
// - Lock takes an exclusive write lock and writes the new token into its
//   argument (the request is the one dav_lock names) and the timeout the
//   server granted into `lock_seconds` (-1: none, the lock lasts until it
//   is given back); RefreshLock renews the lock of `lock_token` and reads
//   the new timeout the same way, failing when the server no longer holds
//   that lock;
// - GetLockStatus answers one of the WEBLOCK_ values;
// - `status` holds the HTTP status of the last answer ("" when none came),
//   so that a failure can say what the server said.
//
// Names travel in their wire form: a name with '%', '?', '#' or a blank in
// it is addressed by its escapes ("q%3Fx.txt"), never by its decoded text,
// which would name another resource ("q" with the query "x.txt").
//
// The default factory makes a WebConnection: every operation fails and no
// connection is ever opened, so programs without a web client (the console
// program) cannot fetch, store or lock web documents.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

// Answers of DavConnection::GetLockStatus.
enum : int {
  WEBLOCK_FAILED = 0,
  WEBLOCK_NOT_LOCKED = 1,
  WEBLOCK_MINE = 2,
  WEBLOCK_OTHERS = 3,
  WEBLOCK_WRITE_PROTECTED = 4,
  WEBLOCK_PARENT_PROTECTED = 5,
  WEBLOCK_NOT_LOCKABLE = 6,
};

// One resource of a PROPFIND answer.
struct ResourceRecord {
  std::string href;          // wire form
  std::string display_name;  // decoded, for messages only
  int read_only = -1;   // -1: the server did not say
  int collection = -1;  // -1: the server did not say
  std::string lock_token;
};

class ResourceList {
 public:
  // The first record whose href names the same resource as the URL
  // (compared as absolute URLs, see above); null when none does.
  const ResourceRecord* Find(std::string_view url) const;
  void Clear() { records.clear(); }

  std::vector<ResourceRecord> records;
};

// The lock a server shows on a resource (its lock discovery).
struct DavHeldLock {
  std::string token;       // "" when the server shows none
  std::string owner;       // the owner's text, "" when the server keeps none
  long long seconds = -1;  // the time left, -1 when not shown
};

class DavConnection {
 public:
  virtual ~DavConnection() = default;

  virtual int Get(std::string& local_path) = 0;
  virtual int Put(const std::string& local_path) = 0;
  virtual int Head() = 0;
  virtual int GetDisplayName(std::string& name) = 0;
  virtual int PropFind(int depth, ResourceList& list) = 0;
  virtual int Lock(std::string& token) = 0;
  virtual int RefreshLock() = 0;
  virtual int Unlock() = 0;
  virtual int GetLockStatus() = 0;
  virtual int CheckOut() = 0;
  virtual int Delete() = 0;
  // The lock the server shows on the resource: 1 when it shows one, 0
  // when it shows none, -1 when it could not be asked.
  virtual int HeldLock(DavHeldLock& held) {
    held = {};
    return -1;
  }

  // Set by the source before each request.
  std::string lock_token;
  // Set by Lock and RefreshLock: the granted timeout, -1 for none.
  long long lock_seconds = -1;
  // Set by GetDisplayName: 1 when the server says the resource is a
  // collection, 0 when it says it is none, -1 when it did not say.
  int collection = -1;
  // The status of the last answer; "" when none came.
  std::string status;
  // Why the last operation failed, when the connection knows ("" else):
  // the status, the system's error or the bound that was reached.
  std::string failure;
};

// The LOCK request: an exclusive write lock, its token into `token`.
inline int dav_lock(DavConnection& connection, std::string& token) { return connection.Lock(token); }

// The connection of programs without a web client: every operation fails.
class WebConnection final : public DavConnection {
 public:
  int Get(std::string& local_path) override;
  int Put(const std::string&) override { return 0; }
  int Head() override { return 0; }
  int GetDisplayName(std::string& name) override;
  int PropFind(int, ResourceList&) override { return 0; }
  int Lock(std::string&) override { return 0; }
  int RefreshLock() override { return 0; }
  int Unlock() override { return 0; }
  int GetLockStatus() override { return WEBLOCK_FAILED; }
  int CheckOut() override { return 0; }
  int Delete() override { return 0; }
};

// Makes a connection for a URL.
using WebConnectionFactory = std::function<std::unique_ptr<DavConnection>(std::string_view url)>;

// Installs the process-wide factory (an empty one restores the default);
// answers the previous one.
WebConnectionFactory web_SetConnectionFactory(WebConnectionFactory factory);
// A new connection for the URL from the installed factory (never null).
std::unique_ptr<DavConnection> web_NewConnection(std::string_view url);

// Installs a factory for the life of the scope.
class WebConnectionFactoryScope {
 public:
  explicit WebConnectionFactoryScope(WebConnectionFactory factory)
      : previous_(web_SetConnectionFactory(std::move(factory))) {}
  ~WebConnectionFactoryScope() { web_SetConnectionFactory(std::move(previous_)); }
  WebConnectionFactoryScope(const WebConnectionFactoryScope&) = delete;
  WebConnectionFactoryScope& operator=(const WebConnectionFactoryScope&) = delete;

 private:
  WebConnectionFactory previous_;
};

// A bound of its own on the bodies fetched while it lives (settings and
// level files, which a person writes by hand: a server that sends more is
// stopped there, not at the bound of a document). `name` says which bound
// it is in the failure's message. Scopes nest; the innermost applies.
struct WebBodyBound {
  std::int64_t bytes = 0;  // 0: none beyond the client's own
  std::string name;
};
const WebBodyBound& web_BodyBound();
class WebBodyBoundScope {
 public:
  WebBodyBoundScope(std::int64_t bytes, std::string name);
  ~WebBodyBoundScope();
  WebBodyBoundScope(const WebBodyBoundScope&) = delete;
  WebBodyBoundScope& operator=(const WebBodyBoundScope&) = delete;

 private:
  WebBodyBound previous_;
};

// 1 when the two name the same resource as absolute URLs; `href` may be an
// absolute server path, taken on the server of `url`.
int web_SameResource(std::string_view href, std::string_view url);
// 1 when the href names a member of the folder: on the same scheme, host
// and port, one path segment below the folder's path, and that segment not
// "." or ".." (escaped or not); `key` is then the member's normal form, the
// same for every spelling of it. 0 for the folder itself and for anything
// else.
int web_FolderMember(std::string_view href, std::string_view folder, std::string& key);
// The server path of an href ("/dir/name"; "/" for a URL without one),
// in the href's own form.
std::string web_ServerPath(std::string_view href);

// Lets the name layer read files named by URL (a mount table, a settings
// file) as web documents, fetched through the installed connection. The
// programs that contain the web client install it with their connection.
void web_InstallRemoteReader();

// A URL typed by a user (on the command line, in a setting: the system's
// form) as a browser sends it: every character outside ASCII (a Latin-1
// byte, an escape) as the percent-escapes of its UTF-8 bytes, and control
// characters escaped, so that no byte of the system's own form reaches a
// server. A byte that came in as no UTF-8 is sent as that byte, and so is
// every byte above ASCII typed under a locale whose names are not UTF-8. A
// '?' or '#' in the path is a character of a name, sent as its escape. 0
// with a report naming the character when one cannot be sent (half of a
// surrogate pair alone), else 1 with `url` set.
int web_UrlOfTyped(std::string_view typed, std::string& url);

// The path of a URL, from the '/' after its host up to a '?' or '#' ("" for
// a URL without one); a text without a scheme is a server path already.
std::string_view web_UrlPath(std::string_view url);

// Why a server may take the path of the URL (or server path) for another
// resource's: an escaped separator ("%2F", "%5C") or a '\', which some
// servers decode and split at, or a dot segment, raw or escaped ("..",
// "%2E%2E"), which they resolve; "" when it holds none. A write goes only
// to a path that names one resource on every server.
std::string web_PathAmbiguity(std::string_view url);
// Why one member's name of a listing (its href's last segment) names no
// member of its own: an escaped '/' or a zero byte, which no file's name
// holds, or a dot segment; "" when it names one. A '\' (raw or escaped) is
// a character of a name here: a file may hold it, and the write such a
// path would be is refused by web_PathAmbiguity where it is made.
std::string web_MemberNameAmbiguity(std::string_view segment);

// The form of a URL or path that goes on the wire: escapes stay as they
// are; a '%' that starts no escape, blanks, controls, bytes above ASCII and
// the characters a URL may not hold raw are escaped. A name already in its
// wire form comes back unchanged.
std::string web_WireForm(std::string_view text);
// The wire form with every escape of a character that may stand raw
// decoded and the rest in upper case: two texts name the same resource
// when these are equal. The delimiters '/', '?', '#' and '%' stay escaped,
// since decoding them would change what the text names.
std::string web_CanonicalEscapes(std::string_view text);
