// Every text that the writers of earlier builds wrote into a field of free
// text (a named path's name and value, a product's place, the version a
// binding names) is read back by every reader of this build, field for
// field, and this build's writer takes it too. Proven over every character
// and every short run of the line grammar's own marks, not over a sample of
// random texts: a reader that turns down one of them locks a user out of a
// store an earlier build wrote without a word.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "base/db/cil_files.h"
#include "base/db/cil_list_check.h"
#include "base/db/cil_record.h"
#include "base/text/silence_scope.h"
#include "engine/cil/cil_model.h"
#include "engine/store/store_read.h"
#include "engine/tests/life_fixture.h"

namespace {

// How the builds users have wrote a field of free text, kept as data: the
// bytes their setters refused in it, and that a record holding a blank in
// any of its texts is written with TABs.
struct EarlierWriter {
  const char* build;
  std::string_view refused;
};
constexpr EarlierWriter kEarlierWriters[] = {
    {"291e6a0", std::string_view("\r\n\0\t", 4)},
    {"3364404", std::string_view("\r\n\0\t", 4)},
};

bool Writes(const EarlierWriter& writer, std::string_view text) {
  return text.find_first_of(writer.refused) == std::string_view::npos;
}

// The marks of the line grammar, with a digit and a letter.
constexpr std::string_view kMarks = "+-$%`/;,#! 7a";

// The marks of the line grammar and of paths, each put between other
// characters.
constexpr std::string_view kBetweenMarks = "+-$%`/;,#!: \\.~@=";

// Characters outside Latin-1 as the writers keep them (ESC and the two
// bytes of the code), among them those whose code bytes are marks, a
// blank or a separator.
std::vector<std::string> Escapes() {
  std::vector<std::string> out;
  for (const unsigned code : {0x042Fu, 0x045Cu, 0x042Du, 0x0420u, 0x2020u, 0x3000u, 0x5C71u, 0x043Au, 0x2013u,
                              0x2019u, 0x2026u, 0x0924u, 0x2B24u, 0x2525u, 0x603Bu, 0x3B2Cu, 0x2321u, 0xE000u,
                              0x0160u, 0x7E41u}) {
    out.push_back(std::string{'\x1b', static_cast<char>(code >> 8), static_cast<char>(code & 0xFF)});
  }
  // A character beyond U+FFFF: the escapes of its two surrogates (U+1F4A9).
  out.push_back("\x1b\xd8\x3d\x1b\xdc\xa9");
  return out;
}

// Characters of every kind a text holds around a mark: letters of both
// cases and of Latin-1, digits, a blank, escapes (one whose code bytes
// are a mark and a blank) and every mark of the grammar and of paths.
std::vector<std::string> KindsOfCharacter() {
  std::vector<std::string> kinds;
  for (const char* one : {"a", "k", "m", "Z", "\xe9", "\xd6", "0", "7", " "}) kinds.emplace_back(one);
  kinds.push_back(std::string{'\x1b', '\x04', '\x2f'});
  kinds.push_back(std::string{'\x1b', '\x20', '\x2d'});
  for (const char mark : kBetweenMarks) kinds.emplace_back(1, mark);
  return kinds;
}

// Every character 0x20-0xFF alone and inside a path, the escapes, and every
// run of two and three marks alone, after a path, before the shape of a
// version's fields and inside a path.
std::vector<std::string> Texts() {
  std::vector<std::string> texts;
  auto add = [&texts](const std::string& piece) {
    for (const std::string& text : {piece, "/srv/a" + piece, piece + "-1-2", "/p" + piece + "q"}) texts.push_back(text);
  };
  for (int c = 0x20; c <= 0xFF; ++c) add(std::string(1, static_cast<char>(c)));
  for (const std::string& escape : Escapes()) add(escape);
  for (const char a : kMarks) {
    for (const char b : kMarks) {
      add(std::string{a, b});
      for (const char c : kMarks) add(std::string{a, b, c});
    }
  }
  // Each mark between other characters, on either side every character
  // and every escape in turn ("x+y", "a-b", "\xe9;y", "x,\x1b\x04\x2f"); runs of
  // marks between characters are the runs above inside "/p...q": a
  // reader that takes a mark alone or at a text's edge and turns it down
  // inside a word is caught here, whichever characters it looks at.
  std::vector<std::string> neighbours;
  for (int c = 0x20; c <= 0xFF; ++c) neighbours.emplace_back(1, static_cast<char>(c));
  for (const std::string& escape : Escapes()) neighbours.push_back(escape);
  for (const char mark : kBetweenMarks) {
    for (const std::string& other : neighbours) {
      texts.push_back("x" + std::string(1, mark) + other);
      texts.push_back(other + mark + "y");
    }
  }
  // Each mark between every pair of kinds of character, on both sides:
  // the pairs above all have an x or a y on one side, so a reader that
  // turns a mark down only between two other letters ("k-m"), two digits
  // or a letter and a digit would pass them.
  for (const char mark : kBetweenMarks) {
    for (const std::string& left : KindsOfCharacter()) {
      for (const std::string& right : KindsOfCharacter()) texts.push_back(left + mark + right);
    }
  }
  // Real places of the kind that met the run-in rule.
  for (const char* place : {"/usr/share/doc/libstdc++-12-dev", "/opt/c++-tools-2", "/srv/R+D-team-2", "/a+w--",
                            "/x$y-1-2", "/srv/backup+2024-01-15", "/srv/+w-r1-", "/srv/50%off-2", "/a`b-c-d"}) {
    texts.push_back(place);
  }
  return texts;
}

// Texts users give whole: every text above, the empty text, and texts
// that fill a line to the 300 characters a reader takes.
std::vector<std::string> FreeTexts() {
  std::vector<std::string> texts = Texts();
  texts.push_back("");
  std::string long_path;
  while (long_path.size() < 280) long_path += "/a+b-c$d";
  long_path.resize(280);
  texts.push_back(long_path);
  texts.push_back(std::string(280, ' '));
  return texts;
}

// Alias lists as the alias command wrote them: names of letters, digits,
// '.' and '_' ("." and ".." refused), joined with ',' as each was added.
std::vector<std::string> AliasLists() {
  std::vector<std::string> lists;
  for (int c = 0x20; c <= 0xFF; ++c)
    if (std::isalnum(c) != 0 && c < 0x80) lists.emplace_back(1, static_cast<char>(c));
  for (const char* list : {"_", "._", "a.b", "1.0", "x_1", "..a", "a,b", "x,y,z", "r1.0,beta_2"}) lists.push_back(list);
  std::string many;
  while (many.size() < 250) many += (many.empty() ? "" : ",") + std::string("al") + std::to_string(many.size());
  lists.push_back(many);
  return lists;
}

// One line as an earlier writer wrote it, and the fields a reader must give
// back.
struct Written {
  std::string line;
  std::string fields[4];
};

bool Blank(std::string_view text) { return text.find(' ') != std::string_view::npos; }

Written Value(std::string_view name, std::string_view value) {
  const char* sep = Blank(name) || Blank(value) ? "\t" : " ";
  return {"/" + std::string(name) + sep + std::string(value), {std::string(name), std::string(value), "", ""}};
}

Written Entry(char kind, std::string_view name, std::string_view place, std::string_view version, bool flag) {
  const char* sep = Blank(name) || Blank(place) || Blank(version) ? "\t" : " ";
  std::string line(1, kind);
  line.append(name).append(sep).append(place).append(sep).append(version).append(sep);
  if (flag) line.push_back('#');
  return {line, {std::string(name), std::string(place), std::string(version), flag ? "#" : ""}};
}

// A released version of line w as the alias command left it.
Written AliasedVersion(std::string_view name, std::string_view aliases) {
  return {"+w--" + std::string(name) + "-" + std::string(aliases),
          {"w", "", std::string(name), std::string(aliases)}};
}

// The fields of free text and the lists that hold them.
enum class Field { kValueName, kValue, kPlace, kReferencePlace, kBindingVersion, kAliases };
constexpr Field kFields[] = {Field::kValueName, Field::kValue,          Field::kPlace,
                             Field::kReferencePlace, Field::kBindingVersion, Field::kAliases};

const char* FieldName(Field field) {
  switch (field) {
    case Field::kValueName: return "a value's name";
    case Field::kValue: return "a value";
    case Field::kPlace: return "a product's place";
    case Field::kReferencePlace: return "a reference's place";
    case Field::kBindingVersion: return "a binding's version";
    case Field::kAliases: return "a version's aliases";
  }
  return "";
}

const char* ListName(CilListKind list) {
  switch (list) {
    case CilListKind::kProductList: return "the product list";
    case CilListKind::kVersionList: return "a version list";
    case CilListKind::kWorkList: return "a work list";
    case CilListKind::kAny: break;
  }
  return "a line alone";
}

// Whether an earlier writer put the field in that list: values by set path
// into the product list and as kept in a product's lists; entries by create,
// introduce, assign and override product and bind version (whose version is
// any text, found or not), and by release product, which carries a work
// version's entries into the version list; aliases on a version's line.
bool Holds(CilListKind list, Field field) {
  return field == Field::kAliases ? list == CilListKind::kVersionList : true;
}

// Whether an earlier writer could write the text in the field: a place is
// a directory's full name, never empty.
bool Takes(Field field, std::string_view text) {
  return !text.empty() || (field != Field::kPlace && field != Field::kReferencePlace);
}

// The record an earlier writer wrote for a text in a field, told apart
// from the others by its number.
Written LineFor(Field field, std::string_view text, std::size_t number) {
  const std::string n = std::to_string(number);
  switch (field) {
    case Field::kValueName: return Value(text, "/v");
    case Field::kValue: return Value("docs" + n, text);
    case Field::kPlace: return Entry('%', "p" + n, text, "w", false);
    case Field::kReferencePlace: return Entry('`', "q" + n, text, "r1", true);
    case Field::kBindingVersion: return Entry('%', "b" + n, "/srv/b", text, false);
    case Field::kAliases: return AliasedVersion("a" + n, text);
  }
  return {};
}

const std::vector<std::string>& TextsOf(Field field) {
  static const std::vector<std::string> free = FreeTexts();
  static const std::vector<std::string> aliases = AliasLists();
  return field == Field::kAliases ? aliases : free;
}

}  // namespace

