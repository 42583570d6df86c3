// The client against outside input and the end of its session: hostile
// layout files, a start script that never ends, drops of very many or
// malformed names, leftovers of killed clients, and the version view's
// product across the end of the start-up.
#include <signal.h>
#include <sys/wait.h>

#include <chrono>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <sstream>

#include "base/sys/files/file_replace.h"
#include "base/sys/files/private_dir.h"
#include "base/sys/sys_env.h"
#include "base/sys/sys_state.h"
#include "programs/sorvelain/tests/client_fixture.h"

namespace clienttest {
namespace {

using Clock = std::chrono::steady_clock;

constexpr int kScreenWidth = 1024;
constexpr int kScreenHeight = 768;
// Every least size and every least visible part the client keeps.
constexpr int kLeastWidth = 100;
constexpr int kLeastHeight = 60;
constexpr int kLeastVisible = 50;

// The values of the layout file's lines, by key.
std::map<std::string, long long> LayoutValues(const std::string& text) {
  std::map<std::string, long long> values;
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line)) {
    const std::size_t colon = line.find(':');
    if (colon == std::string::npos) continue;
    values[line.substr(0, colon)] = std::atoll(line.c_str() + colon + 1);
  }
  return values;
}

// "" when the window's rectangle fits the screen, else what is wrong.
std::string OffScreen(long long x, long long y, long long w, long long h) {
  std::ostringstream wrong;
  if (w < kLeastWidth || w > kScreenWidth) wrong << "width " << w << "; ";
  if (h < kLeastHeight || h > kScreenHeight) wrong << "height " << h << "; ";
  // Left of or above the screen some of it shows; past the far side none of
  // it may stand.
  if (x + w < kLeastVisible || (x > 0 && x + w > kScreenWidth)) wrong << "x " << x << "; ";
  if (y + h < kLeastVisible || (y > 0 && y + h > kScreenHeight)) wrong << "y " << y << "; ";
  return wrong.str();
}

class SoundnessTest : public ClientTest {
 protected:
  std::string Layout() const { return root_ + "/home/kivrasto.cfg"; }

  // The window's place and size as the server has it.
  std::map<std::string, long long> Geometry(const std::string& window) {
    std::string shell;
    RunTool({"xdotool", "getwindowgeometry", "--shell", window}, &shell);
    std::map<std::string, long long> v;
    std::istringstream lines(shell);
    std::string line;
    while (std::getline(lines, line))
      if (auto eq = line.find('='); eq != std::string::npos) v[line.substr(0, eq)] = std::atoll(line.c_str() + eq + 1);
    return v;
  }

  // Waits (20 s at most) for an output line starting with the text.
  bool WaitForOut(const std::string& prefix, std::string* line = nullptr) {
    std::size_t taken = 0;
    return x11test::WaitForLine(root_ + "/out.txt", &taken, prefix, line) ||
           x11test::WaitForLine(root_ + "/out.txt", &taken, prefix, line);
  }

  // Sends the signal and waits for the end: exit code and milliseconds.
  std::pair<int, long long> EndWith(int signal_number) {
    const auto sent = Clock::now();
    if (::kill(pid_, signal_number) != 0) return {-1, 0};
    const int code = WaitForExit();
    return {code, std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - sent).count()};
  }
};

constexpr const char* kSavingShutDown = "void ShutDown()\n{\n  SaveWindowLayout();\n  StdOut(\"ShutDown\");\n}\n";

