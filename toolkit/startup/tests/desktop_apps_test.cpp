// The desktop's associations: a name's type through the MIME globs, the
// type's default program through the mimeapps.list files, the program's
// command from its Exec line; and how they stand below "assoc.cfg" in the
// look-ups and the launch.
#include <gtest/gtest.h>

#include "toolkit/shell/tk_assoc.h"
#include "toolkit/shell/tk_desktop_apps.h"
#include "toolkit/shell/tk_file_types.h"
#include "toolkit/shell/tk_launch.h"
#include "toolkit/startup/tests/launch_fixture.h"

namespace {

using tktest::LaunchTest;

// Writes a small tree of desktop files and follows a file name through it: the globs give its
// type, the mimeapps.list files give the type's program, and that program's Exec line gives the
// command. The first tests take these steps one at a time; the later ones join them with the
// user's own associations and start real programs that record their arguments. Paths are relative
// to the test tree. Entry returns the path of the file it wrote, which is also what the look-up of
// a default program answers.
class DesktopAppsTest : public LaunchTest {
 protected:
  // An installed entry under the user's or the system's applications.
  std::string Entry(const std::string& where, const std::string& id, const std::string& lines) {
    // The header is written here, so `lines` continues the main group and may open further groups
    // after it.
    return tree_.Write(where + "/applications/" + id, "[Desktop Entry]\nType=Application\n" + lines);
  }
  std::string User() const { return "home/.local/share"; }
  std::string System() const { return "usr/share"; }
};

TEST_F(DesktopAppsTest, TheHeaviestLongestGlobNamesTheType) {
  // Weight decides before length: for x.doc the 50 beats the 10 listed earlier. pack.tar.gz fits
  // two globs of weight 50 and the longer wins. The `cs` flag makes a glob exact, so prog.c cannot
  // fit `*.C`, while prog.C takes it before `*.c`.
  tree_.Write("usr/share/mime/globs2",
              "# weight:type:glob[:flags]\n"
              "50:text/plain:*.txt\n"
              "50:text/x-readme:readme*\n"
              "10:text/x-readme:*.doc\n"
              "50:application/msword:*.doc\n"
              "50:application/x-compressed-tar:*.tar.gz\n"
              "50:application/gzip:*.gz\n"
              "50:text/x-c++src:*.C:cs\n"
              "50:text/x-csrc:*.c\n"
              "80:text/x-makefile:makefile\n");
  // The user's own globs count too; the older form has no weights.
  tree_.Write("home/.local/share/mime/globs", "text/x-mine:*.mine\n");
  // An empty type means that no glob fits, and an empty name is answered the same way.
  struct Case {
    const char* name;
    const char* type;
  } cases[] = {
      {"a.txt", "text/plain"},         {"A.TXT", "text/plain"},
      {"x.doc", "application/msword"}, {"pack.tar.gz", "application/x-compressed-tar"},
      {"a.gz", "application/gzip"},    {"prog.C", "text/x-c++src"},
      {"prog.c", "text/x-csrc"},       {"Makefile", "text/x-makefile"},
      {"b.mine", "text/x-mine"},       {"none.xyz", ""},
      {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(xdg_MimeTypeOfName(c.name), c.type) << c.name;
}

TEST_F(DesktopAppsTest, TheFirstListNamingAnInstalledProgramGivesTheDefault) {
  std::string mine = Entry(User(), "mine.desktop", "Exec=mine %f\n");
  std::string sys = Entry(System(), "sys.desktop", "Exec=sys %f\n");
  // A file in a subdirectory is known by an id with a dash for the slash: the list below calls
  // this one vendor-app.desktop.
  std::string vendor = Entry(System(), "vendor/app.desktop", "Exec=app %f\n");
  // A hidden entry counts as not installed, so its path is never expected and is not kept.
  Entry(System(), "gone.desktop", "Exec=gone %f\nHidden=true\n");
  tree_.Write("etc/xdg/mimeapps.list",
              "[Default Applications]\ntext/plain=sys.desktop\nimage/png=sys.desktop\n"
              "[Added Associations]\ntext/x-added=sys.desktop\n");
  // For text/plain the first program has no file and the second is hidden, so the third is taken.
  // The semicolon at the end adds no program.
  tree_.Write("home/.config/mimeapps.list",
              "[Added Associations]\nimage/png=mine.desktop\n"
              "[Default Applications]\n"
              "text/plain=missing.desktop;gone.desktop;mine.desktop;\n"
              "text/x-vendor=vendor-app.desktop\n");
  // A list beside the installed entries is read as well, and here it is the sole source for
  // text/x-late.
  tree_.Write("usr/share/applications/mimeapps.list", "[Default Applications]\ntext/x-late=sys.desktop\n");
  // Present from the start, yet without effect on the first round of checks, where text/plain
  // still gives the user's program.
  tree_.Write("home/.config/kde-mimeapps.list", "[Default Applications]\ntext/plain=sys.desktop\n");
  struct Case {
    const char* type;
    std::string entry;
  } cases[] = {
      {"text/plain", mine},   // the user's list, past entries not installed or hidden
      {"image/png", sys},     // a default of a later list before an added one
      {"text/x-added", sys},  // added, where no list sets a default
      {"text/x-vendor", vendor},
      {"text/x-late", sys},
      {"text/none", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(xdg_DefaultApplication(c.type), c.entry) << c.type;
  // The current desktop's own list comes first.
  env_Set("XDG_CURRENT_DESKTOP", "KDE");
  // The desktop's name is lowered to find kde-mimeapps.list, which now overrides the user's
  // general list.
  EXPECT_EQ(xdg_DefaultApplication("text/plain"), sys);
}

TEST_F(DesktopAppsTest, ExecLinesSplitByTheEntrysQuotingWithFieldCodesPlaced) {
  // The file and address codes become %1, %i becomes two arguments, %c the entry's name, and codes
  // such as %d and %m vanish. Escapes are undone twice: the file's `\\$HOME` becomes `\$HOME` as a
  // value and `$HOME` inside the quotes. `\s` turns into a space before the split, so `ed\sx`
  // gives two arguments.
  struct Case {
    const char* exec;
    std::vector<std::string> arguments;
  } cases[] = {
      {"Exec=ed %f", {"ed", "%1"}},
      {"Exec=ed --new %U", {"ed", "--new", "%1"}},
      {"Exec=\"/opt/my ed/ed\" --file=%u %i %c", {"/opt/my ed/ed", "--file=%1", "--icon", "ed-icon", "My Ed"}},
      {"Exec=ed %d %D %n %N %v %m %F", {"ed", "%1"}},
      {"Exec=ed 100%% %k", {"ed", "100%", ""}},
      {"Exec=sh -c \"echo \\\\$HOME \\\\\\\\ \\\\\\\"q\\\\\\\"\" x", {"sh", "-c", "echo $HOME \\ \"q\"", "x"}},
      {"Exec=ed\\sx %F", {"ed", "x", "%1"}},
      {"Name=no exec", {}},
  };
  for (const Case& c : cases) {
    // The second group has an Exec line of its own that must not be used; the case without an Exec
    // in the main group expects no arguments and would expose it.
    std::string file = tree_.Write("e/ed.desktop", std::string("[Desktop Entry]\nName=My Ed\nIcon=ed-icon\n") + c.exec +
                                                       "\n[Desktop Action other]\nExec=other %f\n");
    std::vector<std::string> expected = c.arguments;
    // An empty argument in the table stands for the entry's own path, the value of %k, which is
    // known once the file is written.
    for (std::string& argument : expected)
      if (argument.empty()) argument = file;
    EXPECT_EQ(xdg_ExecArguments(file), expected) << c.exec;
  }
}

TEST_F(DesktopAppsTest, TheDesktopAnswersBelowAssocCfgAndKeepsItsOptions) {
  tree_.Write("usr/share/mime/globs2", "50:text/plain:*.txt\n50:text/x-rec:*.rec\n50:image/png:*.png\n");
  Entry(User(), "rec.desktop", "Exec=recorder --mode \"two words\" %f\n");
  // Without a field code there is no place for the file, so it is added at the end: "viewer
  // $FILE".
  Entry(User(), "nocode.desktop", "Exec=viewer\n");
  tree_.Write("home/.config/mimeapps.list",
              "[Default Applications]\ntext/x-rec=rec.desktop\ntext/plain=rec.desktop\nimage/png=nocode.desktop\n");
  // The .txt type has both this association and a desktop default, which lets the test see which
  // one wins.
  WriteAssoc(".txt = txtfile\ntxtfile\\shell\\open\\command = mine %1\n");
  std::string out;
  ftype_OpenCommandForFile("/d/a.rec", "a.rec", out);
  // The quotes around "two words" are kept, so that splitting the command later still gives one
  // argument.
  EXPECT_EQ(out, "recorder --mode \"two words\" $FILE");
  ftype_OpenCommandForFile("/d/a.png", "a.png", out);
  EXPECT_EQ(out, "viewer $FILE");
  // The user's own association stays above the desktop's.
  ftype_OpenCommandForFile("/d/a.txt", "a.txt", out);
  EXPECT_EQ(out, "mine $FILE ");
  ftype_TypeNameForFile("/d/a.rec", "a.rec", out);
  // A type known from the desktop goes by its MIME name, which also serves as the key in the query
  // below.
  EXPECT_EQ(out, "text/x-rec");
  ftype_OpenCommandForFile("/d/a.none", "a.none", out);
  // `out` still held the previous answer, so a failed look-up has to empty it.
  EXPECT_EQ(out, "");
  bool from_desktop = false;
  // The raw value keeps %1; $FILE appears when the command is asked for a file.
  EXPECT_EQ(assoc_QueryValue("text/x-rec\\shell\\open\\command", "", out, &from_desktop), 1);
  EXPECT_TRUE(from_desktop);
  EXPECT_EQ(out, "recorder --mode \"two words\" %1");

  // A plain file opens with the desktop's program, the file in its place.
  ArgumentDumper("recorder");
  std::string data = tree_.Write("files/my notes.rec", "x");
  EXPECT_EQ(shell_ShellOpen(data), 1);
  // Both the quoted option and the path with a space must arrive as single arguments.
  EXPECT_EQ(DumpedArguments("recorder"), (std::vector<std::string>{"--mode", "two words", data}));
}

TEST_F(DesktopAppsTest, WithoutAnyAssociationXdgOpenTakesTheFileWhereItIsInstalled) {
  std::string data = tree_.Write("files/a.none", "x");
  std::string working;
  std::string command;
  EXPECT_FALSE(shell_ProgramInstalled("xdg-open-kv-none"));
  // PATH is narrowed to the test's own directory before the dumper is made, so an xdg-open
  // installed on the machine cannot take the file.
  env_Set("PATH", tree_.Dir("bin"));
  // With no association and no xdg-open the answer is 0 and the command stays empty.
  EXPECT_EQ(shell_OpenDocument("sorvelain", "", data, "a.none", 0, working, command), 0);
  EXPECT_EQ(command, "");
  // Ours comes first on PATH; the dumper needs the system's tools.
  env_Set("PATH", tree_.Dir("bin") + ":/usr/bin:/bin");
  ArgumentDumper("xdg-open");
  EXPECT_TRUE(shell_ProgramInstalled("xdg-open"));
  // The same call now answers 1, and the program receives the document's path as its sole
  // argument.
  EXPECT_EQ(shell_OpenDocument("sorvelain", "", data, "a.none", 0, working, command), 1);
  EXPECT_EQ(DumpedArguments("xdg-open"), std::vector<std::string>{data});
}

}  // namespace
