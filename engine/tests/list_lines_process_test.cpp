// The lines of a list as the commands meet them: a binding's version that no
// name could have is refused before anything is written, while one an
// earlier build wrote still reads and can be unbound; a record changed into
// another kind, or cut and run into the next line, is damage that the
// commands refuse without writing; a comment is taken and every write keeps
// it where it stood.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "engine/tests/life_fixture.h"

namespace {

namespace fs = std::filesystem;

bool Has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

std::map<std::string, std::string> Files(const LifeStore& store) {
  std::map<std::string, std::string> files;
  for (const auto& entry : fs::recursive_directory_iterator(store.Root())) {
    if (entry.is_regular_file()) files[entry.path().string()] = LifeStore::ReadFile(entry.path().string());
  }
  return files;
}

// The text with the line that starts with `start` changed by `change`.
template <class Change>
std::string WithLine(const std::string& text, const std::string& start, Change change) {
  const size_t at = text.find("\n" + start);
  EXPECT_NE(at, std::string::npos) << start << " in " << text;
  if (at == std::string::npos) return text;
  const size_t end = text.find("\r\n", at + 1);
  std::string line = text.substr(at + 1, end - at - 1);
  change(line);
  return text.substr(0, at + 1) + line + text.substr(end);
}

TEST(ListLines, ABindingOfAVersionNoNameCouldHaveWritesNothing) {
  LifeStore store;
  store.MakeProductWithWork("p", {"a.txt"});
  ASSERT_EQ(store.RunHere("create product c " + store.Root()), 0);
  ASSERT_EQ(store.RunHere("update product c"), 0);
  const auto before = Files(store);
  for (const std::string version : {"#default", "x+y", "(c;r1)", "r1;1", "\xc3\xa9", "x@y", "~x", "a b"}) {
    SCOPED_TRACE(version);
    const CommandRun run = store.Run({"bind", "version", "p", "w", "c", version});
    EXPECT_EQ(run.exit_code, 1) << run.output;
    EXPECT_TRUE(Has(run.output, "bind version: illegal version name: " + version)) << run.output;
    EXPECT_TRUE(Files(store) == before) << "the store changed";
  }
  // A version not found that a name could have is bound as before.
  const CommandRun bound = store.Run({"bind", "version", "p", "w", "c", "r7"});
  EXPECT_EQ(bound.exit_code, 0) << bound.output;
  EXPECT_TRUE(Has(LifeStore::ReadFile(store.WorkFile("p", "w")), "c " + store.Root() + " r7 \r\n"));
}

// The build before wrote the child version as typed: its lists read, and
// unbind takes the binding out.
TEST(ListLines, ABindingAnEarlierBuildWroteReadsAndUnbinds) {
  LifeStore store;
  store.MakeProductWithWork("p", {"a.txt"});
  ASSERT_EQ(store.RunHere("create product c " + store.Root()), 0);
  ASSERT_EQ(store.RunHere("update product c"), 0);
  const std::string list = store.WorkFile("p", "w");
  const std::string whole = LifeStore::ReadFile(list);
  for (const std::string version : {"#default", "x+y", "(c;r1)", "r1;1", "\xc3\xa9", "x@y", "~x"}) {
    SCOPED_TRACE(version);
    LifeStore::WriteFile(list, whole + "`c " + store.Root() + " " + version + " \r\n");
    CommandRun run = store.Run({"show", "childversion", "p", "w", "c"});
    EXPECT_EQ(run.exit_code, 0) << run.output;
    EXPECT_EQ(run.output, version + "\n");
    run = store.Run({"show", "identity", "(p;w)*"});
    EXPECT_EQ(run.exit_code, 0) << run.output;
    EXPECT_TRUE(Has(run.output, "(p;w)a.txt;")) << run.output;
    run = store.Run({"unbind", "product", "p", "w", "c"});
    EXPECT_EQ(run.exit_code, 0) << run.output;
    EXPECT_EQ(LifeStore::ReadFile(list), whole);
  }
}

class DamagedLines : public ::testing::Test {
 protected:
  void SetUp() override {
    store_.MakeProductWithWork("p", {"a.txt", "b.txt"});
    ASSERT_EQ(store_.RunHere("create product q " + store_.Root()), 0);
    ASSERT_EQ(store_.RunHere("update product q"), 0);
    ASSERT_EQ(store_.RunHere("create document (q;w)c.txt"), 0);
    there_ = store_.Root() + "there.cil";
    LifeStore::WriteFile(there_, LifeStore::ReadFile(store_.ProductFile("p")));
  }

  // Each command exits 1 and leaves every file as it was.
  void ExpectRefused(const std::vector<std::vector<std::string>>& commands) {
    const auto before = Files(store_);
    for (const std::vector<std::string>& words : commands) {
      SCOPED_TRACE(words[0] + " " + words[1]);
      const CommandRun run = store_.Run(words);
      EXPECT_EQ(run.exit_code, 1) << run.output;
      EXPECT_TRUE(Has(run.output, "damaged version list: ")) << run.output;
      EXPECT_TRUE(Files(store_) == before) << "the store changed";
    }
  }

