// fensil and vinta run as processes on temporary trees: the ASCII form and
// its way back, the LOWEST form, refusals that leave the document as it
// was, the automatic direction, and the options.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "base/sys/tests/tool_run.h"
#include "compiler/fensil/tests/r6_documents.h"

namespace {

using fensiltest::Begin;
using fensiltest::End;
using fensiltest::Entries;
using fensiltest::ReadR6;
using fensiltest::Text;
using fensiltest::WriteR6;
using tooltest::RunTool;
using tooltest::TempTree;
using tooltest::ToolRun;

class Fensil : public ::testing::Test {
 protected:
  ToolRun Run(const std::vector<std::string>& args) {
    return RunTool(KV_FENSIL, args, {"PATH=/usr/bin:/bin", "HOME=" + tree_.Root(), "ORVA_CACHE=" + tree_.Dir("cache")},
                   tree_.Root());
  }
  // fensil is found on PATH: the build keeps it in another folder than vinta.
  ToolRun Vinta(const std::vector<std::string>& args) {
    std::string path = std::filesystem::path(KV_FENSIL).parent_path().string() + ":/usr/bin:/bin";
    return RunTool(KV_VINTA, args, {"PATH=" + path, "HOME=" + tree_.Root(), "ORVA_CACHE=" + tree_.Dir("cache")},
                   tree_.Root());
  }
  std::string P(const std::string& name) { return tree_.Path(name); }

  // With `table` as the mount table at `level` (home/, proj/ or comp/),
  // data/NAME.txt compiles the text of real/NAME.txt it is mapped to, never
  // its stale copy, and nothing is said of the table. The table goes again.
  void ExpectMapped(const std::string& name, const std::string& level, const std::string& table,
                    const std::string& locale) {
    tree_.Write("data/" + name + ".txt", "STALE\n");
    tree_.Write("real/" + name + ".txt", "real " + name + "\n");
    tree_.Write(level, table);
    ToolRun run = RunTool(KV_FENSIL, {P("data/" + name + ".txt"), "-dir=ascii", "-output=" + P("out.pri")},
                          {"PATH=/usr/bin:/bin", "HOME=" + P("home"), "ORVA_PROJ=" + P("proj/"),
                           "ORVA_COMPANY=" + P("comp/"), locale},
                          tree_.Root());
    EXPECT_EQ(run.exit_code, 0) << run.err;
    EXPECT_EQ(run.err, "Fensil R7A - document compiler\n" + P("out.pri") + "\n");
    EXPECT_EQ(tree_.Read("out.pri"), "real " + name + "\r\n");
    std::filesystem::remove(P(level));
  }

  // A document with each thing the text forms treat apart.
  const Entries kDocument = {
      Text("Title line"),
      Begin(ENTRY_CLASS_TEXT, "Chapter"), Text("inside"), End(),
      Begin(ENTRY_CLASS_TABLE, "Table text"), Text("cell"), End(),
      Begin(ENTRY_CLASS_24, "object 24"), Text("x"), End(),
      Begin(ENTRY_CLASS_25, "object 25"), Text("data"), End(),
      Begin(ENTRY_CLASS_BINARY, "object 26"), Text("y"), End(),
      Text("%NOTE a note"),
      Text("%<- start"), Text("hidden"), Text("%>- end"),
      Begin(ENTRY_CLASS_TABLE, "%+ include"), Text("inc.r6"), End(),
      Text("%IF LANG = 'de'; German only"),
      Begin(ENTRY_CLASS_TABLE, "%? Title: %TITLE"), Text("meta.r6"), End(),
      Text("abc%-def"),
      Text("Last plain line"),
  };

  void WriteFixture() {
    WriteR6(P("doc.r6"), kDocument);
    WriteR6(P("inc.r6"), {Text("included text")});
    WriteR6(P("meta.r6"), {Text("%(TITLE) = Manual")});
  }

