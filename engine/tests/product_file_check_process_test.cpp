// A changing command looks at its product's cil file once it holds the
// product. A listed product whose file is gone is still an unknown product
// to it, said as the look-up says it, and the owner file is left as the
// command found it: none, or one that a process that no longer runs left.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

#include "base/sys/sys_time.h"
#include "engine/tests/life_fixture.h"

namespace {

bool Has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// The number of a process that has ended.
pid_t EndedProcess() {
  const pid_t child = ::fork();
  if (child == 0) ::_exit(0);
  int status = 0;
  ::waitpid(child, &status, 0);
  return child;
}

TEST(ProductFileCheck, AListedProductWithoutItsFileIsUnknownAndItsOwnerFileStaysAsItWas) {
  struct Case {
    const char* what;
    bool stale_owner;
  };
  for (const Case& c : {Case{"no owner file", false}, Case{"an owner file of an ended process", true}}) {
    SCOPED_TRACE(c.what);
    LifeStore store;
    store.MakeProductWithWork("p", {"a.txt"});
    ASSERT_EQ(::unlink(store.ProductFile("p").c_str()), 0);
    const std::string owner = store.Root() + "p.lck";
    const std::string left =
        "root/" + std::to_string(EndedProcess()) + "/" + sys_MachineName() + "/2026-01-01 10:00\r\n";
    if (c.stale_owner) LifeStore::WriteFile(owner, left);
    const CommandRun run = store.Run({"create", "document", "(p;w)b.txt"});
    EXPECT_NE(run.exit_code, 0) << run.output;
    EXPECT_TRUE(Has(run.output, "create document: unknown product: p")) << run.output;
    EXPECT_FALSE(Has(run.output, "taken over")) << run.output;
    EXPECT_EQ(LifeStore::Exists(owner), c.stale_owner);
    if (c.stale_owner) {
      EXPECT_EQ(LifeStore::ReadFile(owner), left);
    }
  }
}

// The look once the product is held sees what another process did to the
// file before: a version added to the product between two changes of one
// session is there for the second.
TEST(ProductFileCheck, TheLookAfterTheLockSeesAFileAnotherProcessReplaced) {
  LifeStore store;
  store.MakeProductWithWork("p", {"a.txt"});
  store.WriteWorking("p", "b.txt", "b\r\n");
  store.WriteWorking("p", "c.txt", "c\r\n");
  std::string output;
  ASSERT_EQ(store.RunHere("create document (p;w)b.txt", &output), 0) << output;
  // Another process changes the product between the two commands: its cil
  // file is replaced by one without the work version's line.
  const std::string before = LifeStore::ReadFile(store.ProductFile("p"));
  const pid_t other = ::fork();
  if (other == 0) {
    const std::string temp = store.ProductFile("p") + ".new";
    LifeStore::WriteFile(temp, LifeStore::Text({}));
    ::_exit(::rename(temp.c_str(), store.ProductFile("p").c_str()) == 0 ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(other, &status, 0), other);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  ASSERT_NE(LifeStore::ReadFile(store.ProductFile("p")), before);
  EXPECT_NE(store.RunHere("create document (p;w)c.txt", &output), 0)
      << "the second change used the product's file as it was before the other process replaced it: " << output;
}

}  // namespace
