// Reading the answers of WebDAV servers: PROPFIND multistatus and LOCK.
//
// Elements are matched by namespace URI and local name ("DAV:" "response"),
// so any prefix a server chooses reads alike; the literal names of older
// answers ("a:response", "a:iscollection" with "b:dt") still read. A
// response counts only when one of its propstat elements has the status
// "HTTP/1.1 200"; a response whose properties were all missing is dropped.
//
// Hrefs are made absolute against the URL the request went to and kept in
// their wire form, escapes as the server sent them ("http://host:port/dir/
// a%20b&c.txt"): that form addresses the resource; the decoded one
// ("/dir/a b&c.txt") is for display only, since a decoded '%', '?' or '#'
// would name another resource. The path of a resource is its href's; a
// server's DAV:displayname is a name to show, not an address, and is not
// taken.
#pragma once

#include <string>
#include <string_view>
#include <vector>

class XmlElement;

// One resource of a PROPFIND answer.
struct DavResource {
  std::string name;
  std::string href;          // absolute, wire form
  std::string lock_info;     // the lockinfo text of older servers
  std::string display_name;  // the href's decoded path, for display
  int read_only = -1;        // -1: not reported
  int collection = -1;       // -1: not reported
  std::string lock_token;    // of the active lock, "" when none
  std::string lock_owner;    // the active lock's owner text, "" when none
  long long lock_seconds = -1;  // the active lock's time left, -1 when not shown
  int lock_exclusive_write = 0;  // 1 when an exclusive write lock is offered
};

using DavResourceList = std::vector<DavResource>;

// Answers of GetLockStatus.
enum : int {
  DAVLOCK_NOT_LOCKED = 1,
  DAVLOCK_MINE = 2,
  DAVLOCK_OTHERS = 3,
  DAVLOCK_WRITE_PROTECTED = 4,
  DAVLOCK_PARENT_PROTECTED = 5,
  DAVLOCK_NOT_LOCKABLE = 6,
};

// Appends the found resources of every multistatus under the root.
void dav_ParseMultistatus(const XmlElement* root, std::string_view request_url, DavResourceList& out);
// 1 when the element is a response of a multistatus: the unit an answer
// is read in as it comes.
int dav_IsMultistatusResponse(const XmlElement& element);
// Appends the resource of one response; nothing when none of its propstat
// elements has the status 200.
void dav_ParseResponse(const XmlElement& response, std::string_view request_url, DavResourceList& out);
// The lock token of a LOCK answer's lockdiscovery and the timeout granted
// (seconds, -1 for "Infinite" or none given); 1 when a token was found.
int dav_ParseLockAnswer(const XmlElement* root, std::string& token, long long& seconds);
// The seconds of a Timeout value ("Second-60"); -1 for "Infinite" or a
// value that is none.
long long dav_TimeoutSeconds(std::string_view value);
// The href made absolute against the URL, in its wire form.
std::string dav_ResolveHref(std::string_view href, std::string_view request_url);
// The first resource naming the same resource as the URL (escapes compared
// by what they stand for, a trailing '/' ignored); null when none does.
const DavResource* dav_FindResource(const DavResourceList& list, std::string_view url);
// The lock state of a resource for a session holding `token`.
int dav_LockState(const DavResource& resource, std::string_view token);
// A lock token without the angle brackets a header puts around it.
std::string dav_BareToken(std::string_view token);