TEST_F(SoundnessTest, HostileLayoutFilesStartSoonOnTheScreenAndAreSavedFitted) {
  struct Case {
    const char* what;
    const char* file;
  };
  const Case cases[] = {
      {"huge",
       "sorvelain.productwindow.x: 100000\nsorvelain.productwindow.y: 100000\nsorvelain.productwindow.w: 100000\n"
       "sorvelain.productwindow.h: 100000\nsorvelain.versionwindow.w: 20000\nsorvelain.versionwindow.h: 20000\n"
       "sorvelain.logwindow.w: 100000\n"},
      {"negative",
       "sorvelain.productwindow.x: -100000\nsorvelain.productwindow.y: -5000\nsorvelain.productwindow.w: -5\n"
       "sorvelain.productwindow.h: -5\nsorvelain.versionwindow.x: -2147483648\nsorvelain.logwindow.y: -99999\n"},
      {"overflowing",
       "sorvelain.productwindow.x: 2147483000\nsorvelain.productwindow.w: 2147483000\n"
       "sorvelain.productwindow.y: 99999999999\nsorvelain.productwindow.h: 2147483647\n"
       "sorvelain.versionwindow.y: 2147483647\nsorvelain.versionwindow.h: 2147483647\n"},
      {"non-numeric",
       "sorvelain.productwindow.x: abc\nsorvelain.productwindow.w: 1e9\nsorvelain.productwindow.h: --3\n"
       "sorvelain.logwindow.x: \x01\x02\nsorvelain.versionwindow.w: 0x7fffffff\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    WriteFile(Layout(), c.file);
    const auto started = Clock::now();
    Start(kSavingShutDown);
    const std::string window = WaitForWindow();
    ASSERT_NE(window, "") << Err();
    const auto shown = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - started).count();
    EXPECT_LT(shown, 2000) << "the product window took " << shown << " ms to show";
    std::printf("%s layout: the window showed after %lld ms\n", c.what, static_cast<long long>(shown));
    std::map<std::string, long long> g;
    // The frame may take a moment to reach its place after it showed.
    for (int i = 0; i < 20; ++i) {
      g = Geometry(window);
      if (OffScreen(g["X"], g["Y"], g["WIDTH"], g["HEIGHT"]).empty()) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    EXPECT_EQ(OffScreen(g["X"], g["Y"], g["WIDTH"], g["HEIGHT"]), "") << "the product window on the server";
    auto [code, ms] = EndWith(SIGTERM);
    EXPECT_EQ(code, 0) << Err();
    EXPECT_EQ(Out(), "ShutDown\n") << Err();
    const std::map<std::string, long long> saved = LayoutValues(ReadFile(Layout()));
    for (const char* window_name : {"productwindow", "versionwindow", "logwindow"}) {
      const std::string key = std::string("sorvelain.") + window_name + ".";
      ASSERT_EQ(saved.count(key + "w"), 1u) << window_name << ": " << ReadFile(Layout());
      EXPECT_EQ(OffScreen(saved.at(key + "x"), saved.at(key + "y"), saved.at(key + "w"), saved.at(key + "h")), "")
          << window_name << " as saved: " << ReadFile(Layout());
    }
  }
}

TEST_F(SoundnessTest, AStartUpLoopingForEverEndsOnSigtermOrSighupWithTheLayoutSaved) {
  struct Case {
    const char* entry;
    int signal_number;
  };
  const Case cases[] = {{"StartUp", SIGTERM}, {"StartUp", SIGHUP}, {"StartUpInterface", SIGTERM}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.entry) + " " + std::to_string(c.signal_number));
    fs::remove(Layout());
    Start("void " + std::string(c.entry) +
          "()\n{\n  int i;\n  i = 0;\n  StdOut(\"looping\");\n  loop { i = i + 1; }\n}\n" +
          std::string(kSavingShutDown));
    ASSERT_NE(WaitForWindow(), "") << Err();
    ASSERT_TRUE(WaitForOut("looping")) << Err();
    auto [code, ms] = EndWith(c.signal_number);
    EXPECT_EQ(code, 0) << Err();
    EXPECT_LT(ms, 2000) << "the client took " << ms << " ms to end";
    std::printf("signal %d ended the client looping in %s in %lld ms\n", c.signal_number, c.entry, ms);
    EXPECT_EQ(Out(), "looping\nShutDown\n") << Err();
    EXPECT_NE(ReadFile(Layout()).find("sorvelain.productwindow.w: "), std::string::npos) << "the layout is saved";
    EXPECT_EQ(boxes_, 0) << Err();
  }
}

