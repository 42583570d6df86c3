// The product hierarchy as users run it, every command a process of the
// command program: version locks between two accounts, a write that fails
// half way, and binds racing assigns on one parent version.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <map>
#include <thread>

#include "base/db/lock.h"
#include "base/text/sanitizer.h"
#include "engine/cil/cil_model.h"
#include "engine/tests/life_fixture.h"

namespace {

constexpr unsigned kNobody = 65534;

bool Has(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

bool CanSwitchUser() { return access("/usr/bin/setpriv", X_OK) == 0 && geteuid() == 0; }

void MakeProducts(LifeStore& store, const std::vector<std::string>& products) {
  for (const std::string& p : products) {
    for (const std::vector<std::string>& words :
         {std::vector<std::string>{"create", "product", p, store.Root()},
          {"update", "product", p}, {"set", "version", p, "w"}}) {
      const CommandRun run = store.Run(words);
      ASSERT_EQ(run.exit_code, 0) << words[0] << " " << p << ": " << run.output;
    }
  }
}

// The first line of a file that starts with `prefix`, counted.
int CountLines(const std::string& text, const std::string& prefix) {
  int n = 0;
  for (size_t at = 0; (at = text.find("\n" + prefix, at)) != std::string::npos; ++at) ++n;
  return n;
}

TEST(HierarchyProcess, VersionLockBetweenTwoAccounts) {
  if (!CanSwitchUser()) GTEST_SKIP() << "needs setpriv and root";
  LifeStore store;
  ASSERT_EQ(chown(store.Root().c_str(), kNobody, kNobody), 0);
  chmod(store.Root().c_str(), 0755);
  for (const std::vector<std::string>& words :
       {std::vector<std::string>{"create", "product", "p", store.Root()},
        {"update", "product", "p"}, {"lock", "version", "p", "w"}}) {
    const CommandRun run = store.RunAs(kNobody, words);
    ASSERT_EQ(run.exit_code, 0) << words[0] << ": " << run.output;
  }
  CommandRun run = store.Run({"lock", "version", "p", "w"});
  EXPECT_EQ(run.exit_code, 1);
  EXPECT_TRUE(Has(run.output, "lock version: version is locked by nobody ")) << run.output;
  run = store.Run({"unlock", "version", "p", "w"});
  EXPECT_EQ(run.exit_code, 1);
  EXPECT_TRUE(Has(run.output, "unlock version: version is ")) << run.output;
  // The lasting lock keeps the other account's changes out of the version.
  run = store.Run({"create", "document", "(p;w)a.txt"});
  EXPECT_EQ(run.exit_code, 1) << run.output;

  run = store.RunAs(kNobody, {"unlock", "version", "p", "w"});
  ASSERT_EQ(run.exit_code, 0) << run.output;
  ASSERT_EQ(store.RunAs(kNobody, {"release", "product", "p", "w", "r1"}).exit_code, 0);
  run = store.RunAs(kNobody, {"lock", "version", "p", "r1"});
  EXPECT_EQ(run.exit_code, 1);
  EXPECT_TRUE(Has(run.output, "lock version: version is not a work version: (p;r1)")) << run.output;
}

// A directory with the sticky bit lets an account create its own files in
// it but not replace another account's file: the write of that one file
// fails while its lock and temporary file are made. Whichever of the two
// files of a move fails, the product stays listed exactly once.
TEST(HierarchyProcess, AFailedWriteLeavesTheProductInOnePlace) {
  if (!CanSwitchUser()) GTEST_SKIP() << "needs setpriv and root";
  LifeStore store;
  MakeProducts(store, {"a", "b"});
  const std::string root = store.Root();
  const std::string work = store.WorkDir("a", "w");
  const std::string base = store.BaseFile();
  const std::string work_file = store.WorkFile("a", "w");
  auto give = [](const std::string& path, unsigned uid, unsigned mode) {
    ASSERT_EQ(chown(path.c_str(), uid, uid), 0) << path;
    ASSERT_EQ(chmod(path.c_str(), mode), 0) << path;
  };

  // assign: a's work version is written, then the product base fails.
  give(root, 0, 01777);
  give(base, 0, 0666);
  give(work, kNobody, 0755);
  give(work_file, kNobody, 0644);
  std::string before_base = LifeStore::ReadFile(base);
  std::string before_work = LifeStore::ReadFile(work_file);
  CommandRun run = store.RunAs(kNobody, {"assign", "product", "b", "a"});
  EXPECT_EQ(run.exit_code, 1) << run.output;
  EXPECT_TRUE(Has(run.output, "assign product: can not save cil file")) << run.output;
  EXPECT_EQ(LifeStore::ReadFile(base), before_base);
  EXPECT_EQ(LifeStore::ReadFile(work_file), before_work);

  // unassign: the product base is written, then a's work version fails.
  give(root, 0, 0755);
  run = store.Run({"assign", "product", "b", "a"});
  ASSERT_EQ(run.exit_code, 0) << run.output;
  give(root, 0, 01777);
  give(base, kNobody, 0644);
  give(work, 0, 01777);
  give(work_file, 0, 0666);
  before_base = LifeStore::ReadFile(base);
  before_work = LifeStore::ReadFile(work_file);
  run = store.RunAs(kNobody, {"unassign", "product", "b"});
  EXPECT_EQ(run.exit_code, 1) << run.output;
  EXPECT_TRUE(Has(run.output, "unassign product: can not save cil file")) << run.output;
  EXPECT_EQ(LifeStore::ReadFile(base), before_base);
  EXPECT_EQ(LifeStore::ReadFile(work_file), before_work);

  // Nothing of the failed commands stays behind: no lock list, no owner
  // file.
  give(root, 0, 0755);
  give(work, 0, 0755);
  EXPECT_EQ(lock_Query(base, 'd'), 0);
  EXPECT_EQ(lock_Query(work_file, 'd'), 0);
  EXPECT_FALSE(LifeStore::Exists(root + "a.lck"));
  run = store.Run({"unassign", "product", "b"});
  EXPECT_EQ(run.exit_code, 0) << run.output;
}

// Four processes bind and unbind a child each into one parent version fifty
// times while a fifth assigns a product into the same parent and takes it
// out again. A command that meets another's lock fails and says so; the
// files always parse and no product is ever listed twice.
TEST(HierarchyProcess, BindsAndAssignsRaceOnOneParentVersion) {
  LifeStore store;
  constexpr int kBinders = 4;
#if defined(KV_ADDRESS_SANITIZER)
  constexpr int kPairs = 12;
#else
  constexpr int kPairs = 50;
#endif
  std::vector<std::string> products{"p", "x"};
  for (int w = 0; w < kBinders; ++w) products.push_back("c" + std::to_string(w));
  MakeProducts(store, products);

  auto lost_race = [](const CommandRun& run) {
    return Has(run.output, ": Lock failed ") || Has(run.output, ": File is locked");
  };
  const std::string parent_file = store.WorkFile("p", "w");
  auto listed = [&](const std::string& child) {
    const std::string text = LifeStore::ReadFile(parent_file);
    return CountLines(text, "%" + child + " ") + CountLines(text, "`" + child + " ") > 0;
  };
  std::vector<std::string> problems(kBinders + 1);
  std::vector<int> lost(kBinders + 1, 0);
  // Runs a command until it gets through, or until `done` says that an
  // attempt which lost a race late had already made the change (a bind
  // whose referrers could not be marked has written the parent version).
  auto run_until = [&](int w, const std::vector<std::string>& words, auto done) {
    for (int attempt = 0; attempt < 80; ++attempt) {
      const CommandRun run = store.Run(words);
      if (run.exit_code == 0) return true;
      if (!lost_race(run)) {
        problems[w] += words[0] + " " + words[1] + ": " + run.output;
        return false;
      }
      ++lost[w];
      if (done()) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(5 + (attempt * 7 + w * 3) % 25));
    }
    problems[w] += words[0] + " " + words[1] + ": never got through\n";
    return false;
  };

  std::vector<std::thread> workers;
  for (int w = 0; w < kBinders; ++w) {
    workers.emplace_back([&, w] {
      const std::string child = "c" + std::to_string(w);
      for (int i = 0; i < kPairs; ++i) {
        if (!run_until(w, {"bind", "version", "p", "w", child, "w"}, [&] { return listed(child); })) {
          return;
        }
        if (!run_until(w, {"unbind", "product", "p", "w", child}, [&] { return !listed(child); })) {
          return;
        }
      }
    });
  }
  workers.emplace_back([&] {
    for (int i = 0; i < kPairs / 2; ++i) {
      if (!run_until(kBinders, {"assign", "product", "x", "p"}, [] { return false; })) return;
      if (!run_until(kBinders, {"unassign", "product", "x"}, [] { return false; })) return;
    }
  });
  for (std::thread& t : workers) t.join();
  for (const std::string& problem : problems) EXPECT_EQ(problem, "");

  CilModel base, parent;
  ASSERT_EQ(base.Open(""), 0) << "the product base parses";
  ASSERT_EQ(parent.Open("p"), 0) << "the parent parses";
  std::map<std::string, int> count;
  for (CilModel* model : {&base, &parent}) {
    for (const CilModel::Version& version : model->Versions()) {
      for (std::string_view line : version.entries) {
        CilRecord entry;
        entry.Parse(line);
        ++count[std::string(entry.EntryName())];
      }
    }
  }
  for (const std::string& p : products) EXPECT_EQ(count[p], 1) << p << " listed once";
  EXPECT_EQ(LifeStore::ReadFile(parent_file), LifeStore::Text({}));
  EXPECT_EQ(lock_Query(store.BaseFile(), 'd'), 0);
  EXPECT_EQ(lock_Query(parent_file, 'd'), 0);
  int lost_races = 0;
  for (int n : lost) lost_races += n;
  RecordProperty("lost_races", lost_races);
}

}  // namespace
