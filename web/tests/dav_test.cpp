// The WebDAV answers, the methods against a scripted peer (older servers'
// answers, status codes, redirects, cut bodies) and the page cache.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "base/doc/doc_handle.h"
#include "base/doc/web_source.h"
#include "base/net/sockets.h"
#include "base/sys/files/file_replace.h"
#include "web/dav_connection.h"
#include "web/cookie_store.h"
#include "web/credentials.h"
#include "web/dav_answer.h"
#include "web/http_settings.h"
#include "web/tests/method_peer.h"
#include "web/tests/scripted_peer.h"
#include "web/tests/web_test_util.h"
#include "web/web_cache.h"
#include "web/web_session.h"
#include "web/xml_document.h"

namespace {

using webtest::PeerAnswer;
using webtest::ScriptedPeer;

std::string Hex(size_t value) {
  char text[32];
  std::snprintf(text, sizeof text, "%zx", value);
  return text;
}

DavResourceList Parse(const std::string& text, const std::string& url) {
  XmlDocument document;
  DavResourceList list;
  dav_ParseMultistatus(document.ParseText(text), url, list);
  return list;
}

std::string Multistatus(const std::string& href, const std::string& status, const std::string& props) {
  return "<?xml version=\"1.0\"?>\n<a:multistatus xmlns:b=\"urn:uuid:c2f41010-65b3-11d1-a29f-00aa00c14882/\" "
         "xmlns:a=\"DAV:\"><a:response><a:href>" + href + "</a:href><a:propstat><a:status>" + status +
         "</a:status><a:prop>" + props + "</a:prop></a:propstat></a:response></a:multistatus>\n";
}

// A listing's answer: each href a member, a folder when it ends with '/'.
std::string ListingAnswer(const std::vector<std::string>& hrefs) {
  std::string body = "<?xml version=\"1.0\"?><D:multistatus xmlns:D=\"DAV:\">";
  for (const std::string& href : hrefs) {
    body += "<D:response><D:href>" + href + "</D:href><D:propstat><D:prop><D:resourcetype>" +
            (href.ends_with("/") ? "<D:collection/>" : "") +
            "</D:resourcetype></D:prop><D:status>HTTP/1.1 200 OK</D:status></D:propstat></D:response>";
  }
  return webtest::Answer("207 Multi-Status", body + "</D:multistatus>", "Content-Type: text/xml\r\n");
}

TEST(DavAnswer, OlderAndCurrentAnswersReadAlike) {
  DavResourceList older = Parse(webtest::Fixture("multistatus_legacy.xml"), "http://server/docs/");
  ASSERT_EQ(older.size(), 1u);
  EXPECT_EQ(older[0].href, "http://server/docs/a&b.txt");
  EXPECT_EQ(older[0].display_name, "/docs/a&b.txt") << "the href's path, not the server's displayname";
  EXPECT_EQ(older[0].name, "a&b.txt");
  EXPECT_EQ(older[0].collection, 0);
  EXPECT_EQ(older[0].read_only, 1);
  EXPECT_EQ(older[0].lock_token, "opaquelocktoken:e71d4fae-5dec-22d6-fea5-00a0c91e6be4");

  DavResourceList current = Parse(webtest::Fixture("multistatus_moddav.xml"), "http://h:8080/dav/");
  ASSERT_GE(current.size(), 1u);
  EXPECT_EQ(current[0].href, "http://h:8080/dav/a%20b&c.txt") << "the wire form addresses";
  EXPECT_EQ(current[0].display_name, "/dav/a b&c.txt") << "the decoded path shows";
  EXPECT_EQ(current[0].collection, 0) << "from resourcetype";
  EXPECT_EQ(dav_LockState(current[0], ""), DAVLOCK_NOT_LOCKED);
  EXPECT_EQ(dav_FindResource(current, "http://h:8080/dav/a%20b&c.txt"), &current[0]);
  EXPECT_EQ(dav_FindResource(current, "http://h:8080/dav/a%20b%26c.txt"), &current[0]) << "an escape that need not be";

  EXPECT_TRUE(Parse(Multistatus("/x", "HTTP/1.1 404 Not Found", "<a:displayname>x</a:displayname>"), "http://h/")
                  .empty());
  EXPECT_TRUE(Parse(Multistatus("/x", "HTTP/1.0 200 OK", "<a:displayname>x</a:displayname>"), "http://h/").empty());
  DavResourceList relative = Parse(Multistatus("b%C3%A4r/", "HTTP/1.1 200 OK", "<a:resourcetype><a:collection/></a:resourcetype>"),
                                   "http://h/dir/x");
  ASSERT_EQ(relative.size(), 1u);
  EXPECT_EQ(relative[0].href, "http://h/dir/b%C3%A4r/");
  EXPECT_EQ(relative[0].display_name, "/dir/b\xC3\xA4r/");

  // Names whose decoded form would address another resource keep their
  // escapes; raw bytes a server sent unescaped are escaped.
  const std::pair<std::string, std::string> hrefs[] = {
      {"/d/q%3Fx.txt", "http://h/d/q%3Fx.txt"},   {"/d/100%25.txt", "http://h/d/100%25.txt"},
      {"/d/h%23.txt", "http://h/d/h%23.txt"},     {"/d/a b.txt", "http://h/d/a%20b.txt"},
      {"/d/\xC3\xA4.txt", "http://h/d/%C3%A4.txt"}, {"/d/50%.txt", "http://h/d/50%25.txt"},
  };
  for (const auto& [href, wire] : hrefs) {
    DavResourceList one = Parse(Multistatus(href, "HTTP/1.1 200 OK", ""), "http://h/d/");
    ASSERT_EQ(one.size(), 1u) << href;
    EXPECT_EQ(one[0].href, wire) << href;
  }
  EXPECT_EQ(dav_TimeoutSeconds("Second-60"), 60);
  EXPECT_EQ(dav_TimeoutSeconds("second-3600"), 3600);
  EXPECT_EQ(dav_TimeoutSeconds("Infinite"), -1);
  EXPECT_EQ(dav_TimeoutSeconds("Second-"), -1);
  EXPECT_EQ(dav_TimeoutSeconds("Second-12x"), -1);
  EXPECT_EQ(dav_TimeoutSeconds("Second-99999999999"), -1);
  EXPECT_EQ(dav_TimeoutSeconds("Second-4294967295"), 4294967295LL);
  EXPECT_EQ(dav_TimeoutSeconds("Second-9999999999"), -1);
  EXPECT_EQ(relative[0].collection, 1);
}

TEST(DavAnswer, LockInfoTextsAndDiscoveryGiveTheLockState) {
  const std::vector<std::pair<std::string, int>> texts = {
      {"Not Locked", 1},       {"Locked by you", 2},    {"Locked by others", 3}, {"Write protected", 4},
      {"Parent protected", 5}, {"Not lockable", 6},     {"locked", 0},
  };
  for (const auto& [text, state] : texts) {
    DavResourceList list =
        Parse(Multistatus("http://h/d.txt", "HTTP/1.1 200 OK", "<supportedlock><lockinfo>" + text + "</lockinfo></supportedlock>"),
              "http://h/d.txt");
    ASSERT_EQ(list.size(), 1u) << text;
    EXPECT_EQ(dav_LockState(list[0], ""), state) << text;
  }
  DavResourceList locked = Parse(
      Multistatus("/d.txt", "HTTP/1.1 200 OK",
                  "<a:lockdiscovery><a:activelock><a:locktoken><a:href>opaquelocktoken:7</a:href></a:locktoken>"
                  "</a:activelock></a:lockdiscovery>"),
      "http://h/d.txt");
  ASSERT_EQ(locked.size(), 1u);
  EXPECT_EQ(dav_LockState(locked[0], "<opaquelocktoken:7>"), DAVLOCK_MINE);
  EXPECT_EQ(dav_LockState(locked[0], "opaquelocktoken:8"), DAVLOCK_OTHERS);
  EXPECT_EQ(dav_LockState(DavResource(), ""), DAVLOCK_NOT_LOCKABLE);

  XmlDocument answer;
  std::string token = "<from-header>";
  long long seconds = 0;
  EXPECT_EQ(dav_ParseLockAnswer(answer.ParseText("<D:prop xmlns:D=\"DAV:\"><D:lockdiscovery><D:activelock><D:locktoken>"
                                                 "<D:href>opaquelocktoken:9</D:href></D:locktoken>"
                                                 "<D:timeout>Second-60</D:timeout></D:activelock>"
                                                 "</D:lockdiscovery></D:prop>"),
                                token, seconds),
            1);
  EXPECT_EQ(token, "opaquelocktoken:9");
  EXPECT_EQ(seconds, 60);
}

class DavPeerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    HttpSettings::Init();
    CookieStore::Get().Reset();
    Credentials::Get().Clear();
    WebCache::Get().Reset();
    ASSERT_EQ(WebCache::Get().Init(home_.path().string(), 1), 1);
  }
  void TearDown() override {
    WebCache::Get().Reset();
    net_ResetForTests();
    Credentials::SetSource(nullptr);
    Credentials::Get().Clear();
  }
  // The cached documents (no index, no lock files).
  std::vector<std::string> CachedFiles() const {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(WebCache::Get().directory())) {
      std::string name = entry.path().filename().string();
      if (name.rfind("index.dat", 0) != 0) names.push_back(name);
    }
    return names;
  }

  webtest::TempDir home_;
};

