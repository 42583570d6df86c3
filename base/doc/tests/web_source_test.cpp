// The web document source over a scripted connection installed through the
// factory, and over the default connection, which fails everything.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "base/doc/doc_handle.h"
#include "base/doc/tests/doc_test_util.h"
#include "base/doc/web_connection.h"
#include "base/doc/web_source.h"
#include "base/sys/sys_path.h"

namespace {

using doctest::Reports;

// What the scripted server answers, and the requests it saw as
// "REQUEST url [token]".
struct ScriptedServer {
  std::map<std::string, std::string> display_names;
  // What the display name's answer says of the resource (-1: nothing).
  std::map<std::string, int> collections;
  std::map<std::string, ResourceList> depth0, depth1;
  std::string get_path = "/tmp/local-copy";
  int answer = 1;  // of GET, PUT, HEAD, UNLOCK, CHECKOUT, DELETE, LOCK
  int lock_status = WEBLOCK_NOT_LOCKED;
  std::string new_token = "opaquelocktoken:1";
  std::string lock_refusal = "423";  // the status of a refused LOCK
  long long granted = -1;            // the timeout a LOCK is granted
  int refresh = 1;                   // the answer of a lock refresh
  std::vector<std::string> log;
};

class ScriptedConnection final : public DavConnection {
 public:
  ScriptedConnection(ScriptedServer& server, std::string_view url) : server_(server), url_(url) {}
  int Get(std::string& local_path) override {
    Log("GET");
    if (server_.answer) local_path = server_.get_path;
    return server_.answer;
  }
  int Put(const std::string& local_path) override {
    Log("PUT " + local_path);
    return server_.answer;
  }
  int Head() override { return Log("HEAD"), server_.answer; }
  int GetDisplayName(std::string& name) override {
    Log("PROPFIND-displayname");
    auto found = server_.display_names.find(url_);
    name = found == server_.display_names.end() ? "" : found->second;
    auto kind = server_.collections.find(url_);
    collection = kind == server_.collections.end() ? -1 : kind->second;
    return name.empty() ? 0 : 1;
  }
  int PropFind(int depth, ResourceList& list) override {
    Log("PROPFIND-" + std::to_string(depth));
    auto& table = depth == 0 ? server_.depth0 : server_.depth1;
    auto found = table.find(url_);
    if (found == table.end()) return 0;
    list = found->second;
    return 1;
  }
  int Lock(std::string& token) override {
    Log("LOCK");
    if (server_.answer) token = server_.new_token;
    status = server_.answer ? "200" : server_.lock_refusal;
    lock_seconds = server_.granted;
    return server_.answer;
  }
  int RefreshLock() override {
    Log("REFRESH");
    status = server_.refresh ? "200" : "412";
    lock_seconds = server_.granted;
    return server_.refresh;
  }
  int Unlock() override { return Log("UNLOCK"), server_.answer; }
  int GetLockStatus() override { return Log("PROPFIND-lockdiscovery"), server_.lock_status; }
  int CheckOut() override { return Log("CHECKOUT"), server_.answer; }
  int Delete() override {
    Log("DELETE");
    status = server_.answer ? "204" : "403";
    return server_.answer;
  }

