// Stores that the builds users have wrote through their own commands
// (engine/tests/data/store_corpus, made by scripts/make-corpus-store) are
// read, changed and cleaned by this build's console program: each row of a
// store's "rows" file runs on a fresh copy of the store, every command of
// it must answer 0 and print what the row expects, and the store must still
// read (show all, check all) after the row's changes.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "engine/tests/life_fixture.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;

// The root every corpus store was made under; a copy is relocated by
// replacing this text, in every file, by a root of the same length, so that
// no line of a list grows past what its maker wrote.
constexpr std::string_view kPlaceholderRoot = "/tmp/kivrasto-store-corpus/placeholder-root-of-the-corpus-stores";

std::string CorpusDir() { return std::string(KV_SOURCE_DIR) + "/engine/tests/data/store_corpus/"; }

// A row is "row\t<name>" and its steps, one a line, fields split by tabs:
//   run <words...>       one command; it must answer 0
//   is <line>            the next line of its output (all "is" lines of a
//                        command are its whole output); is-empty: none
//   has|lacks <line>     a line of the output is, or none is, this
//   has-start|lacks-start <text>   a line starts, or none does, with this
//   write <product> <line> <doc>   the user writes the working file
//   save <product> <version>       the list holding the version is kept
//                        as another site's copy, @SAVED@ in later words
//   reset                the store as its maker left it again
struct Step {
  std::string kind;
  std::vector<std::string> args;
};

struct Row {
  std::string store;  // the store's folder under the corpus
  std::string name;
  std::vector<Step> steps;
  std::string test_name;
};

void PrintTo(const Row& row, std::ostream* os) { *os << row.store << " row " << row.name; }

std::vector<std::string> SplitTabs(const std::string& line) {
  std::vector<std::string> fields;
  std::size_t start = 0;
  for (;;) {
    const std::size_t tab = line.find('\t', start);
    fields.push_back(line.substr(start, tab - start));
    if (tab == std::string::npos) return fields;
    start = tab + 1;
  }
}

std::string Sanitized(const std::string& text) {
  std::string out;
  for (const char c : text) out += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
  return out;
}

std::vector<Row> CorpusRows() {
  std::vector<Row> rows;
  std::error_code ec;
  std::vector<std::string> stores;
  for (const auto& entry : fs::directory_iterator(CorpusDir(), ec)) {
    if (fs::exists(entry.path() / "rows")) stores.push_back(entry.path().filename().string());
  }
  std::sort(stores.begin(), stores.end());
  for (const std::string& store : stores) {
    std::ifstream in(CorpusDir() + store + "/rows", std::ios::binary);
    std::string line;
    while (std::getline(in, line)) {
      // "#" lines say which rows the maker itself could not do.
      if (line.empty() || line[0] == '#') continue;
      std::vector<std::string> fields = SplitTabs(line);
      if (fields[0] == "row") {
        Row row{store, fields.size() > 1 ? fields[1] : "", {}, ""};
        row.test_name = Sanitized(store) + "_" + std::to_string(rows.size()) + "_" + Sanitized(row.name);
        rows.push_back(row);
      } else if (!rows.empty()) {
        rows.back().steps.push_back({fields[0], {fields.begin() + 1, fields.end()}});
      }
    }
  }
  return rows;
}

void ReplaceAll(std::string& text, std::string_view from, const std::string& to) {
  for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
    text.replace(at, from.size(), to);
  }
}

std::string ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream all;
  all << in.rdbuf();
  return all.str();
}

bool WriteBytes(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << bytes;
  out.close();
  return static_cast<bool>(out);
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line)) {
    if (!line.empty()) lines.push_back(line);
  }
  return lines;
}

struct Ran {
  int status = -1;  // the exit code, or 128 plus the signal
  std::string output;
};