  TempTree tree_;
};

TEST_F(Fensil, AsciiFormRoundTripsWithAnEditedLine) {
  WriteFixture();
  // A second run writes over the text and the xtr file the first one made
  // under their default names.
  for (int run = 1; run <= 2; ++run) {
    ToolRun ascii = Run({"doc.r6", "-dir=ascii", "-define=(LANG=en)"});
    ASSERT_EQ(ascii.exit_code, 0) << "run " << run << ": " << ascii.err;
    EXPECT_EQ(ascii.err, "Fensil R7A - document compiler\n" + P("doc.pri") + "\n");
  }
  std::string text = tree_.Read("doc.pri");
  EXPECT_EQ(text,
            "Title line\r\n%<%Chapter\r\ninside\r\n%-%\r\n%L%cell\r\nTable text\r\n%1%\r\n%C%\r\nobject 25\r\n"
            "%2%\r\n%3%\r\n%4%\r\n%5%\r\n%+%inc.r6\r\n%<%%+ include\r\nincluded text\r\n%-%\r\n%6%\r\n%7%\r\n"
            "abc%-def\r\nLast plain line\r\n");
  ASSERT_TRUE(std::filesystem::exists(P("doc.xtr")));

  std::string edited = text;
  edited.replace(0, 10, "Title line edited");
  tree_.Write("doc.pri", edited);
  ToolRun back = Run({"doc.pri", "-output=doc.r6", "-dir=orva"});
  ASSERT_EQ(back.exit_code, 0) << back.err;
  Entries expected = kDocument;
  expected[0].text = "Title line edited";
  EXPECT_EQ(ReadR6(P("doc.r6")), expected);
}

TEST_F(Fensil, LowestFormHasPlainLinesOnly) {
  WriteFixture();
  ToolRun low = Run({"doc.r6", "-dir=low", "-define=(LANG=en)"});
  ASSERT_EQ(low.exit_code, 0) << low.err;
  const std::string expected =
      "Title line\r\ninside\r\nTable text\r\nobject 25\r\nincluded text\r\n   Title: Manual\r\nabc%-def\r\n"
      "Last plain line\r\n";
  EXPECT_EQ(tree_.Read("doc.pri"), expected);
  EXPECT_FALSE(std::filesystem::exists(P("doc.xtr")));

  ToolRun r5 = Run({"doc.r6", "-dir=low", "-r5", "-output=r5.pri", "-define=(LANG=en)"});
  ASSERT_EQ(r5.exit_code, 0) << r5.err;
  EXPECT_NE(tree_.Read("r5.pri").find("\r\nabc\r\n"), std::string::npos) << tree_.Read("r5.pri");

  ToolRun vinta = Vinta({"doc.r6", "-output=v.pri", "-define=(LANG=en)"});
  EXPECT_EQ(vinta.exit_code, 0) << vinta.err;
  EXPECT_EQ(tree_.Read("v.pri"), expected);
}

TEST_F(Fensil, LowestFormOfOrvalpMarkupIsItsBodyText) {
  tree_.Write("page.sgm", "<!DOCTYPE ORVALP SYSTEM \"orvalp.dtd\">\n<ORVALP>\n<HEAD>\nhead\n</HEAD>\n<BODY>\nfirst\nsecond\n");
  ToolRun low = Run({"page.sgm", "-dir=low"});
  ASSERT_EQ(low.exit_code, 0) << low.err;
  EXPECT_EQ(tree_.Read("page.pri"), "first\r\nsecond\r\n");
}

TEST_F(Fensil, VintaPassesTheExitStatusAndStartsNoShell) {
  ToolRun usage = Vinta({});
  // Without a file there is nothing to do: the usage is an error.
  EXPECT_EQ(usage.exit_code, 1);
  EXPECT_EQ(usage.out, "");
  EXPECT_NE(usage.err.find("Usage: vinta [ options... ] filename"), std::string::npos) << usage.err;
  ToolRun missing = Vinta({"missing.r6"});
  EXPECT_EQ(missing.exit_code, 1);
  EXPECT_EQ(missing.err.rfind("Fensil R7A", 0), 0u) << missing.err;
  ToolRun odd = Vinta({"a;touch x"});
  EXPECT_EQ(odd.exit_code, 1);
  // The argument reaches fensil as one name, ';' and blank and all.
  EXPECT_EQ(odd.err, "Fensil R7A - document compiler\nOpen file: " + P("a;touch x") + ": No such file or directory\n");
  EXPECT_FALSE(std::filesystem::exists(P("x")));
  // Without fensil beside it or on PATH, vinta says so and fails.
  tree_.Dir("alone");
  std::filesystem::copy_file(KV_VINTA, P("alone/vinta"));
  ToolRun alone = RunTool(P("alone/vinta"), {"doc.r6"}, {"PATH=/usr/bin:/bin"}, tree_.Root());
  EXPECT_EQ(alone.exit_code, 1);
  EXPECT_EQ(alone.err, "vinta: cannot start fensil: not found beside vinta nor in the directories of PATH\n");
}

// Each failure prints its message, exits with 1 and leaves the document
// (and an earlier text) byte for byte as it was.
TEST_F(Fensil, FailuresLeaveTheDocumentAsItWas) {
  WriteFixture();
  ToolRun ascii = Run({"doc.r6", "-dir=ascii", "-define=(LANG=en)"});
  ASSERT_EQ(ascii.exit_code, 0) << ascii.err;
  const std::string text = tree_.Read("doc.pri");
  const std::string document = tree_.Read("doc.r6");
  auto without = [&](const std::string& line) {
    std::string cut = text;
    cut.erase(cut.find(line), line.size());
    return cut;
  };
  const struct {
    const char* what;
    std::string text;
    std::vector<std::string> args;
    std::string err;
  } cases[] = {
      {"a deleted numbered line", without("%1%\r\n"), {"doc.pri", "-output=doc.r6", "-dir=orva"},
       "Illegal format: Xtr number do not match.\n"},
      {"a missing xtr file", text, {"doc.pri", "-output=doc.r6", "-dir=orva", "-xtr=none.xtr"},
       "xtr file " + P("none.xtr") + " not found.\n"},
      {"an include without its header", without("%<%%+ include\r\n"), {"doc.pri", "-output=doc.r6", "-dir=orva"},
       "Illegal lowest format: Header after %+ is missing.\n"},
      {"the output through a symbolic link", text, {"doc.r6", "-output=link.r6", "-dir=ascii"},
       "Error: input and outputfile are identical\n"},
      {"the output spelt another way", text, {"doc.r6", "-output=./doc.r6", "-dir=ascii"},
       "Error: input and outputfile are identical\n"},
      {"the xtr file is the input", text, {"doc.r6", "-xtrfile=doc.r6", "-dir=ascii"},
       "Error: xtr file and input file are identical: " + P("doc.r6") + "\n"},
      {"the xtr file is the input through a link", text, {"doc.r6", "-xtrfile=link.r6", "-dir=low"},
       "Error: xtr file and input file are identical: " + P("link.r6") + "\n"},
      {"the xtr file is the output", text, {"doc.r6", "-output=doc.pri", "-xtrfile=doc.pri", "-dir=ascii"},
       "Error: xtr file and output file are identical: " + P("doc.pri") + "\n"},
      {"the xtr file is the document read back", text, {"doc.pri", "-output=doc.r6", "-dir=orva", "-xtr=./doc.r6"},
       "Error: xtr file and output file are identical: " + P("doc.r6") + "\n"},
      {"a missing input", text, {"none.r6", "-dir=ascii"}, "Open file: " + P("none.r6") + ": No such file or directory\n"},
      {"a missing input, direction chosen", text, {"none.r6"}, "Open file: " + P("none.r6") + ": No such file or directory\n"},
  };
  std::filesystem::create_symlink(P("doc.r6"), P("link.r6"));
  for (const auto& c : cases) {
    tree_.Write("doc.pri", c.text);
    ToolRun run = Run(c.args);
    EXPECT_EQ(run.exit_code, 1) << c.what;
    EXPECT_EQ(run.err, "Fensil R7A - document compiler\n" + c.err) << c.what;
    EXPECT_EQ(tree_.Read("doc.r6"), document) << c.what;
    EXPECT_EQ(tree_.Read("doc.pri"), c.text) << c.what;
  }

  WriteR6(P("self.r6"), {Text("before"), Begin(ENTRY_CLASS_TABLE, "%+ include"), Text("self.r6"), End()});
  tree_.Write("self.pri", "earlier text\r\n");
  ToolRun self = Run({"self.r6", "-dir=ascii"});
  EXPECT_EQ(self.exit_code, 1);
  EXPECT_EQ(self.err, "Fensil R7A - document compiler\nInclude nesting too deep: self.r6\n");
  EXPECT_EQ(tree_.Read("self.pri"), "earlier text\r\n");
  EXPECT_FALSE(std::filesystem::exists(P("self.xtr")));
}

const char kOld[] = "2020-01-01 00:00:00";
const char kMiddle[] = "2021-06-01 12:00:00";
const char kNew[] = "2022-12-31 23:59:59";

// The automatic direction from the times of the document (a), the text (b)
// and the reference file (c).
// An xtr file that is the input, or the output not yet there, is refused
// before anything is written; two inputs whose names differ only in case
// write two outputs, each under the name the run prints.
TEST_F(Fensil, NoInputOrOutputIsLostToAnotherOutput) {
  const std::string input = "plain text\r\nsecond line\n";
  tree_.Write("in.txt", input);
  ToolRun run = Run({"in.txt", "-xtrfile=in.txt", "-output=o.pri"});
  EXPECT_EQ(run.exit_code, 1);
  EXPECT_EQ(run.err, "Fensil R7A - document compiler\nError: xtr file and input file are identical: " + P("in.txt") + "\n");
  EXPECT_EQ(tree_.Read("in.txt"), input);
  run = Run({"in.txt", "-output=x.pri", "-xtrfile=x.pri"});
  EXPECT_EQ(run.exit_code, 1);
  EXPECT_EQ(run.err, "Fensil R7A - document compiler\nError: xtr file and output file are identical: " + P("x.pri") + "\n");
  EXPECT_EQ(tree_.Read("in.txt"), input);
  EXPECT_FALSE(std::filesystem::exists(P("o.pri")));
  EXPECT_FALSE(std::filesystem::exists(P("x.pri")));
  // Files of their own are taken.
  run = Run({"in.txt", "-output=x.pri", "-xtrfile=x.xtr", "-dir=low"});
  ASSERT_EQ(run.exit_code, 0) << run.err;
  EXPECT_EQ(tree_.Read("x.pri"), "plain text\r\nsecond line\r\n");

  tree_.Write("readme.txt", "lower\n");
  tree_.Write("README.txt", "UPPER\n");
  for (const char* name : {"readme", "README", "readme"}) {
    run = Run({std::string(name) + ".txt", "-dir=low"});
    ASSERT_EQ(run.exit_code, 0) << name << ": " << run.err;
    EXPECT_EQ(run.err, "Fensil R7A - document compiler\n" + P(std::string(name) + ".pri") + "\n") << name;
  }
  EXPECT_EQ(tree_.Read("readme.pri"), "lower\r\n");
  EXPECT_EQ(tree_.Read("README.pri"), "UPPER\r\n");
  // vinta's output is fensil's.
  std::filesystem::remove(P("README.pri"));
  run = Vinta({"README.txt"});
  ASSERT_EQ(run.exit_code, 0) << run.err;
  EXPECT_EQ(tree_.Read("README.pri"), "UPPER\r\n");
  EXPECT_EQ(tree_.Read("readme.pri"), "lower\r\n");
}

// A ':' is a character of a file name, not the end of a drive, and a dot
// that only dots come before starts no extension: distinct files compile
// into outputs of their own beside one another.
TEST_F(Fensil, AColonOrALeadingDotKeepsTheOutputsApart) {
  const struct {
    const char* input;
    const char* output;
  } cases[] = {
      {"x:y.txt", "x:y.pri"}, {"z:y.txt", "z:y.pri"}, {".alpha", ".alpha.pri"},
      {".beta", ".beta.pri"}, {"..gamma", "..gamma.pri"}, {".d.txt", ".d.pri"},
  };
  for (const auto& c : cases) tree_.Write(c.input, std::string(c.input) + "\n");
  for (const auto& c : cases) {
    ToolRun run = Run({c.input, "-dir=low"});
    ASSERT_EQ(run.exit_code, 0) << c.input << ": " << run.err;
    EXPECT_EQ(run.err, "Fensil R7A - document compiler\n" + P(c.output) + "\n");
  }
  for (const auto& c : cases) EXPECT_EQ(tree_.Read(c.output), std::string(c.input) + "\r\n") << c.output;
  for (const char* met : {"y.pri", ".pri", "y.xtr", ".xtr"}) EXPECT_FALSE(std::filesystem::exists(P(met))) << met;
}

// A name typed with a trailing dot is the file of exactly that name: beside
// "p.txt" the dotted one compiles its own text, a lone one compiles, one
// that is not there (a document or a settings file) is refused naming it,
// and so is a file to write named with one (the name, or a folder of it),
// before anything is written.
TEST_F(Fensil, ANameTypedWithATrailingDotIsThatFileOrRefused) {
  const std::string banner = "Fensil R7A - document compiler\n";
  tree_.Write("p.txt", "plain\n");
  tree_.Write("p.txt.", "dotted\n");
  tree_.Write("lone.", "lone\n");
  tree_.Write("q", "not q.\n");
  tree_.Write("keep", "kept\n");
  tree_.Dir("sub");
  for (const char* name : {"p.txt.", "lone."}) {
    ToolRun run = Run({name, "-dir=low"});
    ASSERT_EQ(run.exit_code, 0) << name << ": " << run.err;
    const std::string output = std::string(name).substr(0, std::string(name).size() - 1) + ".pri";
    EXPECT_EQ(run.err, banner + P(output) + "\n");
    EXPECT_EQ(tree_.Read(output), name == std::string("p.txt.") ? "dotted\r\n" : "lone\r\n");
  }
  EXPECT_EQ(tree_.Read("p.txt"), "plain\n");
  EXPECT_EQ(tree_.Read("p.txt."), "dotted\n");

  const struct {
    std::vector<std::string> args;
    std::string message;
  } refused[] = {
      {{"q.", "-dir=low"}, "Open file: " + P("q.") + ": No such file or directory"},
      {{"p.txt", "-format=q."}, "Open file: " + P("q.") + ": No such file or directory"},
      {{"p.txt", "-definefile=q."}, "Open file: " + P("q.") + ": No such file or directory"},
      {{"p.txt", "-output=keep."}, "Error: output file name ends in a dot: keep."},
      {{"p.txt", "-dir=low", "-xtrfile=keep."}, "Error: xtr file name ends in a dot: keep."},
      {{"p.txt", "-output=sub./keep"}, "Error: output file name has a folder ending in a dot: sub./keep"},
  };
  for (const auto& c : refused) {
    ToolRun run = Run(c.args);
    EXPECT_EQ(run.exit_code, 1) << c.args[1];
    EXPECT_EQ(run.err, banner + c.message + "\n");
  }
  EXPECT_EQ(tree_.Read("keep"), "kept\n");
  EXPECT_EQ(tree_.Read("q"), "not q.\n");
  for (const char* made : {"keep.", "q.pri", "p.pri", "sub/keep"})
    EXPECT_FALSE(std::filesystem::exists(P(made))) << made;
}

// A full name without an extension ends in a dot only inside the program:
// the output named "x" is written and reported as "x", and is another file
// than a typed input "y." beside "y".
TEST_F(Fensil, AnOutputWithoutExtensionIsWrittenWithoutADot) {
  tree_.Write("README", "readme\n");
  tree_.Write("y.", "dotted y\n");
  tree_.Write("y", "plain y\n");
  for (const auto& [input, output] : {std::pair{"README", "x"}, std::pair{"y.", "y"}}) {
    ToolRun run = Run({input, "-dir=low", std::string("-output=") + output});
    ASSERT_EQ(run.exit_code, 0) << input << ": " << run.err;
    EXPECT_EQ(run.err, "Fensil R7A - document compiler\n" + P(output) + "\n");
  }
  EXPECT_EQ(tree_.Read("x"), "readme\r\n");
  EXPECT_EQ(tree_.Read("y"), "dotted y\r\n");
  EXPECT_EQ(tree_.Read("y."), "dotted y\n");
  EXPECT_FALSE(std::filesystem::exists(P("x.")));
}

// Run inside a folder whose name ends in a dot, the input is the one there,
// not the one in the folder beside it without the dot, and the output is
// written beside it.
TEST_F(Fensil, AFolderEndingInADotIsThatFolder) {
  tree_.Write("d./a.txt", "in d.\n");
  tree_.Write("d/a.txt", "in d\n");
  ToolRun run = RunTool(KV_FENSIL, {"a.txt", "-dir=low"},
                        {"PATH=/usr/bin:/bin", "HOME=" + tree_.Root(), "ORVA_CACHE=" + tree_.Dir("cache")}, P("d."));
  ASSERT_EQ(run.exit_code, 0) << run.err;
  EXPECT_EQ(run.err, "Fensil R7A - document compiler\n" + P("d./a.pri") + "\n");
  EXPECT_EQ(tree_.Read("d./a.pri"), "in d.\r\n");
  EXPECT_FALSE(std::filesystem::exists(P("d/a.pri")));
}

// vinta hands its names on as typed: beside "x" the typed "x." compiles its
// own text, and an output named with a trailing dot is refused with the
// failure's exit code before anything is written.
TEST_F(Fensil, VintaKeepsATypedTrailingDot) {
  const std::string banner = "Fensil R7A - document compiler\n";
  tree_.Write("x", "plain\n");
  tree_.Write("x.", "dotted\n");
  tree_.Write("keep", "kept\n");
  const struct {
    std::vector<std::string> args;
    int exit_code;
    std::string err;
  } cases[] = {
      {{"x.", "-output=made.pri"}, 0, banner + P("made.pri") + "\n"},
      {{"x", "-output=keep."}, 1, banner + "Error: output file name ends in a dot: keep.\n"},
  };
  for (const auto& c : cases) {
    ToolRun run = Vinta(c.args);
    EXPECT_EQ(run.exit_code, c.exit_code) << c.args.back();
    EXPECT_EQ(run.err, c.err);
  }
  EXPECT_EQ(tree_.Read("made.pri"), "dotted\r\n");
  EXPECT_EQ(tree_.Read("keep"), "kept\n");
  EXPECT_FALSE(std::filesystem::exists(P("keep.")));
}

// A file name is one argument, blanks and all, in fensil and in vinta,
// which hands its arguments on as they came: the input, the output, the
// xtr and the definitions file named with blanks and the option grammar's
// characters are those files. A read name typed with a blank at an end, or
// of dots alone, is the file of exactly that name (beside "p.txt", "p.txt "
// compiles its own text) or is refused naming it; an output named with one
// is refused before anything is written. Definitions still parse spread
// over arguments, and quoted with a blank inside one.
TEST_F(Fensil, AFileNameIsOneArgument) {
  const std::string banner = "Fensil R7A - document compiler\n";
  tree_.Write("a b.txt", "spaced\n");
  tree_.Write("p.txt", "plain\n");
  tree_.Write("p.txt ", "blank\n");
  tree_.Write("...", "dots\n");
  tree_.Write("d f.txt", "%DEFINE LANG = 'de'\n");
  WriteR6(P("if.r6"), {Text("%IF LANG = 'de'; German only")});
  const struct {
    std::vector<std::string> args;
    bool vinta;
    std::string output, text;
  } made[] = {
      {{"a b.txt", "-output=x y.pri"}, false, "x y.pri", "spaced\r\n"},
      {{"-silent", "p.txt ", "-output=", "q -r5=(1).pri"}, false, "q -r5=(1).pri", "blank\r\n"},
      {{"...", "-dir=low"}, false, "....pri", "dots\r\n"},
      {{"if.r6", "-define=(LANG=en,", "FINAL=TRUE)", "-output=en.pri"}, false, "en.pri", ""},
      {{"if.r6", "-define=(LANG=de, B=\"x y\")", "-output=de.pri"}, false, "de.pri", ""},
      {{"if.r6", "-definefile=d f.txt", "-output=file.pri"}, false, "file.pri", ""},
      {{"a b.txt", "-output=v w.pri", "-xtrfile=v w.xtr"}, true, "v w.pri", "spaced\r\n"},
  };
  for (const auto& c : made) {
    ToolRun run = c.vinta ? Vinta(c.args) : Run(c.args);
    ASSERT_EQ(run.exit_code, 0) << "[" << c.args[0] << "] " << c.args[1] << ": " << run.err;
    if (c.args[0] != "-silent") {
      EXPECT_EQ(run.err, banner + P(c.output) + "\n");
    }
    if (!c.text.empty()) {
      EXPECT_EQ(tree_.Read(c.output), c.text) << c.output;
    }
  }
  // The definitions took: the document's condition reads each language.
  EXPECT_NE(tree_.Read("en.pri"), tree_.Read("de.pri"));
  EXPECT_EQ(tree_.Read("file.pri"), tree_.Read("de.pri"));
  EXPECT_TRUE(std::filesystem::exists(P("v w.xtr")));
  EXPECT_EQ(tree_.Read("p.txt"), "plain\n");
  EXPECT_EQ(tree_.Read("p.txt "), "blank\n");

  const struct {
    std::vector<std::string> args;
    std::string message;
  } refused[] = {
      {{"q.txt "}, "Open file: " + P("q.txt ") + ": No such file or directory"},
      {{" p.txt"}, "Open file: " + P(" p.txt") + ": No such file or directory"},
      {{"...."}, "Open file: " + P("....") + ": No such file or directory"},
      {{"p.txt", "-output=o "}, "Error: output file name ends in a blank: o "},
      {{"p.txt", "-output= o"}, "Error: output file name starts with a blank:  o"},
      {{"p.txt", "-dir=low", "-xtrfile=x "}, "Error: xtr file name ends in a blank: x "},
  };
  for (const auto& c : refused) {
    ToolRun run = Run(c.args);
    EXPECT_EQ(run.exit_code, 1) << "[" << c.args.back() << "]";
    EXPECT_EQ(run.err, banner + c.message + "\n");
  }
  for (const char* absent : {"p.pri", "q.pri", "o", "o ", " o", "x ", "x.pri", "a.pri", "...pri"})
    EXPECT_FALSE(std::filesystem::exists(P(absent))) << absent;
}

TEST_F(Fensil, AutomaticDirectionFollowsTheFileTimes) {
  const std::string banner = "Fensil R7A - document compiler\n";
  const std::string both = banner + "Error: Both files updated\n";
  const struct {
    const char* what;
    const char* a;
    const char* b;
    const char* c;  // null: no reference file on disk
    int code;
    std::string err;
    const char* document;  // the first entry of doc.r6 afterwards
    const char* text;      // doc.pri afterwards
  } cases[] = {
      {"1: both changed since the reference", kNew, kMiddle, kOld, 1, both, "Title line", "edited\r\n"},
      {"1: no reference yet", kNew, kMiddle, nullptr, 0, banner + P("doc.pri") + "\n", "Title line", nullptr},
      {"2: the document changed", kNew, kOld, kMiddle, 0, banner + P("doc.pri") + "\n", "Title line", nullptr},
      {"5: nothing changed", kMiddle, kOld, kNew, 0, banner, "Title line", "edited\r\n"},
      {"3: both changed since the reference", kMiddle, kNew, kOld, 1, both, "Title line", "edited\r\n"},
      {"4: the text changed", kOld, kNew, kMiddle, 0, banner + P("doc.r6") + "\n", "edited", "edited\r\n"},
      {"6: nothing changed", kOld, kMiddle, kNew, 0, banner, "Title line", "edited\r\n"},
  };
  for (const auto& c : cases) {
    WriteR6(P("doc.r6"), {Text("Title line")});
    tree_.Write("doc.pri", "edited\r\n");
    std::filesystem::remove(P("stamp"));
    std::vector<std::pair<std::string, const char*>> stamps = {{"doc.r6", c.a}, {"doc.pri", c.b}};
    if (c.c) {
      tree_.Write("stamp", "");
      stamps.emplace_back("stamp", c.c);
    }
    for (const auto& [name, when] : stamps) {
      ToolRun touched = RunTool("/usr/bin/touch", {"-d", when, P(name)}, {"PATH=/usr/bin:/bin", "TZ=UTC"}, "");
      ASSERT_EQ(touched.exit_code, 0) << touched.err;
    }
    ToolRun run = Run({"doc.r6", "-reffile=stamp"});
    EXPECT_EQ(run.exit_code, c.code) << c.what;
    EXPECT_EQ(run.err, c.err) << c.what;
    Entries entries = ReadR6(P("doc.r6"));
    EXPECT_EQ(entries.empty() ? "" : entries[0].text, c.document) << c.what;
    if (c.text) EXPECT_EQ(tree_.Read("doc.pri"), c.text) << c.what;
    else EXPECT_EQ(tree_.Read("doc.pri"), "Title line\r\n") << c.what;
  }
}

TEST_F(Fensil, OptionsAndTheirMessages) {
  tree_.Write("x.txt", "hello\n");
  const std::string banner = "Fensil R7A - document compiler\n";
  const struct {
    std::vector<std::string> args;
    int code;
    std::string err;
  } cases[] = {
      {{}, 1, banner + "Usage: fensil [ options... ] filename\n"},
      {{"x.txt", "y.txt"}, 1, "More than one input file.\n"},
      {{"-r", "x.txt"}, 1, "Invalid option\n-??r x.txt\n"},
      {{"x.txt", "-dir=up"}, 1, "Invalid option\nx.txt -dir=??up\n"},
      {{"x.txt", "-output"}, 1, "'=' expected\nx.txt -output ??\n"},
      {{"x.txt", "-define=(A=)"}, 1, "Invalid option\nx.txt -define=(A=?" "?)\n"},
      {{"x.txt", "-verbose=s"}, 0, ""},
      {{"x.txt", "-silent", "-verbose=s"}, 0, ""},
      {{"x.txt", "-silent"}, 0, ""},
      {{"x.txt", "-format=no_such.fmt", "-verbose=e"}, 1, "Open file: " + P("no_such.fmt") + ": No such file or directory\n"},
      {{"x.txt", "-dir=low", "-r5"}, 0, banner + P("x.pri") + "\n"},
      {{"x.txt", "-define=(FLAG=TRUE)", "-verbose=a"}, 0, banner + P("x.pri") + "\n"},
  };
  for (const auto& c : cases) {
    ToolRun run = Run(c.args);
    std::string joined;
    for (const std::string& arg : c.args) joined += arg + " ";
    EXPECT_EQ(run.exit_code, c.code) << joined;
    EXPECT_EQ(run.err, c.err) << joined;
  }
  EXPECT_EQ(tree_.Read("x.pri"), "hello\r\n");
}

// Under a UTF-8 locale names outside ASCII open as the user wrote them, and
// each document writes the output of its own name, even where two names
// differ only outside Latin-1.
TEST_F(Fensil, NamesOutsideAsciiKeepEveryCharacter) {
  const std::vector<std::string> env = {"PATH=/usr/bin:/bin", "HOME=" + tree_.Root(), "LC_ALL=C.UTF-8"};
  // U+0420 and U+2019 are escapes that hold a blank's byte.
  for (const std::string name : {"\u00FC", "\u0436", "\u044F", "\u0420\u2019", "\u4E2D"}) {
    tree_.Write(name + ".txt", name + " text\n");
    ToolRun run = RunTool(KV_FENSIL, {name + ".txt"}, env, tree_.Root());
    ASSERT_EQ(run.exit_code, 0) << name << ": " << run.err;
    EXPECT_EQ(run.err, "Fensil R7A - document compiler\n" + P(name + ".pri") + "\n");
    EXPECT_EQ(tree_.Read(name + ".pri"), name + " text\r\n");
  }
  ToolRun named = RunTool(KV_FENSIL, {"\u0436.txt", "-output=\u0420.out", "-define=(T='\u044F')"}, env, tree_.Root());
  ASSERT_EQ(named.exit_code, 0) << named.err;
  EXPECT_EQ(tree_.Read("\u0420.out"), "\u0436 text\r\n");
}

// -output and -xtrfile through a link to the process's own standard output,
// where that is a regular file (a shell's log): fensil, and vinta through
// it, write through the descriptor the shell gave, so what the shell wrote
// before and after stays, appended or not, and nothing is renamed over the
// log.
TEST_F(Fensil, OutputToALinkToStandardOutputKeepsTheShellsFile) {
  WriteFixture();
  tree_.Write("note.txt", "hello\nworld\n");
  ASSERT_EQ(::symlink("/proc/self/fd/1", P("out.pri").c_str()), 0);
  // Named apart from out.pri's own xtr file, which the lowest direction
  // writes and deletes.
  ASSERT_EQ(::symlink("/proc/self/fd/1", P("stdout.xtr").c_str()), 0);
  // What the xtr file holds, written to a file of its own.
  ToolRun plain = Run({"doc.r6", "-dir=ascii", "-define=(LANG=en)", "-xtrfile=plain.xtr"});
  ASSERT_EQ(plain.exit_code, 0) << plain.err;
  const std::string xtr = tree_.Read("plain.xtr");
  ASSERT_FALSE(xtr.empty());
  const struct {
    std::string program;
    std::vector<std::string> args;
    std::string written;
  } cases[] = {
      {KV_FENSIL, {"note.txt", "-output=out.pri"}, "hello\r\nworld\r\n"},
      {KV_VINTA, {"note.txt", "-output=out.pri"}, "hello\r\nworld\r\n"},
      {KV_FENSIL, {"doc.r6", "-dir=ascii", "-define=(LANG=en)", "-xtrfile=stdout.xtr"}, xtr},
  };
  const std::string path = std::filesystem::path(KV_FENSIL).parent_path().string() + ":/usr/bin:/bin";
  for (const auto& c : cases) {
    for (const std::string redirection : {">>", ">"}) {
      SCOPED_TRACE(c.program + " " + c.args.back() + " " + redirection);
      tree_.Write("build.log", "old\n");
      std::vector<std::string> args = {"-c", "{ echo before; \"$0\" \"$@\"; echo after; } " + redirection + " build.log",
                                       c.program};
      args.insert(args.end(), c.args.begin(), c.args.end());
      ToolRun run = RunTool("/bin/sh", args,
                            {"PATH=" + path, "HOME=" + tree_.Root(), "ORVA_CACHE=" + tree_.Dir("cache")}, tree_.Root());
      EXPECT_EQ(run.exit_code, 0) << run.err;
      const std::string kept = redirection == ">>" ? "old\n" : "";
      EXPECT_EQ(tree_.Read("build.log"), kept + "before\n" + c.written + "after\n");
      for (const char* link : {"out.pri", "stdout.xtr"}) {
        EXPECT_TRUE(std::filesystem::is_symlink(P(link))) << link;
      }
    }
  }
}

// A character whose escape holds a zero byte (U+4E00, U+0100, the low half
// of U+1F600) is not the end of the name: the document opens, its output
// has its own name, and the staged copy of the output is not left beside it.
TEST_F(Fensil, NamesWhoseEscapesHoldAZeroByteOpenAndLeaveNoStagedCopy) {
  const std::vector<std::string> env = {"PATH=/usr/bin:/bin", "HOME=" + tree_.Root(), "LC_ALL=C.UTF-8"};
  for (const std::string name : {"\u4E00", "\u0100", "\U0001F600"}) {
    const std::string folder = P("in" + std::to_string(name.size()));
    tooltest::WriteFile(folder + "/" + name + ".txt", name + " text\n");
    ToolRun run = RunTool(KV_FENSIL, {name + ".txt", "-dir=ascii"}, env, folder);
    ASSERT_EQ(run.exit_code, 0) << name << ": " << run.err;
    EXPECT_EQ(run.err, "Fensil R7A - document compiler\n" + folder + "/" + name + ".pri\n");
    std::vector<std::string> left;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) left.push_back(entry.path().filename());
    std::sort(left.begin(), left.end());
    EXPECT_EQ(left, (std::vector<std::string>{name + ".pri", name + ".txt", name + ".xtr"}));
    EXPECT_EQ(tooltest::ReadFile(folder + "/" + name + ".pri"), name + " text\r\n");
  }
}

