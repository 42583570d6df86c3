// fensil against a hostile HTTP peer on loopback (a python3 server): every
// broken answer ends within its bound with exit code 1 and a message naming
// the URL and the cause, and nothing of a cut body is left in the page cache.
// Then downloads cut by SIGINT or SIGTERM at a random moment: the next run
// always compiles the whole document.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <functional>
#include <random>
#include <set>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "base/net/tests/python_peer.h"
#include "base/sys/tests/quiet_process.h"
#include "base/sys/tests/tool_run.h"
#include "compiler/fensil/tests/r6_documents.h"
#include "web/tests/method_peer.h"

namespace {

namespace fs = std::filesystem;
using tooltest::RunTool;
using tooltest::TempTree;
using tooltest::ToolRun;

constexpr int kMaxBody = 1 << 20;

// The bytes under a directory, and whether a lock file is among them.
std::uintmax_t DiskUse(const std::string& directory, bool& lock_left) {
  std::uintmax_t total = 0;
  lock_left = false;
  for (const auto& entry : fs::recursive_directory_iterator(directory)) {
    if (entry.path().filename().string().ends_with("_lock")) lock_left = true;
    if (entry.is_regular_file()) total += entry.file_size();
  }
  return total;
}

// The files of the page cache other than its index.
std::vector<std::string> CachedCopies(const std::string& cache) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(cache)) {
    std::string name = entry.path().filename().string();
    if (name != "index.dat") names.push_back(name);
  }
  return names;
}

class FensilHostilePeer : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    document_ = new TempTree();
    // About 1.7 MB of document: long enough for a signal to land inside
    // its download.
    fensiltest::Entries entries;
    for (int i = 0; i < 30000; ++i)
      entries.push_back(fensiltest::Text("line " + std::to_string(i) + " of the large document, some words more"));
    fensiltest::WriteR6(document_->Path("big.r6"), entries);
    fensiltest::WriteR6(document_->Path("small.r6"), {fensiltest::Text("a small document")});
    peer_ = new nettest::PythonPeer("import sys\nsys.argv = ['hostile', '" + document_->Path("big.r6") + "', '" +
                                    document_->Path("small.r6") + "']\nexec(open('" + KV_HOSTILE_HTTP +
                                    "').read())\n");
    port_ = peer_->Port();
  }
  static void TearDownTestSuite() {
    delete peer_;
    delete document_;
  }

  static std::string Url(const std::string& name, const std::string& host = "127.0.0.1") {
    return "http://" + host + ":" + std::to_string(port_) + "/d/" + name;
  }
  // Test-sized bounds, so that every hostile case ends within seconds.
  std::vector<std::string> Environment(bool bounded = true) const {
    std::vector<std::string> env = {"PATH=/usr/bin:/bin", "HOME=" + tree_.Root(), "ORVA_CACHE=" + Cache()};
    if (bounded) {
      env.insert(env.end(), {"ORVA_HTTP_IDLE=1", "ORVA_HTTP_DEADLINE=2", "ORVA_HTTP_MAXBODY=" + std::to_string(kMaxBody)});
    }
    return env;
  }
  ToolRun Run(const std::vector<std::string>& args, bool bounded = true) {
    return RunTool(KV_FENSIL, args, Environment(bounded), tree_.Root());
  }
  std::string Cache() const { return tree_.Root() + "/cache"; }

  static nettest::PythonPeer* peer_;
  static TempTree* document_;
  static int port_;
  TempTree tree_;
};

nettest::PythonPeer* FensilHostilePeer::peer_ = nullptr;
TempTree* FensilHostilePeer::document_ = nullptr;
int FensilHostilePeer::port_ = -1;

struct HostileCase {
  const char* name;
  const char* failing_path;  // on the second host: the URL the message names, when not the one asked
  const char* cause;
};

