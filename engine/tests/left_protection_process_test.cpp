// A store directory that a killed process left writable, with nothing in it
// that names a live process, is read-only again after the next change of
// the product; one that a live process holds stays as that process needs it.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "base/sys/sys_time.h"
#include "engine/tests/life_fixture.h"

namespace {

bool Has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

class LeftProtection : public ::testing::Test {
 protected:
  void SetUp() override { store_.MakeProductWithWork("p", {"a.txt"}); }

  // What a process killed right after lifting the directories leaves.
  void Lift() {
    ASSERT_EQ(::chmod(store_.ProductDir("p").c_str(), 0755), 0);
    ASSERT_EQ(::chmod((store_.ProductDir("p") + "cil").c_str(), 0755), 0);
  }

  LifeStore store_;
};

TEST_F(LeftProtection, TheNextChangeRestoresWhatAKilledProcessLifted) {
  Lift();
  const CommandRun next = store_.Run({"create", "document", "(p;w)b.txt"});
  EXPECT_EQ(next.exit_code, 0) << next.output;
  for (const std::string& directory : {store_.ProductDir("p"), store_.ProductDir("p") + "cil/"}) {
    EXPECT_EQ(LifeStore::Mode(directory) & 0222, 0u) << directory;
    EXPECT_TRUE(Has(next.output, "create document: protection of " + directory + " restored")) << next.output;
  }
}

TEST_F(LeftProtection, ADirectoryALiveProcessHoldsStaysLifted) {
  Lift();
  // A guard of this (live) process, as while it changes a lock list there.
  const std::string guard = store_.ProductDir("p") + "cil/dba.oa$";
  LifeStore::WriteFile(guard, std::to_string(::getpid()) + "/" + sys_MachineName() + "\r\n");
  const CommandRun next = store_.Run({"create", "document", "(p;w)b.txt"});
  EXPECT_EQ(next.exit_code, 0) << next.output;
  EXPECT_FALSE(Has(next.output, "protection of " + store_.ProductDir("p") + "cil/ restored")) << next.output;
  EXPECT_NE(LifeStore::Mode(store_.ProductDir("p") + "cil/") & 0200, 0u);
  ::unlink(guard.c_str());
}

}  // namespace
