// The show and check commands as users run them: every command a process of
// the command program on a hand-written store.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <cstdlib>
#include <string>
#include <vector>

#include "base/sys/sys_env.h"
#include "engine/tests/life_fixture.h"

namespace {

// Product p: the work version w on r2; r2 (aliases x, y) and r1 on line w,
// the prerelease r1p on line B and the archive old on line A. Product sub
// is a child of p; a version of grp lists h, which only the hierarchy
// knows. m lies under a directory that the mount table maps onto the
// store. The product base is in the order the system keeps it.
class ShowStore : public ::testing::Test {
 protected:
  void SetUp() override {
    const std::string& root = store.Root();
    mount_ = root.substr(0, root.size() - 1);
    store.AddProduct("grp", "1.0", {"+w--1.0", "%h " + root + " r1 "});
    store.AddProduct("h", "r1", {"+w--r1", "$a.txt;9--4"});
    store.AddProduct("m", "1.0", {"+w--1.0"});
    store.AddProduct("p", "w",
                     {"+w-r2-", "+w-r1-r2-x,y", "$a.txt;2--3", "$b.doc;1--2", "%sub " + root + " 1.0 ",
                      "+w--r1", "$a.txt;1--1", "$b.doc;1--2", "+B-r1-r1p--1", "$a.txt;1-B1-4",
                      "+A-r1-old--2"});
    store.AddWorkVersion("p", "w", {"$a.txt;3--", "$b.doc;1--2", "$c.txt;1--", "%sub " + root + " 1.0 "});
    store.AddProduct("sub", "1.0", {"+w--1.0", "$s.txt;1--1"});
    store.WriteBase({"/docs a/b", "/tools c"});
    // The base as users have it: m under its mounted name, sub overridden,
    // h not listed (grp's version lists it).
    std::string base = StoreFixture::ReadFile(store.BaseFile());
    Replace(base, "%m " + root, "%m /kvmount/");
    Replace(base, "%sub " + root + " 1.0 ", "%sub " + root + " 1.0 #");
    const size_t h = base.find("%h ");
    base.erase(h, base.find('\n', h) + 1 - h);
    StoreFixture::WriteFile(store.BaseFile(), base);
    StoreFixture::WriteFile(root + "mount.cfg", "/kvmount " + mount_ + "\n");
    if (const char* home = std::getenv("HOME")) old_home_ = home;
    env_Set("HOME", mount_);
  }
  void TearDown() override { env_Set("HOME", old_home_); }

  static void Replace(std::string& text, const std::string& from, const std::string& to) {
    const size_t at = text.find(from);
    ASSERT_NE(at, std::string::npos) << from;
    text.replace(at, from.size(), to);
  }

  // "exit code|output" with the store's root written as "~/".
  std::string Run(const std::vector<std::string>& words) {
    const CommandRun run = store.Run(words);
    std::string output = run.output;
    for (size_t at; (at = output.find(store.Root())) != std::string::npos;) output.replace(at, store.Root().size(), "~/");
    return std::to_string(run.exit_code) + "|" + output;
  }