// What holds the client waiting (a program System runs, a box, a menu)
// does not hold off the end of the session: the client ends within a
// second, and its ShutDown saves the layout.
TEST_F(SoundnessTest, ASignalEndsTheClientWaitingInSystemABoxOrAMenuAtOnce) {
  constexpr const char* kWaitingScript = R"(
class ProductView
{
  void ShowError(String text) { OKNotice(text); }
  void OnFail() { KVDatabase.Command("release product nothere w r1"); }
  void OnWait() { StdOut("waiting"); System("sleep 30"); }
  void Build()
  {
    Menu("&File", NULL);
    Button("&File/&Fail", "", OnFail);
    Button("&File/&Wait", "", OnWait);
  }
}
class MessageHandler
{
  void SystemError(String text) { ProductView.ShowError(text); }
}
void StartUpInterface()
{
  ProductView.Build();
}
)";
  struct Case {
    const char* what;
    // The keys that bring the client to wait; "" for the menu left open.
    const char* entry;
    const char* wait_for;
  };
  const Case cases[] = {{"System", "w", nullptr}, {"error box", "f", "^Orva - Error$"}, {"File menu", "", nullptr}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove(Layout());
    Start(std::string(kWaitingScript) + kSavingShutDown);
    const std::string window = WaitForWindow();
    ASSERT_NE(window, "") << Err();
    ASSERT_EQ(RunTool({"xdotool", "windowfocus", "--sync", window}), 0);
    ASSERT_EQ(RunTool({"xdotool", "key", "alt+f"}), 0);
    if (*c.entry != '\0') {
      ASSERT_EQ(RunTool({"xdotool", "key", c.entry}), 0);
    }
    if (c.wait_for != nullptr) {
      ASSERT_NE(WaitForWindow(c.wait_for), "") << Err();
    }
    if (std::string(c.entry) == "w") {
      ASSERT_TRUE(WaitForOut("waiting")) << Err();
    }
    // The menu's or the box's loop runs by now.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    const auto sent = Clock::now();
    ASSERT_EQ(::kill(pid_, SIGTERM), 0);
    int status = -1;
    const bool ended = sys_WaitProgramFor(pid_, 5000, status) == 0;
    const long long ms = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - sent).count();
    ASSERT_TRUE(ended) << "the client still runs 5 s after the signal\n" << Err();
    pid_ = 0;
    EXPECT_EQ(status, 0) << Err();
    EXPECT_LT(ms, 1000) << "the client took " << ms << " ms to end";
    std::printf("SIGTERM ended the client waiting in %s in %lld ms\n", c.what, ms);
    EXPECT_NE(Out().find("ShutDown\n"), std::string::npos) << Out() << Err();
    EXPECT_NE(ReadFile(Layout()).find("sorvelain.productwindow.w: "), std::string::npos) << "the layout is saved";
  }
}

// A home the layout cannot be written to: the failure's box at the close
// lets the end of the session through.
TEST_F(SoundnessTest, ABoxOfTheShutDownDoesNotHoldOffTheEndOfTheSession) {
  WriteFile(root_ + "/t.svx",
            std::string("class MessageHandler\n{\n  void SystemError(String text) { ProductView.ShowError(text); }\n}\n"
                        "class ProductView\n{\n  void ShowError(String text) { OKNotice(text); }\n}\n") +
                kSavingShutDown);
  Launch({root_ + "/bin/sorvelain", "-xprogram=" + root_ + "/t.svx"}, {"PW_BOX_RECORD=" + root_ + "/boxes.txt"});
  ASSERT_NE(WaitForWindow(), "") << Err();
  // Root writes whatever a mode says: a directory in the file's place keeps
  // the layout from being written instead.
  fs::remove(Layout());
  fs::create_directories(Layout());
  const auto sent = Clock::now();
  ASSERT_EQ(::kill(pid_, SIGTERM), 0);
  int status = -1;
  const bool ended = sys_WaitProgramFor(pid_, 5000, status) == 0;
  const long long ms = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - sent).count();
  ASSERT_TRUE(ended) << "a box at the close holds the client\n" << Err();
  pid_ = 0;
  EXPECT_LT(ms, 1000) << "the client took " << ms << " ms to end";
  EXPECT_EQ(Out(), "ShutDown\n") << Err();
  EXPECT_EQ(ReadFile(root_ + "/boxes.txt").rfind("error\tOrva - Error\t", 0), 0u)
      << "the failure is shown: " << ReadFile(root_ + "/boxes.txt") << Err();
}