 private:
  void Log(const std::string& request) {
    server_.log.push_back(request + " " + url_ + (lock_token.empty() ? "" : " " + lock_token));
  }
  ScriptedServer& server_;
  std::string url_;
};

class WebSourceTest : public doctest::CollectorFixture {
 protected:
  WebConnectionFactoryScope scripted_{[this](std::string_view url) -> std::unique_ptr<DavConnection> {
    return std::make_unique<ScriptedConnection>(server_, url);
  }};
  ScriptedServer server_;
};

int Count(const std::vector<std::string>& log, const std::string& prefix) {
  int n = 0;
  for (const std::string& line : log) n += line.starts_with(prefix) ? 1 : 0;
  return n;
}

TEST(WebSourceDefault, EveryOperationFailsWithoutAConnection) {
  Reports reports;
  auto handle = doc_Open("http://127.0.0.1:9/d/a.txt");
  ASSERT_TRUE(handle);
  DocSource& source = handle->source();
  std::string text;
  EXPECT_EQ(source.GetPath(text), -1);
  EXPECT_EQ(source.GetUrl(text), 0);
  EXPECT_EQ(text, "http://127.0.0.1:9/d/a.txt");
  EXPECT_EQ(source.State() & 0xf0u, 0u);
  EXPECT_EQ(source.Exists(), 0);
  EXPECT_EQ(source.Lock(), -1);
  EXPECT_EQ(source.lastError(), "Lock failed: no answer from http://127.0.0.1:9/d/a.txt");
  EXPECT_EQ(source.CheckOut(""), nullptr);
  EXPECT_EQ(source.lastError(), "Checkout failed!");
  EXPECT_EQ(source.Commit(), -1);
  EXPECT_EQ(source.CreateDocument(), -1);
  EXPECT_EQ(source.Delete(), -1);
  EXPECT_TRUE(reports.texts.empty());
}

// A URL typed outside ASCII goes out as UTF-8 escapes of what was typed:
// a Latin-1 character, a character outside Latin-1 (whose escape bytes
// hold a '?' or a '/'), a byte that came as no UTF-8 as itself; half of a
// surrogate pair alone is refused naming it.
// Restores the locale's choice of name encoding at the end of a test.
class NamesUtf8Scope {
 public:
  explicit NamesUtf8Scope(bool utf8) : previous_(sys_SetNamesUtf8(utf8)) {}
  ~NamesUtf8Scope() { sys_SetNamesUtf8(previous_); }

