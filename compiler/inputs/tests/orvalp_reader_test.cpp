// ORVALP markup documents read through the reader: what is shown, what is
// hidden, entities, comments, line ends, DOCTYPE checks and long lines.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "base/doc/doc_handle.h"
#include "base/doc/tests/doc_test_util.h"
#include "base/expr/expr_node.h"
#include "base/names/entry_directive.h"
#include "base/names/logical_names.h"
#include "base/text/wchar.h"
#include "compiler/inputs/orvalp_reader.h"

namespace {

using Lines = std::vector<std::string>;

const std::string kDoctype = "<!DOCTYPE ORVALP SYSTEM \"orvalp.dtd\">\n";

class OrvalpDocument : public doctest::CollectorFixture {
 protected:
  // COND elements are evaluated against these names. With LANG set to 'en' the cases can have one
  // condition that holds and one, for 'fr', that does not.
  void SetUp() override {
    EntryDirective define;
    ASSERT_EQ(define.Parse("%DEFINE LANG = 'en'"), DIRECTIVE_DEFINE);
    ASSERT_EQ(names_.DefineVariable(define.name, *define.expression, 0), 0);
  }

  // Writes the markup and reads it back: Open's result, then the lines as
  // escaped 8-bit text.
  int Read(const std::string& markup, std::vector<WString>& lines) {
    // The counter gives each markup a file of its own, since one test reads many documents from
    // the same directory.
    std::string path = dir_.File("doc" + std::to_string(++count_) + ".sgm");
    doctest::WriteBytes(path, markup);
    std::unique_ptr<DocHandle> document = doc_Open(path);
    // The value -100 keeps a document that could not be opened at all apart from the reader's own
    // -1.
    if (!document) return -100;
    kind_ = document->DetectKind();
    OrvalpReader reader(*document, names_);
    int rc = reader.Open();
    WString line;
    // The lines are asked for even when Open failed; the loop then ends at once, and the code that
    // ended it is kept in last_next_ for the test.
    int next = 0;
    while ((next = reader.NextLine(line)) == 0) lines.push_back(line);
    last_next_ = next;
    // Close must answer 0 after a failed Open too, as the refused DOCTYPE cases come through here.
    EXPECT_EQ(reader.Close(), 0);
    return rc;
  }
  Lines ReadLines(const std::string& markup) {
    std::vector<WString> lines;
    EXPECT_EQ(Read(markup, lines), 0) << markup;
    // NextLine answers -2 at the regular end, so another code here means that reading broke off
    // early.
    EXPECT_EQ(last_next_, -2);
    Lines out;
    for (const WString& line : lines) out.push_back(line.ToEscaped());
    return out;
  }

