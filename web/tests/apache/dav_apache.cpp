// The WebDAV methods, the page cache and the document layer's web source
// against Apache's DAV area ("/dav/", with "/moved/" redirected there by
// "302"), in process.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <sstream>
#include <string>
#include <thread>

#include "base/doc/doc_handle.h"
#include "base/doc/web_source.h"
#include "base/net/sockets.h"
#include "web/cookie_store.h"
#include "web/credentials.h"
#include "web/dav_connection.h"
#include "web/http_settings.h"
#include "web/tests/apache/apache_server.h"
#include "web/web_cache.h"
#include "web/web_session.h"

namespace {

// Set by ApacheEnvironment once the server answers and null again after its TearDown. It stays
// null when the server did not start, which the fixture's SetUp checks before a test uses it.
webtest::ApacheServer* server = nullptr;

// Must stand above the environment: objects of one source file are initialised in order, and the
// environment copies this string while it is being built.
const std::string kDavConfig = std::string(webtest::kDavArea) +
                               "LoadModule alias_module /usr/lib/apache2/modules/mod_alias.so\n"
                               "Redirect 302 /moved /dav\n";

// The variable exists for its initialiser, which registers the environment before main runs the
// tests. GoogleTest owns the object and deletes it.
const auto* const environment =
    ::testing::AddGlobalTestEnvironment(new webtest::ApacheEnvironment(kDavConfig, &server));

// Settings, cookies and cache belong to the process, so SetUp puts them back before each test and
// gives the cache a fresh folder. TearDown runs before the fixture's members are destroyed, so the
// cache is reset while home_ still exists.
class DavApacheTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_NE(server, nullptr);
    HttpSettings::Init();
    CookieStore::Get().Reset();
    WebCache::Get().Reset();
    ASSERT_EQ(WebCache::Get().Init(home_.path().string(), 1), 1);
  }
  void TearDown() override {
    WebCache::Get().Reset();
    net_ResetForTests();
  }
  static std::string Statuses(const std::string& path, size_t count) { return server->Statuses(path, count); }
  static void SetAge(const std::filesystem::path& file, int hours) {
    std::filesystem::last_write_time(file, std::filesystem::file_time_type::clock::now() - std::chrono::hours(hours));
  }
  // The path starts with '/', so it is joined to "htdocs" as a string: the path operator would
  // take "/dav/put.txt" as absolute and drop the server's root.
  std::filesystem::path Served(const std::string& path) const { return server->root() / ("htdocs" + path); }

  doctest::TempDir home_;
  doctest::TempDir local_;
};

TEST_F(DavApacheTest, PutGetThroughRedirectAndRevalidateFromTheCache) {
  std::string one = local_.File("one.txt"), two = local_.File("two.txt");
  doctest::WriteBytes(one, "first version\n");
  doctest::WriteBytes(two, std::string(100000, 'x') + "second version\n");
  std::string url = server->Url("/dav/put.txt");
  EXPECT_EQ(WebSession(url).Put(one), 1);
  EXPECT_EQ(WebSession(url).Put(two), 1);
  EXPECT_EQ(Statuses("/dav/put.txt", 2), "201 204 ");
  // Two hours back leaves room for the later step to one hour, which gives the file a newer date
  // with the same bytes.
  SetAge(Served("/dav/put.txt"), 2);
  EXPECT_EQ(doctest::ReadBytes(Served("/dav/put.txt")), doctest::ReadBytes(two));
  EXPECT_EQ(WebSession(url).Head(), 1);
  EXPECT_EQ(WebSession(server->Url("/dav/missing.txt")).Head(), 0);
  EXPECT_EQ(WebSession(url).Put(local_.File("none.txt")), 0) << "a missing local file";

  // Through the redirect into the cache; then "304" gives the same file.
  std::string first, second, third;
  ASSERT_EQ(WebSession(server->Url("/moved/put.txt")).Get(first), 1);
  EXPECT_EQ(doctest::ReadBytes(first), doctest::ReadBytes(two));
  ASSERT_EQ(WebSession(server->Url("/moved/put.txt")).Get(second), 1);
  EXPECT_EQ(second, first);
  EXPECT_EQ(Statuses("/moved/put.txt", 2), "302 302 ");
  // In order: the two PUTs (201 created, 204 replaced), the HEAD (200), the first Get behind the
  // redirect (200) and the second, revalidated (304). The index line starts with this address, not
  // with the "/moved/" one that was asked for.
  EXPECT_EQ(Statuses("/dav/put.txt", 5), "201 204 200 200 304 ");
  std::string index = doctest::ReadBytes(WebCache::Get().directory() + "index.dat");
  EXPECT_EQ(index.rfind(url + "\t" + first + "\t", 0), 0u) << index;

  // A changed document replaces the index line and the old copy.
  SetAge(Served("/dav/put.txt"), 1);
  ASSERT_EQ(WebSession(url).Get(third), 1);
  EXPECT_NE(third, first);
  EXPECT_FALSE(std::filesystem::exists(first));
  EXPECT_EQ(doctest::ReadBytes(third), doctest::ReadBytes(two));
  index = doctest::ReadBytes(WebCache::Get().directory() + "index.dat");
  // The index is appended to: the URL's last line is the one that counts.
  std::size_t last = index.rfind("\n" + url + "\t", index.size() - 2);
  ASSERT_NE(last, std::string::npos) << index;
  EXPECT_EQ(index.compare(last + 1, url.size() + third.size() + 2, url + "\t" + third + "\t"), 0) << index;
}

