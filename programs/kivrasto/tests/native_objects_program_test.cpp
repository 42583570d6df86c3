// File, Directory, StringTree and CacheItem values in the console program:
// files written, appended, read and removed; a managed identity on a store;
// directories made, checked and listed; the golden output of the tree, the
// item cache and the life of the object values.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "engine/store/tests/store_fixture.h"
#include "programs/kivrasto/tests/script_program_test.h"

namespace consoletest {
namespace {

namespace fs = std::filesystem;

// Every file under the directory with its bytes and mode.
std::string Snapshot(const std::string& root) {
  std::string out;
  for (const auto& entry : fs::recursive_directory_iterator(root)) {
    out += entry.path().string() + " " + std::to_string(static_cast<unsigned>(entry.status().permissions()));
    if (entry.is_regular_file()) out += " " + ReadAll(entry.path().string());
    out += "\n";
  }
  return out;
}

size_t Count(const std::string& text, const std::string& part) {
  size_t n = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

class NativeObjectsProgramTest : public ScriptProgramTest {};

TEST_F(NativeObjectsProgramTest, FileIsWrittenAppendedReadAndRemoved) {
  tree_.Write("r6.doc", "\x05\x18\x03\x0f 6.0\r\nbody\r\n");
  RunResult result = RunScript(R"(
void Show(String label, StringList l)
{
  String s;
  String out;
  out = label + ":";
  iterate s in l { out = out + " [" + s + "]"; }
  StdOut(out);
}
void StartUp()
{
  StringList l;
  l.InsLast("one");
  l.InsLast("two");
  File f("out.txt");
  StdOut("Exists " + Str(f.Exists()));
  f.Append(l);
  StdOut("Exists " + Str(f.Exists()) + " MTime " + Str(f.GetMTime() > 1000000000));
  f.Append(l);
  Show("Appended", f.Read());
  f.Write(l);
  Show("Written", f.Read());
  StdOut("Name " + f.GetName() + " Type " + f.GetType() + " KV " + Str(f.IsKVFile()) + " Format " + f.GetFormat());
  f.Remove();
  StdOut("Removed, Exists " + Str(f.Exists()));
  File missing("missing.txt");
  StdOut("Missing Exists " + Str(missing.Exists()) + " Format " + missing.GetFormat());
  try { missing.Read(); StdOut("Read succeeded"); } catch { StdOut("Read failed"); }
  try { missing.Write(l); StdOut("Write succeeded"); } catch { StdOut("Write failed"); }
  File r6("r6.doc");
  StdOut("R6 " + r6.GetFormat() + " " + Str(r6.IsOrvaR6File()));
}
)");
  EXPECT_EQ(result.exit_code, 0) << result.err;
  EXPECT_EQ(result.out,
            "Exists 0\n"
            "Exists 1 MTime 1\n"
            "Appended: [one] [two] [one] [two]\n"
            "Written: [one] [two]\n"
            "Name out Type .txt KV 0 Format FLAT\n"
            "Removed, Exists 0\n"
            "Missing Exists 0 Format UNKNOWN\n"
            "Read failed\n"
            "Write failed\n"
            "R6 ORVAR6 1\n")
      << result.err;
  EXPECT_EQ(Count(result.err, "Unable to open "), 1U) << result.err;
  EXPECT_NE(result.err.find("missing.txt."), std::string::npos) << result.err;
  EXPECT_FALSE(fs::exists(tree_.Path("missing.txt")));
}

TEST_F(NativeObjectsProgramTest, ManagedIdentityAnswersItsPartsAndIsNeverRemoved) {
  StoreFixture store;
  store.AddProduct("prod", "1.0", {"+w--1.0-", "$a.txt;3--5"});
  fs::permissions(store.ProductDir("prod"), fs::perms::owner_write, fs::perm_options::add);
  StoreFixture::WriteFile(store.ProductDir("prod") + "a.5", "stored text\r\n");
  // Stored files are read-only, like everything a release keeps.
  fs::permissions(store.ProductDir("prod") + "a.5",
                  fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
  fs::permissions(store.ProductDir("prod"), fs::perms::owner_write, fs::perm_options::remove);
  env_.Set("CILBASE", store.BaseFile());
  const std::string before = Snapshot(store.Root());
  RunResult result = RunScript(R"(
void RemoveCopy(File c)
{
  StdOut("Copy KV " + Str(c.IsKVFile()) + " Product " + c.GetProduct());
  c.Remove();
  StdOut("Copy removed");
}
void StartUp()
{
  File f("(prod;1.0)a.txt;3");
  StdOut("Product [" + f.GetProduct() + "] Version [" + f.GetVersion() + "] FileVersion [" + f.GetFileVersion() + "] Type [" + f.GetType() + "] Device [" + f.GetDevice() + "]");
  StringList lines;
  lines = f.Read();
  StdOut("Read " + lines.GetFirst());
  f.Remove();
  StdOut("Removed");
  RemoveCopy(f);
  File g;
  g = f;
  g.Remove();
  StdOut("Assigned copy removed");
  StdOut("Same type " + Str(GetFileType("(prod;1.0)a.txt;3") == GetFileType(f.GetFilespec())) + " [" + GetFileType(f.GetFilespec()) + "]");
}
)");
  EXPECT_EQ(result.exit_code, 0) << result.err;
  EXPECT_EQ(result.out,
            "Product [prod] Version [1.0] FileVersion [;3] Type [.txt] Device []\n"
            "Read stored text\n"
            "Removed\n"
            "Copy KV 1 Product prod\n"
            "Copy removed\n"
            "Assigned copy removed\n"
            "Same type 1 [ascii text]\n")
      << result.err;
  EXPECT_EQ(Snapshot(store.Root()), before);
}

TEST_F(NativeObjectsProgramTest, DirectoryIsMadeCheckedOnceAndListsProducts) {
  StoreFixture store;
  store.AddProduct("alpha", "w", {"+w-"});
  store.AddProduct("beta", "w", {"+w-"});
  env_.Set("CILBASE", store.BaseFile());
  std::string made = tree_.Path("a/b");
  RunResult result = RunScript(R"(
void StartUp()
{
  Directory d(")" + made + R"(");
  d.Create();
  StdOut("Exists " + Str(d.Exists()) + " " + d.GetFilespec());
  d.Create();
  StdOut("Created again");
  Directory bad("/../outside");
  StdOut("Valid " + Str(bad.IsValid()));
  try { bad.Create(); StdOut("Create succeeded"); } catch { StdOut("Create failed"); }
  try { bad.ShowProducts(); StdOut("ShowProducts succeeded"); } catch { StdOut("ShowProducts failed"); }
  Directory loud("/../loud");
  try { loud.Create(); } catch { StdOut("Loud create failed"); }
  try { loud.Exists(); } catch { }
  Directory empty("");
  try { empty.Create(); } catch { StdOut("Empty create failed"); }
  Directory s(")" + store.Root() + R"(");
  String p;
  iterate p in s.ShowProducts() { StdOut("Product " + p); }
  StdOut("Sub " + d.BaptizeSubDir("c") + " File " + d.BaptizeFile("x.txt"));
}
)");
  EXPECT_EQ(result.exit_code, 0) << result.err;
  EXPECT_EQ(result.out,
            "Exists 1 " + made + "/\n"
            "Created again\n"
            "Valid 0\n"
            "Create failed\n"
            "ShowProducts failed\n"
            "Loud create failed\n"
            "Empty create failed\n"
            "Product alpha\n"
            "Product beta\n"
            "Sub " + made + "/c/ File " + made + "/x.txt\n")
      << result.err;
  EXPECT_TRUE(fs::is_directory(made));
  // The quiet check of IsValid shows nothing; a loud check reports once.
  EXPECT_EQ(Count(result.err, "Directory: illegal directory name: "), 2U) << result.err;
  EXPECT_EQ(Count(result.err, "Directory: illegal directory name: /../loud/"), 1U) << result.err;
}

// A File named with a trailing dot or blank is the file of exactly that
// spelling: Write, Append and CopyToMe refuse the name, Remove removes that
// file or fails naming it; the user's own.txt stays byte for byte. Once the
// file of that spelling is there, it is the one read and removed.
TEST_F(NativeObjectsProgramTest, AFileNamedWithATrailingDotOrBlankIsNeverTheFileWithout) {
  const std::string mine = "MINE of the user\n";
  tree_.Write("own.txt", mine);
  tree_.Write("src.txt", "the source\n");
  for (const std::string typed : {"own.txt.", "own.txt "}) {
    const std::string uses = R"(
void Try(String what, int rc)
{
  StdOut(what + " " + Str(rc));
}
void StartUp()
{
  StringList l;
  l.InsLast("THEIRS");
  File f(")" + typed + R"(");
  File src("src.txt");
  try { f.Write(l); StdOut("Write ran"); } catch { StdOut("Write failed"); }
  try { f.Append(l); StdOut("Append ran"); } catch { StdOut("Append failed"); }
  try { f.CopyToMe(src); StdOut("CopyToMe ran"); } catch { StdOut("CopyToMe failed"); }
  try { f.Remove(); StdOut("Remove ran"); } catch { StdOut("Remove failed"); }
}
)";
    RunResult result = RunScript(uses);
    EXPECT_EQ(result.exit_code, 0) << result.err;
    EXPECT_EQ(result.out, "Write failed\nAppend failed\nCopyToMe failed\nRemove failed\n") << "'" << typed << "'";
    const std::string refusal =
        std::string("Error: file name ends in ") + (typed.back() == '.' ? "a dot: " : "a blank: ") + typed + "\n";
    EXPECT_EQ(Count(result.err, refusal), 3U) << result.err;
    EXPECT_NE(result.err.find("Delete file: " + tree_.Path(typed) + ": "), std::string::npos) << result.err;
    EXPECT_EQ(ReadAll(tree_.Path("own.txt")), mine) << "'" << typed << "'";
    EXPECT_FALSE(fs::exists(tree_.Path(typed)));

    tree_.Write(typed, "the file named so\n");
    result = RunScript(R"(
void StartUp()
{
  StringList l;
  File f(")" + typed + R"(");
  l = f.Read();
  StdOut("Read " + l.GetFirst());
  f.Remove();
  StdOut("Removed, Exists " + Str(f.Exists()));
}
)");
    EXPECT_EQ(result.exit_code, 0) << result.err;
    EXPECT_EQ(result.out, "Read the file named so\nRemoved, Exists 0\n") << "'" << typed << "'\n" << result.err;
    EXPECT_FALSE(fs::exists(tree_.Path(typed)));
    EXPECT_EQ(ReadAll(tree_.Path("own.txt")), mine) << "'" << typed << "'";
  }
}

// Directory.Remove says why it failed; a folder named with a trailing dot
// is that folder, never the one without it, and is not made.
TEST_F(NativeObjectsProgramTest, DirectoryRemoveSaysWhyAndTakesTheFolderOfTheSpellingGiven) {
  const std::string full = tree_.Dir("full");
  tree_.Write("full/x.txt", "x\n");
  const std::string empty = tree_.Dir("empty");
  RunResult result = RunScript(R"(
void StartUp()
{
  Directory full(")" + full + R"(");
  Directory missing(")" + tree_.Path("missing") + R"(");
  Directory dotted(")" + empty + R"(.");
  Directory made(")" + tree_.Path("made.") + R"(");
  try { full.Remove(); StdOut("full removed"); } catch { StdOut("full failed"); }
  try { missing.Remove(); StdOut("missing removed"); } catch { StdOut("missing failed"); }
  try { dotted.Remove(); StdOut("dotted removed"); } catch { StdOut("dotted failed"); }
  try { made.Create(); StdOut("made created"); } catch { StdOut("made failed"); }
}
)");
  EXPECT_EQ(result.exit_code, 0) << result.err;
  EXPECT_EQ(result.out, "full failed\nmissing failed\ndotted failed\nmade failed\n") << result.err;
  EXPECT_NE(result.err.find("Directory: could not remove directory: " + full + "/: Directory not empty"),
            std::string::npos)
      << result.err;
  EXPECT_NE(result.err.find("Directory: could not remove directory: " + tree_.Path("missing") +
                            "/: No such file or directory"),
            std::string::npos)
      << result.err;
  EXPECT_NE(result.err.find("Directory: could not remove directory: " + empty + "./: No such file or directory"),
            std::string::npos)
      << result.err;
  EXPECT_NE(result.err.find("Directory: directory name ends in a dot: " + tree_.Path("made.")), std::string::npos)
      << result.err;
  EXPECT_TRUE(fs::is_directory(empty));
  EXPECT_TRUE(fs::exists(tree_.Path("full/x.txt")));
  EXPECT_FALSE(fs::exists(tree_.Path("made")));
  EXPECT_FALSE(fs::exists(tree_.Path("made.")));
}

// A File written under a name that reaches the user's file only in another
// case (OWN.TXT beside own.txt) writes that file, named with the backup
// that keeps its old text byte for byte; the member still runs, and a
// later write of the same File leaves the backup the user's text.
TEST_F(NativeObjectsProgramTest, AFileWrittenInAnotherCaseKeepsTheOldTextNamed) {
  const std::string mine = "MINE of the user\n";
  tree_.Write("src.txt", "the source\n");
  for (const std::string member : {"Write(l)", "Append(l)", "CopyToMe(src)", "Write(l); f.Append(l)"}) {
    tree_.Write("own.txt", mine);
    fs::remove(tree_.Path("own.BAK"));
    RunResult result = RunScript(R"(
void StartUp()
{
  StringList l;
  l.InsLast("THEIRS");
  File f("OWN.TXT");
  File src("src.txt");
  try { f.)" + member + R"(; StdOut("ran"); } catch { StdOut("failed"); }
}
)");
    EXPECT_EQ(result.exit_code, 0) << result.err;
    EXPECT_EQ(result.out, "ran\n") << member << "\n" << result.err;
    EXPECT_NE(result.err.find("File: OWN.TXT is the file " + tree_.Path("own.txt") +
                              ", in another case: its old text kept as " + tree_.Path("own.BAK")),
              std::string::npos)
        << member << "\n" << result.err;
    EXPECT_EQ(ReadAll(tree_.Path("own.BAK")), mine) << member;
    EXPECT_NE(ReadAll(tree_.Path("own.txt")), mine) << member;
  }
}

// A Directory named with a blank at its start is the folder of exactly
// that name, and one of blanks or dots alone is refused naming it: the
// user's folder e stays beside " e", and no Directory is the root.
TEST_F(NativeObjectsProgramTest, ADirectoryNamedWithALeadingBlankOrOnlyBlanksIsNoOtherFolder) {
  tree_.Dir("e");
  const std::string script = R"(
void StartUp()
{
  Directory typed(" e");
  Directory blank(" ");
  Directory dots("...");
  try { typed.Remove(); StdOut("typed removed"); } catch { StdOut("typed failed"); }
  try { blank.Remove(); StdOut("blank removed"); } catch { StdOut("blank failed"); }
  StdOut("blank valid " + Str(blank.IsValid()) + ", dots valid " + Str(dots.IsValid()));
}
)";
  RunResult result = RunScript(script);
  EXPECT_EQ(result.exit_code, 0) << result.err;
  EXPECT_EQ(result.out, "typed failed\nblank failed\nblank valid 0, dots valid 0\n") << result.err;
  EXPECT_NE(result.err.find("Directory: could not remove directory: " + tree_.Path(" e") +
                            "/: No such file or directory"),
            std::string::npos)
      << result.err;
  EXPECT_NE(result.err.find("Directory: directory name is only blanks or dots: ' '"), std::string::npos)
      << result.err;
  EXPECT_TRUE(fs::is_directory(tree_.Path("e")));

  // Once the folder of that name is there, it is the one removed.
  tree_.Dir(" e");
  result = RunScript(script);
  EXPECT_EQ(result.out, "typed removed\nblank failed\nblank valid 0, dots valid 0\n") << result.err;
  EXPECT_FALSE(fs::exists(tree_.Path(" e")));
  EXPECT_TRUE(fs::is_directory(tree_.Path("e")));
}

// A script saved as UTF-8 (with or without the mark) is read as UTF-8
// under a UTF-8 locale: its "R/Рfull" is that folder, never "R/Ð<U+00A0>full"
// (the same bytes read as Latin-1). A script that is not UTF-8 throughout,
// or any script under a locale that is not UTF-8, is 8-bit text as it
// always was: a Latin-1 script's "é.txt" is still é.txt.
TEST_F(NativeObjectsProgramTest, AScriptSavedAsUtf8NamesWhatItSays) {
  const std::string cyrillic = "R/\xD0\xA0" "full";           // U+0420
  const std::string latin = "R/\xC3\x90\xC2\xA0" "full";      // U+00D0 U+00A0: its bytes as Latin-1
  const std::string body = "void StartUp()\n{\n  Directory d(\"R/\xD0\xA0" "full\");\n  d.Remove();\n"
                           "  StdOut(\"removed R/\xD0\xA0" "full\");\n}\n";
  struct Case {
    std::string label;
    std::string locale;
    std::string script;
    std::string gone;  // the folder removed; the other stays
  };
  const Case cases[] = {
      {"UTF-8", "C.UTF-8", body, cyrillic},
      {"UTF-8 with its mark", "C.UTF-8", "\xEF\xBB\xBF" + body, cyrillic},
      {"UTF-8 but for one Latin-1 byte", "C.UTF-8", "// caf\xE9\n" + body, latin},
      {"UTF-8 under C", "C", body, cyrillic},
  };
  for (const Case& c : cases) {
    tree_.Dir(cyrillic);
    tree_.Dir(latin);
    env_.Set("LC_ALL", c.locale);
    RunResult result = RunScript(c.script);
    EXPECT_EQ(result.exit_code, 0) << c.label << ": " << result.err;
    const std::string& kept = c.gone == cyrillic ? latin : cyrillic;
    EXPECT_FALSE(fs::exists(tree_.Path(c.gone))) << c.label;
    EXPECT_TRUE(fs::is_directory(tree_.Path(kept))) << c.label;
    if (c.gone == cyrillic && c.locale != "C") {
      EXPECT_EQ(result.out, "removed " + cyrillic + "\n") << c.label;
    }
    fs::remove(tree_.Path(kept));
  }
  // An earlier build's script, saved as Latin-1, reads the file it read.
  env_.Set("LC_ALL", "C.UTF-8");
  tree_.Write("\xC3\xA9.txt", "accent\n");
  RunResult latin1 = RunScript(
      "void StartUp()\n{\n  File f(\"\xE9.txt\");\n  StringList l;\n  String s;\n  l = f.Read();\n"
      "  iterate s in l { StdOut(s); }\n}\n");
  EXPECT_EQ(latin1.exit_code, 0) << latin1.err;
  EXPECT_EQ(latin1.out, "accent\n") << latin1.err;
}

TEST_F(NativeObjectsProgramTest, TreesAndTheItemCachePrintTheGoldenOutput) {
  for (const char* name : {"tree_and_cache", "native_values"}) {
    RunResult result = RunScriptFile(DataFile(std::string(name) + ".svx"));
    EXPECT_EQ(result.exit_code, 0) << name << result.err;
    EXPECT_EQ(result.err, "") << name;
    EXPECT_EQ(result.out, ReadAll(DataFile(std::string(name) + ".expected"))) << name;
  }
}

}  // namespace
}  // namespace consoletest
