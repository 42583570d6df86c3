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

namespace {

using doctest::Reports;

// What the scripted server answers, and the requests it saw as
// "REQUEST url [token]".
struct ScriptedServer {
  std::map<std::string, std::string> display_names;
  std::map<std::string, ResourceList> depth0, depth1;
  std::string get_path = "/tmp/local-copy";
  int answer = 1;  // of GET, PUT, HEAD, UNLOCK, CHECKOUT, DELETE, LOCK
  int lock_status = WEBLOCK_NOT_LOCKED;
  std::string new_token = "opaquelocktoken:1";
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
    return server_.answer;
  }
  int Unlock() override { return Log("UNLOCK"), server_.answer; }
  int GetLockStatus() override { return Log("PROPFIND-lockdiscovery"), server_.lock_status; }
  int CheckOut() override { return Log("CHECKOUT"), server_.answer; }
  int Delete() override { return Log("DELETE"), server_.answer; }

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
  EXPECT_EQ(source.lastError(), "File is locked by others!");
  EXPECT_EQ(source.CheckOut(""), nullptr);
  EXPECT_EQ(source.lastError(), "Checkout failed!");
  EXPECT_EQ(source.Commit(), -1);
  EXPECT_EQ(source.CreateDocument(), -1);
  EXPECT_EQ(source.Delete(), -1);
  EXPECT_TRUE(reports.texts.empty());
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
      {"/d/bad", "/d/bad\r\nf/etc/passwd", 0, 0, ""},
      {"/d/odd", "/d/odd", -1, -1, ""},  // the server did not say: a collection
  };
  Reports reports;
  auto handle = doc_Open("http://h/d/*");
  ASSERT_TRUE(handle);
  std::string path;
  ASSERT_EQ(handle->source().GetPath(path), 0);
  EXPECT_EQ(doctest::ReadBytes(path), "d/d/sub/*\r\nf/d/a.txt\r\nd/d/odd/*\r\n");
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