 private:
  bool previous_;
};

TEST(WebNames, TypedUrlsGoOutAsUtf8Escapes) {
  NamesUtf8Scope utf8(true);
  // A '?' or '#' of the path is a character of a name: the level "p?x"
  // is not the document "p".
  const std::pair<std::string, std::string> typed[] = {
      {"http://h/d/\xE9.txt", "http://h/d/%C3%A9.txt"},
      {sys_FromUtf8Name("http://h/\xD0\xBF\xD1\x80\xD0\xBE/\xD0\xAF"), "http://h/%D0%BF%D1%80%D0%BE/%D0%AF"},
      {sys_FromUtf8Name("http://h/\xC4\x80.txt?q=\xE5\xB1\xB1"), "http://h/%C4%80.txt%3Fq=%E5%B1%B1"},
      {sys_FromUtf8Name("http://h/raw\xE9"), "http://h/raw%E9"},
      {"http://h/a b%20c", "http://h/a b%20c"},
      {"http://h:8/dav/p?x/pcmount.cfg", "http://h:8/dav/p%3Fx/pcmount.cfg"},
      {"http://h/dav/h#y/pcmount.cfg", "http://h/dav/h%23y/pcmount.cfg"},
      {"http://h/q%3Fx", "http://h/q%3Fx"},
  };
  for (const auto& [text, url] : typed) {
    std::string out;
    EXPECT_EQ(web_UrlOfTyped(text, out), 1) << url;
    EXPECT_EQ(out, url);
  }
  // Under a locale whose names are not UTF-8 the bytes typed are the name:
  // typed UTF-8 goes out once encoded, a Latin-1 byte as itself; a
  // character that came in as an escape still goes as its UTF-8.
  {
    NamesUtf8Scope bytes(false);
    const std::pair<std::string, std::string> raw[] = {
        {"http://h/up/\xC3\xA9.txt", "http://h/up/%C3%A9.txt"},
        {"http://h/up/\xE9.txt", "http://h/up/%E9.txt"},
        {"http://h/\xE5\xB1\xB1/p?x/", "http://h/%E5%B1%B1/p%3Fx/"},
        {sys_FromUtf8Name("http://h/\xE5\xB1\xB1"), "http://h/%E5%B1%B1"},
        {sys_FromNative("http://h/a\x1B" "b"), "http://h/a%1Bb"},
    };
    for (const auto& [text, url] : raw) {
      std::string out;
      EXPECT_EQ(web_UrlOfTyped(text, out), 1) << url;
      EXPECT_EQ(out, url);
    }
  }
  Reports reports;
  std::string out;
  EXPECT_EQ(web_UrlOfTyped(std::string("http://h/\x1B\xD8\x3D", 12), out), 0);
  ASSERT_EQ(reports.texts.size(), 1u);
  EXPECT_NE(reports.texts[0].find("the character U+D83D cannot be sent"), std::string::npos) << reports.texts[0];
}

// Names travel in their wire form; two spellings name the same resource
// when their escapes stand for the same characters, but an escaped '?',
// '#', '%' or '/' is never its raw character.
TEST(WebNames, WireFormsAndTheResourcesTheyName) {
  const std::pair<const char*, const char*> wire[] = {
      {"/d/q%3Fx.txt", "/d/q%3Fx.txt"}, {"/d/100%.txt", "/d/100%25.txt"}, {"/d/a b.txt", "/d/a%20b.txt"},
      {"/d/\xE4.txt", "/d/%E4.txt"},    {"/d/%zz", "/d/%25zz"},          {"/d/50%", "/d/50%25"},
  };
  for (const auto& [text, form] : wire) {
    EXPECT_EQ(web_WireForm(text), form) << text;
    EXPECT_EQ(web_WireForm(form), form) << "a wire form stays as it is: " << form;
  }
  const struct {
    const char* href;
    const char* url;
    int same;
  } pairs[] = {
      {"/d/a%20b.txt", "http://h/d/a b.txt", 1},      {"/d/%41.txt", "http://h/d/A.txt", 1},
      {"/d/q%3fx.txt", "http://h/d/q%3Fx.txt", 1},    {"/d/q%3Fx.txt", "http://h/d/q?x.txt", 0},
      {"/d/a%2Fb", "http://h/d/a/b", 0},              {"/d/100%25.txt", "http://h/d/100%.txt", 1},
      {"http://H:80/d/", "http://h/d", 1},            {"/d/%C3%A4", "http://h/d/%c3%a4", 1},
  };
  for (const auto& pair : pairs) EXPECT_EQ(web_SameResource(pair.href, pair.url), pair.same) << pair.href << " " << pair.url;
  EXPECT_EQ(web_ServerPath("http://h:8/d/q%3Fx.txt"), "/d/q%3Fx.txt");
  EXPECT_EQ(web_ServerPath("http://h"), "/");
}

TEST_F(WebSourceTest, CanonicalNameComesFromTheServerPathOnly) {
  struct Case {
    std::string name, display, url;
  };
  const Case cases[] = {
      {"http://h:8080/d/a.txt", "/d/a.txt", "http://h:8080/d/a.txt"},
      {"http://h:80/d/a.txt", "/d/A.txt", "http://h/d/A.txt"},
      {"http://h/d/*", "/d/", "http://h/d/"},
      {"http://h/d/a.txt", "", "http://h/d/a.txt"},
      {"http://h/d/a.txt", "@evil/x", "http://h/d/a.txt"},
      {"http://h/d/a.txt", "evil.host/x", "http://h/d/a.txt"},
      {"http://h/d/a.txt", "/x\r\nHost: evil", "http://h/d/a.txt"},
  };
  for (const Case& c : cases) {
    server_.display_names.clear();
    std::string asked = c.name.ends_with('*') ? c.name.substr(0, c.name.size() - 1) : c.name;
    server_.display_names[asked] = c.display;
    WebSource source(c.name, "");
    std::string url;
    EXPECT_EQ(source.GetUrl(url), 0);
    EXPECT_EQ(url, c.url) << c.name << " / " << c.display;
  }
  // The requests after the URL go to the URL as it was.
  server_.log.clear();
  WebSource source("http://h/d/a.txt", "");
  ASSERT_EQ(source.Lock(), 0);
  EXPECT_EQ(server_.log.back(), "LOCK http://h/d/a.txt");
}

TEST_F(WebSourceTest, CollectionListsItsMembersWithoutItself) {
  server_.depth0["http://h/d/"].records = {{"/d/", "/d/", 0, 1, ""}};
  server_.depth1["http://h/d/"].records = {
      {"http://h:80/d", "/d", 0, 1, ""},  // the collection itself, in another spelling
      {"/d/sub/", "/d/sub/", 0, 1, ""},
      {"/d/a.txt", "/d/a.txt", 0, 0, ""},
      {"/d/q%3Fx.txt", "q?x.txt", 0, 0, ""},  // listed by its address, not the name it shows
      {"/d/bad\r\nf/etc/passwd", "/d/bad", 0, 0, ""},
      {"/d/odd", "/d/odd", -1, -1, ""},  // the server did not say: a collection
  };
  Reports reports;
  auto handle = doc_Open("http://h/d/*");
  ASSERT_TRUE(handle);
  std::string path;
  ASSERT_EQ(handle->source().GetPath(path), 0);
  EXPECT_EQ(doctest::ReadBytes(path), "d/d/sub/*\r\nf/d/a.txt\r\nf/d/q%3Fx.txt\r\nd/d/odd/*\r\n");
  EXPECT_EQ(handle->source().flags() & 0x1c0u, 0x1c0u);
  ASSERT_EQ(reports.texts.size(), 1u);
  EXPECT_EQ(reports.levels[0], MSG_WARNING);
  EXPECT_EQ(reports.texts[0], "Warning: name left out of the listing of http://h/d/: /d/bad??f/etc/passwd");
  EXPECT_EQ(Count(server_.log, "GET"), 0);

  // A '*' name that is not a collection is fetched as a document.
  server_.depth0["http://h/f.txt"].records = {{"/f.txt", "/f.txt", 0, 0, ""}};
  WebSource plain("http://h/f.txt*", "");
  ASSERT_EQ(plain.GetPath(path), 0);
  EXPECT_EQ(path, server_.get_path);
  EXPECT_EQ(server_.log.back(), "GET http://h/f.txt");
}

// A member whose name a server would split at an escaped '/' or resolve
// as a dot segment names another resource than the member, and no file
// holds a zero byte: each is left out, with a warning. A '\\' is a
// character of a file's name ("a\\b" is served as "a%5Cb"): listed.
TEST_F(WebSourceTest, AListingLeavesOutNamesAServerWouldSplitOrResolve) {
  server_.depth0["http://h/d/"].records = {{"/d/", "/d/", 0, 1, ""}};
  const struct {
    const char* href;
    const char* cause;
  } dropped[] = {
      {"/d/..%2F", "an escaped separator (%2F)"},      {"/d/%2E%2E%2F", "an escaped separator (%2F)"},
      {"/d/a%2fb", "an escaped separator (%2F)"},      {"/d/x%00y", "an escaped zero byte (%00)"},
      {"/d/%2E%2E/", "a dot segment (%2E%2E)"},
      {"/d/%2e", "a dot segment (%2e)"},
  };
  ResourceList& members = server_.depth1["http://h/d/"];
  members.records = {{"/d/", "/d/", 0, 1, ""}, {"/d/a.txt", "/d/a.txt", 0, 0, ""}};
  for (const auto& d : dropped) members.records.push_back({d.href, d.href, 0, 0, ""});
  members.records.push_back({"/d/b%2Ex", "/d/b.x", 0, 0, ""});
  members.records.push_back({"/d/a%5Cb", "/d/a\\b", 0, 0, ""});
  Reports reports;
  auto handle = doc_Open("http://h/d/*");
  ASSERT_TRUE(handle);
  std::string path;
  ASSERT_EQ(handle->source().GetPath(path), 0);
  EXPECT_EQ(doctest::ReadBytes(path), "f/d/a.txt\r\nf/d/b%2Ex\r\nf/d/a%5Cb\r\n");
  ASSERT_EQ(reports.texts.size(), std::size(dropped));
  for (size_t i = 0; i < std::size(dropped); ++i) {
    EXPECT_EQ(reports.levels[i], MSG_WARNING);
    EXPECT_EQ(reports.texts[i], std::string("Warning: name left out of the listing of http://h/d/, it holds ") +
                                    dropped[i].cause + ": " + dropped[i].href);
  }
}

// No write goes to a path a server may take for another resource's: one
// with an escaped separator or a dot segment is refused before any request
// of the write, and the message names the cause.
TEST_F(WebSourceTest, WritesToAPathAServerMayResolveElsewhereAreRefused) {
  const struct {
    const char* url;
    const char* cause;
  } refused[] = {
      {"http://h/dav/lv/..%2F..%2Fdav/up/pcmount.cfg", "an escaped separator (%2F)"},
      {"http://h/dav/lv/%2e%2E/up/pcmount.cfg", "a dot segment (%2e%2E)"},
      {"http://h/dav/lv/a%5Cb/pcmount.cfg", "an escaped separator (%5C)"},
      {"http://h/dav/lv/a\\b/pcmount.cfg", "a '\\'"},
  };
  for (const auto& r : refused) {
    SCOPED_TRACE(r.url);
    server_.log.clear();
    WebSource source(r.url, "");
    const std::string tail = std::string(" refused: the path holds ") + r.cause +
                             ", which a server may take for another resource's path: " + r.url;
    EXPECT_EQ(source.Lock(), -1);
    EXPECT_EQ(source.lastError(), "Lock" + tail);
    EXPECT_EQ(source.CreateDocument(), -1);
    EXPECT_EQ(source.DeleteDocument(), -1);
    EXPECT_EQ(source.lastError(), "Delete" + tail);
    EXPECT_EQ(source.CheckOut(""), nullptr);
    EXPECT_EQ(source.CommitDocument(), -1);
    EXPECT_EQ(source.lastError(), "Store" + tail);
    // At most the server's name for the URL was asked.
    for (const std::string& request : server_.log) EXPECT_TRUE(request.starts_with("PROPFIND-displayname")) << request;
  }
  // Escapes that only spell characters of a name are written to.
  WebSource plain("http://h/dav/p%3Fx/a%20b%2E.cfg", "");
  EXPECT_EQ(plain.Lock(), 0);
  EXPECT_EQ(server_.log.back(), "LOCK http://h/dav/p%3Fx/a%20b%2E.cfg");
}

// A source built from a URL sends it as the programs send a typed one: a
// '?' or '#' of the path as its escape, a character outside ASCII as the
// escapes of its UTF-8 bytes, and the path's raw dot segments resolved as
// a client resolves them, so that a write goes to the resource the server
// would take the path for, checked as that one.
TEST_F(WebSourceTest, ASourceSendsItsUrlAsTheProgramsDo) {
  const struct {
    const char* name;
    const char* sent;
  } cases[] = {
      {"http://h/d/q?x.txt", "http://h/d/q%3Fx.txt"},
      {"http://h/d/h#1.txt", "http://h/d/h%231.txt"},
      {"http://h/d/\xE9.txt", "http://h/d/%C3%A9.txt"},
      {"http://h/dav/lv/../up/pcmount.cfg", "http://h/dav/up/pcmount.cfg"},
      {"http://h/dav/t2/./up/pcmount.cfg", "http://h/dav/t2/up/pcmount.cfg"},
  };
  const bool utf8 = sys_SetNamesUtf8(true);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    WebSource source(c.name, "");
    EXPECT_EQ(source.Lock(), 0) << source.lastError();
    EXPECT_EQ(server_.log.back(), std::string("LOCK ") + c.sent);
    std::string path;
    source.GetPath(path);
    EXPECT_EQ(server_.log.back(), std::string("GET ") + c.sent + " opaquelocktoken:1");
  }
  sys_SetNamesUtf8(utf8);
}