// The check and the record split take each line alone, give back its
// fields, and this build's setters take the text and write a line that
// reads back the same; only a value's empty name they refuse, naming it.
TEST(FreeText, EveryTextAnEarlierWriterWroteIsReadAloneByTheCheckAndTheSplit) {
  SilenceScope quiet;
  int lines = 0;
  for (const EarlierWriter& writer : kEarlierWriters) {
    for (const Field field : kFields) {
      const std::vector<std::string>& texts = TextsOf(field);
      for (std::size_t i = 0; i < texts.size(); ++i) {
        if (!Writes(writer, texts[i]) || !Takes(field, texts[i])) continue;
        const Written w = LineFor(field, texts[i], i);
        ++lines;
        const std::string what = std::string(writer.build) + ", " + FieldName(field) + ": '" + w.line + "'";
        ASSERT_TRUE(cil_RecordTaken(w.line)) << what;
        ASSERT_TRUE(cil_BytesWhole(cil_FormatHeader() + "\r\n" + w.line + "\r\n")) << what;
        CilRecord record;
        record.Parse(w.line);
        for (int n = 1; n <= 4; ++n) ASSERT_EQ(record.Field(n), w.fields[n - 1]) << what << " field " << n;
        // This build's writer takes the same text.
        CilRecord again;
        std::string fault;
        int rc = 0;
        switch (w.line[0]) {
          case '/':
            rc = again.SetValue(w.fields[0], w.fields[1], &fault);
            if (w.fields[0].empty()) {
              ASSERT_EQ(rc, -1) << what;
              ASSERT_EQ(fault, "field 1 (the name) is empty") << what;
              continue;
            }
            break;
          case '+':
            rc = again.SetVersion(w.fields[0], w.fields[1], w.fields[2], w.fields[3], "", &fault);
            break;
          default:
            rc = again.SetEntry(w.line[0], w.fields[0], w.fields[1], w.fields[2], record.IsFlagged() ? '#' : '\0',
                                &fault);
            break;
        }
        ASSERT_EQ(rc, 0) << what << ": " << fault;
        ASSERT_EQ(again.Format(), w.line) << what;
      }
    }
  }
  EXPECT_GT(lines, 100000);
}

