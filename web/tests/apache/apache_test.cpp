// The web client against Apache httpd, through the web_get driver run as a
// process: static files, the Basic-auth area asked on the console, and
// cookies kept in the private "cookies" file between processes.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "web/tests/apache/apache_server.h"

namespace {

webtest::ApacheServer* server = nullptr;

const auto* const environment =
    ::testing::AddGlobalTestEnvironment(new webtest::ApacheEnvironment(
        // An area that offers Digest only.
        "LoadModule auth_digest_module /usr/lib/apache2/modules/mod_auth_digest.so\n"
        "<Location /digest>\n  AuthType Digest\n  AuthName \"dg\"\n  AuthUserFile /dev/null\n"
        "  Require valid-user\n</Location>\n",
        &server));

struct DriverRun {
  int exit_code = -1;
  std::string console;  // what it wrote to standard output
  std::string body;
};

// Runs the driver with `input` on standard input; bounded to 60 s.
DriverRun Fetch(const std::string& path, const std::string& input, const std::string& home = "") {
  doctest::TempDir dir;
  std::string in = dir.File("in"), out = dir.File("out"), body = dir.File("body");
  doctest::WriteBytes(in, input);
  std::vector<std::string> args = {WEB_GET_DRIVER, server->Url(path), body};
  if (!home.empty()) args.push_back(home);
  std::vector<char*> argv;
  for (std::string& arg : args) argv.push_back(arg.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, in.c_str(), O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  DriverRun run;
  pid_t pid = -1;
  if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) == 0) {
    int status = 0;
    for (int i = 0; i < 1200 && ::waitpid(pid, &status, WNOHANG) == 0; ++i) usleep(50000);
    if (::waitpid(pid, &status, WNOHANG) == 0) {
      ::kill(pid, SIGKILL);
      ::waitpid(pid, &status, 0);
    }
    run.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  }
  posix_spawn_file_actions_destroy(&actions);
  run.console = doctest::ReadBytes(out);
  if (std::filesystem::exists(body)) run.body = doctest::ReadBytes(body);
  return run;
}

// The request log's lines since `mark` once it holds `lines` of them (the
// server writes a line after its answer has gone; waits at most 5 s).
std::string LogSince(size_t mark, size_t lines) {
  std::string log;
  for (int i = 0; i < 100; ++i) {
    log = server->RequestLog().substr(mark);
    if (static_cast<size_t>(std::count(log.begin(), log.end(), '\n')) >= lines) break;
    usleep(50000);
  }
  return log;
}

size_t Mark() { return server->RequestLog().size(); }

size_t Count(const std::string& text, const std::string& part) {
  size_t n = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

TEST(ApacheTest, AStaticFileComesWhole) {
  DriverRun run = Fetch("/static.txt", "");
  EXPECT_EQ(run.exit_code, 0) << server->ErrorLog();
  EXPECT_EQ(run.body, webtest::ApacheServer::StaticBody());
  EXPECT_EQ(run.console, "");
  EXPECT_EQ(Fetch("/missing.txt", "").exit_code, 1);
}

TEST(ApacheTest, TheAuthAreaAsksOnceAndRepeatsWithBasic) {
  size_t mark = Mark();
  DriverRun run = Fetch("/auth/secret.txt", "u\np\n");
  EXPECT_EQ(run.exit_code, 0);
  EXPECT_EQ(run.body, "the secret\n");
  // The prompt names the server and the realm asking.
  EXPECT_EQ(run.console, "Login for 127.0.0.1:" + std::to_string(server->port()) + " (area)\nusername: password: ");
  EXPECT_EQ(LogSince(mark, 2), "/auth/secret.txt [-] [-] 401\n/auth/secret.txt [-] [Basic dTpw] 200\n");
}

// Digest is not answered: no prompt, and no credentials go to the area.
TEST(ApacheTest, ADigestOnlyAreaFailsAtOnceWithoutAPrompt) {
  size_t mark = Mark();
  DriverRun run = Fetch("/digest/secret.txt", "u\np\n");
  EXPECT_EQ(run.exit_code, 1);
  EXPECT_EQ(run.console, "");
  EXPECT_EQ(LogSince(mark, 1), "/digest/secret.txt [-] [-] 401\n");
}

TEST(ApacheTest, AWrongPasswordIsAskedThreeTimesAndFails) {
  size_t mark = Mark();
  DriverRun run = Fetch("/auth/secret.txt", "u\nx\nu\nx\nu\nx\n");
  EXPECT_EQ(run.exit_code, 1);
  EXPECT_EQ(Count(run.console, "username: "), 3u);
  EXPECT_EQ(Count(run.console, "password: "), 3u);
  EXPECT_EQ(LogSince(mark, 3), "/auth/secret.txt [-] [-] 401\n/auth/secret.txt [-] [Basic dTp4] 401\n"
                               "/auth/secret.txt [-] [Basic dTp4] 401\n");
}

TEST(ApacheTest, AnEmptyUserNameSendsNoAuthorisation) {
  size_t mark = Mark();
  DriverRun run = Fetch("/auth/secret.txt", "\n\n\n\n\n\n");
  EXPECT_EQ(run.exit_code, 1);
  EXPECT_EQ(Count(run.console, "username: "), 3u);
  std::string refused = "/auth/secret.txt [-] [-] 401\n";
  EXPECT_EQ(LogSince(mark, 3), refused + refused + refused);
  // Input that ends gives no credentials: no further request.
  mark = Mark();
  EXPECT_EQ(Fetch("/auth/secret.txt", "").exit_code, 1);
  EXPECT_EQ(LogSince(mark, 1), refused);
}

TEST(ApacheTest, OnlyThePersistentCookieIsKeptAndSentToItsPaths) {
  doctest::TempDir home;
  size_t mark = Mark();
  ASSERT_EQ(Fetch("/cookies/out.txt", "", home.path().string()).exit_code, 0);
  std::string file = home.File("cookies");
  EXPECT_EQ(doctest::ReadBytes(file),
            "127.0.0.1\t/cookies/out.txt\tpersist=p1; Path=/cookies/in; Expires=Wed, 01 Jan 2070 00:00:00 GMT\t\n");
  struct stat info {};
  ASSERT_EQ(::stat(file.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0600u);

  // Later processes read the file: the persistent cookie goes to its path
  // only, the session cookie of the first process to none.
  ASSERT_EQ(Fetch("/static.txt", "", home.path().string()).exit_code, 0);
  DriverRun inside = Fetch("/cookies/in/page.txt", "", home.path().string());
  ASSERT_EQ(inside.exit_code, 0);
  EXPECT_EQ(inside.body, "inside\n");
  EXPECT_EQ(LogSince(mark, 3),
            "/cookies/out.txt [-] [-] 200\n/static.txt [-] [-] 200\n/cookies/in/page.txt [persist=p1] [-] 200\n");
  EXPECT_FALSE(std::filesystem::exists(home.File("cookielock")));
}

}  // namespace