TEST_F(FensilHostilePeer, EveryBrokenAnswerFailsInTimeWithItsCause) {
  ASSERT_GT(port_, 0);
  // A port that nobody listens on: a listener opened and closed.
  int refused_port = 0;
  {
    nettest::PythonPeer closed("import socket\ns = socket.socket()\ns.bind(('127.0.0.1', 0))\n"
                               "print(s.getsockname()[1], flush=True)\ns.close()\n");
    refused_port = closed.Port();
  }
  const std::string refused = "http://127.0.0.1:" + std::to_string(refused_port) + "/d/none.r6";
  const HostileCase cases[] = {
      {"endless.r6", nullptr, "the body is larger than 1048576 bytes (the size bound"},
      {"trickle.r6", nullptr, "no whole answer within 2 s (the deadline"},
      {"stall.r6", nullptr, "nothing received for 1 s (the idle time-out"},
      {"cut.r6", nullptr, "the connection closed after 5000 of 100000 bytes of the body"},
      {"reset.r6", nullptr, "receiving failed: Connection reset by peer"},
      {"notmod.r6", nullptr, "the server answered 304 (not modified) to a request without a cached copy"},
      {"loop.r6", nullptr, "more than 10 redirects"},
      {"elsewhere.r6", "/auth.r6", "the server asks for credentials (401) and none were given"},
      {"file.r6", nullptr, "redirected (302) to a URL that is not http: \"file:///etc/passwd\""},
      {"badstatus.r6", nullptr, "bad status line \"garbage^A"},
      {"badchunk.r6", nullptr, "bad chunk-size line \"zz\""},
      {"missing.r6", nullptr, "the server answered 404"},
  };
  for (const HostileCase& c : cases) {
    SCOPED_TRACE(c.name);
    auto start = std::chrono::steady_clock::now();
    ToolRun run = Run({Url(c.name), "-dir=ascii"});
    auto seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    EXPECT_EQ(run.exit_code, 1) << run.err;
    EXPECT_LT(seconds, 4.5) << "the bounds are 1 s idle and 2 s for the whole answer";
    std::string failing =
        c.failing_path ? "http://127.0.0.2:" + std::to_string(port_) + c.failing_path : Url(c.name);
    EXPECT_NE(run.err.find("GET " + failing + ": " + c.cause), std::string::npos) << run.err;
    bool lock_left = false;
    EXPECT_LT(DiskUse(Cache(), lock_left), 2u * kMaxBody);
    EXPECT_FALSE(lock_left);
    EXPECT_TRUE(CachedCopies(Cache()).empty()) << CachedCopies(Cache())[0];
    EXPECT_FALSE(fs::exists(tree_.Path(std::string(c.name).replace(std::string(c.name).size() - 3, 3, ".pri"))));
  }
  ToolRun run = Run({refused, "-dir=ascii"});
  EXPECT_EQ(run.exit_code, 1);
  EXPECT_NE(run.err.find("GET " + refused + ": cannot connect to 127.0.0.1:" + std::to_string(refused_port) +
                         ": Connection refused"),
            std::string::npos)
      << run.err;
}

// Documents named in another script than Latin-1 keep their names: each
// gives an output of its own.
TEST_F(FensilHostilePeer, DocumentsNamedOutsideLatin1GiveOutputsOfTheirOwnNames) {
  ASSERT_GT(port_, 0);
  std::vector<std::string> env = Environment();
  env.push_back("LC_ALL=C.UTF-8");
  for (const auto& [escaped, name] : {std::pair{"%D0%B6.r6", "\u0436"}, std::pair{"%D1%8F.r6", "\u044F"}}) {
    ToolRun run = RunTool(KV_FENSIL, {Url(escaped), "-dir=ascii"}, env, tree_.Root());
    ASSERT_EQ(run.exit_code, 0) << run.err;
    EXPECT_NE(run.err.find(tree_.Path(std::string(name) + ".pri")), std::string::npos) << run.err;
  }
  EXPECT_EQ(tree_.Read("\u0436.pri"), "a small document\r\n");
  EXPECT_EQ(tree_.Read("\u044F.pri"), "a small document\r\n");
}

