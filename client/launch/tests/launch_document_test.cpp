// Opening and editing documents of a store the console program made, in a
// directory whose name holds a blank and a ';': the programs started are
// argument dumpers on PATH, so the test sees exactly what each got.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>
#include <utility>

#include "base/doc/doc_handle.h"
#include "base/names/file_type_table.h"
#include "base/names/magic_table.h"
#include "base/sys/file_tests.h"
#include "base/sys/sys_env.h"
#include "base/sys/tests/tool_run.h"
#include "base/text/message.h"
#include "client/launch/launch_document.h"
#include "platform/core/answers.h"
#include "platform/core/headless.h"
#include "script/host/command_capture.h"
#include "toolkit/shell/tk_launch.h"

namespace {

// Fixture that gives each test its own home, PATH directory, product database and desktop settings
// under one temporary tree. A test makes its document with MakeDocument, puts an ArgumentDumper
// where a program is expected, calls the launch function in this process, then reads the dump
// back.
class LaunchDocumentTest : public ::testing::Test {
 protected:
  void SetUp() override {
    msg_ResetForTests();
    pw::UseHeadless();
    pw::SetAnswers(std::make_unique<pw::ScriptedAnswers>());
    // Read before anything is overwritten, since TearDown puts these values back for the tests
    // that follow.
    saved_home_ = Saved("HOME");
    saved_path_ = Saved("PATH");
    bin_ = tree_.Dir("bin");
    ::setenv("HOME", tree_.Dir("home").c_str(), 1);
    // The tree's bin stands first, so a dumper wins over an installed program of the same name,
    // while the old PATH still supplies the mv that the dumper scripts call.
    env_Set("PATH", bin_ + ":" + saved_path_);
    env_Set("CILBASE", tree_.Path("cilbase.cil"));
    env_Set("KIVRASTO_ROOT", tree_.Dir("root"));
    // The desktop's associations are the test's own: none of the machine's.
    for (const char* name : {"XDG_DATA_HOME", "XDG_DATA_DIRS", "XDG_CONFIG_HOME", "XDG_CONFIG_DIRS"}) {
      saved_xdg_.emplace_back(name, Saved(name));
      env_Set(name, tree_.Dir(std::string("xdg/") + name));
    }
    // Drops the tables an earlier test may have loaded through UseBinderFileTypes; otherwise its
    // rows would decide here which program opens a.txt.
    ftype_ResetForTests();
    // The blank would split an unquoted command line, and the ';' also separates product from
    // version in identities such as (p;w)a.txt.
    store_ = tree_.Dir("x y;z");
  }
  void TearDown() override {
    ftype_ResetForTests();
    ::setenv("HOME", saved_home_.c_str(), 1);
    env_Set("PATH", saved_path_);
    for (const auto& [name, value] : saved_xdg_) {
      // Saved gives "" for a variable that was not set, so an empty value is removed rather than
      // left behind as an empty setting.
      if (value.empty()) env_Remove(name);
      else env_Set(name, value);
    }
    pw::UseHeadless();
    msg_ResetForTests();
  }

  static std::string Saved(const char* name) {
    const char* value = std::getenv(name);
    return value ? value : "";
  }

  // Runs the console program as a process of its own, on the same CILBASE and HOME as the test but
  // with the source directory as root and a plain system PATH. Pass at least two words: the
  // failure text reads words[1]. The ASSERT leaves only this helper, and the calling test goes on.
  void Console(const std::vector<std::string>& words) {
    tooltest::ToolRun run = tooltest::RunTool(
        KV_KIVRASTO, words,
        {"CILBASE=" + tree_.Path("cilbase.cil"), "KIVRASTO_ROOT=" + std::string(KV_SOURCE_DIR),
         "HOME=" + tree_.Path("home"), "PATH=/usr/bin:/bin"},
        tree_.Root(), 60);
    ASSERT_EQ(run.exit_code, 0) << words[0] << " " << words[1] << ": " << run.out << run.err;
  }