// A missing document whose name's escape holds a zero byte (Ѐ U+0400, 一
// U+4E00, the low half of 😀) is named whole in the message, not cut at the
// zero and joined with the text after it into another character.
TEST_F(Fensil, AMissingDocumentIsNamedWholeWhateverItsCharacters) {
  const std::vector<std::string> env = {"PATH=/usr/bin:/bin", "HOME=" + tree_.Root(), "LC_ALL=C.UTF-8"};
  for (const std::string name : {"\u0400d.txt", "\u4E00.txt", "\U0001F600.txt"}) {
    ToolRun run = RunTool(KV_FENSIL, {name}, env, tree_.Root());
    EXPECT_EQ(run.exit_code, 1) << name;
    EXPECT_EQ(run.err, "Fensil R7A - document compiler\nOpen file: " + P(name) + ": No such file or directory\n");
  }
}

// A file whose name holds '?' or '*' (or a character whose escape holds
// one of those bytes: U+4E2A, U+4E3F) is that file, not a pattern: it
// compiles into the working folder, even beside other files the pattern
// would match, and nothing is left under the temporary folder. A pattern
// fails naming it: one that matches no file as a missing file, one that
// matches files saying so.
TEST_F(Fensil, NamesWithPatternCharactersAreFilesInTheWorkingFolder) {
  const std::string temp = tree_.Dir("temp");
  const std::vector<std::string> env = {"PATH=/usr/bin:/bin", "HOME=" + tree_.Root(), "LC_ALL=C.UTF-8",
                                        "ORVATMP=" + temp, "TMPDIR=" + temp};
  tree_.Write("qax.txt", "not this one\n");
  for (const std::string name : {"q?x", "st*r", "\u4E2A", "\u4E3F"}) {
    tree_.Write(name + ".txt", name + " text\n");
    ToolRun run = RunTool(KV_FENSIL, {name + ".txt", "-dir=ascii"}, env, tree_.Root());
    ASSERT_EQ(run.exit_code, 0) << name << ": " << run.err;
    EXPECT_EQ(run.err, "Fensil R7A - document compiler\n" + P(name + ".pri") + "\n");
    EXPECT_EQ(tree_.Read(name + ".pri"), name + " text\r\n");
  }
  ToolRun none = RunTool(KV_FENSIL, {"q?y.txt", "-dir=ascii"}, env, tree_.Root());
  EXPECT_EQ(none.exit_code, 1);
  EXPECT_NE(none.err.find("Open file: q?y.txt: No such file or directory"), std::string::npos) << none.err;
  // A pattern that matches files says so, and compiles none of them.
  ToolRun some = RunTool(KV_FENSIL, {"qa*.txt", "-dir=ascii"}, env, tree_.Root());
  EXPECT_EQ(some.exit_code, 1);
  EXPECT_NE(some.err.find("Open file: qa*.txt: the name is a pattern matching 1 name; one document is compiled at a time"),
            std::string::npos)
      << some.err;
  EXPECT_FALSE(std::filesystem::exists(P("qax.pri")));
  EXPECT_TRUE(std::filesystem::is_empty(temp)) << std::filesystem::directory_iterator(temp)->path();
}

