// The mount tool run as a process on temporary home, project and company
// directories: the listing's bytes, the edits of a level's file and the
// refusals.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <iterator>
#include <latch>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "base/names/tests/table_savings.h"
#include "base/sys/sys_time.h"
#include "base/sys/tests/strace_counts.h"
#include "base/sys/tests/tool_run.h"

namespace {

using tooltest::RunTool;
using tooltest::TempTree;
using tooltest::ToolRun;

const std::string kBanner = "Porwick R6F4 - mount tool\n";
const std::string kUsage = "Usage: porwick [-level=level] [-add from to] [-delete from [to]]\n";
const std::string kRule(52, '-');
const std::string kHeader = kRule + "\nLevel\t\t\tMounted\t\tMounted over\n" + kRule + "\n";

// A process of this host that ran and is gone.
unsigned DeadPid() {
  const pid_t child = ::fork();
  if (child == 0) ::_exit(0);
  ::waitpid(child, nullptr, 0);
  return static_cast<unsigned>(child);
}

// The lock text of a run of this host that crashed.
std::string CrashedOwnerText() { return std::to_string(DeadPid()) + " " + sys_MachineName() + "\r\n"; }

// The calls a traced run (strace without -f) made while it took a crashed
// run's lock over, each as its kind and the how-manieth of its kind: from
// the first link of its own lock that the crashed one's refused to the
// link that made it.
std::vector<std::pair<std::string, int>> ParseTakeOverCalls(const std::string& trace, const std::string& lock) {
  std::vector<std::pair<std::string, int>> calls;
  std::map<std::string, int> seen;
  bool on = false;
  std::istringstream in(trace);
  for (std::string line; std::getline(in, line);) {
    const size_t open = line.find('(');
    if (open == std::string::npos || open == 0 || !std::isalpha(static_cast<unsigned char>(line[0]))) continue;
    const std::string kind = line.substr(0, open);
    const int nth = ++seen[kind];
    const bool at_lock = line.find("\"" + lock + "\"") != std::string::npos && kind.starts_with("link");
    if (at_lock && line.find("EEXIST") != std::string::npos) on = true;
    if (!on) continue;
    calls.emplace_back(kind, nth);
    if (at_lock && line.ends_with("= 0")) break;
  }
  return calls;
}

// The names in the folder.
std::vector<std::string> NamesIn(const std::string& folder) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) names.push_back(entry.path().filename());
  std::sort(names.begin(), names.end());
  return names;
}

class Porwick : public ::testing::Test {
 protected:
  void SetUp() override {
    tree_.Dir("home");
    tree_.Dir("proj");
    tree_.Dir("comp");
  }
  ToolRun Run(const std::vector<std::string>& args, bool with_company = true) {
    std::vector<std::string> env = {"PATH=/usr/bin:/bin", "HOME=" + tree_.Path("home"),
                                    "ORVA_PROJ=" + tree_.Path("proj")};
    if (with_company) env.push_back("ORVA_COMPANY=" + tree_.Path("comp"));
    return RunTool(KV_PORWICK, args, env, tree_.Root());
  }
  std::string Personal() const { return "PERSONAL (HOME:/mount.cfg):\n"; }
  // The calls of a take-over of a crashed run's personal lock, from a
  // traced run's; the level holds that run's entry then.
  std::vector<std::pair<std::string, int>> TakeOverCalls(const std::vector<std::string>& env) {
    tree_.Write("home/mount.cfg", "");
    tree_.Write("home/mount.cfg_lock", CrashedOwnerText());
    const ToolRun traced = RunTool("/usr/bin/strace",
                                   {"-qq", "-o", tree_.Path("trace"), "-E", "ASAN_OPTIONS=detect_leaks=0", KV_PORWICK,
                                    "-add", "/t", "/srv/t"},
                                   env, tree_.Root());
    EXPECT_EQ(traced.exit_code, 0) << traced.err;
    const std::string trace = tree_.Read("trace");
    std::filesystem::remove(tree_.Path("trace"));
    return ParseTakeOverCalls(trace, tree_.Path("home/mount.cfg_lock"));
  }

  TempTree tree_;
};

TEST_F(Porwick, ListsAllLevelsOrTheOneAskedFor) {
  tree_.Write("home/mount.cfg", "abcdef: /srv/seven\nabcdefg: /srv/eight\n");
  tree_.Write("proj/pcmount.cfg", "p: /srv/p\r\n");
  tree_.Write("comp/pcmount.cfg", "/usr/comp /srv/comp\n");
  const std::string project = "PROJECT (ORVA_PROJ:pcmount.cfg):\n\t\t\tp:\t\t/srv/p\n";
  ToolRun run = Run({});
  EXPECT_EQ(run.exit_code, 0);
  // The listing follows the banner on standard error; standard output stays
  // empty.
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(run.err, kBanner + kHeader + Personal() + "\t\t\tabcdef:\t\t/srv/seven\n\t\t\tabcdefg:\t/srv/eight\n" +
                         project + "COMPANY (ORVA_COMPANY:pcmount.cfg):\n\t\t\t/usr/comp\t/srv/comp\n");

  run = Run({"-level=proj"});
  EXPECT_EQ(run.exit_code, 0);
  EXPECT_EQ(run.err, kBanner + kHeader + project);

  // A level without its variable has an empty file name.
  run = Run({"-LEV=comp"}, false);
  EXPECT_EQ(run.exit_code, 0);
  EXPECT_EQ(run.err, kBanner + kHeader + "COMPANY ():\n");
}

TEST_F(Porwick, AddListsTheLevelAsItWasAndWritesItAfter) {
  tree_.Write("home/mount.cfg", "abcdefgh: /srv/x\n");
  ToolRun run = Run({"-add", "a:", "b:"});
  EXPECT_EQ(run.exit_code, 0) << run.err;
  EXPECT_EQ(run.err, kBanner + kHeader + Personal() + "\t\t\tabcdefgh:\t/srv/x\n");
  EXPECT_EQ(tree_.Read("home/mount.cfg"), "abcdefgh: /srv/x\na: b:\n");

  // A file of CR LF lines gets its new line the same way; a project file
  // that does not exist yet is made.
  tree_.Write("comp/pcmount.cfg", "c: /srv/c\r\nd: /srv/d");
  EXPECT_EQ(Run({"-add", "e:", "/srv/e", "-level=comp"}).exit_code, 0);
  EXPECT_EQ(tree_.Read("comp/pcmount.cfg"), "c: /srv/c\r\nd: /srv/d\ne: /srv/e\n");
  EXPECT_EQ(Run({"-add", "p:", "/srv/p", "-level=project"}).exit_code, 0);
  EXPECT_EQ(tree_.Read("proj/pcmount.cfg"), "p: /srv/p\n");
}