  // The product with its work version and document a.txt, written; the
  // document's file.
  std::string MakeDocument(const std::string& product) {
    // The single quotes are part of the word the console program receives, not shell quoting,
    // because no shell stands between; they enclose the blank and the ';' of the store's name.
    Console({"create", "product", product, "'" + store_ + "/'"});
    Console({"update", "product", product});
    Console({"create", "document", "'(" + product + ";w)a.txt'"});
    std::string path;
    // The path comes from this process's own look-up, which works because CILBASE names the same
    // database file the console program has just written.
    std::unique_ptr<DocHandle> document = doc_Open("(" + product + ";w)a.txt");
    EXPECT_TRUE(document && document->GetPath(path) == 0);
    tooltest::WriteFile(path, "text\r\n");
    return path;
  }

  // A program on PATH that writes its arguments, one a line, to <name>.args.
  void ArgumentDumper(const std::string& name) {
    // The script writes to a .tmp file and renames it, so the .args file appears only when
    // complete. DumpedArguments waits for mere existence and would otherwise read half a list.
    std::string path = bin_ + "/" + name;
    tooltest::WriteFile(path, "#!/bin/sh\nprintf '%s\\n' \"$@\" > \"$0.tmp\"\nmv \"$0.tmp\" \"$0.args\"\n");
    ::chmod(path.c_str(), 0755);
  }

