// The model over a store that the console program made: the rows it gives
// for the top, a version's entries, the versions, document versions and
// tags, and the stamps that change when a command changes what they cover.
//   p  version w: a.txt, b.oaf; c assigned into it and overridden at the top;
//      q r1 bound into it;
//   q  r1 released from w, line a branched from r1, alias stable of r1;
//      line a holds x.txt as a copy on a branch leaves it (branch path 3a,
//      number 2), written into the list by hand.
// The site records in a store of their own, changed between questions.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "base/sys/sys_env.h"
#include "base/sys/sys_state.h"
#include "base/sys/tests/tool_run.h"
#include "client/model/store_model.h"
#include "client/model/tests/model_fixture.h"

namespace {

class StoreModelTest : public ::testing::Test {
 protected:
  // Each test has a store of its own: some make documents, aliases and
  // products, which another test's walk would then meet.
  static void MakeStore() {
    tree_ = new tooltest::TempTree();
    store_ = tree_->Dir("store") + "/";
    for (const std::string product : {"p", "c", "q"}) Console({"create", "product", product, store_});
    for (const std::string product : {"p", "c", "q"}) Console({"update", "product", product});
    for (const std::string doc : {"a.txt", "b.oaf"}) {
      Console({"create", "document", "(p;w)" + doc});
      tooltest::WriteFile(store_ + "wp/" + doc, doc + "\n");
    }
    Console({"set", "version", "p", "w"});
    Console({"assign", "product", "c", "p"});
    Console({"override", "product", "c"});
    Console({"release", "product", "q", "w", "r1"});
    Console({"update", "product", "q", "a", "r1"});
    Console({"alias", "stable", "q", "r1"});
    Console({"bind", "version", "p", "w", "q", "r1"});
    const std::string line_a = store_ + "aq/cil.cil";
    ASSERT_TRUE(std::filesystem::exists(line_a));
    tooltest::WriteFile(line_a, tooltest::ReadFile(line_a) + "$x.txt;2-3a-\r\n");
  }
  void TearDown() override {
    delete tree_;
    tree_ = nullptr;
    sys_ResetForTests();
    modeltest::ForgetLocations();
  }
  void SetUp() override {
    MakeStore();
    sys_ResetForTests();
    modeltest::ForgetLocations();
    env_Set("CILBASE", tree_->Path("cilbase.cil"));
    env_Set("HOME", tree_->Root());
    env_Set("KIVRASTO_ROOT", KV_SOURCE_DIR);
  }
  static void Console(const std::vector<std::string>& words) {
    const std::vector<std::string> env = {"CILBASE=" + tree_->Path("cilbase.cil"),
                                          "KIVRASTO_ROOT=" + std::string(KV_SOURCE_DIR), "HOME=" + tree_->Root(),
                                          "PATH=/usr/bin:/bin"};
    tooltest::ToolRun run = tooltest::RunTool(KV_KIVRASTO, words, env, tree_->Root(), 60);
    ASSERT_EQ(run.exit_code, 0) << words[0] << " " << words[1] << ": " << run.out << run.err;
  }
  // The rows as "kind name version" lines, a document's file by whether
  // it is there.
  static std::string Line(const EntryRow& row) {
    static const char* const kinds[] = {"version", "document", "product", "ref"};
    std::string line = std::string(kinds[static_cast<int>(row.kind)]) + " " + std::string(row.name);
    if (row.kind != EntryRow::Kind::kVersion) line += " " + std::string(row.version);
    if (row.kind == EntryRow::Kind::kDocument)
      line += row.path == store_ + "wp/" + std::string(row.name) ? " in its work directory" : " elsewhere";
    if (row.working) line += " working";
    if (row.hash_marked) line += " #";
    return line;
  }
  std::string DirectoryOf(const std::string& product) {
    std::string directory;
    std::string failure;
    model.TopProducts(
        [&](const EntryRow& row) {
          if (row.name == product) directory = row.path;
        },
        failure);
    return directory;
  }