  LifeStore store_;
  std::string there_;
};

TEST_F(DamagedLines, ARecordChangedOrCutIsRefusedByEveryWriter) {
  const std::string root = store_.Root();
  const std::vector<std::string> release = {"release", "product", "p", "w", "r1"};
  const std::vector<std::string> create = {"create", "product", "z", root};
  const std::vector<std::string> merge = {"merge", "cil", "p", there_};
  const auto first_to = [](char kind) { return [kind](std::string& line) { line[0] = kind; }; };
  const auto drop_first = [](std::string& line) { line.erase(0, 1); };
  struct Case {
    const char* what;
    std::string file;
    std::string start;
    std::function<void(std::string&)> change;
    bool base;  // every command reads the product list
  };
  const Case cases[] = {
      {"a document become a value", store_.WorkFile("p", "w"), "$b.txt", first_to('/'), false},
      {"a work version become a value", store_.ProductFile("p"), "+w", first_to('/'), false},
      {"a product become a value", store_.BaseFile(), "%q", first_to('/'), true},
      {"a product cut inside its location and run into the next",
       store_.BaseFile(), "%p", [](std::string& line) { line = line.substr(0, 5); }, true},
      {"a document without its first byte", store_.WorkFile("p", "w"), "$b.txt", drop_first, false},
      {"a document's tail", store_.WorkFile("p", "w"), "$b.txt", [](std::string& line) { line = "1"; }, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string whole = LifeStore::ReadFile(c.file);
    std::string damaged = WithLine(whole, c.start, c.change);
    if (std::string(c.what).find("run into") != std::string::npos) {
      // The rest of the line went, and the next line's break with it.
      const size_t cut = damaged.find("\n%p") + 6;
      damaged.erase(cut, 2);
    }
    LifeStore::WriteFile(c.file, damaged);
    if (c.base) {
      ExpectRefused({release, create, merge});
    } else {
      ExpectRefused({release, merge});
    }
    LifeStore::WriteFile(c.file, whole);
  }
  // The other site's list, damaged the same ways, is not merged.
  const std::string there = LifeStore::ReadFile(there_);
  for (const std::string& damaged : {WithLine(there, "+w", first_to('/')), there + "1\r\n", there + "w--\r\n"}) {
    LifeStore::WriteFile(there_, damaged);
    ExpectRefused({merge});
  }
  LifeStore::WriteFile(there_, there);
  for (const std::vector<std::string>& words : {release, create}) {
    const CommandRun run = store_.Run(words);
    EXPECT_EQ(run.exit_code, 0) << run.output;
  }
}

// Comments stand where a person wrote them: every write of the list keeps
// them after the line they followed, a release takes those of the work
// version's list along with its documents.
TEST_F(DamagedLines, CommentsAreTakenAndKeptWhereTheyStood) {
  const std::string list = store_.WorkFile("p", "w");
  const std::string whole = LifeStore::ReadFile(list);
  std::string commented = WithLine(whole, "$a.txt", [](std::string& line) { line = "#a comment\r\n" + line + "\r\nsee below"; });
  commented += "word\r\n";
  LifeStore::WriteFile(list, commented);
  const std::string base = store_.BaseFile();
  LifeStore::WriteFile(base, WithLine(LifeStore::ReadFile(base), "%p", [](std::string& line) { line = "# the products\r\n" + line; }));

  CommandRun run = store_.Run({"create", "document", "(p;w)c.txt"});
  ASSERT_EQ(run.exit_code, 0) << run.output;
  const std::string written = LifeStore::ReadFile(list);
  EXPECT_TRUE(Has(written, "\n#a comment\r\n$a.txt;1--\r\nsee below\r\n$b.txt;1--\r\nword\r\n$c.txt;1--\r\n")) << written;

  run = store_.Run({"create", "product", "z", store_.Root()});
  ASSERT_EQ(run.exit_code, 0) << run.output;
  EXPECT_TRUE(Has(LifeStore::ReadFile(base), "\n# the products\r\n%p ")) << LifeStore::ReadFile(base);

  store_.WriteWorking("p", "c.txt", "c\r\n");
  run = store_.Run({"release", "product", "p", "w", "r1"});
  ASSERT_EQ(run.exit_code, 0) << run.output;
  const std::string main = LifeStore::ReadFile(store_.ProductFile("p"));
  for (const char* line : {"\n#a comment\r\n", "\nsee below\r\n", "\nword\r\n"}) EXPECT_TRUE(Has(main, line)) << main;
  run = store_.Run({"show", "identity", "(p;r1)*"});
  for (const char* doc : {"(p;r1)a.txt;", "(p;r1)b.txt;", "(p;r1)c.txt;"}) EXPECT_TRUE(Has(run.output, doc)) << run.output;
}

}  // namespace