// A folder where a document is asked is no document: its URL in a folder's
// form, or one the server says is a collection, fails without a GET.
TEST_F(WebSourceTest, AFolderIsNoDocument) {
  server_.display_names["http://h/d/up"] = "/d/up";
  server_.collections["http://h/d/up"] = 1;
  server_.display_names["http://h/d/f"] = "/d/f";
  server_.collections["http://h/d/f"] = 0;
  for (const char* name : {"http://h/d/up/", "http://h/d/up"}) {
    SCOPED_TRACE(name);
    server_.log.clear();
    Reports reports;
    WebSource source(name, "");
    std::string url;
    source.GetUrl(url);
    std::string path;
    EXPECT_EQ(source.GetPath(path), -1);
    EXPECT_EQ(source.fetch_failure(), "the name is a folder, not a document");
    EXPECT_EQ(Count(server_.log, "GET"), 0);
    ASSERT_EQ(reports.texts.size(), 1u);
    EXPECT_EQ(reports.texts[0], "Open file: " + url + ": the name is a folder, not a document");
  }
  WebSource file("http://h/d/f", "");
  std::string url;
  file.GetUrl(url);
  std::string path;
  EXPECT_EQ(file.GetPath(path), 0);
  EXPECT_EQ(server_.log.back(), "GET http://h/d/f");
}