class FixedSource : public CredentialSource {
 public:
  explicit FixedSource(std::vector<std::string>* prompts = nullptr) : prompts_(prompts) {}
  int Ask(std::string_view prompt, std::string& user, std::string& password) override {
    if (prompts_) prompts_->emplace_back(prompt);
    user = "u";
    password = "p";
    return 1;
  }

 private:
  std::vector<std::string>* prompts_;
};

TEST_F(DavPeerTest, OlderServerAnswersWithLockInfoTexts) {
  // Full-URL hrefs, the answer in two chunks without a Content-Length.
  std::string body = Multistatus("http://127.0.0.1:@PORT/d%20e.txt", "HTTP/1.1 200 OK",
                                 "<supportedlock><lockinfo>Locked by others</lockinfo></supportedlock>");
  ScriptedPeer chunked({PeerAnswer{{"HTTP/1.1 207 Multi-Status\r\nTransfer-Encoding: chunked\r\n\r\n",
                                    "10\r\n" + body.substr(0, 16) + "\r\n",
                                    Hex(body.size() - 16) + "\r\n" + body.substr(16) + "\r\n0\r\n\r\n"}}});
  EXPECT_EQ(WebSession(chunked.Url("/d e.txt")).GetLockStatus(), DAVLOCK_OTHERS);
  std::string request = chunked.Request();
  EXPECT_EQ(request.rfind("PROPFIND /d%20e.txt HTTP/1.1\r\n", 0), 0u) << request;
  EXPECT_NE(request.find("\r\nDepth: 0\r\n"), std::string::npos) << request;

  ScriptedPeer empty({PeerAnswer{{"HTTP/1.1 207 Multi-Status\r\nContent-Length: 0\r\n\r\n"}}});
  EXPECT_EQ(WebSession(empty.Url("/d.txt")).GetLockStatus(), DAVLOCK_NOT_LOCKABLE) << "no tree";
}

TEST_F(DavPeerTest, StatusCodesOfCheckoutAndUnlock) {
  ScriptedPeer peer({PeerAnswer{{"HTTP/1.1 200 OK\r\nContent-Length: 0\r\n\r\n"}},
                     PeerAnswer{{"HTTP/1.1 200 OK\r\nContent-Length: 0\r\n\r\n"}},
                     PeerAnswer{{"HTTP/1.1 204 No Content\r\n\r\n"}}});
  WebSession session(peer.Url("/a b.txt"));
  session.set_lock_token("opaquelocktoken:5");
  EXPECT_EQ(session.CheckOut(), 1);
  EXPECT_EQ(peer.Request().rfind("CHECKOUT /a%20b.txt HTTP/1.1\r\n", 0), 0u);
  EXPECT_EQ(session.Unlock(), 0) << "UNLOCK answered 200";
  std::string request = peer.Request();
  EXPECT_NE(request.find("\r\nLock-Token: <opaquelocktoken:5>\r\n"), std::string::npos) << request;
  EXPECT_EQ(session.Unlock(), 1);
}

TEST_F(DavPeerTest, RedirectsEndAndDropCredentialsForAnotherHost) {
  std::vector<PeerAnswer> loop(11, PeerAnswer{{"HTTP/1.1 302 Found\r\nLocation: again\r\nContent-Length: 0\r\n\r\n"}});
  ScriptedPeer looping(loop);
  std::string local;
  EXPECT_EQ(WebSession(looping.Url("/d/again")).Get(local), 0);
  EXPECT_EQ(local, "");
  for (int i = 0; i < 11; ++i) EXPECT_EQ(looping.Request().rfind("GET /d/again HTTP/1.1\r\n", 0), 0u) << i;

  // Each server asks for its own login, and the prompt names who asks: the
  // login typed for the first never goes to the second.
  ScriptedPeer other({PeerAnswer{{"HTTP/1.1 401 Unauthorized\r\nWWW-Authenticate: Basic realm=\"other\x1b[2J area\"\r\n"
                                  "Content-Length: 0\r\n\r\n"}},
                      PeerAnswer{{"HTTP/1.1 200 OK\r\nContent-Length: 4\r\n\r\nbody"}}},
                     "127.0.0.2");
  ASSERT_GT(other.port(), 0);
  ScriptedPeer first({PeerAnswer{{"HTTP/1.1 401 Unauthorized\r\nWWW-Authenticate: Basic realm=\"first\"\r\n"
                                  "Content-Length: 0\r\n\r\n"}},
                      PeerAnswer{{"HTTP/1.1 302 Found\r\nLocation: " + other.Url("/x.txt") + "\r\n\r\n"}}});
  std::vector<std::string> prompts;
  Credentials::SetSource(std::make_unique<FixedSource>(&prompts));
  WebSession session(first.Url("/x.txt"));
  session.set_lock_token("opaquelocktoken:1");
  ASSERT_EQ(session.Get(local), 1);
  EXPECT_EQ(webtest::ReadBytes(local), "body");
  first.Request();
  EXPECT_NE(first.Request().find("\r\nAuthorization: Basic "), std::string::npos);
  std::string moved = other.Request();
  EXPECT_EQ(moved.find("Authorization"), std::string::npos) << moved;
  EXPECT_EQ(moved.find("opaquelocktoken"), std::string::npos) << moved;
  EXPECT_NE(moved.find("\r\nHost: 127.0.0.2:" + std::to_string(other.port()) + "\r\n"), std::string::npos) << moved;
  EXPECT_NE(other.Request().find("\r\nAuthorization: Basic "), std::string::npos);
  EXPECT_EQ(prompts, (std::vector<std::string>{"Login for 127.0.0.1:" + std::to_string(first.port()) + " (first)",
                                               "Login for 127.0.0.2:" + std::to_string(other.port()) +
                                                   " (other?[2J area)"}));

  ScriptedPeer elsewhere({PeerAnswer{{"HTTP/1.1 301 Moved\r\nLocation: ftp://127.0.0.1/x\r\n\r\n"}}});
  EXPECT_EQ(WebSession(elsewhere.Url("/x")).Get(local), 0);
}

// A name goes out in its wire form: escapes as they are, so that a listed
// "q%3Fx.txt" is not the file "q" with a query; a '%' that starts no
// escape, blanks and bytes above ASCII escaped; a fragment never sent.
TEST_F(DavPeerTest, RequestTargetsKeepTheWireForm) {
  const std::pair<std::string, std::string> targets[] = {
      {"/d/q%3Fx.txt", "/d/q%3Fx.txt"},  {"/d/100%.txt", "/d/100%25.txt"}, {"/d/100%25.txt", "/d/100%25.txt"},
      {"/d/h%23.txt", "/d/h%23.txt"},    {"/d/a b.txt", "/d/a%20b.txt"},   {"/d/\xC3\xA4.txt", "/d/%C3%A4.txt"},
      {"/d/x.txt#part", "/d/x.txt"},
  };
  std::vector<PeerAnswer> answers;
  for (size_t i = 0; i < std::size(targets); ++i) answers.push_back(PeerAnswer{{"HTTP/1.1 200 OK\r\nContent-Length: 0\r\n\r\n"}});
  ScriptedPeer peer(answers);
  for (const auto& [path, target] : targets) {
    EXPECT_EQ(WebSession(peer.Url(path)).Head(), 1) << path;
    std::string request = peer.Request();
    EXPECT_EQ(request.substr(0, request.find("\r\n")), "HEAD " + target + " HTTP/1.1") << path;
  }
}