TEST_F(Porwick, DeleteRemovesOnlyTheFirstMatchingLine) {
  const std::string before = "-- my mounts\n\na: b:\nbogus\nx: /srv/x   trailing words\na: c:\n";
  tree_.Write("home/mount.cfg", before);
  ToolRun run = Run({"-delete", "a:"});
  EXPECT_EQ(run.exit_code, 0) << run.err;
  EXPECT_EQ(tree_.Read("home/mount.cfg"), "-- my mounts\n\nbogus\nx: /srv/x   trailing words\na: c:\n");

  tree_.Write("home/mount.cfg", before);
  EXPECT_EQ(Run({"-delete", "A:", "c:"}).exit_code, 0);
  EXPECT_EQ(tree_.Read("home/mount.cfg"), "-- my mounts\n\na: b:\nbogus\nx: /srv/x   trailing words\n");

  // No such entry: already as asked. The run succeeds and lists the level,
  // the notice says once that nothing changed, the file is left as it was,
  // and each line of the file that is no entry is said once.
  tree_.Write("home/mount.cfg", before);
  for (const std::vector<std::string>& args : {std::vector<std::string>{"-delete", "q:"}, {"-delete", "a:", "d:"}}) {
    run = Run(args);
    EXPECT_EQ(run.exit_code, 0) << run.err;
    const std::string entry = args.size() == 2 ? "q:" : "a: d:";
    const std::string notice = "Delete mount entry: " + entry + ": no such entry at the PERSONAL level: " +
                               tree_.Path("home/mount.cfg") + "\n";
    const std::size_t at = run.err.find(notice);
    EXPECT_NE(at, std::string::npos) << run.err;
    EXPECT_EQ(run.err.find(notice, at + 1), std::string::npos) << run.err;
    EXPECT_TRUE(run.err.ends_with(notice + kHeader + Personal() + "\t\t\ta:\t\tb:\n\t\t\tx:\t\t/srv/x\n\t\t\ta:\t\tc:\n"))
        << run.err;
    const std::string bad = "bogus: Wrong format in convert file. (line 4)\n";
    const std::size_t said = run.err.find(bad);
    EXPECT_NE(said, std::string::npos) << run.err;
    EXPECT_EQ(run.err.find(bad, said + 1), std::string::npos) << "said twice:\n" << run.err;
    EXPECT_EQ(tree_.Read("home/mount.cfg"), before);
  }
}

// Entries of any characters (whose 16-bit codes hold a zero, white space or
// a separator's byte: 一 U+4E00, Р U+0420, ’ U+2019, य U+092F, U+3000,
// U+202F, 😀; an ESC byte) are written, listed and deleted as typed, under
// a UTF-8 locale and, for the ESC byte, under one that is not. A level
// written in Latin-1 lists as what its bytes spell in Latin-1, and its
// entry is deleted by that name typed.
TEST_F(Porwick, EntriesOfAnyCharactersAreWrittenListedAndDeletedAsTyped) {
  struct Case {
    std::string name;
    std::string locale;
  };
  const Case cases[] = {
      {"\u4E00", "LC_ALL=C.UTF-8"},       {"\u0420\u2019", "LC_ALL=C.UTF-8"}, {"\u092F\u3000\u202F", "LC_ALL=C.UTF-8"},
      {"\U0001F600", "LC_ALL=C.UTF-8"},   {"a\x1B" "b", "LC_ALL=C.UTF-8"},     {"a\x1B" "b", "LC_ALL=C"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name + " " + c.locale);
    const std::vector<std::string> env = {"PATH=/usr/bin:/bin", "HOME=" + tree_.Path("home"), c.locale};
    const std::string from = "/from/" + c.name;
    const std::string to = "/to/" + c.name;
    ToolRun add = RunTool(KV_PORWICK, {"-add", from, to}, env, tree_.Root());
    ASSERT_EQ(add.exit_code, 0) << add.err;
    EXPECT_EQ(add.err, kBanner + kHeader + Personal());
    EXPECT_EQ(tree_.Read("home/mount.cfg"), from + " " + to + "\n");
    // The console shows an ESC byte by its name.
    auto shown = [](std::string text) {
      if (size_t esc = text.find('\x1B'); esc != std::string::npos) text.replace(esc, 1, "\\x1B");
      return text;
    };
    ToolRun list = RunTool(KV_PORWICK, {}, env, tree_.Root());
    EXPECT_EQ(list.exit_code, 0) << list.err;
    EXPECT_EQ(list.err, kBanner + kHeader + Personal() + "\t\t\t" + shown(from) + "\t" + shown(to) +
                            "\nPROJECT ():\nCOMPANY ():\n");
    ToolRun removed = RunTool(KV_PORWICK, {"-delete", from, to}, env, tree_.Root());
    EXPECT_EQ(removed.exit_code, 0) << removed.err;
    EXPECT_EQ(tree_.Read("home/mount.cfg"), "");
  }
  tree_.Write("home/mount.cfg", "/from/caf\xE9 /to/caf\xE9\n");
  const std::vector<std::string> env = {"PATH=/usr/bin:/bin", "HOME=" + tree_.Path("home"), "LC_ALL=C.UTF-8"};
  ToolRun list = RunTool(KV_PORWICK, {}, env, tree_.Root());
  EXPECT_EQ(list.exit_code, 0) << list.err;
  EXPECT_EQ(list.err, kBanner + "Read mount file: " + tree_.Path("home/mount.cfg") +
                          ": line 1 is not UTF-8: its lines that are not are read as Latin-1\n" + kHeader + Personal() +
                          "\t\t\t/from/caf\u00E9\t/to/caf\u00E9\nPROJECT ():\nCOMPANY ():\n");
  EXPECT_EQ(RunTool(KV_PORWICK, {"-delete", "/from/caf\u00E9"}, env, tree_.Root()).exit_code, 0);
  EXPECT_EQ(tree_.Read("home/mount.cfg"), "");
}

// A notice names the level's file and the typed entry whole in the
// console's encoding, whatever their characters: a home whose escape holds
// a zero byte (Ѐ U+0400, 一 U+4E00, 😀), one in Latin-1 (é).
TEST_F(Porwick, ANoticeNamesTheLevelFileAndTheEntryWhole) {
  for (const std::string home : {"\u0400h", "\u4E00h", "\U0001F600h", "\u00E9 h"}) {
    SCOPED_TRACE(home);
    tree_.Dir(home);
    const std::vector<std::string> env = {"PATH=/usr/bin:/bin", "HOME=" + tree_.Path(home), "LC_ALL=C.UTF-8"};
    ToolRun run = RunTool(KV_PORWICK, {"-delete", "/a/\u0420x"}, env, tree_.Root());
    EXPECT_EQ(run.exit_code, 0) << run.err;
    EXPECT_EQ(run.err.substr(0, run.err.find(kRule)),
              kBanner + "Delete mount entry: /a/\u0420x: no such entry at the PERSONAL level: " +
                  tree_.Path(home + "/mount.cfg") + "\n");
  }
}

// Runs started together edit the level one after the other: every run that
// answered 0 has its change in the table, the earlier lines stay, and a run
// that could not have the level in time changed nothing and said why.
TEST_F(Porwick, RunsAtOnceOnALocalLevelLoseNoChange) {
  constexpr int kTries = 12;
  constexpr int kRuns = 8;
  const std::vector<std::string> env = {"PATH=/usr/bin:/bin", "HOME=" + tree_.Path("home")};
  auto lines_of = [](const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    std::sort(lines.begin(), lines.end());
    return lines;
  };
  for (int attempt = 0; attempt < kTries; ++attempt) {
    SCOPED_TRACE("try " + std::to_string(attempt));
    tree_.Write("home/mount.cfg", "/old/0 /srv/0\n/old/1 /srv/1\n/old/2 /srv/2\n");
    // Six adds and two deletes of earlier lines, started at one moment.
    std::vector<std::vector<std::string>> args;
    for (int i = 0; i < kRuns - 2; ++i) args.push_back({"-add", "/new/" + std::to_string(i), "/srv/n"});
    args.push_back({"-delete", "/old/0"});
    args.push_back({"-delete", "/old/2", "/srv/2"});
    std::vector<ToolRun> runs(kRuns);
    std::latch start(kRuns);
    std::vector<std::thread> threads;
    for (int i = 0; i < kRuns; ++i) {
      threads.emplace_back([&, i] {
        start.arrive_and_wait();
        runs[i] = RunTool(KV_PORWICK, args[i], env, tree_.Root());
      });
    }
    for (std::thread& thread : threads) thread.join();
    std::vector<std::string> expected = {"/old/1 /srv/1"};
    if (runs[kRuns - 2].exit_code != 0) expected.push_back("/old/0 /srv/0");
    if (runs[kRuns - 1].exit_code != 0) expected.push_back("/old/2 /srv/2");
    for (int i = 0; i < kRuns; ++i) {
      if (runs[i].exit_code == 0) {
        if (i < kRuns - 2) expected.push_back(args[i][1] + " /srv/n");
        continue;
      }
      EXPECT_EQ(runs[i].exit_code, 1) << runs[i].err;
      EXPECT_NE(runs[i].err.find("Lock mount file: " + tree_.Path("home/mount.cfg") + ": another run is changing it"),
                std::string::npos)
          << runs[i].err;
    }
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(lines_of(tree_.Read("home/mount.cfg")), expected);
    // The lock went with the last run: only the level is left in the folder.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(tree_.Path("home")),
                            std::filesystem::directory_iterator()),
              1);
  }
}