// Every URL name gives an output of its own in the working folder: bytes
// that are not UTF-8 stay those bytes, a '?' or '*' is a character of the
// name (not a pattern whose listing under the temporary folder would be
// written in its place), and a name with a zero byte is refused, where
// the kernel would end it and write the output of another name.
TEST_F(FensilHostilePeer, EveryUrlNameGivesAnOutputOfItsOwn) {
  ASSERT_GT(port_, 0);
  const std::string temp = tree_.Dir("temp");
  std::vector<std::string> env = Environment();
  env.insert(env.end(), {"LC_ALL=C.UTF-8", "ORVATMP=" + temp, "TMPDIR=" + temp});
  const std::pair<std::string, std::string> cases[] = {
      {"%E9t%E9.txt", "\xE9t\xE9"}, {"%E8t%E8.txt", "\xE8t\xE8"}, {"q%3Fx.txt", "q?x"},
      {"st%2Ar.txt", "st*r"},        {"a.txt", "a"},
  };
  for (const auto& [escaped, local] : cases) {
    ToolRun run = RunTool(KV_FENSIL, {Url(escaped), "-dir=ascii"}, env, tree_.Root());
    ASSERT_EQ(run.exit_code, 0) << escaped << ": " << run.err;
  }
  for (const auto& [escaped, local] : cases) EXPECT_EQ(tree_.Read(local + ".pri"), "text of " + escaped + "\r\n");
  EXPECT_TRUE(fs::is_empty(temp)) << fs::directory_iterator(temp)->path();

  ToolRun zero = RunTool(KV_FENSIL, {Url("a%00zzz.txt"), "-dir=ascii"}, env, tree_.Root());
  EXPECT_EQ(zero.exit_code, 1);
  EXPECT_NE(zero.err.find("Open file: " + Url("a%00zzz.txt") + ": the name holds a zero byte"), std::string::npos)
      << zero.err;
  EXPECT_EQ(tree_.Read("a.pri"), "text of a.txt\r\n");
}

// Under a Latin-1 locale the kernel takes a name's bytes as they are: names
// still give outputs of their own, and one with a character outside Latin-1
// (which the file name could only hold as the system's escape, with a zero
// byte in some) or with a byte that is no UTF-8 is refused naming the URL
// and the character, where no escape byte may reach a file name.
TEST_F(FensilHostilePeer, UnderALatin1LocaleEveryUrlNameGivesItsOwnOutputOrFails) {
  ASSERT_GT(port_, 0);
  std::vector<std::string> env = Environment();
  // The names' encoding is read from the locale's name, installed or not.
  env.push_back("LC_ALL=en_US.ISO-8859-1");
  const std::pair<std::string, std::string> compiled[] = {
      {"%C3%A9t%C3%A9.txt", "\xE9t\xE9.pri"}, {"q%3Fx.txt", "q?x.pri"}};
  for (const auto& [escaped, local] : compiled) {
    ToolRun run = RunTool(KV_FENSIL, {Url(escaped), "-dir=ascii"}, env, tree_.Root());
    ASSERT_EQ(run.exit_code, 0) << escaped << ": " << run.err;
    if (!local.empty()) {
      EXPECT_EQ(tree_.Read(local), "text of " + escaped + "\r\n");
    }
  }
  const std::pair<std::string, std::string> refused[] = {
      {"%E4%B8%80a.txt", "a character that no file name can hold in this locale's encoding (U+4E00)"},
      {"%E4%B8%80b.txt", "a character that no file name can hold in this locale's encoding (U+4E00)"},
      {"%C4%80.txt", "a character that no file name can hold in this locale's encoding (U+0100)"},
      {"%F0%9F%98%80.txt", "a character that no file name can hold in this locale's encoding (U+1F600)"},
      {"%D0%BA.txt", "a character that no file name can hold in this locale's encoding (U+043A)"},
      {"%E9t%E9.txt", "a byte that is no UTF-8 (0xE9)"}};
  for (const auto& [escaped, cause] : refused) {
    ToolRun run = RunTool(KV_FENSIL, {Url(escaped), "-dir=ascii"}, env, tree_.Root());
    EXPECT_EQ(run.exit_code, 1) << escaped;
    EXPECT_NE(run.err.find("Open file: " + Url(escaped) + ": the name holds " + cause), std::string::npos) << run.err;
    EXPECT_EQ(run.err.find('\x1B'), std::string::npos) << run.err;
  }
  // Each output holds the text of its own URL, and nothing else was written.
  std::set<std::string> texts;
  int outputs = 0;
  for (const auto& entry : fs::directory_iterator(tree_.Root())) {
    const std::string name = entry.path().filename().string();
    if (name == "cache" || name.ends_with(".xtr")) continue;
    ASSERT_TRUE(name.ends_with(".pri")) << name;
    ++outputs;
    texts.insert(tree_.Read(name));
  }
  EXPECT_EQ(outputs, 2);
  for (const auto& [escaped, local] : compiled) EXPECT_TRUE(texts.contains("text of " + escaped + "\r\n")) << escaped;
}

