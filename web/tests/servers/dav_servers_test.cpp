// The web client and the document layer's web source against Apache
// (mod_dav), nginx (dav-ext) and lighttpd (mod_webdav): names whose decoded
// form would name another file, a large PUT into an area behind a login,
// and a lock held past the server's timeout.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "base/doc/doc_handle.h"
#include "base/doc/web_source.h"
#include "base/net/sockets.h"
#include "web/cookie_store.h"
#include "web/credentials.h"
#include "web/dav_connection.h"
#include "web/http_settings.h"
#include "web/tests/servers/dav_servers.h"
#include "web/url_split.h"
#include "web/web_cache.h"
#include "web/web_session.h"

namespace {

using webtest::DavKind;
using webtest::DavServer;

class PromptLog : public CredentialSource {
 public:
  explicit PromptLog(std::vector<std::string>& prompts) : prompts_(prompts) {}
  int Ask(std::string_view prompt, std::string& user, std::string& password) override {
    prompts_.emplace_back(prompt);
    user = "u";
    password = "p";
    return 1;
  }

 private:
  std::vector<std::string>& prompts_;
};

class DavServersTest : public ::testing::TestWithParam<DavKind> {
 protected:
  void SetUp() override {
    server_ = std::make_unique<DavServer>(GetParam());
    ASSERT_TRUE(server_->ok()) << webtest::DavKindName(GetParam()) << " did not start:\n" << server_->ErrorLog();
    HttpSettings::Init();
    CookieStore::Get().Reset();
    WebCache::Get().Reset();
    ASSERT_EQ(WebCache::Get().Init(home_.path().string(), 1), 1);
    Credentials::SetSource(std::make_unique<PromptLog>(prompts_));
  }
  void TearDown() override {
    Credentials::SetSource(nullptr);
    Credentials::Get().Clear();
    WebCache::Get().Reset();
    net_ResetForTests();
  }
  // Files under "/dav/", given to the server's account.
  void Serve(const std::string& folder, const std::vector<std::pair<std::string, std::string>>& files) {
    std::filesystem::create_directories(server_->Served(folder));
    for (const auto& [name, bytes] : files) doctest::WriteBytes(server_->Served(folder + name).string(), bytes);
    webtest::HandToNobody(server_->Served(folder));
  }
  std::string Content(const std::string& path) const { return doctest::ReadBytes(server_->Served(path).string()); }