// A write-protected level file is refused naming it and kept byte for byte,
// by root, which the kernel would let write, and by its owner.
TEST_F(Porwick, AReadOnlyMountFileIsRefusedAndKept) {
  std::string path = tree_.Write("home/mount.cfg", "a: b:\n");
  ASSERT_EQ(::chmod(path.c_str(), 0444), 0);
  ASSERT_EQ(::chmod(tree_.Root().c_str(), 0755), 0);
  for (const bool as_nobody : {false, true}) {
    for (const std::vector<std::string>& words : {std::vector<std::string>{"-add", "c:", "d:"},
                                                  std::vector<std::string>{"-delete", "a:"}}) {
      SCOPED_TRACE(words[0] + (as_nobody ? " as uid 65534" : " as root"));
      std::vector<std::string> args = words;
      if (as_nobody) {
        for (const std::string& name : {tree_.Path("home"), path}) ASSERT_EQ(::chown(name.c_str(), 65534, 65534), 0);
        args.insert(args.begin(), {"--reuid=65534", "--regid=65534", "--clear-groups", KV_PORWICK});
      }
      ToolRun run = RunTool(as_nobody ? "/usr/bin/setpriv" : KV_PORWICK, args,
                            {"PATH=/usr/bin:/bin", "HOME=" + tree_.Path("home")}, tree_.Root());
      EXPECT_EQ(run.exit_code, 1);
      EXPECT_NE(run.err.find("Write file: " + path + ": the file is write-protected\n"), std::string::npos)
          << run.err;
      EXPECT_EQ(tree_.Read("home/mount.cfg"), "a: b:\n");
      struct stat status {};
      ASSERT_EQ(::stat(path.c_str(), &status), 0);
      EXPECT_EQ(status.st_mode & 07777, 0444u);
      EXPECT_EQ(std::distance(std::filesystem::directory_iterator(tree_.Path("home")),
                              std::filesystem::directory_iterator()),
                1);
    }
  }
}

// A level file that is no regular file of its own is never read as the
// table nor renamed over: a link to standard output where that is a shell's
// log, a device or a FIFO under its name is refused by name and stays what
// it was, and so does the log.
TEST_F(Porwick, ALevelFileThatIsNoRegularFileIsRefusedByName) {
  const std::string level = tree_.Path("home/mount.cfg");
  ASSERT_EQ(::symlink("/proc/self/fd/1", level.c_str()), 0);
  for (const std::string redirection : {">>", ">"}) {
    SCOPED_TRACE(redirection);
    // A log whose line reads as a table entry.
    tree_.Write("build.log", "a: /srv/a\n");
    const std::string script = "{ echo before; \"$0\" \"$@\"; echo \"after $?\"; } " + redirection + " build.log";
    // The listing alone reads the level as much as an edit does.
    for (const std::vector<std::string>& words : {std::vector<std::string>{"-add", "c:", "d:"},
                                                  std::vector<std::string>{}}) {
      tree_.Write("build.log", "a: /srv/a\n");
      std::vector<std::string> args{"-c", script, KV_PORWICK};
      args.insert(args.end(), words.begin(), words.end());
      ToolRun run = RunTool("/bin/sh", args, {"PATH=/usr/bin:/bin", "HOME=" + tree_.Path("home")}, tree_.Root());
      EXPECT_NE(run.err.find("Open mount file: " + level + ": the file standard output writes"), std::string::npos)
          << run.err;
      EXPECT_EQ(run.err.find("/srv/a"), std::string::npos) << "the log was read as the table:\n" << run.err;
      const std::string kept = redirection == ">>" ? "a: /srv/a\n" : "";
      EXPECT_EQ(tree_.Read("build.log"), kept + "before\nafter 1\n");
    }
    struct stat status {};
    ASSERT_EQ(::lstat(level.c_str(), &status), 0);
    EXPECT_TRUE(S_ISLNK(status.st_mode));
  }
  ASSERT_EQ(::unlink(level.c_str()), 0);
  struct stat status {};
  // A scratch null device of the test's own (mknod needs root).
  const bool root = ::geteuid() == 0;
  if (root) {
    ASSERT_EQ(::mknod(level.c_str(), S_IFCHR | 0666, makedev(1, 3)), 0);
    ToolRun device = Run({"-add", "c:", "d:"});
    EXPECT_EQ(device.exit_code, 1);
    EXPECT_NE(device.err.find("Open mount file: " + level + ": not a regular file"), std::string::npos)
        << device.err;
    ASSERT_EQ(::lstat(level.c_str(), &status), 0);
    EXPECT_TRUE(S_ISCHR(status.st_mode));
    ASSERT_EQ(::unlink(level.c_str()), 0);
  }
  ASSERT_EQ(::mkfifo(level.c_str(), 0600), 0);
  ToolRun fifo = Run({"-delete", "c:"});
  EXPECT_EQ(fifo.exit_code, 1);
  EXPECT_NE(fifo.err.find("Open mount file: " + level + ": not a regular file"), std::string::npos) << fifo.err;
  ASSERT_EQ(::lstat(level.c_str(), &status), 0);
  EXPECT_TRUE(S_ISFIFO(status.st_mode));
  if (!root) GTEST_SKIP() << "the device node case needs root for mknod; the others ran";
}

TEST_F(Porwick, AHostileTableLineIsQuotedShortWithItsNumber) {
  tree_.Write("home/mount.cfg", "a: /srv/a\n" + std::string(60000, 'x') + "\n");
  ToolRun run = Run({"-level=pers"});
  EXPECT_EQ(run.exit_code, 0);
  EXPECT_NE(run.err.find(std::string(200, 'x') + "...: Wrong format in convert file. (line 2)\n"), std::string::npos)
      << run.err.substr(0, 400);
  EXPECT_LT(run.err.size(), 1000u);
}