// Every character opens and names its output under a UTF-8 locale, those
// whose 16-bit code holds the byte of '/', '\\', ':', '.' or '#' too (Я is
// U+042F, 山 U+5C71, к U+043A, Ю U+042E, 🐯 U+1F42F, U+4E23, U+3A00), in a
// folder whose name holds them as well, named from there or in full.
TEST_F(Fensil, NamesWhoseCharacterCodesHoldASeparatorsByteCompileIntoTheirOwnOutputs) {
  const std::vector<std::string> env = {"PATH=/usr/bin:/bin", "HOME=" + tree_.Root(), "LC_ALL=C.UTF-8"};
  const std::string folder = "\u042F\u5C71";
  for (const std::string name : {"\u043A\u043D\u0438\u0433\u0430", "\u042F", "\u5C71", "\u5C0F", "\u062F", "\u092F",
                                 "\U0001F42F", "a\u042E", "\u4E2F", "\u4E5C", "\u4E3A", "\u4E23", "\u3A00"}) {
    tree_.Write(folder + "/" + name + ".txt", name + " text\n");
    ToolRun run = RunTool(KV_FENSIL, {name + ".txt", "-dir=ascii"}, env, P(folder));
    ASSERT_EQ(run.exit_code, 0) << name << ": " << run.err;
    EXPECT_EQ(run.err, "Fensil R7A - document compiler\n" + P(folder + "/" + name + ".pri") + "\n");
    EXPECT_EQ(tree_.Read(folder + "/" + name + ".pri"), name + " text\r\n");
  }
  ToolRun full = RunTool(KV_FENSIL, {P(folder + "/\u5C71.txt"), "-dir=ascii", "-output=" + P(folder + "/\u042E\u042F.pri")},
                         env, tree_.Root());
  ASSERT_EQ(full.exit_code, 0) << full.err;
  EXPECT_EQ(tree_.Read(folder + "/\u042E\u042F.pri"), "\u5C71 text\r\n");
}

