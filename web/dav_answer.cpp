/*
 * Turns a WebDAV server's parsed XML answers into DavResource records and lock facts.
 * dav_ParseMultistatus hands each response element to dav_ParseResponse, which resolves its href
 * against the request URL, merges the properties of its successful propstats into one record and
 * appends that to the caller's list. A LOCK answer goes through dav_ParseLockAnswer, which shares
 * the lockdiscovery readers with the property parser. dav_FindResource and dav_LockState then
 * answer questions about the finished records. Nothing is kept between calls: results go to the
 * caller's objects.
 */
#include "web/dav_answer.h"

#include "base/doc/web_connection.h"
#include "base/sys/encodings.h"
#include "web/http_message.h"
#include "web/url_split.h"
#include "web/xml_node.h"

namespace {

// An element of the DAV: namespace, or its literal older name.
const XmlElement* Child(const XmlNode* parent, std::u16string_view local, std::u16string_view literal) {
  // Looks at direct children only and takes the first match. The parent is dereferenced unchecked,
  // so callers walking down several levels test each step for null first.
  for (XmlNode* node = parent->first_child(); node != nullptr; node = node->next()) {
    if (node->AsElement() != nullptr && node->Matches(kDavNamespace, local, literal)) return node->AsElement();
  }
  return nullptr;
}

bool Is(const XmlNode* node, std::u16string_view local, std::u16string_view literal) {
  return node->AsElement() != nullptr && node->Matches(kDavNamespace, local, literal);
}

// The text of the element's first child, trimmed of the blanks and line
// ends pretty-printed answers put around it.
std::string Text(const XmlNode* element) {
  WString text;
  // A null element gives "", so a caller can pass the result of Child straight in.
  if (element == nullptr || !element->GetText(text)) return {};
  std::string utf8 = wstr_ToUtf8(text);
  size_t begin = utf8.find_first_not_of(" \t\r\n");
  // Text made of blanks alone counts as empty, the same as a missing element.
  if (begin == std::string::npos) return {};
  size_t end = utf8.find_last_not_of(" \t\r\n");
  return utf8.substr(begin, end - begin + 1);
}

// The number of an older answer's typed element ("b:dt" "boolean").
int Boolean(const XmlNode* element, int current) {
  WString type;
  // Without the boolean type mark the value found so far stands; the same holds for an empty text.
  // Any other text than "1" or "true" gives 0.
  if (!element->GetAttribute(u"b:dt", type) || type.View() != u"boolean") return current;
  std::string text = Text(element);
  return text.empty() ? current : (text == "1" || text == "true") ? 1 : 0;
}

// The token of an activelock inside a lockdiscovery.
std::string ActiveLockToken(const XmlNode* discovery) {
  const XmlElement* active = Child(discovery, u"activelock", u"a:activelock");
  const XmlElement* token = active ? Child(active, u"locktoken", u"a:locktoken") : nullptr;
  const XmlElement* href = token ? Child(token, u"href", u"a:href") : nullptr;
  // The token is stored bare, so that dav_LockState can compare it with a caller's token whether
  // or not that one has angle brackets.
  return dav_BareToken(Text(href));
}

// The timeout of an activelock inside a lockdiscovery; -1 for none.
long long ActiveLockTimeout(const XmlNode* discovery) {
  const XmlElement* active = Child(discovery, u"activelock", u"a:activelock");
  const XmlElement* timeout = active ? Child(active, u"timeout", u"a:timeout") : nullptr;
  return timeout ? dav_TimeoutSeconds(Text(timeout)) : -1;
}

// The owner of an activelock inside a lockdiscovery: its text, or that of
// the href it holds.
std::string ActiveLockOwner(const XmlNode* discovery) {
  const XmlElement* active = Child(discovery, u"activelock", u"a:activelock");
  const XmlElement* owner = active ? Child(active, u"owner", u"a:owner") : nullptr;
  if (owner == nullptr) return {};
  const XmlElement* href = Child(owner, u"href", u"a:href");
  return Text(href != nullptr ? href : owner);
}

// Whether a supportedlock offers an exclusive write lock.
int OffersExclusiveWrite(const XmlNode* supported) {
  for (XmlNode* entry = supported->first_child(); entry != nullptr; entry = entry->next()) {
    if (!Is(entry, u"lockentry", u"a:lockentry")) continue;
    const XmlElement* scope = Child(entry, u"lockscope", u"a:lockscope");
    const XmlElement* type = Child(entry, u"locktype", u"a:locktype");
    // Scope and type must meet in the same lockentry: a shared write entry beside an exclusive
    // entry of another type does not count.
    if (scope && type && Child(scope, u"exclusive", u"a:exclusive") && Child(type, u"write", u"a:write")) return 1;
  }
  return 0;
}

// Writes only the fields whose elements are present, so several propstats of one response can fill
// the same record in turn.
void ParseProp(const XmlElement* prop, DavResource& resource, int& resource_type) {
  for (XmlNode* node = prop->first_child(); node != nullptr; node = node->next()) {
    if (node->AsElement() == nullptr) continue;
    if (Is(node, u"iscollection", u"a:iscollection")) {
      resource.collection = Boolean(node, resource.collection);
    } else if (Is(node, u"supportedlock", u"supportedlock")) {
      const XmlElement* info = Child(node, u"lockinfo", u"lockinfo");
      // Falls back to a lookup by the plain name when the namespace match finds nothing. The text
      // matters: a non-empty lock_info takes precedence over the token and the offered locks in
      // dav_LockState.
      if (info == nullptr) info = node->FindChild(u"lockinfo");
      if (info != nullptr) resource.lock_info = Text(info);
      resource.lock_exclusive_write = OffersExclusiveWrite(node);
    } else if (Is(node, u"name", u"a:name")) {
      resource.name = Text(node);
    } else if (Is(node, u"isreadonly", u"a:isreadonly")) {
      resource.read_only = Boolean(node, resource.read_only);
    } else if (Is(node, u"lockdiscovery", u"a:lockdiscovery")) {
      std::string token = ActiveLockToken(node);
      // An answer without a token leaves an earlier one in place, while owner and seconds are
      // overwritten by each lockdiscovery.
      if (!token.empty()) resource.lock_token = token;
      resource.lock_owner = ActiveLockOwner(node);
      resource.lock_seconds = ActiveLockTimeout(node);
    } else if (Is(node, u"resourcetype", u"a:resourcetype")) {
      // Kept apart from resource.collection, because iscollection has precedence whatever the
      // order of the two elements.
      resource_type = Child(node, u"collection", u"a:collection") != nullptr ? 1 : 0;
    }
  }
}

// 1 when the propstat says "HTTP/1.1 200" and its prop was read.
int ParsePropstat(const XmlElement* propstat, DavResource& resource, int& resource_type) {
  std::string status = Text(Child(propstat, u"status", u"a:status"));
  // A missing or shorter status fails the comparison too. Properties reported under another
  // status, such as 404, are thus never read as values.
  if (status.compare(0, 12, "HTTP/1.1 200") != 0) return 0;
  const XmlElement* prop = Child(propstat, u"prop", u"a:prop");
  if (prop == nullptr) return 0;
  ParseProp(prop, resource, resource_type);
  return 1;
}

}  // namespace

