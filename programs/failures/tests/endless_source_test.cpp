// A device that never ends (a node with the numbers of /dev/zero) where a
// program reads a file of its own or one it is handed: a script, a make
// file, a version list to merge, a file a command copies into the store, a
// grammar, a list of files, a format or definitions file, a store file
// behind a link, the page cache's index and cookie file and their lock
// files. Each read is refused at once with a message naming the file; none
// is read without end, and a FIFO blocks no open. The programs run as
// processes with their memory and file sizes bounded, so that a read
// without end fails the test instead of filling the machine.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "base/sys/tests/quiet_process.h"
#include "base/sys/tests/tool_run.h"

namespace {

using tooltest::RunTool;
using tooltest::TempTree;
using tooltest::ToolRun;

std::string Trimmed(std::string text) {
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
  return text;
}

// Every name under a directory with its kind, mode and content (a link by
// its target), so that a failed command can be shown to have left the
// store byte for byte as it was.
std::map<std::string, std::string> Snapshot(const std::string& root) {
  namespace fs = std::filesystem;
  std::map<std::string, std::string> seen;
  for (const fs::directory_entry& entry : fs::recursive_directory_iterator(root)) {
    const fs::file_status status = entry.symlink_status();
    std::ostringstream what;
    what << static_cast<unsigned>(status.permissions()) << " ";
    if (fs::is_symlink(status)) {
      what << "link " << fs::read_symlink(entry.path()).string();
    } else if (fs::is_directory(status)) {
      what << "directory";
    } else {
      std::ifstream in(entry.path(), std::ios::binary);
      what << "file " << in.rdbuf();
    }
    seen[entry.path().string()] = what.str();
  }
  return seen;
}

// Product p with a.txt, b.txt and the attribute file vba.oaf released as
// r1, the work version w made current again; a node "zero" with the numbers
// of /dev/zero beside it.
class EndlessSource : public ::testing::Test {
 protected:
  void SetUp() override {
    if (::geteuid() != 0) GTEST_SKIP() << "making a device node needs root";
    tree_.Dir("p");
    zero_ = tree_.Path("zero");
    ASSERT_EQ(::mknod(zero_.c_str(), S_IFCHR | 0666, ::makedev(1, 5)), 0) << std::strerror(errno);
    for (const std::vector<std::string>& words : std::vector<std::vector<std::string>>{
             {"create", "product", "p", tree_.Path("p")},
             {"update", "product", "p"},
             {"create", "document", "(p;w)a.txt"},
             {"create", "document", "(p;w)b.txt"},
             {"create", "document", "(p;w)vba.oaf"},
             {"put", "attribute", "(p;w)vba.oaf", "k", "v"},
             {"release", "product", "p", "w", "r1"},
             {"update", "product", "p"},
             {"set", "version", "p", "w"},
         }) {
      if (words[0] == "release") {
        tree_.Write("p/wp/a.txt", "a\n");
        tree_.Write("p/wp/b.txt", "b\n");
      }
      const ToolRun run = Kivrasto(words);
      ASSERT_EQ(run.exit_code, 0) << words[0] << " " << words[1] << ": " << run.err;
    }
  }

  std::vector<std::string> Env() const {
    return {"HOME=" + tree_.Root(), "PATH=/usr/bin:/bin", "CILBASE=" + tree_.Path("cilbase.cil"),
            "ORVA_CACHE=" + tree_.Path("cache") + "/"};
  }

  // The program with at most 2 GB of address space and 64 MB per file
  // written (without a sanitizer, which reserves more address space than
  // that).
  ToolRun Bounded(const std::string& program, const std::vector<std::string>& args) const {
    std::vector<std::string> shell_args = {"-c",
#if !defined(__SANITIZE_ADDRESS__)
                                           "ulimit -v 2000000; "
#endif
                                           "ulimit -f 131072; exec \"$0\" \"$@\"",
                                           program};
    shell_args.insert(shell_args.end(), args.begin(), args.end());
    return RunTool("/bin/sh", shell_args, Env(), tree_.Root(), 60);
  }