// A copy that can never be revalidated (no Last-Modified, or one in the
// second of the answer) is not kept: runs on such a document do not fill
// the page cache.
TEST_F(FensilHostilePeer, CopiesWithoutAValidatorAreNotKept) {
  ASSERT_GT(port_, 0);
  for (const char* name : {"undated.r6", "fresh.r6"}) {
    SCOPED_TRACE(name);
    for (int run = 0; run < 20; ++run) {
      ToolRun done = Run({Url(name), "-dir=ascii"});
      ASSERT_EQ(done.exit_code, 0) << done.err;
    }
    EXPECT_LE(CachedCopies(Cache()).size(), 1u);
  }
}

TEST_F(FensilHostilePeer, ADownloadCutBySignalNeverPassesForTheDocument) {
  ASSERT_GT(port_, 0);
  // What the whole document compiles to.
  ToolRun local = RunTool(KV_FENSIL, {"big.r6", "-dir=ascii"}, {"PATH=/usr/bin:/bin", "HOME=" + document_->Root()},
                          document_->Root());
  ASSERT_EQ(local.exit_code, 0) << local.err;
  const std::string whole = document_->Read("big.pri");
  ASSERT_GT(whole.size(), 1000000u);

  std::mt19937 random(std::random_device{}());
  std::uniform_int_distribution<int> moment(0, 200);
  for (int round = 0; round < 20; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    fs::remove_all(Cache());
    fs::remove(tree_.Path("big.pri"));
    // The starts the last round's second run announced.
    while (!peer_->Line(100).empty()) {
    }
    pid_t pid = proctest::StartQuiet({KV_FENSIL, Url("big.r6"), "-dir=ascii"}, Environment(false), tree_.Root());
    ASSERT_GT(pid, 0);
    // The download has begun, so the program is past its start.
    EXPECT_EQ(peer_->Line(20000), "big");
    std::this_thread::sleep_for(std::chrono::milliseconds(moment(random)));
    ::kill(pid, round % 2 == 0 ? SIGINT : SIGTERM);
    int code = proctest::WaitExit(pid);
    // A signal that comes once the run is over (while the process exits)
    // ends it the default way; the document is then already whole.
    const bool after_the_run = code == 128 + (round % 2 == 0 ? SIGINT : SIGTERM) && tree_.Read("big.pri") == whole;
    EXPECT_TRUE(code == 0 || code == 1 || after_the_run) << "ended by signal " << code - 128;
    bool lock_left = false;
    DiskUse(tree_.Root(), lock_left);
    EXPECT_FALSE(lock_left);

    ToolRun again = Run({Url("big.r6"), "-dir=ascii"}, false);
    ASSERT_EQ(again.exit_code, 0) << again.err;
    EXPECT_TRUE(tree_.Read("big.pri") == whole) << "a cut copy was compiled";
  }
}