// A LOCK asks for the set time (ten minutes by default), so that a lock a
// killed program left lapses, and keeps the timeout the server granted; a
// refresh names the lock in an If header tagged with its resource.
TEST_F(DavPeerTest, LockReadsTheGrantedTimeoutAndARefreshNamesTheLock) {
  const std::string granted =
      "<?xml version=\"1.0\"?><D:prop xmlns:D=\"DAV:\"><D:lockdiscovery><D:activelock><D:timeout>Second-60</D:timeout>"
      "<D:locktoken><D:href>opaquelocktoken:3</D:href></D:locktoken></D:activelock></D:lockdiscovery></D:prop>";
  const std::string answer = "HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(granted.size()) + "\r\n\r\n" + granted;
  ScriptedPeer peer({PeerAnswer{{answer}}, PeerAnswer{{answer}},
                     PeerAnswer{{"HTTP/1.1 412 Precondition Failed\r\nContent-Length: 0\r\n\r\n"}}});
  WebSession session(peer.Url("/d/a.txt"));
  std::string token;
  ASSERT_EQ(session.Lock(token), 1);
  EXPECT_EQ(token, "opaquelocktoken:3");
  EXPECT_EQ(session.lock_seconds(), 60);
  std::string request = peer.Request();
  EXPECT_NE(request.find("\r\nTimeout: Second-600\r\n"), std::string::npos) << request;

  ASSERT_EQ(session.RefreshLock(), 1);
  EXPECT_EQ(session.lock_seconds(), 60);
  request = peer.Request();
  EXPECT_EQ(request.rfind("LOCK /d/a.txt HTTP/1.1\r\n", 0), 0u) << request;
  EXPECT_NE(request.find("\r\nIf: <http://127.0.0.1:" + std::to_string(peer.port()) +
                         "/d/a.txt> (<opaquelocktoken:3>)\r\n"),
            std::string::npos)
      << request;
  EXPECT_NE(request.find("\r\nContent-Length: 0\r\n"), std::string::npos) << request;
  EXPECT_EQ(session.RefreshLock(), 0) << "the server no longer holds the lock";
}

// A server may answer a large body before it is in and close: the send
// fails, and the answer read after it decides. "401" asks and repeats the
// PUT; "413" fails it; a success over a body that did not go out whole is
// no success.
TEST_F(DavPeerTest, AnAnswerBeforeTheBodyIsInIsReadAndActedOn) {
  webtest::TempDir local;
  std::string file = local.File("big.bin");
  // More than the socket buffers of both ends hold: the send cannot end
  // before the server closes.
  webtest::WriteBytes(file, std::string(16 << 20, 'b'));
  const std::string refused = "HTTP/1.1 401 Unauthorized\r\nWWW-Authenticate: Basic realm=\"area\"\r\n"
                              "Content-Length: 0\r\nConnection: close\r\n\r\n";
  const std::string created = "HTTP/1.1 201 Created\r\nContent-Length: 0\r\n\r\n";
  const std::string too_large = "HTTP/1.1 413 Request Entity Too Large\r\nContent-Length: 0\r\n\r\n";
  std::vector<std::string> prompts;
  Credentials::SetSource(std::make_unique<FixedSource>(&prompts));
  ScriptedPeer peer({PeerAnswer{{refused}}, PeerAnswer{{created}, false, true}, PeerAnswer{{too_large}},
                     PeerAnswer{{created}}});
  EXPECT_EQ(WebSession(peer.Url("/auth/big.bin")).Put(file), 1);
  EXPECT_EQ(prompts.size(), 1u);
  EXPECT_EQ(peer.Request().find("Authorization"), std::string::npos);
  EXPECT_NE(peer.Request().find("\r\nAuthorization: Basic dTpw\r\n"), std::string::npos);
  EXPECT_EQ(WebSession(peer.Url("/auth/big.bin")).Put(file), 0) << "413";
  EXPECT_EQ(WebSession(peer.Url("/auth/big.bin")).Put(file), 0) << "201 before the body was in";
  EXPECT_EQ(prompts.size(), 1u);
}

// A server that stops reading holds a PUT no longer than the idle time or
// the deadline, whichever ends first, and the failure names the bound.
TEST_F(DavPeerTest, ASendToAServerThatStopsReadingEndsWithinItsBound) {
  webtest::TempDir local;
  std::string file = local.File("big.bin");
  webtest::WriteBytes(file, std::string(16 << 20, 'b'));
  struct Case {
    int idle, deadline;
    double seconds;
    std::string failure;
  };
  const Case cases[] = {
      {2, 3600, 2, "nothing sent for 2 s (the idle time-out, ORVA_HTTP_IDLE)"},
      {60, 1, 1, "no whole answer within 1 s (the deadline, ORVA_HTTP_DEADLINE)"},
  };
  ScriptedPeer peer({PeerAnswer{{}, true}, PeerAnswer{{}, true}});
  for (const Case& c : cases) {
    HttpSettings::Get().idle_seconds = c.idle;
    HttpSettings::Get().deadline_seconds = c.deadline;
    WebSession session(peer.Url("/d/big.bin"));
    auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(session.Put(file), 0);
    double took = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    EXPECT_GE(took, c.seconds - 0.1) << c.failure;
    EXPECT_LT(took, c.seconds + 1) << c.failure;
    EXPECT_EQ(session.failure(), c.failure);
  }
}

// A copy keeps a validator only when it changes with the document: not
// when the document changed within the second before the answer, and a
// weak tag not without a date to judge by.
TEST(WebCacheValidators, OnlyValidatorsThatChangeWithTheDocumentAreKept) {
  const std::string modified = "Mon, 14 Dec 2026 09:12:40 GMT";
  struct Case {
    std::string last_modified, etag, date;
    std::string kept_date, kept_tag;
  };
  const Case cases[] = {
      {modified, "\"a-1\"", "Mon, 14 Dec 2026 10:00:00 GMT", modified, "\"a-1\""},
      {modified, "W/\"a-1\"", "Mon, 14 Dec 2026 09:12:42 GMT", modified, "W/\"a-1\""},
      {modified, "\"a-1\"", "Mon, 14 Dec 2026 09:12:41 GMT", "", ""},
      {modified, "\"a-1\"", "Mon, 14 Dec 2026 09:12:40 GMT", "", ""},
      {modified, "\"a-1\"", "", "", ""},
      {"", "\"a-1\"", "Mon, 14 Dec 2026 09:12:40 GMT", "", "\"a-1\""},
      {"", "W/\"a-1\"", "Mon, 14 Dec 2026 09:12:40 GMT", "", ""},
      {"not a date", "", "Mon, 14 Dec 2026 10:00:00 GMT", "", ""},
  };
  for (const Case& c : cases) {
    std::string last_modified = c.last_modified, etag = c.etag;
    web_CacheValidators(last_modified, etag, c.date);
    EXPECT_EQ(last_modified, c.kept_date) << c.last_modified << " / " << c.etag << " / " << c.date;
    EXPECT_EQ(etag, c.kept_tag) << c.last_modified << " / " << c.etag << " / " << c.date;
  }
}

