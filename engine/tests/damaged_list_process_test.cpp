// A version list that does not end as written, or holds a line no writer
// writes, is refused as damaged by every command that reads it: a list cut
// short would otherwise read as a shorter list and be written back as such.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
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
      EXPECT_EQ(Count(run.output, "damaged version list: " + list + ": line "), 1u) << run.output;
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
      EXPECT_EQ(Count(run.output, "damaged version list: " + base + ": line "), 1u) << run.output;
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

// A line longer than every reader takes, and the shapes no writer puts in
// the list they stand in, fail every command that meets them, and nothing
// is written: no reader takes the list one way while another stops in it.
TEST_F(DamagedList, ShapesNoWriterMakesFailEveryCommandThatMeetsThem) {
  const std::string base = store_.BaseFile();
  const std::string main = store_.ProductFile("p");
  const std::string work = store_.WorkFile("p", "w");
  const std::string whole_base = LifeStore::ReadFile(base);
  const std::string whole_main = LifeStore::ReadFile(main);
  struct Case {
    const char* label;
    std::string file;
    std::string bytes;
    std::string message;
  };
  const Case cases[] = {
      {"a line over 300 characters", base, whole_base + "#" + std::string(300, 'x') + "\r\n",
       "damaged version list: " + base + ": line 3 ('#" + std::string(39, 'x') +
           "...'): the line holds 301 characters, more than the 300 a reader takes"},
      {"a version line in a work version's list", work, whole_ + "+x-w-\r\n$d.txt;1--\r\n",
       "damaged version list: " + work + ": line "},
      {"records after a work version's line", main, whole_main + "$z.txt;1--\r\n",
       "damaged version list: " + main + ": line "},
  };
  const std::vector<std::vector<std::string>> commands = {
      {"show", "all"},
      {"check", "all"},
      {"show", "view"},
      {"create", "document", "(p;w)e.txt"},
      {"release", "product", "p", "w", "r1"},
  };
  for (const Case& c : cases) {
    LifeStore::WriteProtected(c.file, c.bytes);
    const auto before = Files(store_);
    for (const std::vector<std::string>& words : commands) {
      // The work version's own list is read by the commands on its product.
      if (c.file == work && words[0] != "create" && words[0] != "release") continue;
      SCOPED_TRACE(std::string(c.label) + ": " + words[0] + " " + words[1]);
      const CommandRun run = store_.Run(words);
      EXPECT_EQ(run.exit_code, 1) << run.output;
      EXPECT_TRUE(Has(run.output, c.message)) << run.output;
      EXPECT_TRUE(Files(store_) == before) << "the store changed";
    }
    LifeStore::WriteProtected(c.file, c.file == base ? whole_base : c.file == main ? whole_main : whole_);
  }
  // 300 characters are a line every reader takes.
  LifeStore::WriteFile(base, whole_base + "#" + std::string(299, 'x') + "\r\n");
  EXPECT_EQ(store_.Run({"show", "all"}).exit_code, 0);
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


// A product's list that is no list at all: the walks over every product and
// the table of the product fail, naming the list and why, and the other
// products' answers do not pass for the whole one.
TEST_F(DamagedList, AProductListThatIsNoListFailsTheWalksByItsName) {
  store_.MakeProductWithWork("q", {"c.txt"});
  const std::string list = store_.ProductFile("q");
  const std::string whole = LifeStore::ReadFile(list);
  const std::string dir = store_.ProductDir("q");
  const bool users = ::geteuid() == 0 && ::access("/usr/bin/setpriv", X_OK) == 0;
  chmod(store_.Root().c_str(), 0755);
  const auto set = [&](const std::string& bytes) {
    chmod(dir.c_str(), 0755);
    fs::remove_all(list);
    LifeStore::WriteFile(list, bytes);
    chmod(list.c_str(), 0444);
    chmod(dir.c_str(), 0555);
  };
  struct Case {
    const char* what;
    std::function<void()> make;
    bool as_nobody;
  };
  const Case cases[] = {
      {"random bytes", [&] { set(std::string("\x8f\x01zq\x7f\r\n\xfe\xff", 9)); }, false},
      {"headless", [&] { set(whole.substr(whole.find('\n') + 1)); }, false},
      {"empty", [&] { set(""); }, false},
      {"a directory",
       [&] {
         chmod(dir.c_str(), 0755);
         fs::remove(list);
         fs::create_directory(list);
         chmod(dir.c_str(), 0555);
       },
       false},
      {"unreadable",
       [&] {
         set(whole);
         chmod(list.c_str(), 0);
       },
       true},
  };
  const std::vector<std::vector<std::string>> commands = {{"show", "all"}, {"check", "all"}, {"show", "matrix", "q"}};
  for (const Case& c : cases) {
    if (c.as_nobody && !users) continue;
    c.make();
    const auto before = Files(store_);
    for (const std::vector<std::string>& words : commands) {
      SCOPED_TRACE(std::string(c.what) + ": " + words[0] + " " + words[1]);
      const CommandRun run = c.as_nobody ? store_.RunAs(65534, words) : store_.Run(words);
      EXPECT_EQ(run.exit_code, 1) << run.output;
      EXPECT_EQ(Count(run.output, list), 1u) << run.output;
      EXPECT_FALSE(Has(run.output, "unknown")) << run.output;
      EXPECT_TRUE(Files(store_) == before) << "the store changed";
    }
  }
  set(whole);
  for (const std::vector<std::string>& words : commands) {
    SCOPED_TRACE(words[0] + " " + words[1]);
    const CommandRun run = store_.Run(words);
    EXPECT_EQ(run.exit_code, 0) << run.output;
  }
  if (users) {
    EXPECT_EQ(store_.RunAs(65534, {"show", "all"}).exit_code, 0);
  }
}

// Commands that met a damaged list fail with that list as their one
// reason, and write nothing: neither the product list nor a lock line.
TEST_F(DamagedList, CommandsOnADamagedListNameItAndWriteNothing) {
  store_.MakeProductWithWork("q", {"c.txt"});
  ASSERT_EQ(store_.Run({"release", "product", "p", "w", "r1"}).exit_code, 0);
  ASSERT_EQ(store_.Run({"update", "product", "p"}).exit_code, 0);
  const std::string main_list = store_.ProductFile("p");
  const std::string main_whole = LifeStore::ReadFile(main_list);
  const std::string work_list = store_.WorkFile("p", "w");
  const std::string work_whole = LifeStore::ReadFile(work_list);
  const std::string moved = store_.Root() + "moved";
  fs::create_directory(moved);
  // A place that holds the product, as set rootpath asks.
  fs::copy(store_.ProductDir("p"), moved + "/rp", fs::copy_options::recursive);
  // A record written twice: each line reads, the list does not.
  const auto twice = [](const std::string& whole, const std::string& start) {
    const std::size_t at = whole.find(start);
    const std::string line = whole.substr(at, whole.find("\r\n", at) + 2 - at);
    return whole.substr(0, at) + line + whole.substr(at);
  };
  struct Case {
    std::string list;
    std::string bytes;
    std::vector<std::string> words;
  };
  const Case cases[] = {
      {main_list, twice(main_whole, "$a.txt"), {"set", "rootpath", "p", moved}},
      {work_list, twice(work_whole, "$a.txt"), {"set", "rootpath", "p", moved}},
      {work_list, twice(work_whole, "$a.txt"), {"lock", "version", "p", "w"}},
      {work_list, twice(work_whole, "$a.txt"), {"put", "attribute", "(p;w)vba.oaf", "k", "v"}},
      {work_list, twice(work_whole, "$a.txt"), {"get", "attribute", "(p;w)vba.oaf", "k"}},
      {work_list, twice(work_whole, "$a.txt"), {"delete", "attribute", "(p;w)vba.oaf", "k"}},
      {main_list, twice(main_whole, "$a.txt"), {"show", "changed", "p", "w", "r1"}},
      {main_list, twice(main_whole, "$a.txt"), {"show", "new", "p", "w", "r1"}},
      {main_list, twice(main_whole, "$a.txt"), {"show", "difference", "p", "w", "r1"}},
      {main_list, twice(main_whole, "$a.txt"), {"show", "conflicts", "p", "w", "r1"}},
      {store_.BaseFile(), twice(LifeStore::ReadFile(store_.BaseFile()), "%q "), {"create", "product", "n", moved}},
      // The damage is the one cause: no lock of the version and no error
      // of the product list besides it.
      {work_list, twice(work_whole, "$a.txt"), {"release", "product", "p", "w", "r2"}},
      {store_.BaseFile(), twice(LifeStore::ReadFile(store_.BaseFile()), "%q "), {"introduce", "product", "n", moved}},
      {store_.BaseFile(), twice(LifeStore::ReadFile(store_.BaseFile()), "%q "), {"set", "path", "docs", "/a"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.words[0] + " " + c.words[1] + " on " + c.list);
    const std::string whole = LifeStore::ReadFile(c.list);
    LifeStore::WriteProtected(c.list, c.bytes);
    const auto before = Files(store_);
    const CommandRun run = store_.Run(c.words);
    EXPECT_EQ(run.exit_code, 1) << run.output;
    EXPECT_EQ(Count(run.output, "damaged version list: " + c.list + ": line "), 1u) << run.output;
    EXPECT_EQ(Count(run.output, "\n"), 1u) << run.output;
    EXPECT_TRUE(Files(store_) == before) << "the store changed";
    LifeStore::WriteProtected(c.list, whole);
  }
  const std::vector<std::vector<std::string>> whole = {
      {"lock", "version", "p", "w"}, {"unlock", "version", "p", "w"}, {"show", "new", "p", "w", "r1"}};
  for (const std::vector<std::string>& words : whole) {
    const CommandRun run = store_.Run(words);
    EXPECT_EQ(run.exit_code, 0) << words[0] << " " << words[1] << ": " << run.output;
  }
}

}  // namespace