  std::unique_ptr<DavServer> server_;
  std::vector<std::string> prompts_;
  doctest::TempDir home_;
  doctest::TempDir local_;
};

// Each listed name opens the very file it lists: read, locked against a
// second client, written back and unlocked, while the files a decoded '?',
// '%' or '#' would name ("q", "100", "h") stay as they were.
TEST_P(DavServersTest, OddNamesAreListedReadLockedAndWrittenBackToTheRightFile) {
  const std::vector<std::string> names = {"100%.txt", "q?x.txt", "h#1.txt", "a b.txt", "\xC3\xA4\xC3\xB6 \xE2\x82\xAC.txt"};
  std::vector<std::pair<std::string, std::string>> files = {{"q", "decoy\n"}, {"100", "decoy\n"}, {"h", "decoy\n"}};
  for (size_t i = 0; i < names.size(); ++i) files.emplace_back(names[i], "old " + std::to_string(i) + "\n");
  Serve("/dav/odd/", files);
  WebConnectionFactoryScope scope(web_NewSessionConnection);

  auto listing = doc_Open(server_->Url("/dav/odd/*"));
  ASSERT_TRUE(listing);
  std::string path;
  ASSERT_EQ(listing->source().GetPath(path), 0);
  std::istringstream lines(doctest::ReadBytes(path));
  std::set<std::string> shown;
  std::vector<std::string> listed;
  for (std::string line; std::getline(lines, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    ASSERT_EQ(line.rfind("f/dav/odd/", 0), 0u) << line;
    listed.push_back(line.substr(1));
    shown.insert(url_PercentDecode(line.substr(1)));
  }
  std::set<std::string> expected = {"/dav/odd/q", "/dav/odd/100", "/dav/odd/h"};
  for (const std::string& name : names) expected.insert("/dav/odd/" + name);
  EXPECT_EQ(shown, expected);

  for (const std::string& address : listed) {
    std::string decoded = url_PercentDecode(address);
    auto named = std::find(names.begin(), names.end(), decoded.substr(std::string("/dav/odd/").size()));
    if (named == names.end()) continue;
    std::string number = std::to_string(named - names.begin());
    SCOPED_TRACE(address);
    WebSource document(server_->Url(address), "");
    // The canonical name is the address whatever name the server shows
    // (nginx shows "q?x.txt" as its displayname).
    std::string url;
    EXPECT_EQ(document.GetUrl(url), 0);
    EXPECT_EQ(url, server_->Url(address));
    ASSERT_EQ(document.GetPath(path), 0);
    EXPECT_EQ(doctest::ReadBytes(path), "old " + number + "\n");
    ASSERT_EQ(document.Lock(), 0) << document.lastError();
    WebSource other(server_->Url(address), "");
    EXPECT_EQ(other.Lock(), -1);
    EXPECT_EQ(other.lastError().rfind("File is locked by others!", 0), 0u) << other.lastError();
    doctest::WriteBytes(path, "new " + number + "\n");
    EXPECT_EQ(document.Commit(), 0) << document.lastError() << server_->ErrorLog();
    EXPECT_EQ(document.Unlock(), 0);
    EXPECT_EQ(Content(decoded), "new " + number + "\n");
  }
  for (const char* decoy : {"/dav/odd/q", "/dav/odd/100", "/dav/odd/h"}) EXPECT_EQ(Content(decoy), "decoy\n") << decoy;
}

// A '\\' is a character of a file's name: every server serves "a\\b.txt"
// as a member of its folder. The listing keeps it and it is read, while a
// write to it, which a server may take for "a/b.txt", is refused before
// its request.
TEST_P(DavServersTest, ABackslashNameIsListedAndReadButNeverWrittenTo) {
  Serve("/dav/bs/", {{"a\\b.txt", "backslash\n"}, {"c.txt", "c\n"}});
  WebConnectionFactoryScope scope(web_NewSessionConnection);
  auto listing = doc_Open(server_->Url("/dav/bs/*"));
  ASSERT_TRUE(listing);
  std::string path;
  ASSERT_EQ(listing->source().GetPath(path), 0);
  std::istringstream lines(doctest::ReadBytes(path));
  std::set<std::string> shown;
  std::string backslash;
  for (std::string line; std::getline(lines, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    shown.insert(url_PercentDecode(line.substr(1)));
    if (url_PercentDecode(line).find('\\') != std::string::npos) backslash = line.substr(1);
  }
  EXPECT_EQ(shown, (std::set<std::string>{"/dav/bs/a\\b.txt", "/dav/bs/c.txt"}));
  ASSERT_FALSE(backslash.empty());
  WebSource document(server_->Url(backslash), "");
  ASSERT_EQ(document.GetPath(path), 0);
  EXPECT_EQ(doctest::ReadBytes(path), "backslash\n");
  EXPECT_EQ(document.Lock(), -1);
  EXPECT_EQ(document.lastError().rfind("Lock refused: the path holds ", 0), 0u) << document.lastError();
  EXPECT_EQ(Content("/dav/bs/a\\b.txt"), "backslash\n");
}

// A folder named with an empty or a dot segment is listed as the server
// resolves the name: its members, not the page the server shows for it.
TEST_P(DavServersTest, AFolderNamedWithEmptyOrDotSegmentsListsItsMembers) {
  Serve("/dav/list/", {{"a.txt", "a\n"}, {"b.txt", "b\n"}});
  WebConnectionFactoryScope scope(web_NewSessionConnection);
  for (const char* folder : {"/dav/list/*", "/dav//list/*", "/dav/list//*", "/dav/x/../list/*", "/dav/./list/*"}) {
    SCOPED_TRACE(folder);
    auto listing = doc_Open(server_->Url(folder));
    ASSERT_TRUE(listing);
    std::string path;
    ASSERT_EQ(listing->source().GetPath(path), 0) << listing->source().lastError();
    EXPECT_TRUE(listing->IsWild());
    std::string text = doctest::ReadBytes(path);
    std::istringstream lines(text);
    std::set<std::string> listed;
    for (std::string line; std::getline(lines, line);) {
      if (!line.empty() && line.back() == '\r') line.pop_back();
      listed.insert(line);
    }
    EXPECT_EQ(listed, (std::set<std::string>{"f/dav/list/a.txt", "f/dav/list/b.txt"})) << text;
  }
}

// A folder asked for as a document is refused on every server, with or
// without its closing '/': never the page a server shows for a folder.
TEST_P(DavServersTest, AFolderAskedAsADocumentIsRefused) {
  Serve("/dav/up/", {{"a.txt", "a\n"}});
  WebConnectionFactoryScope scope(web_NewSessionConnection);
  for (const char* folder : {"/dav/up/", "/dav/up"}) {
    SCOPED_TRACE(folder);
    auto document = doc_Open(server_->Url(folder));
    std::string path;
    EXPECT_TRUE(!document || document->source().GetPath(path) != 0) << "read as " << doctest::ReadBytes(path);
  }
}

// The server may answer "401" before the 4 MiB are in: the login is asked,
// naming the server and its realm, and the PUT repeated with it.
TEST_P(DavServersTest, ALargePutIntoTheAuthAreaPromptsAndSucceeds) {
  std::string file = local_.File("big.bin");
  std::string bytes;
  for (int i = 0; bytes.size() < (4u << 20); ++i) bytes += "block " + std::to_string(i) + "\n";
  doctest::WriteBytes(file, bytes);
  ASSERT_EQ(WebSession(server_->Url("/dav/auth/big.bin")).Put(file), 1) << server_->ErrorLog();
  EXPECT_EQ(prompts_, std::vector<std::string>{"Login for " + server_->Url("").substr(7) + " (area)"});
  EXPECT_EQ(Content("/dav/auth/big.bin"), bytes);
}

// A document changed again within the second of its first fetch is never
// served from the cache (its date, and on some servers its tag, stay the
// same), while one unchanged for long is revalidated, not fetched anew.
TEST_P(DavServersTest, ASameSecondChangeIsNeverServedFromTheCache) {
  Serve("/dav/s/", {{"doc.txt", "v1 00\n"}});
  const std::string file = server_->Served("/dav/s/doc.txt").string();
  const std::string url = server_->Url("/dav/s/doc.txt");
  int stale = 0;
  for (int round = 0; round < 20; ++round) {
    char number[8];
    std::snprintf(number, sizeof number, "%02d", round);
    doctest::WriteBytes(file, std::string("v1 ") + number + "\n");
    std::string first, second;
    ASSERT_EQ(WebSession(url).Get(first), 1);
    EXPECT_EQ(doctest::ReadBytes(first), std::string("v1 ") + number + "\n");
    doctest::WriteBytes(file, std::string("v2 ") + number + "\n");
    ASSERT_EQ(WebSession(url).Get(second), 1);
    if (doctest::ReadBytes(second) != std::string("v2 ") + number + "\n") ++stale;
  }
  EXPECT_EQ(stale, 0);

  auto hour_ago = std::filesystem::file_time_type::clock::now() - std::chrono::hours(1);
  std::filesystem::last_write_time(file, hour_ago);
  // lighttpd keeps what it learnt of a file for a second.
  std::this_thread::sleep_for(std::chrono::milliseconds(2000));
  std::string first, second;
  ASSERT_EQ(WebSession(url).Get(first), 1);
  ASSERT_EQ(WebSession(url).Get(second), 1);
  WebSession probe(url);
  ASSERT_EQ(probe.OpenGet(), 1);
  // lighttpd, as configured here, sends neither date nor tag: there is
  // nothing to revalidate with.
  if (!probe.response().last_modified.empty() || !probe.response().etag.empty()) {
    EXPECT_EQ(second, first) << "revalidated (304), not fetched again";
  }
  EXPECT_EQ(doctest::ReadBytes(second), "v2 19\n");
}

INSTANTIATE_TEST_SUITE_P(Servers, DavServersTest,
                         ::testing::Values(DavKind::kApache, DavKind::kNginx, DavKind::kLighttpd),
                         [](const ::testing::TestParamInfo<DavKind>& info) { return webtest::DavKindName(info.param); });

// nginx drops a lock after its timeout: a commit after that must fail
// rather than write the document unlocked.
TEST(DavServerTimeout, ALockHeldPastTheServersTimeoutFailsTheCommit) {
  DavServer server(DavKind::kNginx);
  ASSERT_TRUE(server.ok()) << server.ErrorLog();
  HttpSettings::Init();
  WebCache::Get().Reset();
  std::filesystem::create_directories(server.Served("/dav/t"));
  doctest::WriteBytes(server.Served("/dav/t/a.txt").string(), "before\n");
  webtest::HandToNobody(server.Served("/dav/t"));
  WebConnectionFactoryScope scope(web_NewSessionConnection);

  WebSource document(server.Url("/dav/t/a.txt"), "");
  std::string path;
  ASSERT_EQ(document.GetPath(path), 0);
  ASSERT_EQ(document.Lock(), 0);
  // The server counts in whole seconds and lets a lock go in the second
  // after its timeout.
  std::this_thread::sleep_for(std::chrono::milliseconds(server.short_lock_seconds() * 1000 + 1500));
  doctest::WriteBytes(path, "after\n");
  EXPECT_EQ(document.Commit(), -1);
  EXPECT_EQ(document.lastError(), "Lock lapsed: its timeout ran out before the commit of " + server.Url("/dav/t/a.txt"));
  EXPECT_EQ(doctest::ReadBytes(server.Served("/dav/t/a.txt").string()), "before\n");
  WebSource other(server.Url("/dav/t/a.txt"), "");
  EXPECT_EQ(other.Lock(), 0) << "the server let the lock go: " << other.lastError();
  EXPECT_EQ(other.Unlock(), 0);
  net_ResetForTests();
}

// A folder of 50,000 files (an answer of some 19 MB) lists whole.
TEST(DavServerListing, AFiftyThousandFileFolderListsWhole) {
  DavServer server(DavKind::kApache);
  ASSERT_TRUE(server.ok()) << server.ErrorLog();
  HttpSettings::Init();
  constexpr int kFiles = 50000;
  std::filesystem::create_directories(server.Served("/dav/big"));
  for (int i = 0; i < kFiles; ++i) std::ofstream(server.Served("/dav/big/member-" + std::to_string(i) + ".txt"));
  webtest::HandToNobody(server.Served("/dav/big"));
  WebConnectionFactoryScope scope(web_NewSessionConnection);
  auto listing = doc_Open(server.Url("/dav/big/*"));
  ASSERT_TRUE(listing);
  std::string path;
  ASSERT_EQ(listing->source().GetPath(path), 0) << listing->source().lastError();
  std::istringstream lines(doctest::ReadBytes(path));
  std::set<std::string> listed;
  for (std::string line; std::getline(lines, line);) listed.insert(line);
  EXPECT_EQ(listed.size(), static_cast<size_t>(kFiles));
  EXPECT_EQ(listed.count("f/dav/big/member-49999.txt\r"), 1u);
  net_ResetForTests();
}

// A lock is asked for a finite time: one that a killed client never gave
// back lapses on the server, and the next client gets the document.
TEST(DavServerLockTime, ALockLeftByAKilledClientLapses) {
  DavServer server(DavKind::kApache);
  ASSERT_TRUE(server.ok()) << server.ErrorLog();
  HttpSettings::Init();
  HttpSettings::Get().lock_seconds = 2;
  std::filesystem::create_directories(server.Served("/dav/l"));
  doctest::WriteBytes(server.Served("/dav/l/a.txt").string(), "text\n");
  webtest::HandToNobody(server.Served("/dav/l"));
  WebConnectionFactoryScope scope(web_NewSessionConnection);
  {
    // The client that dies holding its lock.
    WebSource killed(server.Url("/dav/l/a.txt"), "");
    ASSERT_EQ(killed.Lock(), 0) << killed.lastError();
  }
  WebSource next(server.Url("/dav/l/a.txt"), "");
  EXPECT_EQ(next.Lock(), -1);
  // The lock of this process, which runs: named, not taken.
  EXPECT_EQ(next.lastError().rfind("File is locked by others! The lock on " + server.Url("/dav/l/a.txt") +
                                       " is held by pid=" + std::to_string(::getpid()) + " host=",
                                   0),
            0u)
      << next.lastError();
  std::this_thread::sleep_for(std::chrono::milliseconds(3500));
  WebSource later(server.Url("/dav/l/a.txt"), "");
  EXPECT_EQ(later.Lock(), 0) << later.lastError();
  EXPECT_EQ(later.Unlock(), 0);
  HttpSettings::Init();
  net_ResetForTests();
}

}  // namespace