// A level file is held to the bounds of a file written by hand: 2 GiB of
// one line from a server, sent with its length or in chunks, stops at the
// bound within seconds and without taking the memory, and the run fails
// with the URL and the bound before anything is compiled.
TEST_F(FensilHostilePeer, AHugeLevelFileStopsAtItsBoundWithinSeconds) {
  ASSERT_GT(port_, 0);
  tree_.Write("FROM/a.txt", "from\n");
  for (const char* folder : {"/huge/", "/hugechunked/"}) {
    SCOPED_TRACE(folder);
    const std::string level = "http://127.0.0.1:" + std::to_string(port_) + folder;
    std::vector<std::string> env = Environment(false);
    env.push_back("ORVA_PROJ=" + level);
    auto start = std::chrono::steady_clock::now();
    ToolRun run = RunTool(KV_FENSIL, {tree_.Path("FROM/a.txt")}, env, tree_.Root());
    auto seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    EXPECT_EQ(run.exit_code, 1) << run.err;
    EXPECT_LT(seconds, 10.0);
    EXPECT_NE(run.err.find("Read file: " + level +
                           "pcmount.cfg: the body is larger than 16777216 bytes (the bound of a settings file)"),
              std::string::npos)
        << run.err;
    EXPECT_FALSE(fs::exists(tree_.Path("a.pri")));
    bool lock_left = false;
    EXPECT_LT(DiskUse(Cache(), lock_left), 17u << 20);
  }
  // Every program this test ran, the largest of them.
  struct rusage usage {};
  ASSERT_EQ(::getrusage(RUSAGE_CHILDREN, &usage), 0);
  EXPECT_LT(usage.ru_maxrss, 200L * 1024) << "kilobytes";
}

// A mount level on a server that fails is not read as empty: fensil names
// the URL and the cause and compiles nothing, where the unmapped file would
// otherwise be compiled in silence. A level the server does not have is
// absent, and one it gives maps the name.
TEST(FensilMountLevel, ALevelOnAFailingServerFailsTheRunBeforeAnythingIsCompiled) {
  TempTree tree;
  tree.Write("FROM/a.txt", "from\n");
  tree.Write("TO/a.txt", "to\n");
  const std::string mounts = tree.Path("FROM") + " " + tree.Path("TO") + "\n";
  struct Case {
    std::string get;
    std::string cause;     // "" when the run compiles
    std::string compiled;  // the line the output holds
  };
  const Case cases[] = {
      {webtest::Answer("500 Internal Server Error", ""), "the server answered 500", ""},
      {webtest::Answer("503 Service Unavailable", ""), "the server answered 503", ""},
      {webtest::Answer("401 Unauthorized", "", "WWW-Authenticate: Basic realm=\"p\"\r\n"),
       "the server asks for credentials (401) and none were given", ""},
      {webtest::Answer("401 Unauthorized", "", "WWW-Authenticate: Digest realm=\"p\", nonce=\"n\"\r\n"),
       "the server asks for Digest authentication, which is not supported", ""},
      {webtest::Answer("404 Not Found", ""), "", "from"},
      {webtest::Answer("200 OK", mounts), "", "to"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.get);
    webtest::MethodPeer peer({{"GET", c.get}});
    std::filesystem::remove(tree.Path("a.pri"));
    ToolRun run = RunTool(KV_FENSIL, {tree.Path("FROM/a.txt")},
                          {"PATH=/usr/bin:/bin", "HOME=" + tree.Root(), "ORVA_CACHE=" + tree.Path("cache"),
                           "ORVA_PROJ=" + peer.Url("/proj/")},
                          tree.Root());
    if (!c.cause.empty()) {
      EXPECT_EQ(run.exit_code, 1);
      EXPECT_NE(run.err.find("Read file: " + peer.Url("/proj/pcmount.cfg") + ": " + c.cause), std::string::npos)
          << run.err;
      EXPECT_FALSE(fs::exists(tree.Path("a.pri")));
      continue;
    }
    EXPECT_EQ(run.exit_code, 0) << run.err;
    EXPECT_NE(tree.Read("a.pri").find(c.compiled), std::string::npos) << tree.Read("a.pri");
  }
}

