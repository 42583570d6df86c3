// The shipped start script on a small store, driven as a person would: the
// menus of the day's work (show versions, update a document, edit it,
// release the work version), documents opened with the program the
// desktop associates with their type (a .desktop file and mimeapps.list
// in the test's home, no assoc.cfg), and File > Exit keeping the windows'
// places.
#include <sys/stat.h>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <tuple>
#include <utility>

#include "programs/sorvelain/tests/client_fixture.h"

namespace clienttest {
namespace {

class DemoTest : public ClientTest {
 protected:
  void SetUp() override {
    ClientTest::SetUp();
    // manual: intro.txt released in r1, the work version w current.
    for (const std::vector<std::string>& command :
         std::vector<std::vector<std::string>>{{"update", "product", "manual"},
                                               {"create", "document", "(manual;w)intro.txt"}}) {
      ASSERT_EQ(Kivrasto(command).exit_code, 0);
    }
    WriteFile(root_ + "/docs/manual/wmanual/intro.txt", "The intro of the manual.\r\n");
    for (const std::vector<std::string>& command :
         std::vector<std::vector<std::string>>{{"release", "product", "manual", "w", "r1"},
                                               {"update", "product", "manual"},
                                               {"set", "version", "manual", "w"}}) {
      ASSERT_EQ(Kivrasto(command).exit_code, 0);
    }
    // paper: shown in its release r1, with notes.txt.
    fs::create_directories(root_ + "/docs/paper");
    ASSERT_EQ(Kivrasto({"create", "product", "paper", root_ + "/docs/paper"}).exit_code, 0);
    ASSERT_EQ(Kivrasto({"update", "product", "paper"}).exit_code, 0);
    ASSERT_EQ(Kivrasto({"create", "document", "(paper;w)notes.txt"}).exit_code, 0);
    WriteFile(root_ + "/docs/paper/wpaper/notes.txt", "Notes.\r\n");
    ASSERT_EQ(Kivrasto({"release", "product", "paper", "w", "r1"}).exit_code, 0);
    ASSERT_EQ(Kivrasto({"set", "version", "paper", "r1"}).exit_code, 0);

    fs::create_directories(root_ + "/svx");
    fs::copy_file(std::string(KV_SOURCE_DIR) + "/svx/sorvelain.svx", root_ + "/svx/sorvelain.svx",
                  fs::copy_options::overwrite_existing);
    // The desktop's program for text: it records the file it got, whether
    // its mode lets it be written and how many lines it held, and then
    // writes to it as root would, whatever the mode says.
    WriteFile(root_ + "/bin/recorder",
              "#!/bin/sh\n"
              "mode=$(stat -c %A \"$1\")\n"
              "case $mode in ?rw*) w=writable ;; *) w=read-only ;; esac\n"
              "n=$(wc -l < \"$1\")\n"
              "printf 'Edited.\\r\\n' >> \"$1\" 2>/dev/null\n"
              "printf '%s %s %s\\n' \"$1\" \"$w\" \"$n\" >> '" + root_ + "/recorder.log'\n");
    ::chmod((root_ + "/bin/recorder").c_str(), 0755);
    WriteFile(root_ + "/home/.local/share/applications/recorder.desktop",
              "[Desktop Entry]\nType=Application\nName=Recorder\nExec=recorder %f\n");
    WriteFile(root_ + "/home/.config/mimeapps.list", "[Default Applications]\ntext/plain=recorder.desktop\n");
    WriteFile(root_ + "/xdg/share/mime/globs2", "50:text/plain:*.txt\n");
    // The windows side by side, so that none hides another's items.
    std::string layout;
    for (const auto& [window, x, y] : {std::tuple{"productwindow", 0, 0}, std::tuple{"versionwindow", 0, 420},
                                       std::tuple{"logwindow", 520, 0}}) {
      for (const auto& [key, value] : {std::pair{"x", x}, std::pair{"y", y}, std::pair{"w", 480}, std::pair{"h", 300}})
        layout += std::string("sorvelain.") + window + "." + key + ": " + std::to_string(value) + "\r\n";
    }
    WriteFile(root_ + "/home/kivrasto.cfg", layout);
  }

