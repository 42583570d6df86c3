// create product killed at each of its steps: the same command run again
// takes over what the killed one left in the product's directory (with a
// notice naming it) and the product then works; a directory that holds
// anything else is refused and left byte for byte as it was.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <map>
#include <optional>
#include <regex>

#include "base/sys/proc/sys_process.h"
#include "engine/tests/life_fixture.h"

namespace {

namespace fs = std::filesystem;

constexpr unsigned kNobody = 65534;

bool Has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

bool CanSwitchUser() { return ::access("/usr/bin/setpriv", X_OK) == 0 && ::geteuid() == 0; }

// Runs the words as `uid` (none: as this process's user), through strace
// when `kill_at` names a call: killed at the step-th call of that kind.
CommandRun RunOwner(const std::optional<unsigned>& uid, const std::vector<std::string>& words,
                    const std::string& kill_at = "", int step = 0) {
  std::vector<std::string> argv;
  if (uid) {
    const std::string id = std::to_string(*uid);
    argv = {"setpriv", "--reuid=" + id, "--regid=" + id, "--clear-groups"};
  }
  if (!kill_at.empty()) {
    argv.insert(argv.end(), {"strace", "-f", "-qq", "-o", "/dev/null", "-e",
                             "inject=" + kill_at + ":signal=KILL:when=" + std::to_string(step)});
  }
  argv.push_back(LifeStore::Program());
  argv.insert(argv.end(), words.begin(), words.end());
  CommandRun run;
  if (sys_RunProgram(argv, run.exit_code, &run.output) != 0) run.exit_code = -1;
  return run;
}

// A folder's directories and files with their kind, mode and bytes (a
// link's target), links not followed.
std::map<std::string, std::string> Snapshot(const std::string& directory) {
  std::map<std::string, std::string> seen;
  for (const auto& entry : fs::recursive_directory_iterator(directory)) {
    struct stat status {};
    ::lstat(entry.path().c_str(), &status);
    std::string what = std::to_string(status.st_mode) + " ";
    if (S_ISLNK(status.st_mode)) what += fs::read_symlink(entry.path()).string();
    else if (S_ISREG(status.st_mode)) what += LifeStore::ReadFile(entry.path().string());
    seen[entry.path().string()] = what;
  }
  return seen;
}

bool ListsProduct(const LifeStore& store, const std::string& product) {
  return LifeStore::Exists(store.BaseFile()) && Has(LifeStore::ReadFile(store.BaseFile()), "\n%" + product + " ");
}

// A store owned by the account the commands run as: an unprivileged one
// when this process may switch to it, so that the protection the killed
// command left on its directories is in force for the next one.
class KilledCreate : public ::testing::TestWithParam<const char*> {
 protected:
  void SetUp() override {
    if (::access("/usr/bin/strace", X_OK) != 0) GTEST_SKIP() << "needs strace (scripts/install-deps)";
    // The leak check of a sanitizer build cannot run under ptrace; the
    // plain build runs these.
    if (kUnderAddressSanitizer) GTEST_SKIP() << "runs in the build without sanitizers";
    if (CanSwitchUser()) owner_ = kNobody;
  }

  void Own(const LifeStore& store) const {
    if (!owner_) return;
    ASSERT_EQ(::chown(store.Root().c_str(), *owner_, *owner_), 0);
    ::chmod(store.Root().c_str(), 0755);
  }

  CommandRun Run(const std::vector<std::string>& words) const { return RunOwner(owner_, words); }