void dav_ParseResponse(const XmlElement& element, std::string_view request_url, DavResourceList& out) {
  const XmlElement* response = &element;
  DavResource resource;
  const XmlElement* href = Child(response, u"href", u"a:href");
  std::string raw = Text(href);
  if (!raw.empty()) resource.href = dav_ResolveHref(raw, request_url);
  int found = 0;
  // -1 means that no resourcetype was seen, as distinct from 0, a resourcetype without a
  // collection in it.
  int resource_type = -1;
  for (XmlNode* node = response->first_child(); node != nullptr; node = node->next()) {
    if (Is(node, u"propstat", u"a:propstat")) found |= ParsePropstat(node->AsElement(), resource, resource_type);
  }
  // A response without one readable successful propstat adds no record, even if it has an href.
  if (!found) return;
  // Only a collection value still negative, one no iscollection has set, is taken from
  // resourcetype.
  if (resource.collection < 0) resource.collection = resource_type;
  if (!raw.empty()) resource.display_name = wstr_ToUtf8(web_HrefPath(resource.href));
  out.push_back(std::move(resource));
}

namespace {

// "scheme://host:port" of a URL; "" for a path.
std::string_view Origin(std::string_view url) {
  size_t marker = url.find("://");
  if (marker == std::string_view::npos) return {};
  size_t slash = url.find('/', marker + 3);
  return url.substr(0, slash);
}

}  // namespace

std::string dav_BareToken(std::string_view token) {
  if (token.size() >= 2 && token.front() == '<' && token.back() == '>') token = token.substr(1, token.size() - 2);
  return std::string(token);
}