// Within a run scope a document opened again, by its name or by the
// address the server gave it, is asked for nothing; a lock forgets what was
// kept, so the read under it is fresh. Without a scope every open asks.
TEST_F(WebSourceTest, ARunAsksForEachDocumentOnce) {
  server_.display_names["http://h/d/a%2etxt"] = "/d/a.txt";
  server_.display_names["http://h/d/a.txt"] = "/d/a.txt";
  // A kept copy serves only while it is there.
  doctest::TempDir dir;
  server_.get_path = (dir.path() / "copy").string();
  doctest::WriteBytes(server_.get_path, "copy\n");
  auto open = [](const std::string& name) {
    WebSource source(name, "");
    std::string url;
    std::string path;
    source.GetUrl(url);
    EXPECT_EQ(source.GetPath(path), 0);
    EXPECT_EQ(url, "http://h/d/a.txt");
    return path;
  };
  {
    WebRunScope once;
    EXPECT_EQ(open("http://h/d/a%2etxt"), server_.get_path);
    EXPECT_EQ(open("http://h/d/a.txt"), server_.get_path);
    EXPECT_EQ(open("http://h/d/a%2etxt"), server_.get_path);
    EXPECT_EQ(server_.log, (std::vector<std::string>{"PROPFIND-displayname http://h/d/a%2etxt", "GET http://h/d/a.txt"}));
    server_.log.clear();
    WebSource locked("http://h/d/a.txt", "");
    ASSERT_EQ(locked.Lock(), 0);
    std::string path;
    EXPECT_EQ(locked.GetPath(path), 0);
    EXPECT_EQ(Count(server_.log, "GET"), 1);
  }
  server_.log.clear();
  open("http://h/d/a.txt");
  open("http://h/d/a.txt");
  EXPECT_EQ(Count(server_.log, "GET"), 2);
  EXPECT_EQ(Count(server_.log, "PROPFIND-displayname"), 2);
}

