// Two commands of the store's owner that change files in one read-only
// store directory at the same time share its lift: neither takes the other's
// right away by restoring the protection in the middle of its change, and
// the last one out makes the directory read-only again.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "engine/tests/life_fixture.h"

namespace {

namespace fs = std::filesystem;

bool Has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// Temporary files, guards, lock lists and the files a takeover moves aside.
const std::regex kLeftOver(R"(.*(\.[^.]{2}_|\.___|\$|_[0-9]+\.[0-9]+|_[0-9]+\.stale|\.tmp)$)");

// Commands a loop runs; KV_SHARED_LIFT_LOOPS sets more for a longer race.
int Loops() {
  const char* text = std::getenv("KV_SHARED_LIFT_LOOPS");
  const int loops = text ? std::atoi(text) : 0;
  return loops > 0 ? loops : 40;
}

constexpr unsigned kOwner = 65534;

// A store of an ordinary account with product p: r1 holds a.txt and the
// attribute document vba.oaf, whose stored copies lie in the read-only
// store directory.
void MakeOwnedStore(LifeStore& store) {
  ASSERT_EQ(chown(store.Root().c_str(), kOwner, kOwner), 0);
  chmod(store.Root().c_str(), 0755);
  const std::vector<std::vector<std::string>> setup = {
      {"create", "product", "p", store.Root()}, {"update", "product", "p"},
      {"create", "document", "(p;w)a.txt"},     {"create", "document", "(p;w)vba.oaf"},
      {"put", "attribute", "(p;w)vba.oaf", "made", "1"},
  };
  for (const std::vector<std::string>& words : setup) {
    const CommandRun run = store.RunAs(kOwner, words);
    ASSERT_EQ(run.exit_code, 0) << words[0] << " " << words[1] << ": " << run.output;
  }
  store.WriteWorking("p", "a.txt", "text of a.txt\r\n");
  ASSERT_EQ(chown((store.WorkDir("p", "w") + "a.txt").c_str(), kOwner, kOwner), 0);
  const CommandRun release = store.RunAs(kOwner, {"release", "product", "p", "w", "r1"});
  ASSERT_EQ(release.exit_code, 0) << release.output;
}

TEST(SharedLift, TwoAttributeWritersAsTheStoresOwner) {
  if (access("/usr/bin/setpriv", X_OK) != 0 || geteuid() != 0) GTEST_SKIP() << "needs setpriv and root";
  LifeStore store;
  MakeOwnedStore(store);
  if (HasFatalFailure()) return;
  const std::string store_dir = store.ProductDir("p");
  // Both write into the read-only store directory: the stored copy of the
  // attribute document, and the product's file attributes under "cil".
  const int loops = Loops();
  std::vector<std::string> failures[2];
  auto loop = [&](int which) {
    for (int i = 0; i < loops; ++i) {
      const std::string key = "k" + std::to_string(i);
      const std::vector<std::string> words =
          which == 0 ? std::vector<std::string>{"put", "attribute", "(p;r1)vba.oaf", key, "v"}
                     : std::vector<std::string>{"put", "fileattribute", "(p;r1)a.txt", key, "v"};
      const CommandRun run = store.RunAs(kOwner, words);
      if (run.exit_code != 0) failures[which].push_back(words[1] + " " + key + ": " + run.output);
    }
  };
  std::thread first(loop, 0), second(loop, 1);
  first.join();
  second.join();
  for (const std::vector<std::string>& failed : failures) {
    EXPECT_TRUE(failed.empty()) << failed.size() << " of " << loops << " failed, first: " << failed.front();
  }
  for (const auto& entry : fs::recursive_directory_iterator(store_dir)) {
    EXPECT_FALSE(std::regex_match(entry.path().filename().string(), kLeftOver)) << "left behind: " << entry.path();
  }
  for (const std::string& directory : {store_dir, store_dir + "cil"}) {
    EXPECT_EQ(LifeStore::Mode(directory) & 0222, 0u) << directory;
  }
  // Every change is there.
  for (const char* file : {"(p;r1)vba.oaf", "(p;r1)a.txt"}) {
    const std::string last = "k" + std::to_string(loops - 1);
    const CommandRun run = store.RunAs(
        kOwner, {"get", std::string(file) == "(p;r1)a.txt" ? "fileattribute" : "attribute", file, last});
    EXPECT_EQ(run.exit_code, 0) << file << ": " << run.output;
    EXPECT_TRUE(Has(run.output, "v")) << file << ": " << run.output;
  }
}

// A process killed inside its change (at the write of its guard, say)
// leaves the store directory lifted with no one's lift in it: the next
// change there restores it.
TEST(SharedLift, TheNextWriterRestoresWhatAKilledOneLeftLifted) {
  if (access("/usr/bin/setpriv", X_OK) != 0 || geteuid() != 0) GTEST_SKIP() << "needs setpriv and root";
  LifeStore store;
  MakeOwnedStore(store);
  if (HasFatalFailure()) return;
  const std::string store_dir = store.ProductDir("p");
  ASSERT_EQ(chmod(store_dir.c_str(), 0755), 0);
  const CommandRun run = store.RunAs(kOwner, {"put", "attribute", "(p;r1)vba.oaf", "after", "kill"});
  EXPECT_EQ(run.exit_code, 0) << run.output;
  EXPECT_EQ(LifeStore::Mode(store_dir) & 0222, 0u);
}

}  // namespace
