// Two commands that take one folder at once, as processes: create product
// of a product whose store folder is the folder a line's work version of
// another product takes. Exactly one gets the folder; the other answers
// non-zero naming it, and the store reads whole after every try.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "engine/tests/life_fixture.h"

namespace {

namespace fs = std::filesystem;

bool Has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

int ExitOf(pid_t pid) {
  int status = 0;
  if (pid <= 0 || ::waitpid(pid, &status, 0) != pid) return -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

std::string Slurp(const std::string& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// `create product xmanual docs/manual` and `update product manual rx`
// (both take docs/manual/rxmanual/), started 0 to 19 ms apart, either
// first, as many tries: never do both answer 0, and check all answers 0
// after each. Tries are counted, not timed: a loaded machine only changes
// which one wins. With links refused at the folder's list (strace makes
// link(2) of that name fail as a file system without links does), the
// folder's lock decides instead.
class FolderClaim : public ::testing::TestWithParam<bool> {};

TEST_P(FolderClaim, CreateAndUpdateOfOneFolderAtOnceOneGetsIt) {
  const bool links_refused = GetParam();
  if (links_refused && ::access("/usr/bin/strace", X_OK) != 0) GTEST_SKIP() << "needs strace (scripts/install-deps)";
  // strace slows each command several times over: the way without links
  // is tried half as often, so that the test ends well within its time on
  // two loaded cores.
  const int kTries = links_refused ? 40 : 80;
  int creates_won = 0;
  int updates_won = 0;
  for (int attempt = 0; attempt < kTries; ++attempt) {
    SCOPED_TRACE("try " + std::to_string(attempt));
    LifeStore store;
    const std::string place = store.Root() + "docs/manual";
    fs::create_directories(place);
    ASSERT_EQ(store.Run({"create", "product", "manual", place}).exit_code, 0);
    const std::string errors = store.Root() + "errors.txt";
    const std::string traced = store.Root() + "strace.txt";
    LifeStore::WriteFile(errors, "");
    const auto command = [&](std::vector<std::string> words) {
      std::vector<std::string> argv;
      if (links_refused) {
        // The leak check of a sanitizer build cannot run under ptrace.
        argv = {"/usr/bin/strace", "-f",         "-qq", "-E", "ASAN_OPTIONS=detect_leaks=0", "-o", traced + "." + words[0],
                "-P",              place + "/rxmanual/cil.cil", "-e", "trace=link,linkat", "-e",
                "inject=link,linkat:error=EPERM"};
      }
      argv.push_back(LifeStore::Program());
      argv.insert(argv.end(), words.begin(), words.end());
      return argv;
    };
    const std::vector<std::string> create = command({"create", "product", "xmanual", place});
    const std::vector<std::string> update = command({"update", "product", "manual", "rx"});
    const bool create_first = attempt % 2 == 0;
    const pid_t first = LifeStore::Spawn(create_first ? create : update, errors);
    std::this_thread::sleep_for(std::chrono::milliseconds(attempt % 20));
    const pid_t second = LifeStore::Spawn(create_first ? update : create, errors);
    const int first_exit = ExitOf(first);
    const int second_exit = ExitOf(second);
    const int created = create_first ? first_exit : second_exit;
    const int updated = create_first ? second_exit : first_exit;
    const std::string said = Slurp(errors);
    ASSERT_FALSE(created == 0 && updated == 0) << "both took " << place << "/rxmanual/\n" << said;
    ASSERT_TRUE(created == 0 || updated == 0) << "neither took the folder\n" << said;
    // The loser names the folder.
    EXPECT_TRUE(Has(said, "rxmanual")) << said;
    if (links_refused) {
      // The first list made there was refused its link.
      EXPECT_TRUE(Has(Slurp(traced + ".create") + Slurp(traced + ".update"), "(INJECTED)"));
    }
    creates_won += created == 0;
    updates_won += updated == 0;
    const CommandRun check = store.Run({"check", "all"});
    ASSERT_EQ(check.exit_code, 0) << check.output << said;
  }
  std::cout << "create product won " << creates_won << ", update product " << updates_won << " of " << kTries
            << " tries\n";
}

INSTANTIATE_TEST_SUITE_P(Links, FolderClaim, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) {
                           return info.param ? std::string("Refused") : std::string("Made");
                         });

// A create product whose link of the folder's list comes late (strace holds
// it back) while an update product takes the folder first: the create
// answers non-zero naming the folder, and leaves it as the update made it,
// writable for the work version's files.
TEST(FolderClaim, ACreateThatLosesTheFolderLeavesItAsItsWinnerMadeIt) {
  if (::access("/usr/bin/strace", X_OK) != 0) GTEST_SKIP() << "needs strace (scripts/install-deps)";
  LifeStore store;
  const std::string place = store.Root() + "docs/manual";
  const std::string folder = place + "/rxmanual";
  fs::create_directories(place);
  ASSERT_EQ(store.Run({"create", "product", "manual", place}).exit_code, 0);
  const std::string errors = store.Root() + "errors.txt";
  LifeStore::WriteFile(errors, "");
  const pid_t create = LifeStore::Spawn({"/usr/bin/strace", "-f", "-qq", "-E", "ASAN_OPTIONS=detect_leaks=0", "-o",
                                         "/dev/null", "-P", folder + "/cil.cil",
                                         "-e", "trace=link,linkat", "-e", "inject=link,linkat:delay_enter=3000000",
                                         LifeStore::Program(), "create", "product", "xmanual", place},
                                        errors);
  ASSERT_GT(create, 0);
  // The create has looked at the folder once it made it.
  for (int waited = 0; waited < 500 && !fs::exists(folder); ++waited) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  const CommandRun update = store.Run({"update", "product", "manual", "rx"});
  EXPECT_EQ(update.exit_code, 0) << update.output;
  EXPECT_NE(ExitOf(create), 0);
  const std::string said = Slurp(errors);
  EXPECT_TRUE(Has(said, "rxmanual")) << said;
  EXPECT_NE(LifeStore::Mode(folder) & 0200, 0u) << "the work version's folder stays writable\n" << said;
  EXPECT_EQ(store.Run({"check", "all"}).exit_code, 0);
  const CommandRun document = store.Run({"create", "document", "(manual;rx)a.txt"});
  EXPECT_EQ(document.exit_code, 0) << document.output;
}

}  // namespace
