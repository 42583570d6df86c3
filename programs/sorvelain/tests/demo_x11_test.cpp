// The shipped start script on a small store, driven as a person would: a
// double click on the product shows its documents, one on a document edits
// it with the editor on PATH, and File > Exit ends the client, which keeps
// its windows' places.
#include <fstream>
#include <sstream>

#include "programs/sorvelain/tests/client_fixture.h"

namespace clienttest {
namespace {

struct Box {
  int left = 0, top = 0, right = 0, bottom = 0;
};

class DemoTest : public ClientTest {
 protected:
  void SetUp() override {
    ClientTest::SetUp();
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
    fs::create_directories(root_ + "/svx");
    fs::copy_file(std::string(KV_SOURCE_DIR) + "/svx/sorvelain.svx", root_ + "/svx/sorvelain.svx",
                  fs::copy_options::overwrite_existing);
    // The editor records what it was given.
    WriteFile(root_ + "/bin/worva.exe", "#!/bin/sh\nprintf '%s\\n' \"$@\" > '" + root_ + "/worva.args'\n");
    ::chmod((root_ + "/bin/worva.exe").c_str(), 0755);
  }

  // The screen box of the named item in the dump, waiting for it to show.
  bool FindItem(const std::string& name, Box* box) {
    for (int i = 0; i < 100; ++i) {
      std::istringstream in(ReadFile(root_ + "/items.txt"));
      std::string line;
      while (std::getline(in, line)) {
        std::istringstream words(line);
        std::string view, kind, item;
        words >> view >> kind >> box->left >> box->top >> box->right >> box->bottom;
        std::getline(words, item);
        if (!item.empty() && item[0] == ' ') item.erase(0, 1);
        while (!item.empty() && (item.back() == '\r' || item.back() == ' ')) item.pop_back();
        if (item == name) return true;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return false;
  }

  void DoubleClick(const Box& box) {
    const int x = (box.left + box.right) / 2, y = (box.top + box.bottom) / 2;
    ASSERT_EQ(RunTool({"xdotool", "mousemove", "--sync", std::to_string(x), std::to_string(y)}), 0);
    ASSERT_EQ(RunTool({"xdotool", "click", "--repeat", "2", "--delay", "60", "1"}), 0);
  }
};

TEST_F(DemoTest, ADocumentIsEditedFromTheProductViewAndExitKeepsTheLayout) {
  // The shipped script is found under the root.
  StartPlain({"SORVELAIN_ITEM_DUMP=" + root_ + "/items.txt"});
  std::string window = WaitForWindow();
  ASSERT_NE(window, "") << Err();
  Box manual;
  ASSERT_TRUE(FindItem("manual", &manual)) << ReadFile(root_ + "/items.txt") << Err();
  DoubleClick(manual);
  Box intro;
  ASSERT_TRUE(FindItem("intro.txt", &intro)) << ReadFile(root_ + "/items.txt") << Err();
  DoubleClick(intro);
  std::string args;
  for (int i = 0; i < 100 && (args = ReadFile(root_ + "/worva.args")).empty(); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  EXPECT_EQ(args, "(manual;w)intro.txt\n") << Err();
  // The footer names the command once the loop has painted it.
  std::this_thread::sleep_for(std::chrono::milliseconds(700));
  KeepScreen("sorvelain-demo.png");

  ASSERT_EQ(RunTool({"xdotool", "windowfocus", "--sync", window}), 0);
  ASSERT_EQ(RunTool({"xdotool", "key", "alt+f"}), 0);
  ASSERT_EQ(RunTool({"xdotool", "key", "x"}), 0);
  EXPECT_EQ(WaitForExit(), 0) << Err();
  std::string layout = ReadFile(root_ + "/home/kivrasto.cfg");
  for (const char* name : {"productwindow", "versionwindow", "logwindow"}) {
    EXPECT_NE(layout.find(std::string("sorvelain.") + name + ".x: "), std::string::npos) << layout;
  }
}

}  // namespace
}  // namespace clienttest
