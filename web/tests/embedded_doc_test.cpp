// Files embedded in XML: the encoding's vectors, the decoder's ends and
// failures, the temporary file's safety and life, and random round trips.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <random>
#include <string>
#include <vector>

#include "base/names/temp_file.h"
#include "web/embedded_doc.h"
#include "web/xml_document.h"
#include "web/tests/web_test_util.h"

namespace {

using webtest::ReadBytes;
using webtest::TempDir;
using webtest::WriteBytes;

// A line source over fixed lines that counts what was read.
struct Lines {
  std::vector<std::string> lines;
  size_t read = 0;
  std::function<int(std::string&)> Source() {
    return [this](std::string& line) {
      if (read >= lines.size()) return -2;
      line = lines[read++];
      return 0;
    };
  }
};

std::vector<std::string> Encode(const std::string& path) {
  StringListWriter writer;
  EXPECT_EQ(xml_EncodeFile(path, writer), 0);
  std::vector<std::string> lines;
  for (const std::string& piece : writer.pieces()) lines.push_back(piece.substr(0, piece.size() - 2));
  return lines;
}

class WebEmbedded : public ::testing::Test {
 protected:
  TempDir dir_;
  FileCollector collector_;
};

TEST_F(WebEmbedded, EncodingVectors) {
  const std::string five = dir_.File("five");
  WriteBytes(five, "hello");
  // The tail count 2, then two groups; the last one filled with zero bits.
  EXPECT_EQ(Encode(five), (std::vector<std::string>{"2Q6LiR6y0"}));
  const std::string empty = dir_.File("empty");
  WriteBytes(empty, "");
  EXPECT_EQ(Encode(empty), (std::vector<std::string>{"0"}));
  // Lines break before a group that would start at 124 characters or more.
  const std::string big = dir_.File("big");
  WriteBytes(big, std::string(300, 'x'));
  std::vector<std::string> lines = Encode(big);
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_EQ(lines[0].size(), 125u);  // the tail count and 31 groups
  EXPECT_EQ(lines[1].size(), 124u);
  EXPECT_EQ(lines[2].size(), 124u);
  EXPECT_EQ(lines[3].size(), 28u);
  StringListWriter writer;
  EXPECT_EQ(xml_EncodeFile(dir_.File("missing"), writer), -1);
  EXPECT_EQ(writer.total(), 0u);
}

TEST_F(WebEmbedded, DecodingVectors) {
  FileCollectorScope scope(&collector_);
  std::string name;
  // A first line of only the tail count: an empty file, nothing more read.
  Lines only_count{{"1", "AAAA", ""}};
  ASSERT_EQ(xml_DecodeFile(only_count.Source(), name), 0);
  EXPECT_EQ(only_count.read, 1u);
  EXPECT_EQ(ReadBytes(name), "");
  // Four data characters with the tail count 1: one byte.
  Lines one{{"1Q6Li", "", "after"}};
  ASSERT_EQ(xml_DecodeFile(one.Source(), name), 0);
  EXPECT_EQ(ReadBytes(name), "h");
  EXPECT_EQ(one.read, 2u) << "the empty line ends the data";
  // 800 data characters: 600 bytes with the tail count 0, 599 with 2.
  const std::string group = "Q6Li";  // "hel"
  const std::string line(120, 'x');
  for (auto [count, size] : {std::pair{'0', 600u}, std::pair{'2', 599u}}) {
    Lines data;
    std::string all;
    for (int i = 0; i < 200; ++i) all += group;
    data.lines.push_back(std::string(1, count) + all.substr(0, 120));
    for (size_t at = 120; at < all.size(); at += 120) data.lines.push_back(all.substr(at, 120));
    data.lines.push_back("");
    ASSERT_EQ(xml_DecodeFile(data.Source(), name), 0);
    std::string bytes = ReadBytes(name);
    EXPECT_EQ(bytes.size(), size);
    EXPECT_EQ(bytes.substr(0, 6), "helhel");
  }
  EXPECT_EQ(collector_.size(), 4u);
}

TEST_F(WebEmbedded, BrokenDataRemovesThePartialFile) {
  FileCollectorScope scope(&collector_);
  const std::vector<std::string> whole(40, std::string(120, 'A'));
  struct Case {
    std::vector<std::string> lines;
    int answer;
  };
  std::vector<Case> cases = {
      {{"0AAAA", "AAAAA", ""}, -1},   // a line not of whole groups
      {{"0AAA"}, -1},                 // the first line too
      {{"3AAAA", ""}, -1},            // a tail count above 2
      {{""}, -1},                     // no tail count
      {{"0AAAA", "AAAA"}, -2},        // the source ends before the empty line
      {{}, -2},                       // nothing at all
  };
  std::vector<std::string> many = {"0" + whole[0]};
  many.insert(many.end(), whole.begin(), whole.end());
  many.push_back("AAA");  // blocks were written before the broken line
  cases.push_back({many, -1});
  for (const Case& c : cases) {
    Lines source{c.lines};
    std::string name = "?";
    EXPECT_EQ(xml_DecodeFile(source.Source(), name), c.answer) << c.lines.size();
    EXPECT_EQ(name, "");
    EXPECT_TRUE(dir_.Entries().empty()) << "a partial file was left";
  }
  EXPECT_EQ(collector_.size(), 0u);
}

TEST_F(WebEmbedded, DecodedFileIsPrivateAndGoesWithTheCollector) {
  std::string name;
  {
    FileCollector collector;
    FileCollectorScope scope(&collector);
    Lines one{{"1Q6Li", ""}};
    ASSERT_EQ(xml_DecodeFile(one.Source(), name), 0);
    EXPECT_EQ(name.rfind(dir_.File("portal_"), 0), 0u) << name;
    struct stat status;
    ASSERT_EQ(stat(name.c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 0777, 0600u);
    EXPECT_EQ(collector.size(), 1u);
  }
  struct stat status;
  EXPECT_NE(stat(name.c_str(), &status), 0) << "the collector removed it";
}

// Random files of 0 to 2,000 bytes through the writer and the reader.
TEST_F(WebEmbedded, RandomFilesRoundTripThroughXml) {
  FileCollectorScope scope(&collector_);
  std::mt19937 random(20261214);
  std::vector<size_t> sizes = {0, 1, 2, 3, 4, 5, 92, 93, 94, 95, 96, 599, 600, 601, 602, 2000};
  for (int i = 0; i < 24; ++i) sizes.push_back(random() % 2001);
  for (size_t size : sizes) {
    std::string bytes(size, '\0');
    for (char& byte : bytes) byte = static_cast<char>(random() & 0xFF);
    const std::string path = dir_.File("in_" + std::to_string(size));
    WriteBytes(path, bytes);
    XmlElement root(WString("xml"));
    XmlElement* doc = root.AddElement(WString("embeddeddoc"));
    WString text;
    text.AssignEscaped(path);
    doc->AddText(text);
    StringListWriter writer;
    ASSERT_EQ(xml_WriteNodes(&root, writer), 0);
    for (const std::string& piece : writer.pieces()) EXPECT_LE(piece.size(), 127u + 2) << size;
    EXPECT_EQ(writer.pieces().back(), "</xml>\r\n");

    XmlDocument document;
    XmlElement* read = document.ParseText(writer.Text());
    ASSERT_NE(read, nullptr);
    const XmlNode* embedded = read->FindChild(u"xml")->FindChild(u"embeddeddoc");
    ASSERT_NE(embedded, nullptr);
    WString decoded;
    ASSERT_EQ(embedded->GetText(decoded), 1) << size;
    EXPECT_EQ(ReadBytes(decoded.ToEscaped()), bytes) << size;
    // The data lines leave no text behind; an empty file's data ends at its
    // first line, so the empty line after it reads as an empty text.
    const XmlNode* after = embedded->first_child()->next();
    if (size == 0) {
      ASSERT_NE(after, nullptr);
      ASSERT_NE(after->AsText(), nullptr);
      EXPECT_EQ(after->AsText()->text().Length(), 0);
      after = after->next();
    }
    EXPECT_EQ(after, nullptr) << size;
  }
}

TEST_F(WebEmbedded, UndecodableDocumentLeavesTheElementWithoutText) {
  FileCollectorScope scope(&collector_);
  XmlDocument document;
  XmlElement* root =
      document.ParseText("<r>\n<embeddeddoc>\n0AAAAA\nAAAA\nAAAA\n\n</embeddeddoc>\n<after/>\n</r>\n");
  ASSERT_NE(root, nullptr);
  const XmlNode* r = root->FindChild(u"r");
  const XmlNode* embedded = r->FindChild(u"embeddeddoc");
  ASSERT_NE(embedded, nullptr);
  WString text;
  EXPECT_EQ(embedded->GetText(text), 0);
  EXPECT_EQ(embedded->first_child(), nullptr) << "the broken document's lines are not text";
  EXPECT_NE(r->FindChild(u"after"), nullptr) << "reading goes on after the document";
  EXPECT_TRUE(dir_.Entries().empty());
}

}  // namespace
