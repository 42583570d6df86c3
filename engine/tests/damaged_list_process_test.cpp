// A version list that does not end as written, or holds a line no writer
// writes, is refused as damaged by every command that reads it: a list cut
// short would otherwise read as a shorter list and be written back as such.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "engine/tests/life_fixture.h"

namespace {

namespace fs = std::filesystem;

bool Has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

std::size_t Count(const std::string& text, const std::string& part) {
  std::size_t count = 0;
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
  return count;
}

std::map<std::string, std::string> Files(const LifeStore& store) {
  std::map<std::string, std::string> files;
  for (const auto& entry : fs::recursive_directory_iterator(store.Root())) {
    if (entry.is_regular_file()) files[entry.path().string()] = LifeStore::ReadFile(entry.path().string());
  }
  return files;
}

class DamagedList : public ::testing::Test {
 protected:
  void SetUp() override {
    store_.MakeProductWithWork("p", {"a.txt", "b.txt", "vba.oaf"});
    whole_ = LifeStore::ReadFile(store_.WorkFile("p", "w"));
  }

  LifeStore store_;
  std::string whole_;
};

TEST_F(DamagedList, AWorkListCutShortFailsEveryReaderAndChangesNothing) {
  const std::size_t a_start = whole_.find("$a.txt");
  const std::size_t a_end = whole_.find("\r\n", a_start);
  const std::size_t b_start = whole_.find("$b.txt");
  ASSERT_NE(a_end, std::string::npos);
  ASSERT_NE(b_start, std::string::npos);
  const std::string b_line = whole_.substr(b_start, whole_.find("\r\n", b_start) + 2 - b_start);
  std::string b_changed = whole_;
  b_changed[b_start] = '#';
  const std::string list = store_.WorkFile("p", "w");
  const std::pair<const char*, std::string> cuts[] = {
      {"at a line end", whole_.substr(0, a_end)},
      {"between CR and LF", whole_.substr(0, a_end + 1)},
      {"inside a line", whole_.substr(0, b_start + 4)},
      {"a line of no record", whole_.substr(0, b_start) + "$b.txt\r\n" + whole_.substr(b_start)},
      // Each of these lines parses, but the list would lose or repeat a
      // document: a line cut and run into the next, a record's first byte
      // changed, a record written twice.
      {"two lines run together", whole_.substr(0, a_start + 4) + whole_.substr(b_start)},
      {"a first byte changed", b_changed},
      {"a record twice", whole_.substr(0, b_start) + b_line + whole_.substr(b_start)},
  };
  const std::vector<std::vector<std::string>> commands = {
      {"release", "product", "p", "w", "r1"},
      {"show", "identity", "(p;w)*"},
      {"create", "document", "(p;w)c.txt"},
      // A look-up of one document: the list, not the document, is at fault.
      {"lock", "document", "(p;w)b.txt"},
      {"update", "document", "(p;w)b.txt"},
      {"show", "filestatus", "(p;w)b.txt"},
      // Walks that list what they found and look-ups of the whole product.
      {"show", "fileversions", "(p;w)b.txt"},
      {"bringover", "version", "p", "w", "w"},
      {"show", "junction", "p", "w", "w"},
      {"show", "childversion", "p", "w", "q"},
      {"show", "matrix", "p"},
  };
  for (const auto& [cut, bytes] : cuts) {
    LifeStore::WriteFile(list, bytes);
    const auto before = Files(store_);
    for (const std::vector<std::string>& words : commands) {
      SCOPED_TRACE(std::string(cut) + ": " + words[0] + " " + words[1]);
      const CommandRun run = store_.Run(words);
      EXPECT_EQ(run.exit_code, 1) << run.output;
      EXPECT_EQ(Count(run.output, "damaged version list: " + list + "\n"), 1u) << run.output;
      EXPECT_FALSE(Has(run.output, "unknown")) << run.output;
      EXPECT_FALSE(Has(run.output, "no document")) << run.output;
      EXPECT_TRUE(Files(store_) == before) << "the store changed";
    }
  }
  // The whole list again, LF alone as well as CR LF: read as it is.
  std::string lf = whole_;
  for (std::size_t at; (at = lf.find("\r\n")) != std::string::npos;) lf.erase(at, 1);
  for (const std::string& bytes : {lf, whole_}) {
    LifeStore::WriteFile(list, bytes);
    const CommandRun run = store_.Run({"show", "identity", "(p;w)*"});
    EXPECT_EQ(run.exit_code, 0) << run.output;
    EXPECT_TRUE(Has(run.output, "(p;w)b.txt;")) << run.output;
  }
  const CommandRun release = store_.Run({"release", "product", "p", "w", "r1"});
  ASSERT_EQ(release.exit_code, 0) << release.output;
  const CommandRun listed = store_.Run({"show", "identity", "(p;r1)*"});
  for (const char* doc : {"(p;r1)a.txt;", "(p;r1)b.txt;", "(p;r1)vba.oaf;"}) {
    EXPECT_TRUE(Has(listed.output, doc)) << listed.output;
  }
}

// A damaged product list (CILBASE) fails every command that reads it, once
// and by its name: the commands that walk all products as much as those
// that look one up, which are not told an unknown product.
TEST_F(DamagedList, ADamagedProductListFailsEveryWalkOnceAndChangesNothing) {
  store_.MakeProductWithWork("q", {"c.txt"});
  const std::string base = store_.BaseFile();
  const std::string whole = LifeStore::ReadFile(base);
  const std::size_t q_start = whole.find("%q ");
  ASSERT_NE(q_start, std::string::npos) << whole;
  const std::string q_line = whole.substr(q_start, whole.find("\r\n", q_start) + 2 - q_start);
  std::string q_changed = whole;
  q_changed[q_start] = '#';
  const std::pair<const char*, std::string> cases[] = {
      {"a first byte changed", q_changed},
      {"a product twice", whole + q_line},
      {"two lines run together", whole.substr(0, q_start - 2) + whole.substr(q_start)},
      {"cut inside a line", whole.substr(0, q_start + 3)},
  };
  const std::vector<std::vector<std::string>> commands = {
      {"show", "all"}, {"check", "all"}, {"show", "versions", "p"}, {"release", "product", "p", "w", "r1"},
  };
  for (const auto& [label, bytes] : cases) {
    LifeStore::WriteFile(base, bytes);
    const auto before = Files(store_);
    for (const std::vector<std::string>& words : commands) {
      SCOPED_TRACE(std::string(label) + ": " + words[0] + " " + words[1]);
      const CommandRun run = store_.Run(words);
      EXPECT_EQ(run.exit_code, 1) << run.output;
      EXPECT_EQ(Count(run.output, "damaged version list: " + base + "\n"), 1u) << run.output;
      EXPECT_FALSE(Has(run.output, "unknown")) << run.output;
      EXPECT_TRUE(Files(store_) == before) << "the store changed";
    }
  }
  LifeStore::WriteFile(base, whole);
  for (const std::vector<std::string>& words : commands) {
    SCOPED_TRACE(words[0] + " " + words[1]);
    EXPECT_EQ(store_.Run(words).exit_code, 0);
  }
}

// A product list that cannot be read is no product without versions.
TEST_F(DamagedList, ShowVersionsFailsOnAListItCannotRead) {
  const std::string list = store_.ProductFile("p");
  const std::string whole = LifeStore::ReadFile(list);
  const std::pair<const char*, std::string> cases[] = {
      {"empty", ""},
      {"random", std::string("\x8f\x01zq\r\n+w--\r\n", 11)},
      {"cut", whole.substr(0, whole.size() - 2)},
  };
  for (const auto& [label, bytes] : cases) {
    SCOPED_TRACE(label);
    LifeStore::WriteProtected(list, bytes);
    const CommandRun run = store_.Run({"show", "versions", "p"});
    EXPECT_EQ(run.exit_code, 1) << run.output;
    EXPECT_FALSE(run.output.empty());
  }
  LifeStore::WriteProtected(list, whole);
  const CommandRun run = store_.Run({"show", "versions", "p"});
  EXPECT_EQ(run.exit_code, 0) << run.output;
  EXPECT_TRUE(Has(run.output, "w")) << run.output;
}

}  // namespace