  static tooltest::TempTree* tree_;
  static std::string store_;
  StoreModel model;
};

tooltest::TempTree* StoreModelTest::tree_ = nullptr;
std::string StoreModelTest::store_;

TEST_F(StoreModelTest, TheTopAndAVersionsEntriesComeAsRowsInRecordOrder) {
  std::vector<std::string> top;
  std::string failure = "not asked";
  EXPECT_EQ(model.TopProducts([&](const EntryRow& row) { top.push_back(Line(row)); }, failure), 0);
  EXPECT_EQ(failure, "");
  // c overridden at the top, p there as a reference in its current version.
  EXPECT_THAT(top, ::testing::ElementsAre("product c  #", "product q ", "ref p w"));

  std::vector<std::string> rows;
  ASSERT_EQ(model.Entries("p", DirectoryOf("p"), "w", [&](const EntryRow& row) { rows.push_back(Line(row)); }, failure),
            0);
  EXPECT_THAT(rows, ::testing::ElementsAre("version w", "document a.txt 1 in its work directory working",
                                           "document b.oaf 1 in its work directory working", "product c ",
                                           "product q r1"))
      << "the version comes before its entries";

  // Neither a missing product nor a missing version gives a row.
  rows.clear();
  const auto add = [&](const EntryRow& row) { rows.push_back(Line(row)); };
  EXPECT_EQ(model.Entries("nosuch", "", "w", add, failure), -1);
  EXPECT_EQ(failure, "") << "a product not there is no list that cannot be read";
  EXPECT_EQ(model.Entries("p", DirectoryOf("p"), "nosuch", add, failure), -2);
  EXPECT_TRUE(rows.empty());
}

TEST_F(StoreModelTest, VersionsAliasesDocumentVersionsAndTags) {
  std::vector<std::string> versions;
  std::string failure;
  ASSERT_EQ(model.Versions("q", DirectoryOf("q"),
                           [&](const VersionRow& row) {
                             versions.push_back(std::string(row.name) + " on " + std::string(row.line) + " from " +
                                                std::string(row.based_on) + " as " + std::string(row.aliases));
                           },
                           failure),
            0);
  EXPECT_THAT(versions, ::testing::Contains("r1 on w from  as stable"));
  EXPECT_EQ(model.Versions("nosuch", "", [](const VersionRow&) {}, failure), -1);
  EXPECT_EQ(failure, "");

  std::vector<std::string> docvers;
  model.DocumentVersions("p", DirectoryOf("p"), "A.TXT", [&](const DocVersRow& row) {
    docvers.push_back(std::string(row.version) + " " + std::string(row.document) + (row.working ? " working" : ""));
  });
  EXPECT_EQ(docvers, (std::vector<std::string>{"w a.txt working"})) << "names match in any case";
  docvers.clear();
  model.DocumentVersions("q", DirectoryOf("q"), "x.txt", [&](const DocVersRow& row) {
    docvers.push_back(std::string(row.version) + " " + std::string(row.document) + ";" + std::string(row.number));
  });
  EXPECT_EQ(docvers, (std::vector<std::string>{"a x.txt;3a2"}))
      << "a document version on a branch is numbered branch path first, as in its identity";

  std::vector<std::string> tags;
  EXPECT_EQ(model.Bindings("p", "q",
                           [&](const TagRow& row) {
                             tags.push_back(std::string(row.parent_version) + " binds " +
                                            std::string(row.bound_version));
                           }),
            0);
  EXPECT_EQ(tags, (std::vector<std::string>{"w binds r1"}));
  EXPECT_EQ(model.ParentProduct("q", "r1"), "p");
  EXPECT_EQ(model.BoundVersion("p", "w", "q"), "r1");
  EXPECT_EQ(model.Sites("p"), nullptr) << "no master site";
}

TEST_F(StoreModelTest, ADroppedIdentityNamesItsDocumentsFile) {
  std::string path = "stale";
  std::string name;
  ASSERT_EQ(model.DocumentFile("(p;w)a.txt", path, name), 0);
  EXPECT_EQ(path, store_ + "wp/a.txt");
  EXPECT_EQ(name, "a.txt");
  name = "given.txt";
  ASSERT_EQ(model.DocumentFile("(p;w)a.txt", path, name), 0);
  EXPECT_EQ(name, "given.txt") << "a name given is kept";
  EXPECT_EQ(model.DocumentFile("(nosuch;w)a.txt", path, name), -1);
}

TEST_F(StoreModelTest, AStampChangesWithWhatItCoversAndOnlyThen) {
  const std::string base = model.BaseStamp();
  const std::string version = model.VersionStamp("p", "w");
  const std::string product = model.ProductStamp("q", DirectoryOf("q"));
  ASSERT_FALSE(base.empty() || version.empty() || product.empty());
  EXPECT_EQ(model.VersionStamp("p", "nosuch"), "");
  EXPECT_EQ(model.BaseStamp(), base) << "asked again, unchanged";

  Console({"create", "document", "(p;w)new.txt"});
  EXPECT_NE(model.VersionStamp("p", "w"), version);
  EXPECT_EQ(model.ProductStamp("q", DirectoryOf("q")), product);

  Console({"alias", "older", "q", "r1"});
  EXPECT_NE(model.ProductStamp("q", DirectoryOf("q")), product);
  EXPECT_EQ(model.BaseStamp(), base);

  Console({"create", "product", "n", store_});
  EXPECT_NE(model.BaseStamp(), base);
}

// A row's texts hold for the whole call of the sink: while the sink asks
// the model other questions that walk rows of their own, and while the file
// the walk reads is saved again and read anew by those questions. The
// version mixes work files with a released one, so the rows' files come
// from the work directory, the store and the work directory again.
TEST_F(StoreModelTest, ARowHoldsWhileTheSinkAsksAgainAndItsFileIsSavedAgain) {
  Console({"create", "document", "(p;w)d.txt"});
  tooltest::WriteFile(store_ + "wp/d.txt", "d\n");
  Console({"release", "document", "(p;w)b.oaf"});
  const std::string directory = DirectoryOf("p");
  std::vector<std::string> rows;
  std::vector<std::string> missing;
  std::string unread;
  bool saved = false;
  const int found = model.Entries("p", directory, "w", [&](const EntryRow& row) {
    const std::string before = Line(row) + " at " + std::string(row.path);
    if (row.kind == EntryRow::Kind::kDocument && !saved) {
      // Saved as the commands save: a new file renamed over the one read.
      Console({"create", "document", "(p;w)late.txt"});
      saved = true;
    }
    EXPECT_FALSE(model.VersionStamp("p", "w").empty());
    model.DocumentVersions("p", directory, "b.oaf", [](const DocVersRow&) {});
    std::string failure;
    model.Versions("p", directory, [](const VersionRow&) {}, failure);
    model.TopProducts([](const EntryRow&) {}, failure);
    model.Entries("p", directory, "w", [](const EntryRow&) {}, failure);
    EXPECT_EQ(Line(row) + " at " + std::string(row.path), before) << "the row changed while the sink ran";
    if (row.kind == EntryRow::Kind::kDocument && !std::filesystem::exists(std::string(row.path)))
      missing.push_back(std::string(row.name) + " at " + std::string(row.path));
    rows.push_back(Line(row));
  }, unread);
  ASSERT_EQ(found, 0);
  EXPECT_THAT(rows, ::testing::ElementsAre("version w", "document a.txt 1 in its work directory working",
                                           "document b.oaf 1 elsewhere",
                                           "document d.txt 1 in its work directory working", "product c ",
                                           "product q r1"))
      << "the walk reads on in the records it opened";
  EXPECT_THAT(missing, ::testing::IsEmpty()) << "a document's file is not where its row says";

  rows.clear();
  ASSERT_EQ(model.Entries("p", directory, "w", [&](const EntryRow& row) { rows.push_back(Line(row)); }, unread), 0);
  EXPECT_THAT(rows, ::testing::Contains("document late.txt 1 in its work directory working"))
      << "the next walk reads the file saved again";
}

// A store of its own: m released as m1 from w, line a from m1; site
// records come and change between the model's questions.
class StoreModelSitesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    sys_ResetForTests();
    modeltest::ForgetLocations();
    env_Set("CILBASE", tree_.Path("cilbase.cil"));
    env_Set("HOME", tree_.Root());
    env_Set("KIVRASTO_ROOT", KV_SOURCE_DIR);
    Console({"create", "product", "m", tree_.Dir("store") + "/"});
    Console({"update", "product", "m"});
    Console({"release", "product", "m", "w", "m1"});
    Console({"update", "product", "m", "a", "m1"});
  }
  void TearDown() override {
    sys_ResetForTests();
    modeltest::ForgetLocations();
  }
  void Console(const std::vector<std::string>& words) {
    const std::vector<std::string> env = {"CILBASE=" + tree_.Path("cilbase.cil"),
                                          "KIVRASTO_ROOT=" + std::string(KV_SOURCE_DIR), "HOME=" + tree_.Root(),
                                          "PATH=/usr/bin:/bin"};
    tooltest::ToolRun run = tooltest::RunTool(KV_KIVRASTO, words, env, tree_.Root(), 60);
    ASSERT_EQ(run.exit_code, 0) << words[0] << " " << words[1] << ": " << run.out << run.err;
  }
  std::string SiteOfLine(std::string_view line) {
    std::unique_ptr<SiteRecords> sites = model.Sites("m");
    if (sites == nullptr) return "no site records";
    std::string site;
    if (sites->BranchSite(line, site) != 0) return "no site of the line";
    return site;
  }

  tooltest::TempTree tree_;
  StoreModel model;
};

TEST_F(StoreModelSitesTest, TheNextQuestionSeesRecordsMadeOrChangedSinceTheLast) {
  EXPECT_EQ(SiteOfLine("a"), "no site records");
  // Another process gives m the document that keeps the records; this one
  // fills it in.
  const std::string global = tree_.Path("gba.oaf");
  tooltest::WriteFile(global, "ORVA ATTRIBUTE FILE\r\n");
  Console({"add_global_doc", "m", "gba.oaf", global});
  modeltest::SetSites("m", "here", "a", "there");
  EXPECT_EQ(SiteOfLine("a"), "there");
  EXPECT_EQ(SiteOfLine("A"), "there") << "asked again, unchanged";
  modeltest::SetSites("m", "here", "a", "elsewhere");
  EXPECT_EQ(SiteOfLine("a"), "elsewhere");
  // A new product list (another product made) and a new line of m
  // leave the records where they are.
  Console({"create", "product", "n", tree_.Dir("store") + "/"});
  Console({"update", "product", "m", "b", "m1"});
  EXPECT_EQ(SiteOfLine("a"), "elsewhere");
}

}  // namespace