// A folder is no document on a server that serves its HTML index either:
// a name the server sends on to a folder ("…/up" to "…/up/"), one the
// server's answer calls a collection, and a name in a folder's form fail
// the run, exit 1, with no output; a FORMAT sent on to a folder or named in
// a folder's form fails it as well.
TEST(FensilFolderUrl, AFoldersIndexIsNeverCompiledOrReadAsSettings) {
  const std::string index = "<html><body><a href=\"a.txt\">a.txt</a></body></html>\n";
  const std::string html = webtest::Answer("200 OK", index, "Content-Type: text/html\r\n");
  const std::string collection = webtest::Answer(
      "207 Multi-Status",
      "<?xml version=\"1.0\"?><D:multistatus xmlns:D=\"DAV:\"><D:response><D:href>/dav/up</D:href><D:propstat>"
      "<D:prop><D:resourcetype><D:collection/></D:resourcetype></D:prop><D:status>HTTP/1.1 200 OK</D:status>"
      "</D:propstat></D:response></D:multistatus>",
      "Content-Type: text/xml\r\n");
  struct Case {
    std::map<std::string, std::string> answers;
    std::string name;
    std::string message;
    bool as_format;  // the FORMAT's address is not asked for: only its form or a redirect tell
  };
  const Case cases[] = {
      {{{"GET", webtest::Answer("301 Moved Permanently", "", "Location: http://127.0.0.1:@PORT/dav/up/\r\n")}},
       "/dav/up",
       "GET @URL/dav/up: redirected (301) to the folder \"@URL/dav/up/\", not a document", true},
      {{{"GET", html}, {"PROPFIND 0", collection}}, "/dav/up", "Open file: @URL/dav/up: the name is a folder, not a document",
       false},
      {{{"GET", html}}, "/dav/up/", "Open file: @URL/dav/up/: the name is a folder, not a document", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name + " " + c.message);
    webtest::MethodPeer peer(c.answers);
    auto expand = [&peer](std::string text) {
      for (size_t at = text.find("@URL"); at != std::string::npos; at = text.find("@URL"))
        text.replace(at, 4, peer.Url(""));
      return text;
    };
    TempTree tree;
    tree.Write("x.txt", "text\n");
    const std::vector<std::string> env = {"PATH=/usr/bin:/bin", "HOME=" + tree.Root(), "ORVA_CACHE=" + tree.Dir("cache")};
    ToolRun run = RunTool(KV_FENSIL, {peer.Url(c.name)}, env, tree.Root());
    EXPECT_EQ(run.exit_code, 1);
    EXPECT_NE(run.err.find(expand(c.message)), std::string::npos) << run.err;
    if (c.as_format) {
      ToolRun format = RunTool(KV_FENSIL, {"x.txt", "-format=" + peer.Url(c.name)}, env, tree.Root());
      EXPECT_EQ(format.exit_code, 1);
      EXPECT_NE(format.err.find("Read file: " + peer.Url(c.name) + ": "), std::string::npos) << format.err;
    }
    for (const char* output : {".pri", "up.pri", "x.pri"}) EXPECT_FALSE(fs::exists(tree.Path(output))) << output;
  }
}

