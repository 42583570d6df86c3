// What a person sees when something fails: every failure of the client's
// first minutes reaches the screen, in a message box of its kind or in the
// product window's footer, naming what failed and why. The boxes are read
// back from their windows (their titles from the X server, their texts
// through the box record, PW_BOX_RECORD); the footer texts through the
// script's FootMessage, which puts them into the footer.
#include <sys/stat.h>

#include <functional>
#include <sstream>

#include "programs/sorvelain/tests/client_fixture.h"

namespace clienttest {
namespace {

// The view's foot messages are printed and put into the footer.
constexpr const char* kFootScript =
    "class ProductView\n{\n  void FootMessage(String text)\n  {\n    StdOut(\"foot: \" + text);\n"
    "    LeftFoot(text);\n  }\n}\n";

struct Failure {
  const char* name;
  // Makes the store fail before the client starts.
  std::function<void(class FailureTest&)> prepare;
  const char* script;
  // What a person does once the product window shows.
  std::function<void(class FailureTest&)> act;
  // A box of this kind and title, or (kind "foot") a footer text.
  const char* kind;
  const char* title;
  // Pieces of the text, "<root>" standing for the store's directory.
  std::vector<std::string> says;
  // The exit code when the client ends by itself (-1: it stays).
  int exit_code;
};

class FailureTest : public ClientTest, public ::testing::WithParamInterface<Failure> {
 public:
  using ClientTest::Kivrasto;
  std::string Root() const { return root_; }
  // In a folder every account may write to: the client may run as another.
  std::string Records() const { return root_ + "/records/boxes.txt"; }

  void Launch(bool as_nobody) {
    fs::create_directories(root_ + "/records");
    ::chmod((root_ + "/records").c_str(), 0777);
    WriteFile(root_ + "/t.svx", GetParam().script);
    std::vector<std::string> argv = {root_ + "/bin/sorvelain", "-xprogram=" + root_ + "/t.svx"};
    if (as_nobody) argv.insert(argv.begin(), {"/usr/bin/setpriv", "--reuid=65534", "--regid=65534", "--clear-groups"});
    ClientTest::Launch(argv, {"PW_BOX_RECORD=" + Records(), "SORVELAIN_ITEM_DUMP=" + root_ + "/records/items.txt"});
  }

  // The screen box of the named item of the product view (20 s at most).
  bool FindItem(const std::string& name, Box* box) { return FindListed(root_ + "/records/items.txt", name, box); }

  void DoubleClick(const std::string& name) {
    Box item;
    ASSERT_TRUE(FindItem(name, &item)) << ReadFile(root_ + "/records/items.txt") << Err();
    Click(item, 2);
  }

