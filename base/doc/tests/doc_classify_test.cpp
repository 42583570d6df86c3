/*
 * Checks how a document name, alone or against a base name, becomes a kind letter and a canonical
 * name, and which source object doc_Open builds for it. The classification tests run through
 * tables of names; the others open a handle and ask it for its source, path, kind, encoding and
 * times. Results depend on environment variables and other process-wide state, so the fixture
 * resets that state around each test.
 */
#include <gtest/gtest.h>

#include "base/doc/doc_handle.h"
#include "base/doc/doc_names.h"
#include "base/doc/link_source.h"
#include "base/doc/list_sources.h"
#include "base/doc/plain_source.h"
#include "base/doc/tests/doc_test_util.h"
#include "base/names/convert_table.h"
#include "base/sys/sys_env.h"
#include "base/sys/sys_path.h"
#include "base/sys/sys_state.h"

namespace {

using doctest::Reports;
using doctest::TempDir;

class Classify : public ::testing::Test {
 protected:
  void SetUp() override {
    sys_ResetForTests();
    convert_ResetForTests();
    url_CurrentDir(cwd_url_);
  }
  // With the server setting left in place, managed names would classify as web names in whatever
  // test runs next, so it is cleared along with the rest.
  void TearDown() override {
    env_Set("KIVRASTO_SERVER", "");
    sys_ResetForTests();
    convert_ResetForTests();
  }
  // URL of the current directory. It ends in a slash, since the table appends file names to it
  // directly.
  std::string cwd_url_;
};

// The letter is '(' for one managed document, 'o' for a listing (a pattern or no document name)
// and 0 for a name that is refused, such as one without its closing bracket. A base supplies only
// what the name leaves out: ".bak" against doc1.txt gives doc1.bak. "(P;)x" takes v from the base
// because P matches p without regard to case, while "(q;)x" names something else and keeps its
// second part empty.
TEST_F(Classify, ManagedIdentitiesAndTheirListings) {
  struct Case {
    const char* name;
    const char* base;
    char letter;
    const char* canonical;
  } cases[] = {
      {"()", "", 'o', "(;);"},
      {"(p;v)", "", 'o', "(p;v);"},
      {"(p;v)*.txt", "", 'o', "(p;v)*.txt;"},
      {"(p;v)doc.txt", "", '(', "(p;v)doc.txt;"},
      {"  (p;v)doc.txt  ", "", '(', "(p;v)doc.txt;"},
      {"(p;v)doc.txt;3", "", '(', "(p;v)doc.txt;3"},
      {"(p;v", "", 0, ""},
      // Relative to a managed base.
      {"doc2.txt", "(p;v)doc1.txt", '(', "(p;v)doc2.txt;"},
      {".bak", "(p;v)doc1.txt", '(', "(p;v)doc1.bak;"},
      {"(q;)x", "(p;v)y", '(', "(q;)x;"},
      {"(P;)x", "(p;v)y", '(', "(P;v)x;"},
      {"(;w)x", "(p;v)y", '(', "(p;w)x;"},
      {"*.txt", "(p;v)y", 'o', "(p;v)*.txt;"},
      {"", "(p;v)doc.txt", '(', "(p;v)doc.txt;"},
  };
  for (const Case& c : cases) {
    std::string out;
    EXPECT_EQ(name_Classify(c.name, c.base, out), c.letter) << c.name << " / " << c.base;
    // A refused name has no canonical form, so the output is compared only when a letter came
    // back.
    if (c.letter) {
      EXPECT_EQ(out, c.canonical) << c.name << " / " << c.base;
    }
  }
}

TEST_F(Classify, FileWebAndLinkNames) {
  // The part before the colon names a variable whose value takes its place: KVDOC_FOO:x.txt
  // becomes /srv/foo/x.txt. The table's KVDOC_UNSET_NAME is given no value, so that name is
  // refused.
  env_Set("KVDOC_FOO", "/srv/foo/");
  struct Case {
    std::string name;
    std::string base;
    char letter;
    std::string canonical;
  } cases[] = {
      {"/abs/a.txt", "", ' ', "file:///abs/a.txt"},
      {"./rel.txt", "", ' ', cwd_url_ + "rel.txt"},
      {"rel.txt", "", ' ', cwd_url_ + "rel.txt"},
      {"sub/../rel.txt", "", ' ', cwd_url_ + "rel.txt"},
      {"KVDOC_FOO:x.txt", "", ' ', "file:///srv/foo/x.txt"},
      {"KVDOC_UNSET_NAME:x.txt", "", 0, ""},
      {"C:\\dir\\a.txt", "", ' ', "file:///C|/dir/a.txt"},
      {"file:///", "", ' ', "file:///"},
      {"/abs/*.txt", "", ' ', "file:///abs/*.txt"},
      {"http://h/a.txt", "", ':', "http://h/a.txt"},
      {"www.h/a.txt", "", ':', "http://www.h/a.txt"},
      {"javascript:document.location", "", 'j', "javascript:document.location"},
      {"mailto:x@y", "", 0, ""},
      // With a base name.
      {"b.txt", "/abs/a.txt", ' ', "file:///abs/b.txt"},
      {"b.txt", "http://h/d/a.txt", ':', "http://h/d/b.txt"},
      {"b.txt", "plain", ' ', cwd_url_ + "b.txt"},
      {"/x/b.txt", "file:///abs/", ' ', "file:///x/b.txt"},
  };
  for (const Case& c : cases) {
    std::string out;
    EXPECT_EQ(name_Classify(c.name, c.base, out), c.letter) << c.name << " / " << c.base;
    if (c.letter) {
      EXPECT_EQ(out, c.canonical) << c.name << " / " << c.base;
    }
  }
}

TEST_F(Classify, ServerSettingTurnsIdentitiesIntoWebNames) {
  env_Set("KIVRASTO_SERVER", "http://srv/docs/");
  std::string out;
  EXPECT_EQ(name_Classify("(p;v)doc", "", out), ':');
  // The brackets go, the ';' becomes '|' and the document follows after a slash, all appended to
  // the server address.
  EXPECT_EQ(out, "http://srv/docs/p|v/doc");
}

TEST_F(Classify, OpenBuildsTheSourceOfEachKind) {
  TempDir dir;
  doctest::WriteBytes(dir.File("a.txt"), "x\r\n");
  auto plain = doc_Open(dir.File("a.txt"));
  ASSERT_TRUE(plain);
  EXPECT_NE(dynamic_cast<PlainFileSource*>(&plain->source()), nullptr);
  EXPECT_EQ(plain->IsWild(), 0);
  EXPECT_EQ(plain->PathName(), dir.File("a.txt"));
  EXPECT_EQ(plain->ExistsOnDisk(), 1);

  // A directory is a plain name unless a listing is asked for.
  auto directory = doc_Open(dir.path().string());
  ASSERT_TRUE(directory);
  EXPECT_EQ(directory->IsWild(), 0);
  auto listing = doc_Open(dir.path().string(), "", true);
  ASSERT_TRUE(listing);
  EXPECT_NE(listing->source().AsFileList(), nullptr);
  std::string name;
  listing->GetName(name);
  EXPECT_EQ(name, "file://" + dir.path().string() + "/*");
  EXPECT_EQ(listing->DetectKind(), DOC_WILD);
  EXPECT_STREQ(doc_KindName(listing->DetectKind()), "WILD");

  // This name gives a listing even though none was asked for, unlike the directory opened above.
  auto all_drives = doc_Open("file:///");
  ASSERT_TRUE(all_drives);
  EXPECT_NE(all_drives->source().AsFileList(), nullptr);
  // Comparing with the whole mask requires all three bits, 0x100, 0x80 and 0x40; a test for
  // nonzero would pass with just one.
  EXPECT_EQ(all_drives->source().State() & 0x1c0u, 0x1c0u);

  auto managed_listing = doc_Open("(p;v)*.txt");
  ASSERT_TRUE(managed_listing);
  EXPECT_NE(managed_listing->source().AsManagedList(), nullptr);
  EXPECT_EQ(managed_listing->IsWild(), 1);

  // The fourth argument is the link's target. It can be read as a document: the path leads to a
  // file holding the target and a CR LF, or to an empty file when no target was given, as with the
  // second link.
  auto link = doc_Open("javascript:document.location", "", false, "http://h/target");
  ASSERT_TRUE(link);
  ASSERT_NE(link->source().AsLink(), nullptr);
  EXPECT_EQ(doctest::ReadBytes(link->PathName()), "http://h/target\r\n");
  EXPECT_EQ(link->Exists(), 1);
  auto other_link = doc_Open("javascript:void(0)");
  ASSERT_TRUE(other_link);
  EXPECT_EQ(doctest::ReadBytes(other_link->PathName()), "");

  EXPECT_FALSE(doc_Open("KVDOC_UNSET_NAME:x"));
}

// Opening has to succeed without a single report, whether or not a document stands behind the
// name.
TEST_F(Classify, ManagedAndWebNamesOpenTheirSources) {
  Reports reports;
  auto managed = doc_Open("(p;v)doc.txt");
  ASSERT_TRUE(managed);
  EXPECT_NE(managed->source().AsManaged(), nullptr);
  auto web = doc_Open("http://h/a.txt");
  ASSERT_TRUE(web);
  EXPECT_NE(web->source().AsWeb(), nullptr);
  EXPECT_TRUE(reports.texts.empty());
}

TEST_F(Classify, HandleSettingsAndNameParts) {
  TempDir dir;
  // The first line is what makes DetectKind answer DOC_ORVAML further down.
  doctest::WriteBytes(dir.File("note.rvtx"), "#ORVAML 1.0\r\nx\r\n");
  auto handle = doc_Open(dir.File("note.rvtx"));
  ASSERT_TRUE(handle);
  EXPECT_EQ(handle->encoding(), 4);
  EXPECT_EQ(handle->line_ends(), 1);
  // The argument is not kept as it stands: 5 reads back as 1, and 0 returns to 4, the value the
  // handle had when opened.
  handle->SetEncoding(5);
  EXPECT_EQ(handle->encoding(), 1);
  handle->SetEncoding(0);
  EXPECT_EQ(handle->encoding(), 4);
  std::string out;
  handle->GetFileName(out);
  EXPECT_EQ(out, "note.rvtx");
  handle->GetParts(URL_SCHEME, out);
  EXPECT_EQ(out, "file");
  EXPECT_EQ(handle->DetectKind(), DOC_ORVAML);

  auto missing = doc_Open(dir.File("missing.txt"));
  ASSERT_TRUE(missing);
  int status = 0;
  // The status tells that there is no time to be had; the returned time is not looked at.
  missing->GetModTime(status);
  EXPECT_EQ(status, -1);
  // A file that does not exist still has a kind, the flat one, so a kind alone does not prove
  // existence.
  EXPECT_EQ(missing->DetectKind(), DOC_FLAT);
  EXPECT_EQ(handle->SetModTime(1000000000), 0);
  EXPECT_EQ(handle->GetModTime(status), 1000000000);
  EXPECT_EQ(status, 0);
}

}  // namespace