// A local level file past the bounds of a file written by hand (a line of
// 200 MB, 17 MiB of short lines) is refused with its name and the bound,
// and the run fails before anything is compiled; one within them maps.
TEST(FensilMountLevel, ALocalLevelPastItsBoundsFailsTheRunNamingTheBound) {
  TempTree tree;
  tree.Write("FROM/a.txt", "from\n");
  tree.Write("TO/a.txt", "to\n");
  const std::string mounts = tree.Path("FROM") + " " + tree.Path("TO") + "\n";
  struct Case {
    std::string name;
    std::function<void(const std::string&)> make;
    std::string cause;  // "" when the run compiles
  };
  const Case cases[] = {
      {"one line of 200 MB",
       [](const std::string& path) {
         tooltest::WriteFile(path, "");
         fs::resize_file(path, 200u << 20);
       },
       "a line longer than 65536 bytes (the bound of a line of a settings file)"},
      {"17 MiB of lines",
       [](const std::string& path) {
         std::string lines;
         for (int i = 0; i < (17 << 10); ++i) lines += "# " + std::string(1021, 'c') + "\n";
         tooltest::WriteFile(path, lines);
       },
       "larger than 16777216 bytes (the bound of a settings file)"},
      {"the mounts", [&](const std::string& path) { tooltest::WriteFile(path, mounts); }, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove(tree.Path("a.pri"));
    tree.Dir("proj");
    c.make(tree.Path("proj/pcmount.cfg"));
    auto start = std::chrono::steady_clock::now();
    ToolRun run = RunTool(KV_FENSIL, {tree.Path("FROM/a.txt")},
                          {"PATH=/usr/bin:/bin", "HOME=" + tree.Root(), "ORVA_PROJ=" + tree.Path("proj") + "/"},
                          tree.Root());
    EXPECT_LT(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(), 10.0);
    if (!c.cause.empty()) {
      EXPECT_EQ(run.exit_code, 1);
      EXPECT_NE(run.err.find("Read file: " + tree.Path("proj/pcmount.cfg") + ": " + c.cause), std::string::npos)
          << run.err;
      EXPECT_FALSE(fs::exists(tree.Path("a.pri")));
      continue;
    }
    EXPECT_EQ(run.exit_code, 0) << run.err;
    EXPECT_NE(tree.Read("a.pri").find("to"), std::string::npos) << tree.Read("a.pri");
  }
}

// A local level file that is there but cannot be read is named with its
// cause. One of another kind than a file (a FIFO, a directory), at the
// personal level or the project's, is no table anyone wrote: the run fails
// before anything is compiled. One its reader may not read leaves the run
// going as without the level, but never in silence.
TEST(FensilMountLevel, ALocalLevelThatCannotBeReadIsNamedWithItsCause) {
  TempTree tree;
  tree.Write("FROM/a.txt", "from\n");
  tree.Write("TO/a.txt", "to\n");
  tree.Dir("proj");
  // The unprivileged reader goes through every folder and writes its output.
  for (const std::string& folder : {tree.Root(), tree.Path("proj"), tree.Path("FROM"), tree.Path("TO")})
    fs::permissions(folder, fs::perms::all);
  const std::vector<std::string> env = {"PATH=/usr/bin:/bin", "HOME=" + tree.Root(),
                                        "ORVA_PROJ=" + tree.Path("proj") + "/"};
  struct Case {
    std::string name;
    std::function<void(const std::string&)> make;
    bool as_nobody;
    std::string cause;
    bool fails;
  } cases[] = {
      {"a FIFO", [&](const std::string& level) { ASSERT_EQ(::mkfifo(level.c_str(), 0644), 0); }, false,
       "not a regular file", true},
      {"a directory", [&](const std::string& level) { ASSERT_EQ(::mkdir(level.c_str(), 0755), 0); }, false,
       "not a regular file", true},
      {"a file its reader may not read",
       [&](const std::string& level) {
         tooltest::WriteFile(level, tree.Path("FROM") + " " + tree.Path("TO") + "\n");
         fs::permissions(level, fs::perms::none);
       },
       true, "Permission denied", false},
  };
  for (const std::string& level : {tree.Path("mount.cfg"), tree.Path("proj/pcmount.cfg")}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(c.name + " at " + level);
      fs::remove_all(level);
      fs::remove(tree.Path("a.pri"));
      c.make(level);
      std::vector<std::string> args = {KV_FENSIL, tree.Path("FROM/a.txt")};
      if (c.as_nobody) args.insert(args.begin(), {"--reuid=65534", "--regid=65534", "--clear-groups"});
      ToolRun run = RunTool(c.as_nobody ? "/usr/bin/setpriv" : KV_FENSIL,
                            std::vector<std::string>(args.begin() + (c.as_nobody ? 0 : 1), args.end()), env,
                            tree.Root());
      const std::string message = "Open file: " + level + ": " + c.cause;
      const std::size_t at = run.err.find(message);
      EXPECT_NE(at, std::string::npos) << run.err;
      EXPECT_EQ(run.err.find(message, at + 1), std::string::npos) << "said twice:\n" << run.err;
      EXPECT_EQ(run.exit_code, c.fails ? 1 : 0) << run.err;
      EXPECT_EQ(fs::exists(tree.Path("a.pri")), !c.fails);
    }
    fs::remove_all(level);
  }
}