// A tag goes back as If-None-Match and a "304" keeps the copy; a copy of a
// document changed within the second of the answer is fetched again.
TEST_F(DavPeerTest, TagsRevalidateAndAFreshlyChangedCopyIsFetchedAgain) {
  const std::string tagged = "HTTP/1.1 200 OK\r\nETag: \"v1\"\r\nLast-Modified: Mon, 14 Dec 2026 09:12:40 GMT\r\n"
                             "Date: Mon, 14 Dec 2026 10:00:00 GMT\r\nContent-Length: 2\r\n\r\nv1";
  const std::string fresh = "HTTP/1.1 200 OK\r\nETag: \"v2\"\r\nLast-Modified: Mon, 14 Dec 2026 10:00:00 GMT\r\n"
                            "Date: Mon, 14 Dec 2026 10:00:00 GMT\r\nContent-Length: 2\r\n\r\nv2";
  ScriptedPeer peer({PeerAnswer{{tagged}}, PeerAnswer{{"HTTP/1.1 304 Not Modified\r\n\r\n"}}, PeerAnswer{{fresh}},
                     PeerAnswer{{fresh}}});
  std::string first, second, third, fourth;
  ASSERT_EQ(WebSession(peer.Url("/t.txt")).Get(first), 1);
  ASSERT_EQ(WebSession(peer.Url("/t.txt")).Get(second), 1);
  EXPECT_EQ(second, first);
  ASSERT_EQ(WebSession(peer.Url("/t.txt")).Get(third), 1);
  ASSERT_EQ(WebSession(peer.Url("/t.txt")).Get(fourth), 1);
  EXPECT_EQ(webtest::ReadBytes(fourth), "v2");
  EXPECT_EQ(peer.Request().find("If-"), std::string::npos);
  std::string revalidated = peer.Request();
  EXPECT_NE(revalidated.find("\r\nIf-None-Match: \"v1\"\r\n"), std::string::npos) << revalidated;
  EXPECT_NE(revalidated.find("\r\nIf-Modified-Since: Mon, 14 Dec 2026 09:12:40 GMT\r\n"), std::string::npos);
  EXPECT_EQ(revalidated.find("Content-Length"), std::string::npos) << "a GET announces no body";
  peer.Request();
  std::string again = peer.Request();
  EXPECT_EQ(again.find("If-"), std::string::npos) << again;
}

// The login given for a server and realm is asked once in the run: later
// requests below the folder that asked carry it from the start; requests
// elsewhere on the server wait to be asked.
TEST_F(DavPeerTest, CredentialsAreAskedOncePerRealm) {
  const std::string refused = "HTTP/1.1 401 Unauthorized\r\nWWW-Authenticate: Basic realm=\"area\"\r\n"
                              "Content-Length: 0\r\n\r\n";
  const std::string ok = "HTTP/1.1 200 OK\r\nContent-Length: 0\r\n\r\n";
  std::vector<std::string> prompts;
  Credentials::SetSource(std::make_unique<FixedSource>(&prompts));
  ScriptedPeer peer({PeerAnswer{{refused}}, PeerAnswer{{ok}}, PeerAnswer{{ok}}, PeerAnswer{{ok}}, PeerAnswer{{ok}}});
  for (int i = 0; i < 3; ++i) EXPECT_EQ(WebSession(peer.Url("/auth/x" + std::to_string(i))).Head(), 1);
  EXPECT_EQ(WebSession(peer.Url("/open/y")).Head(), 1);
  EXPECT_EQ(prompts.size(), 1u);
  EXPECT_EQ(peer.Request().find("Authorization"), std::string::npos);
  for (int i = 0; i < 3; ++i) EXPECT_NE(peer.Request().find("\r\nAuthorization: Basic dTpw\r\n"), std::string::npos) << i;
  std::string open = peer.Request();
  EXPECT_EQ(open.rfind("HEAD /open/y ", 0), 0u) << open;
  EXPECT_EQ(open.find("Authorization"), std::string::npos) << open;
}

// Only Basic is answered: a challenge without a Basic offer fails at once,
// naming what the server asked for, without a prompt and without sending
// any credentials; one that offers Basic among others is answered with it.
TEST_F(DavPeerTest, OnlyABasicOfferIsAnswered) {
  struct Case {
    std::string challenges;
    std::string failure;  // "" when the request succeeds
  };
  const Case cases[] = {
      {"WWW-Authenticate: Digest realm=\"d\", nonce=\"a,b\", qop=\"auth\"\r\n",
       "the server asks for Digest authentication, which is not supported"},
      {"WWW-Authenticate: Negotiate\r\nWWW-Authenticate: Digest realm=\"d\", nonce=\"n\"\r\n",
       "the server asks for Negotiate or Digest authentication, which is not supported"},
      {"", "the server asks for credentials (401) and names no authentication scheme"},
      {"WWW-Authenticate: Digest realm=\"d\", nonce=\"n\"\r\nWWW-Authenticate: Basic realm=\"b\"\r\n", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.challenges);
    std::vector<std::string> prompts;
    Credentials::Get().Clear();
    Credentials::SetSource(std::make_unique<FixedSource>(&prompts));
    std::vector<PeerAnswer> answers = {
        PeerAnswer{{"HTTP/1.1 401 Unauthorized\r\n" + c.challenges + "Content-Length: 0\r\n\r\n"}}};
    if (c.failure.empty()) answers.push_back(PeerAnswer{{"HTTP/1.1 200 OK\r\nContent-Length: 0\r\n\r\n"}});
    ScriptedPeer peer(answers);
    WebSession session(peer.Url("/area/doc"));
    EXPECT_EQ(session.Head(), c.failure.empty() ? 1 : 0);
    EXPECT_EQ(session.failure(), c.failure);
    EXPECT_EQ(peer.Request().find("Authorization"), std::string::npos);
    if (c.failure.empty()) {
      EXPECT_EQ(prompts, std::vector<std::string>{"Login for 127.0.0.1:" + std::to_string(peer.port()) + " (b)"});
      EXPECT_NE(peer.Request().find("\r\nAuthorization: Basic dTpw\r\n"), std::string::npos);
    } else {
      EXPECT_TRUE(prompts.empty());
    }
  }
}

// A lock token that could end its header field or its angle brackets is
// refused with the lock, and no later request carries what the server
// wrote into it.
TEST_F(DavPeerTest, ALockTokenThatCannotStandInAHeaderRefusesTheLock) {
  auto granted = [](const std::string& header_token, const std::string& body_token) {
    std::string body = "<?xml version=\"1.0\"?><D:prop xmlns:D=\"DAV:\"><D:lockdiscovery><D:activelock>"
                       "<D:locktoken><D:href>" + body_token + "</D:href></D:locktoken></D:activelock>"
                       "</D:lockdiscovery></D:prop>";
    return webtest::Answer("200 OK", body_token.empty() ? "" : body,
                           header_token.empty() ? "" : "Lock-Token: " + header_token + "\r\n");
  };
  const std::string cases[] = {
      granted("<opaquelocktoken:a\rX-Injected: 1>", ""),
      granted("", "opaquelocktoken:b&#13;&#10;X-Injected: 1"),
      granted("", "opaquelocktoken:c&gt; (&lt;other&gt;"),
      granted("<opaquelocktoken:d\x7f>", ""),
  };
  WebConnectionFactoryScope scope(web_NewSessionConnection);
  for (const std::string& lock : cases) {
    SCOPED_TRACE(lock);
    webtest::MethodPeer peer({{"LOCK", lock},
                              {"GET", webtest::Answer("200 OK", "text")},
                              {"UNLOCK", webtest::Answer("204 No Content", "")}});
    WebSource document(peer.Url("/d/a.txt"), "");
    EXPECT_EQ(document.Lock(), -1);
    EXPECT_EQ(document.lastError().rfind("Lock failed: the server granted a lock token that cannot stand in a header: ", 0),
              0u)
        << document.lastError();
    EXPECT_EQ(document.lock_token(), "");
    std::string path;
    EXPECT_EQ(document.GetPath(path), 0);
    EXPECT_EQ(document.Unlock(), -1) << "no lock is held";
    // Every request the peer saw, none with an If or Lock-Token field.
    std::set<std::string> methods;
    for (std::string line = peer.Request(2000); !line.empty(); line = peer.Request(500)) {
      EXPECT_TRUE(line.ends_with(" | ")) << line;
      methods.insert(line.substr(0, line.find(' ')));
    }
    EXPECT_TRUE(methods.contains("LOCK") && methods.contains("GET"));
  }
}

// Validators and cookies a server wrote with a line end inside never go
// back in a request: the document is fetched whole instead.
TEST_F(DavPeerTest, ValidatorsAndCookiesThatCouldEndAFieldAreNotSentBack) {
  const std::string hostile =
      "HTTP/1.1 200 OK\r\nLast-Modified: Mon, 14 Dec 2026 09:12:40 GMT\rX-Injected: 1\r\n"
      "ETag: \"v1\rX-Injected: 2\"\r\nSet-Cookie: s=1\rX-Injected: 3\r\nDate: Mon, 14 Dec 2026 10:00:00 GMT\r\n"
      "Content-Length: 3\r\n\r\none";
  ScriptedPeer peer({PeerAnswer{{hostile}}, PeerAnswer{{"HTTP/1.1 200 OK\r\nContent-Length: 3\r\n\r\ntwo"}}});
  std::string local;
  ASSERT_EQ(WebSession(peer.Url("/d/v.txt")).Get(local), 1);
  ASSERT_EQ(WebSession(peer.Url("/d/v.txt")).Get(local), 1);
  EXPECT_EQ(webtest::ReadBytes(local), "two");
  peer.Request();
  std::string again = peer.Request();
  EXPECT_EQ(again.find("Injected"), std::string::npos) << again;
}