  // What the dumper got, waiting for it up to five seconds; then forgotten.
  std::vector<std::string> DumpedArguments(const std::string& name) {
    // When no program ever starts, the file stays missing, the stream reads nothing and the result
    // is an empty list, so the caller's comparison fails instead of hanging.
    std::string file = bin_ + "/" + name + ".args";
    for (int i = 0; i < 500 && !std::filesystem::exists(file); ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    std::vector<std::string> lines;
    std::ifstream in(file);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    // Without the removal, the next wait would find this file at once and return the arguments of
    // the earlier start.
    std::filesystem::remove(file);
    return lines;
  }

  // The table goes where SetUp pointed KIVRASTO_ROOT, then is loaded from there; a test that does
  // not call this runs without such rows.
  void UseBinderFileTypes(const std::string& lines) {
    tooltest::WriteFile(tree_.Path("root/binder/filetype"), lines);
    ftype_LoadTables("KIVRASTO_ROOT");
  }

  consoletest::TempTree tree_;
  std::string saved_home_;
  std::string saved_path_;
  std::string bin_;
  std::string store_;
  std::vector<std::pair<std::string, std::string>> saved_xdg_;
};

TEST_F(LaunchDocumentTest, AnAssociatedProgramGetsTheWorkingFileAsOneArgument) {
  std::string file = MakeDocument("p");
  ArgumentDumper("argdump");
  // Two steps lead to the program: the extension .txt names txtfile, and txtfile names the open
  // command. The quotes around %1 keep the path, with its blank, one argument.
  tooltest::WriteFile(tree_.Path("home/assoc.cfg"),
                      ".txt = txtfile\ntxtfile\\shell\\open\\command = argdump \"%1\"\n");
  std::string message;
  ASSERT_EQ(launch_OpenDocument("(p;w)a.txt", 0, message), 0);
  EXPECT_EQ(DumpedArguments("argdump"), std::vector<std::string>{file});
  EXPECT_EQ(message, "Open: argdump \"" + file + "\"");
}

TEST_F(LaunchDocumentTest, AFileTypeRowGetsIdentityAndFileAlsoForAProductNamedLikeATool) {
  std::string files[] = {MakeDocument("p"), MakeDocument("orvalib")};
  ArgumentDumper("argdump");
  UseBinderFileTypes("# name,type,command\n*.txt,Text,argdump \"$DOCID\" \"$FILE\"\n");
  std::string message;
  ASSERT_EQ(launch_OpenDocument("(p;w)a.txt", 0, message), 0);
  EXPECT_EQ(DumpedArguments("argdump"), (std::vector<std::string>{"(p;w)a.txt", files[0]}));
  ASSERT_EQ(launch_OpenDocument("(orvalib;w)a.txt", 0, message), 0);
  EXPECT_EQ(DumpedArguments("argdump"), (std::vector<std::string>{"(orvalib;w)a.txt", files[1]}));
  // The row quotes $DOCID, yet the message shows the identity bare; rfind from position 0 makes
  // this a test of the beginning only.
  EXPECT_EQ(message.rfind("Open: argdump (orvalib;w)a.txt ", 0), 0u) << message;
  std::string type;
  launch_FileTypeName(files[0], "a.txt", type);
  EXPECT_EQ(type, "Text");
}

TEST_F(LaunchDocumentTest, WithoutAnOpenCommandTheDefaultEditorGetsTheIdentity) {
  MakeDocument("p");
  ArgumentDumper("worva.exe");
  std::string edited;
  // An empty command string selects the default editor, which the dumper named worva.exe stands in
  // for.
  ASSERT_EQ(launch_EditDocument("(p;w)a.txt", 0, edited, ""), 0);
  EXPECT_EQ(DumpedArguments("worva.exe"), std::vector<std::string>{"(p;w)a.txt"});
  EXPECT_EQ(edited, "Edit: worva.exe (p;w)a.txt");
  std::string given;
  // For this editor $FILE is filled with the identity and not the path, so the message equals the
  // one of the default command; the recorder tests show $FILE giving a path to other programs.
  ASSERT_EQ(launch_EditDocument("(p;w)a.txt", 0, given, "worva.exe $FILE"), 0);
  EXPECT_EQ(given, edited);
  // Called only to consume this start's dump; left in place, it could satisfy the check after the
  // next open even if nothing had started.
  DumpedArguments("worva.exe");
  std::string opened;
  // With no association, table row or desktop default, opening falls back to editing, and so the
  // message begins with "Edit:".
  ASSERT_EQ(launch_OpenDocument("(p;w)a.txt", 0, opened), 0);
  EXPECT_EQ(opened, edited);
  EXPECT_EQ(DumpedArguments("worva.exe"), std::vector<std::string>{"(p;w)a.txt"});
}

TEST_F(LaunchDocumentTest, TheDesktopsProgramGetsTheWorkingFileOrTheReleasedCopy) {
  std::string file = MakeDocument("p");
  ArgumentDumper("recorder");
  // The desktop look-up goes through three files: globs2 turns *.txt into text/plain,
  // mimeapps.list turns that into rec.desktop, and its Exec line names the recorder. Each lies in
  // a different XDG directory of the tree.
  tooltest::WriteFile(tree_.Path("xdg/XDG_DATA_DIRS/mime/globs2"), "50:text/plain:*.txt\n");
  tooltest::WriteFile(tree_.Path("xdg/XDG_DATA_HOME/applications/rec.desktop"),
                      "[Desktop Entry]\nType=Application\nName=Rec\nExec=recorder --doc %U\n");
  tooltest::WriteFile(tree_.Path("xdg/XDG_CONFIG_HOME/mimeapps.list"),
                      "[Default Applications]\ntext/plain=rec.desktop\n");
  std::string message;
  ASSERT_EQ(launch_OpenDocument("(p;w)a.txt", 0, message), 0);
  EXPECT_EQ(DumpedArguments("recorder"), (std::vector<std::string>{"--doc", file}));
  EXPECT_EQ(message, "Open: recorder --doc \"" + file + "\"");

  // Handed over twice, it is the working file itself each time, and no
  // lock is left behind to block the release.
  ASSERT_EQ(launch_OpenDocument("(p;w)a.txt", 0, message), 0);
  EXPECT_EQ(DumpedArguments("recorder"), (std::vector<std::string>{"--doc", file}));
  Console({"release", "product", "p", "w", "r1"});
  std::string stored;
  std::unique_ptr<DocHandle> released = doc_Open("(p;r1)a.txt");
  ASSERT_TRUE(released && released->GetPath(stored) == 0);
  ASSERT_EQ(launch_OpenDocument("(p;r1)a.txt", 0, message), 0);
  std::vector<std::string> got = DumpedArguments("recorder");
  ASSERT_EQ(got.size(), 2u);
  std::string handed = got[1];
  if (sys_WritesPastModes() != 0) {
    // Root's program could write the stored file whatever its mode says:
    // it gets a copy outside the store.
    EXPECT_NE(handed, stored);
    EXPECT_EQ(handed.find(store_), std::string::npos) << handed;
    EXPECT_EQ(tooltest::ReadFile(handed), "text\r\n");
  } else {
    EXPECT_EQ(handed, stored);
  }
  struct stat status {};
  ASSERT_EQ(::stat(handed.c_str(), &status), 0);
  // 0222 is the write bit of owner, group and others together; a zero result means that none of
  // them is set.
  EXPECT_EQ(status.st_mode & 0222, 0u) << "the released document is handed over read-only";
}

// The copies handed out to read go when the client ends; the documents'
// own files stay.
TEST_F(LaunchDocumentTest, ReadOnlyCopiesHandedToProgramsAreRemovedAtTheEnd) {
  MakeDocument("p");
  ArgumentDumper("recorder");
  Console({"release", "product", "p", "w", "r1"});
  std::string stored;
  std::unique_ptr<DocHandle> released = doc_Open("(p;r1)a.txt");
  ASSERT_TRUE(released && released->GetPath(stored) == 0);
  std::vector<std::string> handed;
  std::string message;
  for (int i = 0; i < 2; ++i) {
    // The 1 asks for reading only. Here a copy is expected whoever runs the test, unlike opening,
    // where it depends on sys_WritesPastModes.
    ASSERT_EQ(launch_EditDocument("(p;r1)a.txt", 1, message, "recorder $FILE"), 0) << message;
    std::vector<std::string> got = DumpedArguments("recorder");
    ASSERT_EQ(got.size(), 1u);
    ASSERT_NE(got[0], stored);
    EXPECT_EQ(tooltest::ReadFile(got[0]), "text\r\n");
    handed.push_back(got[0]);
  }
  launch_RemoveCopies();
  for (const std::string& copy : handed) EXPECT_FALSE(std::filesystem::exists(copy)) << copy;
  EXPECT_EQ(tooltest::ReadFile(stored), "text\r\n");
  // A second call finds the copies already gone and must still return normally.
  launch_RemoveCopies();
}

TEST_F(LaunchDocumentTest, NoDocumentOrNoProgramLeavesTheMessageAndAnswersNonZero) {
  MakeDocument("p");
  // A marker value: both failing opens must leave it as it is, which is checked after them.
  std::string message = "before";
  // Nothing on PATH opens anything: no xdg-open, no worva.exe.
  env_Set("PATH", bin_);
  ::testing::internal::CaptureStderr();
  // The capture spans this call and the next, and the text is compared whole with a single box, so
  // a missing document must add no box of its own.
  EXPECT_NE(launch_OpenDocument("(p;w)missing.txt", 0, message), 0);
  EXPECT_EQ(launch_OpenDocument("(p;w)a.txt", 0, message), -1);
  std::string err = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(message, "before");
  // One box: the program that is missing and where a program is set.
  EXPECT_EQ(err, "[box] Orva - Error: Start program: worva.exe: not installed\nNo program opens a.txt: set the "
                 "default application of its type in " +
                     tree_.Path("xdg/XDG_CONFIG_HOME") + "/mimeapps.list, or an association in " +
                     tree_.Path("home") + "/assoc.cfg.\n");
  // Editing names the editor that cannot start.
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(launch_EditDocument("(p;w)a.txt", 0, message, "no-such-editor $FILE"), -1);
  err = ::testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("[box] Orva - Error: Start program: no-such-editor"), std::string::npos) << err;
}

TEST_F(LaunchDocumentTest, SystemInTheClientWaitsAndFailsWhenNothingStarts) {
  // The runner is shared by the whole process, so the previous one is kept and put back at the
  // end.
  CaptureRunner previous = cmd_SetCaptureRunner(util_RunProgramAndWait);
  CommandCapture capture;
  std::vector<std::string> lines;
  auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(capture.Run("sleep 0.2", lines), 0);
  // At least the 200 ms of the sleep must have passed, which shows that Run returned only after
  // the program ended.
  EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(200));
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(capture.Run("no-such-program-kv", lines), -1);
  std::string err = ::testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("[box] Orva - Error"), std::string::npos) << err;
  cmd_SetCaptureRunner(previous);
}

}  // namespace