// A level file that is a directory or binary is not an empty table.
TEST_F(Porwick, ALevelFileThatIsNoTextIsNamed) {
  tree_.Dir("home/mount.cfg");
  ToolRun run = Run({});
  EXPECT_EQ(run.exit_code, 1);
  EXPECT_NE(run.err.find("Open mount file: " + tree_.Path("home/mount.cfg") + ": Is a directory"), std::string::npos)
      << run.err;
  EXPECT_EQ(run.out, "");
  // Another level is not listed either: the names of its file pass through
  // the tables, which were not read whole.
  run = Run({"-level=proj"});
  EXPECT_EQ(run.exit_code, 1);
  EXPECT_EQ(run.err, kBanner + "Open file: " + tree_.Path("home/mount.cfg") + ": not a regular file\n");

  // A binary file at the level's name is named, with the first byte no
  // text holds, and nothing is listed or changed.
  const std::string binary = std::string("a: b:\n\x01\x07\x7f" "bell b:\n");
  tree_.Write("proj/pcmount.cfg", binary);
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"-level=proj"}, {"-level=proj", "-add", "c:", "d:"}}) {
    run = Run(args);
    EXPECT_EQ(run.exit_code, 1);
    EXPECT_EQ(run.err, kBanner + "Read mount file: " + tree_.Path("proj/pcmount.cfg") +
                           ": not a text file (control byte \\x01 in line 2)\n");
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(tree_.Read("proj/pcmount.cfg"), binary);
  }
}

TEST_F(Porwick, RefusalsEndWithExitCodeOne) {
  tree_.Write("home/mount.cfg", "a: b:\n");
  const struct {
    std::vector<std::string> args;
    bool with_company;
    std::string err;
  } cases[] = {
      {{"-add", "x:", "y:", "-delete", "x:"}, true, kUsage},
      {{"-add", "x:"}, true, kUsage},
      {{"x:"}, true, kUsage},
      {{"-delete"}, true, kUsage},
      {{"-delete", "x:", "y:", "z:"}, true, kUsage},
      {{"-level", "proj"}, true, "'=' expected\n-level ??proj\n"},
      {{"-levels=proj"}, true, "Invalid option\n-??levels=proj\n"},
      {{"-level=pro"}, true, "Invalid option\n-level=??pro\n"},
      {{"-add", "a:", "b:", "-level=comp"}, false,
       kBanner + "Cannot get mount file at COMPANY level. Check if logical name/environment variable set!\n"},
      {{"-add", "plain", "b:"}, true, kBanner + "plain: Illegal first file specification in convert file.\n"},
      {{"-add", "a:", "plain"}, true, kBanner + "plain: Illegal second file specification in convert file.\n"},
      // A byte that would make the level no text to this tool, or a line
      // feed that would split the entry in two lines, is named.
      {{"-add", "a\x1D" "b:", "/x"}, true,
       kBanner + "Add mount entry: a\\x1Db: /x: holds control byte \\x1D, which a mount table does not hold\n"},
      {{"-add", "a:", "/x\x1F"}, true,
       kBanner + "Add mount entry: a: /x\\x1F: holds control byte \\x1F, which a mount table does not hold\n"},
      {{"-add", "a\x01:", "/x"}, true,
       kBanner + "Add mount entry: a\\x01: /x: holds control byte \\x01, which a mount table does not hold\n"},
      {{"-add", "a:\nc:", "/x"}, true,
       kBanner + "Add mount entry: a:\\x0Ac: /x: holds control byte \\x0A, which a mount table does not hold\n"},
  };
  for (const auto& c : cases) {
    ToolRun run = Run(c.args, c.with_company);
    EXPECT_EQ(run.exit_code, 1) << c.err;
    EXPECT_EQ(run.err, c.err);
    EXPECT_EQ(tree_.Read("home/mount.cfg"), "a: b:\n");
    // Nothing else was written: no temporary file stays beside the level.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(tree_.Path("home")),
                            std::filesystem::directory_iterator()),
              1);
  }
}

// Every byte in the source and in the target, alone and in the runs that
// matter to a table line's reader: an entry -add takes is written as typed
// and listed back as typed; one it refuses names the byte, and the level
// keeps its every byte.
TEST_F(Porwick, AddTakesOnlyWhatATableLineHoldsAsWritten) {
  auto hex = [](unsigned byte) {
    char text[8];
    std::snprintf(text, sizeof text, "\\x%02X", byte);
    return std::string(text);
  };
  struct Case {
    std::string from, to;
    std::string refusal;  // what the message says of the byte; empty: taken
  };
  std::vector<Case> utf8_cases;
  // A name parts at white space and ends at a line feed; a control byte
  // but ESC makes the level no text. Printable bytes that mean something
  // to a name's syntax are held as typed.
  auto add_byte = [&](unsigned byte, const std::string& refusal) {
    const std::string tag = hex(byte).substr(2);
    const std::string in = std::string("a") + static_cast<char>(byte) + "b";
    utf8_cases.push_back({"/from/s" + tag + "/" + in, "/t" + tag, refusal});
    utf8_cases.push_back({"/from/u" + tag, "/v" + tag + "/" + in, refusal});
  };
  for (unsigned byte = 0x01; byte < 0x20; ++byte)
    add_byte(byte, byte == 0x1B ? "" : "holds control byte " + hex(byte) + ", which a mount table does not hold");
  add_byte(0x7F, "holds control byte \\x7F, which a mount table does not hold");
  add_byte(' ', "holds a blank (\\x20) in a name, which a mount table does not hold");
  for (const char byte : std::string("!\"#*.:;=?\\~-"))
    add_byte(static_cast<unsigned char>(byte), "");
  const std::string no_utf8 = ", which is no UTF-8: a mount table would read the line as Latin-1";
  const std::string mark = "\xEF\xBB\xBF";
  const std::string mark_refused =
      "starts with a byte-order mark (\\xEF\\xBB\\xBF), which a mount table reads as no part of the line";
  const std::vector<Case> runs = {
      // Line ends and white space at a name's edges.
      {"/from/r1", "/r1\r\n", "holds control byte \\x0D"},
      {"/from/r2\r", "/r2", "holds control byte \\x0D"},
      {" /from/r3", "/r3", "holds a blank (\\x20)"},
      {"/from/r4", "/r4  ", "holds a blank (\\x20)"},
      // ESC at a name's end, doubled, and before a blank's place.
      {"/from/r5\x1B", "/r5", ""},
      {"/from/r6", "/r6\x1B\x1B", ""},
      {"/from/r7\x1B\x1B\x1B", "/r7\x1B", ""},
      // Characters of every length, and those some readers take for white
      // space or a line's end (NEL, NBSP, U+2028, U+3000).
      {"/from/r8\u00E9\u0085\u00A0", "/r8\u2028\u3000\U0001F600", ""},
      // A mark is the file's only at the start of a line.
      {mark + "/from/r9", "/r9", mark_refused},
      {"/from/r10", mark + "/r10", ""},
      {"/from/r11" + mark, "/r11", ""},
      // Bytes that are no UTF-8: alone, a cut character, a surrogate, an
      // overlong form.
      {"/from/r12\xE9", "/r12", "holds byte \\xE9" + no_utf8},
      {"/from/r13", "/r13\xE4\xB8", "holds byte \\xE4" + no_utf8},
      {"/from/r14\xED\xA0\x80", "/r14", "holds byte \\xED" + no_utf8},
      {"/from/r15", "/r15\xC0\xAF", "holds byte \\xC0" + no_utf8},
      {"/from/r16\xFF", "/r16", "holds byte \\xFF" + no_utf8},
  };
  utf8_cases.insert(utf8_cases.end(), runs.begin(), runs.end());
  // Under a locale that is not UTF-8 every byte is a Latin-1 character.
  const std::vector<Case> latin1_cases = {
      {"/from/l1\xE9", "/l1\xFF", ""},
      {"/from/l2", "/l2\xE4\xB8", ""},
      {"/from/l3\x80\xA0", "/l3", ""},
      {"/from/l4\x09", "/l4", "holds control byte \\x09"},
      {mark + "/from/l5", "/l5", mark_refused},
  };
  for (const auto& [locale, cases] : {std::pair{"LC_ALL=C.UTF-8", utf8_cases}, std::pair{"LC_ALL=C", latin1_cases}}) {
    SCOPED_TRACE(locale);
    const std::vector<std::string> env = {"PATH=/usr/bin:/bin", "HOME=" + tree_.Path("home"), locale};
    std::string table = "/kept /srv/kept\n";
    tree_.Write("home/mount.cfg", table);
    std::string listed = "\t\t\t/kept\t\t/srv/kept\n";
    for (const Case& c : cases) {
      SCOPED_TRACE(c.from + " " + c.to);
      ToolRun run = RunTool(KV_PORWICK, {"-add", c.from, c.to}, env, tree_.Root());
      if (c.refusal.empty()) {
        EXPECT_EQ(run.exit_code, 0) << run.err;
        table += c.from + " " + c.to + "\n";
        // The console shows an ESC byte by its number.
        auto shown = [](std::string text) {
          for (std::size_t esc; (esc = text.find('\x1B')) != std::string::npos;) text.replace(esc, 1, "\\x1B");
          return text;
        };
        // Every source is longer than 7 characters: one TAB before the target.
        listed += "\t\t\t" + shown(c.from) + "\t" + shown(c.to) + "\n";
      } else {
        EXPECT_EQ(run.exit_code, 1);
        EXPECT_TRUE(run.err.starts_with(kBanner + "Add mount entry: ")) << run.err;
        EXPECT_NE(run.err.find(c.refusal), std::string::npos) << run.err;
      }
      ASSERT_EQ(tree_.Read("home/mount.cfg"), table);
    }
    // Read back, every entry taken is the one typed.
    ToolRun list = RunTool(KV_PORWICK, {"-level=personal"}, env, tree_.Root());
    EXPECT_EQ(list.exit_code, 0);
    EXPECT_EQ(list.err, kBanner + kHeader + Personal() + listed);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(tree_.Path("home")),
                            std::filesystem::directory_iterator()),
              1);
  }
}