// hrefs with a raw '?' or '#' name the files "q?x.txt" and "h#1.txt": every
// request for a listed member goes to it, never to "q" or "h".
TEST_F(DavPeerTest, RawQueryAndFragmentCharactersInHrefsStayInTheName) {
  webtest::MethodPeer peer({{"PROPFIND 0", ListingAnswer({"/d/"})},
                            {"PROPFIND 1", ListingAnswer({"/d/", "/d/q?x.txt", "/d/h#1.txt"})},
                            {"GET", webtest::Answer("200 OK", "doc")},
                            {"LOCK", webtest::LockAnswer("opaquelocktoken:q")},
                            {"PUT", webtest::Answer("204 No Content", "")},
                            {"DELETE", webtest::Answer("204 No Content", "")},
                            {"UNLOCK", webtest::Answer("204 No Content", "")}});
  WebConnectionFactoryScope scope(web_NewSessionConnection);
  auto listing = doc_Open(peer.Url("/d/*"));
  ASSERT_TRUE(listing);
  std::string path;
  ASSERT_EQ(listing->source().GetPath(path), 0);
  std::string listed = webtest::ReadBytes(path);
  EXPECT_NE(listed.find("f/d/q%3Fx.txt\r\n"), std::string::npos) << listed;
  EXPECT_NE(listed.find("f/d/h%231.txt\r\n"), std::string::npos) << listed;
  EXPECT_EQ(listed.size(), std::string("f/d/q%3Fx.txt\r\nf/d/h%231.txt\r\n").size()) << listed;
  const std::string names[] = {"/d/q%3Fx.txt", "/d/h%231.txt"};
  for (const std::string& name : names) {
    WebSource document(peer.Url(name), "");
    ASSERT_EQ(document.GetPath(path), 0);
    ASSERT_EQ(document.Lock(), 0) << document.lastError();
    EXPECT_EQ(document.Commit(), 0) << document.lastError();
    EXPECT_EQ(document.Unlock(), 0) << document.lastError();
    EXPECT_EQ(document.DeleteDocument(), 0);
  }
  // Every request after the two listing ones names one of the two files.
  std::set<std::string> methods;
  for (std::string line = peer.Request(2000); !line.empty(); line = peer.Request(1000)) {
    std::string target = line.substr(line.find(' ') + 1);
    target = target.substr(0, target.find(' '));
    if (target == "/d/") continue;
    methods.insert(line.substr(0, line.find(' ')));
    EXPECT_TRUE(target == names[0] || target == names[1]) << line;
  }
  for (const char* method : {"GET", "LOCK", "PUT", "UNLOCK", "DELETE"}) EXPECT_TRUE(methods.contains(method)) << method;
}

// A listing whose PROPFIND fails says so, with the cause, and gives no
// listing: an empty one would pass for an empty collection.
TEST_F(DavPeerTest, AFailedListingFailsWithItsCause) {
  struct Case {
    std::string depth0, depth1, error;
  };
  const std::string collection = webtest::Answer(
      "207 Multi-Status",
      "<?xml version=\"1.0\"?><D:multistatus xmlns:D=\"DAV:\"><D:response><D:href>/d/</D:href><D:propstat><D:prop>"
      "<D:resourcetype><D:collection/></D:resourcetype></D:prop><D:status>HTTP/1.1 200 OK</D:status></D:propstat>"
      "</D:response></D:multistatus>");
  std::string members = "<?xml version=\"1.0\"?>\n<D:multistatus xmlns:D=\"DAV:\">\n";
  for (int i = 0; i < 100; ++i) {
    members += "<D:response><D:href>/d/m" + std::to_string(i) +
               ".txt</D:href><D:propstat><D:prop><D:resourcetype/></D:prop><D:status>HTTP/1.1 200 OK</D:status>"
               "</D:propstat></D:response>\n";
  }
  members += "</D:multistatus>\n";
  std::string misspelt = members;
  misspelt.replace(misspelt.find("</D:href>"), 9, "</D:hre>");
  const Case cases[] = {
      {webtest::Answer("500 Internal Server Error", ""), "", "the server answered 500"},
      {collection, webtest::Answer("500 Internal Server Error", ""), "the server answered 500"},
      {collection, webtest::Answer("207 Multi-Status", ""), "the answer has no body"},
      {collection, webtest::Answer("207 Multi-Status", "<D:multistatus xmlns:D=\"DAV:\"></D:multistatus>"),
       "the answer lists no resource"},
      // Cut, with a misspelt end tag, or sent twice: what the answer holds
      // is not the listing.
      {collection, webtest::Answer("207 Multi-Status", "<D:multistatus"), "the answer is not well-formed XML"},
      {collection, webtest::Answer("207 Multi-Status", members.substr(0, members.size() * 6 / 10)),
       "the answer is not well-formed XML"},
      {collection, webtest::Answer("207 Multi-Status", misspelt), "the answer is not well-formed XML"},
      {collection, webtest::Answer("207 Multi-Status", members + members), "the answer is not well-formed XML"},
  };
  WebConnectionFactoryScope scope(web_NewSessionConnection);
  for (const Case& c : cases) {
    webtest::MethodPeer peer({{"PROPFIND 0", c.depth0}, {"PROPFIND 1", c.depth1}});
    auto listing = doc_Open(peer.Url("/d/*"));
    ASSERT_TRUE(listing);
    std::string path;
    EXPECT_EQ(listing->source().GetPath(path), -1) << c.error;
    EXPECT_EQ(listing->source().lastError(), "Listing failed: " + c.error + " for " + peer.Url("/d/")) << c.error;
  }
}

// An answer whose header leaves its body in doubt is not taken: a coding
// the request never offered (its compressed bytes would pass for the
// document), two lengths that differ, a header past its bounds. Each fails
// with the cause, naming the bound it reached, and leaves no copy.
TEST_F(DavPeerTest, AnAnswerWhoseBodyIsInDoubtIsRefusedWithItsCause) {
  struct Case {
    std::string header;  // Python bytes: the fields of a "200" answer
    std::string failure;  // "" when the answer is taken
  };
  const Case cases[] = {
      {"b'Content-Encoding: gzip\\r\\nContent-Length: 4\\r\\n'",
       "the answer is coded (Content-Encoding: gzip), which the request did not offer to take"},
      {"b'Content-Encoding: identity\\r\\nContent-Encoding: br\\r\\nContent-Length: 4\\r\\n'",
       "the answer is coded (Content-Encoding: identity, br), which the request did not offer to take"},
      {"b'Content-Length: 4\\r\\nContent-Length: 40\\r\\n'",
       "the answer header was refused: two different Content-Length values"},
      {"b'Content-Length: 4\\r\\nX-Long: ' + b'x' * 70000 + b'\\r\\n'",
       "the answer header was refused: a header line longer than 65536 bytes (the header-line bound)"},
      {"b''.join(b'X-Filler-%d: ' % i + b'f' * 60000 + b'\\r\\n' for i in range(20)) + b'Content-Length: 4\\r\\n'",
       "the answer header was refused: a header larger than 1048576 bytes (the header bound)"},
      {"b'Content-Encoding: identity\\r\\nContent-Length: 4\\r\\nContent-Length: 4\\r\\n'", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.failure);
    ScriptedPeer peer({PeerAnswer{{"b'HTTP/1.1 200 OK\\r\\n' + " + c.header + " + b'\\r\\nbody'"}, false, false, true}});
    WebSession session(peer.Url("/d/z.txt"));
    std::string local;
    EXPECT_EQ(session.Get(local), c.failure.empty() ? 1 : 0);
    EXPECT_EQ(session.failure(), c.failure);
    if (c.failure.empty()) {
      EXPECT_EQ(webtest::ReadBytes(local), "body");
    } else {
      EXPECT_EQ(local, "");
      EXPECT_TRUE(CachedFiles().empty());
    }
    std::string request = peer.Request();
    EXPECT_EQ(request.find("Accept-Encoding"), std::string::npos) << request;
  }
}

