// Drag and drop between processes on a real X server: two clients on the
// demonstration store, a document of the first dragged with xdotool onto a
// product of the second; another XDND program dropping a file on a product
// and taking a dragged document as a file. Every wait is on something the
// programs show (the item dumps, their output, the peer's log lines).
#include <signal.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>

#include "programs/sorvelain/tests/client_fixture.h"

namespace clienttest {
namespace {

constexpr const char* kScript = R"(
class ProductView
{
  int ValidateDrag() { return 1; }
  int ValidateDropOnProduct(int data, SVProduct product)
  {
    StdOut("over " + product.GetProductName());
    return 1;
  }
  void DropFileOnProduct(SVExternalFile file, SVProduct product)
  {
    StdOut("DropFileOnProduct " + file.GetFilespec() + " | " + file.GetDataLabel() + " | " + product.GetProductName());
  }
}
)";

struct Box {
  int x = 0, y = 0;
};

// One client process with its own home (its window's place), item dump and
// output.
class Client {
 public:
  Client(std::string store, std::string name) : store_(std::move(store)), name_(std::move(name)) {}
  ~Client() {
    if (pid_ > 0) sys_StopProgram(pid_);
  }
  // shipped: the start script the client finds itself (the store's
  // svx/sorvelain.svx), else the test's. versions: where the version window
  // stands ("x,y,w,h"; in the corner by default).
  void Start(int x, int y, bool shipped = false, const std::string& versions = "760,560,250,200",
             const std::vector<std::string>& options = {}) {
    std::istringstream place(versions);
    std::string vx, vy, vw, vh;
    std::getline(place, vx, ',');
    std::getline(place, vy, ',');
    std::getline(place, vw, ',');
    std::getline(place, vh, ',');
    const std::string home = store_ + "/home-" + name_;
    WriteFile(home + "/kivrasto.cfg", "sorvelain.productwindow.x: " + std::to_string(x) +
                                          "\r\nsorvelain.productwindow.y: " + std::to_string(y) +
                                          "\r\nsorvelain.productwindow.w: 480\r\nsorvelain.productwindow.h: 340\r\n" +
                                          // The version and log windows show too: in the corner, away
                                          // from the product windows and the other program.
                                          "sorvelain.versionwindow.x: " + vx + "\r\nsorvelain.versionwindow.y: " + vy +
                                          "\r\nsorvelain.versionwindow.w: " + vw + "\r\nsorvelain.versionwindow.h: " + vh +
                                          std::string("\r\nsorvelain.logwindow.x: 760\r\nsorvelain.logwindow.y: 560\r\n"
                                                      "sorvelain.logwindow.w: 250\r\nsorvelain.logwindow.h: 200\r\n"));
    if (!settings.empty()) WriteFile(home + "/kvr5.cfg", settings);
    std::vector<std::string> argv = {store_ + "/bin/sorvelain"};
    if (!shipped) argv.push_back("-xprogram=" + store_ + "/dnd.svx");
    argv.insert(argv.end(), options.begin(), options.end());
    std::vector<std::string> env = {"CILBASE=" + store_ + "/cilbase.cil", "HOME=" + home,
                                    "PATH=" + store_ + "/bin:/usr/bin:/bin", "SORVELAIN_ITEM_DUMP=" + Dump(),
                                    "XDG_DATA_DIRS=" + store_ + "/xdg", "XDG_CONFIG_DIRS=" + store_ + "/xdg"};
    if (const char* display = std::getenv("DISPLAY")) env.push_back(std::string("DISPLAY=") + display);
    if (const char* trace = std::getenv("PW_TRACE")) env.push_back(std::string("PW_TRACE=") + trace);
    ASSERT_EQ(Spawn(argv, env, store_, Out(), store_ + "/err-" + name_ + ".txt", &pid_), 0);
  }
  // The screen middle of the item of the view ("product" or "version") as
  // the client's dump has it, waiting for it to show (20 s at most).
  // `tries` looks 100 ms apart.
  bool Find(const std::string& name, Box* at, const std::string& in_view = "product", int tries = 200) {
    for (int i = 0; i < tries; ++i) {
      std::istringstream in(ReadFile(Dump()));
      std::string line;
      while (std::getline(in, line)) {
        std::istringstream words(line);
        std::string view, kind, item;
        int left = 0, top = 0, right = 0, bottom = 0;
        words >> view >> kind >> left >> top >> right >> bottom;
        std::getline(words >> std::ws, item);
        while (!item.empty() && (item.back() == '\r' || item.back() == ' ')) item.pop_back();
        if (view == in_view && item == name) {
          *at = {(left + right) / 2, (top + bottom) / 2};
          return true;
        }
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return false;
  }
  // Waits (20 s at most) for an output line starting with the text.
  bool WaitForLine(const std::string& prefix, std::string* line) {
    size_t taken = 0;
    for (int i = 0; i < 2; ++i)
      if (x11test::WaitForLine(Out(), &taken, prefix, line)) return true;
    return false;
  }
  // Ends the client as the desktop does (SIGTERM); its exit code, or -1.
  int Terminate() {
    if (pid_ <= 0 || ::kill(pid_, SIGTERM) != 0) return -1;
    int status = -1;
    if (sys_WaitProgramFor(pid_, 20000, status) != 0) return -1;
    pid_ = 0;
    return status;
  }
  std::string Out() const { return store_ + "/out-" + name_ + ".txt"; }
  std::string Err() const { return ReadFile(store_ + "/err-" + name_ + ".txt"); }
  std::string Dump() const { return store_ + "/items-" + name_ + ".txt"; }
  // The settings of the client's home ("name := 'value';" lines), when any.
  std::string settings;

 private:
  std::string store_;
  std::string name_;
  pid_t pid_ = 0;
};

// Waits (20 s at most) until the visible product windows stand where their
// homes place them: the windows of both clients are 480x340, the first at
// 0,0 and the second below it. A window that still has another size or place
// would take the other one's pointer.
bool WindowsPlaced(int second_y, std::string* seen, const char* title = kProductTitle) {
  for (int i = 0; i < 200; ++i) {
    std::string ids;
    RunTool({"xdotool", "search", "--onlyvisible", "--name", title}, &ids);
    std::istringstream list(ids);
    std::string id;
    std::vector<std::string> boxes;
    int above = 0;
    int below = 0;
    while (list >> id) {
      std::string shell;
      RunTool({"xdotool", "getwindowgeometry", "--shell", id}, &shell);
      std::istringstream lines(shell);
      std::string line;
      std::map<std::string, std::string> v;
      while (std::getline(lines, line))
        if (auto eq = line.find('='); eq != std::string::npos) v[line.substr(0, eq)] = line.substr(eq + 1);
      boxes.push_back(v["X"] + "," + v["Y"] + " " + v["WIDTH"] + "x" + v["HEIGHT"]);
      // A window manager may shift a window by its frame and take the
      // frame from its size: what counts is one window above the line and
      // one at or below it.
      (std::atoi(v["Y"].c_str()) < second_y ? above : below) += 1;
    }
    std::sort(boxes.begin(), boxes.end());
    *seen = ::testing::PrintToString(boxes);
    if (above == 1 && below == 1) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  return false;
}

int Xdotool(const std::vector<std::string>& words) {
  std::vector<std::string> argv{"xdotool"};
  argv.insert(argv.end(), words.begin(), words.end());
  return RunTool(argv);
}

// Another program (the peer) drags the files onto the point and drops
// them there: its exit code, and in `said` what it heard.
int DropFiles(const Box& at, const std::vector<std::string>& files, std::string* said) {
  std::vector<std::string> argv = {XDNDPEER, "source", "--to", std::to_string(at.x) + "," + std::to_string(at.y)};
  for (const std::string& file : files) {
    argv.push_back("--file");
    argv.push_back(file);
  }
  said->clear();
  return RunTool(argv, said);
}

// A press held on the item long enough for the drag to start (five hold
// ticks of 50 ms), a move onto the point in steps; the release is the
// caller's, so that the hover can be seen first.
void HoldAndMove(const Box& from, const Box& to) {
  ASSERT_EQ(Xdotool({"mousemove", "--sync", std::to_string(from.x), std::to_string(from.y)}), 0);
  ASSERT_EQ(Xdotool({"mousedown", "1"}), 0);
  std::this_thread::sleep_for(std::chrono::milliseconds(700));
  for (int step = 1; step <= 4; ++step) {
    const int x = from.x + (to.x - from.x) * step / 4;
    const int y = from.y + (to.y - from.y) * step / 4;
    ASSERT_EQ(Xdotool({"mousemove", std::to_string(x), std::to_string(y)}), 0);
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
}

class DndX11Test : public ::testing::Test {
 protected:
  void SetUp() override {
    store_ = tree_.Root() + "/demo";
    ASSERT_EQ(MakeDemo(store_), "");
    const std::vector<std::string> env = {"CILBASE=" + store_ + "/cilbase.cil", "KIVRASTO_ROOT=" + store_,
                                          "HOME=" + tree_.Root(), "PATH=/usr/bin:/bin"};
    for (const std::vector<std::string>& command :
         std::vector<std::vector<std::string>>{{"update", "product", "guide"}, {"set", "version", "guide", "w"}}) {
      auto run = tooltest::RunTool(KV_KIVRASTO, command, env, store_);
      ASSERT_EQ(run.exit_code, 0) << run.out << run.err;
    }
    fs::create_directories(store_ + "/bin");
    fs::copy_file(SORVELAIN, store_ + "/bin/sorvelain", fs::copy_options::overwrite_existing);
    WriteFile(store_ + "/dnd.svx", kScript);
  }
  void KeepScreen(const std::string& name) {
    fs::path keep = fs::path(KV_BINARY_DIR) / "programs" / "x11-snapshots";
    fs::create_directories(keep);
    EXPECT_EQ(RunTool({PW_GRAB, (keep / name).string()}), 0);
  }

  consoletest::TempTree tree_;
  std::string store_;
};

TEST_F(DndX11Test, ADocumentOfOneClientDropsOnAProductOfAnotherAndOnAnotherProgram) {
  Client first(store_, "first");
  Client second(store_, "second");
  Box manual, intro, guide;
  // One after the other: each window is placed and shown before the next
  // one comes.
  first.Start(0, 0);
  ASSERT_TRUE(first.Find("manual", &manual)) << first.Err();
  second.Start(0, 400);
  ASSERT_TRUE(second.Find("guide", &guide)) << second.Err();
  std::string seen;
  ASSERT_TRUE(WindowsPlaced(400, &seen)) << seen;
  // The dump written before the window came to its place names the old
  // place: the one after it does.
  for (int i = 0; i < 200 && (second.Find("guide", &guide), guide.y < 400); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  ASSERT_GE(guide.y, 400) << ReadFile(second.Dump());
  // Open the manual in the first client and select its intro.
  ASSERT_EQ(Xdotool({"mousemove", "--sync", std::to_string(manual.x), std::to_string(manual.y)}), 0);
  ASSERT_EQ(Xdotool({"click", "--repeat", "2", "--delay", "60", "1"}), 0);
  ASSERT_TRUE(first.Find("intro.txt", &intro)) << first.Err();
  ASSERT_EQ(Xdotool({"mousemove", "--sync", std::to_string(intro.x), std::to_string(intro.y), "click", "1"}), 0);

  std::string line;
  // Another program's file, its name with a blank, arrives whole.
  const std::string blank = store_ + "/a file with blanks.txt";
  WriteFile(blank, "x");
  std::string peer_said;
  ASSERT_EQ(DropFiles(guide, {blank}, &peer_said), 0) << peer_said;
  ASSERT_TRUE(second.WaitForLine("DropFileOnProduct " + blank, &line))
      << peer_said << "\nfirst out:\n" << ReadFile(first.Out()) << "\nsecond out:\n" << ReadFile(second.Out());
  EXPECT_EQ(line, "DropFileOnProduct " + blank + " | a file with blanks.txt | guide");

  HoldAndMove(intro, guide);
  // The second client hears the drag over guide before the release.
  ASSERT_TRUE(second.WaitForLine("over guide", &line)) << second.Err() << first.Err();
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  KeepScreen("sorvelain-dnd-hover.png");
  ASSERT_EQ(Xdotool({"mouseup", "1"}), 0);
  ASSERT_TRUE(second.WaitForLine("DropFileOnProduct " + store_ + "/docs", &line))
      << "second:\n" << second.Err() << "\nfirst:\n" << first.Err() << ReadFile(second.Out());
  // The document's file (the release's, as the work version holds it
  // unchanged), its name, the product it went on.
  const std::string suffix_of_drop = " | intro.txt | guide";
  ASSERT_GT(line.size(), suffix_of_drop.size());
  EXPECT_EQ(line.substr(line.size() - suffix_of_drop.size()), suffix_of_drop) << line;
  const std::string dropped = line.substr(18, line.size() - 18 - suffix_of_drop.size());
  EXPECT_EQ(ReadFile(dropped), "The intro of the manual, second edition.\r\n") << line;

  // Another program takes the dragged document as a file: a readable copy
  // in the first client's private directory.
  RunningTool peer;
  ASSERT_TRUE(peer.Start({XDNDPEER, "target", "--at", "600,200"}, "dnd-peer"));
  HoldAndMove(intro, {peer.X(60), peer.Y(40)});
  ASSERT_TRUE(peer.WaitForLine("enter ")) << peer.Log() << first.Err();
  ASSERT_EQ(Xdotool({"mouseup", "1"}), 0);
  std::string file;
  ASSERT_TRUE(peer.WaitForLine("file ", &file)) << peer.Log() << first.Err();
  const std::string suffix = " readable";
  ASSERT_GT(file.size(), suffix.size());
  EXPECT_EQ(file.substr(file.size() - suffix.size()), suffix) << peer.Log();
  const fs::path copy = file.substr(5, file.size() - 5 - suffix.size());
  EXPECT_EQ(copy.filename(), "intro.txt");
  EXPECT_EQ(copy.parent_path().filename().string().rfind("kivrasto-", 0), 0u) << copy;
  EXPECT_EQ(ReadFile(copy.string()), "The intro of the manual, second edition.\r\n");
  peer.Stop();

  EXPECT_EQ(second.Terminate(), 0) << second.Err();
  EXPECT_EQ(first.Terminate(), 0) << first.Err();
  EXPECT_FALSE(fs::exists(copy.parent_path())) << "the private directory goes with the client";
}

// The shipped script with every footer text also printed ("foot TEXT"),
// so that the test reads what the footer shows.
void PrintFooter(const std::string& script) {
  const std::regex left(R"((\s*)LeftFoot\(([^;]*)\);)");
  WriteFile(script, std::regex_replace(ReadFile(script), left, "$1StdOut(\"foot \" + $2);$1LeftFoot($2);"));
}

// The last line of the file that starts with the prefix, without it.
std::string LastLine(const std::string& file, const std::string& prefix) {
  std::istringstream in(ReadFile(file));
  std::string last;
  for (std::string line; std::getline(in, line);)
    if (line.rfind(prefix, 0) == 0) last = line.substr(prefix.size());
  return last;
}

// Every file of the tree with its contents, to see that nothing changed.
std::string TreeState(const std::string& root) {
  std::vector<std::string> entries;
  for (const auto& entry : fs::recursive_directory_iterator(root)) {
    std::string line = entry.path().string();
    if (entry.is_regular_file()) line += " " + ReadFile(entry.path().string());
    entries.push_back(line);
  }
  std::sort(entries.begin(), entries.end());
  std::string state;
  for (const std::string& entry : entries) state += entry + "\n";
  return state;
}

TEST_F(DndX11Test, TheShippedScriptTakesFilesAndDocumentsAndRefusesWhatAProductCannotTake) {
  const std::vector<std::string> env = {"CILBASE=" + store_ + "/cilbase.cil", "KIVRASTO_ROOT=" + store_,
                                        "HOME=" + tree_.Root(), "PATH=/usr/bin:/bin"};
  auto kivrasto = [&](const std::vector<std::string>& words) { return tooltest::RunTool(KV_KIVRASTO, words, env, store_); };
  PrintFooter(store_ + "/svx/sorvelain.svx");
  // A product without any version.
  fs::create_directories(store_ + "/docs/empty");
  ASSERT_EQ(kivrasto({"create", "product", "empty", store_ + "/docs/empty"}).exit_code, 0);
  Client first(store_, "first");
  Client second(store_, "second");
  Box manual, intro, guide, empty;
  first.Start(0, 0, true);
  ASSERT_TRUE(first.Find("manual", &manual)) << first.Err();
  ASSERT_TRUE(first.Find("empty", &empty)) << first.Err();
  second.Start(0, 400, true);
  ASSERT_TRUE(second.Find("guide", &guide)) << second.Err();
  std::string seen;
  ASSERT_TRUE(WindowsPlaced(400, &seen, kShippedTitle)) << seen;
  for (int i = 0; i < 200 && (second.Find("guide", &guide), guide.y < 400); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  ASSERT_GE(guide.y, 400) << ReadFile(second.Dump());
  first.Find("manual", &manual);
  first.Find("empty", &empty);

  // Another program's file on manual becomes a document of its work version.
  const std::string file = store_ + "/dropped-notes.txt";
  WriteFile(file, "Dropped.\r\n");
  std::string peer_said;
  EXPECT_EQ(DropFiles(manual, {file}, &peer_said), 0) << peer_said << first.Err();
  EXPECT_NE(peer_said.find("finished 1"), std::string::npos) << peer_said;
  KeepScreen("sorvelain-dnd-created.png");
  auto got = kivrasto({"get", "document", "(manual;w)dropped-notes.txt"});
  ASSERT_EQ(got.exit_code, 0) << got.out << got.err << first.Err();
  EXPECT_EQ(ReadFile(got.out.substr(0, got.out.find_first_of("\r\n"))), "Dropped.\r\n") << got.out;

  // A drop that makes nothing is answered as not taken (so that a program
  // that moved the file keeps it), and the footer says why: a name the
  // store refuses, and a file that went away before it was copied, which
  // leaves no document recorded without its file.
  const auto cil = kivrasto({"show", "cil", "manual", "w"});
  ASSERT_EQ(cil.exit_code, 0) << cil.out << cil.err;
  const std::string cil_file = cil.out.substr(0, cil.out.find_first_of("\r\n"));
  WriteFile(store_ + "/a file with blanks.txt", "x");
  struct Refused {
    std::string name;
    std::string footer;
  };
  for (const Refused& drop : {Refused{"a file with blanks.txt", "illegal document identity"},
                              Refused{"gone.txt", "gone.txt"}}) {
    EXPECT_EQ(DropFiles(manual, {store_ + "/" + drop.name}, &peer_said), 1)
        << drop.name << "\n" << peer_said << first.Err();
    EXPECT_NE(peer_said.find("finished 0 None"), std::string::npos) << peer_said;
    const std::string footer = LastLine(first.Out(), "foot ");
    EXPECT_NE(footer.find(drop.footer), std::string::npos) << drop.name << ": the footer shows: " << footer;
    EXPECT_EQ(ReadFile(cil_file).find(drop.name), std::string::npos) << ReadFile(cil_file);
  }
  // A good name still arrives after them.
  WriteFile(store_ + "/more-notes.txt", "More.\r\n");
  EXPECT_EQ(DropFiles(manual, {store_ + "/more-notes.txt"}, &peer_said), 0) << peer_said << first.Err();
  EXPECT_NE(ReadFile(cil_file).find("more-notes.txt"), std::string::npos) << ReadFile(cil_file);

  // On a product without a version the peer hears the drop refused, and
  // the store stays as it was.
  const std::string before = TreeState(store_ + "/docs") + ReadFile(store_ + "/cilbase.cil");
  EXPECT_EQ(DropFiles(empty, {file}, &peer_said), 1) << peer_said << first.Err();
  // The view refuses it while the drag passes: the peer hears so before
  // any drop, and drops nothing.
  EXPECT_NE(peer_said.find("status 0 None"), std::string::npos) << peer_said;
  EXPECT_EQ(peer_said.find("status 1"), std::string::npos) << peer_said;
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  KeepScreen("sorvelain-dnd-refused.png");
  EXPECT_EQ(TreeState(store_ + "/docs") + ReadFile(store_ + "/cilbase.cil"), before);

  // A document of the first client dragged onto guide of the second.
  ASSERT_EQ(Xdotool({"mousemove", "--sync", std::to_string(manual.x), std::to_string(manual.y)}), 0);
  ASSERT_EQ(Xdotool({"click", "--repeat", "2", "--delay", "60", "1"}), 0);
  ASSERT_TRUE(first.Find("intro.txt", &intro)) << first.Err();
  ASSERT_EQ(Xdotool({"mousemove", "--sync", std::to_string(intro.x), std::to_string(intro.y), "click", "1"}), 0);
  HoldAndMove(intro, guide);
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  ASSERT_EQ(Xdotool({"mouseup", "1"}), 0);
  // Created first, then filled: wait for the contents.
  tooltest::ToolRun arrived;
  std::string contents;
  for (int i = 0; i < 100 && contents.empty(); ++i) {
    arrived = kivrasto({"get", "document", "(guide;w)intro.txt"});
    if (arrived.exit_code == 0) contents = ReadFile(arrived.out.substr(0, arrived.out.find_first_of("\r\n")));
    if (contents.empty()) std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  ASSERT_EQ(arrived.exit_code, 0) << arrived.out << arrived.err << second.Err() << first.Err();
  EXPECT_EQ(contents, "The intro of the manual, second edition.\r\n");

  EXPECT_EQ(second.Terminate(), 0) << second.Err();
  EXPECT_EQ(first.Terminate(), 0) << first.Err();
}

// The version chosen in the version window is the product's own: fix,
// then w, stays w through File > Refresh, and a file dropped on manual then
// is made in w, not in fix.
TEST_F(DndX11Test, AVersionChosenAgainStaysThroughARefreshAndTakesTheDrop) {
  const std::vector<std::string> env = {"CILBASE=" + store_ + "/cilbase.cil", "KIVRASTO_ROOT=" + store_,
                                        "HOME=" + tree_.Root(), "PATH=/usr/bin:/bin"};
  auto kivrasto = [&](const std::vector<std::string>& words) { return tooltest::RunTool(KV_KIVRASTO, words, env, store_); };
  PrintFooter(store_ + "/svx/sorvelain.svx");
  Client first(store_, "first");
  first.Start(0, 0, true, "520,0,480,400");
  Box manual, version;
  ASSERT_TRUE(first.Find("manual", &manual)) << first.Err();
  std::string window;
  ASSERT_EQ(RunTool({"xdotool", "search", "--sync", "--onlyvisible", "--name", kShippedTitle}, &window), 0);
  window = window.substr(0, window.find('\n'));
  auto click = [](const Box& at, int count) {
    ASSERT_EQ(Xdotool({"mousemove", "--sync", std::to_string(at.x), std::to_string(at.y)}), 0);
    ASSERT_EQ(Xdotool({"click", "--repeat", std::to_string(count), "--delay", "60", "1"}), 0);
  };
  click(manual, 1);
  std::string line;
  for (const char* name : {"fix", "w"}) {
    ASSERT_TRUE(first.Find(name, &version, "version")) << name << "\n" << ReadFile(first.Dump()) << first.Err();
    click(version, 2);
    ASSERT_TRUE(first.WaitForLine(std::string("foot Showing manual ") + name, &line)) << name << first.Err();
  }
  // File > Refresh lays the view out anew, which writes the item dump.
  const auto dumped = fs::last_write_time(first.Dump());
  ASSERT_EQ(Xdotool({"windowfocus", "--sync", window}), 0);
  ASSERT_EQ(Xdotool({"key", "alt+f"}), 0);
  ASSERT_EQ(Xdotool({"key", "r"}), 0);
  for (int i = 0; i < 100 && fs::last_write_time(first.Dump()) == dumped; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  ASSERT_NE(fs::last_write_time(first.Dump()), dumped) << "no refresh";
  std::this_thread::sleep_for(std::chrono::milliseconds(300));

  const std::string file = store_ + "/meant-for-w.txt";
  WriteFile(file, "Meant for w.\r\n");
  ASSERT_TRUE(first.Find("manual", &manual)) << first.Err();
  std::string peer_said;
  EXPECT_EQ(DropFiles(manual, {file}, &peer_said), 0) << peer_said << first.Err();
  EXPECT_NE(peer_said.find("finished 1"), std::string::npos) << peer_said;
  const std::string created = LastLine(first.Out(), "foot ");
  EXPECT_EQ(created.rfind("Created (manual;w)meant-for-w.txt", 0), 0u) << created;
  EXPECT_EQ(kivrasto({"get", "document", "(manual;w)meant-for-w.txt"}).exit_code, 0);
  EXPECT_NE(kivrasto({"get", "document", "(manual;fix)meant-for-w.txt"}).exit_code, 0);
  EXPECT_EQ(first.Terminate(), 0) << first.Err();
}

// Another program's drags that pass over the window and go on without a
// drop, however they end (led away, or their program gone), over a
// document in work, over a product that refuses them while they pass and
// over one that would take them: the timed refresh (every 30 s) runs after
// them (a document made after the last shows), and the selection is the
// one from before the drags. Twice ten drags, the last of each ending
// another way.
TEST_F(DndX11Test, DragsThatPassWithoutADropGiveTheTimedRefreshAndTheSelectionBack) {
  const std::vector<std::string> env = {"CILBASE=" + store_ + "/cilbase.cil", "KIVRASTO_ROOT=" + store_,
                                        "HOME=" + tree_.Root(), "PATH=/usr/bin:/bin"};
  auto kivrasto = [&](const std::vector<std::string>& words) { return tooltest::RunTool(KV_KIVRASTO, words, env, store_); };
  PrintFooter(store_ + "/svx/sorvelain.svx");
  Client first(store_, "first");
  first.Start(0, 0, true, "520,0,480,400");
  Box manual, install;
  ASSERT_TRUE(first.Find("manual", &manual)) << first.Err();
  auto click = [](const Box& at, int count) {
    ASSERT_EQ(Xdotool({"mousemove", "--sync", std::to_string(at.x), std::to_string(at.y)}), 0);
    ASSERT_EQ(Xdotool({"click", "--repeat", std::to_string(count), "--delay", "60", "1"}), 0);
  };
  click(manual, 2);
  ASSERT_TRUE(first.Find("install.txt", &install)) << first.Err();
  std::this_thread::sleep_for(std::chrono::milliseconds(800));
  click(install, 1);
  std::this_thread::sleep_for(std::chrono::milliseconds(300));

  const std::string file = store_ + "/passing.txt";
  WriteFile(file, "Passing by.\r\n");
  struct Drag {
    const char* target;
    const char* how;
  };
  const Drag drags[] = {{"intro.txt", "--away"}, {"samples", "--vanish"}, {"guide", "--away"},
                        {"intro.txt", "--vanish"}, {"samples", "--away"}};
  for (int round = 0; round < 2; ++round) {
    for (int i = 0; i < 10; ++i) {
      // The last of the first round leads away from the refusing product,
      // the last of the second ends its program over the document.
      const Drag& drag = drags[(i + round * 4) % 5];
      Box at;
      ASSERT_TRUE(first.Find(drag.target, &at)) << drag.target << "\n" << ReadFile(first.Dump());
      std::string said;
      EXPECT_EQ(RunTool({XDNDPEER, "source", "--to", std::to_string(at.x) + "," + std::to_string(at.y), "--file",
                         file, drag.how},
                        &said),
                0)
          << round << "/" << i << " " << drag.target << " " << drag.how << "\n" << said << first.Err();
    }
    // Made after the drags: only a refresh after them shows the document.
    const std::string made = "made-" + std::to_string(round) + ".txt";
    ASSERT_EQ(kivrasto({"create", "document", "(manual;w)" + made}).exit_code, 0);
    Box shown;
    EXPECT_TRUE(first.Find(made, &shown, "product", 350))
        << "no timed refresh within 35 s after the drags of round " << round << "\n" << ReadFile(first.Dump());
  }
  // The selection is install.txt still: Document > Update takes it.
  std::string window;
  ASSERT_EQ(RunTool({"xdotool", "search", "--sync", "--onlyvisible", "--name", kShippedTitle}, &window), 0);
  window = window.substr(0, window.find('\n'));
  ASSERT_EQ(Xdotool({"windowfocus", "--sync", window}), 0);
  ASSERT_EQ(Xdotool({"key", "alt+d"}), 0);
  ASSERT_EQ(Xdotool({"key", "u"}), 0);
  std::string line;
  EXPECT_TRUE(first.WaitForLine("foot Updated (manual;w)install.txt", &line))
      << "the selection is not install.txt any more: " << LastLine(first.Out(), "foot ");
  EXPECT_EQ(first.Terminate(), 0) << first.Err();
}

// Another program that drops where the drag was refused as it passed (a
// released product, the empty canvas): it hears the drop refused and that
// nothing was taken, the footer and the log say why, and the store stays
// byte for byte as it was.
TEST_F(DndX11Test, ADropThatComesWhereTheDragWasRefusedTakesNothingAndSaysWhy) {
  PrintFooter(store_ + "/svx/sorvelain.svx");
  Client first(store_, "first");
  first.Start(0, 0, true);
  Box manual, samples;
  ASSERT_TRUE(first.Find("manual", &manual)) << first.Err();
  ASSERT_EQ(Xdotool({"mousemove", "--sync", std::to_string(manual.x), std::to_string(manual.y)}), 0);
  ASSERT_EQ(Xdotool({"click", "--repeat", "2", "--delay", "60", "1"}), 0);
  ASSERT_TRUE(first.Find("samples", &samples)) << first.Err();
  // A point of the product window that no item covers.
  Box empty{-1, -1};
  std::istringstream dump(ReadFile(first.Dump()));
  std::vector<std::array<int, 4>> boxes;
  for (std::string line; std::getline(dump, line);) {
    std::istringstream words(line);
    std::string view, kind;
    std::array<int, 4> b{};
    if (words >> view >> kind >> b[0] >> b[1] >> b[2] >> b[3] && view == "product") boxes.push_back(b);
  }
  for (int y = 280; y >= 80 && empty.x < 0; y -= 20)
    for (int x = 420; x >= 300 && empty.x < 0; x -= 20)
      if (std::none_of(boxes.begin(), boxes.end(),
                       [&](const auto& b) { return x >= b[0] - 4 && x <= b[2] + 4 && y >= b[1] - 4 && y <= b[3] + 4; }))
        empty = {x, y};
  ASSERT_GE(empty.x, 0) << ReadFile(first.Dump());

  const std::string file = store_ + "/dropped-anyway.txt";
  WriteFile(file, "Dropped anyway.\r\n");
  const std::string before = TreeState(store_ + "/docs") + ReadFile(store_ + "/cilbase.cil");
  struct Case {
    const char* where;
    Box at;
    std::string why;
  };
  for (const Case& c : {Case{"samples", samples, "Drop not taken: samples is not in a work version"},
                        Case{"the empty canvas", empty, "Drop not taken: no item there takes it"}}) {
    std::string said;
    EXPECT_EQ(RunTool({XDNDPEER, "source", "--to", std::to_string(c.at.x) + "," + std::to_string(c.at.y), "--file",
                       file, "--anyway"},
                      &said),
              1)
        << c.where << ": xdndpeer 0 taken, 1 refused, 2 no answer\n" << said << first.Err();
    EXPECT_NE(said.find("status 0 None"), std::string::npos) << c.where << "\n" << said;
    EXPECT_NE(said.find("finished 0 None"), std::string::npos) << c.where << "\n" << said;
    std::string line;
    EXPECT_TRUE(first.WaitForLine("foot " + c.why, &line))
        << c.where << ": the footer shows " << LastLine(first.Out(), "foot ") << "\n" << first.Err();
  }
  // The log window (its home puts it at 760,560) holds the two reasons,
  // one a line, and nothing else.
  const x11test::Box lines{764, 583, 988, 615};
  const fs::path reference = ReferencePicture(__FILE__, "log-refused-anyway.png");
  const fs::path grabbed = fs::path(store_) / "log.png";
  pw::Surface screen;
  bool shown = false;
  for (int i = 0; i < 50 && !shown; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    shown = RunTool({PW_GRAB, grabbed.string()}) == 0 && ReadPng(grabbed.string(), &screen) &&
            MatchesReference(screen, lines, reference);
  }
  EXPECT_TRUE(MatchesReference(screen, lines, reference))
      << "see programs/x11-snapshots/sorvelain-dnd-refused-anyway.png";
  KeepScreen("sorvelain-dnd-refused-anyway.png");
  EXPECT_EQ(TreeState(store_ + "/docs") + ReadFile(store_ + "/cilbase.cil"), before);
  EXPECT_EQ(first.Terminate(), 0) << first.Err();
}

// A source that drops where the drag was refused and then never hands over
// its data (a program that hangs) holds nothing up: the reason needs no
// names, so none are asked for; the source hears at once that nothing was
// taken, a double click made then shows long before the 10 s a source is given to
// answer would have passed, and the footer says why.
TEST_F(DndX11Test, ASilentSourceThatDropsWhereItWasRefusedIsAnsweredAtOnce) {
  PrintFooter(store_ + "/svx/sorvelain.svx");
  Client first(store_, "first");
  first.Start(0, 0, true, "520,0,480,400");
  Box manual, samples, guide, shown;
  ASSERT_TRUE(first.Find("manual", &manual)) << first.Err();
  ASSERT_EQ(Xdotool({"mousemove", "--sync", std::to_string(manual.x), std::to_string(manual.y)}), 0);
  ASSERT_EQ(Xdotool({"click", "--repeat", "2", "--delay", "60", "1"}), 0);
  ASSERT_TRUE(first.Find("samples", &samples)) << first.Err();
  ASSERT_TRUE(first.Find("guide", &guide)) << first.Err();
  ASSERT_FALSE(first.Find("start.txt", &shown, "product", 1)) << "guide shows opened before it was clicked";

  const std::string file = store_ + "/dropped-silently.txt";
  WriteFile(file, "Dropped, then silence.\r\n");
  const fs::path log = fs::path(store_) / "silent-peer.log";
  int peer_exit = -1;
  std::thread peer([&] {
    peer_exit = RunTool({XDNDPEER, "source", "--to", std::to_string(samples.x) + "," + std::to_string(samples.y),
                         "--file", file, "--anyway", "--silent", "--log", log.string()});
  });
  // The refusal of the position comes just before the drop, whose finish
  // follows at once: 30 looks 100 ms apart, where a source is given 10 s.
  // A click before the drop's end would be undone by it (the selection from
  // before the drag comes back).
  std::size_t taken = 0;
  bool answered = x11test::WaitForLine(log, &taken, "status 0");
  for (int i = 0; i < 30 && answered && ReadFile(log.string()).find("finished") == std::string::npos; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  answered = answered && ReadFile(log.string()).find("finished") != std::string::npos;
  ASSERT_EQ(Xdotool({"mousemove", "--sync", std::to_string(guide.x), std::to_string(guide.y)}), 0);
  ASSERT_EQ(Xdotool({"click", "--repeat", "2", "--delay", "60", "1"}), 0);
  // Guide opens, its document showing: 60 looks 100 ms apart, well within
  // the time a source is given.
  const bool clicked = first.Find("start.txt", &shown, "product", 60);
  peer.join();
  const std::string said = ReadFile(log.string());
  EXPECT_TRUE(answered) << said;
  EXPECT_TRUE(clicked) << "the double click on guide did not show within 6 s\n"
                       << ReadFile(first.Dump());
  EXPECT_EQ(peer_exit, 1) << "xdndpeer 0 taken, 1 refused, 2 no answer\n" << said;
  EXPECT_NE(said.find("finished 0 None"), std::string::npos) << said;
  EXPECT_EQ(said.find("unanswered"), std::string::npos) << "the data was asked for\n" << said;
  std::string line;
  EXPECT_TRUE(first.WaitForLine("foot Drop not taken: samples is not in a work version", &line))
      << "the footer shows " << LastLine(first.Out(), "foot ") << "\n" << first.Err();
  EXPECT_EQ(first.Terminate(), 0) << first.Err();
}

// Other programs that drop files on manual and hand over their
// data late, never, or end at the request: the client runs on meanwhile (a
// double click made while the data is on its way opens guide before the
// data comes), the late data is taken by manual, where it was dropped,
// though guide's documents show at that point by then, and where none came the footer says
// why once the time is up (6 s here, time enough for the
// double click on a loaded machine) or the source has gone; the source
// still there hears that nothing was taken. A list's entries that name no
// file here are named with why.
TEST_F(DndX11Test, ADropWhoseDataComesLateOrNeverLeavesTheClientRunningAndSaysWhy) {
  const std::vector<std::string> env = {"CILBASE=" + store_ + "/cilbase.cil", "KIVRASTO_ROOT=" + store_,
                                        "HOME=" + tree_.Root(), "PATH=/usr/bin:/bin"};
  PrintFooter(store_ + "/svx/sorvelain.svx");
  Client first(store_, "first");
  first.settings = "DropWaitSeconds := '6';\r\n";
  first.Start(0, 0, true, "520,0,480,400");
  Box manual, guide, shown;
  ASSERT_TRUE(first.Find("manual", &manual)) << first.Err();
  ASSERT_TRUE(first.Find("guide", &guide)) << first.Err();
  ASSERT_FALSE(first.Find("start.txt", &shown, "product", 1)) << "guide shows opened before it was clicked";
  const std::string to = std::to_string(manual.x) + "," + std::to_string(manual.y);

  // Late: the source answers once told to, after the double click showed.
  const std::string late = store_ + "/late.txt";
  WriteFile(late, "Late.\r\n");
  const fs::path go = fs::path(store_) / "go";
  const fs::path late_log = fs::path(store_) / "late-peer.log";
  int late_exit = -1;
  std::thread peer([&] {
    late_exit = RunTool({XDNDPEER, "source", "--to", to, "--file", late, "--answer-when", go.string(), "--log",
                         late_log.string()});
  });
  std::size_t taken = 0;
  const bool asked = x11test::WaitForLine(late_log, &taken, "asked text/uri-list");
  if (asked) {
    EXPECT_EQ(Xdotool({"mousemove", "--sync", std::to_string(guide.x), std::to_string(guide.y)}), 0);
    EXPECT_EQ(Xdotool({"click", "--repeat", "2", "--delay", "60", "1"}), 0);
  }
  const bool clicked = asked && first.Find("start.txt", &shown, "product", 200);
  WriteFile(go.string(), "go");
  peer.join();
  const std::string said = ReadFile(late_log.string());
  ASSERT_TRUE(asked) << said << first.Err();
  EXPECT_TRUE(clicked) << "the double click on guide did not show while the data was on its way\n"
                       << ReadFile(first.Dump());
  EXPECT_EQ(late_exit, 0) << "xdndpeer 0 taken, 1 refused, 2 no answer\n" << said << first.Err();
  EXPECT_NE(said.find("finished 1"), std::string::npos) << said << ReadFile(first.Out());
  auto got = tooltest::RunTool(KV_KIVRASTO, {"get", "document", "(manual;w)late.txt"}, env, store_);
  ASSERT_EQ(got.exit_code, 0) << got.out << got.err << ReadFile(first.Out());
  EXPECT_EQ(ReadFile(got.out.substr(0, got.out.find_first_of("\r\n"))), "Late.\r\n");

  // Never, and a source that ends at the request: the reason in the footer.
  struct Case {
    const char* how;
    int exit;  // xdndpeer's: 1 refused; 0 for one that ended itself
    const char* foot;
  };
  for (const Case& c : {Case{"--silent", 1, "Drop not taken: the source sent no data within 6 s"},
                        Case{"--die", 0, "Drop not taken: the source ended before it sent its data"}}) {
    const std::string file = store_ + "/never.txt";
    WriteFile(file, "Never.\r\n");
    first.Find("manual", &manual);
    std::string peer_said;
    EXPECT_EQ(RunTool({XDNDPEER, "source", "--to", std::to_string(manual.x) + "," + std::to_string(manual.y),
                       "--file", file, c.how},
                      &peer_said),
              c.exit)
        << c.how << "\n" << peer_said << first.Err();
    if (c.exit == 1) {
      EXPECT_NE(peer_said.find("finished 0 None"), std::string::npos) << c.how << "\n" << peer_said;
    }
    std::string line;
    EXPECT_TRUE(first.WaitForLine(std::string("foot ") + c.foot, &line))
        << c.how << ": the footer shows " << LastLine(first.Out(), "foot ") << "\n" << first.Err();
  }

  // A list with entries that name no file here.
  const std::string kept = store_ + "/kept.txt";
  WriteFile(kept, "Kept.\r\n");
  const std::string list = store_ + "/list.txt";
  WriteFile(list, "file://" + kept + "\r\nhttp://host/a\r\nfile://other/b\r\n");
  first.Find("manual", &manual);
  std::string peer_said;
  EXPECT_EQ(RunTool({XDNDPEER, "source", "--to", std::to_string(manual.x) + "," + std::to_string(manual.y),
                     "--uri-file", list},
                    &peer_said),
            1)
      << peer_said << first.Err();
  std::string line;
  EXPECT_TRUE(first.WaitForLine("foot Drop: 1 of 3 names taken; not taken: http://host/a (not a file's address), "
                                "file://other/b (a file of another machine)",
                                &line))
      << "the footer shows " << LastLine(first.Out(), "foot ") << "\n" << first.Err();
  EXPECT_EQ(first.Terminate(), 0) << first.Err();
}

// Two programs drop on faq.txt one after the other: the first answers the
// request for its data only after its drop was given up (2 s here) and the
// second had dropped. Its answer goes nowhere: faq.txt takes the second's
// file, which hears the finish only after it sent its data; the reason the
// first was not taken stays in the footer meanwhile.
TEST_F(DndX11Test, AnAnswerAfterItsDropWasGivenUpGoesNowhereAndTheNextDropTakesItsOwn) {
  const std::vector<std::string> env = {"CILBASE=" + store_ + "/cilbase.cil", "KIVRASTO_ROOT=" + store_,
                                        "HOME=" + tree_.Root(), "PATH=/usr/bin:/bin"};
  auto run = tooltest::RunTool(KV_KIVRASTO, {"update", "document", "(manual;w)faq.txt"}, env, store_);
  ASSERT_EQ(run.exit_code, 0) << run.out << run.err;
  PrintFooter(store_ + "/svx/sorvelain.svx");
  Client first(store_, "first");
  first.settings = "DropWaitSeconds := '2';\r\n";
  first.Start(0, 0, true, "520,0,480,400");
  Box manual, faq;
  ASSERT_TRUE(first.Find("manual", &manual)) << first.Err();
  ASSERT_EQ(Xdotool({"mousemove", "--sync", std::to_string(manual.x), std::to_string(manual.y)}), 0);
  ASSERT_EQ(Xdotool({"click", "--repeat", "2", "--delay", "60", "1"}), 0);
  ASSERT_TRUE(first.Find("faq.txt", &faq)) << first.Err();
  const std::string to = std::to_string(faq.x) + "," + std::to_string(faq.y);

  // Each source answers when the test says so; the first even after its finish.
  struct Source {
    std::string file, go, log;
    int exit = -1;
    std::thread thread;
  };
  auto start = [&](Source& source, const std::string& name, std::vector<std::string> more) {
    source.file = store_ + "/" + name + ".txt";
    WriteFile(source.file, "From " + name + ".\r\n");
    source.go = store_ + "/go-" + name;
    source.log = store_ + "/" + name + ".log";
    std::vector<std::string> argv = {XDNDPEER, "source", "--to", to, "--file", source.file, "--answer-when",
                                     source.go, "--log", source.log};
    argv.insert(argv.end(), more.begin(), more.end());
    source.thread = std::thread([&source, argv] { source.exit = RunTool(argv); });
  };
  Source a, b;
  std::size_t a_seen = 0, b_seen = 0;
  start(a, "slowA", {"--answer-anyway"});
  const bool a_given_up = x11test::WaitForLine(a.log, &a_seen, "asked text/uri-list") &&
                          x11test::WaitForLine(a.log, &a_seen, "finished 0");
  // The footer keeps the reason while nobody does anything.
  std::this_thread::sleep_for(std::chrono::seconds(2));
  const std::string footer_after = LastLine(first.Out(), "foot ");
  start(b, "fromB", {});
  const bool b_asked = a_given_up && x11test::WaitForLine(b.log, &b_seen, "asked text/uri-list");
  // The first's answer comes while the second's request waits.
  WriteFile(a.go, "go");
  const bool a_answered = x11test::WaitForLine(a.log, &a_seen, "answered text/uri-list");
  a.thread.join();
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  WriteFile(b.go, "go");
  b.thread.join();
  const std::string a_said = ReadFile(a.log), b_said = ReadFile(b.log);
  ASSERT_TRUE(a_given_up && b_asked && a_answered) << "A:\n" << a_said << "B:\n" << b_said << first.Err();
  EXPECT_EQ(footer_after, "Drop not taken: the source sent no data within 2 s") << ReadFile(first.Out());
  EXPECT_EQ(a.exit, 1) << a_said;
  EXPECT_EQ(b.exit, 0) << "xdndpeer 0 taken, 1 refused, 2 no answer\n" << b_said << ReadFile(first.Out());
  const std::size_t sent = b_said.find("answered text/uri-list"), finished = b_said.find("finished 1");
  EXPECT_TRUE(sent != std::string::npos && finished != std::string::npos && sent < finished)
      << "the finish before the data\n" << b_said;
  EXPECT_EQ(ReadFile(store_ + "/docs/manual/wmanual/faq.txt"), "From fromB.\r\n");
  EXPECT_EQ(TreeState(store_ + "/docs").find("From slowA."), std::string::npos) << "the first's text landed";
  const std::string footer = LastLine(first.Out(), "foot ");
  EXPECT_NE(footer.find("fromB.txt"), std::string::npos) << footer;
  EXPECT_EQ(ReadFile(first.Out()).find("slowA.txt onto"), std::string::npos) << ReadFile(first.Out());
  EXPECT_EQ(first.Terminate(), 0) << first.Err();
}

// A drop still waiting for its data when the client is ended (as the
// desktop ends it, SIGTERM) is finished as not taken: its source does not
// wait for an answer that never comes.
TEST_F(DndX11Test, ADropWaitingForItsDataIsFinishedWhenTheClientIsEnded) {
  Client first(store_, "first");
  first.Start(0, 0, true, "520,0,480,400");
  Box manual;
  ASSERT_TRUE(first.Find("manual", &manual)) << first.Err();
  const std::string file = store_ + "/kept.txt";
  WriteFile(file, "Kept by its source.\r\n");
  const fs::path log = fs::path(store_) / "silent.log";
  int exit = -1;
  std::thread peer([&] {
    exit = RunTool({XDNDPEER, "source", "--to", std::to_string(manual.x) + "," + std::to_string(manual.y), "--file",
                    file, "--silent", "--log", log.string()});
  });
  std::size_t seen = 0;
  const bool waiting = x11test::WaitForLine(log, &seen, "unanswered text/uri-list");
  const int ended = first.Terminate();
  peer.join();
  const std::string said = ReadFile(log.string());
  ASSERT_TRUE(waiting) << said << first.Err();
  EXPECT_EQ(ended, 0) << first.Err();
  EXPECT_NE(said.find("finished 0 None"), std::string::npos) << said;
  EXPECT_EQ(exit, 1) << "xdndpeer 0 taken, 1 refused, 2 no answer\n" << said;
}

// Many files dropped at once on the opened manual: each arrives although
// the script's refresh after each lays the tree out anew, the peer hears
// the drop done, and the footer says how many were taken; one file's drop
// leaves what the script made in the footer; a list with a name the store
// refuses is answered as not done, and the footer names what was not taken.
TEST_F(DndX11Test, ManyFilesDroppedAtOnceOnAnOpenedProductAllArrive) {
  const std::vector<std::string> env = {"CILBASE=" + store_ + "/cilbase.cil", "KIVRASTO_ROOT=" + store_,
                                        "HOME=" + tree_.Root(), "PATH=/usr/bin:/bin"};
  auto kivrasto = [&](const std::vector<std::string>& words) { return tooltest::RunTool(KV_KIVRASTO, words, env, store_); };
  PrintFooter(store_ + "/svx/sorvelain.svx");
  Client first(store_, "first");
  Client second(store_, "second");
  Box manual, intro, guide;
  first.Start(0, 0, true);
  ASSERT_TRUE(first.Find("manual", &manual)) << first.Err();
  second.Start(0, 400, true);
  ASSERT_TRUE(second.Find("guide", &guide)) << second.Err();
  std::string seen;
  ASSERT_TRUE(WindowsPlaced(400, &seen, kShippedTitle)) << seen;
  first.Find("manual", &manual);
  ASSERT_EQ(Xdotool({"mousemove", "--sync", std::to_string(manual.x), std::to_string(manual.y)}), 0);
  ASSERT_EQ(Xdotool({"click", "--repeat", "2", "--delay", "60", "1"}), 0);
  ASSERT_TRUE(first.Find("intro.txt", &intro)) << first.Err();
  ASSERT_TRUE(first.Find("manual", &manual)) << first.Err();
  const auto cil = kivrasto({"show", "cil", "manual", "w"});
  ASSERT_EQ(cil.exit_code, 0) << cil.out << cil.err;
  const std::string cil_file = cil.out.substr(0, cil.out.find_first_of("\r\n"));

  std::vector<std::string> paths;
  for (int i = 1; i <= 20; ++i) {
    const std::string name = "note" + std::to_string(i) + ".txt";
    paths.push_back(store_ + "/" + name);
    WriteFile(paths.back(), "Note " + std::to_string(i) + ".\r\n");
  }
  std::string peer_said;
  EXPECT_EQ(DropFiles(manual, paths, &peer_said), 0) << peer_said << first.Err();
  EXPECT_NE(peer_said.find("finished 1"), std::string::npos) << peer_said;
  for (int i = 1; i <= 20; ++i) {
    const std::string name = "note" + std::to_string(i) + ".txt";
    auto got = kivrasto({"get", "document", "(manual;w)" + name});
    ASSERT_EQ(got.exit_code, 0) << name << "\n" << got.out << got.err << ReadFile(cil_file);
    EXPECT_EQ(ReadFile(got.out.substr(0, got.out.find_first_of("\r\n"))), "Note " + std::to_string(i) + ".\r\n");
  }
  EXPECT_EQ(LastLine(first.Out(), "foot "), "Drop: 20 of 20 names taken");
  KeepScreen("sorvelain-dnd-list.png");

  // One file: the footer keeps what the script made of it.
  WriteFile(store_ + "/one.txt", "One.\r\n");
  first.Find("manual", &manual);
  EXPECT_EQ(DropFiles(manual, {store_ + "/one.txt"}, &peer_said), 0) << peer_said << first.Err();
  const std::string created = LastLine(first.Out(), "foot ");
  EXPECT_EQ(created.rfind("Created (manual;w", 0), 0u) << created;
  EXPECT_NE(created.find("one.txt"), std::string::npos) << created;
  EXPECT_NE(created.find(" from " + store_ + "/one.txt"), std::string::npos) << created;

  // A name the store refuses among good ones: those arrive, the peer hears
  // that the drop was not done, and the footer names the one not taken
  // with the store's reason.
  WriteFile(store_ + "/a file with blanks.txt", "x");
  WriteFile(store_ + "/two.txt", "Two.\r\n");
  WriteFile(store_ + "/three.txt", "Three.\r\n");
  first.Find("manual", &manual);
  EXPECT_EQ(DropFiles(manual, {store_ + "/two.txt", store_ + "/a file with blanks.txt", store_ + "/three.txt"},
                      &peer_said),
            1)
      << peer_said << first.Err();
  EXPECT_NE(peer_said.find("finished 0 None"), std::string::npos) << peer_said;
  for (const char* name : {"two.txt", "three.txt"})
    EXPECT_NE(ReadFile(cil_file).find(name), std::string::npos) << name << "\n" << ReadFile(cil_file);
  const std::string tally = LastLine(first.Out(), "foot ");
  EXPECT_EQ(tally.rfind("Drop: 2 of 3 names taken; not taken: a file with blanks.txt (", 0), 0u) << tally;
  EXPECT_NE(tally.find("illegal document identity"), std::string::npos) << tally;

  EXPECT_EQ(second.Terminate(), 0) << second.Err();
  EXPECT_EQ(first.Terminate(), 0) << first.Err();
}

// Two clients on two databases that both hold (manual;w)faq.txt and
// install.txt: the first's faq.txt, edited, dragged onto the second's
// install.txt gives it the dragged text, not the second database's own
// faq.txt of that identity.
TEST_F(DndX11Test, ADocumentOfAnotherDatabaseArrivesAsTheFileItsDragCarried) {
  const std::string other = tree_.Root() + "/other";
  ASSERT_EQ(MakeDemo(other), "");
  fs::create_directories(other + "/bin");
  fs::copy_file(SORVELAIN, other + "/bin/sorvelain", fs::copy_options::overwrite_existing);
  const std::vector<std::string> env = {"CILBASE=" + store_ + "/cilbase.cil", "KIVRASTO_ROOT=" + store_,
                                        "HOME=" + tree_.Root(), "PATH=/usr/bin:/bin"};
  auto run = tooltest::RunTool(KV_KIVRASTO, {"update", "document", "(manual;w)faq.txt"}, env, store_);
  ASSERT_EQ(run.exit_code, 0) << run.out << run.err;
  WriteFile(store_ + "/docs/manual/wmanual/faq.txt", "Questions, edited in the first database.\r\n");
  // Released in w there: the drop takes it into work, its working file here.
  const std::string install = other + "/docs/manual/wmanual/install.txt";
  ASSERT_FALSE(fs::exists(install));

  Client first(store_, "first");
  Client second(other, "second");
  Box manual, faq, install_at, other_manual;
  first.Start(0, 0, true);
  ASSERT_TRUE(first.Find("manual", &manual)) << first.Err();
  second.Start(0, 400, true);
  ASSERT_TRUE(second.Find("manual", &other_manual)) << second.Err();
  std::string seen;
  ASSERT_TRUE(WindowsPlaced(400, &seen, kShippedTitle)) << seen;
  for (int i = 0; i < 200 && (second.Find("manual", &other_manual), other_manual.y < 400); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  ASSERT_GE(other_manual.y, 400) << ReadFile(second.Dump());
  first.Find("manual", &manual);
  for (auto [client, at] : {std::pair{&first, manual}, std::pair{&second, other_manual}}) {
    ASSERT_EQ(Xdotool({"mousemove", "--sync", std::to_string(at.x), std::to_string(at.y)}), 0);
    ASSERT_EQ(Xdotool({"click", "--repeat", "2", "--delay", "60", "1"}), 0);
    Box any;
    ASSERT_TRUE(client->Find("intro.txt", &any)) << client->Err();
  }
  ASSERT_TRUE(first.Find("faq.txt", &faq)) << first.Err();
  ASSERT_TRUE(second.Find("install.txt", &install_at)) << second.Err();
  ASSERT_EQ(Xdotool({"mousemove", "--sync", std::to_string(faq.x), std::to_string(faq.y), "click", "1"}), 0);
  HoldAndMove(faq, install_at);
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  ASSERT_EQ(Xdotool({"mouseup", "1"}), 0);
  // Taken into work first, the working file holds the released text for a
  // moment before the dropped one is copied onto it.
  const std::string dropped = "Questions, edited in the first database.\r\n";
  std::string now;
  for (int i = 0; i < 100 && (now = ReadFile(install)) != dropped; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  EXPECT_EQ(now, dropped) << second.Err() << first.Err();

  EXPECT_EQ(second.Terminate(), 0) << second.Err();
  EXPECT_EQ(first.Terminate(), 0) << first.Err();
}

}  // namespace
}  // namespace clienttest