  // Bounded under strace when it is installed, which accounts for every
  // read and in-kernel copy: `read` gets the bytes they took (-1 without
  // strace), so that a copy is seen to stop at once, not at the file size
  // limit that ends it anyway.
  ToolRun BoundedCounting(const std::string& program, const std::vector<std::string>& args, long long& read) const {
    read = -1;
    const std::string strace = "/usr/bin/strace";
    if (::access(strace.c_str(), X_OK) != 0) return Bounded(program, args);
    const std::string log = tree_.Path("reads.log");
    std::vector<std::string> traced = {"-f", "-qq", "-o", log, "-e",
                                       "trace=read,pread64,readv,preadv,copy_file_range,sendfile", program};
    traced.insert(traced.end(), args.begin(), args.end());
    const ToolRun run = Bounded(strace, traced);
    std::ifstream in(log);
    std::string line;
    read = 0;
    while (std::getline(in, line)) {
      const std::string::size_type result = line.rfind("= ");
      if (result == std::string::npos) continue;
      const long long bytes = std::strtoll(line.c_str() + result + 2, nullptr, 10);
      if (bytes > 0) read += bytes;
    }
    std::filesystem::remove(log);
    return run;
  }

  ToolRun Kivrasto(const std::vector<std::string>& words) const {
    return RunTool(KV_PROGRAM_KIVRASTO, words, Env(), tree_.Root(), 60);
  }

  std::string FileSpec(const std::string& identity) const {
    return Trimmed(Kivrasto({"show", "filespec", identity}).out);
  }

  TempTree tree_;
  std::string zero_;
};

struct Case {
  std::string what;
  std::string program;
  std::vector<std::string> args;
  std::string message;  // a part of standard error
};

void ExpectRefusedAtOnce(const Case& c, const ToolRun& run, std::chrono::steady_clock::duration took) {
  EXPECT_NE(run.exit_code, 0) << c.what << "\nstderr: " << run.err;
  EXPECT_NE(run.exit_code, -1) << c.what << ": still reading when it was stopped";
  EXPECT_LT(took, std::chrono::seconds(20)) << c.what;
  EXPECT_NE(run.err.find(c.message), std::string::npos)
      << c.what << ": expected \"" << c.message << "\" on standard error, got:\n" << run.err;
}

TEST_F(EndlessSource, FilesTheProgramsAreHandedAreRefused) {
  tree_.Write("f.txt", "f\n");
  const std::vector<Case> cases = {
      {"a start script", KV_PROGRAM_KIVRASTO, {"-xprogram=" + zero_, "help"}, "Open file: " + zero_ + ": not a regular file"},
      {"a script checked", KV_PROGRAM_SCRIPTCHECK, {"-xprogram=" + zero_}, "Open file: " + zero_ + ": not a regular file"},
      {"a make file", KV_PROGRAM_TOLBUN, {"-makefile=zero"}, "Tolbun: cannot open zero: not a regular file"},
      {"a version list to merge", KV_PROGRAM_KIVRASTO, {"merge", "cil", "p", zero_},
       "Open file: " + zero_ + ": not a regular file"},
  };
  for (const Case& c : cases) {
    const auto start = std::chrono::steady_clock::now();
    const ToolRun run = Bounded(c.program, c.args);
    ExpectRefusedAtOnce(c, run, std::chrono::steady_clock::now() - start);
  }
}

// A node or a FIFO handed to a command that copies it into the store, or to
// a tool that reads it whole: the copy or read is refused before it reads
// on (a FIFO before its open waits for a writer), naming the file, and the
// store stays byte for byte as it was.
TEST_F(EndlessSource, CopiedAndReadFilesAreRefusedAndTheStoreStays) {
  tree_.Write("f.txt", "f\n");
  const std::string fifo = tree_.Path("fifo");
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0) << std::strerror(errno);
  struct Reader {
    std::string what;
    std::string program;
    std::vector<std::string> args_before;  // the file's name goes between
    std::vector<std::string> args_after;
    std::string before, after;  // the message: before + file + after
    bool fails = true;          // false: the run goes on without the file
  };
  // No more than this is read in all by a run that refuses the file.
  constexpr long long kFewReads = 1 << 20;
  const std::vector<Reader> readers = {
      {"restore document", KV_PROGRAM_KIVRASTO, {"restore", "document"}, {"(p;w)a.txt"}, "not a regular file: ", ""},
      // Into a new file: a write-protected stored copy would refuse the copy
      // before its source is read.
      {"copy document", KV_PROGRAM_KIVRASTO, {"copy", "document"}, {tree_.Path("copied.txt")}, "not a regular file: ",
       ""},
      {"add_global_doc", KV_PROGRAM_KIVRASTO, {"add_global_doc", "p", "g.txt"}, {}, "not a regular file: ", ""},
      {"a grammar", KV_PROGRAM_QUISMO, {}, {}, "Open file: ", ": not a regular file"},
      {"a list of files", KV_PROGRAM_FILETEST, {"f.txt", "f.txt"}, {}, "filetest: ", ": not a regular file"},
      {"a definitions file", KV_PROGRAM_FENSIL, {"-definefile="}, {"f.txt"}, "Open file: ", ": not a regular file"},
      // A format file that cannot be read fails the run, which would be
      // compiled with settings nobody chose.
      {"a format file", KV_PROGRAM_FENSIL, {"-format="}, {"f.txt"}, "Open file: ", ": not a regular file"},
  };
  for (const std::string& file : {zero_, fifo}) {
    for (const Reader& r : readers) {
      std::vector<std::string> args = r.args_before;
      // An option takes the name behind its "=".
      if (!args.empty() && args.back().back() == '=') {
        args.back() += file;
      } else {
        args.push_back(file);
      }
      args.insert(args.end(), r.args_after.begin(), r.args_after.end());
      const Case c{r.what + " of " + file, r.program, args, r.before + file + r.after};
      const auto store = Snapshot(tree_.Path("p"));
      const auto start = std::chrono::steady_clock::now();
      long long read = 0;
      const ToolRun run = BoundedCounting(c.program, c.args, read);
      const auto took = std::chrono::steady_clock::now() - start;
      EXPECT_LT(read, kFewReads) << c.what;
      if (r.fails) {
        ExpectRefusedAtOnce(c, run, took);
      } else {
        EXPECT_EQ(run.exit_code, 0) << c.what << "\nstderr: " << run.err;
        EXPECT_LT(took, std::chrono::seconds(20)) << c.what;
        EXPECT_NE(run.err.find(c.message), std::string::npos) << c.what << ": " << run.err;
      }
      EXPECT_EQ(Snapshot(tree_.Path("p")), store) << c.what;
    }
  }
  EXPECT_FALSE(std::filesystem::exists(tree_.Path("copied.txt")));
}