TEST_F(DavApacheTest, ListsFourHundredMembersWithTheirKinds) {
  std::filesystem::path folder = Served("/dav/list");
  std::filesystem::create_directories(folder / "sub dir");
  doctest::WriteBytes((folder / "a b&c.txt").string(), "odd name\n");
  for (int i = 0; i < 398; ++i) doctest::WriteBytes((folder / ("m" + std::to_string(i) + ".txt")).string(), "m\n");
  WebSession session(server->Url("/dav/list/"));
  DavResourceList list;
  ASSERT_EQ(session.ListCollection(1, list), 1);
  // 398 numbered files, "a b&c.txt" and "sub dir" make 400 members; the folder itself is listed
  // too.
  ASSERT_EQ(list.size(), 401u);
  int collections = 0;
  const DavResource* odd = nullptr;
  for (const DavResource& resource : list) {
    collections += resource.collection == 1 ? 1 : 0;
    EXPECT_NE(resource.collection, -1) << resource.href;
    if (resource.display_name == "/dav/list/a b&c.txt") odd = &resource;
  }
  EXPECT_EQ(collections, 2) << "the folder and its subfolder";
  ASSERT_NE(odd, nullptr);
  EXPECT_EQ(odd->href, server->Url("/dav/list/a%20b&c.txt")) << "the wire form addresses";
  // The folder was listed with a trailing '/', yet it must also be found by its address without
  // one.
  ASSERT_NE(dav_FindResource(list, server->Url("/dav/list")), nullptr);
  EXPECT_EQ(dav_FindResource(list, server->Url("/dav/list"))->collection, 1);

  std::string name;
  EXPECT_EQ(WebSession(server->Url("/dav/list/a%20b&c.txt")).GetDisplayName(name), 1);
  EXPECT_EQ(name, "/dav/list/a%20b&c.txt") << "the server path, as an address";
  EXPECT_EQ(WebSession(server->Url("/dav/list/a b&c.txt")).GetDisplayName(name), 1) << "a blank is encoded";
  EXPECT_EQ(WebSession(server->Url("/dav/list/")).GetDisplayName(name), 1) << "Depth 0 on a collection";
  EXPECT_EQ(name, "/dav/list/");
}

TEST_F(DavApacheTest, LockGuardsPutUntilUnlocked) {
  std::string file = local_.File("body.txt");
  doctest::WriteBytes(file, "locked body\n");
  std::string url = server->Url("/dav/locked.txt");
  ASSERT_EQ(WebSession(url).Put(file), 1);
  // Every WebSession(url) here is a new object without the token, so it stands for a stranger even
  // though this process took the lock. Only holder carries the token: its PUT passes where the
  // stranger's gets 423, and the same lock reads as MINE to it and OTHERS to the rest.
  EXPECT_EQ(WebSession(url).GetLockStatus(), DAVLOCK_NOT_LOCKED);
  std::string token;
  ASSERT_EQ(WebSession(url).Lock(token), 1);
  EXPECT_EQ(token.rfind("opaquelocktoken:", 0), 0u) << token;

  EXPECT_EQ(WebSession(url).Put(file), 0);
  WebSession holder(url);
  holder.set_lock_token(token);
  EXPECT_EQ(holder.Put(file), 1);
  EXPECT_EQ(Statuses("/dav/locked.txt", 5), "201 207 200 423 204 ");
  EXPECT_EQ(holder.GetLockStatus(), DAVLOCK_MINE);
  EXPECT_EQ(WebSession(url).GetLockStatus(), DAVLOCK_OTHERS);
  EXPECT_EQ(WebSession(url).Delete(), 0);
  EXPECT_EQ(holder.Unlock(), 1);
  EXPECT_EQ(WebSession(url).GetLockStatus(), DAVLOCK_NOT_LOCKED);
  EXPECT_EQ(WebSession(url).CheckOut(), 0) << "the server has no versioning";
  EXPECT_EQ(WebSession(url).Delete(), 1);
  EXPECT_FALSE(std::filesystem::exists(Served("/dav/locked.txt")));
  // The seven new statuses are the two lock queries (207 207), the stranger's DELETE (423), the
  // unlock (204), the query after it (207), the refused check-out (405) and the last DELETE (204).
  EXPECT_EQ(Statuses("/dav/locked.txt", 12), "201 207 200 423 204 207 207 423 204 207 405 204 ");
}

