// The mount tool on level files kept on a WebDAV server (Apache mod_dav):
// listed, added to and deleted from like local ones, each edit under a lock
// taken on the server and given back.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <latch>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "base/sys/tests/tool_run.h"
#include "web/tests/apache/apache_server.h"
#include "web/tests/method_peer.h"
#include "web/tests/servers/dav_servers.h"
#include "web/http_settings.h"
#include "web/web_session.h"

extern char** environ;

namespace {

using tooltest::RunTool;
using tooltest::TempTree;
using tooltest::ToolRun;

const std::string kRule(52, '-');
// The listing on standard output; the banner goes to standard error.
const std::string kListed = kRule + "\nLevel\t\t\tMounted\t\tMounted over\n" + kRule + "\n";

// The LOCK, PUT and UNLOCK lines of the server's log for the path, once
// there are `count` of them (waits at most 5 s).
std::string Locking(const webtest::ApacheServer& server, const std::string& path, size_t count) {
  std::string lines;
  for (int wait = 0; wait < 100; ++wait) {
    std::istringstream in(server.MethodLog());
    lines.clear();
    size_t found = 0;
    for (std::string line; std::getline(in, line);) {
      std::string method = line.substr(0, line.find(' '));
      if ((method == "LOCK" || method == "PUT" || method == "UNLOCK") && line.find(" " + path + " ") != std::string::npos) {
        lines += method + line.substr(line.rfind(' ')) + "\n";
        ++found;
      }
    }
    if (found >= count) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return lines;
}

TEST(PorwickWeb, ALevelFileOnAWebServerIsListedAddedToAndDeletedFromUnderALock) {
  webtest::ApacheServer server(webtest::kDavArea);
  ASSERT_TRUE(server.ok()) << server.ErrorLog();
  std::filesystem::create_directories(server.root() / "htdocs/dav/proj");
  std::filesystem::create_directories(server.root() / "htdocs/dav/comp");
  doctest::WriteBytes((server.root() / "htdocs/dav/proj/pcmount.cfg").string(), "p: /srv/p\n");
  webtest::HandToNobody(server.root() / "htdocs/dav");
  TempTree tree;
  tree.Dir("home");
  tree.Dir("tmp");
  auto run = [&](const std::vector<std::string>& args) {
    return RunTool(KV_PORWICK, args,
                   {"PATH=/usr/bin:/bin", "HOME=" + tree.Path("home"), "ORVA_PROJ=" + server.Url("/dav/proj/"),
                    "ORVA_COMPANY=" + server.Url("/dav/comp/"), "TMPDIR=" + tree.Path("tmp")},
                   tree.Root());
  };
  auto served = [&](const std::string& path) { return doctest::ReadBytes((server.root() / ("htdocs" + path)).string()); };

  ToolRun listed = run({"-level=proj"});
  EXPECT_EQ(listed.exit_code, 0) << listed.err;
  // The listing ends standard error; standard output stays empty.
  EXPECT_TRUE(listed.err.ends_with(kListed + "PROJECT (ORVA_PROJ:pcmount.cfg):\n\t\t\tp:\t\t/srv/p\n")) << listed.err;
  EXPECT_EQ(listed.out, "");

  ToolRun added = run({"-add", "q:", "/srv/q", "-level=proj"});
  EXPECT_EQ(added.exit_code, 0) << added.err;
  EXPECT_EQ(served("/dav/proj/pcmount.cfg"), "p: /srv/p\nq: /srv/q\n");
  ToolRun deleted = run({"-delete", "p:", "-level=proj"});
  EXPECT_EQ(deleted.exit_code, 0) << deleted.err;
  EXPECT_EQ(served("/dav/proj/pcmount.cfg"), "q: /srv/q\n");
  // Each edit: the lock taken, renewed for the store, the file stored, the
  // lock given back.
  const std::string edit = "LOCK 200\nLOCK 200\nPUT 204\nUNLOCK 204\n";
  EXPECT_EQ(Locking(server, "/dav/proj/pcmount.cfg", 8), edit + edit);

  // A level file not yet on the server is made, empty, under the lock, and
  // then stored like any other.
  ToolRun made = run({"-add", "c:", "/srv/c", "-level=comp"});
  EXPECT_EQ(made.exit_code, 0) << made.err;
  EXPECT_EQ(served("/dav/comp/pcmount.cfg"), "c: /srv/c\n");
  EXPECT_EQ(Locking(server, "/dav/comp/pcmount.cfg", 5), "LOCK 200\nPUT 201\nLOCK 200\nPUT 204\nUNLOCK 204\n");
  EXPECT_TRUE(run({"-level=comp"}).err.ends_with(kListed + "COMPANY (ORVA_COMPANY:pcmount.cfg):\n\t\t\tc:\t\t/srv/c\n"));
  // The fetched copies went with the runs.
  EXPECT_TRUE(std::filesystem::is_empty(tree.Path("tmp")));
}

// Level files saved as "UTF-8 with BOM" on each server: the first entry of
// each maps the names fensil compiles and is listed and deleted by porwick
// without the mark, which the stored file keeps through every edit.
TEST(PorwickWeb, AByteOrderMarkedLevelOnEachServerAppliesItsFirstEntry) {
  const std::string mark = "\xEF\xBB\xBF";
  for (const webtest::DavKind kind : {webtest::DavKind::kApache, webtest::DavKind::kNginx, webtest::DavKind::kLighttpd}) {
    SCOPED_TRACE(webtest::DavKindName(kind));
    webtest::DavServer dav(kind);
    ASSERT_TRUE(dav.ok()) << dav.ErrorLog();
    TempTree tree;
    tree.Dir("home");
    const std::string project = tree.Path("data/p.txt") + " " + tree.Path("real/p.txt");
    const std::string company = tree.Path("data/c.txt") + " " + tree.Path("real/c.txt");
    for (const char* name : {"p", "c"}) {
      tree.Write("data/" + std::string(name) + ".txt", "STALE\n");
      tree.Write("real/" + std::string(name) + ".txt", "real " + std::string(name) + "\n");
    }
    std::filesystem::create_directories(dav.Served("/dav/proj"));
    std::filesystem::create_directories(dav.Served("/dav/comp"));
    doctest::WriteBytes(dav.Served("/dav/proj/pcmount.cfg").string(), mark + project + "\n");
    doctest::WriteBytes(dav.Served("/dav/comp/pcmount.cfg").string(), mark + company + "\r\n");
    webtest::HandToNobody(dav.Served("/dav"));
    const std::vector<std::string> env = {"PATH=/usr/bin:/bin", "HOME=" + tree.Path("home"),
                                          "ORVA_CACHE=" + tree.Dir("cache"), "ORVA_PROJ=" + dav.Url("/dav/proj/"),
                                          "ORVA_COMPANY=" + dav.Url("/dav/comp/")};
    for (const char* name : {"p", "c"}) {
      const std::string output = tree.Path(std::string(name) + ".pri");
      ToolRun run = RunTool(KV_FENSIL, {tree.Path("data/" + std::string(name) + ".txt"), "-dir=ascii",
                                        "-output=" + output}, env, tree.Root());
      EXPECT_EQ(run.exit_code, 0) << run.err;
      EXPECT_EQ(run.err, "Fensil R7A - document compiler\n" + output + "\n");
      EXPECT_EQ(tree.Read(std::string(name) + ".pri"), "real " + std::string(name) + "\r\n");
    }
    auto listed = [](const std::string& entry) {
      return "\t\t\t" + entry.substr(0, entry.find(' ')) + "\t" + entry.substr(entry.find(' ') + 1) + "\n";
    };
    ToolRun list = RunTool(KV_PORWICK, {}, env, tree.Root());
    EXPECT_EQ(list.exit_code, 0) << list.err;
    EXPECT_TRUE(list.err.ends_with(kListed + "PERSONAL (HOME:/mount.cfg):\nPROJECT (ORVA_PROJ:pcmount.cfg):\n" +
                                   listed(project) + "COMPANY (ORVA_COMPANY:pcmount.cfg):\n" + listed(company)))
        << list.err;

    ToolRun added = RunTool(KV_PORWICK, {"-level=proj", "-add", "q:", "/srv/q"}, env, tree.Root());
    EXPECT_EQ(added.exit_code, 0) << added.err;
    EXPECT_EQ(doctest::ReadBytes(dav.Served("/dav/proj/pcmount.cfg").string()), mark + project + "\nq: /srv/q\n");
    ToolRun deleted = RunTool(KV_PORWICK, {"-level=proj", "-delete", tree.Path("data/p.txt")}, env, tree.Root());
    EXPECT_EQ(deleted.exit_code, 0) << deleted.err;
    EXPECT_EQ(doctest::ReadBytes(dav.Served("/dav/proj/pcmount.cfg").string()), mark + "q: /srv/q\n");
    deleted = RunTool(KV_PORWICK, {"-level=comp", "-delete", tree.Path("data/c.txt")}, env, tree.Root());
    EXPECT_EQ(deleted.exit_code, 0) << deleted.err;
    EXPECT_EQ(doctest::ReadBytes(dav.Served("/dav/comp/pcmount.cfg").string()), mark);
  }
}

// A level on each server is read as a local one is: a UTF-16 level is
// listed by porwick and maps the names fensil compiles, and a change of it
// is refused, naming UTF-16, the stored file byte for byte as it was; a
// level holding a control byte no text holds is refused, naming the URL and
// the line, and one holding a GS byte is listed with its line named.
TEST(PorwickWeb, ALevelOnEachServerIsReadAsALocalOneIsUtf16AndControlBytesToo) {
  for (const webtest::DavKind kind : {webtest::DavKind::kApache, webtest::DavKind::kNginx, webtest::DavKind::kLighttpd}) {
    SCOPED_TRACE(webtest::DavKindName(kind));
    webtest::DavServer dav(kind);
    ASSERT_TRUE(dav.ok()) << dav.ErrorLog();
    TempTree tree;
    tree.Dir("home");
    tree.Write("data/p.txt", "STALE\n");
    tree.Write("real/p.txt", "real p\n");
    const std::string entry = tree.Path("data/p.txt") + " " + tree.Path("real/p.txt") + "\r\n";
    std::string utf16 = "\xFF\xFE";
    for (const char c : entry) utf16 += std::string{c, '\0'};
    std::filesystem::create_directories(dav.Served("/dav/proj"));
    std::filesystem::create_directories(dav.Served("/dav/comp"));
    doctest::WriteBytes(dav.Served("/dav/proj/pcmount.cfg").string(), utf16);
    const std::string binary = "c: /srv/c\n\x01x: /y\n";
    doctest::WriteBytes(dav.Served("/dav/comp/pcmount.cfg").string(), binary);
    // A file of its own: a server may answer a file written again from
    // what it knew of the old one.
    std::filesystem::create_directories(dav.Served("/dav/gs"));
    doctest::WriteBytes(dav.Served("/dav/gs/pcmount.cfg").string(), "c: /srv/c\r\na\x1D" "b: /x\r\n");
    webtest::HandToNobody(dav.Served("/dav"));
    const std::vector<std::string> env = {"PATH=/usr/bin:/bin", "HOME=" + tree.Path("home"),
                                          "ORVA_CACHE=" + tree.Dir("cache"), "ORVA_PROJ=" + dav.Url("/dav/proj/"),
                                          "ORVA_COMPANY=" + dav.Url("/dav/comp/")};
    ToolRun list = RunTool(KV_PORWICK, {"-level=proj"}, env, tree.Root());
    EXPECT_EQ(list.exit_code, 0) << list.err;
    EXPECT_TRUE(list.err.ends_with(kListed + "PROJECT (ORVA_PROJ:pcmount.cfg):\n\t\t\t" + tree.Path("data/p.txt") +
                                   "\t" + tree.Path("real/p.txt") + "\n"))
        << list.err;
    const std::string output = tree.Path("p.pri");
    ToolRun compiled = RunTool(KV_FENSIL, {tree.Path("data/p.txt"), "-dir=ascii", "-output=" + output}, env,
                               tree.Root());
    EXPECT_EQ(compiled.exit_code, 0) << compiled.err;
    EXPECT_EQ(compiled.err, "Fensil R7A - document compiler\n" + output + "\n");
    EXPECT_EQ(tree.Read("p.pri"), "real p\r\n");
    for (const std::vector<std::string>& change : {std::vector<std::string>{"-add", "q:", "/srv/q"},
                                                   std::vector<std::string>{"-delete", tree.Path("data/p.txt")}}) {
      std::vector<std::string> args = {"-level=proj"};
      args.insert(args.end(), change.begin(), change.end());
      ToolRun refused = RunTool(KV_PORWICK, args, env, tree.Root());
      EXPECT_EQ(refused.exit_code, 1);
      EXPECT_NE(refused.err.find("Change mount file: " + dav.Url("/dav/proj/pcmount.cfg") +
                                 ": the file is UTF-16 text, which porwick lists but does not change\n"),
                std::string::npos)
          << refused.err;
      EXPECT_EQ(doctest::ReadBytes(dav.Served("/dav/proj/pcmount.cfg").string()), utf16);
    }

    const std::string company = "ORVA_COMPANY:pcmount.cfg";
    for (const std::vector<std::string>& args : {std::vector<std::string>{"-level=comp"},
                                                 std::vector<std::string>{"-level=comp", "-add", "d:", "/srv/d"}}) {
      ToolRun run = RunTool(KV_PORWICK, args, env, tree.Root());
      EXPECT_EQ(run.exit_code, 1);
      EXPECT_EQ(run.err, "Porwick R6F4 - mount tool\nRead mount file: " + dav.Url("/dav/comp/pcmount.cfg") +
                             ": not a text file (control byte \\x01 in line 2)\n");
      EXPECT_EQ(doctest::ReadBytes(dav.Served("/dav/comp/pcmount.cfg").string()), binary);
    }
    std::vector<std::string> gs = env;
    gs.back() = "ORVA_COMPANY=" + dav.Url("/dav/gs/");
    ToolRun separated = RunTool(KV_PORWICK, {"-level=comp"}, gs, tree.Root());
    EXPECT_EQ(separated.exit_code, 0);
    EXPECT_EQ(separated.err, "Porwick R6F4 - mount tool\nRead mount file: " + dav.Url("/dav/gs/pcmount.cfg") +
                                 ": line 2 holds control byte \\x1D\n" + kListed + "COMPANY (" + company +
                                 "):\n\t\t\tc:\t\t/srv/c\n\t\t\ta\\x1Db:\t\t/x\n");
  }
}

// A level on a server is fetched once a run: for the tables and their
// listing alike. An edit reads it again under its lock, which no earlier
// read can stand for.
TEST(PorwickWeb, ALevelIsFetchedOnceForTheTablesAndOnceUnderTheLock) {
  webtest::ApacheServer server(webtest::kDavArea);
  ASSERT_TRUE(server.ok()) << server.ErrorLog();
  std::filesystem::create_directories(server.root() / "htdocs/dav/proj");
  doctest::WriteBytes((server.root() / "htdocs/dav/proj/pcmount.cfg").string(), "p: /srv/p\n");
  webtest::HandToNobody(server.root() / "htdocs/dav");
  TempTree tree;
  tree.Dir("home");
  auto run = [&](const std::vector<std::string>& args) {
    return RunTool(KV_PORWICK, args,
                   {"PATH=/usr/bin:/bin", "HOME=" + tree.Path("home"), "ORVA_PROJ=" + server.Url("/dav/proj/")},
                   tree.Root());
  };
  // The methods asked of the level file, once there are `count` of them.
  auto methods = [&](size_t count) {
    std::string asked;
    for (int wait = 0; wait < 100; ++wait) {
      std::istringstream in(server.MethodLog());
      asked.clear();
      size_t found = 0;
      for (std::string line; std::getline(in, line);) {
        if (line.find(" /dav/proj/pcmount.cfg ") == std::string::npos) continue;
        asked += line.substr(0, line.find(' ')) + "\n";
        ++found;
      }
      if (found >= count) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return asked;
  };
  ToolRun listed = run({"-level=proj"});
  EXPECT_EQ(listed.exit_code, 0) << listed.err;
  EXPECT_TRUE(listed.err.ends_with(kListed + "PROJECT (ORVA_PROJ:pcmount.cfg):\n\t\t\tp:\t\t/srv/p\n")) << listed.err;
  EXPECT_EQ(methods(1), "GET\n");
  ToolRun added = run({"-add", "q:", "/srv/q", "-level=proj"});
  EXPECT_EQ(added.exit_code, 0) << added.err;
  // The tables, the lock, the read under it, the lock renewed, the store,
  // the unlock.
  const std::string all = methods(8);
  const std::string edit = all.substr(std::string("GET\n").size());
  size_t gets = 0;
  for (size_t at = edit.find("GET\n"); at != std::string::npos; at = edit.find("GET\n", at + 1)) ++gets;
  EXPECT_EQ(gets, 2u) << edit;
  EXPECT_LT(edit.find("LOCK\n"), edit.rfind("GET\n")) << "the second GET comes under the lock: " << edit;
}

// A level on a server that is down, fails or wants a password nobody gives
// is no empty level: the run fails naming the URL and the cause and lists
// nothing. Only a server that says it has no such file makes it empty.
// A level URL typed in Cyrillic goes to the server as UTF-8 escapes: the
// entry lands in the folder's own level file and nowhere else.
TEST(PorwickWeb, ALevelUrlOutsideAsciiNamesItsOwnFolder) {
  webtest::ApacheServer server(webtest::kDavArea);
  ASSERT_TRUE(server.ok()) << server.ErrorLog();
  const std::filesystem::path dav = server.root() / "htdocs/dav";
  std::filesystem::create_directories(dav / "\xD0\xBF\xD1\x80\xD0\xBE\xD0\xB5\xD0\xBA\xD1\x82");  // проект
  webtest::HandToNobody(dav);
  auto files = [&dav]() {
    std::vector<std::string> found;
    // Apache keeps its own property files in ".DAV" folders.
    for (const auto& entry : std::filesystem::recursive_directory_iterator(dav))
      if (entry.path().string().find("/.DAV") == std::string::npos)
        found.push_back(std::filesystem::relative(entry.path(), dav).string());
    std::sort(found.begin(), found.end());
    return found;
  };
  const std::vector<std::string> before = files();
  TempTree tree;
  tree.Dir("home");
  ToolRun added = RunTool(KV_PORWICK, {"-level=project", "-add", "/pa", "/pb"},
                          {"PATH=/usr/bin:/bin", "HOME=" + tree.Path("home"), "LANG=C.UTF-8",
                           "ORVA_PROJ=" + server.Url("/dav/\xD0\xBF\xD1\x80\xD0\xBE\xD0\xB5\xD0\xBA\xD1\x82/")},
                          tree.Root());
  EXPECT_EQ(added.exit_code, 0) << added.err;
  std::vector<std::string> expected = before;
  expected.push_back("\xD0\xBF\xD1\x80\xD0\xBE\xD0\xB5\xD0\xBA\xD1\x82/pcmount.cfg");
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(files(), expected);
  EXPECT_EQ(doctest::ReadBytes((dav / "\xD0\xBF\xD1\x80\xD0\xBE\xD0\xB5\xD0\xBA\xD1\x82/pcmount.cfg").string()),
            "/pa /pb\n");
}

// A '?' or '#' typed in a level URL is a character of the folder's name:
// the entry lands in that folder's level file, and the document the part
// before it names keeps every byte. A level URL a server may resolve to
// another folder (an escaped separator, a dot segment) is written to not
// at all: the run fails before any write, naming the cause.
TEST(PorwickWeb, ALevelUrlIsWrittenAsTypedAndNeverWhereAServerMayResolveIt) {
  webtest::ApacheServer server(webtest::kDavArea);
  ASSERT_TRUE(server.ok()) << server.ErrorLog();
  const std::filesystem::path dav = server.root() / "htdocs/dav";
  for (const char* folder : {"p?x", "h#y", "lv", "up"}) std::filesystem::create_directories(dav / folder);
  doctest::WriteBytes((dav / "p").string(), "the document p\n");
  doctest::WriteBytes((dav / "h").string(), "the document h\n");
  doctest::WriteBytes((dav / "up/pcmount.cfg").string(), "/up /kept\n");
  webtest::HandToNobody(dav);
  TempTree tree;
  tree.Dir("home");
  auto add = [&](const std::string& level) {
    return RunTool(KV_PORWICK, {"-level=project", "-add", "/qa", "/qb"},
                   {"PATH=/usr/bin:/bin", "HOME=" + tree.Path("home"), "ORVA_PROJ=" + server.Url(level)}, tree.Root());
  };
  auto served = [&](const std::string& path) { return doctest::ReadBytes((dav / path).string()); };
  for (const std::string folder : {"p?x", "h#y"}) {
    SCOPED_TRACE(folder);
    ToolRun added = add("/dav/" + folder + "/");
    EXPECT_EQ(added.exit_code, 0) << added.err;
    EXPECT_EQ(served(folder + "/pcmount.cfg"), "/qa /qb\n");
  }
  EXPECT_EQ(served("p"), "the document p\n");
  EXPECT_EQ(served("h"), "the document h\n");

  const struct {
    const char* level;
    const char* cause;
  } refused[] = {
      {"/dav/lv/..%2F..%2Fdav/up/", "an escaped separator (%2F)"},
      {"/dav/lv/%2E%2E/up/", "a dot segment (%2E%2E)"},
      {"/dav/lv/..%5Cup/", "an escaped separator (%5C)"},
  };
  for (const auto& r : refused) {
    SCOPED_TRACE(r.level);
    ToolRun added = add(r.level);
    EXPECT_EQ(added.exit_code, 1);
    const std::string url = server.Url(std::string(r.level) + "pcmount.cfg");
    EXPECT_NE(added.err.find("Lock mount file: " + url + ": Lock refused: the path holds " + r.cause +
                             ", which a server may take for another resource's path: " + url),
              std::string::npos)
        << added.err;
    EXPECT_EQ(added.err.find(kRule), std::string::npos) << "nothing listed after the failure: " << added.err;
  }
  EXPECT_EQ(served("up/pcmount.cfg"), "/up /kept\n");
  // No write request of the refused levels reached the server.
  std::istringstream log(server.MethodLog());
  for (std::string line; std::getline(log, line);) {
    if (line.find("/lv/") == std::string::npos && line.find("/up/") == std::string::npos) continue;
    EXPECT_TRUE(line.starts_with("GET ") || line.starts_with("PROPFIND ")) << line;
  }
}

// Raw dot segments of a level URL are resolved as a client resolves them
// before it sends the URL: ".../t2/./up/" and ".../t2/x/../up/" are the
// level ".../t2/up/", whose file each entry is added to under its lock.
TEST(PorwickWeb, ALevelUrlsRawDotSegmentsAreResolvedBeforeItsFileIsWritten) {
  webtest::ApacheServer server(webtest::kDavArea);
  ASSERT_TRUE(server.ok()) << server.ErrorLog();
  const std::filesystem::path dav = server.root() / "htdocs/dav";
  std::filesystem::create_directories(dav / "t2/up");
  doctest::WriteBytes((dav / "t2/up/pcmount.cfg").string(), "/up /kept\n");
  webtest::HandToNobody(dav);
  TempTree tree;
  tree.Dir("home");
  const std::pair<const char*, const char*> added[] = {{"/dav/t2/./up/", "/qa"}, {"/dav/t2/x/../up/", "/qc"}};
  for (const auto& [level, from] : added) {
    SCOPED_TRACE(level);
    ToolRun run = RunTool(KV_PORWICK, {"-level=project", "-add", from, "/qb"},
                          {"PATH=/usr/bin:/bin", "HOME=" + tree.Path("home"), "ORVA_PROJ=" + server.Url(level)},
                          tree.Root());
    EXPECT_EQ(run.exit_code, 0) << run.err;
  }
  EXPECT_EQ(doctest::ReadBytes((dav / "t2/up/pcmount.cfg").string()), "/up /kept\n/qa /qb\n/qc /qb\n");
  EXPECT_FALSE(std::filesystem::exists(dav / "t2/x"));
}

TEST(PorwickWeb, ALevelOnAFailingServerFailsTheRunAndOnlyAMissingOneIsEmpty) {
  TempTree tree;
  tree.Dir("home");
  auto run = [&](const std::string& project, const std::vector<std::string>& args) {
    return RunTool(KV_PORWICK, args, {"PATH=/usr/bin:/bin", "HOME=" + tree.Path("home"), "ORVA_PROJ=" + project},
                   tree.Root());
  };
  const std::string empty = kListed + "PROJECT (ORVA_PROJ:pcmount.cfg):\n";
  struct Case {
    std::string get;
    std::string cause;  // "" for an absent level
  };
  const Case cases[] = {
      {webtest::Answer("500 Internal Server Error", ""), "the server answered 500"},
      {webtest::Answer("503 Service Unavailable", ""), "the server answered 503"},
      {webtest::Answer("401 Unauthorized", "", "WWW-Authenticate: Basic realm=\"p\"\r\n"),
       "the server asks for credentials (401) and none were given"},
      {webtest::Answer("200 OK", "p: /srv/p\n", "Transfer-Encoding: chunked\r\n"),
       "bad chunk-size line \"p: /srv/p\""},
      {webtest::Answer("404 Not Found", ""), ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.get);
    webtest::MethodPeer peer({{"GET", c.get}});
    for (const std::vector<std::string>& args : {std::vector<std::string>{"-level=proj"},
                                                 std::vector<std::string>{"-add", "q:", "/srv/q", "-level=proj"}}) {
      ToolRun listed = run(peer.Url("/proj/"), args);
      if (c.cause.empty() && args.size() == 1) {
        EXPECT_EQ(listed.exit_code, 0) << listed.err;
        // The listing goes to standard error, nothing to standard output.
        EXPECT_NE(listed.err.find(empty), std::string::npos) << listed.err;
        EXPECT_EQ(listed.out, "");
        continue;
      }
      if (c.cause.empty()) continue;
      EXPECT_EQ(listed.exit_code, 1);
      EXPECT_NE(listed.err.find("Read file: " + peer.Url("/proj/pcmount.cfg") + ": " + c.cause), std::string::npos)
          << listed.err;
      EXPECT_EQ(listed.err.find(kRule), std::string::npos) << "nothing listed after the failure: " << listed.err;
      EXPECT_EQ(listed.out.find("Login for"), listed.out.rfind("Login for")) << "asked once";
    }
  }
  int down_port = 0;
  {
    webtest::MethodPeer gone({});
    down_port = gone.port();
  }
  const std::string down = "http://127.0.0.1:" + std::to_string(down_port) + "/proj/";
  ToolRun listed = run(down, {"-level=proj"});
  EXPECT_EQ(listed.exit_code, 1);
  EXPECT_NE(listed.err.find("Read file: " + down + "pcmount.cfg: cannot connect to 127.0.0.1:" +
                            std::to_string(down_port) + ": Connection refused"),
            std::string::npos)
      << listed.err;

  // The same on Apache: its password area, and a folder without the file.
  webtest::ApacheServer server(webtest::kDavArea);
  ASSERT_TRUE(server.ok()) << server.ErrorLog();
  listed = run(server.Url("/auth/proj/"), {"-level=proj"});
  EXPECT_EQ(listed.exit_code, 1);
  EXPECT_NE(listed.err.find("Read file: " + server.Url("/auth/proj/pcmount.cfg") +
                            ": the server asks for credentials (401) and none were given"),
            std::string::npos)
      << listed.err;
  EXPECT_EQ(listed.out, "Login for 127.0.0.1:" + std::to_string(server.port()) + " (area)\nusername: ");
  listed = run(server.Url("/dav/none/"), {"-level=proj"});
  EXPECT_EQ(listed.exit_code, 0) << listed.err;
  EXPECT_NE(listed.err.find(empty), std::string::npos) << listed.err;
  EXPECT_EQ(listed.out, "");
}

// SIGTERM while the server has stopped reading a PUT ends porwick at once
// through its failure path: exit 1, and the lock it took is given back.
TEST(PorwickWeb, ASignalDuringAStalledPutEndsTheRunAndGivesTheLockBack) {
  // More than the socket buffers hold, so that the send itself stalls.
  const std::string level =
      "level = b'p: /srv/p\\n' + (b'#' + b'x' * 1023 + b'\\n') * (8 << 10)\n"
      "answers['GET'] = b'HTTP/1.1 200 OK\\r\\nContent-Length: %d\\r\\n\\r\\n' % len(level) + level\n";
  webtest::MethodPeer peer({{"LOCK", webtest::LockAnswer("opaquelocktoken:p1")},
                            {"UNLOCK", webtest::Answer("204 No Content", "")}},
                           {"PUT"}, level);
  ASSERT_GT(peer.port(), 0);
  TempTree tree;
  tree.Dir("home");
  tree.Dir("tmp");
  std::vector<std::string> env = {"PATH=/usr/bin:/bin", "HOME=" + tree.Path("home"),
                                  "ORVA_PROJ=" + peer.Url("/dav/proj/"), "TMPDIR=" + tree.Path("tmp")};
  std::vector<std::string> args = {"porwick", "-add", "q:", "/srv/q", "-level=proj"};
  std::vector<char*> argv, envp;
  for (std::string& arg : args) argv.push_back(arg.data());
  argv.push_back(nullptr);
  for (std::string& entry : env) envp.push_back(entry.data());
  envp.push_back(nullptr);
  std::string err = tree.Path("err.txt");
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  pid_t pid = -1;
  ASSERT_EQ(posix_spawn(&pid, KV_PORWICK, &actions, nullptr, argv.data(), envp.data()), 0);
  posix_spawn_file_actions_destroy(&actions);

  std::vector<std::string> requests;
  for (std::string line = peer.Request(20000); !line.empty(); line = peer.Request(20000)) {
    requests.push_back(line);
    if (line.rfind("PUT ", 0) == 0) break;
  }
  ASSERT_FALSE(requests.empty());
  ASSERT_EQ(requests.back().rfind("PUT /dav/proj/pcmount.cfg", 0), 0u) << requests.back();
  // Long enough for the socket buffers to fill.
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  auto signalled = std::chrono::steady_clock::now();
  ::kill(pid, SIGTERM);
  int status = 0;
  pid_t ended = 0;
  while ((ended = ::waitpid(pid, &status, WNOHANG)) == 0 &&
         std::chrono::steady_clock::now() - signalled < std::chrono::seconds(10))
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  double took = std::chrono::duration<double>(std::chrono::steady_clock::now() - signalled).count();
  if (ended == 0) {
    ::kill(pid, SIGKILL);
    ::waitpid(pid, &status, 0);
  }
  std::string messages = doctest::ReadBytes(err);
  EXPECT_LT(took, 1.0) << messages;
  ASSERT_TRUE(WIFEXITED(status)) << messages;
  EXPECT_EQ(WEXITSTATUS(status), 1) << messages;
  EXPECT_NE(messages.find("interrupted"), std::string::npos) << messages;
  EXPECT_EQ(peer.Request(2000), "UNLOCK /dav/proj/pcmount.cfg | Lock-Token: <opaquelocktoken:p1>");
  EXPECT_TRUE(std::filesystem::is_empty(tree.Path("tmp")));
}

// A project level on a server of the kind, holding `text`, and the
// environment of runs that change it (the records of their locks kept in
// the tree's "temp").
struct ServerLevel {
  ServerLevel(webtest::DavKind kind, const std::string& text) : dav(kind) {
    if (!dav.ok()) return;
    tree.Dir("home");
    std::filesystem::create_directories(dav.Served("/dav/proj"));
    doctest::WriteBytes(dav.Served("/dav/proj/pcmount.cfg").string(), text);
    webtest::HandToNobody(dav.Served("/dav"));
    url = dav.Url("/dav/proj/pcmount.cfg");
    temp = tree.Dir("temp");
    env = {"PATH=/usr/bin:/bin", "HOME=" + tree.Path("home"), "ORVATMP=" + temp, "ORVA_CACHE=" + tree.Dir("cache"),
           "ORVA_PROJ=" + dav.Url("/dav/proj/")};
  }
  std::string Text() const { return doctest::ReadBytes(dav.Served("/dav/proj/pcmount.cfg").string()); }

  webtest::DavServer dav;
  TempTree tree;
  std::string url, temp;
  std::vector<std::string> env;
};

// Takes the level's lock for `seconds` in a child that ends without giving
// it back, as a run killed after its LOCK does.
void LockAndDie(const std::string& level, int seconds) {
  HttpSettings::Get().lock_seconds = seconds;
  const pid_t child = ::fork();
  if (child == 0) {
    std::string token;
    ::_exit(WebSession(level).Lock(token) == 1 ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  HttpSettings::Init();
}

// A lock a killed run left on a level: the next run sees that its owner
// (kept by the server, Apache, or by the run's own record, nginx and
// lighttpd) is a process of this machine that no longer runs, gives the
// lock back with the token the server shows and changes the level at once.
// A live process's lock is named with its owner, age, time left and the
// way out, and the level is changed once the lock is gone: when its time
// has passed, or (lighttpd, which lets no lock lapse) its owner gave it
// back.
TEST(PorwickWeb, ALockAKilledRunLeftIsGivenBackAndAnyOtherIsNamed) {
  for (const webtest::DavKind kind : {webtest::DavKind::kApache, webtest::DavKind::kNginx, webtest::DavKind::kLighttpd}) {
    SCOPED_TRACE(webtest::DavKindName(kind));
    ServerLevel served(kind, "a: /srv/a\n");
    ASSERT_TRUE(served.dav.ok()) << served.dav.ErrorLog();
    const std::string& level = served.url;
    // The locks this process takes are recorded in the tree too.
    ::setenv("ORVATMP", served.temp.c_str(), 1);
    HttpSettings::Init();
    std::unique_ptr<WebSession> session;
    auto add = [&](const std::string& name) {
      return RunTool(KV_PORWICK, {"-level=proj", "-add", name + ":", "/srv/" + name}, served.env, served.tree.Root());
    };
    auto said = [](const ToolRun& run, const std::string& text) { return run.err.find(text) != std::string::npos; };

    // A killed run's lock, asked for as long as the server grants.
    LockAndDie(level, 600);
    auto start = std::chrono::steady_clock::now();
    ToolRun first = add("b");
    EXPECT_LT(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(), 5.0);
    EXPECT_EQ(first.exit_code, 0) << first.err;
    EXPECT_TRUE(said(first, level + ": the lock of pid=")) << first.err;
    EXPECT_TRUE(said(first, ", which no longer runs, was given back")) << first.err;
    EXPECT_EQ(served.Text(), "a: /srv/a\nb: /srv/b\n");

    // A live process's lock.
    const int seconds = kind == webtest::DavKind::kNginx ? served.dav.short_lock_seconds() : 2;
    HttpSettings::Get().lock_seconds = seconds;
    session = std::make_unique<WebSession>(level);
    std::string token;
    EXPECT_EQ(session->Lock(token), 1);
    ToolRun held = add("c");
    EXPECT_EQ(held.exit_code, 1);
    EXPECT_TRUE(said(held, "Lock mount file: " + level + ": File is locked by others! The lock on " + level +
                               " is held by pid=" + std::to_string(::getpid()) + " host="))
        << held.err;
    EXPECT_TRUE(said(held, " s ago, ")) << held.err;
    EXPECT_TRUE(said(held, " s left; it is free once its owner gives it back or its time runs out, or when an UNLOCK "
                           "with Lock-Token <"))
        << held.err;
    EXPECT_EQ(served.Text(), "a: /srv/a\nb: /srv/b\n");
    if (kind == webtest::DavKind::kLighttpd) EXPECT_EQ(session->Unlock(), 1);
    else std::this_thread::sleep_for(std::chrono::milliseconds(seconds * 1000 + 1500));
    ToolRun later = add("c");
    EXPECT_EQ(later.exit_code, 0) << later.err;
    EXPECT_EQ(served.Text(), "a: /srv/a\nb: /srv/b\nc: /srv/c\n");
    session.reset();
    HttpSettings::Init();
    ::unsetenv("ORVATMP");
  }
}

// Runs started together on a level on each server, where a killed run's
// lock is left, change it one after the other: one of them gives that lock
// back, every run that answered 0 has its line in the level, the earlier
// lines stay, and a run that met another's lock changed nothing and named
// it.
TEST(PorwickWeb, RunsAtOnceOnAServerLevelLoseNoChange) {
  constexpr int kRuns = 8;
  for (const webtest::DavKind kind : {webtest::DavKind::kApache, webtest::DavKind::kNginx, webtest::DavKind::kLighttpd}) {
    SCOPED_TRACE(webtest::DavKindName(kind));
    ServerLevel served(kind, "old: /srv/old\n");
    ASSERT_TRUE(served.dav.ok()) << served.dav.ErrorLog();
    ::setenv("ORVATMP", served.temp.c_str(), 1);
    LockAndDie(served.url, 600);
    ::unsetenv("ORVATMP");
    std::vector<ToolRun> runs(kRuns);
    std::latch start(kRuns);
    std::vector<std::thread> threads;
    for (int i = 0; i < kRuns; ++i) {
      threads.emplace_back([&, i] {
        start.arrive_and_wait();
        runs[i] = RunTool(KV_PORWICK, {"-level=proj", "-add", "n" + std::to_string(i) + ":", "/srv/n"}, served.env,
                          served.tree.Root());
      });
    }
    for (std::thread& thread : threads) thread.join();
    std::vector<std::string> expected = {"old: /srv/old"};
    for (int i = 0; i < kRuns; ++i) {
      if (runs[i].exit_code == 0) {
        expected.push_back("n" + std::to_string(i) + ": /srv/n");
        continue;
      }
      EXPECT_EQ(runs[i].exit_code, 1);
      EXPECT_NE(runs[i].err.find("Lock mount file: " + served.url + ": File is locked by others!"),
                std::string::npos)
          << runs[i].err;
    }
    std::vector<std::string> lines;
    std::istringstream in(served.Text());
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    std::sort(lines.begin(), lines.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(lines, expected);
    EXPECT_GE(expected.size(), 2u) << "one run at least had the level";
    // Every lock was given back, and with it its record.
    EXPECT_TRUE(std::filesystem::is_empty(served.temp));
  }
}

}  // namespace