// A body in chunks is the document only when "chunked" is its one transfer
// coding: chunks around bytes coded otherwise, or a coding the request never
// offered, are refused, where the chunk-size lines or the coded bytes would
// be taken for the document. The list may come in several fields.
TEST_F(DavPeerTest, AnAnswerWithATransferCodingNotOfferedIsRefused) {
  struct Case {
    std::string fields;
    std::string failure;  // "" when the answer is taken
  };
  const Case cases[] = {
      {"Transfer-Encoding: gzip, chunked\r\n",
       "the answer is coded (Transfer-Encoding: gzip, chunked), which the request did not offer to take"},
      {"Transfer-Encoding: gzip\r\nTransfer-Encoding: chunked\r\n",
       "the answer is coded (Transfer-Encoding: gzip, chunked), which the request did not offer to take"},
      {"Transfer-Encoding: chunked, chunked\r\n",
       "the answer is coded (Transfer-Encoding: chunked, chunked), which the request did not offer to take"},
      {"Transfer-Encoding: Chunked\r\n", ""},
      {"Transfer-Encoding: identity\r\nTransfer-Encoding: chunked\r\n", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fields);
    ScriptedPeer peer({PeerAnswer{{"HTTP/1.1 200 OK\r\n" + c.fields + "\r\n4\r\nbody\r\n0\r\n\r\n"}}});
    WebSession session(peer.Url("/d/t.txt"));
    std::string local;
    EXPECT_EQ(session.Get(local), c.failure.empty() ? 1 : 0);
    EXPECT_EQ(session.failure(), c.failure);
    if (c.failure.empty()) {
      EXPECT_EQ(webtest::ReadBytes(local), "body");
    } else {
      EXPECT_EQ(local, "");
      EXPECT_TRUE(CachedFiles().empty());
    }
  }
}

// A lock token longer than any server takes back in a header is refused
// with the lock, naming the bound, not granted to fail every later request.
TEST_F(DavPeerTest, ALockTokenPastItsBoundIsRefusedNamingTheBound) {
  // A token of 100 KB, in the body only (the header's copy would be
  // refused first), then in the header too.
  const std::string token = "b'opaquelocktoken:' + b'k' * 100000";
  const std::string body = "b'<?xml version=\"1.0\"?><D:prop xmlns:D=\"DAV:\"><D:lockdiscovery><D:activelock>"
                           "<D:locktoken><D:href>' + " + token +
                           " + b'</D:href></D:locktoken></D:activelock></D:lockdiscovery></D:prop>'";
  auto answer = [&](const std::string& fields) {
    return "b'HTTP/1.1 200 OK\\r\\nContent-Type: text/xml\\r\\n' + " + fields +
           " + b'Content-Length: %d\\r\\n\\r\\n' % len(" + body + ") + " + body;
  };
  ScriptedPeer peer({PeerAnswer{{answer("b''")}, false, false, true},
                     PeerAnswer{{answer("b'Lock-Token: <' + " + token + " + b'>\\r\\n'")}, false, false, true}});
  std::string granted;
  WebSession session(peer.Url("/d/l.txt"));
  EXPECT_EQ(session.Lock(granted), 0);
  EXPECT_EQ(granted, "");
  EXPECT_EQ(session.failure(), "the server granted a lock token longer than 4096 bytes (the lock-token bound)");
  WebSession header(peer.Url("/d/l.txt"));
  EXPECT_EQ(header.Lock(granted), 0);
  EXPECT_EQ(header.failure(),
            "the answer header was refused: a header line longer than 65536 bytes (the header-line bound)");
}

// Credentials go only with requests below the folder that asked, its path
// read as the server reads it: not with a same-host redirect out of it, not
// with a path that leaves it by dot segments; a redirect inside it keeps
// them.
TEST_F(DavPeerTest, CredentialsStayBelowTheFolderThatAskedRedirectsIncluded) {
  const std::string refused = "HTTP/1.1 401 Unauthorized\r\nWWW-Authenticate: Basic realm=\"area\"\r\n"
                              "Content-Length: 0\r\n\r\n";
  const std::string ok = "HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nok";
  std::vector<std::string> prompts;
  Credentials::SetSource(std::make_unique<FixedSource>(&prompts));
  ScriptedPeer peer({PeerAnswer{{refused}},
                     PeerAnswer{{"HTTP/1.1 302 Found\r\nLocation: /dav/inside.txt\r\nContent-Length: 0\r\n\r\n"}},
                     PeerAnswer{{"HTTP/1.1 302 Found\r\nLocation: /other/out.txt\r\nContent-Length: 0\r\n\r\n"}},
                     PeerAnswer{{ok}}, PeerAnswer{{ok}}, PeerAnswer{{ok}}, PeerAnswer{{ok}}, PeerAnswer{{ok}},
                     PeerAnswer{{ok}}});
  std::string local;
  ASSERT_EQ(WebSession(peer.Url("/dav/a.txt")).Get(local), 1);
  for (const char* path : {"/dav/../other/x.txt", "/dav/%2e%2E/other/y.txt", "/dav/./b.txt",
                           "/dav/sub/..%2F..%2Fother/z.txt", "/dav/sub%2F..%2Fc.txt"})
    EXPECT_EQ(WebSession(peer.Url(path)).Head(), 1) << path;
  EXPECT_EQ(prompts.size(), 1u);
  struct Seen {
    const char* target;
    bool authorized;
  };
  const Seen seen[] = {{"/dav/a.txt", false},         {"/dav/a.txt", true},  {"/dav/inside.txt", true},
                       {"/other/out.txt", false},     {"/dav/../other/x.txt", false},
                       {"/dav/%2e%2E/other/y.txt", false}, {"/dav/./b.txt", true},
                       {"/dav/sub/..%2F..%2Fother/z.txt", false}, {"/dav/sub%2F..%2Fc.txt", true}};
  for (const Seen& s : seen) {
    std::string request = peer.Request();
    EXPECT_NE(request.find(std::string(" ") + s.target + " HTTP/1.1\r\n"), std::string::npos) << s.target << request;
    EXPECT_EQ(request.find("\r\nAuthorization: ") != std::string::npos, s.authorized) << s.target << request;
  }
}

TEST(WebPathBelow, DotSegmentsAreResolvedAsAServerReadsThem) {
  const std::pair<const char*, const char*> paths[] = {
      {"/dav/x", "/dav/x"},           {"/dav/", "/dav/"},          {"/dav/../other/x", "/other/x"},
      {"/dav/%2E%2e/x", "/x"},        {"/dav/./x", "/dav/x"},      {"/../../x", "/x"},
      {"/dav/sub/..", "/dav/"},       {"/dav//x", "/dav/x"},       {"/dav/x?a=/../", "/dav/x"},
      {"/dav/..x/y", "/dav/..x/y"},   {"", "/"},
      // Escaped separators and backslashes separate too, as some servers
      // read them.
      {"/dav/mx/..%2F..%2Fother/x", "/other/x"}, {"/dav/..%2fx", "/x"}, {"/dav/..%5Cx", "/x"},
      {"/dav/..%5c..%5cx", "/x"},     {"/dav/..\\x", "/x"},      {"/dav/a%2Fb", "/dav/a/b"},
      {"/dav/a%2F", "/dav/a/"},       {"/dav/%2F%2F", "/dav/"},
  };
  for (const auto& [path, below] : paths) EXPECT_EQ(web_PathBelow(path), below) << path;
}

// A folder's listing holds its own members only, each once: an href on
// another host or scheme, in another folder, two levels down, the folder's
// parent or itself under a dot segment is left out with a notice.
TEST_F(DavPeerTest, AListingKeepsOnlyTheFoldersOwnMembersEachOnce) {
  const std::vector<std::string> hrefs = {
      "/d/",
      "/d/a.txt",
      "http://127.0.0.1:@PORT/d/sub/",
      "/other/b.txt",
      "/d/../etc/passwd",
      "/d/./c.txt",
      "/d/.",
      "/d/..",
      "/d/%2e%2e",
      "/",
      "http://other.host/d/e.txt",
      "https://127.0.0.1:@PORT/d/f.txt",
      "http://127.0.0.1:1/d/g.txt",
      "/d/sub/deep.txt",
      "/d/a.txt",
      "/d/%61.txt",
      "/d/h.txt",
  };
  webtest::MethodPeer peer({{"PROPFIND 0", ListingAnswer({"/d/"})}, {"PROPFIND 1", ListingAnswer(hrefs)}});
  WebConnectionFactoryScope scope(web_NewSessionConnection);
  auto listing = doc_Open(peer.Url("/d/*"));
  ASSERT_TRUE(listing);
  std::string path;
  ASSERT_EQ(listing->source().GetPath(path), 0) << listing->source().lastError();
  EXPECT_EQ(webtest::ReadBytes(path), "f/d/a.txt\r\nd/d/sub/*\r\nf/d/h.txt\r\n");
}