// A mount entry names what the same name typed names, in any script and at
// every level: its table is read in the locale's encoding. Each mapped
// name compiles the text it is mapped to, never a stale copy at its own
// place, and nothing is said of the table; under a locale whose names are
// not UTF-8 the table's bytes are the names. Among the characters are those
// whose 16-bit code holds a zero, white space or a separator's byte (一
// U+4E00, Р U+0420, ’ U+2019, य U+092F, U+3000, U+202F, 😀), and an ESC byte.
TEST_F(Fensil, MountEntriesOutsideAsciiApplyToTheNamesTheyName) {
  struct Case {
    std::string name;
    std::string level;  // the table the entry is in
    std::string locale;
  };
  const Case cases[] = {
      {"\u0434\u043E\u043A", "home/mount.cfg", "LC_ALL=C.UTF-8"},
      {"\u00E9", "proj/pcmount.cfg", "LC_ALL=C.UTF-8"},
      {"\u5C71", "comp/pcmount.cfg", "LC_ALL=C.UTF-8"},
      {"\u042F", "proj/pcmount.cfg", "LC_ALL=C.UTF-8"},
      {"\u0434\u043E\u043A", "proj/pcmount.cfg", "LC_ALL=C"},
      {"\u4E00\u4E09", "home/mount.cfg", "LC_ALL=C.UTF-8"},
      {"\u0420\u2019\u2013\u2026", "proj/pcmount.cfg", "LC_ALL=C.UTF-8"},
      {"\u092F\u202F\u3000", "comp/pcmount.cfg", "LC_ALL=C.UTF-8"},
      {"\U0001F600", "home/mount.cfg", "LC_ALL=C.UTF-8"},
      {"a\x1B" "b", "home/mount.cfg", "LC_ALL=C.UTF-8"},
      {"a\x1B" "b", "proj/pcmount.cfg", "LC_ALL=C"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name + " " + c.level + " " + c.locale);
    ExpectMapped(c.name, c.level, P("data/" + c.name + ".txt") + " " + P("real/" + c.name + ".txt") + "\n",
                 c.locale);
  }
}