namespace {

constexpr CilListKind kLists[] = {CilListKind::kProductList, CilListKind::kVersionList, CilListKind::kWorkList};

// A store whose three kinds of list hold every text of every field an
// earlier writer put there: the product list, the version list of p
// (its values, its work version w, the released r1 with its entries, then a
// version for each alias list) and w's own list.
struct ListsOfEveryText {
  LifeStore store;
  // By list kind: the records written, and every line of the file after
  // its header.
  std::vector<Written> records[3];
  std::vector<std::string> lines[3];

  ListsOfEveryText() {
    // Both earlier writers wrote these fields alike.
    std::size_t number = 0;
    for (const Field field : kFields) {
      for (const std::string& text : TextsOf(field)) {
        ++number;
        if (!Writes(kEarlierWriters[0], text) || !Writes(kEarlierWriters[1], text) || !Takes(field, text)) continue;
        for (const CilListKind list : kLists)
          if (Holds(list, field)) Of(list).push_back(LineFor(field, text, number));
      }
    }
    // Values come first in the version list (kFields names them first),
    // then w and r1, whose entries follow it, then the aliased versions.
    std::vector<Written>& versions = Of(CilListKind::kVersionList);
    versions.insert(std::find_if(versions.begin(), versions.end(), [](const Written& w) { return w.line[0] != '/'; }),
                    {Written{"+w-r1-", {"w", "r1", "", ""}}, Written{"+w--r1", {"w", "", "r1", ""}}});
    Of(CilListKind::kProductList).push_back(Entry('%', "p", store.Root(), "w", false));
    for (const CilListKind list : kLists)
      for (const Written& w : Of(list)) Lines(list).push_back(w.line);
    store.AddProduct("p", "w", Lines(CilListKind::kVersionList));
    store.AddWorkVersion("p", "w", Lines(CilListKind::kWorkList));
    // The product's own entry is the last line, as WriteBase writes it.
    std::vector<std::string> base = Lines(CilListKind::kProductList);
    base.pop_back();
    store.WriteBase(base);
  }