class CorpusStore {
 public:
  explicit CorpusStore(const std::string& store) : data_(CorpusDir() + store + "/") {
    std::string pattern = (fs::temp_directory_path() / "kvcorpusXXXXXX").string();
    if (mkdtemp(pattern.data())) top_ = pattern + "/";
    // A root of the placeholder's length: the temporary directory, then
    // a folder whose name makes up the rest.
    if (!top_.empty() && top_.size() + 1 < kPlaceholderRoot.size()) {
      root_ = top_ + std::string(kPlaceholderRoot.size() - top_.size(), 's');
    }
  }
  ~CorpusStore() {
    if (top_.empty()) return;
    std::error_code ec;
    for (auto it = fs::recursive_directory_iterator(top_, ec); !ec && it != fs::end(it); it.increment(ec)) {
      fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ec);
    }
    fs::remove_all(top_, ec);
  }
  CorpusStore(const CorpusStore&) = delete;
  CorpusStore& operator=(const CorpusStore&) = delete;

  const std::string& Root() const { return root_; }
  std::string Top() const { return top_; }

  // The store as its maker left it, at Root(): every file with the
  // placeholder replaced, the directories git does not keep (empty ones)
  // made, and the modes of the maker applied.
  ::testing::AssertionResult Lay() {
    if (root_.empty()) return ::testing::AssertionFailure() << "no temporary root shorter than the placeholder";
    std::error_code ec;
    if (fs::exists(root_)) {
      for (auto it = fs::recursive_directory_iterator(root_, ec); !ec && it != fs::end(it); it.increment(ec)) {
        fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ec);
      }
      fs::remove_all(root_, ec);
    }
    const fs::path from = data_ + "store";
    fs::create_directories(root_, ec);
    for (auto it = fs::recursive_directory_iterator(from, ec); !ec && it != fs::end(it); it.increment(ec)) {
      const fs::path to = fs::path(root_) / fs::relative(it->path(), from);
      if (it->is_directory()) {
        fs::create_directories(to, ec);
      } else {
        std::string bytes = ReadBytes(it->path().string());
        ReplaceAll(bytes, kPlaceholderRoot, root_);
        if (!WriteBytes(to.string(), bytes)) return ::testing::AssertionFailure() << "cannot write " << to;
      }
    }
    if (ec) return ::testing::AssertionFailure() << "cannot copy " << from << ": " << ec.message();
    // "<mode>\t<d|f>\t<path>" in walk order: the modes are set deepest
    // first so that a protected directory is still open for its entries.
    std::ifstream modes(data_ + "modes", std::ios::binary);
    std::vector<std::pair<std::string, unsigned>> protect;
    std::string line;
    while (std::getline(modes, line)) {
      const std::vector<std::string> fields = SplitTabs(line);
      if (fields.size() != 3) return ::testing::AssertionFailure() << "bad modes line: " << line;
      const std::string path = root_ + "/" + fields[2];
      if (fields[1] == "d") fs::create_directories(path, ec);
      if (!fs::exists(path)) return ::testing::AssertionFailure() << "the corpus lacks " << path;
      protect.emplace_back(path, static_cast<unsigned>(std::strtoul(fields[0].c_str(), nullptr, 8)));
    }
    for (auto it = protect.rbegin(); it != protect.rend(); ++it) chmod(it->first.c_str(), it->second);
    return ::testing::AssertionSuccess();
  }

  // The placeholder and @SAVED@ as this copy has them.
  std::string Here(std::string text) const {
    ReplaceAll(text, kPlaceholderRoot, root_);
    ReplaceAll(text, "@SAVED@", top_ + "saved.cil");
    return text;
  }

  // One command of this build's console program as its own process, in a
  // UTF-8 locale as the corpus was made (its arguments are bytes as typed),
  // bound to thirty seconds.
  Ran Run(const std::vector<std::string>& words) const {
    std::vector<std::string> text{LifeStore::Program()};
    for (const std::string& word : words) text.push_back(Here(word));
    std::vector<char*> argv;
    for (std::string& word : text) argv.push_back(word.data());
    argv.push_back(nullptr);
    std::vector<std::string> env_text;
    for (char** at = environ; *at; ++at) {
      const std::string entry = *at;
      const std::string name = entry.substr(0, entry.find('='));
      if (name == "CILBASE" || name == "LC_ALL" || name == "LANG" || name == "LC_CTYPE" ||
          name == "KIVRASTO_ROOT") {
        continue;
      }
      env_text.push_back(entry);
    }
    env_text.push_back("CILBASE=" + root_ + "/cilbase.cil");
    env_text.push_back("KIVRASTO_ROOT=" + std::string(KV_SOURCE_DIR));
    env_text.push_back("LC_ALL=C.UTF-8");
    std::vector<char*> envp;
    for (std::string& entry : env_text) envp.push_back(entry.data());
    envp.push_back(nullptr);
    const std::string out = top_ + "output";
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    Ran ran;
    pid_t pid = -1;
    if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data()) == 0) {
      const auto start = std::chrono::steady_clock::now();
      int status = 0;
      for (;;) {
        if (waitpid(pid, &status, WNOHANG) == pid) break;
        if (std::chrono::steady_clock::now() - start > std::chrono::seconds(30)) kill(pid, SIGKILL);
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
      }
      ran.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }
    posix_spawn_file_actions_destroy(&actions);
    ran.output = ReadBytes(out);
    return ran;
  }

 private:
  std::string data_;
  std::string top_;
  std::string root_;
};

std::string Shown(const std::vector<std::string>& words) {
  std::string shown;
  for (const std::string& word : words) shown += (shown.empty() ? "" : " ") + word;
  return shown;
}

class StoreCorpus : public ::testing::TestWithParam<Row> {};

