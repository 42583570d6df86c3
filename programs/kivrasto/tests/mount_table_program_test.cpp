// The mount tables as the console program meets them: names typed in its
// commands (a product's place, a drive letter), of any characters, map
// through every entry of a personal table however it was saved, and a level
// on a server, which this program does not read, is named once a run.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "base/names/tests/table_savings.h"
#include "base/sys/tests/program_runner.h"

namespace consoletest {
namespace {

class MountTableProgramTest : public ::testing::Test {
 protected:
  // A home, a product base and the start script in `folder` of the tree,
  // and the three folders the entries name as places: the names mapped
  // onto them (data/a, q:, data/c) are no folders at all, so a product is
  // made only where an entry took its name.
  Environment Site(const std::string& folder) {
    Environment env;
    env.Set("HOME", tree_.Dir(folder + "/home"));
    env.Set("KIVRASTO_ROOT", tree_.Dir(folder + "/root"));
    env.Set("CILBASE", tree_.Path(folder + "/cilbase.cil"));
    std::filesystem::copy_file(std::string(KV_SOURCE_DIR) + "/svx/kivrasto.svx",
                               tree_.Dir(folder + "/root/svx") + "/kivrasto.svx");
    for (const char* place : {"a", "b", "c"}) tree_.Dir(folder + "/real/" + place);
    env.Set("LC_ALL", "C.UTF-8");
    return env;
  }

  // The names typed that the entries map: a Cyrillic one, and a CJK one
  // that ends in an emoji (beyond U+FFFF).
  static std::string Cyrillic() { return "тушь"; }
  static std::string Cjk() { return "中文😀"; }

  // The three entries, a drive letter among them, without line ends.
  std::vector<std::string> Lines(const std::string& folder) const {
    const std::string at = tree_.Path(folder);
    return {at + "/data/" + Cyrillic() + " " + at + "/real/a", "q: " + at + "/real/b",
            at + "/data/" + Cjk() + " " + at + "/real/c"};
  }

  // Makes a product through each mapped name and asks for its place.
  static std::string Commands(const std::string& at) {
    return "create product a " + at + "/data/" + Cyrillic() + "\ncreate product b q:\ncreate product c " + at +
           "/data/" + Cjk() + "\nshow rootpath a\nshow rootpath b\nshow rootpath c\n";
  }
  static std::string Places(const std::string& at) {
    return at + "/real/a\n" + at + "/real/b\n" + at + "/real/c\n";
  }

  RunResult Run(const Environment& env, const std::string& input) {
    RunResult result = RunProgram(ProgramPath(), {}, env, tree_.Root(), input);
    EXPECT_FALSE(result.timed_out);
    return result;
  }

  TempTree tree_;
};

TEST_F(MountTableProgramTest, EveryEntryOfAPersonalTableSavedAnyWayMapsTheNamesTyped) {
  int site = 0;
  for (const namestest::TableSaving& c : namestest::TableSavings()) {
    SCOPED_TRACE(c.what);
    const std::string folder = "site" + std::to_string(++site);
    const Environment env = Site(folder);
    const std::vector<std::string> lines = Lines(folder);
    std::string table;
    for (std::size_t i = 0; i < lines.size(); ++i) table += c.before[i] + lines[i] + c.ends[i];
    tree_.Write(folder + "/home/mount.cfg", namestest::SavedTable(table, c));
    const std::string at = tree_.Path(folder);
    RunResult run = Run(env, Commands(at));
    EXPECT_EQ(run.exit_code, 0);
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(run.out, Places(at));
    for (const char* place : {"a", "b", "c"}) {
      EXPECT_TRUE(std::filesystem::exists(at + "/real/" + place + "/r" + place + "/cil.cil")) << place;
    }
  }
}

// The program reads no level on a server. Its start maps names through the
// tables (its start script's, its settings files'), so every run says once
// which level it left out, the same run that maps the commands' names
// through the local levels as well as a run whose commands map none.
TEST_F(MountTableProgramTest, ALevelOnAServerIsNamedOnceARunAndTheLocalLevelsApply) {
  struct Case {
    const char* server;  // the level's variable named by URL
    const char* local;   // the other one, a local folder holding q:
    const char* level;
  };
  const Case cases[] = {{"ORVA_PROJ", "ORVA_COMPANY", "PROJECT"}, {"ORVA_COMPANY", "ORVA_PROJ", "COMPANY"}};
  int site = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.level);
    const std::string folder = "site" + std::to_string(++site);
    Environment env = Site(folder);
    const std::string at = tree_.Path(folder);
    const std::vector<std::string> lines = Lines(folder);
    const std::string url = "http://127.0.0.1:9/" + std::string(c.level) + "/";
    tree_.Write(folder + "/home/mount.cfg", lines[0] + "\n" + lines[2] + "\n");
    tree_.Write(folder + "/local/pcmount.cfg", lines[1] + "\n");
    env.Set(c.server, url).Set(c.local, at + "/local/");
    const std::string notice = "Read mount file: " + url + "pcmount.cfg: this program reads no mount table on a " +
                               "server: the " + c.level + " level is not applied\n";

    RunResult mapped = Run(env, Commands(at));
    EXPECT_EQ(mapped.exit_code, 0);
    EXPECT_EQ(mapped.out, Places(at));
    EXPECT_EQ(mapped.err, notice);

    RunResult help = Run(env, "help\n");
    EXPECT_EQ(help.exit_code, 0);
    EXPECT_NE(help.out.find("create product"), std::string::npos) << help.out;
    EXPECT_EQ(help.err, notice);
  }
}

}  // namespace
}  // namespace consoletest