TEST_F(DavApacheTest, DocumentLayerListsLocksCommitsAndUnlocks) {
  std::filesystem::create_directories(Served("/dav/docs/inner"));
  doctest::WriteBytes(Served("/dav/docs/a.txt").string(), "alpha\n");
  // The server's children run as nobody when the tests run as root.
  if (::geteuid() == 0) {
    // These entries were made after ApacheServer handed its tree over, so they still belong to
    // root, and the commit below could not replace a.txt.
    for (const char* name : {"/dav/docs", "/dav/docs/a.txt", "/dav/docs/inner"})
      ASSERT_EQ(::chown(Served(name).c_str(), 65534, 65534), 0);
  }
  WebConnectionFactoryScope scope(web_NewSessionConnection);

  auto listing = doc_Open(server->Url("/dav/docs/*"));
  ASSERT_TRUE(listing);
  std::string path;
  // Calls on a source answer 0 for success, whereas WebSession's methods answer 1.
  ASSERT_EQ(listing->source().GetPath(path), 0);
  EXPECT_EQ(doctest::ReadBytes(path), "d/dav/docs/inner/*\r\nf/dav/docs/a.txt\r\n");

  WebSource document(server->Url("/dav/docs/a.txt"), "");
  ASSERT_EQ(document.GetPath(path), 0);
  EXPECT_EQ(doctest::ReadBytes(path), "alpha\n");
  ASSERT_EQ(document.Lock(), 0);
  EXPECT_EQ(WebSession(server->Url("/dav/docs/a.txt")).GetLockStatus(), DAVLOCK_OTHERS);
  // The edit goes to the local copy that GetPath named; the server's file changes only through
  // Commit, which has to get past the lock taken above.
  doctest::WriteBytes(path, "beta\n");
  EXPECT_EQ(document.Commit(), 0) << server->ErrorLog();
  EXPECT_EQ(doctest::ReadBytes(Served("/dav/docs/a.txt").string()), "beta\n");
  EXPECT_EQ(document.Unlock(), 0);
  EXPECT_EQ(WebSession(server->Url("/dav/docs/a.txt")).GetLockStatus(), DAVLOCK_NOT_LOCKED);
}

// Credentials given for a folder go out unasked only with the paths below
// it as every server reads them: one that leaves it by an escaped
// separator and dot segments ("/auth/..%2Fstatic.txt" is "/static.txt" to
// a server that decodes the '/' first) goes without them.
TEST_F(DavApacheTest, APathOutOfTheFolderByAnEscapedSeparatorCarriesNoCredentials) {
  class Given : public CredentialSource {
   public:
    int Ask(std::string_view, std::string& user, std::string& password) override {
      user = "u";
      password = "p";
      return 1;
    }
  };
  Credentials::SetSource(std::make_unique<Given>());
  // RequestLog sorts by the time a request began, so the requests made from here on add their
  // lines behind this length.
  const size_t mark = server->RequestLog().size();
  std::string local;
  // The first request is refused with 401 and repeated with the credentials, which are then held
  // for "/auth/". The requests below show which paths get them unasked.
  ASSERT_EQ(WebSession(server->Url("/auth/secret.txt")).Get(local), 1) << server->ErrorLog();
  // The last path resolves to "/auth/secret.txt", inside the folder, and so carries credentials at
  // once. The others lead to "/static.txt" when escaped separators are decoded first, and must
  // start without them. Head's answers are ignored, as the log is what gets compared.
  for (const char* path : {"/auth/..%2Fstatic.txt", "/auth/sub/..%2F..%2Fstatic.txt", "/auth/..%5Cstatic.txt",
                           "/auth/..%2f..%2fauth%2F..%2Fstatic.txt", "/auth/sub%2F..%2Fsecret.txt"})
    WebSession(server->Url(path)).Head();
  // The source and the stored credentials are process-wide and would otherwise reach later tests
  // in the same process.
  Credentials::SetSource(nullptr);
  Credentials::Get().Clear();
  // Apache logs the decoded path. It refuses an escaped '/', and reads a
  // backslash as a character of a name in its folder: that request is made
  // again with the credentials once the server has asked for them.
  const std::string expected =
      "/auth/secret.txt [-] [-] 401\n/auth/secret.txt [-] [Basic dTpw] 200\n"
      "/auth/../static.txt [-] [-] 404\n/auth/sub/../../static.txt [-] [-] 404\n"
      "/auth/..\\\\static.txt [-] [-] 401\n/auth/..\\\\static.txt [-] [Basic dTpw] 404\n"
      "/auth/../../auth/../static.txt [-] [-] 404\n/auth/sub/../secret.txt [-] [Basic dTpw] 404\n";
  std::string log;
  for (int wait = 0; wait < 100; ++wait) {
    log = server->RequestLog().substr(mark);
    // Apache logs a request after answering it, so the last lines may be late; the wait ends after
    // about 5 s. A log longer than expected also ends it, and then fails the comparison.
    if (log.size() >= expected.size()) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  EXPECT_EQ(log, expected);
}

}  // namespace