// A table saved as "UTF-8 with BOM" starts with EF BB BF: its first entry
// maps at every level, under a UTF-8 locale and one that is not, also
// when the mark stands alone on a line of its own, and nothing is said.
TEST_F(Fensil, AMountTableSavedWithAByteOrderMarkMapsItsFirstEntry) {
  const std::string mark = "\xEF\xBB\xBF";
  const struct {
    std::string name;
    std::string level;
    std::string start;  // what comes before the entry
    std::string locale;
  } cases[] = {
      {"a", "home/mount.cfg", mark, "LC_ALL=C.UTF-8"},
      {"b", "proj/pcmount.cfg", mark, "LC_ALL=C"},
      {"\u00E9", "comp/pcmount.cfg", mark, "LC_ALL=C.UTF-8"},
      {"\u5C71", "proj/pcmount.cfg", mark, "LC_ALL=C.UTF-8"},
      {"c", "home/mount.cfg", mark + "\r\n", "LC_ALL=C"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name + " " + c.level + " " + c.locale);
    ExpectMapped(c.name, c.level,
                 c.start + P("data/" + c.name + ".txt") + " " + P("real/" + c.name + ".txt") + "\r\n", c.locale);
  }
}

// A table written by hand in Latin-1 under a UTF-8 locale maps the names
// it spells in Latin-1, and fensil says which of its lines is no UTF-8.
TEST_F(Fensil, ALatin1MountTableUnderAUtf8LocaleMapsAndIsNamed) {
  tree_.Write("data/caf\u00E9.txt", "STALE\n");
  tree_.Write("real/caf\u00E9.txt", "real\n");
  tree_.Write("home/mount.cfg", "/x /y\n" + P("data/caf\xE9.txt") + " " + P("real/caf\xE9.txt") + "\n");
  ToolRun run = RunTool(KV_FENSIL, {P("data/caf\u00E9.txt"), "-dir=ascii", "-output=" + P("out.pri")},
                        {"PATH=/usr/bin:/bin", "HOME=" + P("home"), "LC_ALL=C.UTF-8"}, tree_.Root());
  EXPECT_EQ(run.exit_code, 0) << run.err;
  EXPECT_NE(run.err.find("Read mount file: " + P("home/mount.cfg") +
                         ": line 2 is not UTF-8: its lines that are not are read as Latin-1\n"),
            std::string::npos)
      << run.err;
  EXPECT_EQ(tree_.Read("out.pri"), "real\r\n");
}

