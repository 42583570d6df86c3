// A process killed at any moment of a save leaves the cil file with either
// its old or its new content, never a mixture and never a broken file.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <random>
#include <set>
#include <string>
#include <thread>

#include "engine/cil/cil_model.h"
#include "engine/cil/product_checks.h"
#include "engine/store/tests/capture.h"
#include "engine/store/tests/store_fixture.h"

namespace {

// Shared by the child's loop and the set of allowed contents, which must cover the same aliases n0
// to n199. The expected text after the full run spells out n199, so it has to change with this
// number.
constexpr int kSaves = 200;

// The child: 200 saves, each giving version r1 the alias n<i>.
[[noreturn]] void SaveLoop() {
  LevelMaskScope quiet(0);
  for (int i = 0; i < kSaves; ++i) {
    // Each round reads the file anew, so it builds on what the last save wrote. Clearing the
    // aliases first keeps the line at one alias, which the allowed contents rely on.
    CilModel model;
    if (model.Open("p") != 0 || model.FindVersion("r1") != 0 || model.ClearAliases() != 0 ||
        model.AddAlias("n" + std::to_string(i)) != 0 || SaveCil(model, "alias") != 0) {
      // _exit skips the exit handlers and buffered output that the child inherited from the test
      // program by fork.
      _exit(1);
    }
  }
  _exit(0);
}

pid_t StartSaves() {
  const pid_t child = fork();
  if (child == 0) SaveLoop();
  return child;
}

TEST(SaveCrashSafety, KillInTheMiddleOfSavesLeavesOldOrNewContent) {
  StoreFixture store;
  store.BuildSample();
  const std::string original = StoreFixture::ReadFile(store.ProductFile("p"));
  const std::string marker = "+w--r1-x,y\r\n";
  const size_t at = original.find(marker);
  ASSERT_NE(at, std::string::npos);
  // Holds 201 texts in the end: the sample's own and one for each possible alias.
  std::set<std::string> allowed = {original};
  for (int i = 0; i < kSaves; ++i) {
    std::string content = original;
    content.replace(at, marker.size(), "+w--r1-n" + std::to_string(i) + "\r\n");
    allowed.insert(content);
  }

  // One full run tells how long 200 saves take here.
  const auto start = std::chrono::steady_clock::now();
  pid_t child = StartSaves();
  ASSERT_GT(child, 0);
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  const auto full = std::chrono::duration_cast<std::chrono::microseconds>(
      std::chrono::steady_clock::now() - start);
  EXPECT_EQ(StoreFixture::ReadFile(store.ProductFile("p")),
            *allowed.find(original.substr(0, at) + "+w--r1-n199\r\n" +
                          original.substr(at + marker.size())));

  std::mt19937 random(20261214);
  std::uniform_int_distribution<long> moment(0, std::max<long>(full.count(), 1000));
  for (int trial = 0; trial < 12; ++trial) {
    child = StartSaves();
    // Must hold before the kill below: a failed fork gives -1, and kill with -1 signals every
    // process the caller may signal.
    ASSERT_GT(child, 0);
    std::this_thread::sleep_for(std::chrono::microseconds(moment(random)));
    // The child may have finished already. Until waitpid collects it, its process id stays taken,
    // so the signal can't reach another process.
    kill(child, SIGKILL);
    ASSERT_EQ(waitpid(child, &status, 0), child);

    // Trials run on from each other's result, so the old content is whatever the previous child
    // left, not necessarily the sample's.
    const std::string now = StoreFixture::ReadFile(store.ProductFile("p"));
    EXPECT_TRUE(allowed.count(now)) << "trial " << trial << " left:\n" << now;
    ReportCapture capture;
    CilModel model;
    EXPECT_EQ(model.Open("p"), 0) << capture.Joined();
    EXPECT_EQ(model.VersionCount(), 3u);
  }
}

}  // namespace
