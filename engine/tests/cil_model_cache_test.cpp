// A product's model kept between the commands of one process: taken over by
// the next load only while its files are unchanged, and then exactly what
// reading the files gives.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <functional>
#include <random>
#include <thread>
#include <string>
#include <vector>

#include "base/db/cil_files.h"
#include "base/sys/proc/sys_process.h"
#include "base/text/message.h"
#include "engine/cil/cil_model.h"
#include "engine/cil/cil_model_cache.h"
#include "engine/cil/product_checks.h"
#include "engine/tests/life_fixture.h"

extern char** environ;

namespace {

// Everything a load puts into a model, in its order.
std::vector<std::string> Content(const CilModel& model) {
  std::vector<std::string> lines;
  for (const CilModel::Version& version : model.Versions()) {
    lines.push_back(version.line);
    for (std::string_view entry : version.entries) lines.push_back("  " + std::string(entry));
  }
  for (const CilModel::Value& value : model.Values()) {
    lines.push_back(value.line + " @" + value.file);
  }
  return lines;
}

// The product as the next load in this process sees it, and as its files
// give it to a process that has kept nothing.
struct TwoLoads {
  std::vector<std::string> next;
  std::vector<std::string> files;
  bool reused = false;
};

TwoLoads LoadTwice(const std::string& product) {
  TwoLoads loads;
  const unsigned long long before = cilcache_Reuses();
  {
    CilModel model;
    EXPECT_EQ(model.Open(product), 0);
    loads.next = Content(model);
  }
  loads.reused = cilcache_Reuses() > before;
  cilcache_Reset();
  CilModel model;
  EXPECT_EQ(model.Open(product), 0);
  loads.files = Content(model);
  return loads;
}

bool Has(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

struct ChangeCase {
  const char* name;
  std::function<void(CilModel&)> change;
  bool kept;  // the next load takes the model over
};

// Positions on the work version "w" of the sample product.
void OnWork(CilModel& model) { ASSERT_EQ(model.FindVersion("w"), 0); }

TEST(CilModelCache, TheNextLoadGetsWhatTheFilesHold) {
  const std::vector<ChangeCase> cases = {
      {"nothing changed", [](CilModel&) {}, true},
      {"an entry added and the version saved",
       [](CilModel& m) {
         OnWork(m);
         ASSERT_EQ(m.AddDocumentVersionOnLine("d.txt"), 0);
         ASSERT_EQ(m.WriteVersionFile(), 0);
       },
       true},
      {"an entry added and not saved",
       [](CilModel& m) {
         OnWork(m);
         ASSERT_EQ(m.AddDocumentVersionOnLine("d.txt"), 0);
       },
       false},
      {"a change after the save",
       [](CilModel& m) {
         OnWork(m);
         ASSERT_EQ(m.AddDocumentVersionOnLine("d.txt"), 0);
         ASSERT_EQ(m.WriteVersionFile(), 0);
         ASSERT_EQ(m.FindEntry("a.txt", "", true), 0);
         m.RemoveEntry();
       },
       false},
      {"an alias added and the main file saved",
       [](CilModel& m) {
         ASSERT_EQ(m.FindVersion("r1"), 0);
         ASSERT_EQ(m.AddAlias("z"), 0);
         ASSERT_EQ(SaveCil(m, "test"), 0);
       },
       true},
      {"a released entry marked, only the work version saved",
       [](CilModel& m) {
         ASSERT_EQ(m.FindVersion("r1"), 0);
         ASSERT_EQ(m.FindEntry("a.txt", "", true), 0);
         ASSERT_EQ(m.SetEntryMark("1"), 0);
         OnWork(m);
         ASSERT_EQ(m.WriteVersionFile(), 0);
       },
       false},
      {"a value added before the save of its version",
       [](CilModel& m) {
         OnWork(m);
         ASSERT_EQ(m.AddValue("editor", "kim"), 0);
         ASSERT_EQ(m.WriteVersionFile(), 0);
       },
       true},
      {"a line end inside a saved entry",
       [](CilModel& m) {
         OnWork(m);
         ASSERT_EQ(m.AppendLine("$x.txt;1--\n$y.txt;1--"), 0);
         ASSERT_EQ(m.WriteVersionFile(), 0);
       },
       false},
  };
  LevelMaskScope quiet(MSG_ERROR | MSG_FATAL);
  for (const ChangeCase& c : cases) {
    SCOPED_TRACE(c.name);
    cilcache_Reset();
    StoreFixture store;
    store.BuildSample();
    {
      CilModel model;
      ASSERT_EQ(model.Open("p"), 0);
      c.change(model);
    }
    const TwoLoads loads = LoadTwice("p");
    EXPECT_EQ(loads.next, loads.files);
    EXPECT_EQ(loads.reused, c.kept);
  }
}

// A session's commands change the kept model and save the work version
// after each: the file must hold exactly the lines of the model in order,
// as formatting them one by one gives them, and what a process that keeps
// nothing writes back from that file. Names go in at the start, the middle
// and the end of the sorted lines, some twice, and lines go again.
TEST(CilModelCache, EverySaveOfASessionWritesWhatAFreshFormattingGives) {
  LevelMaskScope quiet(MSG_ERROR | MSG_FATAL);
  cilcache_Reset();
  StoreFixture store;
  store.BuildSample();
  const std::string file = store.WorkFile("p", "w");
  std::mt19937 random(72);
  unsigned long long reuses = 0;
  std::vector<std::string> names;
  for (int i = 0; i < 60; ++i) {
    names.push_back((i % 3 == 0 ? "A" : i % 3 == 1 ? "m" : "z") + std::to_string(i * 7 % 61) + ".txt");
  }
  for (int command = 0; command < 150; ++command) {
    SCOPED_TRACE("command " + std::to_string(command));
    std::string expected;
    {
      CilModel model;
      ASSERT_EQ(model.Open("p"), 0);
      OnWork(model);
      const std::string& name = names[random() % names.size()];
      const unsigned what = random() % 4;
      if (what == 0 && model.FindEntry(name, "", true) == 0) {
        model.RemoveEntry();
      } else if (what == 1 && model.FindEntry(name, "", true) == 0) {
        ASSERT_EQ(model.SetEntryMark(command % 2 ? "1" : ""), 0);
      } else {
        ASSERT_EQ(model.AddDocumentVersionOnLine(name), 0);
      }
      ASSERT_EQ(model.WriteVersionFile(), 0);
      expected = cil_FormatHeader() + "\r\n";
      for (const CilModel::Value& value : model.Values()) {
        if (!value.file.empty()) expected += value.line + "\r\n";
      }
      const int work = model.FindVersion("w");
      ASSERT_GE(work, 0);
      for (std::string_view entry : model.Versions()[static_cast<size_t>(work)].entries) {
        expected.append(entry).append("\r\n");
      }
    }
    ASSERT_EQ(StoreFixture::ReadFile(file), expected);
    if (command % 25 == 24) {
      // A process that keeps nothing reads the file and writes it back.
      reuses += cilcache_Reuses();
      cilcache_Reset();
      CilModel fresh;
      ASSERT_EQ(fresh.Open("p"), 0);
      OnWork(fresh);
      ASSERT_EQ(fresh.WriteVersionFile(), 0);
      ASSERT_EQ(StoreFixture::ReadFile(file), expected);
    }
  }
  EXPECT_GT(reuses + cilcache_Reuses(), 100u) << "the session's loads took the kept model over";
}

// A main file edited by hand to hold entries of a work version: written
// back, the version's file would give them a second time.
// A work version's records after its line in the main file are no list a
// writer makes: the product is not loaded, so nothing of it is kept.
TEST(CilModelCache, WorkEntriesInTheMainFileAreNeverLoaded) {
  cilcache_Reset();
  StoreFixture store;
  store.AddProduct("q", "w", {"+w--", "$z.txt;1--"});
  store.AddWorkVersion("q", "w", {"$a.txt;1--"});
  CilModel model;
  EXPECT_NE(model.Open("q"), 0);
}

TEST(CilModelCache, TheProductBaseIsKeptWhileItStaysMissingOrUnchanged) {
  cilcache_Reset();
  StoreFixture store;
  const std::string base = store.BaseFile();
  std::remove(base.c_str());
  { CilModel model; ASSERT_EQ(model.Open(""), 0); }
  TwoLoads loads = LoadTwice("");
  EXPECT_TRUE(loads.reused);
  EXPECT_EQ(loads.next, loads.files);

  // The base appearing is seen at once.
  { CilModel model; ASSERT_EQ(model.Open(""), 0); }
  StoreFixture::WriteFile(base, StoreFixture::Text({"%q " + store.Root() + " w "}));
  loads = LoadTwice("");
  EXPECT_FALSE(loads.reused);
  EXPECT_EQ(loads.next, loads.files);
  ASSERT_EQ(loads.next.size(), 2u);
  EXPECT_EQ(loads.next[1], "  %q " + store.Root() + " w ");
}

// Another process changes the store between two commands of this one; the
// second command works on the changed files, not on what it kept.
TEST(CilModelCache, AnotherProcessChangeIsSeenByTheNextCommand) {
  cilcache_Reset();
  LifeStore store;
  store.MakeProductWithWork("p", {"a.txt"});
  // This process's own save is what it kept: the next command reuses it.
  unsigned long long before = cilcache_Reuses();
  ASSERT_EQ(store.RunHere("create document (p;w)b.txt"), 0);
  EXPECT_GT(cilcache_Reuses(), before);

  const CommandRun other = store.Run({"create", "document", "(p;w)c.txt"});
  ASSERT_EQ(other.exit_code, 0) << other.output;
  std::string output;
  EXPECT_EQ(store.RunHere("create document (p;w)c.txt", &output), -1)
      << "the document made by the other process was not seen: " << output;
  ASSERT_EQ(store.RunHere("create document (p;w)d.txt", &output), 0) << output;
  const std::string work = LifeStore::ReadFile(store.WorkFile("p", "w"));
  for (const char* doc : {"$a.txt;", "$b.txt;", "$c.txt;", "$d.txt;"}) {
    EXPECT_TRUE(Has(work, doc)) << doc << " missing from\n" << work;
  }
}

// The other process's save leaves the file with the same size and the same
// modification time to the nanosecond: still another file.
TEST(CilModelCache, AForeignSaveOfTheSameSizeAndTimeIsSeen) {
  cilcache_Reset();
  LifeStore store;
  store.MakeProductWithWork("p", {"a.txt"});
  const std::string path = store.WorkFile("p", "w");
  struct stat kept {};
  ASSERT_EQ(::stat(path.c_str(), &kept), 0);

  for (const std::vector<std::string>& words :
       {std::vector<std::string>{"delete", "document", "(p;w)a.txt"},
        std::vector<std::string>{"create", "document", "(p;w)b.txt"}}) {
    const CommandRun run = store.Run(words);
    ASSERT_EQ(run.exit_code, 0) << run.output;
  }
  const struct timespec times[2] = {kept.st_atim, kept.st_mtim};
  ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
  struct stat now {};
  ASSERT_EQ(::stat(path.c_str(), &now), 0);
  ASSERT_EQ(now.st_size, kept.st_size) << "the test needs a change of the same size";
  ASSERT_EQ(now.st_mtim.tv_nsec, kept.st_mtim.tv_nsec);

  std::string output;
  ASSERT_EQ(store.RunHere("create document (p;w)a.txt", &output), 0)
      << "the kept model still held a.txt: " << output;
  const std::string work = LifeStore::ReadFile(path);
  EXPECT_TRUE(Has(work, "$a.txt;")) << work;
  EXPECT_TRUE(Has(work, "$b.txt;")) << "the other process's document was lost:\n" << work;
}

// The console program reading its lines from a pipe, as a session does.
class PipedSession {
 public:
  explicit PipedSession(const std::string& program) {
    int in[2] = {-1, -1};
    int out[2] = {-1, -1};
    if (::pipe2(in, O_CLOEXEC) != 0 || ::pipe2(out, O_CLOEXEC) != 0) return;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, in[0], 0);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    posix_spawn_file_actions_adddup2(&actions, out[1], 2);
    char* argv[] = {const_cast<char*>(program.c_str()), nullptr};
    if (posix_spawn(&pid_, program.c_str(), &actions, nullptr, argv, environ) != 0) pid_ = -1;
    posix_spawn_file_actions_destroy(&actions);
    ::close(in[0]);
    ::close(out[1]);
    in_ = in[1];
    out_ = out[0];
  }
  ~PipedSession() {
    if (in_ >= 0) ::close(in_);
    if (out_ >= 0) ::close(out_);
    if (pid_ > 0) sys_StopProgram(pid_);
  }
  bool Started() const { return pid_ > 0; }
  void Send(const std::string& line) {
    const std::string text = line + "\n";
    ASSERT_EQ(::write(in_, text.data(), text.size()), static_cast<ssize_t>(text.size()));
  }
  // Ends the input and collects everything the program wrote; the exit
  // status, or -1 when it did not end in time.
  int Finish(std::string& output) {
    ::close(in_);
    in_ = -1;
    char buffer[4096];
    ssize_t got;
    while ((got = ::read(out_, buffer, sizeof buffer)) > 0) output.append(buffer, static_cast<size_t>(got));
    int status = -1;
    if (sys_WaitProgramFor(pid_, 60000, status) != 0) return -1;
    pid_ = -1;
    return status;
  }

 private:
  pid_t pid_ = -1;
  int in_ = -1;
  int out_ = -1;
};

// Waits (bounded) until the first line of a session is done: its document
// is in the version's file and the product's owner file is given back.
bool WaitForCommand(const LifeStore& store, const std::string& doc) {
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (std::chrono::steady_clock::now() < until) {
    if (Has(LifeStore::ReadFile(store.WorkFile("p", "w")), doc) &&
        !LifeStore::Exists(store.Root() + "p.lck")) {
      return true;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return false;
}

// One console process runs a command, another process changes the product,
// and the console's next commands work on the changed files.
TEST(CilModelCache, AConsoleSessionSeesAChangeMadeBetweenItsLines) {
  LifeStore store;
  store.MakeProductWithWork("p", {"a.txt"});
  const std::string program = LifeStore::Program();
  if (program.find("kivrasto") == std::string::npos) GTEST_SKIP() << "the console program is not built";
  PipedSession session(program);
  ASSERT_TRUE(session.Started());
  session.Send("create document (p;w)b.txt");
  ASSERT_TRUE(WaitForCommand(store, "$b.txt;")) << "the first line did not end";

  const CommandRun other = store.Run({"create", "document", "(p;w)c.txt"});
  ASSERT_EQ(other.exit_code, 0) << other.output;

  // A failed line ends a session that reads from a pipe: the refusal last.
  session.Send("create document (p;w)d.txt");
  session.Send("create document (p;w)c.txt");
  std::string output;
  ASSERT_NE(session.Finish(output), -1) << output;
  EXPECT_TRUE(Has(output, "create document: document exists: c.txt")) << output;
  const std::string work = LifeStore::ReadFile(store.WorkFile("p", "w"));
  for (const char* doc : {"$a.txt;", "$b.txt;", "$c.txt;", "$d.txt;"}) {
    EXPECT_TRUE(Has(work, doc)) << doc << " missing from\n" << work;
  }
}

// Two console sessions take turns on one product, each keeping its model
// between its lines: every line must work on the other's last change, so no
// save drops an entry the other made, and each refuses a name the other
// just took.
TEST(CilModelCache, TwoSessionsTakingTurnsEachSeeTheOthersEntries) {
  LifeStore store;
  store.MakeProductWithWork("p", {"a.txt"});
  const std::string program = LifeStore::Program();
  if (program.find("kivrasto") == std::string::npos) GTEST_SKIP() << "the console program is not built";
  PipedSession first(program);
  PipedSession second(program);
  ASSERT_TRUE(first.Started());
  ASSERT_TRUE(second.Started());
  std::vector<std::string> docs = {"a.txt"};
  for (int round = 0; round < 6; ++round) {
    for (PipedSession* session : {&first, &second}) {
      const std::string doc = (session == &first ? "one" : "two") + std::to_string(round) + ".txt";
      session->Send("create document (p;w)" + doc);
      ASSERT_TRUE(WaitForCommand(store, "$" + doc + ";")) << doc << " was not made";
      docs.push_back(doc);
    }
  }
  // Each refuses the name the other made last (one after the other: the
  // product's lock does not wait).
  first.Send("create document (p;w)two5.txt");
  std::string first_output;
  ASSERT_NE(first.Finish(first_output), -1) << first_output;
  second.Send("create document (p;w)one5.txt");
  std::string second_output;
  ASSERT_NE(second.Finish(second_output), -1) << second_output;
  EXPECT_TRUE(Has(first_output, "document exists: two5.txt")) << first_output;
  EXPECT_TRUE(Has(second_output, "document exists: one5.txt")) << second_output;
  const std::string work = LifeStore::ReadFile(store.WorkFile("p", "w"));
  for (const std::string& doc : docs) {
    EXPECT_TRUE(Has(work, "$" + doc + ";")) << doc << " missing from\n" << work;
  }
}

}  // namespace