TEST_F(SoundnessTest, AShutDownLoopingForEverIsCutAfterASignal) {
  Start("void ShutDown()\n{\n  SaveWindowLayout();\n  StdOut(\"ShutDown\");\n  loop { }\n}\n");
  ASSERT_NE(WaitForWindow(), "") << Err();
  auto [code, ms] = EndWith(SIGTERM);
  EXPECT_EQ(code, 0) << Err();
  EXPECT_LT(ms, 2000) << "the client took " << ms << " ms to end";
  EXPECT_EQ(Out(), "ShutDown\n");
}

constexpr const char* kDropScript = R"(
class ProductView
{
  int dropped(0);
  int ValidateDropOnProduct(int data, SVProduct product) { return 1; }
  void DropFileOnProduct(SVExternalFile file, SVProduct product)
  {
    dropped = dropped + 1;
    if (dropped == 1) StdOut("first " + file.GetFilespec());
  }
  void FootMessage(String text) { StdOut("foot " + text); }
}
void ShutDown()
{
  StdOut("dropped " + Str(ProductView.dropped));
}
)";

TEST_F(SoundnessTest, DropsTakeAtMostTheLimitAndRefuseNamesWithControlCharacters) {
  // The work version current: files dropped on the product reach the script.
  ASSERT_EQ(Kivrasto({"update", "product", "manual"}).exit_code, 0);
  ASSERT_EQ(Kivrasto({"set", "version", "manual", "w"}).exit_code, 0);
  const std::string dump = root_ + "/items.txt";
  WriteFile(root_ + "/t.svx", kDropScript);
  Launch({root_ + "/bin/sorvelain", "-xprogram=" + root_ + "/t.svx"}, {"SORVELAIN_ITEM_DUMP=" + dump});
  ASSERT_NE(WaitForWindow(), "") << Err();
  int x = -1, y = -1;
  for (int i = 0; i < 200 && x < 0; ++i) {
    std::istringstream in(ReadFile(dump));
    std::string view, kind, name;
    int left = 0, top = 0, right = 0, bottom = 0;
    while (in >> view >> kind >> left >> top >> right >> bottom && std::getline(in >> std::ws, name)) {
      while (!name.empty() && (name.back() == '\r' || name.back() == ' ')) name.pop_back();
      if (view == "product" && name == "manual") x = (left + right) / 2, y = (top + bottom) / 2;
    }
    if (x < 0) std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  ASSERT_GE(x, 0) << ReadFile(dump);
  const std::string to = std::to_string(x) + "," + std::to_string(y);

  // 200,000 names: the first 2000 reach the script, the rest are refused.
  std::string list;
  for (int i = 0; i < 200000; ++i) list += "file://" + root_ + "/many/name" + std::to_string(i) + "\r\n";
  WriteFile(root_ + "/many.uri", list);
  const auto sent = Clock::now();
  std::string peer_said;
  RunTool({XDNDPEER, "source", "--to", to, "--uri-file", root_ + "/many.uri"}, &peer_said);
  std::string line;
  ASSERT_TRUE(WaitForOut("foot Drop:", &line)) << peer_said << Out() << Err();
  const long long ms = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - sent).count();
  EXPECT_LT(ms, 5000) << "the drop took " << ms << " ms";
  std::printf("the drop of 200,000 names ended in %lld ms\n", ms);
  EXPECT_EQ(line, "foot Drop: 2000 of 200000 names taken; 198000 of 200000 names refused (at most 2000 a drop)");

  // A name with a line end inside is refused; the others of its list come.
  RunTool({XDNDPEER, "source", "--to", to, "--uri",
           "file://" + root_ + "/bad%0Aname\r\nfile://" + root_ + "/good%20name"},
          &peer_said);
  ASSERT_TRUE(WaitForOut("foot Drop: 1 of 2 names taken; 1 name(s) with a control character refused", &line))
      << peer_said << Out();
  auto [code, end_ms] = EndWith(SIGTERM);
  EXPECT_EQ(code, 0) << Err();
  EXPECT_NE(Out().find("first " + root_ + "/many/name0\n"), std::string::npos) << Out();
  EXPECT_NE(Out().find("dropped 2001\n"), std::string::npos) << "2000 of the long list and the good name: " << Out();
  EXPECT_EQ(Out().find("bad"), std::string::npos) << Out();
}

