/*
 * Checks how named settings are read from up to four copies of one file and how a value is written
 * back to the home copy. Open takes the file name, GetValue then looks through the levels in the
 * order home, project, company, root, and StoreHomeValue rewrites the home file alone. The fixture
 * points the environment variables at a temporary tree, so a test first sets the levels and writes
 * the files, and only then opens a LogicalNames. What was stored is checked both in the bytes of
 * the file and through a second object that reads it afresh.
 */
#include "base/names/logical_names.h"
#include "base/names/settings_source.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <functional>
#include <string>
#include <vector>

#include "names_fixture.h"

namespace {

class LogicalNamesTest : public namestest::NamesTest {
 protected:
  // Home, project and company copies of kvr5.cfg; the root copy lies under
  // "dosp".
  void SetLevels() {
    Set("ORVA_PROJ", Dir("proj"));
    Set("ORVA_COMPANY", Dir("company"));
    Set("KIVRASTO_ROOT", Dir("root"));
  }
  // Ignores the result and the level, so a name without a value reads as an empty string.
  std::string Value(LogicalNames& names, const char* name) {
    std::string text;
    int level = 0;
    names.GetValue(name, text, level, 0);
    return text;
  }
};

TEST_F(LogicalNamesTest, ValuesResolveByLevel) {
  SetLevels();
  Write("home/kvr5.cfg", "! my settings\neditor := 'vi';\n");
  Write("proj/kvr5.cfg", "viewer := 'less';\nshell := 'proj';\n");
  Write("company/kvr5.cfg", "editor := 'emacs';\nshell := 'company';\n");
  Write("root/dosp/kvr5.cfg", "editor := 'ed';\nroot_only := 'r';\n");
  LogicalNames names;
  ASSERT_EQ(names.Open("kvr5.cfg"), 0);
  struct Step {
    int next;
    int found;
    const char* text;
    int level;
  };
  // A next of 0 starts at the first level and 1 goes on from the last hit. The project file has no
  // editor, so the walk jumps from level 1 to 3, then to 4, and the fourth call finds nothing and
  // leaves the text empty and the level unchecked.
  const Step walk[] = {{0, 1, "vi", 1}, {1, 1, "emacs", 3}, {1, 1, "ed", 4}, {1, 0, "", 0}};
  for (const Step& step : walk) {
    std::string text;
    int level = 0;
    EXPECT_EQ(names.GetValue("EDITOR", text, level, step.next), step.found);
    EXPECT_EQ(text, step.text);
    if (step.found) {
      EXPECT_EQ(level, step.level);
    }
  }
  EXPECT_EQ(Value(names, "shell"), "proj");
  EXPECT_EQ(Value(names, "root_only"), "r");
}

TEST_F(LogicalNamesTest, AssignmentsAreExpressions) {
  // The right side is evaluated when the line is read, with names assigned above it: b becomes
  // "c:" plus "/x". An unknown name counts as empty text, a doubled quote stands for one quote,
  // the ';' may be missing, and words after it are ignored.
  Write("home/kvr5.cfg",
        "a := 'c:';\n"
        "b := a + '/x';\n"
        "c := missing + '/x';\n"
        "n := 5\n"
        "t := TRUE;\n"
        "q := 'it''s';\n"
        "a := 'second';\n"
        "bad := 'a' + 1;\n"
        "  ! comment\n"
        "\n"
        "   spaced   :=   'yes'  ; trailing words\n");
  namestest::Reports reports;
  LogicalNames names;
  names.Open("kvr5.cfg");
  EXPECT_EQ(Value(names, "b"), "c:/x");
  EXPECT_EQ(Value(names, "c"), "/x");
  EXPECT_EQ(Value(names, "n"), "5");
  EXPECT_EQ(Value(names, "t"), "TRUE");
  EXPECT_EQ(Value(names, "q"), "it's");
  EXPECT_EQ(Value(names, "a"), "c:");  // the first assignment of a file wins
  // Text plus number is a type error: it is reported, and the name gets no value.
  EXPECT_EQ(Value(names, "bad"), "");
  EXPECT_EQ(Value(names, "spaced"), "yes");
  EXPECT_TRUE(reports.Has("Type error in expression"));
}

TEST_F(LogicalNamesTest, DirectivesSelectLinesOutsideTheHomeFile) {
  SetLevels();
  // A definition holds for the lines after it, so only the "north" line of the first pair assigns
  // x.
  Write("proj/kvr5.cfg",
        "%DEFINE site = 'north'\n"
        "%IF site = 'north'; x := 'north';\n"
        "%IF site = 'south'; x := 'south';\n"
        "%IF os = 'linux'; platform := 'linux';\n"
        "%IF os = 'winnt'; platform := 'windows';\n");
  Write("home/kvr5.cfg", "%IF os = 'linux'; home_line := 'read';\n");
  LogicalNames names;
  names.Open("kvr5.cfg");
  EXPECT_EQ(Value(names, "x"), "north");
  EXPECT_EQ(Value(names, "platform"), "linux");
  // In the home file the directive is not carried out, and the assignment behind it is lost with
  // its line even though the condition would be true.
  EXPECT_EQ(Value(names, "home_line"), "");
}

TEST_F(LogicalNamesTest, PersonalDirectoryFallsBackToHome) {
  Write("home/kvr5.cfg", "where := 'home';\n");
  // The personal directory exists but holds no settings file yet; only then does the home
  // directory step in.
  std::filesystem::create_directories(Dir("personal"));
  Set("ORVA_HOME", Dir("personal"));
  {
    LogicalNames names;
    names.Open("kvr5.cfg");
    EXPECT_EQ(Value(names, "where"), "home");
  }
  Write("personal/kvr5.cfg", "where := 'personal';\n");
  LogicalNames names;
  names.Open("kvr5.cfg");
  EXPECT_EQ(Value(names, "where"), "personal");
}

TEST_F(LogicalNamesTest, FalseConditionSkipsANestedBlock) {
  SetLevels();
  const std::string signature("\x05\x18\x03\x0f 1.0", 8);
  // The literals are split before "deep" and "after" because a hex escape takes in every hex digit
  // that follows: "\x07deep" would swallow "dee" into the escape.
  Write("company/kvr5.cfg", signature +
                                "\r\n\x06\x07%IF os = 'winnt' windows block\r\n"
                                "\x07win := '1';\r\n"
                                "\x06\x07nested\r\n\x07" "deep := '1';\r\n\x08\r\n"
                                "\x08\r\n"
                                "\x06\x07%IF os = 'linux' linux block\r\n"
                                "\x07lin := '1';\r\n"
                                "\x08\r\n"
                                "\x07" "after := '2';\r\n");
  LogicalNames names;
  names.Open("kvr5.cfg");
  EXPECT_EQ(Value(names, "win"), "");
  // The end of the nested block must not end the skipping, or the rest of the outer block would be
  // read.
  EXPECT_EQ(Value(names, "deep"), "");
  EXPECT_EQ(Value(names, "lin"), "1");
  EXPECT_EQ(Value(names, "after"), "2");
}

TEST_F(LogicalNamesTest, MissingLevelsAreSkippedSilently) {
  namestest::Reports reports;
  LogicalNames names;
  names.Open("kvr5.cfg");
  EXPECT_EQ(Value(names, "anything"), "");
  // No level has the file here, and even the unset variables must not cause a report.
  EXPECT_TRUE(reports.texts.empty()) << testing::PrintToString(reports.texts);
}

TEST_F(LogicalNamesTest, StoreHomeValueKeepsTheRestOfTheFile) {
  const std::string before = "! my comment\r\neditor := 'vi';\r\n%- a directive line\r\nother := 'x';\r\n";
  Write("home/kvr5.cfg", before);
  {
    LogicalNames names;
    names.Open("kvr5.cfg");
    // The name is matched whatever its case, but the line is rewritten with the spelling of the
    // call; the quote in the value is doubled in the file.
    EXPECT_EQ(names.StoreHomeValue("kvr5.cfg", "EDITOR", "it's"), 1);
    // The object that stored the value sees it at once, without a new Open.
    EXPECT_EQ(Value(names, "editor"), "it's");
    EXPECT_EQ(names.StoreHomeValue("kvr5.cfg", "newname", "new"), 1);
  }
  // The replaced line keeps its place, and the new name goes to the end with the "\r\n" that the
  // file already uses.
  EXPECT_EQ(Read("home/kvr5.cfg"),
            "! my comment\r\nEDITOR := 'it''s';\r\n%- a directive line\r\nother := 'x';\r\nnewname := 'new';\r\n");
  // The backup holds the state before the last store: it has the new editor but not yet newname.
  EXPECT_EQ(Read("home/kvr5.BAK"),
            "! my comment\r\nEDITOR := 'it''s';\r\n%- a directive line\r\nother := 'x';\r\n");
  LogicalNames again;
  again.Open("kvr5.cfg");
  EXPECT_EQ(Value(again, "editor"), "it's");
  EXPECT_EQ(Value(again, "other"), "x");
  EXPECT_EQ(Value(again, "newname"), "new");
}

TEST_F(LogicalNamesTest, StoreHomeValueCreatesTheFile) {
  LogicalNames names;
  names.Open("kvr5.cfg");
  EXPECT_EQ(names.StoreHomeValue("kvr5.cfg", "first", "1"), 1);
  // A new file has no line ends to follow, so it gets a plain "\n".
  EXPECT_EQ(Read("home/kvr5.cfg"), "first := '1';\n");
}

TEST_F(LogicalNamesTest, StoreHomeValueRefusesInjection) {
  Write("home/kvr5.cfg", "editor := 'vi';\n");
  namestest::Reports reports;
  LogicalNames names;
  names.Open("kvr5.cfg");
  // Written as it is, this value would close its line and add an assignment to evil. A line break
  // in the value or name, a name of two words and an empty name are each refused with one report,
  // and neither the file nor the value in memory changes.
  EXPECT_EQ(names.StoreHomeValue("kvr5.cfg", "editor", "vi';\nevil := 'x"), 0);
  EXPECT_EQ(names.StoreHomeValue("kvr5.cfg", "editor", "a\rb"), 0);
  EXPECT_EQ(names.StoreHomeValue("kvr5.cfg", "two words", "x"), 0);
  EXPECT_EQ(names.StoreHomeValue("kvr5.cfg", "x\nevil", "x"), 0);
  EXPECT_EQ(names.StoreHomeValue("kvr5.cfg", "", "x"), 0);
  EXPECT_EQ(reports.texts.size(), 5u);
  EXPECT_EQ(Read("home/kvr5.cfg"), "editor := 'vi';\n");
  EXPECT_EQ(Value(names, "editor"), "vi");
}

TEST_F(LogicalNamesTest, StoreHomeValueReportsAFailedRewrite) {
  // A directory in the place of the file cannot be rewritten.
  std::filesystem::create_directories(Dir("home/kvr5.cfg"));
  namestest::Reports reports;
  LogicalNames names;
  names.Open("kvr5.cfg");
  EXPECT_EQ(names.StoreHomeValue("kvr5.cfg", "editor", "vi"), 0);
  EXPECT_FALSE(reports.texts.empty());
}

// The home settings file is rewritten by replacement: a device, a FIFO or
// a link to one under its name is refused and stays as it was;
// a link to a regular file is followed, and the link stays.
TEST_F(LogicalNamesTest, StoreHomeValueLeavesNodesThatAreNoRegularFile) {
  const std::string file = Dir("home") + "/kvr5.cfg";
  // Making a device node needs root, so that case joins the list only then.
  const bool root = ::geteuid() == 0;
  struct Node {
    std::string label;
    std::function<int()> make;
    mode_t type;
  };
  std::vector<Node> nodes = {
      {"FIFO", [&] { return ::mkfifo(file.c_str(), 0600); }, S_IFIFO},
      {"link to a FIFO", [&] { return ::mkfifo((file + ".fifo").c_str(), 0600) | ::symlink("kvr5.cfg.fifo", file.c_str()); },
       S_IFLNK},
  };
  if (root) nodes.push_back({"device", [&] { return ::mknod(file.c_str(), S_IFCHR | 0666, makedev(1, 3)); }, S_IFCHR});
  for (const Node& node : nodes) {
    SCOPED_TRACE(node.label);
    ASSERT_EQ(node.make(), 0);
    namestest::Reports reports;
    LogicalNames names;
    // No Open comes before the store, so it must find and check the home file on its own.
    EXPECT_EQ(names.StoreHomeValue("kvr5.cfg", "editor", "vi"), 0);
    EXPECT_FALSE(reports.texts.empty());
    struct stat status {};
    // lstat looks at the node itself; stat would follow the link and report the FIFO behind it.
    ASSERT_EQ(::lstat(file.c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & S_IFMT, node.type);
    ::unlink(file.c_str());
  }
  Write("home/real.cfg", "other := 'x';\n");
  ASSERT_EQ(::symlink("real.cfg", file.c_str()), 0);
  LogicalNames names;
  EXPECT_EQ(names.StoreHomeValue("kvr5.cfg", "editor", "vi"), 1);
  // The value goes into the file behind the link. A link replaced by a new regular file would
  // leave real.cfg as it was and fail the check on the link below.
  EXPECT_EQ(Read("home/real.cfg"), "other := 'x';\neditor := 'vi';\n");
  struct stat status {};
  ASSERT_EQ(::lstat(file.c_str(), &status), 0);
  EXPECT_TRUE(S_ISLNK(status.st_mode));
  // The skip stands last so that the other cases have run by then, and a failure among them still
  // counts.
  if (!root) GTEST_SKIP() << "the device node case needs root for mknod; the others ran";
}

// A settings file is read only when it is a regular file: a FIFO, a link to
// one, or a device that never ends (a scratch node with /dev/zero's numbers)
// under the home file's name is refused with its name, at once, and the
// other levels still load.
TEST_F(LogicalNamesTest, SettingsThatAreNoRegularFileAreRefusedByName) {
  SetLevels();
  Write("proj/kvr5.cfg", "editor := 'vi';\n");
  const std::string file = Dir("home") + "/kvr5.cfg";
  const bool root = ::geteuid() == 0;
  struct Node {
    std::string label;
    std::function<int()> make;
  };
  std::vector<Node> nodes = {
      {"FIFO", [&] { return ::mkfifo(file.c_str(), 0600); }},
      {"link to a FIFO", [&] { return ::mkfifo((file + ".fifo").c_str(), 0600) | ::symlink("kvr5.cfg.fifo", file.c_str()); }},
  };
  if (root) nodes.push_back({"endless device", [&] { return ::mknod(file.c_str(), S_IFCHR | 0666, makedev(1, 5)); }});
  for (const Node& node : nodes) {
    SCOPED_TRACE(node.label);
    ASSERT_EQ(node.make(), 0);
    // Each node is a new run's file: a run says a failed file once.
    names_ResetReadFailures();
    namestest::Reports reports;
    LogicalNames names;
    names.Open("kvr5.cfg");
    // The refused home file must not stop the load: the value comes from the project copy. A
    // reader that opened the FIFO and waited for a writer would hang here.
    EXPECT_EQ(Value(names, "editor"), "vi");
    EXPECT_TRUE(reports.Has(file + ": not a regular file")) << testing::PrintToString(reports.texts);
    ::unlink(file.c_str());
    ::unlink((file + ".fifo").c_str());
  }
  if (!root) GTEST_SKIP() << "the device node case needs root for mknod; the others ran";
}

TEST_F(LogicalNamesTest, ReleaseFiveHomeFileStillLoads) {
  const std::string signature("\x05\x18\x03\x0f 1.0", 8);
  // The literals are split before "editor" because 'e' is a hex digit and would join the escape in
  // front of it.
  Write("home/kvr5.cfg", signature + "\r\n\x07" "editor := 'vi';\r\n\x07" "pager := 'more';\r\n");
  LogicalNames names;
  names.Open("kvr5.cfg");
  EXPECT_EQ(Value(names, "editor"), "vi");
  ASSERT_EQ(names.StoreHomeValue("kvr5.cfg", "pager", "less"), 1);
  // Storing turns the whole file into plain text: the signature line and the leading bytes are
  // gone, also on the line that was not changed, while "\r\n" stays.
  EXPECT_EQ(Read("home/kvr5.cfg"), "editor := 'vi';\r\npager := 'less';\r\n");
  LogicalNames again;
  again.Open("kvr5.cfg");
  EXPECT_EQ(Value(again, "pager"), "less");
}

}  // namespace