TEST_P(StoreCorpus, RowAnswersAsItsMakerDid) {
  const Row& row = GetParam();
  CorpusStore store(row.store);
  ASSERT_TRUE(store.Lay());
  ASSERT_FALSE(row.steps.empty()) << "a row of no steps";
  std::string command;   // the last command run, as shown in a failure
  std::vector<std::string> lines;  // its output
  std::size_t next_is = 0;  // the next line an "is" step compares
  bool whole = false;       // "is" steps give the whole output
  const auto check_whole = [&] {
    if (whole) {
      EXPECT_EQ(next_is, lines.size()) << command << ": more lines than its maker printed";
    }
    whole = false;
    next_is = 0;
  };
  for (const Step& step : row.steps) {
    const std::vector<std::string>& args = step.args;
    const std::string arg = args.empty() ? "" : store.Here(args[0]);
    if (step.kind == "run") {
      check_whole();
      command = Shown(args);
      const Ran ran = store.Run(args);
      lines = Lines(ran.output);
      // The steps after build on this one: the first refusal ends the row.
      ASSERT_EQ(ran.status, 0) << command << "\n" << ran.output;
    } else if (step.kind == "is") {
      whole = true;
      // An "is" line may hold a tab of the output, split like the row.
      std::string want;
      for (const std::string& part : args) want += (want.empty() ? "" : "\t") + store.Here(part);
      if (next_is < lines.size()) {
        EXPECT_EQ(lines[next_is], want) << command;
      } else {
        ADD_FAILURE() << command << ": no line " << want;
      }
      ++next_is;
    } else if (step.kind == "is-empty") {
      EXPECT_TRUE(lines.empty()) << command << " printed:\n" << ::testing::PrintToString(lines);
    } else if (step.kind == "has" || step.kind == "lacks") {
      const bool found = std::find(lines.begin(), lines.end(), arg) != lines.end();
      EXPECT_EQ(found, step.kind == "has") << command << ": " << step.kind << " " << arg << "\n"
                                           << ::testing::PrintToString(lines);
    } else if (step.kind == "has-start" || step.kind == "lacks-start") {
      const bool found = std::any_of(lines.begin(), lines.end(),
                                     [&](const std::string& line) { return line.rfind(arg, 0) == 0; });
      EXPECT_EQ(found, step.kind == "has-start") << command << ": " << step.kind << " " << arg << "\n"
                                                 << ::testing::PrintToString(lines);
    } else if (step.kind == "write") {
      // A working file written by the user: "write <product> <line> <doc>".
      ASSERT_EQ(args.size(), 3u);
      const Ran dir = store.Run({"show", "workpath", args[0], args[1]});
      ASSERT_EQ(dir.status, 0) << dir.output;
      const std::vector<std::string> found = Lines(dir.output);
      ASSERT_FALSE(found.empty());
      ASSERT_TRUE(WriteBytes(found[0] + "/" + args[2], "corpus text\r\n")) << found[0];
    } else if (step.kind == "save") {
      // Another site's list: "save <product> <version>" keeps the list that
      // holds the version for a later @SAVED@.
      ASSERT_EQ(args.size(), 2u);
      const Ran cil = store.Run({"show", "cil", args[0], args[1]});
      ASSERT_EQ(cil.status, 0) << cil.output;
      const std::vector<std::string> found = Lines(cil.output);
      ASSERT_FALSE(found.empty());
      ASSERT_TRUE(WriteBytes(store.Here("@SAVED@"), ReadBytes(found[0])));
    } else if (step.kind == "reset") {
      check_whole();
      ASSERT_TRUE(store.Lay());
    } else {
      FAIL() << "unknown step " << step.kind;
    }
  }
  check_whole();
  // What the row changed still reads as a whole.
  for (const std::vector<std::string>& words : {std::vector<std::string>{"show", "all"},
                                               std::vector<std::string>{"check", "all"}}) {
    const Ran ran = store.Run(words);
    EXPECT_EQ(ran.status, 0) << "after the row: " << Shown(words) << "\n" << ran.output;
  }
}

INSTANTIATE_TEST_SUITE_P(Rows, StoreCorpus, ::testing::ValuesIn(CorpusRows()),
                         [](const ::testing::TestParamInfo<Row>& info) { return info.param.test_name; });

// The corpus is there: a checkout that lost it (or a data folder moved)
// would otherwise pass with no rows at all.
TEST(StoreCorpusData, EveryBuildOfTheCorpusHasRows) {
  std::vector<std::string> stores;
  for (const Row& row : CorpusRows()) {
    if (std::find(stores.begin(), stores.end(), row.store) == stores.end()) stores.push_back(row.store);
  }
  for (const char* build : {"291e6a0", "3364404", "2213d36"}) {
    EXPECT_TRUE(std::any_of(stores.begin(), stores.end(),
                            [&](const std::string& store) { return store.rfind(build, 0) == 0; }))
        << "no store of " << build << " under " << CorpusDir();
  }
}

}  // namespace