  LifeStore store;
  std::string mount_;
  std::string old_home_;
};

TEST_F(ShowStore, ListingsOfProductsVersionsAndPaths) {
  struct Case {
    std::vector<std::string> words;
    const char* expected;
  };
  const Case cases[] = {
      {{"show", "status", "p", "w"}, "0|Update\n"},
      {{"show", "status", "p", "r1p"}, "0|Prerelease\n"},
      {{"show", "status", "p", "x"}, "0|Release\n"},
      {{"show", "status", "p", "old"}, "0|Archive\n"},
      {{"show", "versions", "p"}, "0|w\nr2\nr1\nr1p\nold\n"},
      {{"show", "alias", "p"}, "0|r2 x y\n"},
      {{"show", "ancestor", "p", "r2"}, "0|r1\n"},
      {{"show", "ancestor", "p", "nine"}, "1|show ancestor: unknown version: (p;nine)\n"},
      {{"show", "currentversion", "p"}, "0|w\n"},
      {{"show", "workpath", "p"}, "0|~/wp\n"},
      {{"show", "workpath", "p", "r1"}, "0|"},
      {{"show", "cil", "p"}, "0|~/wp/cil.cil\n"},
      {{"show", "cil", "p", "r2"}, "0|~/rp/cil.cil\n"},
      {{"show", "cil", "q"}, "1|show cil: unknown product: q\n"},
            {{"show", "rootpath", "m"}, "0|/kvmount/\n"},
      {{"show", "rootpath", "m", "all"}, "0|/kvmount/\n"},
      {{"show", "rootpath", "h"}, "1|show rootpath: unknown product: h\n"},
      {{"show", "rootpath", "h", "ALL"}, "0|~/\n"},
      {{"show", "rootpath", "nowhere", "all"}, "1|show rootpath: unknown product: nowhere\n"},
      {{"show", "path", "docs"}, "0|a/b\n"},
      {{"show", "path"}, "0|docs a/b\ntools c\n"},
      {{"show", "path", "none"}, "1|show path: path not found: none\n"},
      {{"show", "products", "p"}, "0|sub\n"},
      {{"show", "products", "p", "r1"}, "0|"},
      {{"show", "baseproducts"}, "0|grp\nm\np\nsub\n"},
      {{"show", "override"}, "0|sub\n"},
      {{"show", "all"}, "0|grp\nh\nm\np\nsub\n"},
      // Only product references lead a view into the versions of a product.
      {{"show", "view"}, "0|grp\nm\np\nsub\n"},
      {{"show", "filestatus", "(p;r2)a.txt"}, "0|Release\n"},
      {{"show", "filestatus", "(p;w)a.txt"}, "0|Update\n"},
      {{"show", "filestatus", "(p;w)zz.txt"}, "1|show filestatus: (p;w)zz.txt: no document zz.txt in (p;w)\n"},
      {{"show", "fileversions", "(p;w)a.txt"}, "0|3\n2\n1\nB11\n"},
      {{"show", "fileversions", "(p;w)a.txt;77"}, "0|3\n2\n1\nB11\n"},
      {{"show", "fileversions", "(q;w)a.txt"}, "1|show fileversions: unknown product: q\n"},
      {{"check", "all"}, "0|"},
  };
  for (const Case& c : cases) {
    std::string line;
    for (const std::string& word : c.words) line += word + " ";
    EXPECT_EQ(Run(c.words), c.expected) << line;
  }
  // The mount table gives m's location on this machine.
  EXPECT_EQ(Run({"show", "mountedrootpath", "m"}), "0|" + mount_ + "\n");
}

TEST_F(ShowStore, CheckAllNamesEveryUserOfAProductUsedTwice) {
  store.AddProduct("q", "1.0", {"+w--1.0", "%sub " + store.Root() + " 1.0 "});
  EXPECT_EQ(Run({"check", "all"}), "0|product sub is referenced from:\np\nq\n");
}

TEST_F(ShowStore, ComparisonsOfRelatedAndUnrelatedVersions) {
  store.AddProduct("u", "v1", {"+w--v1", "$a.txt;1--1", "+b--v2", "$a.txt;1--2"});
  struct Case {
    std::vector<std::string> words;
    const char* expected;
  };
  const Case cases[] = {
      {{"show", "junction", "p", "r2", "r1p"}, "0|r1\n"},
      {{"show", "junction", "p", "w", "old"}, "0|r1\n"},
      {{"show", "junction", "p", "w", "nine"}, "1|show junction: unknown version: (p;nine)\n"},
      {{"show", "junction", "u", "v1", "v2"}, "1|"},
      // r2 lies on the line of development of the junction r1.
      {{"show", "closest", "p", "r2", "r1p"}, "0|r2\n"},
      {{"show", "closest", "p", "r1p", "r2"}, "0|r2\n"},
      {{"show", "closest", "p", "r1p", "old"}, "0|"},
      {{"show", "closest", "u", "v1", "v2"}, "0|"},
      {{"show", "difference", "p", "w", "r2"}, "0|a.txt\n"},
      {{"show", "new", "p", "w", "r2"}, "0|c.txt\n"},
      {{"show", "new", "p", "r2", "w"}, "0|"},
      {{"show", "difference", "u", "v1", "v2"}, "0|"},
      {{"show", "new", "u", "v1", "v3"}, "1|show new: unknown version: (u;v3)\n"},
      {{"show", "changed", "p", "w", "r1"}, "0|a.txt\n"},
      {{"show", "conflicts", "p", "w", "r1p"}, "0|a.txt\n"},
      {{"show", "changed", "u", "v1", "v2"}, "1|"},
  };
  for (const Case& c : cases) {
    std::string line;
    for (const std::string& word : c.words) line += word + " ";
    EXPECT_EQ(Run(c.words), c.expected) << line;
  }
}

TEST_F(ShowStore, AConflictMarkedAsResolved) {
  store.AddWorkVersion("p", "w", {"$a.txt;3--", "$b.doc;1--2", "$c.txt;1--", "$vba.oaf;1--"});
  // An attribute file that the version lists but that cannot be read
  // fails the comparison.
  EXPECT_EQ(Run({"show", "conflicts", "p", "r1p", "w"}),
            "1|show conflicts: unable to read attribute file: ~/wp/vba.oaf\n");
  EXPECT_EQ(Run({"put", "attribute", "(p;w)vba.oaf", "documents/b.doc/conflict/version", "*"}), "0|");
  EXPECT_EQ(Run({"show", "conflicts", "p", "r1p", "w"}), "0|a.txt\n");
  EXPECT_EQ(Run({"put", "attribute", "(p;w)vba.oaf", "documents/a.txt/conflict/version", "B11"}), "0|");
  EXPECT_EQ(Run({"put", "attribute", "(p;w)vba.oaf", "documents/a.txt/conflict/resolved", "1"}), "0|");
  EXPECT_EQ(Run({"show", "conflicts", "p", "r1p", "w"}), "0|");
  EXPECT_EQ(Run({"show", "resolved", "p", "r1p", "w"}), "0|a.txt\n");
  EXPECT_EQ(Run({"show", "changed", "p", "r1p", "w"}), "0|");
}

// Fifty versions with names of eight characters: 46 columns, names cut to
// six, "-" where a version lacks a record, attribute files left out.
TEST_F(ShowStore, MatrixOfFiftyVersions) {
  std::vector<std::string> lines;
  for (int i = 50; i >= 1; --i) {
    char name[16];
    std::snprintf(name, sizeof name, "n%02d_rel", i);
    lines.push_back("+w-" + (i > 1 ? "n" + std::string(i - 1 < 10 ? "0" : "") + std::to_string(i - 1) + "_rel" : "") +
                    "-" + name);
    lines.push_back("$d.txt;" + std::to_string(i) + "--" + std::to_string(i));
    if (i % 3 == 0) lines.push_back("$E.txt;1-B" + std::to_string(i) + "-");
    if (i % 5 == 0) lines.push_back("$vba.oaf;1--");
    if (i % 7 == 0) lines.push_back("%kid " + store.Root() + " 1." + std::to_string(i) + " ");
    if (i == 10) lines.push_back("$long_name_of_a_document_beyond_the_name_column.txt;123456789--");
  }
  store.AddProduct("mx", "n50_rel", lines);
  const std::string golden = LifeStore::ReadFile(std::string(KV_SOURCE_DIR) + "/engine/tests/data/show_matrix_50.txt");
  EXPECT_EQ(Run({"show", "matrix", "mx"}), "0|" + golden);
}

TEST_F(ShowStore, FileSpecOfAProductKnownOnlyInTheHierarchy) {
  const std::string base = LifeStore::ReadFile(store.BaseFile());
  EXPECT_EQ(Run({"show", "filespec", "(p;w)a.txt"}), "0|~/wp/a.txt\n");
  EXPECT_EQ(Run({"show", "filespec", "(h;r1)a.txt;9"}), "1|(h;r1)a.txt;9 --> Unknown product: h\n");
  EXPECT_EQ(Run({"show", "filespec", "(h;r1)a.txt;9", "all"}), "0|~/rh/a.4\n");
  EXPECT_EQ(LifeStore::ReadFile(store.BaseFile()), base);
  EXPECT_EQ(Run({"show", "filespec", "(h;r1)a.txt;8", "all"}),
            "1|show filespec: unknown document version: (h;r1)a.txt;8\n");
  EXPECT_EQ(LifeStore::ReadFile(store.BaseFile()), base);
  EXPECT_EQ(Run({"show", "filespec", "h", "all"}), "1|show filespec: specify product name and document name\n");
  EXPECT_EQ(Run({"put", "document", "a.txt"}), "1|put document: Specify (product)document\n");
}

// A location holding a double quote reaches the product base whole and
// leaves it again.
TEST_F(ShowStore, FileSpecWithAQuoteInTheLocation) {
  const std::string odd = store.Root() + "q\"d/";
  std::filesystem::create_directories(odd + "rh2");
  StoreFixture::WriteFile(odd + "rh2/cil.cil", StoreFixture::Text({"+w--r1", "$a.txt;9--4"}));
  store.AddWorkVersion("p", "w", {"$a.txt;3--", "%h2 " + odd + " r1 "});
  const std::string base = LifeStore::ReadFile(store.BaseFile());
  EXPECT_EQ(Run({"show", "filespec", "(h2;r1)a.txt;9", "all"}), "0|~/q\"d/rh2/a.4\n");
  EXPECT_EQ(LifeStore::ReadFile(store.BaseFile()), base);
}

TEST_F(ShowStore, IdentitiesMatchingAPattern) {
  store.WriteWorking("p", "c.txt", "a needle\r\n");
  store.WriteWorking("p", "a.txt", "hay\r\n");
  LifeStore::WriteProtected(store.ProductDir("p") + "a.1", "needle and hay\r\n");
  LifeStore::WriteProtected(store.ProductDir("p") + "a.3", "hay\r\n");
  EXPECT_EQ(Run({"show", "identity", "(p;*)*.txt;*"}),
            "0|(p;w)a.txt;3\n(p;w)c.txt;1\n(p;r2)a.txt;2\n(p;r1)a.txt;1\n(p;r1p)a.txt;B11\n");
  EXPECT_EQ(Run({"show", "identity", "(p;*)*.txt;*", "needle"}), "0|(p;w)c.txt;1\n(p;r1)a.txt;1\n");
  EXPECT_EQ(Run({"show", "identity", "p.txt"}), "1|show identity: illegal document number: p.txt\n");
}

}  // namespace
