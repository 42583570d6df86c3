// Changing commands cut short: a release of a large document is sent
// SIGINT or SIGTERM, or killed with SIGKILL, at a random moment; the next
// command on the product must succeed, and the store must hold no trace of
// the cut command but what a takeover clears.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <random>
#include <regex>
#include <thread>

#include "base/db/cil_location.h"
#include "base/sys/tests/quiet_process.h"
#include "engine/cil/cil_model.h"
#include "engine/tests/life_fixture.h"

namespace {

namespace fs = std::filesystem;

bool Has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// A product whose work version holds one large document changed since the
// last release, so that every release copies it into the store.
class CutRelease : public ::testing::Test {
 protected:
  void SetUp() override {
    store_.MakeProductWithWork("p", {"big.txt"});
    WriteBig();
  }

  void WriteBig() { store_.WriteWorking("p", "big.txt", std::string(kBigBytes, 'x') + "\r\n"); }

  // The work version back after a completed release.
  void StartAgain() {
    CommandRun run = store_.Run({"update", "product", "p"});
    ASSERT_EQ(run.exit_code, 0) << run.output;
    run = store_.Run({"update", "document", "(p;w)big.txt"});
    ASSERT_EQ(run.exit_code, 0) << run.output;
  }

  bool Released(const std::string& release) {
    return Has(LifeStore::ReadFile(store_.ProductFile("p")), "-" + release + "\r\n");
  }

  // Every cil file loads, no lock state, guard or temporary file is left,
  // and the store directories are read-only.
  void ExpectCleanStore() {
    CilModel model;
    EXPECT_EQ(model.Load("p", store_.Root(), "", '\0'), 0) << LifeStore::ReadFile(store_.ProductFile("p"));
    for (const std::string& cil : {store_.ProductFile("p"), store_.WorkFile("p", "w")}) {
      if (LifeStore::Exists(cil)) {
        EXPECT_TRUE(LifeStore::ReadFile(cil).starts_with("!Kivrasto")) << cil;
      }
    }
    static const std::regex left(R"(.*(\.lck|\.[^.]{2}_|\.___|\$|_[0-9]+\.[0-9]+|\.tmp)$)");
    for (const auto& entry : fs::recursive_directory_iterator(store_.Root())) {
      const std::string name = entry.path().filename().string();
      EXPECT_FALSE(std::regex_match(name, left)) << "left behind: " << entry.path();
    }
    for (const std::string& directory : {store_.ProductDir("p"), store_.ProductDir("p") + "cil"}) {
      if (LifeStore::Exists(directory)) {
        EXPECT_EQ(LifeStore::Mode(directory) & 0222, 0u) << directory;
      }
    }
  }

  // The time an uninterrupted release of the document takes, in
  // microseconds; the release is left done and the work version back.
  long long TimeOneRelease() {
    const auto start = std::chrono::steady_clock::now();
    CommandRun run = store_.Run({"release", "product", "p", "w", "timed"});
    const auto took = std::chrono::steady_clock::now() - start;
    EXPECT_EQ(run.exit_code, 0) << run.output;
    StartAgain();
    return std::chrono::duration_cast<std::chrono::microseconds>(took).count();
  }

  static void ExpectNoTakeover(int signal_number, const std::string& output) {
    if (signal_number != SIGKILL) {
      EXPECT_FALSE(Has(output, "taken over")) << output;
    }
  }

  // Cuts `rounds` releases with the signals in turn at random moments;
  // after each, the next command must succeed, with a takeover (SIGKILL) or
  // without one (SIGINT, SIGTERM).
  void CutReleases(int rounds, const std::vector<int>& signals) {
    // The span starts at one timed release; a command that ended before its
    // signal shows the span too long for the moment (the timed run may have
    // met a busier machine), so it shrinks and the moments stay on the work.
    long long span = TimeOneRelease() * 13 / 10 + 1;
    const unsigned seed = std::random_device{}();
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 random(seed);
    int stopped = 0;
    int taken_over = 0;
    // A loaded machine can shift every moment past the command's work; a
    // run that has not yet met a command at work goes on for a few more
    // rounds before the check below holds it to that.
    auto met_at_work = [&] { return signals[0] == SIGKILL ? taken_over > 0 : stopped > 0; };
    for (int round = 0; (round < rounds || (!met_at_work() && round < 3 * rounds)) && !HasFailure(); ++round) {
      const int signal_number = signals[static_cast<std::size_t>(round) % signals.size()];
      const std::string release = "r" + std::to_string(round);
      SCOPED_TRACE("round " + std::to_string(round) + ", signal " + std::to_string(signal_number));
      const pid_t pid = LifeStore::Start({"release", "product", "p", "w", release});
      ASSERT_GT(pid, 0);
      std::this_thread::sleep_for(std::chrono::microseconds(
          std::uniform_int_distribution<long long>(0, span)(random)));
      kill(pid, signal_number);
      const int status = proctest::WaitExit(pid);
      if (status == 0) span = std::max<long long>(span * 2 / 3, 1000);
      if (signal_number == SIGKILL) {
        EXPECT_TRUE(status == 0 || status == 128 + SIGKILL) << status;
      } else {
        // Before the command begins the signal ends the program as usual;
        // during it the command fails and the program ends with status 1,
        // having removed its partial files and released its locks itself.
        EXPECT_TRUE(status == 0 || status == 1 || status == 128 + signal_number) << status;
        if (status == 1) {
          ++stopped;
          ExpectCleanStore();
        }
      }

      // The next command on the product, whatever the cut one got done;
      // then the work version is made ready for the next round.
      if (Released(release)) {
        CommandRun next = store_.Run({"update", "product", "p"});
        ASSERT_EQ(next.exit_code, 0) << next.output;
        ExpectNoTakeover(signal_number, next.output);
        taken_over += Has(next.output, "taken over");
        next = store_.Run({"update", "document", "(p;w)big.txt"});
        ASSERT_EQ(next.exit_code, 0) << next.output;
      } else {
        CommandRun next = store_.Run({"release", "product", "p", "w", release});
        ASSERT_EQ(next.exit_code, 0) << next.output;
        ExpectNoTakeover(signal_number, next.output);
        taken_over += Has(next.output, "taken over");
        StartAgain();
      }
      ExpectCleanStore();
    }
    // The signals met commands at work, not only before or after them.
    EXPECT_TRUE(met_at_work()) << "taken over " << taken_over << ", stopped " << stopped;
  }

  static constexpr std::size_t kBigBytes = 2 << 20;
  LifeStore store_;
};

// Fifty releases cut by SIGINT or SIGTERM and two hundred killed, in runs
// of twenty-five that can go side by side (each run on a store of its own).
class InterruptedRelease : public CutRelease, public ::testing::WithParamInterface<int> {};

TEST_P(InterruptedRelease, TheNextCommandSucceedsAtOnce) { CutReleases(25, {SIGINT, SIGTERM}); }

INSTANTIATE_TEST_SUITE_P(TwentyFiveSignals, InterruptedRelease, ::testing::Range(0, 2));

class KilledRelease : public CutRelease, public ::testing::WithParamInterface<int> {};

TEST_P(KilledRelease, TheNextCommandTakesTheProductOver) { CutReleases(25, {SIGKILL}); }

INSTANTIATE_TEST_SUITE_P(TwentyFiveKills, KilledRelease, ::testing::Range(0, 8));

}  // namespace
