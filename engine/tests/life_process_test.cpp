// The product life cycle as users run it: every command a process of the
// command program on a temporary store.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <map>
#include <random>
#include <thread>

#include "base/db/lock.h"
#include "base/names/line_format.h"
#include "base/sys/tests/temp_folder_scope.h"
#include "base/text/sanitizer.h"
#include "engine/cil/cil_model.h"
#include "engine/tests/life_fixture.h"

namespace {

bool Has(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

// A release-6 document whose identity entry names its work version.
std::string R6Document(const std::string& identity) {
  std::string out(lfmt_R6Signature());
  out += "\r\n";
  for (const std::string& text : {"%(%identity) " + identity, std::string("Body text")}) {
    DocEntry entry;
    entry.Reset();
    entry.text = text;
    std::string line;
    lfmt_EncodeEntry(entry, line, nullptr, 0, 0, LFMT_R6, 0);
    out += line + "\r\n";
  }
  return out;
}

TEST(LifeProcess, UpdateCreateReleaseAndKeeplock) {
  RecordProperty("program", LifeStore::Program());
  LifeStore store;
  CommandRun run = store.Run({"create", "product", "p", store.Root()});
  ASSERT_EQ(run.exit_code, 0) << run.output;
  EXPECT_EQ(LifeStore::Mode(store.ProductDir("p")) & 0222, 0u);
  ASSERT_EQ(store.Run({"update", "product", "p"}).exit_code, 0);
  run = store.Run({"update", "product", "p"});
  EXPECT_EQ(run.exit_code, 1);
  EXPECT_TRUE(Has(run.output, "update product: product is already in update state: p"))
      << run.output;

  ASSERT_EQ(store.Run({"create", "document", "(p;w)a.txt"}).exit_code, 0);
  store.WriteWorking("p", "a.txt", R6Document("(p;w)a.txt;1"));
  ASSERT_EQ(store.Run({"put", "fileattribute", "(p;w)a.txt", "Author", "jdoe"}).exit_code, 0);
  run = store.Run({"release", "product", "p", "w", "r1"});
  ASSERT_EQ(run.exit_code, 0) << run.output;
  // The document's attributes went with it to the product level.
  run = store.Run({"get", "fileattribute", "(p;r1)a.txt", "Author"});
  EXPECT_EQ(run.exit_code, 0) << run.output;
  EXPECT_EQ(run.output, "jdoe\n");
  const std::string stored = store.ProductDir("p") + "a.1";
  ASSERT_TRUE(LifeStore::Exists(stored));
  EXPECT_EQ(LifeStore::Mode(stored) & 0222, 0u) << "the stored file is read-only";
  EXPECT_TRUE(Has(LifeStore::ReadFile(stored), "%(%identity) = (p;r1)a.txt;1"))
      << LifeStore::ReadFile(stored);
  EXPECT_FALSE(LifeStore::Exists(store.WorkDir("p", "w"))) << "the work directory is gone";
  const std::string main = LifeStore::ReadFile(store.ProductFile("p"));
  EXPECT_TRUE(Has(main, "+w--r1\r\n$a.txt;1--1\r\n")) << main;

  // keeplock: the work version's directory and its files stay.
  ASSERT_EQ(store.Run({"update", "product", "p"}).exit_code, 0);
  ASSERT_EQ(store.Run({"create", "document", "(p;w)b.txt"}).exit_code, 0);
  store.WriteWorking("p", "b.txt", "plain\r\n");
  run = store.Run({"release", "product", "p", "w", "r2", "keeplock"});
  ASSERT_EQ(run.exit_code, 0) << run.output;
  EXPECT_TRUE(LifeStore::Exists(store.WorkDir("p", "w") + "b.txt"));
  EXPECT_TRUE(LifeStore::Exists(store.ProductDir("p") + "b.1"));
  EXPECT_EQ(LifeStore::ReadFile(store.ProductDir("p") + "b.1"), "plain\r\n");
}

TEST(LifeProcess, RefusedReleaseNamesChangeNothing) {
  LifeStore store;
  store.MakeProductWithWork("p", {"a.txt"});
  ASSERT_EQ(store.Run({"release", "product", "p", "w", "r1"}).exit_code, 0);
  ASSERT_EQ(store.Run({"update", "product", "p"}).exit_code, 0);
  const std::string main = LifeStore::ReadFile(store.ProductFile("p"));
  const std::string work = LifeStore::ReadFile(store.WorkFile("p", "w"));
  struct Case {
    std::vector<std::string> words;
    const char* message;
  } cases[] = {
      {{"release", "product", "p", "w", "''"}, "release product: illegal release version: "},
      {{"release", "product", "p", "w", "'r 1'"}, "release product: illegal release version: r 1"},
      {{"prerelease", "product", "p", "w", "r-1"}, "prerelease product: illegal release version: r-1"},
      {{"release", "product", "p", "r1", "r9"}, "release product: version is not a work version: (p;r1)"},
      {{"release", "product", "p", "w", "r1"}, "release product: not a unique release version: r1"},
  };
  for (const Case& c : cases) {
    const CommandRun run = store.Run(c.words);
    EXPECT_EQ(run.exit_code, 1) << c.words.back();
    EXPECT_TRUE(Has(run.output, c.message)) << run.output;
    EXPECT_EQ(LifeStore::ReadFile(store.ProductFile("p")), main);
    EXPECT_EQ(LifeStore::ReadFile(store.WorkFile("p", "w")), work);
  }
}

TEST(LifeProcess, CopyDeleteRestoreAndClean) {
  LifeStore store;
  store.MakeProductWithWork("p", {"a.txt", "b.doc"});
  ASSERT_EQ(store.Run({"release", "product", "p", "w", "r1"}).exit_code, 0);
  const std::string before = LifeStore::ReadFile(store.ProductFile("p"));
  const std::string out = store.Root() + "out";
  CommandRun run = store.Run({"copy", "product", "p", "r1", out});
  ASSERT_EQ(run.exit_code, 0) << run.output;
  EXPECT_EQ(LifeStore::ReadFile(out + "/a.txt"), "text of a.txt\r\n");
  ASSERT_EQ(store.Run({"delete", "product", "p", "r1"}).exit_code, 0);
  EXPECT_FALSE(Has(LifeStore::ReadFile(store.ProductFile("p")), "r1"));
  run = store.Run({"restore", "product", out});
  ASSERT_EQ(run.exit_code, 0) << run.output;
  EXPECT_EQ(LifeStore::ReadFile(store.ProductFile("p")), before);
  run = store.Run({"restore", "product", out});
  EXPECT_TRUE(Has(run.output, "restore product: release version is not unique: r1"))
      << run.output;

  // An orphan goes; lock lists, guard files and every used name stay, in
  // every case variant.
  const std::string dir = store.ProductDir("p");
  LifeStore::WriteProtected(dir + "orphan.7", "x");
  LifeStore::WriteProtected(dir + "A.1", "variant");
  LifeStore::WriteProtected(dir + "a.1_", "D\"u\" \"d t\" \"a.1\" \"1\"\r\n");
  LifeStore::WriteProtected(dir + "b.1$", "");
  run = store.Run({"clean", "product", "p"});
  ASSERT_EQ(run.exit_code, 0) << run.output;
  EXPECT_FALSE(LifeStore::Exists(dir + "orphan.7"));
  for (const char* kept : {"a.1", "A.1", "b.1", "a.1_", "b.1$", "cil.cil"}) {
    EXPECT_TRUE(LifeStore::Exists(dir + kept)) << kept;
  }
  EXPECT_EQ(LifeStore::Mode(dir) & 0222, 0u);
}

TEST(LifeProcess, ForeignLocksAndWriteProtection) {
  LifeStore store;
  // get document writes the copy it hands out down in the test's own home.
  const std::string home = store.Root() + "home/";
  std::filesystem::create_directories(home);
  const HomeFolderScope home_scope(home);
  store.MakeProductWithWork("p", {"a.txt", "c.txt"});
  ASSERT_EQ(store.Run({"release", "product", "p", "w", "r1", "keeplock"}).exit_code, 0);
  ASSERT_EQ(store.Run({"update", "product", "p"}).exit_code, 0);
  ASSERT_EQ(store.Run({"update", "document", "(p;w)c.txt"}).exit_code, 0);

  // Another user works on c.txt.
  const std::string working = store.WorkDir("p", "w") + "c.txt";
  std::string state;
  ASSERT_EQ(lock_Lock(working, 'w', true, &state, "p", "w", "", "intruder"), 0) << state;
  CommandRun run = store.Run({"get", "document", "(p;w)c.txt"});
  ASSERT_EQ(run.exit_code, 0) << run.output;
  EXPECT_TRUE(Has(run.output, "get document: " + working + ": File is locked by intruder"))
      << run.output;
  EXPECT_TRUE(std::filesystem::is_directory(home + ".kivrasto-copies-" + std::to_string(::geteuid())));
  std::string copy = run.output.substr(run.output.rfind('\n', run.output.size() - 2) + 1);
  copy.pop_back();
  EXPECT_NE(copy, working);
  EXPECT_EQ(LifeStore::ReadFile(copy), "text of c.txt\r\n");
  EXPECT_EQ(LifeStore::Mode(copy) & 0222, 0u) << copy;
  EXPECT_EQ(store.Run({"put", "document", "(p;w)c.txt", copy}).exit_code, 0);
  EXPECT_FALSE(LifeStore::Exists(copy));

  // A released version's file lies in the write-protected store.
  run = store.Run({"lock", "document", "(p;r1)a.txt"});
  EXPECT_EQ(run.exit_code, 1);
  EXPECT_TRUE(Has(run.output, "lock document: File is write protected: ")) << run.output;
  run = store.Run({"lock", "document", "(p;r1)a.txt", "force"});
  EXPECT_EQ(run.exit_code, 0) << run.output;
  EXPECT_EQ(lock_Query(store.ProductDir("p") + "a.1", 'D'), 1);
  EXPECT_EQ(LifeStore::Mode(store.ProductDir("p")) & 0222, 0u);
  run = store.Run({"unlock", "document", "(p;r1)a.txt", "force"});
  EXPECT_EQ(run.exit_code, 0) << run.output;
  EXPECT_EQ(lock_Query(store.ProductDir("p") + "a.1", 'D'), 0);
}

// Root ignores mode bits: the store's owner and a stranger are real accounts
// here. The owner runs the whole cycle and the store stays read-only; a
// stranger changes nothing.
TEST(LifeProcess, TheStoresOwnerAndAStranger) {
  if (access("/usr/bin/setpriv", X_OK) != 0 || geteuid() != 0) GTEST_SKIP() << "needs setpriv and root";
  LifeStore store;
  constexpr unsigned kOwner = 65534, kStranger = 65533;
  ASSERT_EQ(chown(store.Root().c_str(), kOwner, kOwner), 0);
  chmod(store.Root().c_str(), 0755);
  for (const std::vector<std::string>& words :
       {std::vector<std::string>{"create", "product", "p", store.Root()},
        {"update", "product", "p"}, {"create", "document", "(p;w)a.txt"}}) {
    const CommandRun run = store.RunAs(kOwner, words);
    ASSERT_EQ(run.exit_code, 0) << words[0] << ": " << run.output;
  }
  const std::string working = store.WorkDir("p", "w") + "a.txt";
  store.WriteWorking("p", "a.txt", "owned\r\n");
  ASSERT_EQ(chown(working.c_str(), kOwner, kOwner), 0);
  CommandRun run = store.RunAs(kOwner, {"release", "product", "p", "w", "r1"});
  ASSERT_EQ(run.exit_code, 0) << run.output;
  EXPECT_EQ(LifeStore::Mode(store.ProductDir("p")) & 0222, 0u);
  EXPECT_EQ(LifeStore::Mode(store.ProductDir("p") + "a.1") & 0222, 0u);

  const std::string main = LifeStore::ReadFile(store.ProductFile("p"));
  for (const std::vector<std::string>& words :
       {std::vector<std::string>{"update", "product", "p"}, {"delete", "product", "p", "r1"},
        {"clean", "product", "p"}}) {
    run = store.RunAs(kStranger, words);
    EXPECT_EQ(run.exit_code, 1) << words[0] << ": " << run.output;
    EXPECT_EQ(LifeStore::ReadFile(store.ProductFile("p")), main);
  }
  EXPECT_EQ(LifeStore::Mode(store.ProductDir("p")) & 0222, 0u);
}

// Creators of one product racing each other: one wins, the others are told
// why, and the product base lists the product once.
TEST(LifeProcess, ConcurrentCreatorsOfOneProduct) {
  LifeStore store;
  constexpr int kCreators = 8;
  std::vector<CommandRun> runs(kCreators);
  std::vector<std::thread> creators;
  for (int i = 0; i < kCreators; ++i) {
    creators.emplace_back([&, i] { runs[i] = store.Run({"create", "product", "same", store.Root()}); });
  }
  for (std::thread& t : creators) t.join();
  int won = 0;
  for (const CommandRun& run : runs) {
    if (run.exit_code == 0) {
      ++won;
      continue;
    }
    EXPECT_TRUE(Has(run.output, "create product: product already exists: same") ||
                Has(run.output, ": File is locked") || Has(run.output, "directory is not empty"))
        << run.output;
  }
  EXPECT_EQ(won, 1);
  const std::string base = LifeStore::ReadFile(store.BaseFile());
  EXPECT_EQ(base.find("%same "), base.rfind("%same ")) << base;
  EXPECT_NE(base.find("%same "), std::string::npos) << base;
}

// Eight processes create and release fifty documents each in one work
// version. Every command either succeeded, and then what it did is in the
// cil exactly once, or it failed because another process held the product,
// and says so; nothing else may happen.
TEST(LifeProcess, EightProcessesCreateAndReleaseDocuments) {
  LifeStore store;
  store.MakeProductWithWork("p", {});
  constexpr int kProcesses = 8;
#if defined(KV_ADDRESS_SANITIZER)
  // Every process of the sanitizer build starts many times slower; fewer
  // pairs keep the run within its time-out and still race eight processes.
  constexpr int kPairs = 15;
#else
  constexpr int kPairs = 50;
#endif
  // No command starts after this, so a slow or loaded machine ends the race
  // early, one command later, instead of running into the test's time-out;
  // what did run is checked all the same.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  constexpr int kAttempts = 40;

  struct Attempt {
    int worker = 0;
    int pair = 0;
    bool release = false;
    CommandRun run;
  };
  std::vector<std::vector<Attempt>> attempts(kProcesses);
  auto doc_name = [](int w, int i) { return "d" + std::to_string(w) + "_" + std::to_string(i) + ".txt"; };
  // Runs a command until it gets through, its attempts are spent or the
  // time is up; the losers back off for a random time that grows with each
  // loss, so that they do not meet again at once nor keep the processors
  // from the winner.
  auto run_until_done = [&](int w, int i, bool release) {
    std::minstd_rand random(static_cast<unsigned>(w * 1000 + i * 2 + release));
    const std::string id = "(p;w)" + doc_name(w, i);
    for (int attempt = 0; attempt < kAttempts && std::chrono::steady_clock::now() < deadline; ++attempt) {
      Attempt a{w, i, release, store.Run({release ? "release" : "create", "document", id})};
      const bool done = a.run.exit_code == 0;
      attempts[w].push_back(std::move(a));
      if (done) return true;
      const int cap = std::min(200, 10 << std::min(attempt, 5));
      std::this_thread::sleep_for(std::chrono::milliseconds(2 + random() % cap));
    }
    return false;
  };
  std::vector<std::thread> workers;
  for (int w = 0; w < kProcesses; ++w) {
    workers.emplace_back([&, w] {
      for (int i = 0; i < kPairs && std::chrono::steady_clock::now() < deadline; ++i) {
        if (!run_until_done(w, i, false)) continue;
        store.WriteWorking("p", doc_name(w, i), doc_name(w, i) + "\r\n");
        run_until_done(w, i, true);
      }
    });
  }
  for (std::thread& t : workers) t.join();

  CilModel model;
  ASSERT_EQ(model.Open("p"), 0) << "the cil files parse";
  std::map<std::string, int> in_work, in_releases;
  for (const CilModel::Version& version : model.Versions()) {
    CilRecord record;
    record.Parse(version.line);
    auto& counts = record.VersionLine().empty() ? in_releases : in_work;
    for (std::string_view line : version.entries) {
      CilRecord entry;
      entry.Parse(line);
      ++counts[std::string(entry.EntryName())];
    }
  }
  auto lost_race = [](const std::string& output) {
    return Has(output, "create document: Lock failed p") || Has(output, "release document: Lock failed p") ||
           Has(output, ": File is locked");
  };
  int created = 0, released = 0, lost = 0;
  std::map<std::string, bool> was_created, was_released;
  for (const std::vector<Attempt>& list : attempts) {
    for (const Attempt& a : list) {
      const std::string doc = doc_name(a.worker, a.pair);
      const std::string shown = (a.release ? "release " : "create ") + doc;
      if (a.run.exit_code != 0) {
        ++lost;
        EXPECT_EQ(a.run.exit_code, 1) << shown;
        EXPECT_TRUE(lost_race(a.run.output)) << shown << " failed otherwise than on a lock:\n"
                                            << a.run.output;
        continue;
      }
      (a.release ? was_released : was_created)[doc] = true;
      a.release ? ++released : ++created;
      if (a.release) {
        EXPECT_EQ(in_releases[doc], 1) << shown << " succeeded: once among the releases";
        EXPECT_TRUE(LifeStore::Exists(store.ProductDir("p") + doc.substr(0, doc.size() - 4) + ".1"))
            << shown << " succeeded: its stored copy";
      } else {
        EXPECT_EQ(in_work[doc], 1) << shown << " succeeded: once in the work version";
      }
    }
  }
  // What never succeeded left nothing behind.
  for (const auto& [doc, count] : in_work) EXPECT_TRUE(was_created[doc]) << doc << " in the work version";
  for (const auto& [doc, count] : in_releases) EXPECT_TRUE(was_released[doc]) << doc << " released";
  EXPECT_GT(created, 0);
  EXPECT_GT(released, 0);
  RecordProperty("lost_races", lost);
  RecordProperty("created", created);
  RecordProperty("released", released);
}

}  // namespace