// A folder named with an empty or a dot segment is listed as the server
// resolves it. A folder the answer does not list is no listing: the page a
// server shows for it (an HTML index) is never fetched in its place. An
// answer with a raw zero byte, which the XML reader would read as a blank,
// fails the listing rather than list another name.
TEST_F(DavPeerTest, AFolderIsListedAsTheServerResolvesItAndNeverFromItsPage) {
  const std::string index = webtest::Answer("200 OK", "<html><body><a href=\"x.txt\">x.txt</a></body></html>",
                                            "Content-Type: text/html\r\n");
  WebConnectionFactoryScope scope(web_NewSessionConnection);
  {
    webtest::MethodPeer peer(
        {{"PROPFIND 0", ListingAnswer({"/d/"})}, {"PROPFIND 1", ListingAnswer({"/d/", "/d/a.txt"})}, {"GET", index}});
    for (const char* folder : {"/d//*", "/x/../d/*", "/d/./*", "/d/sub/%2E%2E/*"}) {
      auto listing = doc_Open(peer.Url(folder));
      ASSERT_TRUE(listing) << folder;
      std::string path;
      ASSERT_EQ(listing->source().GetPath(path), 0) << folder << ": " << listing->source().lastError();
      EXPECT_EQ(webtest::ReadBytes(path), "f/d/a.txt\r\n") << folder;
    }
  }
  {
    // One the server does not list (it answered for another path), and one
    // it has no listing of.
    webtest::MethodPeer peer({{"PROPFIND 0", ListingAnswer({"/e/"})}, {"GET", index}});
    webtest::MethodPeer plain({{"PROPFIND 0", webtest::Answer("405 Method Not Allowed", "")}, {"GET", index}});
    const std::pair<std::string, std::string> cases[] = {
        {peer.Url("/d//*"), "the server's answer does not list the folder"},
        {plain.Url("/d/*"), "the server answered 405"},
        {plain.Url("/d/..*"), "the server answered 405"},
    };
    for (const auto& [url, cause] : cases) {
      const std::string folder = url.substr(0, url.size() - 1);
      doctest::Reports reports;
      auto listing = doc_Open(url);
      ASSERT_TRUE(listing) << url;
      std::string path;
      EXPECT_EQ(listing->source().GetPath(path), -1) << url;
      EXPECT_EQ(listing->source().lastError(), "Listing failed: " + cause + " for " + folder);
      ASSERT_EQ(reports.texts.size(), 1u) << url;
      EXPECT_EQ(reports.texts[0], "Listing of " + folder + " failed: " + cause);
    }
    for (webtest::MethodPeer* seen : {&peer, &plain}) {
      for (std::string request = seen->Request(500); !request.empty(); request = seen->Request(500))
        EXPECT_FALSE(request.starts_with("GET ")) << request;
    }
  }
  {
    webtest::MethodPeer peer({{"PROPFIND 0", ListingAnswer({"/d/"})},
                              {"PROPFIND 1", ListingAnswer({"/d/", std::string("/d/a\0b.txt", 11), "/d/c.txt"})}});
    auto listing = doc_Open(peer.Url("/d/*"));
    ASSERT_TRUE(listing);
    std::string path;
    EXPECT_EQ(listing->source().GetPath(path), -1);
    EXPECT_EQ(listing->source().lastError(),
              "Listing failed: the answer holds a zero byte, which no XML document holds for " + peer.Url("/d/"));
  }
}

// A lock that cannot be given back says why.
TEST_F(DavPeerTest, AFailedUnlockSaysWhy) {
  webtest::MethodPeer peer({{"LOCK", webtest::LockAnswer("opaquelocktoken:u")},
                            {"UNLOCK", webtest::Answer("500 Internal Server Error", "")}});
  WebConnectionFactoryScope scope(web_NewSessionConnection);
  WebSource document(peer.Url("/d/u.txt"), "");
  ASSERT_EQ(document.Lock(), 0) << document.lastError();
  EXPECT_EQ(document.Unlock(), -1);
  EXPECT_EQ(document.lastError(), "Unlock failed: the server answered 500 for " + peer.Url("/d/u.txt"));
}

TEST_F(DavPeerTest, CutBodyLeavesNoCacheFileAndADeletedCopyIsFetchedAgain) {
  const std::string dated =
      "HTTP/1.1 200 OK\r\nLast-Modified: Mon, 14 Dec 2026 09:12:40 GMT\r\nDate: Mon, 14 Dec 2026 10:00:00 GMT\r\n";
  ScriptedPeer peer({PeerAnswer{{dated + "Content-Length: 100\r\n\r\nonly ten b"}},
                     PeerAnswer{{dated + "Content-Length: 4\r\n\r\nwhole"}},
                     PeerAnswer{{dated + "Content-Length: 5\r\n\r\nagain"}}});
  std::string local;
  EXPECT_EQ(WebSession(peer.Url("/doc.xml")).Get(local), 0);
  EXPECT_EQ(local, "");
  EXPECT_TRUE(CachedFiles().empty());
  EXPECT_EQ(webtest::ReadBytes(WebCache::Get().directory() + "index.dat").find("doc.xml"), std::string::npos);

  ASSERT_EQ(WebSession(peer.Url("/doc.xml")).Get(local), 1);
  EXPECT_EQ(webtest::ReadBytes(local), "whol");
  EXPECT_EQ(local.substr(local.size() - 4), ".xml");
  std::filesystem::remove(local);
  ASSERT_EQ(WebSession(peer.Url("/doc.xml")).Get(local), 1);
  EXPECT_EQ(webtest::ReadBytes(local), "again");
  peer.Request();
  peer.Request();
  EXPECT_EQ(peer.Request().find("If-Modified-Since"), std::string::npos) << "the copy is gone";
  EXPECT_EQ(CachedFiles().size(), 1u);
}

TEST_F(DavPeerTest, ASecondAnswerOf200WithTheSameDateStaysListed) {
  const std::string dated =
      "HTTP/1.1 200 OK\r\nLast-Modified: Mon, 14 Dec 2026 09:12:40 GMT\r\nDate: Mon, 14 Dec 2026 10:00:00 GMT\r\n";
  ScriptedPeer peer({PeerAnswer{{dated + "Content-Length: 3\r\n\r\none"}},
                     PeerAnswer{{dated + "Content-Length: 3\r\n\r\ntwo"}},
                     PeerAnswer{{"HTTP/1.1 304 Not Modified\r\n\r\n"}}});
  std::string first, second, third;
  ASSERT_EQ(WebSession(peer.Url("/s.txt")).Get(first), 1);
  ASSERT_EQ(WebSession(peer.Url("/s.txt")).Get(second), 1);
  EXPECT_FALSE(std::filesystem::exists(first)) << "the older copy went";
  // Each fetch appends its line; a later program reads the last one.
  const std::string index = WebCache::Get().directory() + "index.dat";
  std::string lines = webtest::ReadBytes(index);
  EXPECT_EQ(std::count(lines.begin(), lines.end(), '\n'), 2) << lines;
  WebCache::Get().Reset();
  ASSERT_EQ(WebCache::Get().Init(home_.path().string(), 1), 1);
  ASSERT_EQ(WebSession(peer.Url("/s.txt")).Get(third), 1);
  EXPECT_EQ(third, second);
  EXPECT_EQ(webtest::ReadBytes(third), "two");
  peer.Request();
  EXPECT_NE(peer.Request().find("If-Modified-Since: Mon, 14 Dec 2026 09:12:40 GMT"), std::string::npos);
  EXPECT_NE(peer.Request().find("If-Modified-Since: Mon, 14 Dec 2026 09:12:40 GMT"), std::string::npos);
  EXPECT_EQ(CachedFiles().size(), 1u);
}

