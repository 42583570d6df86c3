// Temporary files: exclusive creation, mode 0600, planted links, collection.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "base/doc/entity.h"
#include "base/doc/orvaml_buffer.h"
#include "base/names/temp_file.h"
#include "base/sys/sys_state.h"
#include "doc_test_util.h"

namespace {

namespace fs = std::filesystem;
using doctest::ReadBytes;
using doctest::W;
using doctest::WriteBytes;

// ORVATMP points at a directory of the test's own, so the files under test and the links planted
// for them meet in one place.
class TempFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    saved_ = getenv("ORVATMP") ? getenv("ORVATMP") : "";
    // Tells an unset variable from an empty one, which saved_ alone cannot, so that TearDown knows
    // whether to set or to unset it.
    had_ = getenv("ORVATMP") != nullptr;
    setenv("ORVATMP", dir_.path().c_str(), 1);
    sys_ResetForTests();
  }
  void TearDown() override {
    if (had_) {
      setenv("ORVATMP", saved_.c_str(), 1);
    } else {
      unsetenv("ORVATMP");
    }
    sys_ResetForTests();
  }
  static unsigned Mode(const std::string& path) {
    struct stat status {};
    // lstat looks at a link itself, not at its target, so a link cannot pass with the mode of the
    // file behind it. If the call fails, the zeroed struct gives mode 0, which no test expects.
    lstat(path.c_str(), &status);
    return status.st_mode & 0777;
  }
  doctest::TempDir dir_;
  std::string saved_;
  bool had_ = false;
};

TEST_F(TempFiles, CreateMakesAnExclusiveFileOfMode0600AndDeletesItAtTheEnd) {
  std::string path;
  {
    TempFile file;
    ASSERT_EQ(file.Create("ent", "tmp"), 0);
    // Copied out because the object is gone by the time the deletion is checked.
    path = file.Path8();
    EXPECT_EQ(fs::path(path).parent_path(), dir_.path());
    EXPECT_EQ(fs::path(path).filename().string().substr(0, 4), "ent_");
    EXPECT_TRUE(fs::is_regular_file(path));
    EXPECT_EQ(Mode(path), 0600u);
    // Made with the same prefix and ending while the first file still exists, so it has to find
    // another name.
    TempFile second;
    ASSERT_EQ(second.Create("ent", "tmp"), 0);
    EXPECT_NE(second.Path8(), path);
  }
  EXPECT_FALSE(fs::exists(path));
}

TEST_F(TempFiles, APlantedSymlinkIsNeverFollowed) {
  // Every name the next temporary files could take points at a victim.
  std::string victim = dir_.File("victim");
  WriteBytes(victim, "precious");
  // The links occupy xbn_0.bin to xbn_39.bin. Whichever name the file ends up with, it must be no
  // link, and the victim must keep its bytes.
  for (int n = 0; n < 40; ++n) fs::create_symlink(victim, dir_.File("xbn_" + std::to_string(n) + ".bin"));
  ExclusiveTempFile file("xbn", "bin");
  ASSERT_TRUE(file.ok());
  ASSERT_EQ(file.Write("new", 3), 0);
  // The contents are compared only after Close, when all that was written has reached the file.
  ASSERT_EQ(file.Close(), 0);
  EXPECT_FALSE(fs::is_symlink(file.name()));
  EXPECT_EQ(Mode(file.name()), 0600u);
  EXPECT_EQ(ReadBytes(victim), "precious");
  EXPECT_EQ(ReadBytes(file.name()), "new");
}

TEST_F(TempFiles, EntityAndBufferTextsNeverGoThroughAPlantedLink) {
  std::string victim = dir_.File("victim");
  WriteBytes(victim, "precious");
  for (int n = 0; n < 40; ++n) {
    fs::create_symlink(victim, dir_.File("ent_" + std::to_string(n) + ".tmp"));
    // The buffer's names carry the process number, so the links can only be planted for the
    // running process.
    fs::create_symlink(victim, dir_.File("obuf_" + std::to_string(getpid()) + "." + std::to_string(n)));
  }
  // Declared outside the block, since the last check needs the name after the store is gone: the
  // entity's file goes with its store.
  std::string backing;
  {
    EntityStore store;
    Entity* entity = store.FindOrAdd(W("e"), W("s"), 0);
    ASSERT_NE(entity, nullptr);
    entity->TextWriter()->PutT(0, W("text"));
    ASSERT_EQ(entity->Close(), 0);
    backing = entity->GetFileName().ToLatin1();
    EXPECT_FALSE(fs::is_symlink(backing));
    EXPECT_EQ(Mode(backing), 0600u);
    OrvamlBuffer buffer;
    OrvamlTextWriter* text = buffer.OpenWriter("obuf");
    ASSERT_NE(text, nullptr);
    text->Start();
    EXPECT_EQ(buffer.CloseWriter(), 0);
  }
  EXPECT_EQ(ReadBytes(victim), "precious");
  EXPECT_FALSE(fs::exists(backing));
}

TEST_F(TempFiles, AFileThatIsNotKeptIsRemoved) {
  std::string name;
  {
    // Neither Close nor Keep is called, so the destructor alone has to remove the file.
    ExclusiveTempFile file("bin", "bin");
    ASSERT_TRUE(file.ok());
    name = file.name();
    EXPECT_TRUE(fs::exists(name));
  }
  EXPECT_FALSE(fs::exists(name));
}

TEST_F(TempFiles, TheCollectorDeletesWhatItWasGiven) {
  doctest::Reports reports;
  // With no collector installed, adding a name only gives a warning. The path does not exist, so
  // nothing is left behind.
  filecollector_Add(std::string_view("/nonexistent/file"));
  ASSERT_EQ(reports.texts.size(), 1u);
  EXPECT_EQ(reports.texts[0], "Warning: No filecollector installed");
  EXPECT_EQ(reports.levels[0], MSG_WARNING);

  std::string kept;
  {
    FileCollector collector;
    // Declared after the collector, so at the end of the block the scope goes first, while the
    // collector it refers to still exists.
    FileCollectorScope scope(&collector);
    ExclusiveTempFile file("bin", "bin");
    ASSERT_EQ(file.Close(), 0);
    // Keep stops the file from removing itself and enters it in the collector, which is why one
    // further Add makes the size 2.
    kept = file.Keep();
    filecollector_Add(std::string_view(kept));  // twice: the second delete is skipped
    EXPECT_EQ(collector.size(), 2u);
    EXPECT_TRUE(fs::exists(kept));
  }
  EXPECT_FALSE(fs::exists(kept));
  EXPECT_EQ(reports.texts.size(), 1u);  // no delete failure was reported
}

}  // namespace