  // z shows, takes a document in its work version and releases it.
  void ExpectProductWorks(LifeStore& store) const {
    CommandRun run = Run({"show", "all"});
    EXPECT_EQ(run.exit_code, 0) << run.output;
    EXPECT_TRUE(Has(run.output, "z")) << run.output;
    for (const std::vector<std::string>& words :
         {std::vector<std::string>{"update", "product", "z"}, {"create", "document", "(z;w)a.txt"}}) {
      run = Run(words);
      ASSERT_EQ(run.exit_code, 0) << words[0] << ": " << run.output;
    }
    store.WriteWorking("z", "a.txt", "text of a.txt\r\n");
    if (owner_) {
      ASSERT_EQ(::chown((store.WorkDir("z", "w") + "a.txt").c_str(), *owner_, *owner_), 0);
    }
    run = Run({"release", "product", "z", "w", "r1"});
    ASSERT_EQ(run.exit_code, 0) << run.output;
    // The next product: the lock of the product list that a kill after
    // its write left is taken over by the next change of the list.
    run = Run({"create", "product", "y", store.Root()});
    ASSERT_EQ(run.exit_code, 0) << run.output;
    // Nothing of the killed command is left: no temporary file, guard or
    // lock list.
    static const std::regex left(R"(.*(\.lck|\.[^.]{2}_|\.___|\$|_[0-9]+\.[0-9]+|\.tmp)$)");
    for (const auto& entry : fs::recursive_directory_iterator(store.Root())) {
      EXPECT_FALSE(std::regex_match(entry.path().filename().string(), left)) << "left behind: " << entry.path();
    }
  }

