// Every text that the writers of earlier builds wrote into a field of free
// text (a named path's name and value, a product's place, the version a
// binding names) is read back by every reader of this build, field for
// field, and this build's writer takes it too. Proven over every character
// and every short run of the line grammar's own marks, not over a sample of
// random texts: a reader that turns down one of them locks a user out of a
// store an earlier build wrote without a word.
#include <gtest/gtest.h>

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
  // Real places of the kind that met the run-in rule.
  for (const char* place : {"/usr/share/doc/libstdc++-12-dev", "/opt/c++-tools-2", "/srv/R+D-team-2", "/a+w--",
                            "/x$y-1-2", "/srv/backup+2024-01-15", "/srv/+w-r1-", "/srv/50%off-2", "/a`b-c-d"}) {
    texts.push_back(place);
  }
  return texts;
}

// One line as an earlier writer wrote it, and the fields a reader must give
// back.
struct Written {
  std::string line;
  std::string fields[3];
};

bool Blank(std::string_view text) { return text.find(' ') != std::string_view::npos; }

Written Value(std::string_view name, std::string_view value) {
  const char* sep = Blank(name) || Blank(value) ? "\t" : " ";
  return {"/" + std::string(name) + sep + std::string(value), {std::string(name), std::string(value), ""}};
}

Written Entry(char kind, std::string_view name, std::string_view place, std::string_view version, bool flag) {
  const char* sep = Blank(name) || Blank(place) || Blank(version) ? "\t" : " ";
  std::string line(1, kind);
  line.append(name).append(sep).append(place).append(sep).append(version).append(sep);
  if (flag) line.push_back('#');
  return {line, {std::string(name), std::string(place), std::string(version)}};
}

// Where a text stands in the records a writer made of it.
enum class Field { kValueName, kValue, kPlace, kBindingVersion };

// The lines an earlier writer wrote for a text in each field, each a
// record of its own (names told apart by their number).
std::vector<Written> LinesFor(std::string_view text, std::size_t number) {
  const std::string n = std::to_string(number);
  return {Value(text, "/v"),
          Value("docs" + n, text),
          Entry('%', "p" + n, text, "w", false),
          Entry('`', "q" + n, text, "r1", true),
          Entry('%', "b" + n, "/srv/b", text, false)};
}

const char* FieldName(std::size_t at) {
  static const char* const kNames[] = {"a value's name", "a value", "a product's place", "a reference's place",
                                       "a binding's version"};
  return kNames[at % 5];
}

}  // namespace

// The check and the record split take each line alone, give back its
// fields, and this build's setters take the text and write a line that
// reads back the same.
TEST(FreeText, EveryTextAnEarlierWriterWroteIsReadAloneByTheCheckAndTheSplit) {
  const std::vector<std::string> texts = Texts();
  SilenceScope quiet;
  int lines = 0;
  for (const EarlierWriter& writer : kEarlierWriters) {
    for (std::size_t i = 0; i < texts.size(); ++i) {
      if (!Writes(writer, texts[i])) continue;
      const std::vector<Written> written = LinesFor(texts[i], i);
      for (std::size_t at = 0; at < written.size(); ++at) {
        const Written& w = written[at];
        ++lines;
        const std::string what = std::string(writer.build) + ", " + FieldName(at) + ": '" + w.line + "'";
        ASSERT_TRUE(cil_RecordTaken(w.line)) << what;
        ASSERT_TRUE(cil_BytesWhole(cil_FormatHeader() + "\r\n" + w.line + "\r\n")) << what;
        CilRecord record;
        record.Parse(w.line);
        const bool value = w.line[0] == '/';
        for (int n = 1; n <= (value ? 2 : 3); ++n) ASSERT_EQ(record.Field(n), w.fields[n - 1]) << what << " field " << n;
        // This build's writer takes the same text.
        CilRecord again;
        std::string fault;
        const int rc = value ? again.SetValue(w.fields[0], w.fields[1], &fault)
                             : again.SetEntry(w.line[0], w.fields[0], w.fields[1], w.fields[2],
                                              record.IsFlagged() ? '#' : '\0', &fault);
        ASSERT_EQ(rc, 0) << what << ": " << fault;
        ASSERT_EQ(again.Format(), w.line) << what;
      }
    }
  }
  EXPECT_GT(lines, 50000);
}

// The readers that take a whole list: the store reader gives every line
// back as written, and the model loaded from it gives every field back.
TEST(FreeText, AProductListOfEveryTextReadsWholeInTheModel) {
  const std::vector<std::string> texts = Texts();
  LifeStore store;
  std::string bytes = cil_FormatHeader() + "\r\n";
  std::vector<Written> all;
  for (std::size_t i = 0; i < texts.size(); ++i) {
    // What either earlier writer wrote: their rules agree on these fields.
    if (!Writes(kEarlierWriters[0], texts[i]) || !Writes(kEarlierWriters[1], texts[i])) continue;
    for (Written& w : LinesFor(texts[i], i)) {
      bytes += w.line + "\r\n";
      all.push_back(std::move(w));
    }
  }
  LifeStore::WriteFile(store.BaseFile(), bytes);

  StoreLines lines;
  std::string message;
  bool not_found = false;
  ASSERT_EQ(store_ReadLines(store.BaseFile(), lines, message, not_found, nullptr), 0) << message;
  ASSERT_EQ(lines.lines.size(), all.size());
  for (std::size_t i = 0; i < all.size(); ++i) ASSERT_EQ(lines.lines[i], all[i].line) << "line " << i + 2;

  CilModel model;
  ASSERT_EQ(model.Load("", "", "", '\0'), 0);
  std::size_t values = 0;
  std::size_t entries = 0;
  for (const Written& w : all) (w.line[0] == '/' ? values : entries) += 1;
  // Values keep the list's order; entries are sorted, so each is found by
  // its name.
  ASSERT_EQ(model.Values().size(), values);
  std::size_t value = 0;
  for (const Written& w : all) {
    if (w.line[0] != '/') continue;
    CilRecord record;
    record.Parse(model.Values()[value++].line);
    ASSERT_EQ(record.ValueName(), w.fields[0]) << w.line;
    ASSERT_EQ(record.Value(), w.fields[1]) << w.line;
  }
  ASSERT_EQ(model.FirstVersion(), 0);
  ASSERT_EQ(model.EntryCount(), entries);
  std::unordered_map<std::string, const Written*> by_name;
  for (const Written& w : all)
    if (w.line[0] != '/') by_name[w.fields[0]] = &w;
  std::size_t seen = 0;
  for (int rc = model.FirstEntry(); rc == 0; rc = model.NextEntry()) {
    ++seen;
    CilRecord record;
    record.Parse(model.EntryText());
    const auto it = by_name.find(std::string(record.ProductName()));
    ASSERT_NE(it, by_name.end()) << model.EntryText();
    const Written* found = it->second;
    EXPECT_EQ(model.EntryText(), found->line);
    EXPECT_EQ(model.EntryLocation(), found->fields[1]) << found->line;
  }
  EXPECT_EQ(seen, entries);
}
