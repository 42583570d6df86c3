/*
 * Checks how document names become URLs and paths, and how URLs are split, joined, resolved and
 * cut into parts. Most tests walk a table and pass a copy of the input to a function that rewrites
 * the string in place or fills an output argument, so the original stays at hand for the failure
 * message. The outcome of logical names, server mapping and the current directory depends on
 * process-wide state, which the fixture resets around each test. The later tests tie the layers
 * together: names outside Latin-1 go through the whole chain, and one logical name must lead to
 * the same path through path_FullName and through doc_Open.
 */
#include "base/doc/doc_names.h"

#include <gtest/gtest.h>

#include "base/doc/doc_handle.h"
#include "base/names/path_names.h"
#include "base/sys/sys_env.h"
#include "base/sys/sys_path.h"
#include "base/sys/sys_state.h"
#include "base/sys/files/temp_names.h"

namespace {

class DocNames : public ::testing::Test {
 protected:
  void SetUp() override { sys_ResetForTests(); }
  // The server variable is blanked because ManagedIdentitiesMapOntoTheServer sets it, and the
  // environment outlives a test. Left set, it would make that test's first check fail on a
  // repeated run in the same process, since the check expects an unmapped name.
  void TearDown() override {
    env_Set("KIVRASTO_SERVER", "");
    sys_ResetForTests();
  }
};

TEST_F(DocNames, FileNamesBecomeFileUrls) {
  struct Case {
    const char* in;
    const char* file_url;
    const char* absolute;
  } cases[] = {
      {"C:\\dir\\a.txt", "file:///C|/dir/a.txt", "file:///C|/dir/a.txt"},
      {"\\\\srv\\sh\\a.txt", "file:////srv/sh/a.txt", "file:////srv/sh/a.txt"},
      {"www.host/a", "www.host/a", "http://www.host/a"},
      {"/abs/a.txt", "/abs/a.txt", "file:///abs/a.txt"},
      {"\\abs\\a.txt", "/abs/a.txt", "file:///abs/a.txt"},
      {"rel/a.txt", "rel/a.txt", "rel/a.txt"},
      {"http://h/a", "http://h/a", "http://h/a"},
      {"x", "x", "x"},
  };
  for (const Case& c : cases) {
    std::string text = c.in;
    url_FileUrl(text);
    EXPECT_EQ(text, c.file_url) << c.in;
    // The first call has rewritten text, so it is filled again: url_Absolute must be judged on the
    // raw name, not on the result of url_FileUrl.
    text = c.in;
    url_Absolute(text);
    EXPECT_EQ(text, c.absolute) << c.in;
  }
}

TEST_F(DocNames, FileUrlsTurnBackIntoPaths) {
  struct Case {
    const char* in;
    const char* path;
  } cases[] = {
      {"file:///C|/d/", "C:/d/"},          {"file:///abs/a.txt", "/abs/a.txt"},
      {"file:////srv/sh/a", "//srv/sh/a"}, {"file:///", "?:\\*"},
      {"file:///*", "?:\\*"},              {"http://h/a", "http://h/a"},
  };
  for (const Case& c : cases) {
    std::string text = c.in;
    url_ToPath(text);
    EXPECT_EQ(text, c.path) << c.in;
  }
}

TEST_F(DocNames, CurrentDirectoryUrlEndsInASlash) {
  std::string url;
  url_CurrentDir(url);
  std::string expected = "file://" + sys_CurrentDir();
  if (expected.back() != '/') expected += '/';
  EXPECT_EQ(url, expected);
}

TEST_F(DocNames, SplitAndJoin) {
  UrlParts parts;
  url_Split(parts, "http://h");
  EXPECT_EQ(parts.scheme, "http");
  EXPECT_EQ(parts.netloc, "h");
  EXPECT_EQ(parts.path + parts.params + parts.query + parts.fragment, "");
  std::string joined;
  url_Join(parts, joined);
  // Split and join are not exact inverses for a bare host: an empty path comes back as "/".
  EXPECT_EQ(joined, "http://h/");

  url_Split(parts, "http://h:80/a/b.txt;p?q#f");
  EXPECT_EQ(parts.netloc, "h:80");
  EXPECT_EQ(parts.path, "/a/b.txt");
  EXPECT_EQ(parts.params, "p");
  EXPECT_EQ(parts.query, "q");
  EXPECT_EQ(parts.fragment, "f");
  url_Join(parts, joined);
  EXPECT_EQ(joined, "http://h:80/a/b.txt;p?q#f");

  // The same UrlParts still holds the port, query and fragment of the previous URL. The joined
  // result shows that url_Split clears what the new text lacks, or ";p?q#f" would reappear.
  url_Split(parts, "javascript:document.location");
  EXPECT_EQ(parts.scheme, "javascript");
  EXPECT_EQ(parts.path, "document.location");
  url_Join(parts, joined);
  EXPECT_EQ(joined, "javascript:document.location");

  // A character that cannot stand in a scheme means there is none.
  url_Split(parts, "a b:c");
  EXPECT_EQ(parts.scheme, "");
  EXPECT_EQ(parts.path, "a b:c");
}

// A part selected alone comes without its delimiters, as in "http" or "q", and delimiters appear
// when parts are combined. The name stops before the dot, the extension starts after it, and
// asking for both restores the dot. Host plus name gives "//hname": no slash is put in for a
// directory that was not selected.
TEST_F(DocNames, SelectParts) {
  UrlParts parts;
  url_Split(parts, "http://h/d/name.ext;p?q#f");
  struct Case {
    int flags;
    const char* out;
  } cases[] = {
      {URL_SCHEME, "http"},
      {URL_NETLOC, "h"},
      {URL_PATH, "/d/name.ext"},
      {URL_QUERY, "q"},
      {URL_SCHEME | URL_NETLOC, "http://h"},
      {URL_SCHEME | URL_NETLOC | URL_PATH | URL_PARAMS | URL_QUERY | URL_FRAGMENT, "http://h/d/name.ext;p?q#f"},
      {URL_NAME | URL_EXTENSION, "name.ext"},
      {URL_NAME, "name"},
      {URL_EXTENSION, "ext"},
      {URL_NETLOC | URL_NAME, "//hname"},
  };
  for (const Case& c : cases) {
    std::string out;
    url_SelectParts(parts, c.flags, out);
    EXPECT_EQ(out, c.out) << std::hex << c.flags;
  }
}

TEST_F(DocNames, ResolveRelativeNames) {
  struct Case {
    const char* name;
    const char* base;
    const char* out;
  } cases[] = {
      {"b/../c.txt", "file:///C|/d/e/f.txt", "file:///C|/d/e/c.txt"},
      {"../x", "http://h/a/b/c", "http://h/a/x"},
      {"?q", "http://h/a;p", "http://h/a;p?q"},
      {"#f", "http://h/a;p", "http://h/a;p#f"},
      {"/a/../b/../c", "http://h/x/y", "http://h/c"},
      {"", "http://h/a", "http://h/a"},
      {"ftp://o/p", "http://h/a", "ftp://o/p"},
      {"//o/p", "http://h/a", "http://o/p"},
      {"./rel/a.txt", "file:///home/u/", "file:///home/u/rel/a.txt"},
      {"./", "file:///home/u/", "file:///home/u/"},
      {"a/..", "file:///home/u/", "file:///home/u/"},
      {"../../../x", "file:///a/b/", "file:///x"},
      {"/abs/./a", "file:///home/u/", "file:///abs/a"},
  };
  for (const Case& c : cases) {
    std::string out;
    url_Resolve(c.name, c.base, out);
    EXPECT_EQ(out, c.out) << c.name << " against " << c.base;
  }
}

// A character outside Latin-1 is ESC and two code bytes, which may be the
// bytes of '/', '\\', ':', '.', '#', '?', ';' or '|' (Я is U+042F, 山
// U+5C71, к U+043A, Ю U+042E, U+4E23, U+4E3F, U+4E3B, U+7C41): the name
// rules cut names at characters only, and every such name comes back from
// its file URL as it went in.
TEST_F(DocNames, NamesOutsideLatin1AreCutAtCharactersNotAtCodeBytes) {
  // Two entries go beyond the list above. E3 A8 80 is U+3A00, whose code bytes are ':' and zero.
  // F0 9F 90 AF is U+1F42F, above the 16-bit range; its surrogate pair is D83D DC2F, and the last
  // byte is again that of '/'.
  for (const char* utf8 : {"\xD0\xAF", "\xE5\xB1\xB1", "\xD0\xBA", "\xD0\xAE", "\xE4\xB8\xA3", "\xE4\xB8\xBF",
                           "\xE4\xB8\xBB", "\xE7\xB1\x81", "\xE3\xA8\x80", "\xF0\x9F\x90\xAF"}) {
    const std::string c = sys_FromUtf8Name(utf8);
    const std::string dir = "/d" + c + "/e" + c;
    // The character is placed directly beside real slashes and the real dot, so a cut that is off
    // by even one byte shows up in one of the checks below.
    const std::string name = dir + "/" + c + "x" + c + ".t" + c;
    std::string url = name;
    url_Absolute(url);
    EXPECT_EQ(url, "file://" + name) << utf8;
    UrlParts parts;
    url_Split(parts, url);
    EXPECT_EQ(parts.scheme, "file") << utf8;
    EXPECT_EQ(parts.path, name) << utf8;
    EXPECT_TRUE(parts.query.empty() && parts.params.empty() && parts.fragment.empty()) << utf8;
    std::string selected;
    url_SelectParts(parts, URL_NAME, selected);
    EXPECT_EQ(selected, c + "x" + c) << utf8;
    url_SelectParts(parts, URL_EXTENSION, selected);
    EXPECT_EQ(selected, "t" + c) << utf8;
    std::string resolved;
    // The base is the URL of the name itself: its file part goes first, then ".." removes the "/e"
    // directory, which leaves "/d" plus the character.
    url_Resolve("../" + c + ".u", url, resolved);
    EXPECT_EQ(resolved, "file:///d" + c + "/" + c + ".u") << utf8;
    std::string path = url;
    url_ToPath(path);
    EXPECT_EQ(path, name) << utf8;
    std::string logical = "A" + c + "B";
    EXPECT_EQ(name_ExpandLogical(logical), 1) << utf8 << ": no colon, no logical name";
    EXPECT_EQ(logical, "A" + c + "B") << utf8;
    std::string with_backslash = c + "\\" + c;
    url_FileUrl(with_backslash);
    EXPECT_EQ(with_backslash, c + "/" + c) << utf8;
    std::string classified;
    EXPECT_EQ(name_Classify(c + ".txt", "file:///d" + c + "/", classified), NAME_FILE) << utf8;
    EXPECT_EQ(classified, "file:///d" + c + "/" + c + ".txt") << utf8;
  }
}

// A value without a final separator gets one, so /srv/p and x.cfg give /srv/p/x.cfg, and a slash
// already leading the rest is not doubled. Drive letters, URL schemes, the mixed-case Abc and a
// prefix containing slashes are not taken for logical names and count as success with the text
// unchanged. An unset upper-case name returns 0.
TEST_F(DocNames, ExpandLogicalNames) {
  env_Set("KVDOC_PROJ", "/p/");
  env_Set("KVDOC_DRIVE", "D:\\p\\");
  env_Set("KVDOC_BARE", "/srv/p");
  struct Case {
    const char* in;
    int result;
    const char* out;
  } cases[] = {
      {"KVDOC_PROJ:mount.cfg", 1, "/p/mount.cfg"},
      {"KVDOC_DRIVE:mount.cfg", 1, "D:\\p\\mount.cfg"},
      {"KVDOC_BARE:x.cfg", 1, "/srv/p/x.cfg"},
      {"KVDOC_BARE:/x.cfg", 1, "/srv/p/x.cfg"},
      {"c:\\x", 1, "c:\\x"},
      {"C:\\x", 1, "C:\\x"},
      {"http://h/a", 1, "http://h/a"},
      {"Abc:x", 1, "Abc:x"},
      {"KVDOC_UNSET_NAME:x", 0, ""},
      {"/DATA/A:B", 1, "/DATA/A:B"},
      {"", 1, ""},
  };
  for (const Case& c : cases) {
    std::string text = c.in;
    EXPECT_EQ(name_ExpandLogical(text), c.result) << c.in;
    // After a failure the text is not compared, so the empty string in that row of the table is no
    // promise about what the call leaves behind.
    if (c.result) {
      EXPECT_EQ(text, c.out) << c.in;
    }
  }
  std::string home = "~/notes.txt";
  name_ExpandLogical(home);
  // "~/" is replaced as a whole and nothing is inserted before notes.txt, so the separator has to
  // come from rafcc_HomeDir itself.
  EXPECT_EQ(home, rafcc_HomeDir() + "notes.txt");
}

// A logical name whose value lacks a final separator names one file,
// whether the path layer or the document layer expands it.
TEST_F(DocNames, OneLogicalNameOnePath) {
  env_Set("KVDOC_BARE", "/srv/p");
  for (const char* name : {"KVDOC_BARE:x.cfg", "KVDOC_BARE:sub/x.cfg"}) {
    int error = 0;
    const std::string full = path_FullName(name, "", error);
    ASSERT_EQ(error, 0) << name;
    auto handle = doc_Open(name);
    ASSERT_TRUE(handle) << name;
    EXPECT_EQ(handle->PathName(), full) << name;
  }
  // The loop shows only that both layers agree with each other; this line pins the path they have
  // to agree on.
  int error = 0;
  EXPECT_EQ(path_FullName("KVDOC_BARE:x.cfg", "", error), "/srv/p/x.cfg");
}

// Without a server the identity stays as written. With one, the parentheses go, ';' becomes '|'
// and a slash follows, so (prod;ver)dir/a.txt turns into prod|ver/dir/a.txt behind the server
// address. A name with no leading identity is left alone even when a server is set.
TEST_F(DocNames, ManagedIdentitiesMapOntoTheServer) {
  std::string text = "(prod;ver)dir/a.txt";
  name_MapToServer(text);
  EXPECT_EQ(text, "(prod;ver)dir/a.txt");
  env_Set("KIVRASTO_SERVER", "http://srv/docs/");
  name_MapToServer(text);
  EXPECT_EQ(text, "http://srv/docs/prod|ver/dir/a.txt");
  text = "/x";
  name_MapToServer(text);
  EXPECT_EQ(text, "/x");
}

}  // namespace
