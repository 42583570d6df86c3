// The cookie store: parsing Set-Cookie, which requests a cookie goes with,
// the private "cookies" file and its lock file.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "base/sys/files/lock_file.h"
#include "base/sys/proc/sys_process.h"
#include "base/sys/sys_time.h"
#include "base/text/message.h"
#include "web/cookie_store.h"
#include "web/web_cache.h"
#include "web/tests/web_test_util.h"

namespace {

// Drives the process-wide CookieStore through SetCookie, AddRequestHeader, Save and Load, and
// checks the cookies in memory, the header line they give and the bytes on disk. Save takes no
// path, so a test that saves first calls Load on a temporary directory to set the place. The lock
// tests write the lock file by hand with an owner of their choice, then catch the reports to read
// the warning. The last test holds WebCache, which is shared in the same way, to the same rule.
constexpr char kFuture[] = "Wed, 01 Jan 2070 00:00:00 GMT";
constexpr char kPast[] = "Thu, 01 Jan 1981 00:00:00 GMT";

// The store outlives each test, so it is emptied before and after: a leftover cookie would upset
// the size checks and header lines of whatever runs next.
class CookieStoreTest : public ::testing::Test {
 protected:
  void SetUp() override { store.Reset(); }
  void TearDown() override { store.Reset(); }
  CookieStore& store = CookieStore::Get();
};

TEST_F(CookieStoreTest, SetCookieTable) {
  struct Case {
    const char* what;
    const char* host;
    std::string text;
    int stored;
    // A row with stored 0 leaves these at their defaults, since the loop moves on before comparing
    // them.
    std::string name = "", value = "", domain = "", path = "";
    bool persistent = false, secure = false;
  };
  const std::vector<Case> cases = {
      {"no attributes", "www.example.com", "id=42", 1, "id", "42", "www.example.com", "/", false, false},
      {"mixed-case attributes", "www.example.com",
       std::string("id=7; PaTh=/docs; EXPIRES=") + kFuture + "; Domain=.example.com; sEcUrE", 1, "id", "7",
       ".example.com", "/docs", true, true},
      {"a name that holds an attribute word", "www.example.com", "SECURE_ID=1; path=/", 1, "SECURE_ID", "1",
       "www.example.com", "/", false, false},
      {"another one", "www.example.com", "expires_at=soon", 1, "expires_at", "soon", "www.example.com", "/", false, false},
      {"leading blanks", "www.example.com", "  sid = x y", 1, "sid ", "x y", "www.example.com", "/", false, false},
      {"a domain of two dots of the host", "www.example.co.uk", "a=1; domain=example.co.uk", 1, "a", "1",
       "example.co.uk", "/", false, false},
      {"a domain that is only a suffix of the host's text", "www.example.co.uk", "a=1; domain=ample.co.uk", 0},
      {"a domain of one dot", "www.example.com", "a=1; domain=example.com", 0},
      {"another host's domain", "www.example.com", "a=1; domain=www.other.com", 0},
      {"a domain that a numeric host may not widen", "10.0.0.1", "a=1; domain=0.0.1", 0},
      {"no name and value", "www.example.com", "justtext; path=/", 0},
      {"a first token named like an attribute", "www.example.com", "path=/x", 1, "path", "/x", "www.example.com", "/"},
      {"a control character in the text", "www.example.com", "a=1\tb", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    store.Reset();
    // The request path lies in /docs, yet rows without a path attribute expect "/": the default is
    // not taken from the request's folder.
    EXPECT_EQ(store.SetCookie(c.host, "/docs/a.html", c.text), c.stored);
    // Stops the test on a wrong count, as cookies()[0] below needs an element.
    ASSERT_EQ(store.cookies().size(), static_cast<size_t>(c.stored));
    if (!c.stored) continue;
    const Cookie& cookie = store.cookies()[0];
    EXPECT_EQ(cookie.name, c.name);
    EXPECT_EQ(cookie.value, c.value);
    EXPECT_EQ(cookie.domain, c.domain);
    EXPECT_EQ(cookie.path_attr, c.path);
    EXPECT_EQ(cookie.IsPersistent(), c.persistent);
    EXPECT_EQ(cookie.secure, c.secure);
  }
}

// A cookie is the same when name, host and path agree. The second "a" drops the first and goes
// behind "b", hence b=2;a=3, while "a" with path=/x is a cookie of its own.
TEST_F(CookieStoreTest, SameCookieReplacesAndAPastExpiryRemoves) {
  store.SetCookie("h.example.com", "/", "a=1");
  store.SetCookie("h.example.com", "/", "b=2");
  store.SetCookie("h.example.com", "/", "a=3");
  store.SetCookie("h.example.com", "/", "a=9; path=/x");
  EXPECT_EQ(store.AddRequestHeader("h.example.com", "/x/y"), "Cookie: b=2;a=3;a=9");
  // The answer counts what was stored, so a removal gives 0, just as a refusal does; the next
  // header line shows that "b" went.
  EXPECT_EQ(store.SetCookie("h.example.com", "/", std::string("b=gone; expires=") + kPast), 0);
  EXPECT_EQ(store.AddRequestHeader("h.example.com", "/x/y"), "Cookie: a=3;a=9");
}

TEST_F(CookieStoreTest, RequestsGetTheCookiesOfTheirHostAndPath) {
  store.SetCookie("www.example.com", "/", "a=1");
  store.SetCookie("www.example.com", "/", "b=2");
  store.SetCookie("www.example.com", "/", "d=4; domain=.example.com; path=/docs");
  struct Case {
    const char* host;
    const char* path;
    const char* line;
  };
  // The port plays no part in the match. Path /docs covers itself and /docs/x but not /docsx, and
  // ".example.com" covers hosts below it but not the bare example.com. Without a match the line is
  // empty, with no "Cookie: " left standing.
  const std::vector<Case> cases = {
      {"www.example.com", "/", "Cookie: a=1;b=2"},
      {"www.example.com:8080", "/docs", "Cookie: a=1;b=2;d=4"},
      {"www.example.com", "/docs/x", "Cookie: a=1;b=2;d=4"},
      {"www.example.com", "/docsx", "Cookie: a=1;b=2"},
      {"other.example.com", "/docs/x", "Cookie: d=4"},
      {"www.ample.com", "/docs/x", ""},
      {"example.com", "/docs", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(store.AddRequestHeader(c.host, c.path), c.line) << c.host << c.path;
}

TEST_F(CookieStoreTest, FileHoldsOnlyPersistentCookiesPrivately) {
  webtest::TempDir dir;
  std::string home = dir.path().string();
  ASSERT_EQ(store.Load(home, 0), 1);  // no file yet
  store.SetCookie("h.example.com", "/a", "session=1");
  store.SetCookie("h.example.com", "/a", std::string("keep=2; path=/a; expires=") + kFuture);
  ASSERT_EQ(store.Save(), 1);
  std::string file = dir.File("cookies");
  // The session cookie is absent for want of an expiry. The other is kept with its whole text,
  // attributes included, between tabs.
  EXPECT_EQ(webtest::ReadBytes(file), std::string("h.example.com\t/a\tkeep=2; path=/a; expires=") + kFuture + "\t\n");
  struct stat info {};
  ASSERT_EQ(::stat(file.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0600u);
  EXPECT_FALSE(std::filesystem::exists(dir.File("cookielock")));

  // An existing file readable by others becomes private on the next save.
  ::chmod(file.c_str(), 0644);
  ASSERT_EQ(store.Save(), 1);
  ASSERT_EQ(::stat(file.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0600u);

  // Empties memory, so that the cookie found after Load can have come from the file alone.
  store.Reset();
  // Adds blank lines and a line with a host but no further fields; Load must pass over them and
  // still succeed.
  webtest::WriteBytes(file, webtest::ReadBytes(file) + "\r\n\nh.example.com\r\n");
  ASSERT_EQ(store.Load(home, 0), 1);
  ASSERT_EQ(store.cookies().size(), 1u);
  EXPECT_EQ(store.AddRequestHeader("h.example.com", "/a/b"), "Cookie: keep=2");
}

TEST_F(CookieStoreTest, ALiveLockStopsSavingAndADeadOnesIsTakenOver) {
  webtest::TempDir dir;
  ASSERT_EQ(store.Load(dir.path().string(), 0), 1);
  store.SetCookie("h.example.com", "/", std::string("k=1; expires=") + kFuture);
  std::string lock = dir.File("cookielock");

  // This process holds it: a live owner, named in the warning.
  webtest::WriteBytes(lock, lock_OwnerText());
  struct Caught : ReportCatcher {
    void Catch(std::string_view text, int) override { texts += std::string(text) + "\n"; }
    std::string texts;
  } caught;
  CatcherScope catching(&caught);
  auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(store.Save(), 0);
  // Searches for a part of the text, because the report goes on after the owner's account.
  EXPECT_NE(caught.texts.find("Cookie file " + dir.File("cookies") + " is locked; cookies not saved: " + lock +
                              " is held by " + std::to_string(::getpid()) + " " + sys_MachineName() + " (" +
                              sys_AccountName(static_cast<unsigned>(::geteuid())) + "), "),
            std::string::npos)
      << caught.texts;
  auto waited = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
  // Save keeps trying for about two seconds before it gives up on a live owner; the upper bound
  // leaves room for a slow machine.
  EXPECT_GE(waited.count(), 2000);
  EXPECT_LE(waited.count(), 4000);
  EXPECT_FALSE(std::filesystem::exists(dir.File("cookies")));
  // The lock belongs to its owner, so a failed Save must leave it in place.
  EXPECT_TRUE(std::filesystem::exists(lock));

  // A finished child left it behind.
  pid_t child = ::fork();
  // Leaves by _exit so that the child runs none of the test program's exit handlers.
  if (child == 0) ::_exit(0);
  // A failed fork gives -1, which waitpid would take as "any child".
  ASSERT_GT(child, 0);
  ::waitpid(child, nullptr, 0);
  // The child has been waited for, so its number is free again; as a zombie it would still hold
  // it.
  webtest::WriteBytes(lock, std::to_string(child) + " " + sys_MachineName() + "\n");
  start = std::chrono::steady_clock::now();
  EXPECT_EQ(store.Save(), 1);
  // Well below the two seconds above: a dead owner's lock is taken over without the wait.
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(1000));
  EXPECT_TRUE(std::filesystem::exists(dir.File("cookies")));
  EXPECT_FALSE(std::filesystem::exists(lock));

  // Another host's lock is not ours to judge.
  webtest::WriteBytes(lock, std::to_string(child) + " some-other-host\n");
  LockFile other;
  // The same dead number as before, but under another machine's name, so the lock is respected.
  EXPECT_EQ(other.Take(lock), 0);
  std::filesystem::remove(lock);
  EXPECT_EQ(other.Take(lock), 1);
  EXPECT_EQ(webtest::ReadBytes(lock), lock_OwnerText());
  other.Release();
  EXPECT_FALSE(std::filesystem::exists(lock));
}

// The cookie file and the page cache index, locked by a live run, are not
// loaded (the cache starts empty): the run goes on without them and says why, naming the lock's
// owner, instead of starting without a word.
TEST_F(CookieStoreTest, ALiveLockStopsLoadingTheCookiesAndTheCacheIndexNamingIt) {
  webtest::TempDir dir;
  // This first Init provides the cache directory, where the index's lock file is written later.
  ASSERT_EQ(WebCache::Get().Init(dir.path().string(), 1), 1);
  const std::string index = WebCache::Get().directory() + WebCache::kIndexName;
  WebCache::Get().Reset();
  struct Caught : ReportCatcher {
    void Catch(std::string_view text, int) override { texts += std::string(text) + "\n"; }
    std::string texts;
  } caught;
  const std::string held = " is held by " + std::to_string(::getpid()) + " " + sys_MachineName() + " (";
  const struct {
    std::string lock, said;
    // A deferred call, since the row's lock file must exist before the load starts.
    std::function<int()> load;
    int answer;
  } cases[] = {
      {dir.File("cookielock"), "Cookie file " + dir.File("cookies") + " is locked; cookies not loaded: ",
       [&] { return store.Load(dir.path().string(), 0); }, 0},
      {WebCache::LockName(index), "Page cache index " + index + " is locked; not loaded: ",
       [&] { return WebCache::Get().Init(dir.path().string(), 1); }, 1},
  };
  for (const auto& c : cases) {
    webtest::WriteBytes(c.lock, lock_OwnerText());
    // One catcher serves both rows; without this the second could match the first one's report.
    caught.texts.clear();
    {
      CatcherScope catching(&caught);
      EXPECT_EQ(c.load(), c.answer);
    }
    EXPECT_NE(caught.texts.find(c.said + c.lock + held), std::string::npos) << caught.texts;
    // Lets the next row meet no lock but its own.
    std::filesystem::remove(c.lock);
  }
  // The fixture empties the cookie store but not the cache.
  WebCache::Get().Reset();
}

}  // namespace