  // The screen box of the named item in the dump, waiting for it to show.
  bool FindItem(const std::string& name, Box* box, const std::string& view = "product") {
    return FindListed(root_ + "/items.txt", name, box, view, 100);
  }

  // A menu entry by its keys, as a person picks it: Alt and the menu's
  // letter, then the entry's.
  void Menu(const std::string& window, const std::string& menu, const std::string& entry) {
    ASSERT_EQ(RunTool({"xdotool", "windowfocus", "--sync", window}), 0);
    ASSERT_EQ(RunTool({"xdotool", "key", "alt+" + menu}), 0);
    ASSERT_EQ(RunTool({"xdotool", "key", entry}), 0);
  }

  // The recorder's lines once there are that many (10 s at most).
  std::vector<std::string> Recorded(size_t count) {
    std::vector<std::string> lines;
    for (int i = 0; i < 100; ++i) {
      lines.clear();
      std::istringstream in(ReadFile(root_ + "/recorder.log"));
      for (std::string line; std::getline(in, line);) lines.push_back(line);
      if (lines.size() >= count) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return lines;
  }

  // Waits (10 s at most) for the console program to print the text.
  bool Shows(const std::vector<std::string>& command, const std::string& text, std::string* printed) {
    for (int i = 0; i < 100; ++i) {
      auto run = Kivrasto(command);
      *printed = run.out + run.err;
      if (printed->find(text) != std::string::npos) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return false;
  }

  int Visible(const std::string& title) {
    std::string printed;
    RunTool({"xdotool", "search", "--onlyvisible", "--name", title}, &printed);
    return static_cast<int>(std::count(printed.begin(), printed.end(), '\n'));
  }
};

TEST_F(DemoTest, TheShippedMenusUpdateEditAndReleaseWithTheDesktopsProgram) {
  StartPlain({"SORVELAIN_ITEM_DUMP=" + root_ + "/items.txt"});
  std::string window = WaitForWindow(kShippedTitle);
  ASSERT_NE(window, "") << Err();
  Box manual;
  ASSERT_TRUE(FindItem("manual", &manual)) << ReadFile(root_ + "/items.txt") << Err();
  Click(manual, 2);
  Box intro;
  ASSERT_TRUE(FindItem("intro.txt", &intro)) << ReadFile(root_ + "/items.txt") << Err();

  // View > Versions shows the version window with the manual's versions.
  Click(intro, 1);
  Menu(window, "v", "v");
  Box r1;
  EXPECT_TRUE(FindItem("r1", &r1, "version")) << ReadFile(root_ + "/items.txt") << Err();

  // Document > Update takes intro.txt into work.
  ASSERT_TRUE(FindItem("intro.txt", &intro));
  Click(intro, 1);
  Menu(window, "d", "u");
  const std::string working = root_ + "/docs/manual/wmanual/intro.txt";
  std::string printed;
  for (int i = 0; i < 100 && !fs::exists(working); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(100));
  if (!fs::exists(working)) KeepScreen("sorvelain-demo-update-failed.png");
  ASSERT_TRUE(fs::exists(working)) << Err() << Out();

  // Document > Edit hands the desktop's program the working file.
  ASSERT_TRUE(FindItem("intro.txt", &intro));
  Click(intro, 1);
  Menu(window, "d", "e");
  std::vector<std::string> lines = Recorded(1);
  ASSERT_EQ(lines.size(), 1u) << Err();
  EXPECT_EQ(lines[0], working + " writable 1");
  // The footer names the command once the loop has painted it.
  std::this_thread::sleep_for(std::chrono::milliseconds(700));
  KeepScreen("sorvelain-demo.png");

  // Product > Release releases the work version as the next release.
  ASSERT_TRUE(FindItem("manual", &manual));
  Click(manual, 1);
  Menu(window, "p", "r");
  ASSERT_TRUE(Shows({"show", "versions", "manual"}, "r2", &printed)) << printed << Err();
  auto got = Kivrasto({"get", "document", "(manual;r2)intro.txt"});
  ASSERT_EQ(got.exit_code, 0) << got.out << got.err;
  std::string stored = got.out.substr(0, got.out.find_first_of("\r\n"));
  EXPECT_EQ(ReadFile(stored), "The intro of the manual.\r\nEdited.\r\n") << got.out;
  // The work version is gone: the product is shown in the new release.
  EXPECT_TRUE(Shows({"show", "currentversion", "manual"}, "r2", &printed)) << printed << Err();

  // A double click on r1 in the version window shows r1's documents: its
  // intro.txt is the one line it was released with. Looking writes no
  // stored file: the product list still names r2 for everyone.
  const std::string listed = ReadFile(root_ + "/cilbase.cil");
  Box r1_item;
  ASSERT_TRUE(FindItem("r1", &r1_item, "version")) << ReadFile(root_ + "/items.txt");
  Click(r1_item, 2);
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  ASSERT_TRUE(FindItem("intro.txt", &intro)) << ReadFile(root_ + "/items.txt");
  Click(intro, 2);
  lines = Recorded(2);
  ASSERT_EQ(lines.size(), 2u) << Err();
  EXPECT_EQ(lines[1].substr(lines[1].size() - 12), " read-only 1") << lines[1];
  EXPECT_EQ(ReadFile(root_ + "/cilbase.cil"), listed);
  EXPECT_TRUE(Shows({"show", "currentversion", "manual"}, "r2", &printed)) << printed << Err();

  // A released document is handed over read-only; a client that writes
  // past modes (root, as here) hands a copy outside the store, so the
  // program's write leaves the release as it was.
  Box paper;
  ASSERT_TRUE(FindItem("paper", &paper));
  Click(paper, 2);
  Box notes;
  ASSERT_TRUE(FindItem("notes.txt", &notes)) << ReadFile(root_ + "/items.txt");
  Click(notes, 2);
  lines = Recorded(3);
  ASSERT_EQ(lines.size(), 3u) << Err();
  EXPECT_EQ(lines[2].substr(lines[2].size() - 12), " read-only 1") << lines[2];
  if (::geteuid() == 0) {
    EXPECT_EQ(lines[2].find(root_ + "/docs/"), std::string::npos) << lines[2];
  }
  auto notes_got = Kivrasto({"get", "document", "(paper;r1)notes.txt"});
  ASSERT_EQ(notes_got.exit_code, 0) << notes_got.out << notes_got.err;
  EXPECT_EQ(ReadFile(notes_got.out.substr(0, notes_got.out.find_first_of("\r\n"))), "Notes.\r\n");

  // Without an association and without xdg-open or the system's editor: one
  // box naming what is missing.
  fs::remove(root_ + "/home/.config/mimeapps.list");
  Click(notes, 2);
  for (int i = 0; i < 100 && Visible("^Orva - Error$") == 0; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  EXPECT_EQ(Visible("^Orva - Error$"), 1) << Err();
  KeepScreen("sorvelain-no-program.png");
  EXPECT_EQ(Recorded(4).size(), 3u);

  std::string box;
  ASSERT_EQ(RunTool({"xdotool", "search", "--onlyvisible", "--name", "^Orva - Error$"}, &box), 0);
  ASSERT_EQ(RunTool({PW_XCLOSE, box.substr(0, box.find('\n'))}), 0);

  // File > Exit ends the client, which keeps its windows' places.
  Menu(window, "f", "x");
  EXPECT_EQ(WaitForExit(), 0) << Err();
  std::string layout = ReadFile(root_ + "/home/kivrasto.cfg");
  for (const char* name : {"productwindow", "versionwindow", "logwindow"}) {
    EXPECT_NE(layout.find(std::string("sorvelain.") + name + ".x: "), std::string::npos) << layout;
  }
}

}  // namespace
}  // namespace clienttest
