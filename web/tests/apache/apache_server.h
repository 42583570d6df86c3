// Apache httpd as the web client's real peer: started in the foreground from
// a configuration in a temporary folder, on a free loopback port, and
// stopped with SIGTERM. It serves static files under "/", a Basic-auth area
// "/auth/" (user "u", password "p"), and "/cookies/", which sets a session
// cookie and a persistent one. "/dav/" is an empty folder the server may
// write to; extra configuration (a DAV area) names the server's folder as
// "@ROOT@". Every wait is bounded.
#pragma once

#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "base/doc/tests/doc_test_util.h"
#include "web/tests/server_process.h"

namespace webtest {

// Extra configuration that makes "/dav/" a WebDAV area.
inline constexpr char kDavArea[] =
    "LoadModule dav_module /usr/lib/apache2/modules/mod_dav.so\n"
    "LoadModule dav_fs_module /usr/lib/apache2/modules/mod_dav_fs.so\n"
    "DavLockDB @ROOT@/run/davlock\n"
    "<Location /dav>\n  Dav On\n</Location>\n";

class ApacheServer {
 public:
  static constexpr char kModules[] = "/usr/lib/apache2/modules/";

  // Writes the configuration and the served files, starts the server and
  // waits for its port (ServerProcess::Start). ok() tells whether it
  // answers.
  explicit ApacheServer(const std::string& extra_config = "") {
    root_ = dir_.path();
    port_ = FreePort();
    std::filesystem::create_directories(root_ / "htdocs/auth");
    std::filesystem::create_directories(root_ / "htdocs/cookies/in");
    std::filesystem::create_directories(root_ / "run");
    std::filesystem::create_directories(root_ / "htdocs/dav");
    Write("htdocs/static.txt", StaticBody());
    Write("htdocs/auth/secret.txt", "the secret\n");
    Write("htdocs/cookies/in/page.txt", "inside\n");
    Write("htdocs/cookies/out.txt", "outside\n");
    if (!RunQuietly({"htpasswd", "-cb", (root_ / "htpasswd").string(), "u", "p"})) return;
    Write("httpd.conf", Config(extra_config));
    // The server's children run as nobody: the tree must be theirs to read
    // (and, for later areas, to write).
    HandToNobody(root_);
    ok_ = process_.Start({"/usr/sbin/apache2", "-f", (root_ / "httpd.conf").string(), "-DFOREGROUND"}, port_);
  }
  ApacheServer(const ApacheServer&) = delete;
  ApacheServer& operator=(const ApacheServer&) = delete;

  bool ok() const { return ok_; }
  int port() const { return port_; }
  const std::filesystem::path& root() const { return root_; }
  std::string Url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(port_) + path; }
  // One line a request: "path [Cookie] [Authorization] status", "-" for a
  // header not sent.
  // The request log in the order the requests began. Apache writes a line
  // when its request ends, from whichever worker served it, so two requests
  // made one after the other can be written the other way round.
  std::string RequestLog() const { return SortedLog("requests.log"); }
  // The same as "METHOD path status".
  std::string MethodLog() const { return SortedLog("methods.log"); }
  std::string SortedLog(const std::string& name) const {
    std::istringstream in(doctest::ReadBytes((root_ / name).string()));
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    std::stable_sort(lines.begin(), lines.end(), [](const std::string& a, const std::string& b) {
      return a.substr(0, a.find(' ')) < b.substr(0, b.find(' '));
    });
    std::string log;
    for (const std::string& line : lines) log += line.substr(line.find(' ') + 1) + "\n";
    return log;
  }
  // The statuses of the log lines for the path, in order, once there are
  // `count` of them (the server logs a request after answering it; waits
  // at most 5 s).
  std::string Statuses(const std::string& path, size_t count) const {
    std::string statuses;
    for (int wait = 0; wait < 100; ++wait) {
      std::istringstream in(RequestLog());
      statuses.clear();
      size_t lines = 0;
      for (std::string line; std::getline(in, line);) {
        if (line.rfind(path + " ", 0) != 0) continue;
        statuses += line.substr(line.rfind(' ') + 1) + " ";
        ++lines;
      }
      if (lines >= count) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return statuses;
  }
  std::string ErrorLog() const { return doctest::ReadBytes((root_ / "error.log").string()); }

  static std::string StaticBody() {
    std::string body;
    for (int i = 0; i < 3000; ++i) body += "line " + std::to_string(i) + " of the static file\n";
    return body;
  }

 private:
  void Write(const std::string& name, const std::string& bytes) {
    std::ofstream out(root_ / name, std::ios::binary);
    out << bytes;
  }

  std::string Config(const std::string& extra) const {
    std::string root = root_.string();
    std::string text;
    for (const char* module : {"mpm_event", "authz_core", "authn_core", "authn_file", "auth_basic", "authz_user",
                               "headers", "mime"})
      text += std::string("LoadModule ") + module + "_module " + kModules + "mod_" + module + ".so\n";
    text += "ServerRoot " + root + "\n"
            "ServerName 127.0.0.1\n"
            "Listen 127.0.0.1:" + std::to_string(port_) + "\n"
            "PidFile " + root + "/run/httpd.pid\n"
            "DefaultRuntimeDir " + root + "/run\n"
            "ErrorLog " + root + "/error.log\n"
            "LogLevel warn\n"
            "CustomLog " + root + "/requests.log \"%{begin:sec}t.%{begin:usec_frac}t %U [%{Cookie}i] [%{Authorization}i] %>s\"\n"
            "CustomLog " + root + "/methods.log \"%{begin:sec}t.%{begin:usec_frac}t %m %U %>s\"\n"
            "TypesConfig /dev/null\n"
            "StartServers 1\n"
            "ServerLimit 1\n"
            "ThreadsPerChild 8\n"
            "MaxRequestWorkers 8\n"
            "DocumentRoot " + root + "/htdocs\n"
            "<Directory />\n  Require all granted\n</Directory>\n"
            "<Location /auth>\n  AuthType Basic\n  AuthName \"area\"\n  AuthUserFile " + root + "/htpasswd\n"
            "  Require valid-user\n</Location>\n"
            "<Location /cookies>\n"
            "  Header always add Set-Cookie \"session=s1; path=/cookies\"\n"
            "  Header always add Set-Cookie \"persist=p1; Path=/cookies/in; Expires=Wed, 01 Jan 2070 00:00:00 GMT\"\n"
            "</Location>\n";
    if (::geteuid() == 0) text += "User nobody\nGroup nogroup\n";
    std::string added = extra;
    for (size_t at = added.find("@ROOT@"); at != std::string::npos; at = added.find("@ROOT@", at))
      added.replace(at, 6, root);
    return text + added;
  }

  doctest::TempDir dir_;
  std::filesystem::path root_;
  int port_ = -1;
  ServerProcess process_;
  bool ok_ = false;
};

// Starts one server for the test program (each ctest case is a process of
// its own) and stops it at the end; `*slot` points at it meanwhile.
class ApacheEnvironment : public ::testing::Environment {
 public:
  ApacheEnvironment(std::string config, ApacheServer** slot) : config_(std::move(config)), slot_(slot) {}
  void SetUp() override {
    instance_ = std::make_unique<ApacheServer>(config_);
    ASSERT_TRUE(instance_->ok()) << "apache2 did not start:\n" << instance_->ErrorLog();
    *slot_ = instance_.get();
  }
  void TearDown() override {
    *slot_ = nullptr;
    instance_.reset();
  }

 private:
  std::string config_;
  ApacheServer** slot_;
  std::unique_ptr<ApacheServer> instance_;
};

}  // namespace webtest