// Each store file in turn is a link to the node; the command that reads it
// fails and names it, and the file is put back for the next case.
TEST_F(EndlessSource, StoreFilesBehindLinksAreRefused) {
  ASSERT_EQ(Kivrasto({"update", "document", "(p;w)b.txt"}).exit_code, 0);
  const std::string released_a = FileSpec("(p;r1)a.txt");
  const std::string attributes = FileSpec("(p;r1)vba.oaf");
  const std::string work_b = FileSpec("(p;w)b.txt");
  const std::string cil = tree_.Path("p/rp/cil.cil");
  ASSERT_TRUE(std::filesystem::is_regular_file(released_a)) << released_a;
  ASSERT_TRUE(std::filesystem::is_regular_file(attributes)) << attributes;
  struct StoreCase {
    Case run;
    std::string file;
  };
  const std::vector<StoreCase> cases = {
      {{"copyout of a released copy", KV_PROGRAM_KIVRASTO, {"copyout", "version", "p;r1", tree_.Path("out")},
        "not a regular file: " + released_a},
       released_a},
      {{"update document of a released copy", KV_PROGRAM_KIVRASTO, {"update", "document", "(p;w)a.txt"},
        "not a regular file: " + released_a},
       released_a},
      {{"get attribute", KV_PROGRAM_KIVRASTO, {"get", "attribute", "(p;r1)vba.oaf", "k"}, attributes}, attributes},
      {{"the version list", KV_PROGRAM_KIVRASTO, {"show", "identity", "(p;r1)*"},
        "Open file: " + cil + ": not a regular file"},
       cil},
      {{"release of a work file", KV_PROGRAM_KIVRASTO, {"release", "product", "p", "w", "r2"},
        "not a regular file: " + work_b},
       work_b},
      {{"release document", KV_PROGRAM_KIVRASTO, {"release", "document", "(p;w)b.txt"},
        "not a regular file: " + work_b},
       work_b},
      {{"copy product", KV_PROGRAM_KIVRASTO, {"copy", "product", "p", "r1", tree_.Path("copy")},
        "not a regular file: " + released_a},
       released_a},
  };
  for (const StoreCase& c : cases) {
    const std::string kept = c.file + ".kept";
    std::filesystem::rename(c.file, kept);
    std::filesystem::create_symlink(zero_, c.file);
    const auto store = Snapshot(tree_.Path("p"));
    const auto start = std::chrono::steady_clock::now();
    long long read = 0;
    const ToolRun run = BoundedCounting(c.run.program, c.run.args, read);
    ExpectRefusedAtOnce(c.run, run, std::chrono::steady_clock::now() - start);
    // No more than a few blocks: a signature's look at the start at most.
    EXPECT_LT(read, 1 << 20) << c.run.what;
    EXPECT_EQ(Snapshot(tree_.Path("p")), store) << c.run.what;
    std::filesystem::remove(c.file);
    std::filesystem::rename(kept, c.file);
  }
}