TEST_F(WebSourceTest, LockTokenIsHeldUntilAnUnlockSucceeds) {
  WebSource source("http://h/d/a.txt", "");
  ASSERT_EQ(source.Lock(), 0);
  ASSERT_EQ(source.Lock(), 0);
  EXPECT_EQ(Count(server_.log, "LOCK"), 1) << "two Locks send one LOCK";
  std::string stamp;
  source.GetLockStamp(stamp);
  EXPECT_EQ(stamp, "opaquelocktoken:1");
  EXPECT_EQ(source.Commit(), 0);
  EXPECT_EQ(server_.log.back(), "PUT  http://h/d/a.txt opaquelocktoken:1") << "no local copy yet: empty path";
  EXPECT_EQ(server_.log[server_.log.size() - 2], "REFRESH http://h/d/a.txt opaquelocktoken:1")
      << "the lock is renewed before the commit";

  server_.answer = 0;
  EXPECT_EQ(source.Unlock(), -1);
  EXPECT_EQ(source.lock_token(), "opaquelocktoken:1");
  server_.answer = 1;
  EXPECT_EQ(source.Unlock(), 0);
  EXPECT_EQ(server_.log.back(), "UNLOCK http://h/d/a.txt opaquelocktoken:1");
  EXPECT_EQ(source.lock_token(), "");

  server_.answer = 0;
  WebSource refused("http://h/d/b.txt", "");
  EXPECT_EQ(refused.Lock(), -1);
  EXPECT_EQ(refused.lastError(), "File is locked by others!");
  EXPECT_EQ(refused.flags() & DOCSRC_LOCKED, 0u);
  EXPECT_EQ(refused.lock_token(), "");

  server_.answer = 1;
  WebSource relocked("http://h/d/c.txt", "");
  std::string old_token = "opaquelocktoken:0";
  EXPECT_EQ(relocked.RelockWithStamp(0, old_token), 0);
  EXPECT_EQ(relocked.lock_token(), "");
  EXPECT_EQ(relocked.RelockWithStamp(1, old_token), 0);
  EXPECT_EQ(server_.log.back(), "LOCK http://h/d/c.txt opaquelocktoken:0");
  EXPECT_EQ(relocked.lock_token(), "opaquelocktoken:1");
}

