// fensil on a document of Apache's WebDAV area, run as a process with its
// page cache in ORVA_CACHE: the first run fetches the document, a later
// one is answered "304" and works from the cached copy; without ORVA_CACHE
// the cache is kept under the home folder.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "base/sys/tests/tool_run.h"
#include "compiler/fensil/tests/r6_documents.h"
#include "web/tests/apache/apache_server.h"
#include "web/tests/servers/dav_servers.h"

namespace {

using fensiltest::Begin;
using fensiltest::End;
using fensiltest::Text;
using tooltest::RunTool;
using tooltest::TempTree;
using tooltest::ToolRun;

webtest::ApacheServer* server = nullptr;

const auto* const environment =
    ::testing::AddGlobalTestEnvironment(new webtest::ApacheEnvironment(webtest::kDavArea, &server));

size_t Count(const std::string& text, const std::string& word) {
  size_t count = 0;
  for (size_t at = text.find(word); at != std::string::npos; at = text.find(word, at + 1)) ++count;
  return count;
}

TEST(FensilWeb, LowestFormOfAWebDocumentThenFromTheCache) {
  ASSERT_NE(server, nullptr);
  const std::filesystem::path served = server->root() / "htdocs/dav/doc.r6";
  fensiltest::WriteR6(served.string(),
                      {Text("Title line"), Begin(ENTRY_CLASS_TEXT, "Chapter"), Text("inside"), End(), Text("Last line")});
  // An hour old, so that the server can tell it unchanged since the date
  // the cache sends.
  std::filesystem::last_write_time(served, std::filesystem::file_time_type::clock::now() - std::chrono::hours(1));
  const std::string url = server->Url("/dav/doc.r6");
  const std::string expected = "Title line\r\ninside\r\nLast line\r\n";

  TempTree tree;
  const std::vector<std::string> env = {"PATH=/usr/bin:/bin", "HOME=" + tree.Root(),
                                        "ORVA_CACHE=" + tree.Dir("cache")};
  ToolRun first = RunTool(KV_FENSIL, {url, "-dir=low"}, env, tree.Root());
  ASSERT_EQ(first.exit_code, 0) << first.err;
  EXPECT_EQ(first.err, "Fensil R7A - document compiler\n" + tree.Path("doc.pri") + "\n");
  EXPECT_EQ(tree.Read("doc.pri"), expected);
  EXPECT_FALSE(std::filesystem::exists(tree.Path("doc.xtr")));
  std::string index = tree.Read("cache/index.dat");
  EXPECT_EQ(index.rfind(url + "\t" + tree.Path("cache/"), 0), 0u) << index;
  const std::string fetched = server->Statuses("/dav/doc.r6", 1);
  EXPECT_EQ(Count(fetched, "200 "), 1u) << fetched;

  // The second run sends the cached date and gets no body back.
  std::filesystem::remove(tree.Path("doc.pri"));
  ToolRun second = RunTool(KV_FENSIL, {url, "-dir=low"}, env, tree.Root());
  ASSERT_EQ(second.exit_code, 0) << second.err;
  EXPECT_EQ(tree.Read("doc.pri"), expected);
  const std::string all = server->Statuses("/dav/doc.r6", Count(fetched, " ") + 1);
  ASSERT_EQ(all.rfind(fetched, 0), 0u) << all;
  const std::string revalidated = all.substr(fetched.size());
  EXPECT_GE(Count(revalidated, "304 "), 1u) << all;
  EXPECT_EQ(Count(revalidated, "200 "), 0u) << all;

  // Without ORVA_CACHE the stores live under ORVA_HOME, by default
  // ~/orva/home/, with the pages in its "cache" folder.
  std::filesystem::remove(tree.Path("doc.pri"));
  ToolRun home = RunTool(KV_FENSIL, {url, "-dir=low"}, {"PATH=/usr/bin:/bin", "HOME=" + tree.Dir("user")}, tree.Root());
  ASSERT_EQ(home.exit_code, 0) << home.err;
  EXPECT_EQ(tree.Read("doc.pri"), expected);
  index = tree.Read("user/orva/home/cache/index.dat");
  EXPECT_EQ(index.rfind(url + "\t" + tree.Path("user/orva/home/cache/"), 0), 0u) << index;
}

// The output is named after the URL's last segment decoded: one name for
// one document, whichever escapes spell its URL.
TEST(FensilWeb, TheOutputNameIsTheDecodedLastSegment) {
  ASSERT_NE(server, nullptr);
  // Written under a plain name and renamed: the name's bytes on disk are
  // the UTF-8 the URL escapes.
  const std::filesystem::path plain = server->root() / "htdocs/dav/plain.r6";
  fensiltest::WriteR6(plain.string(), {Text("Only line")});
  std::filesystem::rename(plain, server->root() / "htdocs/dav/a+b \xC3\xA4.r6");
  TempTree tree;
  const std::vector<std::string> env = {"PATH=/usr/bin:/bin", "HOME=" + tree.Root(), "LANG=C.UTF-8",
                                        "ORVA_CACHE=" + tree.Dir("cache")};
  for (const char* spelling : {"/dav/a%2Bb%20%c3%a4.r6", "/dav/a+b%20%C3%A4.r6"}) {
    ToolRun run = RunTool(KV_FENSIL, {server->Url(spelling), "-dir=low"}, env, tree.Root());
    ASSERT_EQ(run.exit_code, 0) << spelling << ": " << run.err;
    EXPECT_EQ(tree.Read("a+b \xC3\xA4.pri"), "Only line\r\n") << spelling;
    std::filesystem::remove(tree.Path("a+b \xC3\xA4.pri"));
  }
}

// Two URLs whose names differ only in case write two outputs; a name that
// only a replacement would make a local name (a separator, a control
// character) is refused before anything is fetched, so that it never
// writes the output of another name.
TEST(FensilWeb, EveryUrlNameWritesAnOutputOfItsOwn) {
  ASSERT_NE(server, nullptr);
  TempTree tree;
  const std::vector<std::string> env = {"PATH=/usr/bin:/bin", "HOME=" + tree.Root(), "LANG=C.UTF-8",
                                        "ORVA_CACHE=" + tree.Dir("cache")};
  const std::filesystem::path dav = server->root() / "htdocs/dav";
  fensiltest::WriteR6((dav / "lower.r6").string(), {Text("small")});
  fensiltest::WriteR6((dav / "upper.r6").string(), {Text("CAPITAL")});
  fensiltest::WriteR6((dav / "a_b.r6").string(), {Text("underscore")});
  std::filesystem::rename(dav / "lower.r6", dav / "\xC3\xA9t\xC3\xA9.r6");
  std::filesystem::rename(dav / "upper.r6", dav / "\xC3\x89T\xC3\x89.r6");
  for (const char* path : {"/dav/%C3%A9t%C3%A9.r6", "/dav/%C3%89T%C3%89.r6", "/dav/a_b.r6"}) {
    ToolRun run = RunTool(KV_FENSIL, {server->Url(path), "-dir=low"}, env, tree.Root());
    ASSERT_EQ(run.exit_code, 0) << path << ": " << run.err;
  }
  EXPECT_EQ(tree.Read("\xC3\xA9t\xC3\xA9.pri"), "small\r\n");
  EXPECT_EQ(tree.Read("\xC3\x89T\xC3\x89.pri"), "CAPITAL\r\n");
  const struct {
    const char* path;
    const char* cause;
  } refused[] = {
      {"/dav/a%2Fb.r6", "the name holds %2F"},   {"/dav/a%0Ab.r6", "the name holds %0A"},
      {"/dav/a%5Cb.r6", "the name holds %5C"},   {"/dav/a%7Fb.r6", "the name holds %7F"},
      {"/dav/a%C2%85b.r6", "the name holds %C2%85"},
  };
  for (const auto& c : refused) {
    ToolRun run = RunTool(KV_FENSIL, {server->Url(c.path), "-dir=low"}, env, tree.Root());
    EXPECT_EQ(run.exit_code, 1) << c.path;
    EXPECT_EQ(run.err, "Fensil R7A - document compiler\nOpen file: " + server->Url(c.path) + ": " + c.cause +
                           ", which a local file name cannot keep\n");
    EXPECT_EQ(tree.Read("a_b.pri"), "underscore\r\n") << c.path;
  }
}

// A URL typed outside ASCII is sent as a browser sends it, in UTF-8
// escapes: "é.txt" is the document named in UTF-8, not the one named by
// the Latin-1 byte; "Ā.txt" (U+0100) and "山.txt" are fetched as well. A
// folder's listing is no document, and the message says so.
TEST(FensilWeb, UrlsTypedOutsideAsciiFetchTheirUtf8NamedDocuments) {
  ASSERT_NE(server, nullptr);
  const std::filesystem::path up = server->root() / "htdocs/dav/up";
  std::filesystem::create_directories(up);
  const std::pair<std::string, std::string> served[] = {
      {"\xC3\xA9.txt", "utf8 e\n"}, {"\xE9.txt", "latin1 e\n"}, {"\xC4\x80.txt", "a macron\n"},
      {"\xE5\xB1\xB1.txt", "mountain\n"}};
  for (const auto& [name, text] : served) doctest::WriteBytes((up / name).string(), text);
  TempTree tree;
  const std::vector<std::string> env = {"PATH=/usr/bin:/bin", "HOME=" + tree.Root(), "LANG=C.UTF-8",
                                        "ORVA_CACHE=" + tree.Dir("cache")};
  const std::pair<std::string, std::string> fetched[] = {
      {"\xC3\xA9", "utf8 e\r\n"}, {"\xC4\x80", "a macron\r\n"}, {"\xE5\xB1\xB1", "mountain\r\n"}};
  for (const auto& [name, text] : fetched) {
    ToolRun run = RunTool(KV_FENSIL, {server->Url("/dav/up/" + name + ".txt"), "-dir=ascii"}, env, tree.Root());
    ASSERT_EQ(run.exit_code, 0) << name << ": " << run.err;
    EXPECT_EQ(run.err, "Fensil R7A - document compiler\n" + tree.Path(name + ".pri") + "\n");
    EXPECT_EQ(tree.Read(name + ".pri"), text) << name;
  }
  ToolRun listing = RunTool(KV_FENSIL, {server->Url("/dav/up/*"), "-dir=ascii"}, env, tree.Root());
  EXPECT_EQ(listing.exit_code, 1);
  EXPECT_NE(listing.err.find("Open file: " + server->Url("/dav/up/") + ": the name is a folder's listing"),
            std::string::npos)
      << listing.err;
}

// A ':' is a character of a document's name and a leading dot starts no
// extension: "x%3Ay.txt", "z:y.txt", ".alpha" and ".beta" each compile
// into an output of their own, its temporary file beside it.
TEST(FensilWeb, AColonOrALeadingDotKeepsTheOutputsApart) {
  ASSERT_NE(server, nullptr);
  const std::filesystem::path names = server->root() / "htdocs/dav/names";
  std::filesystem::create_directories(names);
  const std::pair<std::string, std::string> served[] = {
      {"x:y.txt", "ex\n"}, {"z:y.txt", "zed\n"}, {".alpha", "first\n"}, {".beta", "second\n"}};
  for (const auto& [name, text] : served) doctest::WriteBytes((names / name).string(), text);
  TempTree tree;
  const std::vector<std::string> env = {"PATH=/usr/bin:/bin", "HOME=" + tree.Root(), "ORVA_CACHE=" + tree.Dir("cache")};
  const std::pair<std::string, std::string> runs[] = {
      {"x%3Ay.txt", "x:y.pri"}, {"z:y.txt", "z:y.pri"}, {".alpha", ".alpha.pri"}, {".beta", ".beta.pri"}};
  for (const auto& [path, output] : runs) {
    ToolRun run = RunTool(KV_FENSIL, {server->Url("/dav/names/" + path), "-dir=low"}, env, tree.Root());
    ASSERT_EQ(run.exit_code, 0) << path << ": " << run.err;
    EXPECT_EQ(run.err, "Fensil R7A - document compiler\n" + tree.Path(output) + "\n");
  }
  for (const auto& [name, text] : served) {
    const std::string output = name.substr(0, name.rfind(".txt")) + ".pri";
    EXPECT_EQ(tree.Read(output), text.substr(0, text.size() - 1) + "\r\n") << output;
  }
  EXPECT_FALSE(std::filesystem::exists(tree.Path("x:")));
}

// A web document costs one PROPFIND and one GET a run, though the run
// opens it by its name and again by its canonical name.
TEST(FensilWeb, AWebDocumentIsAskedForOnceARun) {
  ASSERT_NE(server, nullptr);
  doctest::WriteBytes((server->root() / "htdocs/dav/once.txt").string(), "once\n");
  TempTree tree;
  for (const char* cache : {"", "cache"}) {
    SCOPED_TRACE(cache);
    std::vector<std::string> env = {"PATH=/usr/bin:/bin", "HOME=" + tree.Root()};
    if (*cache != '\0') env.push_back("ORVA_CACHE=" + tree.Dir(cache));
    const size_t before = Count(server->MethodLog(), " /dav/once.txt ");
    ToolRun run = RunTool(KV_FENSIL, {server->Url("/dav/once.txt"), "-dir=ascii"}, env, tree.Root());
    ASSERT_EQ(run.exit_code, 0) << run.err;
    EXPECT_EQ(tree.Read("once.pri"), "once\r\n");
    // The server logs a request once it has answered it.
    std::string asked;
    for (int wait = 0; wait < 100; ++wait) {
      std::istringstream log(server->MethodLog());
      asked.clear();
      size_t seen = 0;
      for (std::string line; std::getline(log, line);) {
        if (line.find(" /dav/once.txt ") == std::string::npos || seen++ < before) continue;
        asked += line.substr(0, line.find(' ')) + "\n";
      }
      if (seen >= before + 2) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    EXPECT_EQ(asked, "PROPFIND\nGET\n");
  }
}

// A folder where a document is asked is no document: "…/dav/up/", "…/dav/up"
// (which the server says is a collection) and a FORMAT named so fail the
// run, exit 1, without fetching the folder's page and without an output.
TEST(FensilWeb, AFolderIsNoDocument) {
  ASSERT_NE(server, nullptr);
  std::filesystem::create_directories(server->root() / "htdocs/dav/folder");
  TempTree tree;
  tree.Write("x.txt", "text\n");
  const std::vector<std::string> env = {"PATH=/usr/bin:/bin", "HOME=" + tree.Root(), "ORVA_CACHE=" + tree.Dir("cache")};
  const struct {
    std::vector<std::string> args;
    std::string message;
  } cases[] = {
      {{server->Url("/dav/folder/")}, "Open file: " + server->Url("/dav/folder/") + ": the name is a folder, not a document"},
      {{server->Url("/dav/folder")}, "Open file: " + server->Url("/dav/folder/") + ": the name is a folder, not a document"},
      {{"x.txt", "-format=" + server->Url("/dav/folder/")},
       "Read file: " + server->Url("/dav/folder/") + ": the name is a folder, not a document"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args.back());
    ToolRun run = RunTool(KV_FENSIL, c.args, env, tree.Root());
    EXPECT_EQ(run.exit_code, 1);
    EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
    for (const char* output : {".pri", "folder.pri", "x.pri"}) EXPECT_FALSE(std::filesystem::exists(tree.Path(output)));
  }
  EXPECT_EQ(server->MethodLog().find("GET /dav/folder"), std::string::npos) << server->MethodLog();
}

// A web mount level's entries outside ASCII apply as the same names typed:
// the mapped name compiles the text it is mapped to, not the stale copy at
// its own place. Among them are characters whose 16-bit code holds a zero,
// white space or a separator's byte, an ESC byte, and a level written in
// Latin-1, which maps as Latin-1 and is named with its first such line.
TEST(FensilWeb, AWebLevelsEntriesOutsideAsciiApply) {
  ASSERT_NE(server, nullptr);
  TempTree tree;
  const struct {
    std::string name;     // as typed
    std::string in_file;  // as the level spells it
  } cases[] = {
      {"\xC3\xA9", "\xC3\xA9"},
      {"\u4E00\u0420\u2019", "\u4E00\u0420\u2019"},
      {"\u092F\u3000\u202F", "\u092F\u3000\u202F"},
      {"\U0001F600", "\U0001F600"},
      {"a\x1B" "b", "a\x1B" "b"},
      {"caf\xC3\xA9", "caf\xE9"},
  };
  int number = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    tree.Write("from/" + c.name + ".txt", "STALE\n");
    tree.Write("to/" + c.name + ".txt", "mapped " + c.name + "\n");
    // A level of its own each, never one the page cache holds from before.
    const std::string level = "/dav/level" + std::to_string(++number) + "/";
    std::filesystem::create_directories(server->root() / ("htdocs" + level));
    doctest::WriteBytes((server->root() / ("htdocs" + level + "pcmount.cfg")).string(),
                        tree.Path("from/" + c.in_file + ".txt") + " " + tree.Path("to/" + c.in_file + ".txt") + "\n");
    ToolRun run = RunTool(KV_FENSIL, {tree.Path("from/" + c.name + ".txt"), "-dir=ascii", "-output=" + tree.Path("out.pri")},
                          {"PATH=/usr/bin:/bin", "HOME=" + tree.Root(), "ORVA_CACHE=" + tree.Dir("cache"),
                           "LC_ALL=C.UTF-8", "ORVA_PROJ=" + server->Url(level)},
                          tree.Root());
    EXPECT_EQ(run.exit_code, 0) << run.err;
    const std::string said = c.name == c.in_file ? ""
                                                 : "Read mount file: " + server->Url(level + "pcmount.cfg") +
                                                       ": line 1 is not UTF-8: its lines that are not are read as "
                                                       "Latin-1\n";
    EXPECT_EQ(run.err, "Fensil R7A - document compiler\n" + said + tree.Path("out.pri") + "\n");
    EXPECT_EQ(tree.Read("out.pri"), "mapped " + c.name + "\r\n");
  }
}

// Under a locale whose names are not UTF-8 a URL typed in UTF-8 is sent as
// those bytes, not encoded a second time: it fetches the document named so.
TEST(FensilWeb, AUrlTypedInUtf8UnderTheCLocaleIsEncodedOnce) {
  ASSERT_NE(server, nullptr);
  const std::filesystem::path bytes = server->root() / "htdocs/dav/bytes";
  std::filesystem::create_directories(bytes);
  doctest::WriteBytes((bytes / "\xC3\xA9.txt").string(), "utf8 e\n");
  TempTree tree;
  ToolRun run = RunTool(KV_FENSIL, {server->Url("/dav/bytes/\xC3\xA9.txt"), "-dir=ascii", "-output=out.pri"},
                        {"PATH=/usr/bin:/bin", "HOME=" + tree.Root(), "ORVA_CACHE=" + tree.Dir("cache"), "LC_ALL=C"},
                        tree.Root());
  EXPECT_EQ(run.exit_code, 0) << run.err;
  EXPECT_EQ(tree.Read("out.pri"), "utf8 e\r\n");
}

// A ';' is a character of a document's name on every server, whether it
// writes the ';' raw in its answers or escaped: "a;b.txt" and "a;c.txt"
// compile into two outputs, neither into "a.pri", the output of "a.txt". A
// version after the extension goes with it, as in a local name.
TEST(FensilWeb, ASemicolonIsACharacterOfTheOutputsNameOnEveryServer) {
  const struct {
    const char* file;
    const char* path;
    const char* output;
  } documents[] = {
      {"a;b.txt", "/dav/semi/a;b.txt", "a;b.pri"},   {"a;c.txt", "/dav/semi/a%3Bc.txt", "a;c.pri"},
      {"a.txt", "/dav/semi/a.txt", "a.pri"},         {"x.txt;3", "/dav/semi/x.txt;3", "x.pri"},
  };
  for (const webtest::DavKind kind : {webtest::DavKind::kApache, webtest::DavKind::kNginx, webtest::DavKind::kLighttpd}) {
    SCOPED_TRACE(webtest::DavKindName(kind));
    webtest::DavServer dav(kind);
    ASSERT_TRUE(dav.ok()) << dav.ErrorLog();
    std::filesystem::create_directories(dav.Served("/dav/semi"));
    for (const auto& d : documents) doctest::WriteBytes(dav.Served("/dav/semi/" + std::string(d.file)).string(), d.file + std::string("\n"));
    webtest::HandToNobody(dav.Served("/dav/semi"));
    TempTree tree;
    const std::vector<std::string> env = {"PATH=/usr/bin:/bin", "HOME=" + tree.Root(), "ORVA_CACHE=" + tree.Dir("cache")};
    for (const auto& d : documents) {
      ToolRun run = RunTool(KV_FENSIL, {dav.Url(d.path), "-dir=ascii"}, env, tree.Root());
      ASSERT_EQ(run.exit_code, 0) << d.path << ": " << run.err;
      EXPECT_EQ(run.err, "Fensil R7A - document compiler\n" + tree.Path(d.output) + "\n") << d.path;
    }
    for (const auto& d : documents) EXPECT_EQ(tree.Read(d.output), d.file + std::string("\r\n")) << d.output;
  }
}

// A mount level behind a password nobody gives fails the run before
// anything is compiled; a level the server does not have is absent.
TEST(FensilWeb, AMountLevelBehindAPasswordFailsAndAMissingOneIsAbsent) {
  ASSERT_NE(server, nullptr);
  TempTree tree;
  tree.Write("FROM/a.txt", "from\n");
  auto run = [&](const std::string& project) {
    return RunTool(KV_FENSIL, {tree.Path("FROM/a.txt")},
                   {"PATH=/usr/bin:/bin", "HOME=" + tree.Root(), "ORVA_CACHE=" + tree.Path("cache"),
                    "ORVA_PROJ=" + project},
                   tree.Root());
  };
  ToolRun locked = run(server->Url("/auth/proj/"));
  EXPECT_EQ(locked.exit_code, 1);
  EXPECT_NE(locked.err.find("Read file: " + server->Url("/auth/proj/pcmount.cfg") +
                            ": the server asks for credentials (401) and none were given"),
            std::string::npos)
      << locked.err;
  EXPECT_FALSE(std::filesystem::exists(tree.Path("a.pri")));
  ToolRun missing = run(server->Url("/dav/none/"));
  EXPECT_EQ(missing.exit_code, 0) << missing.err;
  EXPECT_NE(tree.Read("a.pri").find("from"), std::string::npos);
}

}  // namespace