// The page cache's index and the cookie file of the web client, and the
// lock files beside them: each is refused with a message, and fensil goes
// on with its document. A FIFO as a lock file blocks no open.
TEST_F(EndlessSource, ThePageCacheFilesAreRefused) {
  tree_.Write("f.txt", "f\n");
  tree_.Dir("cache");
  for (const std::string name : {"index.dat", "cookies", "index.dat_lock", "cookielock"}) {
    SCOPED_TRACE(name);
    const std::string file = tree_.Path("cache/" + name);
    if (name.find("lock") != std::string::npos) {
      ASSERT_EQ(::mkfifo(file.c_str(), 0600), 0) << std::strerror(errno);
    } else {
      std::filesystem::create_symlink(zero_, file);
    }
    const auto start = std::chrono::steady_clock::now();
    const ToolRun run = Bounded(KV_PROGRAM_FENSIL, {"f.txt"});
    const auto took = std::chrono::steady_clock::now() - start;
    EXPECT_EQ(run.exit_code, 0) << run.err;
    EXPECT_LT(took, std::chrono::seconds(20));
    EXPECT_NE(run.err.find("Open file: " + file + ": not a regular file"), std::string::npos) << run.err;
    std::filesystem::remove(file);
  }
}

}  // namespace

namespace {

// The process's exit code (128 plus the signal that ended it), or -1 when
// it did not end within `bound`, after which it is killed.
int WaitBounded(pid_t pid, std::chrono::milliseconds bound) {
  const auto until = std::chrono::steady_clock::now() + bound;
  int status = 0;
  for (;;) {
    const pid_t ended = ::waitpid(pid, &status, WNOHANG);
    if (ended == pid) return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    if (ended < 0 && errno != EINTR) return -1;
    if (std::chrono::steady_clock::now() >= until) {
      ::kill(pid, SIGKILL);
      ::waitpid(pid, &status, 0);
      return -1;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
}

// A definitions or format file so long that reading it takes many seconds
// (8 GB of lines of 2 MB, nearly all of it holes that take no disk): TERM
// or INT during the read ends fensil at once with its failure, instead of
// after the whole file.
TEST(EndlessSourceSignal, AReadOfFensilEndsOnTermAndInt) {
  TempTree tree;
  tree.Write("f.txt", "f\n");
  const std::string long_file = tree.Path("long.txt");
  {
    std::FILE* out = std::fopen(long_file.c_str(), "wb");
    ASSERT_NE(out, nullptr);
    constexpr long long kLine = 2ll << 20;
    for (long long end = kLine; end <= (8ll << 30); end += kLine) {
      ASSERT_EQ(::fseeko(out, static_cast<off_t>(end - 1), SEEK_SET), 0);
      ASSERT_EQ(std::fputc('\n', out), '\n');
    }
    ASSERT_EQ(std::fclose(out), 0);
  }
  struct stat status {};
  ASSERT_EQ(::stat(long_file.c_str(), &status), 0);
  if (status.st_blocks * 512ll > (256ll << 20)) GTEST_SKIP() << "the temporary directory keeps no holes";
  const std::vector<std::string> env = {"HOME=" + tree.Root(), "PATH=/usr/bin:/bin",
                                        "ORVA_CACHE=" + tree.Path("cache") + "/"};
  struct Case {
    std::string option;
    int signal;
  };
  for (const Case& c : {Case{"-definefile=", SIGTERM}, Case{"-definefile=", SIGINT}, Case{"-format=", SIGTERM},
                        Case{"-format=", SIGINT}}) {
    SCOPED_TRACE(c.option + " " + std::to_string(c.signal));
    const pid_t pid = proctest::StartQuiet({KV_PROGRAM_FENSIL, c.option + long_file, "f.txt"}, env, tree.Root());
    ASSERT_GT(pid, 0);
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    ASSERT_EQ(::kill(pid, c.signal), 0);
    EXPECT_EQ(WaitBounded(pid, std::chrono::seconds(4)), 1) << "fensil read on after the signal";
  }
  EXPECT_FALSE(std::filesystem::exists(tree.Path("f.pri")));
}

}  // namespace