// A level that holds a GS or US byte (written by another tool) is read as
// every program reads it: porwick names the line, lists the level and
// deletes the entry, under a UTF-8 locale and under one that is not.
TEST_F(Porwick, ALevelHoldingAGsOrUsByteIsListedWithItsLineNamedAndMended) {
  for (const char* locale : {"LC_ALL=C.UTF-8", "LC_ALL=C"}) {
    SCOPED_TRACE(locale);
    const std::string level = tree_.Write("proj/pcmount.cfg", "q: /q\na\x1D" "b: /x\nc\x1F: /y\n");
    const std::vector<std::string> env = {"PATH=/usr/bin:/bin", "HOME=" + tree_.Path("home"),
                                          "ORVA_PROJ=" + tree_.Path("proj/"), locale};
    const std::string warning = "Read mount file: " + level + ": line 2 holds control byte \\x1D\n";
    const std::string listed = "PROJECT (ORVA_PROJ:pcmount.cfg):\n\t\t\tq:\t\t/q\n\t\t\ta\\x1Db:\t\t/x\n"
                               "\t\t\tc\\x1F:\t\t/y\n";
    ToolRun list = RunTool(KV_PORWICK, {"-level=proj"}, env, tree_.Root());
    EXPECT_EQ(list.exit_code, 0);
    EXPECT_EQ(list.err, kBanner + warning + kHeader + listed);
    ToolRun removed = RunTool(KV_PORWICK, {"-level=proj", "-delete", "a\x1D" "b:"}, env, tree_.Root());
    EXPECT_EQ(removed.exit_code, 0);
    EXPECT_EQ(removed.err, kBanner + warning + kHeader + listed);
    EXPECT_EQ(tree_.Read("proj/pcmount.cfg"), "q: /q\nc\x1F: /y\n");
    EXPECT_EQ(RunTool(KV_PORWICK, {"-level=proj", "-delete", "c\x1F:", "/y"}, env, tree_.Root()).exit_code, 0);
    ToolRun mended = RunTool(KV_PORWICK, {"-level=proj"}, env, tree_.Root());
    EXPECT_EQ(mended.exit_code, 0);
    EXPECT_EQ(mended.err, kBanner + kHeader + "PROJECT (ORVA_PROJ:pcmount.cfg):\n\t\t\tq:\t\t/q\n");
  }
}

// A level saved as "UTF-8 with BOM" starts with EF BB BF: at every level,
// under a UTF-8 locale and one that is not, its first entry is listed and
// deleted without the mark, and the file keeps the mark through every
// edit, also when the first line goes.
TEST_F(Porwick, AByteOrderMarkStaysWithTheLevelFileAndOutOfItsFirstEntry) {
  const std::string mark = "\xEF\xBB\xBF";
  const struct {
    std::string file;
    std::string level;
    std::string heading;
    std::string locale;
  } cases[] = {
      {"home/mount.cfg", "-level=personal", Personal(), "LC_ALL=C.UTF-8"},
      {"proj/pcmount.cfg", "-level=project", "PROJECT (ORVA_PROJ:pcmount.cfg):\n", "LC_ALL=C"},
      {"comp/pcmount.cfg", "-level=company", "COMPANY (ORVA_COMPANY:pcmount.cfg):\n", "LC_ALL=C.UTF-8"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file + " " + c.locale);
    tree_.Write(c.file, mark + "a: /srv/a\r\nb: /srv/b\r\n");
    const std::vector<std::string> env = {"PATH=/usr/bin:/bin", "HOME=" + tree_.Path("home"),
                                          "ORVA_PROJ=" + tree_.Path("proj/"), "ORVA_COMPANY=" + tree_.Path("comp/"),
                                          c.locale};
    ToolRun list = RunTool(KV_PORWICK, {c.level}, env, tree_.Root());
    EXPECT_EQ(list.exit_code, 0);
    EXPECT_EQ(list.err, kBanner + kHeader + c.heading + "\t\t\ta:\t\t/srv/a\n\t\t\tb:\t\t/srv/b\n");
    ToolRun add = RunTool(KV_PORWICK, {c.level, "-add", "c:", "/srv/c"}, env, tree_.Root());
    EXPECT_EQ(add.exit_code, 0) << add.err;
    EXPECT_EQ(tree_.Read(c.file), mark + "a: /srv/a\r\nb: /srv/b\r\nc: /srv/c\r\n");
    ToolRun removed = RunTool(KV_PORWICK, {c.level, "-delete", "a:", "/srv/a"}, env, tree_.Root());
    EXPECT_EQ(removed.exit_code, 0);
    EXPECT_EQ(removed.err, kBanner + kHeader + c.heading + "\t\t\ta:\t\t/srv/a\n\t\t\tb:\t\t/srv/b\n" +
                               "\t\t\tc:\t\t/srv/c\n");
    EXPECT_EQ(tree_.Read(c.file), mark + "b: /srv/b\r\nc: /srv/c\r\n");
  }
}

