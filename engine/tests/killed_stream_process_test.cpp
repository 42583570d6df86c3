// A stream of changing commands, each killed with SIGKILL at a random
// moment: attribute saves of a document's attribute file by its identity and
// of the product's attribute file by its path, document creations and
// releases.
// After each kill the same command is run again; then no cil or attribute
// file may be cut, nothing done by a completed command may be lost, no store
// directory may be left writable and no temporary file, guard or lock list
// may be left behind.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>

#include <chrono>
#include <filesystem>
#include <random>
#include <regex>
#include <thread>

#include "engine/tests/life_fixture.h"

namespace {

namespace fs = std::filesystem;

bool Has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

class KilledStream : public ::testing::TestWithParam<int> {
 protected:
  void SetUp() override {
    store_.MakeProductWithWork("p", {"a.txt"});
    for (const char* line : {"create document (p;w)vba.oaf", "put attribute (p;w)vba.oaf made 1",
                                    "release product p w r1", "update product p"}) {
      ASSERT_EQ(store_.RunHere(line), 0) << line;
    }
    dba_ = store_.ProductDir("p") + "cil/dba.oaf";
  }

  // The command of a round: `name` makes its names unique.
  std::vector<std::string> Command(int kind, const std::string& name) const {
    switch (kind) {
      case 0:
        return {"put", "attribute", "(p;w)vba.oaf", "k" + name, "v" + name};
      case 1:
        return {"put", "attribute", dba_, "k" + name, "v" + name};
      case 2:
        return {"create", "document", "(p;w)d" + name + ".txt"};
      default:
        return {"release", "product", "p", "w", "r" + name};
    }
  }

  // What a completed command of the kind leaves for the end's checks.
  void Remember(int kind, const std::string& name) {
    if (kind == 0) document_keys_.push_back("k" + name);
    if (kind == 1) product_keys_.push_back("k" + name);
    if (kind == 2) documents_.push_back("d" + name + ".txt");
    if (kind == 3) releases_.push_back("r" + name);
  }

  // A release copies the working file of every document made since the
  // last one: those that a cut creation left without one get it too.
  void WriteWorkingFiles() {
    for (const std::string& name : tried_) {
      if (!LifeStore::Exists(store_.WorkDir("p", "w") + name)) store_.WriteWorking("p", name, name + "\r\n");
    }
  }

  // Runs the command to its end; a release gets its work version back.
  void RunToEnd(int kind, const std::string& name, int& takeovers) {
    if (kind == 2) tried_.push_back("d" + name + ".txt");
    if (kind == 3) WriteWorkingFiles();
    CommandRun run = store_.Run(Command(kind, name));
    ASSERT_EQ(run.exit_code, 0) << run.output;
    takeovers += Has(run.output, "taken over");
    Remember(kind, name);
    if (kind == 3) {
      tried_.clear();
      run = store_.Run({"update", "product", "p"});
      ASSERT_EQ(run.exit_code, 0) << run.output;
      takeovers += Has(run.output, "taken over");
    }
  }

  // No cut file, nothing lost, nothing left, the store read-only.
  void ExpectSound() {
    static const std::regex left(R"(.*(\.lck|\.[^.]{2}_|\.___|\$|_[0-9]+\.[0-9]+|_[0-9]+\.stale|\.tmp)$)");
    std::string cils;
    std::string documents;  // every copy of the document's attribute file
    for (const auto& entry : fs::recursive_directory_iterator(store_.Root())) {
      const std::string name = entry.path().filename().string();
      EXPECT_FALSE(std::regex_match(name, left)) << "left behind: " << entry.path();
      const std::string text = entry.is_regular_file() ? LifeStore::ReadFile(entry.path().string()) : "";
      if (name == "cil.cil") {
        EXPECT_TRUE(text.starts_with("!Kivrasto")) << entry.path();
        cils += text;
      }
      if (name.starts_with("vba.")) {
        EXPECT_TRUE(Has(text, "ORVA ATTRIBUTE FILE")) << entry.path();
        documents += text;
      }
    }
    for (const std::string& directory : {store_.ProductDir("p"), store_.ProductDir("p") + "cil"}) {
      EXPECT_EQ(LifeStore::Mode(directory) & 0222, 0u) << directory;
    }
    const std::string product_file = LifeStore::ReadFile(dba_);
    EXPECT_TRUE(Has(product_file, "ORVA ATTRIBUTE FILE")) << product_file.substr(0, 40);
    for (const std::string& key : document_keys_) EXPECT_TRUE(Has(documents, key)) << key;
    for (const std::string& key : product_keys_) EXPECT_TRUE(Has(product_file, key)) << key;
    for (const std::string& name : documents_) EXPECT_TRUE(Has(cils, name)) << name;
    for (const std::string& name : releases_) EXPECT_TRUE(Has(cils, "-" + name + "\r\n")) << name;
  }

  LifeStore store_;
  std::string dba_;
  std::vector<std::string> tried_;  // documents made since the last release
  std::vector<std::string> document_keys_, product_keys_, documents_, releases_;
};

// Fifty kills a run, in four runs that can go side by side (each on a store
// of its own).
TEST_P(KilledStream, TheNextCommandLeavesTheStoreSound) {
  constexpr int kRounds = 50;
  constexpr int kKinds = 4;
  // How long each kind of command takes uncut: the kills fall from a third
  // of that on, past the program's start into the command's own work.
  long long took[kKinds];
  int takeovers = 0;
  for (int kind = 0; kind < kKinds; ++kind) {
    const auto start = std::chrono::steady_clock::now();
    RunToEnd(kind, "t" + std::to_string(kind), takeovers);
    took[kind] = std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - start)
                     .count();
    if (kind == 3) took[kind] /= 2;  // the update after it
  }
  const unsigned seed = std::random_device{}();
  SCOPED_TRACE("seed " + std::to_string(seed));
  std::mt19937 random(seed);
  for (int round = 0; round < kRounds && !HasFailure(); ++round) {
    const int kind = round % kKinds;
    const std::string name = std::to_string(GetParam()) + "x" + std::to_string(round);
    SCOPED_TRACE("round " + std::to_string(round) + ", kind " + std::to_string(kind));
    if (kind == 2) tried_.push_back("d" + name + ".txt");
    if (kind == 3) WriteWorkingFiles();
    const pid_t pid = LifeStore::Start(Command(kind, name));
    ASSERT_GT(pid, 0);
    std::this_thread::sleep_for(std::chrono::microseconds(
        std::uniform_int_distribution<long long>(took[kind] / 3, took[kind] * 6 / 5)(random)));
    kill(pid, SIGKILL);
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    const bool completed = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    if (completed) Remember(kind, name);
    // The next command: the same one, under a new name where the killed one
    // may have made its name; after a release that got done, the work
    // version back.
    if (kind == 3 && Has(LifeStore::ReadFile(store_.ProductFile("p")), "-r" + name + "\r\n")) {
      if (!completed) Remember(kind, name);
      tried_.clear();
      const CommandRun run = store_.Run({"update", "product", "p"});
      ASSERT_EQ(run.exit_code, 0) << run.output;
      takeovers += Has(run.output, "taken over");
    } else {
      RunToEnd(kind, kind == 2 ? name + "n" : name, takeovers);
    }
    ExpectSound();
  }
  RecordProperty("takeovers", std::to_string(takeovers));
}

INSTANTIATE_TEST_SUITE_P(FiftyKills, KilledStream, ::testing::Range(0, 4));

}  // namespace