std::string dav_ResolveHref(std::string_view href, std::string_view request_url) {
  std::string_view origin = Origin(href);
  std::string path;
  if (!origin.empty()) {
    path = std::string(href.substr(origin.size()));
    if (path.empty()) path = "/";
  } else {
    origin = Origin(request_url);
    if (href.starts_with("/")) {
      path = std::string(href);
    } else {
      // Relative to the request's directory.
      std::string_view rest = request_url.substr(origin.size());
      rest = rest.substr(0, rest.find_first_of("?#"));
      path = std::string(rest.substr(0, rest.rfind('/') + 1));
      if (path.empty()) path = "/";
      path += href;
    }
  }
  // An href names one resource: a raw '?' or '#' in it is part of the
  // name (some servers leave them unescaped), never a query or a fragment
  // that would make the address another resource's.
  std::string escaped;
  escaped.reserve(path.size());
  for (char c : path) {
    if (c == '?') {
      escaped += "%3F";
    } else if (c == '#') {
      escaped += "%23";
    } else {
      escaped += c;
    }
  }
  return std::string(origin) + web_WireForm(escaped);
}

void dav_ParseMultistatus(const XmlElement* root, std::string_view request_url, DavResourceList& out) {
  // A null root leaves the list as it was; otherwise records are appended to what it already
  // holds.
  if (root == nullptr) return;
  for (XmlNode* top = root->first_child(); top != nullptr; top = top->next()) {
    if (!Is(top, u"multistatus", u"a:multistatus")) continue;
    for (XmlNode* node = top->first_child(); node != nullptr; node = node->next()) {
      if (Is(node, u"response", u"a:response")) dav_ParseResponse(*node->AsElement(), request_url, out);
    }
  }
}

int dav_IsMultistatusResponse(const XmlElement& element) {
  // Needs the element still linked into its tree, as the answer depends on its parent.
  const XmlNode* parent = element.parent();
  return Is(&element, u"response", u"a:response") && parent != nullptr &&
                 Is(parent, u"multistatus", u"a:multistatus")
             ? 1
             : 0;
}

int dav_ParseLockAnswer(const XmlElement* root, std::string& token, long long& seconds) {
  // Set before any return, so the caller never reads a stale timeout. The token, by contrast, is
  // written only when 1 is returned.
  seconds = -1;
  if (root == nullptr) return 0;
  for (XmlNode* top = root->first_child(); top != nullptr; top = top->next()) {
    if (!Is(top, u"prop", u"a:prop")) continue;
    const XmlElement* discovery = Child(top, u"lockdiscovery", u"a:lockdiscovery");
    if (discovery == nullptr) continue;
    seconds = ActiveLockTimeout(discovery);
    std::string found = ActiveLockToken(discovery);
    if (!found.empty()) {
      token = found;
      return 1;
    }
  }
  return 0;
}

long long dav_TimeoutSeconds(std::string_view value) {
  // "Second-" and at most 10 digits; a lock of more than 2^32 - 1 seconds
  // (the protocol's largest, 136 years) is as good as one without a
  // timeout.
  constexpr std::string_view kPrefix = "Second-";
  // The bounds demand 1 to 10 digits, which also keeps the sum below far from overflowing.
  // "Infinite" fails on the prefix and gives -1.
  if (value.size() <= kPrefix.size() || value.size() > kPrefix.size() + 10 || !http_StartsNoCase(value, kPrefix))
    return -1;
  long long seconds = 0;
  for (char c : value.substr(kPrefix.size())) {
    if (c < '0' || c > '9') return -1;
    seconds = seconds * 10 + (c - '0');
  }
  // "Second-4294967295" is still returned as a number; "Second-4294967296" becomes -1.
  return seconds > 0xFFFFFFFFLL ? -1 : seconds;
}

const DavResource* dav_FindResource(const DavResourceList& list, std::string_view url) {
  for (const DavResource& resource : list) {
    // The result points into the caller's list and is good only as long as that element stays in
    // place.
    if (web_SameResource(resource.href, url)) return &resource;
  }
  return nullptr;
}

int dav_LockState(const DavResource& resource, std::string_view token) {
  if (!resource.lock_info.empty()) {
    static const char* const kTexts[] = {"Not Locked",       "Locked by you",     "Locked by others",
                                         "Write protected", "Parent protected", "Not lockable"};
    for (int i = 0; i < 6; ++i) {
      // The position in the table is the result: "Not Locked" gives 1, "Not lockable" 6.
      // Reordering the texts changes the states returned; an unknown text gives 0.
      if (resource.lock_info == kTexts[i]) return i + 1;
    }
    return 0;
  }
  if (!resource.lock_token.empty()) {
    // An empty token never matches, so a locked resource counts as another's for a caller that
    // holds no token.
    return !token.empty() && dav_BareToken(token) == resource.lock_token ? DAVLOCK_MINE : DAVLOCK_OTHERS;
  }
  return resource.lock_exclusive_write ? DAVLOCK_NOT_LOCKED : DAVLOCK_NOT_LOCKABLE;
}