// Under a locale whose names are not UTF-8 every byte of a name is a byte
// of it: an ESC byte is no escape that would swallow the bytes after it, so
// "a<ESC>b.txt" compiles into "a<ESC>b.pri" and "d<ESC>/x.txt" into "x.pri"
// of the working folder, not into a file inside "d<ESC>/".
TEST_F(Fensil, UnderALocaleThatIsNotUtf8AnEscByteIsAByteOfTheName) {
  const std::vector<std::string> env = {"PATH=/usr/bin:/bin", "HOME=" + tree_.Root(), "LC_ALL=C"};
  tree_.Write("a\x1B" "b.txt", "escape in the name\n");
  tree_.Write("d\x1B/x.txt", "in the folder\n");
  ToolRun name = RunTool(KV_FENSIL, {"a\x1B" "b.txt", "-dir=ascii"}, env, tree_.Root());
  ASSERT_EQ(name.exit_code, 0) << name.err;
  EXPECT_EQ(name.err, "Fensil R7A - document compiler\n" + P("a\x1B" "b.pri") + "\n");
  EXPECT_EQ(tree_.Read("a\x1B" "b.pri"), "escape in the name\r\n");
  ToolRun folder = RunTool(KV_FENSIL, {"d\x1B/x.txt", "-dir=ascii"}, env, tree_.Root());
  ASSERT_EQ(folder.exit_code, 0) << folder.err;
  EXPECT_EQ(tree_.Read("x.pri"), "in the folder\r\n");
  std::vector<std::string> inside;
  for (const auto& entry : std::filesystem::directory_iterator(P("d\x1B"))) inside.push_back(entry.path().filename());
  EXPECT_EQ(inside, std::vector<std::string>{"x.txt"});
}

// A scheme the web client does not speak fails with a message saying so.
TEST_F(Fensil, AnHttpsNameFailsNamingItsScheme) {
  ToolRun run = Run({"https://127.0.0.1:9/d/a.r6"});
  EXPECT_EQ(run.exit_code, 1);
  EXPECT_NE(run.err.find("https://127.0.0.1:9/d/a.r6: the scheme https is not supported"), std::string::npos)
      << run.err;
}

// A FORMAT or definitions file the run names is read, or the run fails
// before anything is written, with one message naming the file and the
// cause: one that is not there, not a file (a directory, a device, a
// FIFO), not readable by the user, past the bounds of a file written by
// hand, or the file standard error writes (the run's own log). Within them
// both are read.
TEST_F(Fensil, FormatAndDefinitionsFilesAreReadOrTheRunFails) {
  tree_.Write("x.txt", "hello\n");
  tree_.Write("good.fmt", "%BEGINCOMMENT '<!--'\n");
  tree_.Write("good.def", "%DEFINE LANG = 'en'\n");
  tree_.Dir("dir.fmt");
  ASSERT_EQ(::mkfifo(P("fifo.fmt").c_str(), 0644), 0);
  tree_.Write("secret.fmt", "%BEGINCOMMENT '<!--'\n");
  ::chmod(P("secret.fmt").c_str(), 0600);
  ::chmod(tree_.Root().c_str(), 0777);
  const bool root = ::geteuid() == 0;
  // A scratch null device of the test's own (mknod needs root).
  if (root) {
    ASSERT_EQ(::mknod(P("null.fmt").c_str(), S_IFCHR | 0666, makedev(1, 3)), 0);
  }
  // One line of 200 MB, mostly a hole.
  tree_.Write("long.def", "");
  std::filesystem::resize_file(P("long.def"), 200u << 20);
  {
    std::string lines;
    for (int i = 0; i < (17 << 10); ++i) lines += "! " + std::string(1021, 'c') + "\n";
    tree_.Write("big.fmt", lines);
  }
  struct Case {
    std::string option;
    std::string message;  // "" when the run compiles
    bool as_nobody = false;
  };
  std::vector<Case> cases;
  for (const std::string option : {"-format=", "-definefile="}) {
    cases.push_back({option + "missing.txt", "Open file: " + P("missing.txt") + ": No such file or directory"});
    cases.push_back({option + "dir.fmt", "Open file: " + P("dir.fmt") + ": not a regular file"});
    cases.push_back({option + "fifo.fmt", "Open file: " + P("fifo.fmt") + ": not a regular file"});
    if (root) cases.push_back({option + "null.fmt", "Open file: " + P("null.fmt") + ": not a regular file"});
    if (root) cases.push_back({option + "secret.fmt", "Open file: " + P("secret.fmt") + ": Permission denied", true});
    cases.push_back({option + "long.def", "Read file: " + P("long.def") + ": a line longer than 65536 bytes (the bound of a line of a settings file)"});
    cases.push_back({option + "big.fmt", "Read file: " + P("big.fmt") + ": larger than 16777216 bytes (the bound of a settings file)"});
  }
  cases.push_back({"-format=good.fmt", ""});
  cases.push_back({"-definefile=good.def", ""});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.option);
    std::filesystem::remove(P("x.pri"));
    std::vector<std::string> args = {KV_FENSIL, "x.txt", c.option};
    if (c.as_nobody) args.insert(args.begin(), {"--reuid=65534", "--regid=65534", "--clear-groups"});
    const auto start = std::chrono::steady_clock::now();
    ToolRun run = RunTool(c.as_nobody ? "/usr/bin/setpriv" : KV_FENSIL,
                          std::vector<std::string>(args.begin() + (c.as_nobody ? 0 : 1), args.end()),
                          {"PATH=/usr/bin:/bin", "HOME=" + tree_.Root(), "ORVA_CACHE=" + tree_.Dir("cache")},
                          tree_.Root());
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
    if (c.message.empty()) {
      EXPECT_EQ(run.exit_code, 0) << run.err;
      EXPECT_TRUE(std::filesystem::exists(P("x.pri")));
      continue;
    }
    EXPECT_EQ(run.exit_code, 1);
    EXPECT_EQ(run.err, "Fensil R7A - document compiler\n" + c.message + "\n");
    EXPECT_FALSE(std::filesystem::exists(P("x.pri")));
  }
  // The run's own log, as the file named or through a link to
  // /proc/self/fd/2: its lines would be read back as settings.
  ASSERT_EQ(::symlink("/proc/self/fd/2", P("stderr.fmt").c_str()), 0);
  for (const std::string option : {"-format=", "-definefile="}) {
    for (const std::string name : {"run.log", "stderr.fmt"}) {
      SCOPED_TRACE(option + name);
      tree_.Write("run.log", "%BEGINCOMMENT '<!--'\n");
      ToolRun run = RunTool("/bin/sh", {"-c", "exec \"$0\" \"$@\" 2>>run.log", KV_FENSIL, "x.txt", option + name},
                            {"PATH=/usr/bin:/bin", "HOME=" + tree_.Root()}, tree_.Root());
      EXPECT_EQ(run.exit_code, 1);
      EXPECT_EQ(tree_.Read("run.log"), "%BEGINCOMMENT '<!--'\nFensil R7A - document compiler\nOpen file: " +
                                           P(name) +
                                           ": the file standard error writes\n");
    }
  }
}