TEST(WebCacheFiles, AnIndexOfReplacedLinesIsWrittenAnewOnLoad) {
  webtest::TempDir home;
  std::string dir = home.path().string() + "/";
  std::string content;
  for (int i = 0; i < 100; ++i)
    content += "http://h/a.txt\t" + dir + "A" + std::to_string(i) + "\tMon, 14 Dec 2026 09:12:40 GMT\n";
  content += "http://h/gone.txt\t" + dir + "G\tMon, 14 Dec 2026 09:12:40 GMT\nhttp://h/gone.txt\t\t\n";
  webtest::WriteBytes(dir + "index.dat", content);
  WebCache cache;
  ASSERT_EQ(cache.Init(dir, 0), 1);
  EXPECT_EQ(webtest::ReadBytes(dir + "index.dat"), "http://h/a.txt\t" + dir + "A99\tMon, 14 Dec 2026 09:12:40 GMT\n");
  EXPECT_EQ(cache.entries().count("http://h/gone.txt"), 0u) << "a line without a file ends the entry";

  // A listed copy of another length than it was listed with (a crash cut
  // it before it reached the disk) is no copy.
  webtest::WriteBytes(dir + "C", "cut");
  webtest::WriteBytes(dir + "W", "whole");
  webtest::WriteBytes(dir + "index.dat", "http://h/c.txt\t" + dir + "C\tMon, 14 Dec 2026 09:12:40 GMT\t10\n"
                                         "http://h/w.txt\t" + dir + "W\tMon, 14 Dec 2026 09:12:40 GMT\t5\n");
  WebCache sized;
  ASSERT_EQ(sized.Init(dir, 0), 1);
  std::string date, local;
  EXPECT_EQ(sized.Lookup("http://h/c.txt", date, local), 0);
  EXPECT_EQ(sized.Lookup("http://h/w.txt", date, local), 1);
}

TEST_F(DavPeerTest, WithoutACacheDocumentsGoToTemporaryFiles) {
  WebCache::Get().Reset();
  webtest::TempDir temp;
  const std::string dated =
      "HTTP/1.1 200 OK\r\nLast-Modified: Mon, 14 Dec 2026 09:12:40 GMT\r\nDate: Mon, 14 Dec 2026 10:00:00 GMT\r\n";
  ScriptedPeer peer({PeerAnswer{{dated + "Content-Length: 3\r\n\r\none"}},
                     PeerAnswer{{dated + "Content-Length: 3\r\n\r\ntwo"}}});
  std::string first, second;
  ASSERT_EQ(WebSession(peer.Url("/m.txt")).Get(first), 1);
  ASSERT_EQ(WebSession(peer.Url("/m.txt")).Get(second), 1);
  EXPECT_EQ(peer.Request().find("If-Modified-Since"), std::string::npos);
  EXPECT_EQ(peer.Request().find("If-Modified-Since"), std::string::npos);
  EXPECT_EQ(std::filesystem::path(second).parent_path(), temp.path());
  EXPECT_EQ(webtest::ReadBytes(second), "two");
  EXPECT_FALSE(std::filesystem::exists(first)) << "the earlier copy went with its entry";
  EXPECT_EQ(temp.Entries().size(), 1u);
}

// The partial copies of a program killed in the middle of a download go at
// the next start; those of running programs, the copies, and files only
// named like a partial copy (a user's, one an earlier build left) stay.
TEST(WebCacheFiles, PartialCopiesOfKilledProgramsGoAtTheNextStart) {
  webtest::TempDir home;
  std::string dir = home.path().string() + "/";
  // A program killed while it wrote two copies: no destructor runs.
  pid_t child = ::fork();
  if (child == 0) {
    FileReplacement first;
    FileReplacement second;
    const bool made = first.Open(dir + "6B2000000AB001.txt") == 0 && second.Open(dir + "6B2000000AB002") == 0;
    ::_exit(made ? 0 : 1);
  }
  ASSERT_GT(child, 0);
  int status = -1;
  ::waitpid(child, &status, 0);
  ASSERT_EQ(status, 0);
  const std::string dead = std::to_string(child);
  std::vector<std::string> partial;
  for (const auto& entry : std::filesystem::directory_iterator(dir)) partial.push_back(entry.path().string());
  ASSERT_EQ(partial.size(), 2u);
  const std::vector<std::pair<std::string, bool>> files = {
      {"6B2000000AB003.txt_1.4", true},           {"6B2000000AB004.my_ext", true},
      {"6B2000000AB005.txt", true},                {"notes_" + dead + ".1", true},
      {"6B2000000AB006.txt_" + dead + ".3", true}, {"6B2000000AB007_" + dead + ".7", true},
  };
  for (const auto& [name, kept] : files) webtest::WriteBytes(dir + name, "part");
  WebCache cache;
  ASSERT_EQ(cache.Init(dir, 0), 1);
  for (const std::string& path : partial) {
    if (std::filesystem::exists(path) && ::setxattr(path.c_str(), "user.probe", "1", 1, 0) != 0)
      GTEST_SKIP() << "no user attributes: a partial copy bears no mark";
    EXPECT_FALSE(std::filesystem::exists(path)) << path;
  }
  for (const auto& [name, kept] : files) EXPECT_EQ(std::filesystem::exists(dir + name), kept) << name;
}

TEST(WebCacheFiles, NamesIndexAndDroppedLines) {
  webtest::TempDir home;
  WebCache cache;
  std::string dir = home.path().string() + "/deep/er/";
  webtest::WriteBytes(home.path().string() + "/index.dat", "");
  std::filesystem::create_directories(dir);
  std::string kept = dir + "KEPT.txt";
  webtest::WriteBytes(kept, "kept");
  webtest::WriteBytes(dir + "index.dat", "http://h/good.txt\t" + kept + "\tMon, 14 Dec 2026 09:12:40 GMT\n"
                                         "http://h/bad.txt\t" + dir + "BAD.txt\tnot a date\n\n");
  ASSERT_EQ(cache.Init(dir, 0), 1);
  std::string date, local;
  EXPECT_EQ(cache.Lookup("http://h/good.txt", date, local), 1);
  EXPECT_EQ(date, "Mon, 14 Dec 2026 09:12:40 GMT");
  EXPECT_EQ(local, kept);
  EXPECT_EQ(cache.Lookup("http://h/bad.txt", date, local), 0);

  std::string a = cache.NewName("http://h/a/doc.xml");
  std::string b = cache.NewName("http://h/a/doc.xml");
  EXPECT_NE(a, b) << "same second, the counter differs";
  EXPECT_EQ(a.substr(a.size() - 4), ".xml");
  EXPECT_EQ(a.rfind(dir, 0), 0u);
  for (const char* url : {"http://h/a.b/c", "http://h/x.", "http://h/x.a/..%2Fevil", "http://h/x.a b"}) {
    std::string name = cache.NewName(url).substr(dir.size());
    EXPECT_EQ(name.find_first_of("/. "), std::string::npos) << url << " gave " << name;
  }

  cache.Add("http://h/new.txt", "Tue, 15 Dec 2026 10:00:00 GMT", local, true);
  std::string index = webtest::ReadBytes(dir + "index.dat");
  EXPECT_EQ(index, "http://h/good.txt\t" + kept + "\tMon, 14 Dec 2026 09:12:40 GMT\n"
                   "http://h/new.txt\t" + local + "\tTue, 15 Dec 2026 10:00:00 GMT\n");
  EXPECT_EQ(cache.Remove("http://h/good.txt"), 1);
  EXPECT_FALSE(std::filesystem::exists(kept));

  WebCache nested;
  ASSERT_EQ(nested.Init(home.path().string(), 1), 1);
  EXPECT_EQ(nested.directory(), home.path().string() + "/cache/");

  // Both stores from one directory: cookies in it, the cache below it.
  EXPECT_EQ(web_InitStores(home.path().string() + "/stores/", 1), 0);
  EXPECT_EQ(CookieStore::Get().directory(), home.path().string() + "/stores/");
  EXPECT_EQ(WebCache::Get().directory(), home.path().string() + "/stores/cache/");
  EXPECT_TRUE(std::filesystem::is_directory(home.path() / "stores/cache"));
  CookieStore::Get().Reset();
  WebCache::Get().Reset();
}

}  // namespace
