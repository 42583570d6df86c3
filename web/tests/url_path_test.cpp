// Splitting URLs and paths, reading hrefs, and the web client's directories.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "base/sys/sys_path.h"
#include "base/sys/sys_state.h"
#include "web/path_split.h"
#include "web/url_split.h"
#include "web/web_dirs.h"
#include "web/tests/web_test_util.h"

namespace {

using webtest::U8;
using webtest::W;

// Runs one table through web_SplitUrl: an answer of 1 means the URL or bare path was split, 0 that
// it was refused.
TEST(WebSplitUrl, PartsOfUrlsAndPaths) {
  struct Case {
    const char* url;
    int answer;
    const char* scheme;
    const char* host;
    int port;
    const char* directory;
    const char* name;
  };
  // The directory runs through the last '/' and the name is what follows, so "/dav/a/b.txt" gives
  // "/dav/a/" and "b.txt". A bare path gets a leading '/' if it lacks one, an empty host and port
  // 80. Port 65535 is accepted and 65536 refused.
  const Case cases[] = {
      {"http://h", 1, "http", "h", 80, "/", ""},
      {"http://h/", 1, "http", "h", 80, "/", ""},
      {"http://h:8080", 1, "http", "h", 8080, "/", ""},
      {"http://h:8080/dav/a/b.txt", 1, "http", "h", 8080, "/dav/a/", "b.txt"},
      {"http://h/dav/", 1, "http", "h", 80, "/dav/", ""},
      {"http://h/././dav/x", 1, "http", "h", 80, "/dav/", "x"},
      {"http://h/./", 1, "http", "h", 80, "/", ""},
      {"http://h/.", 1, "http", "h", 80, "/", ""},
      {"http://h:65535/x", 1, "http", "h", 65535, "/", "x"},
      {"dav/a.txt", 1, "", "", 80, "/dav/", "a.txt"},
      {"/dav/a.txt", 1, "", "", 80, "/dav/", "a.txt"},
      {"a.txt", 1, "", "", 80, "/", "a.txt"},
      // Malformed: the parts stay empty.
      {"", 0, "", "", 80, "", ""},
      {"http://", 0, "", "", 80, "", ""},
      {"http:///dav/x", 0, "", "", 80, "", ""},
      {"http://:80/x", 0, "", "", 80, "", ""},
      {"http://h:65536/x", 0, "", "", 80, "", ""},
      {"http://h:80x/y", 0, "", "", 80, "", ""},
      {"http://h:/y", 0, "", "", 80, "", ""},
  };
  for (const Case& c : cases) {
    // The "?" can't come from any row, so a refused URL passes only if the call empties all four
    // strings itself.
    std::string scheme = "?", host = "?", directory = "?", name = "?";
    int port = -1;
    EXPECT_EQ(web_SplitUrl(c.url, scheme, host, port, directory, name), c.answer) << c.url;
    EXPECT_EQ(scheme, c.scheme) << c.url;
    EXPECT_EQ(host, c.host) << c.url;
    EXPECT_EQ(directory, c.directory) << c.url;
    EXPECT_EQ(name, c.name) << c.url;
    // A refused URL promises nothing about the port; the 80 in those rows is filler.
    if (c.answer == 1) {
      EXPECT_EQ(port, c.port) << c.url;
    }
  }
}

TEST(WebPathParts, PartsByMask) {
  struct Case {
    const char* path;
    int mask;
    const char* expected;
  };
  // Each separator belongs to exactly one part: the server takes the '/' after it, so the
  // directory starts at "dir/". A drive comes out as "c|" even when written "c:". The extension
  // starts at the last dot, so "a.b.doc" has the base name "a.b", and a ";3" suffix is in neither
  // part. Mask 63 sets the low six bits and gives the whole path back.
  const Case cases[] = {
      {"http://server/dir/sub/name.txt", PART_PROTOCOL, "http:"},
      {"http://server/dir/sub/name.txt", PART_SERVER, "//server/"},
      {"http://server/dir/sub/name.txt", PART_DIRECTORY, "dir/sub/"},
      {"http://server/dir/sub/name.txt", PART_BASENAME | PART_EXTENSION, "name.txt"},
      {"http://server/dir/sub/name.txt", 63, "http://server/dir/sub/name.txt"},
      {"c:\\dir\\a.b.doc", PART_PROTOCOL | PART_DRIVE, "c|"},
      {"c:\\dir\\a.b.doc", PART_DIRECTORY, "\\dir\\"},
      {"c:\\dir\\a.b.doc", PART_BASENAME, "a.b"},
      {"c|/dir/a.doc", PART_DRIVE | PART_DIRECTORY, "c|/dir/"},
      {"file:///c|/dir/a.doc", 63, "file:///c|/dir/a.doc"},
      {"\\\\host\\share\\x.y", PART_SERVER, "\\\\host\\"},
      {"dir/name.ext;3", PART_EXTENSION, ".ext"},
      {"dir/name.ext;3", PART_BASENAME, "name"},
      {"dir/name", PART_EXTENSION, ""},
      {"dir/name", PART_BASENAME, "name"},
      {"name.", PART_EXTENSION, "."},
      {"./a/b.c", PART_DIRECTORY, "./a/"},
      {"", 63, ""},
  };
  for (const Case& c : cases) {
    // The "<" already in the string shows that parts are appended, not assigned, and that the
    // returned count covers only the addition: "c|" returns 2 though the string then holds three
    // characters.
    WString out = W("<");
    int added = path_SplitParts(W(c.path), c.mask, out);
    EXPECT_EQ(U8(out), std::string("<") + c.expected) << c.path << " mask " << c.mask;
    EXPECT_EQ(added, static_cast<int>(std::string(c.expected).size())) << c.path;
  }
}

// A local name after a URL's last segment is the same for every spelling
// of its escapes and holds no separator and no control character.
TEST(WebLocalName, DecodedWithoutSeparatorsOrControls) {
  // Separators and controls become one '_' each after decoding, so "%07%0D%0A" gives three. A name
  // that is just ".." becomes "_", a query is cut off, and a '%' without two hex digits stays.
  const std::pair<std::string, std::string> cases[] = {
      {"a%2Bb.r6", "a+b.r6"},          {"a+b.r6", "a+b.r6"},
      {"%c3%a4.r6", "\xE4.r6"},        {"%C3%A4.r6", "\xE4.r6"},
      {"x%2Fy%5Cz.r6", "x_y_z.r6"},    {"bell%07%0D%0A.r6", "bell___.r6"},
      {"..", "_"},                     {"%2E%2E", "_"},
      {"doc.r6?version=2", "doc.r6"},  {"100%.txt", "100%.txt"},
  };
  for (const auto& [segment, name] : cases) EXPECT_EQ(web_LocalName(segment), name) << segment;
  // D0 B6 is U+0436, which has no single-byte Latin-1 form like the E4 above, so only the equality
  // of both spellings and the absence of escapes are checked.
  EXPECT_EQ(web_LocalName("%d0%b6.r6"), web_LocalName("%D0%B6.r6"));
  EXPECT_EQ(web_LocalName("%d0%b6.r6").find('%'), std::string::npos);
}

// Bytes that are not UTF-8 are not all one U+FFFD: each name keeps its
// bytes and reaches the kernel as them. A C1 control is a control too.
TEST(WebLocalName, BytesThatAreNotUtf8StayTheirBytes) {
  // The setting outlives the test, so the old value is put back at the end; EXPECT rather than
  // ASSERT lets a failure still reach that line.
  const bool before = sys_SetNamesUtf8(true);
  EXPECT_NE(web_LocalName("%E9t%E9.txt"), web_LocalName("%E8t%E8.txt"));
  EXPECT_EQ(sys_ToNativeText(web_LocalName("%E9t%E9.txt")), "\xE9t\xE9.txt");
  // C2 85 is the single control U+0085 and gives one '_', C3 A9 is valid UTF-8 and stays, and the
  // lone FF passes through as it is.
  EXPECT_EQ(sys_ToNativeText(web_LocalName("%C2%85x%C3%A9%FF.txt")), "_x\xC3\xA9\xFF.txt");
  sys_SetNamesUtf8(before);
}

TEST(WebHref, AbsoluteAndPathHrefsArePercentDecoded) {
  EXPECT_EQ(U8(web_HrefPath("/dav/a%20b&c.txt")), "/dav/a b&c.txt");
  EXPECT_EQ(U8(web_HrefPath("http://127.0.0.1:8080/dav/%C3%A9t%C3%A9/")), "/dav/\xC3\xA9t\xC3\xA9/");
  EXPECT_EQ(U8(web_HrefPath("http://h")), "/");
  // Decoding is a single pass that leaves incomplete or non-hex escapes alone.
  EXPECT_EQ(url_PercentDecode("100%25 %zz %4"), "100% %zz %4");
}

// Starts each test with the three variables unset and puts the process's own values back
// afterwards, since the environment is shared with the other tests in the process.
class WebDirs : public ::testing::Test {
 protected:
  void SetUp() override {
    Save("ORVA_HOME", home_);
    Save("ORVA_CACHE", cache_);
    Save("HOME", user_home_);
  }
  void TearDown() override {
    Restore("ORVA_HOME", home_);
    Restore("HOME", user_home_);
    Restore("ORVA_CACHE", cache_);
    sys_ResetForTests();
  }
  // The flag tells an unset variable from an empty one, and the value is copied before unsetenv,
  // after which getenv's pointer can't be relied on.
  static void Save(const char* name, std::pair<bool, std::string>& slot) {
    const char* value = std::getenv(name);
    slot = {value != nullptr, value ? value : ""};
    unsetenv(name);
    sys_ResetForTests();
  }
  static void Restore(const char* name, const std::pair<bool, std::string>& slot) {
    if (slot.first) {
      setenv(name, slot.second.c_str(), 1);
    } else {
      unsetenv(name);
    }
  }
  std::pair<bool, std::string> home_, cache_, user_home_;
};

TEST_F(WebDirs, DefaultHomeIsSetInTheEnvironment) {
  setenv("HOME", "/home/tester", 1);
  sys_ResetForTests();
  std::string directory = "?";
  EXPECT_EQ(web_GetHomeDir(directory), 0);
  EXPECT_EQ(directory, "");
  web_SetDefaultHome();
  const std::string expected = "/home/tester/orva/home/";
  EXPECT_EQ(web_GetHomeDir(directory), 1);
  EXPECT_EQ(directory, expected);
  const char* value = std::getenv("ORVA_HOME");
  ASSERT_NE(value, nullptr);
  EXPECT_EQ(std::string(value), expected);
  // A home that is set stays.
  setenv("ORVA_HOME", "/srv/orva/", 1);
  // Resets the sys layer after the change of environment, so the second half doesn't rest on state
  // from the first.
  sys_ResetForTests();
  web_SetDefaultHome();
  EXPECT_EQ(web_GetHomeDir(directory), 1);
  EXPECT_EQ(directory, "/srv/orva/");
}

TEST_F(WebDirs, CacheDirOnlyWhenSet) {
  std::string directory = "?";
  EXPECT_EQ(web_GetCacheDir(directory), 0);
  setenv("ORVA_CACHE", "/var/cache/orva/", 1);
  // No reset comes between setenv and this call, so the earlier "not set" answer must not be
  // remembered.
  EXPECT_EQ(web_GetCacheDir(directory), 1);
  EXPECT_EQ(directory, "/var/cache/orva/");
}

}  // namespace