  static std::size_t Index(CilListKind list) {
    return list == CilListKind::kProductList ? 0 : list == CilListKind::kVersionList ? 1 : 2;
  }
  std::vector<Written>& Of(CilListKind list) { return records[Index(list)]; }
  std::vector<std::string>& Lines(CilListKind list) { return lines[Index(list)]; }
  std::string File(CilListKind list) const {
    return list == CilListKind::kProductList   ? store.BaseFile()
           : list == CilListKind::kVersionList ? store.ProductFile("p")
                                               : store.WorkFile("p", "w");
  }
};

// The records of one kind among the written ones, in their order.
std::vector<const Written*> OfKind(const std::vector<Written>& written, std::string_view kinds) {
  std::vector<const Written*> out;
  for (const Written& w : written)
    if (kinds.find(w.line[0]) != std::string_view::npos) out.push_back(&w);
  return out;
}

// The model's current version holds exactly the entries written, each with
// its fields. Entries are sorted, so each is found by its name.
void ExpectEntries(CilModel& model, const std::vector<const Written*>& entries, const char* what) {
  std::unordered_map<std::string, const Written*> by_name;
  for (const Written* w : entries) by_name[w->fields[0]] = w;
  ASSERT_EQ(model.EntryCount(), entries.size()) << what;
  for (int rc = model.FirstEntry(); rc == 0; rc = model.NextEntry()) {
    CilRecord record;
    record.Parse(model.EntryText());
    const auto it = by_name.find(std::string(record.ProductName()));
    ASSERT_NE(it, by_name.end()) << what << ": " << model.EntryText();
    ASSERT_EQ(model.EntryText(), it->second->line) << what;
    ASSERT_EQ(model.EntryLocation(), it->second->fields[1]) << what << ": " << it->second->line;
    ASSERT_EQ(record.ProductVersion(), it->second->fields[2]) << what << ": " << it->second->line;
  }
}

// The model's values of one file, in order, are the value records written.
void ExpectValues(const CilModel& model, const std::string& file, const std::vector<const Written*>& values,
                  const char* what) {
  std::vector<std::string> read;
  for (const CilModel::Value& value : model.Values())
    if (value.file == file) read.push_back(value.line);
  ASSERT_EQ(read.size(), values.size()) << what;
  for (std::size_t i = 0; i < read.size(); ++i) {
    ASSERT_EQ(read[i], values[i]->line) << what;
    CilRecord record;
    record.Parse(read[i]);
    ASSERT_EQ(record.ValueName(), values[i]->fields[0]) << what << ": " << read[i];
    ASSERT_EQ(record.Value(), values[i]->fields[1]) << what << ": " << read[i];
  }
}

}  // namespace