// A lock whose timeout ran out, or that the server no longer holds, fails
// the commit before anything is written; a refused lock says what the
// server answered.
TEST_F(WebSourceTest, ALapsedOrLostLockFailsTheCommitAndARefusalNamesItsStatus) {
  struct Case {
    const char* what;
    long long granted;
    int refresh;
    const char* error;  // "" for a commit that goes through
  };
  const Case cases[] = {
      {"a timeout not yet over", 3600, 1, ""},
      {"no timeout", -1, 1, ""},
      {"a timeout past the clock's range", 9999999999LL, 1, ""},
      {"the largest timeout there is", 0x7FFFFFFFFFFFFFFFLL, 1, ""},
      {"a timeout over", 0, 1, "Lock lapsed: its timeout ran out before the commit of http://h/d/a.txt"},
      {"a lock the server forgot", 3600, 0,
       "Lock lost: the server answered 412 when it was renewed for the commit of http://h/d/a.txt"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    server_.log.clear();
    server_.granted = c.granted;
    server_.refresh = c.refresh;
    WebSource source("http://h/d/a.txt", "");
    ASSERT_EQ(source.Lock(), 0);
    EXPECT_EQ(source.Commit(), *c.error ? -1 : 0);
    EXPECT_EQ(source.lastError(), c.error);
    EXPECT_EQ(Count(server_.log, "PUT"), *c.error ? 0 : 1);
  }

  server_.answer = 0;
  const std::pair<const char*, const char*> refusals[] = {
      {"423", "File is locked by others!"},
      {"422", "Lock failed: the server answered 422 for http://h/d/b.txt"},
      {"", "Lock failed: no answer from http://h/d/b.txt"},
  };
  for (const auto& [status, error] : refusals) {
    server_.lock_refusal = status;
    WebSource refused("http://h/d/b.txt", "");
    EXPECT_EQ(refused.Lock(), -1);
    EXPECT_EQ(refused.lastError(), error);
  }
}

TEST_F(WebSourceTest, LockStatusAddsItsStateFlag) {
  const std::pair<int, std::uint32_t> cases[] = {{WEBLOCK_FAILED, 0},          {WEBLOCK_NOT_LOCKED, 0},
                                                 {WEBLOCK_MINE, DOCSRC_LOCKED}, {WEBLOCK_OTHERS, DOCSRC_FOREIGN},
                                                 {WEBLOCK_WRITE_PROTECTED, DOCSRC_READ_ONLY},
                                                 {WEBLOCK_PARENT_PROTECTED, DOCSRC_DIR_READ_ONLY},
                                                 {WEBLOCK_NOT_LOCKABLE, 0}};
  for (const auto& [status, flag] : cases) {
    server_.lock_status = status;
    WebSource source("http://h/a.txt", "");
    EXPECT_EQ(source.State() & 0xf0u, flag) << status;
    EXPECT_EQ(source.CanCreate(), flag == DOCSRC_READ_ONLY ? 1 : 0);
  }
}

TEST_F(WebSourceTest, ServerOperationsAnswerAsTheServerDid) {
  for (int answer : {1, 0}) {
    server_.answer = answer;
    WebSource source("http://h/a.txt", "");
    EXPECT_EQ(source.DocumentExists(), answer);
    EXPECT_EQ(source.CreateDocument(), answer ? 0 : -1);
    EXPECT_EQ(source.DeleteDocument(), answer ? 0 : -1);
    EXPECT_EQ(source.lastError(), answer ? "" : "Delete failed: the server answered 403 for http://h/a.txt");
    std::unique_ptr<DocSource> working = source.CheckOut("");
    EXPECT_EQ(working != nullptr, answer == 1);
    if (working) {
      ASSERT_NE(working->AsWeb(), nullptr);
      EXPECT_EQ(working->name(), "http://h/a.txt");
    } else {
      EXPECT_EQ(source.lastError(), "Checkout failed!");
    }
  }
  EXPECT_EQ(Count(server_.log, "PUT  http://h/a.txt"), 2) << "an empty document is an empty body";
}

}  // namespace