// A table every program reads alike, however it was saved: a mark at the
// start of a later line or two at the start of the file, CR line ends, UTF-16
// in either byte order. Its names hold a Cyrillic, a CJK and an emoji
// character. porwick lists each entry as written and fensil maps each name,
// with nothing said; porwick deletes an entry of an 8-bit table and keeps
// every other byte, and refuses to change a UTF-16 one, naming it, its
// bytes as they were.
TEST_F(Porwick, EveryProgramTakesEachEntryOfATableSavedAnyWay) {
  const std::vector<std::string>& names = namestest::kTableNames;
  for (const namestest::TableSaving& c : namestest::TableSavings()) {
    SCOPED_TRACE(c.what);
    std::vector<std::string> lines;
    std::string listed;
    for (int i = 0; i < 3; ++i) {
      const std::string from = tree_.Path(std::string("data/") + names[i]);
      const std::string to = tree_.Path(std::string("real/") + names[i]);
      lines.push_back(c.before[i] + from + " " + to + c.ends[i]);
      listed += "\t\t\t" + from + "\t" + to + "\n";
      tree_.Write(std::string("data/") + names[i] + "/x.txt", "STALE\n");
      tree_.Write(std::string("real/") + names[i] + "/x.txt", std::string("real ") + names[i] + "\n");
    }
    const std::string table = namestest::SavedTable(lines[0] + lines[1] + lines[2], c);
    const std::string level = tree_.Write("proj/pcmount.cfg", table);
    const std::vector<std::string> env = {"PATH=/usr/bin:/bin", "HOME=" + tree_.Path("home"),
                                          "ORVA_PROJ=" + tree_.Path("proj/"), "LC_ALL=C.UTF-8"};
    const std::string heading = "PROJECT (ORVA_PROJ:pcmount.cfg):\n";
    ToolRun list = RunTool(KV_PORWICK, {"-level=proj"}, env, tree_.Root());
    EXPECT_EQ(list.exit_code, 0);
    EXPECT_EQ(list.err, kBanner + kHeader + heading + listed);
    for (const std::string& name : names) {
      const std::string output = tree_.Path(name + ".pri");
      ToolRun run = RunTool(KV_FENSIL, {tree_.Path(std::string("data/") + name + "/x.txt"), "-dir=ascii",
                                        "-output=" + output}, env, tree_.Root());
      EXPECT_EQ(run.exit_code, 0) << run.err;
      EXPECT_EQ(run.err, "Fensil R7A - document compiler\n" + output + "\n");
      EXPECT_EQ(tree_.Read(std::string(name) + ".pri"), std::string("real ") + name + "\r\n");
    }
    if (c.utf16 == 0) {
      ToolRun removed = RunTool(KV_PORWICK, {"-level=proj", "-delete", tree_.Path("data/" + names[1])}, env,
                                tree_.Root());
      EXPECT_EQ(removed.exit_code, 0) << removed.err;
      EXPECT_EQ(tree_.Read("proj/pcmount.cfg"), lines[0] + lines[2]);
      continue;
    }
    const std::string refused = "Change mount file: " + level +
                                ": the file is UTF-16 text, which porwick lists but does not change\n";
    for (const std::vector<std::string>& change : {std::vector<std::string>{"-add", "q:", "/q"},
                                                   std::vector<std::string>{"-delete", tree_.Path("data/b")}}) {
      std::vector<std::string> args = {"-level=proj"};
      args.insert(args.end(), change.begin(), change.end());
      ToolRun run = RunTool(KV_PORWICK, args, env, tree_.Root());
      EXPECT_EQ(run.exit_code, 1);
      EXPECT_EQ(run.err, kBanner + refused);
      EXPECT_EQ(tree_.Read("proj/pcmount.cfg"), table);
      EXPECT_EQ(std::distance(std::filesystem::directory_iterator(tree_.Path("proj")),
                              std::filesystem::directory_iterator()),
                1);
    }
  }
}

// A line of a UTF-16 table holding half of a surrogate pair alone holds no
// text to read a name from: every program names it with its line and
// applies the others, in either byte order.
TEST_F(Porwick, AUtf16LineHoldingHalfASurrogatePairIsNamedWithItsLine) {
  const std::string lines = "/from/a /to/a\n/from/b\xED\xA0\x80x /to/b\n/from/c /to/c\xED\xB0\x80\n/from/d /to/d\n";
  const std::vector<std::string> env = {"PATH=/usr/bin:/bin", "HOME=" + tree_.Path("home"), "LC_ALL=C.UTF-8"};
  for (const namestest::TableSaving& c : {namestest::TableSaving{"UTF-16 LE", {}, {}, 1},
                                          namestest::TableSaving{"UTF-16 BE", {}, {}, 2}}) {
    SCOPED_TRACE(c.what);
    const std::string level = tree_.Write("home/mount.cfg", namestest::SavedTable(lines, c));
    ToolRun list = RunTool(KV_PORWICK, {"-level=personal"}, env, tree_.Root());
    EXPECT_EQ(list.exit_code, 0);
    const std::string named = "Read mount file: " + level + ": line %d holds U+%s without its other half, which is " +
                              "no character: the line is not applied\n";
    auto said = [&](const char* line, const char* unit) {
      std::string text = named;
      text.replace(text.find("%d"), 2, line);
      text.replace(text.find("%s"), 2, unit);
      return text;
    };
    EXPECT_EQ(list.err, kBanner + said("2", "D800") + said("3", "DC00") + kHeader + Personal() +
                            "\t\t\t/from/a\t\t/to/a\n\t\t\t/from/d\t\t/to/d\n");
  }
}

TEST_F(Porwick, AnAddPastTheBoundsOfALevelIsRefusedBeforeWriting) {
  // A level of exactly 16 MiB with lines of at most 64 KiB is still read by
  // every program: the add that makes it so is taken, the next is refused
  // and leaves the file as it was, listed and editable.
  const std::string entry = "a: b:\n";
  const std::string filler_line = "# " + std::string(60000, 'x') + "\n";
  const std::size_t bound = std::size_t{16} << 20;
  std::string level;
  while (level.size() + filler_line.size() <= bound - entry.size()) level += filler_line;
  level += "#" + std::string(bound - entry.size() - level.size() - 2, 'y') + "\n";
  ASSERT_EQ(level.size() + entry.size(), bound);
  tree_.Write("home/mount.cfg", level);
  ToolRun run = Run({"-add", "a:", "b:"});
  ASSERT_EQ(run.exit_code, 0) << run.err.substr(0, 400);
  level += entry;
  ASSERT_EQ(tree_.Read("home/mount.cfg"), level);
  ASSERT_EQ(Run({"-level=personal"}).exit_code, 0);

  run = Run({"-add", "c:", "d:"});
  EXPECT_EQ(run.exit_code, 1);
  EXPECT_NE(run.err.find("Add mount entry: " + tree_.Path("home") +
                         "/mount.cfg: the PERSONAL level would be larger than 16777216 bytes (the bound of a "
                         "settings file)\n"),
            std::string::npos)
      << run.err.substr(run.err.size() > 400 ? run.err.size() - 400 : 0);
  EXPECT_TRUE(tree_.Read("home/mount.cfg") == level);
  // The level can still be undone with the tool.
  EXPECT_EQ(Run({"-delete", "a:", "b:"}).exit_code, 0);
  EXPECT_EQ(tree_.Read("home/mount.cfg"), level.substr(0, level.size() - entry.size()));

  // A line past 64 KiB would make any level unreadable; one of exactly
  // 64 KiB is taken.
  tree_.Write("proj/pcmount.cfg", "p: /srv/p\n");
  const std::string taken = "/" + std::string((64 << 10) - 4, 'q');
  run = Run({"-add", "p:", taken, "-level=project"});
  ASSERT_EQ(run.exit_code, 0) << run.err.substr(0, 400);
  EXPECT_EQ(tree_.Read("proj/pcmount.cfg"), "p: /srv/p\np: " + taken + "\n");
  run = Run({"-add", "r:", taken + "q", "-level=project"});
  EXPECT_EQ(run.exit_code, 1);
  EXPECT_NE(run.err.find("Add mount entry: " + tree_.Path("proj") +
                         "/pcmount.cfg: the line is longer than 65536 bytes (the bound of a line of a settings "
                         "file)\n"),
            std::string::npos)
      << run.err.substr(run.err.size() > 400 ? run.err.size() - 400 : 0);
  EXPECT_EQ(tree_.Read("proj/pcmount.cfg"), "p: /srv/p\np: " + taken + "\n");
  EXPECT_EQ(Run({"-level=project"}).exit_code, 0);
}