// A FORMAT file named by URL is fetched once, within the bounds of a
// settings file: one the server does not have, one it fails to give and one
// past the bounds fail the run with the URL and the cause, before anything
// is compiled.
TEST(FensilFormatUrl, AFormatFileOnAFailingServerFailsTheRun) {
  TempTree tree;
  tree.Write("a.txt", "text\n");
  struct Case {
    std::string get;
    std::string cause;  // "" when the run compiles
    std::string setup = "";  // Python that sets an answer too long for a command line
  };
  const Case cases[] = {
      {webtest::Answer("500 Internal Server Error", ""), "the server answered 500"},
      {webtest::Answer("200 OK", "x", "Content-Encoding: gzip\r\n"),
       "the answer is coded (Content-Encoding: gzip), which the request did not offer to take"},
      {webtest::Answer("404 Not Found", ""), "the server answered 404"},
      {"", "a line longer than 65536 bytes (the bound of a line of a settings file)",
       "answers['GET'] = b'HTTP/1.1 200 OK\\r\\nContent-Length: 70001\\r\\n\\r\\n' + b'x' * 70000 + b'\\n'\n"},
      {webtest::Answer("200 OK", "BEGINCOMMENT=\"#\"\n"), ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.get + c.setup);
    webtest::MethodPeer peer({{"GET", c.get}}, {}, c.setup);
    fs::remove(tree.Path("a.pri"));
    ToolRun run = RunTool(KV_FENSIL, {tree.Path("a.txt"), "-format=" + peer.Url("/f/format.cfg")},
                          {"PATH=/usr/bin:/bin", "HOME=" + tree.Root(), "ORVA_CACHE=" + tree.Path("cache")},
                          tree.Root());
    std::vector<std::string> requests;
    for (std::string line; !(line = peer.Request(requests.empty() ? 5000 : 300)).empty();) requests.push_back(line);
    EXPECT_EQ(requests, std::vector<std::string>{"GET /f/format.cfg | "});
    if (!c.cause.empty()) {
      EXPECT_EQ(run.exit_code, 1);
      EXPECT_NE(run.err.find("Read file: " + peer.Url("/f/format.cfg") + ": " + c.cause), std::string::npos)
          << run.err;
      EXPECT_FALSE(fs::exists(tree.Path("a.pri")));
      continue;
    }
    EXPECT_EQ(run.exit_code, 0) << run.err;
    EXPECT_TRUE(fs::exists(tree.Path("a.pri")));
  }
}

// Whether a process of the machine runs with `word` among its arguments.
bool ProcessRunsWith(const std::string& word) {
  for (const fs::directory_entry& entry : fs::directory_iterator("/proc")) {
    std::ifstream in(entry.path() / "cmdline", std::ios::binary);
    const std::string words((std::istreambuf_iterator<char>(in)), {});
    if (words.find(word) != std::string::npos) return true;
  }
  return false;
}

// TERM and INT sent to vinta reach the fensil it started, which ends
// through its failure path, and vinta waits for it: once vinta has ended,
// no fensil of its is left fetching the document or writing its output.
TEST(VintaSignal, TermAndIntEndItsFensilBeforeItEnds) {
  for (const int signal : {SIGTERM, SIGINT}) {
    SCOPED_TRACE(signal);
    TempTree tree;
    // The peer never answers: fensil waits until it is ended.
    webtest::MethodPeer peer({{"GET", ""}}, {"GET", "PROPFIND"});
    const std::string url = peer.Url("/d/slow-" + std::to_string(::getpid()) + "-" + std::to_string(signal) + ".txt");
    const pid_t pid = proctest::StartQuiet(
        {KV_VINTA, url}, {"PATH=/usr/bin:/bin", "HOME=" + tree.Root(), "ORVA_CACHE=" + tree.Path("cache")},
        tree.Root());
    ASSERT_GT(pid, 0);
    EXPECT_NE(peer.Request(20000), "") << "fensil never asked for the document";
    const auto start = std::chrono::steady_clock::now();
    ASSERT_EQ(::kill(pid, signal), 0);
    EXPECT_EQ(proctest::WaitExit(pid), 1);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
    EXPECT_FALSE(ProcessRunsWith(url)) << "fensil runs on after vinta ended";
    EXPECT_FALSE(fs::exists(tree.Path("slow-" + std::to_string(::getpid()) + "-" + std::to_string(signal) + ".pri")));
  }
}

}  // namespace