  // The first line of the file that starts with the prefix and holds
  // every piece (20 s at most); "" when none came.
  std::string WaitForRecord(const std::string& file, const std::string& prefix, const std::vector<std::string>& pieces) {
    for (int i = 0; i < 200; ++i) {
      std::istringstream in(ReadFile(file));
      for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        bool all = line.rfind(prefix, 0) == 0;
        for (const std::string& piece : pieces) all = all && line.find(Expand(piece)) != std::string::npos;
        if (all) return line;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return "";
  }

  void CloseBoxes() {
    std::string printed;
    RunTool({"xdotool", "search", "--name", "^Orva"}, &printed);
    std::istringstream ids(printed);
    for (std::string wid; std::getline(ids, wid);)
      if (!wid.empty()) RunTool({PW_XCLOSE, wid});
  }

  std::string Expand(std::string text) const {
    for (std::size_t at; (at = text.find("<root>")) != std::string::npos;) text.replace(at, 6, root_);
    return text;
  }
};

void AddWorkDocument(FailureTest& t) {
  for (const std::vector<std::string>& command :
       std::vector<std::vector<std::string>>{{"update", "product", "manual"},
                                             {"create", "document", "(manual;w)intro.txt"},
                                             {"set", "version", "manual", "w"}})
    ASSERT_EQ(t.Kivrasto(command).exit_code, 0);
  WriteFile(t.Root() + "/docs/manual/wmanual/intro.txt", "The intro.\r\n");
}

// A record no writer makes, behind the list's own lines: the readers
// refuse the list at that line.
constexpr const char* kBadRecord = "+r9-r1-r9-a-0-x";
// One with a NUL, which a box's text must not end at.
constexpr std::string_view kNulRecord{"+r9\0x-r1", 8};

void DamageList(const std::string& list, std::string_view record = kBadRecord) {
  ::chmod(list.c_str(), 0644);
  WriteFile(list, ReadFile(list) + std::string(record) + "\r\n");
}

const Failure kFailures[] = {
    {"DatabaseMissing",
     [](FailureTest& t) { fs::remove(t.Root() + "/cilbase.cil"); },
     "void Helper()\n{\n}\n",
     nullptr,
     "error",
     "Orva - Error",
     {"Open file: <root>/cilbase.cil: No such file or directory"},
     -1},
    {"DatabaseUnreadableForTheUser",
     [](FailureTest& t) {
       // Another account: the store is open to it, the product list not.
       ::chmod(t.Root().c_str(), 0755);
       ::chmod((t.Root() + "/cilbase.cil").c_str(), 0600);
       ::chmod((t.Root() + "/home").c_str(), 0777);
     },
     "void Helper()\n{\n}\n",
     nullptr,
     "error",
     "Orva - Error",
     {"Open file: <root>/cilbase.cil: Permission denied"},
     -1},
    {"ProductDeletedWhileRunning",
     nullptr,
     kFootScript,
     [](FailureTest& t) {
       Box manual;
       ASSERT_TRUE(t.FindItem("manual", &manual));
       fs::remove_all(t.Root() + "/docs/manual");
       t.DoubleClick("manual");
     },
     "foot",
     "",
     {"Open file: <root>/docs/manual/rmanual/cil.cil: No such file or directory"},
     -1},
    {"ProductListDamaged",
     [](FailureTest& t) { DamageList(t.Root() + "/cilbase.cil"); },
     "void Helper()\n{\n}\n",
     nullptr,
     "error",
     "Orva - Error",
     {"damaged version list: <root>/cilbase.cil: line 3 ('+r9-r1-r9-a-0-x'): "
      "a version record holds five fields at most"},
     -1},
    // The box shows the NUL and what follows it as the console writes them.
    {"ProductListWithANul",
     [](FailureTest& t) { DamageList(t.Root() + "/cilbase.cil", kNulRecord); },
     "void Helper()\n{\n}\n",
     nullptr,
     "error",
     "Orva - Error",
     {"damaged version list: <root>/cilbase.cil: line 3 ('+r9\\x00x-r1'): field 1 ('r9\\x00x') holds the "
      "character 0x00"},
     -1},
    // Opened as a person opens it: the footer names the line to mend, not
    // an unknown product.
    {"VersionListDamaged",
     [](FailureTest& t) {
       AddWorkDocument(t);
       DamageList(t.Root() + "/docs/manual/rmanual/cil.cil");
     },
     kFootScript,
     [](FailureTest& t) { t.DoubleClick("manual"); },
     "foot",
     "",
     {"damaged version list: <root>/docs/manual/rmanual/cil.cil: line 3 ('+r9-r1-r9-a-0-x'): "
      "a version record holds five fields at most"},
     -1},
    {"DocumentFileMissing",
     AddWorkDocument,
     kFootScript,
     [](FailureTest& t) {
       t.DoubleClick("manual");
       Box intro;
       ASSERT_TRUE(t.FindItem("intro.txt", &intro));
       fs::remove(t.Root() + "/docs/manual/wmanual/intro.txt");
       t.DoubleClick("intro.txt");
     },
     "foot",
     "",
     {"Open file: <root>/docs/manual/wmanual/intro.txt: No such file or directory"},
     -1},
    {"StartScriptWithASyntaxError",
     nullptr,
     "void StartUp(\n{\n  StdOut(\"never\");\n}\n",
     nullptr,
     "error",
     "Orva - Error",
     {"Line 2: datatype expected"},
     1},
    {"FailingCommandInAScript",
     nullptr,
     "void StartUp()\n{\n  KVDatabase.Command(\"release product nothere w r1\");\n}\n",
     nullptr,
     "error",
     "Orva - Error",
     {"release product: unknown product: nothere"},
     // The failure fails StartUp, which ends the client.
     1},
};

TEST_P(FailureTest, ReachesThePersonNamingTheCause) {
  const Failure& failure = GetParam();
  if (failure.prepare) failure.prepare(*this);
  if (HasFatalFailure()) return;
  Launch(std::string(failure.name) == "DatabaseUnreadableForTheUser");
  if (failure.act) {
    ASSERT_NE(WaitForWindow(), "") << Err();
    failure.act(*this);
    if (HasFatalFailure()) return;
  }
  if (std::string(failure.kind) == "foot") {
    EXPECT_NE(WaitForRecord(root_ + "/out.txt", "foot: ", failure.says), "")
        << "the footer said: " << Out() << "\nstandard error: " << Err();
  } else {
    const std::string record =
        WaitForRecord(Records(), std::string(failure.kind) + "\t" + failure.title + "\t", failure.says);
    ASSERT_NE(record, "") << "no " << failure.kind << " box titled " << failure.title
                          << " that says so; boxes:\n" << ReadFile(Records()) << "\nstandard error: " << Err();
    // The box is a window of its own on the screen, with that title.
    std::string found;
    EXPECT_EQ(RunTool({"xdotool", "search", "--name", std::string("^") + failure.title + "$"}, &found), 0);
    EXPECT_NE(found, "") << "no window titled " << failure.title;
  }
  if (failure.exit_code >= 0) {
    EXPECT_EQ(WaitForExit(), failure.exit_code) << Err();
    // Printed too, for whoever started the client from a shell.
    for (const std::string& piece : failure.says) EXPECT_NE(Err().find(Expand(piece)), std::string::npos) << Err();
    return;
  }
  // A person answers the box; the client goes on, and ends when asked.
  CloseBoxes();
  ASSERT_NE(WaitForWindow(), "") << Err();
  ASSERT_EQ(::kill(pid_, SIGTERM), 0);
  EXPECT_EQ(WaitForExit(), 0) << Err();
}

// A box of the start-up runs its own loop: the end of the session asked for
// meanwhile ends it without anybody answering, and the client ends.
TEST_F(ClientTest, ASignalWhileABoxOfTheStartUpIsOpenEndsTheClient) {
  fs::remove(root_ + "/cilbase.cil");
  Start("void ShutDown()\n{\n  StdOut(\"ShutDown ran\");\n}\n");
  const std::string box = WaitForWindow("^Orva - Error$");
  ASSERT_NE(box, "") << Err();
  const auto sent = std::chrono::steady_clock::now();
  ASSERT_EQ(::kill(pid_, SIGTERM), 0);
  int status = -1;
  ASSERT_EQ(sys_WaitProgramFor(pid_, 5000, status), 0) << "the box holds the client\n" << Err();
  pid_ = 0;
  const auto ms =
      std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - sent).count();
  EXPECT_LT(ms, 1000);
  EXPECT_EQ(status, 0) << Err();
  EXPECT_EQ(Out(), "ShutDown ran\n");
}

INSTANTIATE_TEST_SUITE_P(Client, FailureTest, ::testing::ValuesIn(kFailures),
                         [](const ::testing::TestParamInfo<Failure>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace clienttest
