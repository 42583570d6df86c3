// The three WebDAV servers the web client is tested against, each started
// from a configuration of its own in a temporary folder, on a free loopback
// port, serving as nobody: Apache httpd with mod_dav (the fixture of
// tests/apache), nginx with the dav-ext module and lighttpd with
// mod_webdav. Each serves the same tree:
//   /dav/       a WebDAV area the server may write to, with locks;
//   /dav/auth/  the same behind Basic authorisation (user "u", password
//               "p", realm "area").
// nginx grants locks for 3 s, so that a test can outlive one; lighttpd
// grants 600 s and Apache no timeout, neither of which can be shortened.
#pragma once

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "base/doc/tests/doc_test_util.h"
#include "web/tests/apache/apache_server.h"
#include "web/tests/server_process.h"

namespace webtest {

enum class DavKind { kApache, kNginx, kLighttpd };

inline const char* DavKindName(DavKind kind) {
  switch (kind) {
    case DavKind::kApache: return "Apache";
    case DavKind::kNginx: return "Nginx";
    default: return "Lighttpd";
  }
}

class DavServer {
 public:
  explicit DavServer(DavKind kind) : kind_(kind) {
    if (kind == DavKind::kApache) {
      apache_ = std::make_unique<ApacheServer>(std::string(kDavArea) +
                                               "<Location /dav/auth>\n  AuthType Basic\n  AuthName \"area\"\n"
                                               "  AuthUserFile @ROOT@/htpasswd\n  Require valid-user\n</Location>\n");
      ok_ = apache_->ok();
      root_ = apache_->root();
      port_ = apache_->port();
      std::filesystem::create_directories(root_ / "htdocs/dav/auth");
      HandToNobody(root_ / "htdocs/dav");
      return;
    }
    root_ = dir_.path();
    port_ = FreePort();
    std::filesystem::create_directories(root_ / "htdocs/dav/auth");
    std::filesystem::create_directories(root_ / "run");
    std::filesystem::create_directories(root_ / "tmp");
    std::vector<std::string> command;
    if (kind == DavKind::kNginx) {
      if (!RunQuietly({"htpasswd", "-cb", (root_ / "htpasswd").string(), "u", "p"})) return;
      Write("nginx.conf", NginxConfig());
      command = {"/usr/sbin/nginx", "-p", root_.string(), "-c", (root_ / "nginx.conf").string(), "-e",
                 (root_ / "error.log").string()};
    } else {
      Write("users", "u:p\n");
      Write("lighttpd.conf", LighttpdConfig());
      command = {"/usr/sbin/lighttpd", "-D", "-f", (root_ / "lighttpd.conf").string()};
    }
    HandToNobody(root_);
    if (::geteuid() == 0) {
      // The whole server runs as nobody, not only its workers.
      command.insert(command.begin(), {"setpriv", "--reuid=65534", "--regid=65534", "--clear-groups"});
    }
    ok_ = process_.Start(command, port_);
  }

  DavKind kind() const { return kind_; }
  bool ok() const { return ok_; }
  std::string Url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(port_) + path; }
  // The file the server keeps for a path under "/".
  std::filesystem::path Served(const std::string& path) const { return root_ / ("htdocs" + path); }
  std::string ErrorLog() const { return doctest::ReadBytes((root_ / "error.log").string()); }
  // The timeout the server grants a lock, when it is short enough to wait
  // for; -1 otherwise.
  int short_lock_seconds() const { return kind_ == DavKind::kNginx ? 3 : -1; }

 private:
  void Write(const std::string& name, const std::string& bytes) {
    std::ofstream out(root_ / name, std::ios::binary);
    out << bytes;
  }

  std::string NginxConfig() const {
    std::string root = root_.string();
    std::string dav = "      dav_methods PUT DELETE MKCOL COPY MOVE;\n"
                      "      dav_ext_methods PROPFIND OPTIONS LOCK UNLOCK;\n"
                      "      dav_ext_lock zone=locks;\n";
    return "load_module /usr/lib/nginx/modules/ngx_http_dav_ext_module.so;\n"
           "daemon off;\n"
           "pid " + root + "/run/nginx.pid;\n"
           "error_log " + root + "/error.log warn;\n"
           "events { worker_connections 64; }\n"
           "http {\n"
           "  access_log off;\n"
           "  client_body_temp_path " + root + "/tmp;\n"
           "  proxy_temp_path " + root + "/tmp;\n  fastcgi_temp_path " + root + "/tmp;\n"
           "  uwsgi_temp_path " + root + "/tmp;\n  scgi_temp_path " + root + "/tmp;\n"
           "  client_max_body_size 64m;\n"
           "  dav_ext_lock_zone zone=locks:1m timeout=3s;\n"
           "  server {\n"
           "    listen 127.0.0.1:" + std::to_string(port_) + ";\n"
           "    root " + root + "/htdocs;\n"
           "    location /dav/ {\n" + dav + "    }\n"
           "    location /dav/auth/ {\n"
           "      auth_basic \"area\";\n"
           "      auth_basic_user_file " + root + "/htpasswd;\n" + dav + "    }\n"
           "  }\n"
           "}\n";
  }

  std::string LighttpdConfig() const {
    std::string root = root_.string();
    return "server.modules = (\"mod_webdav\", \"mod_auth\", \"mod_authn_file\")\n"
           "server.document-root = \"" + root + "/htdocs\"\n"
           "server.bind = \"127.0.0.1\"\n"
           "server.port = " + std::to_string(port_) + "\n"
           "server.errorlog = \"" + root + "/error.log\"\n"
           "server.upload-dirs = (\"" + root + "/tmp\")\n"
           "$HTTP[\"url\"] =~ \"^/dav($|/)\" {\n"
           "  webdav.activate = \"enable\"\n"
           "  webdav.is-readonly = \"disable\"\n"
           "  webdav.sqlite-db-name = \"" + root + "/run/webdav.db\"\n"
           "}\n"
           "auth.backend = \"plain\"\n"
           "auth.backend.plain.userfile = \"" + root + "/users\"\n"
           "auth.require = (\"/dav/auth/\" => (\"method\" => \"basic\", \"realm\" => \"area\", "
           "\"require\" => \"valid-user\"))\n";
  }

  DavKind kind_;
  doctest::TempDir dir_;
  std::unique_ptr<ApacheServer> apache_;
  std::filesystem::path root_;
  int port_ = -1;
  ServerProcess process_;
  bool ok_ = false;
};

}  // namespace webtest