// A client killed while it saved its layout or while a drag held copies in
// its private directory leaves them; the next client removes them.
TEST_F(SoundnessTest, LeftoversOfAKilledClientGoAtTheNextStart) {
  const std::string temp = root_ + "/tmp";
  fs::create_directories(temp);
  ::chmod(temp.c_str(), 0700);
  WriteFile(Layout(), "sorvelain.productwindow.x: 5\n");
  int ready[2];
  ASSERT_EQ(::pipe(ready), 0);
  const pid_t killed = ::fork();
  if (killed == 0) {
    // What a client holds at those moments: the new layout file not yet
    // renamed, a copy of a dragged document.
    ::close(ready[0]);
    env_Set("ORVATMP", temp);
    sys_ResetForTests();
    FileReplacement replacement;
    const std::string dir = replacement.Open(Layout()) == 0 ? sys_PrivateDir() : "";
    if (!dir.empty()) WriteFile(dir + "/intro.txt", "copy");
    (void)!::write(ready[1], dir.empty() ? "n" : "y", 1);
    for (;;) ::pause();
  }
  ::close(ready[1]);
  char made = 'n';
  (void)!::read(ready[0], &made, 1);
  ::close(ready[0]);
  ::kill(killed, SIGKILL);
  ::waitpid(killed, nullptr, 0);
  ASSERT_EQ(made, 'y');
  auto leftovers = [&] {
    std::vector<std::string> found;
    for (const auto& dir : {root_ + "/home", temp})
      for (const auto& entry : fs::directory_iterator(dir)) {
        const std::string name = entry.path().filename();
        if (name.rfind("kivrasto.cfg_", 0) == 0 || name.rfind("kivrasto-", 0) == 0) found.push_back(name);
      }
    return found;
  };
  ASSERT_EQ(leftovers().size(), 2u);
  WriteFile(root_ + "/t.svx", "void Helper()\n{\n}\n");
  Launch({root_ + "/bin/sorvelain", "-xprogram=" + root_ + "/t.svx"}, {"ORVATMP=" + temp});
  ASSERT_NE(WaitForWindow(), "") << Err();
  EXPECT_EQ(leftovers(), std::vector<std::string>{}) << "after the start";
  EXPECT_EQ(ReadFile(Layout()), "sorvelain.productwindow.x: 5\n") << "the old layout stays";
  EXPECT_EQ(EndWith(SIGTERM).first, 0) << Err();
}

// The start-up shows a product in the version view; the redraw after it
// keeps that product (the version view's last layout, as the item dump has
// it, holds the product's versions), and the script hears of the change
// once.
TEST_F(SoundnessTest, TheVersionViewKeepsTheProductTheStartUpShowed) {
  // A work version: the version view has a version to show.
  ASSERT_EQ(Kivrasto({"update", "product", "manual"}).exit_code, 0);
  const std::string dump = root_ + "/items.txt";
  WriteFile(root_ + "/t.svx", R"(
class VersionView
{
  void ProductChanged(String product) { StdOut("changed " + product); }
}
void StartUp()
{
  SVProduct manual;
  manual.Constructor("manual", "", "/manual");
  SVProductView.Select(manual, 1);
  SVProductView.RefreshWindow(manual);
  SVVersionView.RefreshFromDisk();
  StdOut("StartUp done");
}
)");
  Launch({root_ + "/bin/sorvelain", "-xprogram=" + root_ + "/t.svx"}, {"SORVELAIN_ITEM_DUMP=" + dump});
  ASSERT_NE(WaitForWindow(), "") << Err();
  ASSERT_TRUE(WaitForOut("StartUp done")) << Out() << Err();
  // The redraw comes right after StartUp.
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  EXPECT_EQ(EndWith(SIGTERM).first, 0) << Err();
  EXPECT_EQ(Out(), "changed manual\nStartUp done\n") << Err();
  std::istringstream in(ReadFile(dump));
  std::string line;
  int versions = 0;
  while (std::getline(in, line)) versions += line.rfind("version ", 0) == 0 ? 1 : 0;
  EXPECT_GT(versions, 0) << "the version view shows no version of manual:\n" << ReadFile(dump);
}

}  // namespace
}  // namespace clienttest