  doctest::TempDir dir_;
  LogicalNames names_;
  int count_ = 0;
  int kind_ = 0;
  int last_next_ = 0;
};

// The last member is compared with the complete output, so an extra or empty line fails a case as
// surely as a missing one.
struct MarkupCase {
  const char* what;
  std::string body;  // after the DOCTYPE line
  Lines expected;
};

TEST_F(OrvalpDocument, ShowsTheBodyAndHidesWhatIsNotText) {
  const MarkupCase cases[] = {
      {"text before BODY is dropped",
       "<ORVALP>\n<HEAD>\nhead text\n</HEAD>\nbefore the body\n<BODY>\nfirst\nsecond\n",
       {"first", "second"}},
      {"TITLE, NOTE, HEAD and COND are hidden",
       "<BODY>\n<TITLE>t</TITLE><NOTE>n</NOTE><HEAD>h</HEAD><COND>LANG = 'en'</COND>x\n",
       {"x"}},
      {"an element with HIDDEN is hidden, and the line end after its end tag counts",
       "<BODY>\n<P HIDDEN>secret\nmore</P>\n<P hidden=yes>also</P>shown\n<P CLASS='a b'>open</P>\n",
       {"", "shown", "open"}},
      {"a false COND hides the rest of its parent, a true one nothing",
       "<BODY>\n<DIV><COND>LANG = 'fr'</COND>gone\nstill gone</DIV>after\n"
       "<DIV><COND>LANG = 'en'</COND>kept</DIV>\n",
       {"after", "kept"}},
      {"a COND that is no condition hides nothing",
       "<BODY>\n<DIV><COND>;;</COND>kept</DIV>\n", {"kept"}},
      {"entities: gt, lt and amp give their character, others nothing, a lone & itself",
       "<BODY>\n&lt;b&gt; &copy; & &amp;x; a&b c>d\n", {"<b>  & &x; a&b c>d"}},
      {"a comment is shown in the head, and drops the text before it on its line",
       "<HEAD>\n<!-- first\nsecond -->\n</HEAD>\n<BODY>\nbefore <!--c--> after\n",
       {" first", "second ", "c", " after"}},
      {"an empty body line is kept", "<BODY>\na\n\nb\n", {"a", "", "b"}},
      {"an unclosed comment is a declaration",
       "<BODY>\nx<!--y>z\n", {"xz"}},
      {"processing instructions and other declarations show nothing",
       "<?orvalp version 1?>\n<!ENTITY e 'x'>\n<BODY>\n<?pi\nrest?>a\n", {"a"}},
      {"a tag flushes the text before it as a line of its own",
       "<BODY>\none <B>two</B> three\n", {"one ", "two", " three"}},
      {"a '<' without a name is text", "<BODY>\na < b <> c\n", {"a < b <> c"}},
  };
  for (const MarkupCase& c : cases) {
    EXPECT_EQ(ReadLines(kDoctype + c.body), c.expected) << c.what;
    // The kind is detected before the reader is opened and must not depend on what the body holds.
    EXPECT_EQ(kind_, DOC_SGML) << c.what;
  }
}

TEST_F(OrvalpDocument, OnlyAnOrvalpDoctypeIsAccepted) {
  struct Doctype {
    std::string first_line;
    int result;
  };
  // The keyword may be in either case. ORVALP alone is not enough in a DOCTYPE, SYSTEM must follow
  // it, but the quoted name after SYSTEM may be left out. A declaration other than DOCTYPE is not
  // held to this.
  const Doctype cases[] = {
      {"<!DOCTYPE HTML>", -1},
      {"<!DOCTYPE ORVALP>", -1},
      {"<!doctype html PUBLIC \"x\">", -1},
      {"<!DOCTYPE ORVALP SYSTEM \"x\">", 0},
      {"<!doctype ORVALP SYSTEM>", 0},
      {"<!SGML ORVALP>", 0},
  };
  for (const Doctype& c : cases) {
    std::vector<WString> lines;
    EXPECT_EQ(Read(c.first_line + "\n<BODY>\nx\n", lines), c.result) << c.first_line;
    if (c.result == 0) {
      EXPECT_EQ(lines.size(), 1u) << c.first_line;
      EXPECT_EQ(last_next_, -2);
    } else {
      EXPECT_TRUE(lines.empty()) << c.first_line;
      // After a refused DOCTYPE, NextLine answers -1 and not -2, so a caller can tell a refusal
      // from an empty document.
      EXPECT_EQ(last_next_, -1) << c.first_line;
    }
  }
}

TEST_F(OrvalpDocument, LongLinesAreBrokenAndNothingIsLost) {
  std::string words;
  while (words.size() < 12000) words += "abcdefghi ";
  // Ten characters a word fill exactly 12000; without the last blank, 11999 are left and the text
  // ends in a word.
  words.pop_back();
  Lines lines = ReadLines(kDoctype + "<BODY>\n" + words + "\n");
  ASSERT_GE(lines.size(), 2u);
  EXPECT_LE(lines[0].size(), 9998u);
  // A first line may hold 9998 characters and is broken at a blank. The last blank that fits is at
  // offset 9989, which leaves a line of 9989 characters; the lower bound shows that no earlier
  // blank was taken.
  EXPECT_GT(lines[0].size(), 9988u);
  for (std::size_t i = 1; i < lines.size(); ++i) EXPECT_LE(lines[i].size(), 998u);
  std::string joined;
  // The blank at a break belongs to neither line, so putting one back between the lines must give
  // the original text.
  for (const std::string& line : lines) joined += (joined.empty() ? "" : " ") + line;
  EXPECT_EQ(joined, words);

  std::string solid(12000, 'x');
  EXPECT_EQ(ReadLines(kDoctype + "<BODY>\n" + solid + "\n"),
            (Lines{std::string(9998, 'x'), std::string(998, 'x'), std::string(998, 'x'), std::string(6, 'x')}));
}

TEST_F(OrvalpDocument, ABreakNeverSplitsAnEscapedCharacter) {
  unsigned code = wchar_EscapeCode(u'\uE105');
  // The code must lead back to the same character, or the bytes built below would not stand for
  // it.
  ASSERT_EQ(wchar_FromEscapeCode(code), u'\uE105');
  std::string escaped = {kEscapeByte, static_cast<char>(code >> 8), static_cast<char>(code & 0xff)};
  std::vector<WString> lines;
  // The escape takes three bytes but is one character. After 9997 x's it is character 9998 and
  // just fits, while its bytes reach 10000, so a limit counted in bytes would cut it apart. Read
  // is called directly because the wide lines are needed to count characters.
  ASSERT_EQ(Read(kDoctype + "<BODY>\n" + std::string(9997, 'x') + escaped + "yy\n", lines), 0);
  ASSERT_EQ(lines.size(), 2u);
  std::u16string_view first = lines[0].View();
  ASSERT_EQ(first.size(), 9998u);
  EXPECT_EQ(first.back(), u'\uE105');
  EXPECT_EQ(lines[1].ToEscaped(), "yy");
}

TEST_F(OrvalpDocument, NextLineBeforeOpenAnswersFailure) {
  std::string path = dir_.File("x.sgm");
  doctest::WriteBytes(path, kDoctype);
  std::unique_ptr<DocHandle> document = doc_Open(path);
  ASSERT_TRUE(document);
  // The reader is made but not opened on purpose; Close must cope with that state as well.
  OrvalpReader reader(*document, names_);
  WString line;
  EXPECT_EQ(reader.NextLine(line), -1);
  EXPECT_EQ(reader.Close(), 0);
}

}  // namespace