// One personal table: an entry added as programs.md shows (HOME set,
// ORVA_HOME not) maps the names fensil opens, although fensil keeps its
// web files under a folder of their own in the home directory.
TEST_F(Porwick, AnEntryAddedAtThePersonalLevelMapsTheNamesFensilOpens) {
  tree_.Write("FROM/a.txt", "from\n");
  tree_.Write("TO/a.txt", "to\n");
  const std::vector<std::string> env = {"PATH=/usr/bin:/bin", "HOME=" + tree_.Path("home")};
  ToolRun add = RunTool(KV_PORWICK, {"-add", tree_.Path("FROM"), tree_.Path("TO")}, env, tree_.Root());
  ASSERT_EQ(add.exit_code, 0) << add.err;
  ASSERT_EQ(tree_.Read("home/mount.cfg"), tree_.Path("FROM") + " " + tree_.Path("TO") + "\n");
  ToolRun compiled = RunTool(KV_FENSIL, {tree_.Path("FROM/a.txt"), "-output=" + tree_.Path("a.pri")}, env,
                             tree_.Root());
  ASSERT_EQ(compiled.exit_code, 0) << compiled.err;
  EXPECT_EQ(tree_.Read("a.pri"), "to\r\n");
}

// A lock of the level that a crashed run left is taken over; one that
// stays (a live run's, another host's) stops the change, named with its
// owner, its age and how to remove it.
TEST_F(Porwick, ALockLeftByACrashIsTakenOverAndOneThatStaysIsNamed) {
  tree_.Write("home/mount.cfg", "a: b:\n");
  const std::string lock = std::filesystem::canonical(tree_.Path("home")).string() + "/mount.cfg_lock";
  const std::string host = sys_MachineName();
  const std::string me = sys_AccountName(static_cast<unsigned>(::geteuid()));
  const std::string live = std::to_string(::getpid());
  struct Case {
    const char* what;
    std::string text;
    long age;
    std::string held_by;  // empty: taken over
  };
  const Case cases[] = {
      {"empty, two days old", "", 2 * 86400, ""},
      {"a live run's", live + " " + host + "\r\n", 0, live + " " + host + " (" + me + "), "},
      {"another host's", "1234 elsewhere.example\r\n", 2 * 86400, "1234 elsewhere.example (" + me + "), 2 d old"},
  };
  int added = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    tree_.Write("home/mount.cfg_lock", c.text);
    struct timespec times[2];
    ::clock_gettime(CLOCK_REALTIME, &times[0]);
    times[0].tv_sec -= c.age;
    times[1] = times[0];
    ASSERT_EQ(::utimensat(AT_FDCWD, lock.c_str(), times, 0), 0);
    const std::string before = tree_.Read("home/mount.cfg");
    const std::string entry = "/c" + std::to_string(++added);
    ToolRun run = Run({"-add", entry, "/srv/c"});
    if (c.held_by.empty()) {
      EXPECT_EQ(run.exit_code, 0) << run.err;
      EXPECT_EQ(tree_.Read("home/mount.cfg"), before + entry + " /srv/c\n");
      EXPECT_FALSE(std::filesystem::exists(lock));
      continue;
    }
    EXPECT_EQ(run.exit_code, 1) << run.err;
    const std::string said = "Lock mount file: " + tree_.Path("home/mount.cfg") + ": another run is changing it: " +
                             lock + " is held by " + c.held_by;
    EXPECT_NE(run.err.find(said), std::string::npos) << run.err;
    EXPECT_NE(run.err.find(" old; remove it when no run is active: rm " + lock + "\n"), std::string::npos) << run.err;
    EXPECT_EQ(tree_.Read("home/mount.cfg"), before);
    EXPECT_EQ(tree_.Read("home/mount.cfg_lock"), c.text);
    std::filesystem::remove(lock);
  }
}

// A run killed at any of its system calls leaves nothing that stops the
// next one: no empty lock, no lock of its own that is not taken over, and
// what it left beside the level goes with the next run.
TEST_F(Porwick, TheRunAfterOneKilledAtAnyCallChangesTheLevelAtOnce) {
  if (::access("/usr/bin/strace", X_OK) != 0) GTEST_SKIP() << "needs strace (scripts/install-deps)";
  tree_.Write("home/mount.cfg", "a: b:\n");
  const std::vector<std::string> env = {"PATH=/usr/bin:/bin", "HOME=" + tree_.Path("home")};
  const ToolRun counted =
      RunTool("/usr/bin/strace", {"-f", "-c", "-o", tree_.Path("calls"), KV_PORWICK, "-add", "/c", "/srv/c"}, env,
              tree_.Root());
  ASSERT_EQ(counted.exit_code, 0) << counted.err;
  const std::vector<std::pair<std::string, int>> kinds = StraceCallKinds(tree_.Read("calls"));
  ASSERT_GT(kinds.size(), 10u) << tree_.Read("calls");
  std::string expected = tree_.Read("home/mount.cfg");
  int killed = 0;
  auto slowest = std::chrono::steady_clock::duration::zero();
  for (const auto& [kind, count] : kinds) {
    // The first calls of each kind, one in the middle and the last.
    std::vector<int> steps = {1, 2, 3, (count + 1) / 2, count};
    std::sort(steps.begin(), steps.end());
    steps.erase(std::unique(steps.begin(), steps.end()), steps.end());
    for (int step : steps) {
      if (step > count) continue;
      SCOPED_TRACE("killed at " + kind + " " + std::to_string(step));
      const std::string entry = "/k/" + kind + "/" + std::to_string(step);
      const ToolRun traced = RunTool("/usr/bin/strace",
                                     {"-f", "-qq", "-o", "/dev/null", "-e",
                                      "inject=" + kind + ":signal=KILL:when=" + std::to_string(step), KV_PORWICK,
                                      "-add", entry, "/srv/k"},
                                     env, tree_.Root());
      if (traced.exit_code != 0) ++killed;
      // The killed run may have replaced the level before it was killed.
      const std::string now = tree_.Read("home/mount.cfg");
      if (now == expected + entry + " /srv/k\n") expected = now;
      ASSERT_EQ(now, expected);
      const std::string next = "/n/" + kind + "/" + std::to_string(step);
      const auto start = std::chrono::steady_clock::now();
      const ToolRun run = RunTool(KV_PORWICK, {"-add", next, "/srv/n"}, env, tree_.Root());
      slowest = std::max(slowest, std::chrono::steady_clock::now() - start);
      ASSERT_EQ(run.exit_code, 0) << run.err;
      expected += next + " /srv/n\n";
      ASSERT_EQ(tree_.Read("home/mount.cfg"), expected);
      // Only the level is left in its folder.
      std::vector<std::string> names;
      for (const auto& left : std::filesystem::directory_iterator(tree_.Path("home")))
        names.push_back(left.path().filename().string());
      ASSERT_EQ(names, std::vector<std::string>{"mount.cfg"});
    }
  }
  EXPECT_GT(killed, 50);
  // Not one run waited out a lock: each took far less than its tries.
  EXPECT_LT(slowest, std::chrono::seconds(2)) << "the slowest run after a kill";
}

