// A user who may only read the store, with the shipped start script: a
// double click on a release in the version window shows its documents in
// the product window, with no box and no file of the store written.
#include <sys/stat.h>

#include <tuple>
#include <utility>

#include "programs/sorvelain/tests/client_fixture.h"

namespace clienttest {
namespace {

class ReaderTest : public ClientTest {
 protected:
  void SetUp() override {
    ClientTest::SetUp();
    // manual: r1 with intro.txt; the work version w, the listed one, with
    // intro.txt and faq.txt.
    for (const std::vector<std::string>& command :
         std::vector<std::vector<std::string>>{{"update", "product", "manual"},
                                               {"create", "document", "(manual;w)intro.txt"}}) {
      ASSERT_EQ(Kivrasto(command).exit_code, 0);
    }
    WriteFile(root_ + "/docs/manual/wmanual/intro.txt", "The intro.\r\n");
    for (const std::vector<std::string>& command :
         std::vector<std::vector<std::string>>{{"release", "product", "manual", "w", "r1"},
                                               {"update", "product", "manual"},
                                               {"create", "document", "(manual;w)faq.txt"},
                                               {"set", "version", "manual", "w"}}) {
      ASSERT_EQ(Kivrasto(command).exit_code, 0);
    }
    WriteFile(root_ + "/docs/manual/wmanual/faq.txt", "Questions.\r\n");
    fs::create_directories(root_ + "/svx");
    fs::copy_file(std::string(KV_SOURCE_DIR) + "/svx/sorvelain.svx", root_ + "/svx/sorvelain.svx",
                  fs::copy_options::overwrite_existing);
    std::string layout;
    for (const auto& [window, x, y] : {std::tuple{"productwindow", 0, 0}, std::tuple{"versionwindow", 0, 420},
                                       std::tuple{"logwindow", 520, 0}}) {
      for (const auto& [key, value] : {std::pair{"x", x}, std::pair{"y", y}, std::pair{"w", 480}, std::pair{"h", 300}})
        layout += std::string("sorvelain.") + window + "." + key + ": " + std::to_string(value) + "\r\n";
    }
    WriteFile(root_ + "/home/kivrasto.cfg", layout);
    // Everyone may read and walk the store, which root owns; only the
    // records' folder and the home may be written by the reader.
    for (const auto& entry : fs::recursive_directory_iterator(root_)) {
      const fs::perms add = entry.is_directory() ? fs::perms::others_read | fs::perms::others_exec
                                                 : fs::perms::others_read;
      fs::permissions(entry.path(), add, fs::perm_options::add);
    }
    fs::permissions(root_, fs::perms::others_read | fs::perms::others_exec, fs::perm_options::add);
    for (fs::path up = fs::path(root_).parent_path(); up != up.root_path(); up = up.parent_path())
      fs::permissions(up, fs::perms::others_exec, fs::perm_options::add);
    fs::create_directories(root_ + "/records");
    ::chmod((root_ + "/records").c_str(), 0777);
    ::chmod((root_ + "/home").c_str(), 0777);
    ::chmod((root_ + "/home/kivrasto.cfg").c_str(), 0666);
  }

  // The screen box of the named item of the view (20 s at most).
  bool FindItem(const std::string& name, Box* box, const std::string& view = "product") {
    return FindListed(root_ + "/records/items.txt", name, box, view);
  }
};

TEST_F(ReaderTest, AReaderLooksAtAReleaseWithoutABoxAndTheStoreStaysAsItWas) {
  const std::string listed = ReadFile(root_ + "/cilbase.cil");
  const std::string boxes = root_ + "/records/boxes.txt";
  Launch({"/usr/bin/setpriv", "--reuid=65534", "--regid=65534", "--clear-groups", root_ + "/bin/sorvelain"},
         {"PW_BOX_RECORD=" + boxes, "SORVELAIN_ITEM_DUMP=" + root_ + "/records/items.txt"});
  const std::string window = WaitForWindow(kShippedTitle);
  ASSERT_NE(window, "") << Err();
  Box manual;
  ASSERT_TRUE(FindItem("manual", &manual)) << ReadFile(root_ + "/records/items.txt") << Err();
  Click(manual, 1);
  // View > Versions.
  ASSERT_EQ(RunTool({"xdotool", "windowfocus", "--sync", window}), 0);
  ASSERT_EQ(RunTool({"xdotool", "key", "alt+v"}), 0);
  ASSERT_EQ(RunTool({"xdotool", "key", "v"}), 0);
  Box r1;
  ASSERT_TRUE(FindItem("r1", &r1, "version")) << ReadFile(root_ + "/records/items.txt") << Err();
  Click(r1, 2);
  Box intro;
  ASSERT_TRUE(FindItem("intro.txt", &intro)) << ReadFile(root_ + "/records/items.txt") << Err();
  Box faq;
  EXPECT_FALSE(Listed(root_ + "/records/items.txt", "faq.txt", &faq)) << "w's documents, not r1's";
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  KeepScreen("sorvelain-reader-r1.png");
  EXPECT_EQ(ReadFile(boxes), "") << Err();
  EXPECT_EQ(ReadFile(root_ + "/cilbase.cil"), listed);
}

}  // namespace
}  // namespace clienttest