// The readers that take a whole list, each told which list it reads: the
// check finds every record whole, the store reader gives every line back as
// written, and the model loaded from the lists gives every field back.
TEST(FreeText, EveryListOfEveryTextReadsWholeInTheCheckTheStoreReaderAndTheModel) {
  ListsOfEveryText lists;
  for (const CilListKind list : kLists) {
    const std::string file = lists.File(list);
    const std::string bytes = LifeStore::ReadFile(file);
    const std::string records = bytes.substr(bytes.find('\n') + 1);
    const std::size_t refused = cil_FirstRefusedLine(records, list);
    ASSERT_EQ(refused, std::string::npos)
        << ListName(list) << " refuses '" << records.substr(refused, records.find('\r', refused) - refused) << "'";
    ASSERT_TRUE(cil_BytesWhole(bytes, list)) << ListName(list);

    StoreLines read;
    std::string message;
    bool not_found = false;
    ASSERT_EQ(store_ReadLines(file, read, message, not_found, nullptr, list), 0) << ListName(list) << ": " << message;
    const std::vector<std::string>& lines = lists.Lines(list);
    ASSERT_EQ(read.lines.size(), lines.size()) << ListName(list);
    for (std::size_t i = 0; i < lines.size(); ++i)
      ASSERT_EQ(read.lines[i], lines[i]) << ListName(list) << ", line " << i + 2;
  }

  CilModel base;
  ASSERT_EQ(base.Load("", "", "", '\0'), 0);
  const std::vector<Written>& product_list = lists.Of(CilListKind::kProductList);
  ExpectValues(base, lists.File(CilListKind::kProductList), OfKind(product_list, "/"), "the product list");
  ASSERT_EQ(base.FirstVersion(), 0);
  ExpectEntries(base, OfKind(product_list, "%`"), "the product list");

  CilModel product;
  ASSERT_EQ(product.Load("p", lists.store.Root(), "w", '\0'), 0);
  const std::vector<Written>& version_list = lists.Of(CilListKind::kVersionList);
  const std::vector<Written>& work_list = lists.Of(CilListKind::kWorkList);
  ExpectValues(product, "", OfKind(version_list, "/"), "the version list");
  ExpectValues(product, lists.File(CilListKind::kWorkList), OfKind(work_list, "/"), "the work list");
  ASSERT_EQ(product.FindVersion("r1"), 0);
  ExpectEntries(product, OfKind(version_list, "%`"), "the version list");
  ASSERT_EQ(product.FindVersion("w"), 0);
  ASSERT_TRUE(product.IsWorkVersion());
  ExpectEntries(product, OfKind(work_list, "%`"), "the work list");
  for (const Written* w : OfKind(version_list, "+")) {
    if (w->fields[3].empty()) continue;
    ASSERT_EQ(product.FindVersion(w->fields[2]), 0) << w->line;
    ASSERT_EQ(product.VersionAliases(), w->fields[3]) << w->line;
  }
}