// Files of the names porwick's own take beside a level (its temporary
// file, its lock's private file, a lock moved aside) that it cannot know as
// left by one of its runs are a user's: kept byte for byte, and named, at
// every level; the crashed run's lock is taken over all the same.
TEST_F(Porwick, AUsersFilesNamedAsItsOwnAreKeptAtEveryLevel) {
  struct Level {
    const char* folder;
    const char* file;
    std::vector<std::string> option;
  };
  const Level levels[] = {{"home", "mount.cfg", {}}, {"proj", "pcmount.cfg", {"-level=proj"}}};
  for (const Level& level : levels) {
    SCOPED_TRACE(level.file);
    const std::string file = std::string(level.folder) + "/" + level.file;
    tree_.Write(file, "/a /b\n");
    tree_.Write(file + "_lock", CrashedOwnerText());
    const std::vector<std::string> users = {file + "_3999991.4", file + "_lock_3999991.4",
                                            file + "_lock.stale.3999991"};
    for (const std::string& name : users) tree_.Write(name, "MINE " + name + "\n");
    std::vector<std::string> args = level.option;
    args.insert(args.end(), {"-add", "/x", "/y"});
    const ToolRun run = Run(args);
    EXPECT_EQ(run.exit_code, 0) << run.err;
    EXPECT_EQ(tree_.Read(file), "/a /b\n/x /y\n");
    EXPECT_FALSE(std::filesystem::exists(tree_.Path(file + "_lock")));
    for (const std::string& name : users) {
      EXPECT_EQ(tree_.Read(name), "MINE " + name + "\n");
      EXPECT_NE(run.err.find("Kept " + tree_.Path(name) + ": named as a file that process 3999991 left"),
                std::string::npos)
          << run.err;
    }
  }
}

// Runs that meet one crashed run's lock at once: exactly one takes it
// over, and the others wait for the run that then holds it, whichever of
// the take-over's calls is slow, so that every run that answers 0 has its
// entry in the level. The slow calls come from strace: first a run's
// renames (the first one's 1 s on entry and 2 s on exit; a second run's
// second rename 3 s, 0.3 s later; a third run plain, 1.4 s after the first),
// then each of a few calls of the take-over in turn, 2 s in one run and
// 1 s in a second. Last, eight plain runs at once, each answering 0.
TEST_F(Porwick, ALockLeftByACrashHasOneTaker) {
  if (::access("/usr/bin/strace", X_OK) != 0) GTEST_SKIP() << "needs strace (scripts/install-deps)";
  const std::vector<std::string> env = {"PATH=/usr/bin:/bin", "HOME=" + tree_.Path("home")};
  struct Racer {
    std::string name;
    std::string inject;  // empty: not traced
    int start_ms;
  };
  const auto race = [&](const std::vector<Racer>& racers) {
    tree_.Write("home/mount.cfg", "/a /b\n");
    tree_.Write("home/mount.cfg_lock", CrashedOwnerText());
    std::vector<ToolRun> runs(racers.size());
    std::vector<std::thread> threads;
    const auto start = std::chrono::steady_clock::now();
    for (size_t i = 0; i < racers.size(); ++i) {
      threads.emplace_back([&, i] {
        const Racer& racer = racers[i];
        std::this_thread::sleep_until(start + std::chrono::milliseconds(racer.start_ms));
        const std::vector<std::string> add = {"-add", "/" + racer.name, "/srv/" + racer.name};
        if (racer.inject.empty()) {
          runs[i] = RunTool(KV_PORWICK, add, env, tree_.Root());
          return;
        }
        // The leak check of a sanitizer build cannot run under ptrace.
        std::vector<std::string> traced = {"-qq", "-o", "/dev/null", "-E", "ASAN_OPTIONS=detect_leaks=0",
                                           "-e",  "inject=" + racer.inject, KV_PORWICK};
        traced.insert(traced.end(), add.begin(), add.end());
        runs[i] = RunTool("/usr/bin/strace", traced, env, tree_.Root());
      });
    }
    for (std::thread& thread : threads) thread.join();
    const std::string level = tree_.Read("home/mount.cfg");
    int answered = 0;
    for (size_t i = 0; i < racers.size(); ++i) {
      if (runs[i].exit_code != 0) continue;
      ++answered;
      EXPECT_NE(level.find("/" + racers[i].name + " /srv/" + racers[i].name + "\n"), std::string::npos)
          << racers[i].name << " answered 0; the level:\n" << level << runs[i].err;
    }
    EXPECT_GT(answered, 0);
    EXPECT_EQ(NamesIn(tree_.Path("home")), std::vector<std::string>{"mount.cfg"});
    return answered;
  };
  {
    SCOPED_TRACE("slow renames");
    race({{"B", "rename:delay_enter=1000000:delay_exit=2000000:when=1", 0},
          {"A", "rename:delay_enter=3000000:when=2", 300},
          {"C", "", 1400}});
  }
  const auto calls = TakeOverCalls(env);
  ASSERT_GT(calls.size(), 4u);
  constexpr size_t kSlowCalls = 5;
  for (size_t n = 0; n < kSlowCalls; ++n) {
    const auto& [kind, nth] = calls[n * (calls.size() - 1) / (kSlowCalls - 1)];
    SCOPED_TRACE("slow " + kind + " " + std::to_string(nth));
    const std::string when = ":when=" + std::to_string(nth);
    race({{"B", kind + ":delay_enter=2000000" + when, 0},
          {"A", kind + ":delay_enter=1000000" + when, 300},
          {"C", "", 1400}});
  }
  constexpr int kPlainTries = 10;
  for (int attempt = 0; attempt < kPlainTries; ++attempt) {
    SCOPED_TRACE("eight plain runs, try " + std::to_string(attempt));
    std::vector<Racer> racers;
    for (int i = 0; i < 8; ++i) racers.push_back({"p" + std::to_string(i), "", 0});
    EXPECT_EQ(race(racers), 8);
  }
}

// A run killed at any call of its take-over of a crashed run's lock leaves
// nothing of its own, and the next run changes the level at once.
TEST_F(Porwick, ARunKilledWhileTakingOverALockLeavesNothing) {
  if (::access("/usr/bin/strace", X_OK) != 0) GTEST_SKIP() << "needs strace (scripts/install-deps)";
  const std::vector<std::string> env = {"PATH=/usr/bin:/bin", "HOME=" + tree_.Path("home")};
  const auto calls = TakeOverCalls(env);
  ASSERT_GT(calls.size(), 4u);
  std::string expected = tree_.Read("home/mount.cfg");
  for (const auto& [kind, nth] : calls) {
    const std::string at = kind + " " + std::to_string(nth);
    SCOPED_TRACE("killed at " + at);
    tree_.Write("home/mount.cfg_lock", CrashedOwnerText());
    const ToolRun killed = RunTool("/usr/bin/strace",
                                   {"-qq", "-o", "/dev/null", "-E", "ASAN_OPTIONS=detect_leaks=0", "-e",
                                    "inject=" + kind + ":signal=KILL:when=" + std::to_string(nth), KV_PORWICK,
                                    "-add", "/k", "/srv/k"},
                                   env, tree_.Root());
    EXPECT_NE(killed.exit_code, 0);
    const std::string next = "/n/" + kind + "/" + std::to_string(nth);
    const ToolRun run = RunTool(KV_PORWICK, {"-add", next, "/srv/n"}, env, tree_.Root());
    ASSERT_EQ(run.exit_code, 0) << run.err;
    expected += next + " /srv/n\n";
    ASSERT_EQ(tree_.Read("home/mount.cfg"), expected);
    ASSERT_EQ(NamesIn(tree_.Path("home")), std::vector<std::string>{"mount.cfg"});
  }
}

}  // namespace