// An output or xtr file that is the FORMAT or the definitions file or the
// personal mount table, by its own name or through a link, is refused
// before anything is written: the file read keeps every byte and no output
// is made.
TEST_F(Fensil, SettingsFilesTheRunReadsAreNeverWritten) {
  tree_.Write("in.txt", "hello\n");
  const std::string format = "%BEGINCOMMENT '<!--'\n";
  const std::string definitions = "%DEFINE LANG = 'en'\n";
  const std::string table = "/srv/unused/ /srv/other/\n";
  tree_.Write("fmt.cfg", format);
  tree_.Write("defs.txt", definitions);
  tree_.Write("mount.cfg", table);
  ASSERT_EQ(::symlink("fmt.cfg", P("link.cfg").c_str()), 0);
  ASSERT_EQ(::link(P("defs.txt").c_str(), P("hard.txt").c_str()), 0);
  const std::string fmt = P("fmt.cfg");
  const std::string defs = P("defs.txt");
  const struct {
    std::vector<std::string> args;
    std::string err;
  } cases[] = {
      {{"-output=fmt.cfg", "-format=fmt.cfg"}, "output file and format file are identical: " + fmt},
      {{"-xtrfile=fmt.cfg", "-format=fmt.cfg", "-dir=low"}, "xtr file and format file are identical: " + fmt},
      {{"-output=link.cfg", "-format=fmt.cfg"},
       "output file and format file are identical: " + P("link.cfg") + " is " + fmt},
      {{"-output=fmt.cfg", "-format=link.cfg"},
       "output file and format file are identical: " + fmt + " is " + P("link.cfg")},
      // The xtr file an ASCII run writes under its default name (a LOWEST
      // run makes its own under a fresh name).
      {{"-output=fmt.pri", "-format=fmt.xtr", "-dir=ascii"}, "xtr file and format file are identical: " + P("fmt.xtr")},
      {{"-output=defs.txt", "-definefile=defs.txt"}, "output file and definitions file are identical: " + defs},
      {{"-output=hard.txt", "-definefile=defs.txt", "-format=fmt.cfg"},
       "output file and definitions file are identical: " + P("hard.txt") + " is " + defs},
      {{"-xtrfile=defs.txt", "-definefile=defs.txt", "-format=fmt.cfg", "-dir=ascii"},
       "xtr file and definitions file are identical: " + defs},
      {{"-output=mount.cfg", "-dir=ascii"}, "output file and personal mount table are identical: " + P("mount.cfg")},
      {{"-xtrfile=./mount.cfg", "-dir=low"},
       "xtr file and personal mount table are identical: " + P("mount.cfg")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args[0] + " " + c.args[1]);
    tree_.Write("fmt.xtr", format);
    std::vector<std::string> args = {"in.txt"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    ToolRun run = Run(args);
    EXPECT_EQ(run.exit_code, 1);
    EXPECT_EQ(run.err, "Fensil R7A - document compiler\nError: " + c.err + "\n");
    EXPECT_EQ(tree_.Read("fmt.cfg"), format);
    EXPECT_EQ(tree_.Read("fmt.xtr"), format);
    EXPECT_EQ(tree_.Read("defs.txt"), definitions);
    EXPECT_EQ(tree_.Read("mount.cfg"), table);
    EXPECT_TRUE(std::filesystem::is_symlink(P("link.cfg")));
    EXPECT_FALSE(std::filesystem::exists(P("in.pri")));
    EXPECT_FALSE(std::filesystem::exists(P("fmt.pri")));
  }
}

// An output is a file the run reads only when it is that file (its device
// and inode): one whose name differs from the input's or a settings
// file's in case only is written under its name as spelled, beside it.
TEST_F(Fensil, AnOutputNamedInAnotherCaseIsAFileOfItsOwn) {
  tree_.Write("in.txt", "hello\n");
  const std::string format = "%BEGINCOMMENT '<!--'\n";
  tree_.Write("fmt.cfg", format);
  for (const std::vector<std::string>& args : {std::vector<std::string>{"-output=FMT.CFG", "-format=fmt.cfg"},
                                               std::vector<std::string>{"-output=IN.TXT", "-dir=ascii"}}) {
    SCOPED_TRACE(args[0]);
    std::vector<std::string> all = {"in.txt"};
    all.insert(all.end(), args.begin(), args.end());
    ToolRun run = Run(all);
    const std::string output = args[0].substr(args[0].find('=') + 1);
    EXPECT_EQ(run.exit_code, 0) << run.err;
    EXPECT_EQ(run.err, "Fensil R7A - document compiler\n" + P(output) + "\n");
    EXPECT_EQ(tree_.Read(output), "hello\r\n");
  }
  EXPECT_EQ(tree_.Read("fmt.cfg"), format);
  EXPECT_EQ(tree_.Read("in.txt"), "hello\n");
}

// The output is never renamed over the file standard error writes (the
// run's log), named itself or through a link to /proc/self/fd/2: the run
// fails, naming it, and the log keeps what was said before and after.
TEST_F(Fensil, OutputToStandardErrorsFileIsRefused) {
  tree_.Write("note.txt", "hello\n");
  ASSERT_EQ(::symlink("/proc/self/fd/2", P("err.pri").c_str()), 0);
  for (const std::string output : {"err.pri", "build.log"}) {
    SCOPED_TRACE(output);
    tree_.Write("build.log", "old\n");
    struct stat before {};
    ASSERT_EQ(::stat(P("build.log").c_str(), &before), 0);
    ToolRun run = RunTool("/bin/sh",
                          {"-c", "{ echo before >&2; \"$0\" \"$@\"; echo \"after $?\" >&2; } 2>>build.log",
                           KV_FENSIL, "note.txt", "-output=" + output},
                          {"PATH=/usr/bin:/bin", "HOME=" + tree_.Root()}, tree_.Root());
    const std::string log = tree_.Read("build.log");
    EXPECT_TRUE(log.starts_with("old\nbefore\nFensil R7A - document compiler\n")) << log;
    EXPECT_NE(log.find(": the file standard error writes\n"), std::string::npos) << log;
    EXPECT_TRUE(log.ends_with("after 1\n")) << log;
    EXPECT_EQ(log.find("hello"), std::string::npos) << log;
    struct stat after {};
    ASSERT_EQ(::stat(P("build.log").c_str(), &after), 0);
    EXPECT_EQ(after.st_ino, before.st_ino);
    EXPECT_TRUE(std::filesystem::is_symlink(P("err.pri")));
  }
}

}  // namespace
