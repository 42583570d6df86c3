// Reading text back into a document: which lines are control lines when
// the markers are set, and the status reports of broken texts.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/names/line_entry_io.h"
#include "base/doc/tests/doc_test_util.h"
#include "base/names/uncdoc_nodes.h"
#include "compiler/lowest/lowest_reader.h"
#include "compiler/lowest/lowest_text.h"

namespace {

struct Entry {
  int kind;
  std::string text;
  bool operator==(const Entry&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Entry& entry) {
  return out << "{" << entry.kind << ",\"" << entry.text << "\"}";
}

class LowestRead : public doctest::CollectorFixture {
 protected:
  // Reads the text (lines joined with CR LF) with the markers <!-- and -->.
  int Read(const std::vector<std::string>& lines, std::vector<Entry>& out) {
    std::string text;
    for (const std::string& line : lines) text += line + "\r\n";
    doctest::WriteBytes(dir_.File("doc.pri"), text);
    LowestReader reader;
    int rc = reader.Run(dir_.File("doc.pri"), dir_.File("doc.r6"), dir_.File("doc.xtr"), "<!--", "-->");
    auto node = doc_NewFileReader(nullptr, doctest::W(dir_.File("doc.r6")), 0);
    if (node->Open() == 0) {
      LineEntryReader entries(node.get(), 1);
      DocEntry entry;
      while (entries.Next(entry) == 0) {
        out.push_back({entry.kind, entry.kind == ENTRY_END ? "" : entry.text});
        entry.Reset();
      }
      node->Close();
    }
    return rc;
  }
  doctest::TempDir dir_;
};

TEST_F(LowestRead, ControlLinesNeedTheirClosingPercent) {
  std::vector<Entry> entries;
  ASSERT_EQ(Read({"<!--%<", "<!--%<%ab", "<!--%1", "x<!--%-%-->", "<!--%i%%DEFINE A = 1;-->", "text",
                  "<!--%-%-->"},
                 entries),
            0);
  const std::vector<Entry> expected = {
      {ENTRY_CONTENT, "<!--%<"},       // no closing '%': ordinary text
      {ENTRY_BEGIN, ""},               // shorter than the end marker: empty
      {ENTRY_CONTENT, "<!--%1"},       // a number without its '%'
      {ENTRY_CONTENT, "x<!--%-%-->"},  // not at the start
      {ENTRY_CONTENT, "%DEFINE A = 1;text"},
      {ENTRY_END, ""},
  };
  EXPECT_EQ(entries, expected);
}

TEST_F(LowestRead, BrokenTextsReportAndLeaveTheDocument) {
  const struct {
    std::vector<std::string> lines;
    std::string message;
  } cases[] = {
      {{"<!--%+%inc-->", "plain"}, "Illegal lowest format: Header after %+ is missing."},
      {{"<!--%L%x-->"}, "Illegal lowest format: EOF reached."},
      {{"<!--%3%-->"}, "xtr file " + dir_.File("doc.xtr") + " not found."},
  };
  for (const auto& c : cases) {
    doctest::WriteBytes(dir_.File("doc.r6"), "kept");
    doctest::Reports reports;
    std::vector<Entry> entries;
    EXPECT_EQ(Read(c.lines, entries), LOWEST_STATUS) << c.message;
    EXPECT_EQ(reports.texts, std::vector<std::string>{c.message});
    EXPECT_EQ(doctest::ReadBytes(dir_.File("doc.r6")), "kept");
  }
}

}  // namespace
