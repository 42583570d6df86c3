// Which program, icons and type name belong to a file: the file-type
// rows, then the associations in "assoc.cfg", then the extension.
#include <gtest/gtest.h>

#include "base/names/magic_table.h"
#include "toolkit/startup/tests/launch_fixture.h"
#include "toolkit/shell/tk_assoc.h"
#include "toolkit/shell/tk_file_types.h"

namespace {

using tktest::LaunchTest;

// The program keeps its quotes and loses leading blanks. It ends at a blank outside quotes or at
// "%1" itself, so "viewer%1" gives "viewer" though no blank parts them.
TEST(AssociationProgram, TakesTheFirstArgumentWithItsQuotes) {
  struct Case {
    const char* command;
    const char* program;
  } cases[] = {
      {"notepad.exe %1", "notepad.exe"},
      {"\"%1\"", ""},
      {"\"/opt/my editor/ed\" \"%1\"", "\"/opt/my editor/ed\""},
      {"  ed -w %1", "ed"},
      {"viewer%1", "viewer"},
      {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(ftype_AssociationProgram(c.command), c.program) << c.command;
}

// A row's command comes back as written. An association yields only its program, followed by
// "$FILE" and a trailing blank, so the "-n" of spfile is dropped. A program file is its own path
// and "$FILE" without that blank, and the path is quoted when it holds a blank, as "/my d/run.bat"
// does.
TEST_F(LaunchTest, OpenCommandComesFromTheRowElseTheAssociationElseTheProgramItself) {
  // Class names match whatever their case: ".q" names "qfile", while the command stands under
  // "QFILE".
  WriteAssoc(
      "# classes\n"
      ".txt = txtfile\n"
      "txtfile\\shell\\open\\command = notepad.exe %1\n"
      ".q = qfile\n"
      "QFILE\\shell\\open\\command = \"%1\"\n"
      ".sp = spfile\n"
      "spfile\\shell\\open\\command = \"/opt/my editor/ed\" \"%1\" -n\n");
  UseFileTypes("*.row,Row file,rowtool \"$FILE\"\n");
  struct Case {
    const char* path;
    const char* name;
    const char* command;
  } cases[] = {
      {"/d/a.txt", "a.txt", "notepad.exe $FILE "},
      {"/d/a.q", "a.q", "$FILE "},
      {"/d/a.sp", "a.sp", "\"/opt/my editor/ed\" $FILE "},
      {"/d/a.row", "a.row", "rowtool \"$FILE\""},
      {"/d/tool.EXE", "tool.EXE", "/d/tool.EXE $FILE"},
      {"/my d/run.bat", "run.bat", "\"/my d/run.bat\" $FILE"},
      {"", "run.cmd", "$FILE"},
      {"/d/a.none", "a.none", ""},
  };
  std::string out;
  for (const Case& c : cases) {
    ftype_OpenCommandForFile(c.path, c.name, out);
    EXPECT_EQ(out, c.command) << c.name;
  }
}

// The search goes value by value, not file by file: ".TXT" at home replaces the class of ".txt",
// yet its Content Type, absent at home, still comes from the root file.
TEST_F(LaunchTest, HomeAssociationsWinOverTheRootOnesAndNamedValuesAreKeptApart) {
  tree_.Write("root/assoc.cfg", ".txt = rootclass\n.txt\\Content Type = text/root\n.md = mdfile\n");
  env_Set("KIVRASTO_ROOT", tree_.Path("root"));
  WriteAssoc(".TXT = homeclass\n");
  std::string value;
  EXPECT_EQ(assoc_QueryValue(".txt", "", value), 1);
  EXPECT_EQ(value, "homeclass");
  EXPECT_EQ(assoc_QueryValue(".txt", "Content Type", value), 1);
  EXPECT_EQ(value, "text/root");
  EXPECT_EQ(assoc_QueryValue(".md", "", value), 1);
  EXPECT_EQ(value, "mdfile");
  EXPECT_EQ(assoc_QueryValue(".none", "", value), 0);
  EXPECT_EQ(value, "");
  env_Set("KIVRASTO_ROOT", "");
}

TEST_F(LaunchTest, TypeNamesAndIconsFollowTheRowThenTheAssociationThenTheExtension) {
  std::string icons = tree_.Dir("types");
  WriteAssoc(".htm = htmfile\n.htm\\Content Type = text/html%x\n.doc = docfile\n");
  // The fields are pattern, type name, open command, icon and selected icon. A row without a
  // pattern is found by its second field, which must equal the description from the magic file.
  UseFileTypes(
      "# pattern rows first, then rows keyed by the magic description\n"
      "*.txt,Text,,txt.ico,txtsel.ico\n"
      ",PDF document,,pdf.ico\n"
      "default-doc,Document,,doc.ico\n");
  ftype_ReadMagicFile(ftype_GlobalMagic(), tree_.Write("types/magic", "0 string %PDF- PDF document\n"));
  std::string pdf = tree_.Write("files/paper.bin", "%PDF-1.4\n");
  // This file and a.xyz hold the same words, so only the name can lead to different rows.
  std::string text = tree_.Write("files/a.txt", "words\n");
  std::string other = tree_.Write("files/a.xyz", "words\n");

  std::string out;
  ftype_TypeNameForFile(text, "a.txt", out);
  EXPECT_EQ(out, "Text");
  ftype_TypeNameForFile(pdf + ".", "paper.bin", out);
  EXPECT_EQ(out, "PDF document");
  // No row fits, so the association's Content Type is used, cut at the "%": "text/html%x" becomes
  // "text/html".
  ftype_TypeNameForFile("/d/page.htm", "page.htm", out);
  EXPECT_EQ(out, "text/html");
  ftype_TypeNameForFile("/d/a.doc", "a.doc", out);
  EXPECT_EQ(out, "");
  ftype_TypeNameForFile("/d/x.exe", "x.exe", out);
  EXPECT_EQ(out, "exeutable file");
  ftype_TypeNameForFile("/d/x.com", "x.com", out);
  EXPECT_EQ(out, "script file");

  ftype_IconForFile(text, "a.txt", out);
  EXPECT_EQ(out, icons + "/txt.ico");
  ftype_SelectedIconForFile(text, "a.txt", out);
  EXPECT_EQ(out, icons + "/txtsel.ico");
  ftype_IconForFile(pdf, "paper.bin", out);
  EXPECT_EQ(out, icons + "/pdf.ico");
  // Neither a pattern nor the magic line fits this file, which leaves the default-doc row.
  ftype_IconForFile(other, "a.xyz", out);
  EXPECT_EQ(out, icons + "/doc.ico");
  ftype_SelectedIconForFile(other, "a.xyz", out);
  EXPECT_EQ(out, "");
}

}  // namespace
