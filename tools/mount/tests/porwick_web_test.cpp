// The mount tool on level files kept on a WebDAV server (Apache mod_dav):
// listed, added to and deleted from like local ones, each edit under a lock
// taken on the server and given back.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "base/sys/tests/tool_run.h"
#include "web/tests/apache/apache_server.h"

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
  auto run = [&](const std::vector<std::string>& args) {
    return RunTool(KV_PORWICK, args,
                   {"PATH=/usr/bin:/bin", "HOME=" + tree.Path("home"), "ORVA_PROJ=" + server.Url("/dav/proj/"),
                    "ORVA_COMPANY=" + server.Url("/dav/comp/")},
                   tree.Root());
  };
  auto served = [&](const std::string& path) { return doctest::ReadBytes((server.root() / ("htdocs" + path)).string()); };

  ToolRun listed = run({"-level=proj"});
  EXPECT_EQ(listed.exit_code, 0) << listed.err;
  EXPECT_EQ(listed.out, kListed + "PROJECT (ORVA_PROJ:pcmount.cfg):\n\t\t\tp:\t\t/srv/p\n");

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
  EXPECT_EQ(run({"-level=comp"}).out, kListed + "COMPANY (ORVA_COMPANY:pcmount.cfg):\n\t\t\tc:\t\t/srv/c\n");
}

}  // namespace