  std::optional<unsigned> owner_;
};

TEST_P(KilledCreate, RunAgainItAnswersAndTheProductWorks) {
  const std::string call = GetParam();
  bool finished = false;
  for (int step = 1; !finished && step < 200 && !HasFailure(); ++step) {
    SCOPED_TRACE("killed at " + call + " #" + std::to_string(step));
    LifeStore store;
    Own(store);
    const std::vector<std::string> create{"create", "product", "z", store.Root()};
    finished = RunOwner(owner_, create, call, step).exit_code == 0;
    if (finished) break;
    const bool listed = ListsProduct(store, "z");
    const bool left = LifeStore::Exists(store.ProductDir("z")) && !fs::is_empty(store.ProductDir("z"));
    if (!listed && LifeStore::Exists(store.ProductDir("z") + "cil")) {
      // A take-over killed on its way, before it removes the subdirectory,
      // leaves a first part of what it took over, for the next run to take.
      const CommandRun cut = RunOwner(owner_, create, "rmdir", 1);
      EXPECT_NE(cut.exit_code, 0) << cut.output;
    }
    const CommandRun again = Run(create);
    if (listed) {
      // Killed once the product list named it: the product was made.
      EXPECT_EQ(again.exit_code, 1) << again.output;
      EXPECT_TRUE(Has(again.output, "create product: product already exists: z")) << again.output;
    } else {
      ASSERT_EQ(again.exit_code, 0) << again.output;
      EXPECT_EQ(Has(again.output, "what an unfinished create product of z left is taken over ("), left)
          << again.output;
    }
    // A kill before the product's directory was made left nothing of it;
    // the run again then is a first one.
    if (listed || LifeStore::Exists(store.ProductDir("z"))) ExpectProductWorks(store);
  }
  EXPECT_TRUE(finished) << "the command never ran to its end";
}

// Every call that makes or changes a file or directory, and the opens.
INSTANTIATE_TEST_SUITE_P(EachStep, KilledCreate,
                         ::testing::Values("mkdir", "openat", "write", "writev", "fchmod", "fsync", "rename",
                                           "renameat2", "linkat", "chmod", "unlink"));

// Folders that hold what an unfinished create product would have made and
// something besides, or made otherwise: each is refused as not empty and
// stays as it was, and the product is not made.
TEST(CreateProductFolder, AFolderHoldingAnythingElseIsRefusedUntouched) {
  LifeStore made;
  ASSERT_EQ(made.Run({"create", "product", "p", made.Root()}).exit_code, 0);
  const std::string cil = LifeStore::ReadFile(made.ProductFile("p"));
  const std::string attributes = LifeStore::ReadFile(made.ProductDir("p") + "cil/dba.oaf");
  const std::string dead = LifeStore::DeadPid();
  const std::string live = std::to_string(::getpid());
  struct Entry {
    std::string path;  // ending in "/": a directory; "@": a link to the bytes' file
    std::string bytes;
  };
  struct Case {
    const char* what;
    std::vector<Entry> entries;
    bool linked = false;  // the store folder is a link to a folder elsewhere holding the entries
  } cases[] = {
      {"a file of the user's beside the list", {{"cil.cil", cil}, {"notes.txt", "mine\n"}}},
      {"a list that holds more", {{"cil.cil", cil + "%z /srv  \r\n"}}},
      {"a shorter list", {{"cil.cil", cil.substr(0, 5)}}},
      {"a temporary file of a running process", {{"cil.cil_" + live + ".1", ""}}},
      {"a temporary file that does not begin the list", {{"cil.cil_" + dead + ".1", "mine"}}},
      {"two temporary files", {{"cil.cil_" + dead + ".1", ""}, {"cil.cil_" + dead + ".2", ""}}},
      {"a temporary file beside the list", {{"cil.cil", cil}, {"cil.cil_" + dead + ".1", ""}}},
      {"a temporary file named otherwise", {{"cil.cil_" + dead + ".1x", ""}}},
      {"the subdirectory without the list", {{"cil/", ""}}},
      {"a file named as the subdirectory", {{"cil.cil", cil}, {"cil", ""}}},
      {"an attribute file that holds more", {{"cil.cil", cil}, {"cil/", ""}, {"cil/dba.oaf", attributes + "x\r\n"}}},
      {"a file of the user's in the subdirectory", {{"cil.cil", cil}, {"cil/", ""}, {"cil/notes.txt", "mine\n"}}},
      {"an attribute file and a temporary one",
       {{"cil.cil", cil}, {"cil/", ""}, {"cil/dba.oaf", attributes}, {"cil/dba.oaf_" + dead + ".1", ""}}},
      {"a link in place of the list", {{"cil.cil@", cil}}},
      {"a link to a folder holding a first list", {{"cil.cil", cil}}, true},
      {"a link to a folder holding what a create made", {{"cil.cil", cil}, {"cil/", ""}, {"cil/dba.oaf", attributes}},
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    LifeStore store;
    const std::string folder = c.linked ? store.Root() + "elsewhere/" : store.ProductDir("z");
    fs::create_directory(folder);
    if (c.linked) fs::create_directory_symlink(folder, store.Root() + "rz");
    for (const Entry& entry : c.entries) {
      if (entry.path.ends_with("/")) {
        fs::create_directory(folder + entry.path);
      } else if (entry.path.ends_with("@")) {
        const std::string target = store.Root() + "linked";
        LifeStore::WriteFile(target, entry.bytes);
        fs::create_symlink(target, folder + entry.path.substr(0, entry.path.size() - 1));
      } else {
        LifeStore::WriteFile(folder + entry.path, entry.bytes);
      }
    }
    const auto before = Snapshot(folder);
    const unsigned mode = LifeStore::Mode(folder);
    const CommandRun run = store.Run({"create", "product", "z", store.Root()});
    EXPECT_EQ(run.exit_code, 1) << run.output;
    EXPECT_TRUE(Has(run.output, "create product: directory is not empty: " + store.Root())) << run.output;
    EXPECT_FALSE(Has(run.output, "taken over")) << run.output;
    EXPECT_EQ(Snapshot(folder), before);
    EXPECT_EQ(LifeStore::Mode(folder), mode);
    EXPECT_FALSE(ListsProduct(store, "z"));
  }
}

// The place above the store folder may be reached through a link: what an
// unfinished create left there is taken over as at any other place.
TEST(CreateProductFolder, AFolderUnderALinkedPlaceIsTakenOver) {
  LifeStore made;
  ASSERT_EQ(made.Run({"create", "product", "p", made.Root()}).exit_code, 0);
  LifeStore store;
  const std::string place = store.Root() + "place/";
  fs::create_directories(place + "rz");
  LifeStore::WriteFile(place + "rz/cil.cil", LifeStore::ReadFile(made.ProductFile("p")));
  fs::create_directory_symlink(place, store.Root() + "via");
  const CommandRun run = store.Run({"create", "product", "z", store.Root() + "via"});
  EXPECT_EQ(run.exit_code, 0) << run.output;
  EXPECT_TRUE(Has(run.output, "what an unfinished create product of z left is taken over (cil.cil)")) << run.output;
  EXPECT_TRUE(ListsProduct(store, "z"));
  EXPECT_EQ(store.Run({"update", "product", "z"}).exit_code, 0);
}

}  // namespace
