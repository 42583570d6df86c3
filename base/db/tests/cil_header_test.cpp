#include "base/db/cil_files.h"
#include "base/db/cil_list_check.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(CilHeaderTest, AcceptsFormatsOneToThree) {
  EXPECT_EQ(cil_FormatHeader(), "!Kivrasto=3,group");
  struct Case {
    const char* line;
    int accepted;
  };
  const Case cases[] = {
      {"!Kivrasto=3,group", 1}, {"!Kivrasto=2", 1},  {"!Kivrasto= 1", 1}, {"!Kivrasto=+3 trailing", 1},
      {"!Kivrasto=0", 0},       {"!Kivrasto=4", 0},  {"!Kivrasto=x", 0},  {"!Kivrasto=", 0},
      {"!Kivrasto=-1", 0},      {"!Other=3", 0},     {"Kivrasto=3", 0},   {"!Kivrasto=30", 0},
      {"!Kivrasto=99999999999999999999", 0},         {"", 0},
  };
  for (const Case& c : cases) EXPECT_EQ(cil_CheckHeader(c.line), c.accepted) << c.line;
}

}  // namespace

namespace {

// A file is whole when its last line ends and each line is a whole record
// of a known kind, each record once; anything else is a file cut short or
// damaged.
TEST(CilHeaderTest, OnlyAWholeFileIsTaken) {
  const std::string header = "!Kivrasto=3,group\r\n";
  struct Case {
    const char* what;
    std::string bytes;
    bool whole;
  };
  const Case cases[] = {
      {"CR LF", header + "+w--\r\n$a.txt;1--\r\n", true},
      {"LF alone", "!Kivrasto=3,group\n+w--\n$a.txt;1--\n", true},
      {"short fields written by hand", header + "+w-\r\n$a.txt;1\r\n%p /s\r\n/k \r\n#note\r\n\r\n", true},
      {"comments", header + "; a comment\r\n# note\r\n!Kivrasto=3,group\r\n", true},
      {"a CR before the line end", header + "$a.txt;1--\r\r\n\r\r\n", true},
      {"every field and kind", header + "+w--\r\n+w-w-r1-a,b.c-3\r\n$a-b.txt;2-3B-7-1\r\n%q /s w #\r\n`r\t/my s\tw\t\r\n/n v x\r\n",
       true},
      {"the same document on two branches, in two versions", header + "+w--\r\n$a;1--\r\n$a;1-0B-\r\n+w-w-r1\r\n$a;1--\r\n",
       true},
      {"a product flagged and not", header + "%p /s w \r\n%p /t v #\r\n`p /u w \r\n", true},
      // The version a binding names is its text, found or not.
      {"versions a binding named", header + "%a /s #default \r\n%b /s x+y \r\n%c /s (c;r1) \r\n%d /s r1;1 \r\n"
                                   "%e /s \xc3\xa9 \r\n%f /s x@y #\r\n`g\t/s\t~x y\t\r\n",
       true},
      {"locations as their creators named them",
       header + "%a /srv/c++/x~y@\xc3\xa9 w \r\n`b\t/my dir/\tw\t#\r\n%c /srv/50%off w \r\n%d C:\\a`b%+c$d w #\r\n", true},
      // Paths as set path took them: any text without a control character.
      {"paths set path took", header + "/docs ~/docs\r\n/d1 /home/jos\xc3\xa9/docs\r\n/d2 /opt/c++/doc\r\n"
                              "/d3\t/srv/docs (old)\r\n/d4 /srv/50%/docs\r\n/d5 /srv/a,b\r\n/d6 C:\\PROGRA~1\\docs\r\n"
                              "/d7 /srv/docs@2\r\n/my+p /a\r\n/d8 a;b\r\n/d9 /srv/x+y-z\r\n/d10 /s/$a;1\r\n"
                              // Characters outside Latin-1 in their escaped form.
                              "/d11 /srv/\x1b\xff\xfd\x1b\xff\xfd/docs\r\n%q /srv/\x1b\x62\x01 w \r\n",
       true},
      // Lines of no kind that no record leaves behind: comments, words.
      {"comments in words", header + "#a comment\r\nsee the notes\r\nword\r\n#q loc w \r\n#q /s\r\n", true},
      {"a value with the rest of its line", header + "/products /a/b more words\r\n/n\tv w\r\n/e \r\n", true},
      {"cut at a line end", header + "+w--\r\n$a.txt;1--", false},
      {"cut between CR and LF", header + "+w--\r\n$a.txt;1--\r", false},
      {"only the header, cut", "!Kivrasto=3,group", false},
      {"a version without its ancestor", header + "+w\r\n", false},
      {"a document without its number", header + "+w--\r\n$b.t\r\n", false},
      {"an entry without its location", header + "%p\r\n", false},
      // Two lines run together, a first byte changed, a record twice: each
      // of them parses, but a write would drop or repeat a record.
      {"two documents run together", header + "+w--\r\n$a.t$b.txt;1--\r\n", false},
      {"a document run into a version", header + "+w--$a.txt;1--\r\n", false},
      {"two entries run together", header + "%p /s  %q /s  \r\n", false},
      {"a document's first byte changed", header + "$a.txt;1--\r\n#b.txt;1--\r\n", false},
      {"a product's first byte changed", header + "%p /s  \r\n#q /s  \r\n", false},
      {"a document twice", header + "$a.txt;1--\r\n$b.txt;1--\r\n$a.txt;1--\r\n", false},
      {"a document twice, once without its empty fields", header + "$a.txt;1--\r\n$a.txt;1\r\n", false},
      {"a version twice", header + "+w--\r\n+w-w-r1\r\n+w-w-r1\r\n", false},
      {"a product twice", header + "%p /s w \r\n%p /s w \r\n", false},
      {"a field too many", header + "$a.txt;1----\r\n", false},
      {"a number that is none", header + "$a.txt;x--\r\n", false},
      {"a document's first byte changed to a blank", header + " b.txt;1--\r\n", false},
      {"the tail of a cut line", header + "xt;1--\r\n", false},
      {"a CR inside a name", header + "$a\rb.txt;1--\r\n", false},
      {"a control character in a binding's version", header + "%a /s r\x01 \r\n", false},
      // A line cut inside its location or version and run into the next.
      {"a location run into the next entry", header + "%p /l%q /s  \r\n", false},
      {"a location run into a reference", header + "%p /l`q /s w \r\n", false},
      {"a location run into a version", header + "+w-w-r1\r\n%p /l+r2-r1-\r\n", false},
      {"a version run into a document", header + "%p /s/ $a.txt;1--\r\n", false},
      {"a version run into a version", header + "%p /s/ +r2-r1-\r\n", false},
      {"a control character in a location", header + "%p /s\x1f w \r\n", false},
      {"a DEL in a location, as every writer took it", header + "%p /s\x7f w \r\n", true},
      // A value only in its own shape: a record whose first byte became '/'.
      {"a value without its separator", header + "/k\r\n", false},
      {"a document become a value", header + "/b.txt;1--\r\n", false},
      {"a version become a value", header + "/fix-r1-\r\n", false},
      {"a product become a value", header + "/q /s/ w \r\n", false},
      {"a product without version become a value", header + "/q /s/  \r\n", false},
      // A value as its writer writes it is all the rest of its line: a
      // version's or a document's shape in it is its own text, as earlier
      // builds wrote "/a+w--" and "/opt/c++-tools-2".
      {"a value holding a version's shape", header + "/n /a+w--\r\n", true},
      {"a value run into a product", header + "/n /a%p /s/ w \r\n", false},
      {"a control character in a value", header + "/n /a\x01" "b\r\n", false},
      {"an escape cut short", header + "/n /a\x1b\xff\r\n", false},
      {"a value run into a reference", header + "/n /a`p /s/ w #\r\n", false},
      {"a value holding a document's shape", header + "/n /a$b.txt;1--\r\n", true},
      {"a location holding a version's shape", header + "%p /opt/c++-tools-2 w \r\n", true},
      {"a location with a kind run into a reference", header + "%p /50%l`q /s w \r\n", false},
      // What is left of a record is no comment.
      {"digits alone", header + "1\r\n", false},
      {"digits and separators", header + "1-2-\r\n", false},
      {"a document without its first byte", header + "x;1--\r\n", false},
      {"a version without its first byte", header + "w--\r\n", false},
      {"a product without its first byte", header + "q /s/ w \r\n", false},
      {"a NUL", header + std::string("+w--\r\n\0\r\n", 8), false},
      {"empty", "", false},
  };
  for (const Case& c : cases) EXPECT_EQ(cil_BytesWhole(c.bytes), c.whole) << c.what;
}

// What a list may hold depends on which list it is; a line longer than the
// readers take is refused in every list, also among documents in the
// writers' order (which the check takes in one pass).
TEST(CilHeaderTest, EachListHoldsItsOwnShapes) {
  const std::string head = "!Kivrasto=3,group\n";
  const std::string docs = "$a.txt;1--1\n$b.txt;1--1\n";
  const std::string longest = "$c" + std::string(300 - 7, 'x') + ";1--1\n";  // 300 characters
  const std::string longer = "$c" + std::string(301 - 7, 'x') + ";1--1\n";
  struct Case {
    CilListKind list;
    std::string records;
    bool whole;
  };
  using K = CilListKind;
  const Case cases[] = {
      {K::kWorkList, docs, true},
      {K::kWorkList, docs + "+x-w-\n" + "$d.txt;1--\n", false},
      {K::kVersionList, docs + "+x-w-\n" + "$d.txt;1--\n", false},
      {K::kAny, docs + "+x-w-\n" + "$d.txt;1--\n", true},
      {K::kVersionList, "+w-r1-\n+w--r1\n" + docs, true},
      {K::kVersionList, "+w-r1-\n" + docs, false},
      {K::kVersionList, "+w-r1\n%q /l w \n", false},
      {K::kVersionList, "+w-r1-r2\n" + docs, true},  // a line and its own name: no work version
      {K::kVersionList, "+-r1-\n" + docs, true},     // neither line nor name
      {K::kAny, "+w-r1-\n" + docs, true},
      {K::kWorkList, docs + longest, true},
      {K::kWorkList, docs + longer, false},
      {K::kProductList, "%p /l w \n#" + std::string(300, 'x') + "\n", false},
      {K::kProductList, "%p /l w \n#" + std::string(299, 'x') + "\r\r\n", true},
  };
  for (const Case& c : cases)
    EXPECT_EQ(cil_BytesWhole(head + c.records, c.list), c.whole) << static_cast<int>(c.list) << ": " << c.records;
}

// A refused list is named with its first refused line: its number (the
// header is line 1), its text and why, so that it can be mended by hand.
TEST(CilHeaderTest, ARefusalNamesTheLineItsTextAndWhy) {
  const std::string head = "!Kivrasto=3,group\r\n";
  const std::string docs = "$a.txt;1--1\r\n$b.txt;1--1\r\n";
  using K = CilListKind;
  const struct {
    const char* what;
    K list;
    std::string records;
    std::string message;
  } cases[] = {
      {"a control byte", K::kWorkList, docs + std::string("$c\x01.txt;1--1\r\n"),
       "line 4 ('$c\x01.txt;1--1'): field 1 ('c\x01.txt') holds the character 0x01"},
      {"too many fields", K::kVersionList, "+w-r1-r2-a-0-x\r\n" + docs,
       "line 2 ('+w-r1-r2-a-0-x'): a version record holds five fields at most"},
      {"a name of the wrong characters", K::kVersionList, "+w-r1-r2\r\n$a b;1\r\n",
       "line 3 ('$a b;1'): field 1 ('a b') holds the character 0x20, which no name holds"},
      {"what is left of a record", K::kWorkList, docs + "1--1\r\n", "line 4 ('1--1'): the line is what is left of a record"},
      {"a line over 300 characters", K::kWorkList, docs + "$c" + std::string(301 - 7, 'x') + ";1--1\r\n",
       "line 4 ('$c" + std::string(38, 'x') + "...'): the line holds 301 characters, more than the 300 a reader takes"},
      {"a document twice", K::kWorkList, docs + docs,
       "line 4 ('$a.txt;1--1'): the list holds this record already, on line 2"},
      {"a version twice", K::kVersionList, "+w-r1-r2\r\n" + docs + "+w-r2-r3\r\n+w-r1-r2\r\n",
       "line 6 ('+w-r1-r2'): the list holds this record already, on line 2"},
      {"a version line in a work version's list", K::kWorkList, docs + "+x-w-\r\n",
       "line 4 ('+x-w-'): a version line in a work version's own list, which holds that version's records alone"},
      {"records after a work version's line", K::kVersionList, "+w-r1-\r\n" + docs,
       "line 3 ('$a.txt;1--1'): a record after a work version's line, whose records are in the work version's own "
       "list"},
      {"cut inside the last line", K::kWorkList, docs + "$c.txt;1",
       "line 4 ('$c.txt;1'): the file ends inside this line: it was cut short"},
  };
  for (const auto& c : cases) {
    EXPECT_FALSE(cil_BytesWhole(head + c.records, c.list)) << c.what;
    EXPECT_EQ(cil_RefusalMessage("f", head + c.records, c.list), "damaged version list: f: " + c.message) << c.what;
  }
  EXPECT_EQ(cil_RefusalMessage("f", "!Kivrasto=3,group", K::kWorkList),
            "damaged version list: f: line 1 ('!Kivrasto=3,group'): the file ends inside this line: it was cut short");
}

// Thousands of records, far more than a file of their size is
// sized for at first (short names): each once passes, in every version
// again; one record repeated, first or last, anywhere after, is found.
TEST(CilHeaderTest, ARepeatAmongManyRecordsIsFound) {
  std::string list = "!Kivrasto=3,group\n";
  for (const char* version : {"+a--\n", "+b--\n"}) {
    list += version;
    for (int i = 0; i < 10000; ++i) list += "$" + std::to_string(i) + ";1\n";
  }
  for (int i = 0; i < 1000; ++i) list += "%" + std::to_string(i) + " /s\n%" + std::to_string(i) + " /s w #\n";
  EXPECT_TRUE(cil_BytesWhole(list));
  for (const char* repeat : {"$0;1\n", "$9999;1\n", "%0 /t\n", "%999 /t v #\n", "+b-a\n"})
    EXPECT_FALSE(cil_BytesWhole(list + repeat)) << repeat;
  EXPECT_TRUE(cil_BytesWhole(list + "$0;1-0B\n")) << "another branch of a document";
}

// Lists in the writers' order are checked without the table while they
// stay in it: a repeat next to its record, among the versions of one
// document or after the order breaks is found all the same, each
// version's records are told apart from another's, and a list out of that
// order (edited by hand) is whole when it holds each record once.
TEST(CilHeaderTest, ARepeatInOrAfterTheWrittenOrderIsFound) {
  std::string many;
  for (int i = 1; i <= 40; ++i) many += "$a.txt;" + std::to_string(i) + "-\n";
  const struct {
    std::string records;
    bool whole;
  } cases[] = {
      {"$a.txt;1-\n$b.txt;1-\n$c.txt;1-\n", true},
      {"$a.txt;2-\n$a.txt;1-\n$a.txt;1-0B\n$b.txt;1-\n", true},
      {"$a.txt;1-\n$b.txt;1-\n$b.txt;1-\n", false},
      {"$a.txt;1-\n$a.txt;2-\n$a.txt;1-\n$b.txt;1-\n", false},
      {"$a.txt;1-\n$b.txt;1-\n$c.txt;1-\n$a.txt;1-\n", false},
      {"$a.b.txt;1-\n$a.txt;1-\n$a.b.txt;1-\n", false},
      {many, true},
      {many + "$a.txt;1-\n", false},
      {"$a.txt;1-\n%p /s w \n$a.txt;1-\n", false},
      {"$a.txt;1-\n+b--\n$a.txt;1-\n", true},
      {"$c.txt;1-\n$a.txt;1-\n$b.txt;1-\n", true},
      {"$b.txt;1-\n$a.txt;2-\n$a.txt;1-\n+b--\n$b.txt;1-\n$a.txt;1-\n", true},
      {"$b.txt;1-\n$a.txt;1-\n$b.txt;1-\n", false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(cil_BytesWhole("!Kivrasto=3,group\n+a--\n" + c.records), c.whole) << c.records;
}

}  // namespace

namespace {

// A document's name is scanned sixteen bytes at a time, in the record that
// opens a version and in the records after it alike: every byte at every
// place of names short and long, across a block's end, is taken exactly
// when it is a name character.
TEST(CilHeaderTest, TheNameBlocksTakeTheNameCharacters) { EXPECT_TRUE(cil_NameBlocksAgree()); }

TEST(CilHeaderTest, EveryByteOfADocumentNameIsJudgedAlike) {
  auto name_char = [](unsigned char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
           std::string_view("_.-/\\:").find(static_cast<char>(c)) != std::string_view::npos;
  };
  const std::string head = "!Kivrasto=3,group\n+w--\n";
  for (int byte = 0; byte < 256; ++byte) {
    for (std::size_t length = 2; length <= 40; ++length) {
      for (std::size_t at = 1; at < length; ++at) {
        std::string name(length, 'x');
        name[0] = 'b';
        name[at] = static_cast<char>(byte);
        const bool taken = name_char(static_cast<unsigned char>(byte));
        ASSERT_EQ(cil_BytesWhole(head + "$" + name + ";1--1\n"), taken) << "byte " << byte << " at " << at << " of "
                                                                         << length << ", first";
        ASSERT_EQ(cil_BytesWhole(head + "$a.txt;1--1\n$" + name + ";1--1\n"), taken)
            << "byte " << byte << " at " << at << " of " << length << ", after another";
      }
    }
  }
}

}  // namespace
