// The ORVAML codec: text lines, items, attachments, buffers and replay.
#include <gtest/gtest.h>

#include <random>

#include "base/doc/doc_kinds.h"
#include "base/doc/entity.h"
#include "base/doc/format_detect.h"
#include "base/doc/orvaml_buffer.h"
#include "base/doc/orvaml_reader.h"
#include "base/doc/orvaml_writer.h"
#include "base/names/stream_chain.h"
#include "base/names/uncdoc_nodes.h"
#include "doc_test_util.h"

namespace {

using doctest::ReadBytes;
using doctest::W;
using doctest::WriteBytes;

std::u16string U(const std::string& ascii) { return std::u16string(ascii.begin(), ascii.end()); }

// Keeps every item a replay hands over.
class RecordingSink : public OrvamlSink {
 public:
  // Each call becomes one short text, letter first: PutB(0, 4, 5) gives b0:4=5, so that a whole
  // replay is compared as one list.
  void PutN(int flag) override { items.push_back("n" + std::to_string(flag)); }
  void PutB(int flag, int number, int value) override {
    items.push_back("b" + std::to_string(flag) + ":" + std::to_string(number) + "=" + std::to_string(value));
  }
  void PutC(int flag, int number, const WString& text) override {
    items.push_back("c" + std::to_string(flag) + ":" + std::to_string(number) + "=" + text.ToLatin1());
  }
  void PutA() override { items.push_back("a"); }
  void PutP() override { items.push_back("p"); }
  void PutT(int flag, const WString& text) override {
    items.push_back("t" + std::to_string(flag) + ":" + text.ToLatin1());
    // Latin-1 cannot hold characters such as U+0394, so the last text is kept wide as well.
    last_text.assign(text.View());
  }
  std::u16string last_text;
  void PutEnd(int count) override { items.push_back("/" + std::to_string(count)); }
  std::vector<std::string> items;
};

class Orvaml : public doctest::CollectorFixture {
 protected:
  doctest::TempDir dir_;

  std::vector<OrvamlItem> ReadItems(READER* lines, int& result) {
    std::vector<OrvamlItem> items;
    OrvamlDecoder decoder(lines);
    // result carries the code that ended the reading: that of Open if it failed, otherwise that of
    // the last ReadItem, which is -2 at a normal end.
    result = decoder.Open();
    if (result != 0) return items;
    OrvamlItem item;
    while ((result = decoder.ReadItem(item)) == 0) items.push_back(item);
    return items;
  }
};

TEST_F(Orvaml, AttachmentsRoundTripByteForByte) {
  std::mt19937 random(42);
  std::vector<std::string> contents;
  // Attachments are coded in groups of three bytes, so the sizes lie on and beside multiples of
  // three: 600 leaves no rest, 599 leaves 2 and 601 leaves 1. The fixed seed gives the same bytes
  // on each run.
  for (size_t size : {0, 1, 2, 3, 599, 600, 601}) {
    std::string bytes(size, '\0');
    for (char& c : bytes) c = static_cast<char>(random());
    contents.push_back(bytes);
  }
  std::string big(100 * 1024, '\0');
  for (char& c : big) c = static_cast<char>(random());
  contents.push_back(big);

  std::string doc = dir_.File("att.orv");
  {
    auto node = doc_NewFileWriter(nullptr, W(doc), 1, 0, 0, DOC_ORVAML, ENC_UTF8);
    ASSERT_EQ(node->Open(), 0);
    OrvamlEncoder encoder(node.get());
    ASSERT_EQ(encoder.Open(), 0);
    OrvamlTextWriter* text = encoder.TextWriter();
    text->Start();
    for (size_t i = 0; i < contents.size(); ++i) {
      std::string path = dir_.File("in" + std::to_string(i));
      WriteBytes(path, contents[i]);
      // Even ones go through PutC, odd ones through PutD with a name. The n item after each shows
      // where the attachment ended, so attachment i is read back at items[2 * i].
      if (i % 2 == 0) {
        text->PutC(1, 85, W(path));
      } else {
        text->PutD(0, W("name" + std::to_string(i)), W(path));
      }
      text->PutN(0);
    }
    EXPECT_EQ(encoder.Close(), 0);
    ASSERT_EQ(node->Close(), 0);
  }
  auto reader = doc_NewFileReader(nullptr, W(doc), ENC_UTF8);
  ASSERT_EQ(reader->Open(), 0);
  int result = 0;
  std::vector<OrvamlItem> items = ReadItems(reader.get(), result);
  EXPECT_EQ(result, -2);
  ASSERT_EQ(items.size(), 2 * contents.size());
  for (size_t i = 0; i < contents.size(); ++i) {
    const OrvamlItem& item = items[2 * i];
    EXPECT_EQ(item.kind, i % 2 == 0 ? ORVAML_C : ORVAML_D);
    if (i % 2 == 1) {
      EXPECT_EQ(item.name.ToLatin1(), "name" + std::to_string(i));
    }
    // The text of an attachment read back is the path of a temporary file with its bytes; one is
    // made even for size 0.
    EXPECT_EQ(ReadBytes(item.text.ToLatin1()), contents[i]) << "size " << contents[i].size();
    EXPECT_EQ(items[2 * i + 1].kind, ORVAML_N);
  }
  // The temporary files of the attachments are the collector's.
  EXPECT_EQ(collector_.size(), contents.size());
}

TEST_F(Orvaml, AttachmentLinesAndZeroPadding) {
  doctest::RecordingWriter lines;
  OrvamlTextWriter text(&lines);
  WriteBytes(dir_.File("one"), "A");
  WriteBytes(dir_.File("empty"), "");
  std::string many(599, 'z');
  WriteBytes(dir_.File("many"), many);
  text.PutC(0, 85, W(dir_.File("one")));
  text.PutC(0, 85, W(dir_.File("empty")));
  text.PutC(0, 85, W(dir_.File("many")));
  text.Finish();
  ASSERT_GE(lines.entries.size(), 6u);
  EXPECT_EQ(lines.entries[0], "c85=");
  // The letter A is 0x41; cut into six bits it gives 16 and 16, both written G, and two zeros fill
  // the group. The digit in front is the size modulo 3: 1 here, 0 for the empty file, 2 for 599
  // bytes.
  EXPECT_EQ(lines.entries[1], " 1GG00");  // the padding bytes are zeros
  EXPECT_EQ(lines.entries[3], " 0");
  size_t groups = 0;
  for (size_t i = 5; i < lines.entries.size(); ++i) {
    EXPECT_LE(lines.entries[i].size(), 128u);
    EXPECT_EQ(lines.entries[i][0], ' ');
    // The first line has a blank and the digit before its groups, later ones only the blank. Four
    // characters carry three bytes, so 599 bytes need 199 full groups and a last one with two
    // bytes: 200.
    groups += (lines.entries[i].size() - (i == 5 ? 2 : 1)) / 4;
  }
  EXPECT_EQ(groups, 200u);
  EXPECT_EQ(lines.entries[5][1], '2');
}

TEST_F(Orvaml, LongTextsContinueOnBlankLines) {
  doctest::RecordingWriter lines;
  OrvamlTextWriter text(&lines);
  std::string long_text(300, 'x');
  text.PutT(1, W(long_text));
  text.Finish();
  ASSERT_EQ(lines.entries.size(), 3u);
  // A line holds 128 characters, the first being the letter or the blank: 300 = 127 + 127 + 46.
  // The reader drops that blank when it joins the lines. Capital T carries flag 1.
  EXPECT_EQ(lines.entries[0], "T" + std::string(127, 'x'));
  EXPECT_EQ(lines.entries[1], " " + std::string(127, 'x'));
  EXPECT_EQ(lines.entries[2], " " + std::string(46, 'x'));

  std::vector<std::u16string> doc = {u"#ORVAML 1.0"};
  for (const std::string& line : lines.entries) doc.push_back(U(line));
  doctest::LinesReader reader(doc);
  int result = 0;
  std::vector<OrvamlItem> items = ReadItems(&reader, result);
  ASSERT_EQ(items.size(), 1u);
  EXPECT_EQ(items[0].kind, ORVAML_T);
  EXPECT_EQ(items[0].upper, 1);
  EXPECT_EQ(items[0].text.ToLatin1(), long_text);
}

TEST_F(Orvaml, HandWrittenDocumentWithCommentsAndAnUnknownLetter) {
  doctest::Reports reports;
  // One line can hold several items, such as N, a, p and T in NapT; a text runs to the end of its
  // line and over following lines that start with a blank.
  doctest::LinesReader reader({u"#ORVAML 1.0", u"# a comment line", u"n/", u"b12=3", u"b12", u"NapT upper",
                               u" continued", u"z", u"C7=first", u" second", u"c9", u"t\u0394 wide"});
  int result = 0;
  std::vector<OrvamlItem> items = ReadItems(&reader, result);
  EXPECT_EQ(result, -2);
  std::vector<std::string> seen;
  for (const OrvamlItem& item : items) {
    std::string s = std::to_string(item.kind) + (item.upper ? "U" : "");
    if (item.kind == ORVAML_B) s += ":" + std::to_string(item.number) + "=" + std::to_string(item.value);
    if (item.kind == ORVAML_C) s += ":" + std::to_string(item.number);
    if (item.kind == ORVAML_C || item.kind == ORVAML_T) s += "[" + item.text.ToEscaped() + "]";
    seen.push_back(s);
  }
  // The comment line gives no item. A missing value reads as 0, as for the second b12. The unknown
  // z is reported and still gives an item of kind 6, the same as a slash. U+0394 is escaped as 1b
  // 03 94.
  std::vector<std::string> expected = {"4",         "6",   "1:12=3", "1:12=0", "4U", "0", "3",
                                       "5U[ uppercontinued]", "6", "2U:7[firstsecond]", "2:9[]",
                                       "5[\x1b\x03\x94 wide]"};
  EXPECT_EQ(seen, expected);
  ASSERT_EQ(reports.texts.size(), 1u);
  EXPECT_EQ(reports.texts[0], "Syntax error in ORVAML file: z");
  EXPECT_EQ(reports.levels[0], MSG_ERROR);
}

TEST_F(Orvaml, OnlyTheExactHeaderOpens) {
  // Another word, small letters and a trailing blank are each refused with -1; input without a
  // line gives -2, and a decoder without a reader -1.
  for (const char16_t* header : {u"#ORGML 1.0", u"#orvaml 1.0", u"#ORVAML 1.0 "}) {
    doctest::LinesReader reader({header, u"n"});
    OrvamlDecoder decoder(&reader);
    EXPECT_EQ(decoder.Open(), -1);
  }
  EXPECT_EQ(fmt_MagicKind("#ORGML 1.0"), DOC_ORVAML);
  doctest::LinesReader empty({});
  OrvamlDecoder decoder(&empty);
  EXPECT_EQ(decoder.Open(), -2);
  OrvamlDecoder alone;
  EXPECT_EQ(alone.Open(), -1);
}

TEST_F(Orvaml, BufferReplayDropsFlagsAndAttachments) {
  EntityStore store;
  std::unique_ptr<OrvamlBuffer> buffer = store.NewBuffer();
  OrvamlTextWriter* text = store.BufferWriter(buffer.get());
  ASSERT_NE(text, nullptr);
  text->Start();
  text->PutN(1);
  text->PutA();
  text->PutP();
  text->PutB(1, 4, 5);
  text->PutC(1, 2, W("c text"));
  text->PutT(1, W("t text"));
  text->PutEnd(2);
  WriteBytes(dir_.File("d"), "dd");
  text->PutD(1, W("dn"), W(dir_.File("d")));
  RecordingSink sink;
  // The buffer's ownership passes to the replay. Flags come back as 0, PutEnd(2) as two single
  // ends, and the item from PutD not at all.
  store.ReplayBuffer(std::move(buffer), &sink);
  std::vector<std::string> expected = {"n0", "a", "p", "b0:4=5", "c0:2=c text", "t0:t text", "/1", "/1"};
  EXPECT_EQ(sink.items, expected);
}

TEST_F(Orvaml, BufferInATemporaryFileKeepsWideCharacters) {
  OrvamlBuffer buffer;
  OrvamlTextWriter* text = buffer.OpenWriter("obuf");
  ASSERT_NE(text, nullptr);
  // One writer at a time: a second request gets null while the first is open.
  EXPECT_EQ(buffer.OpenWriter("again"), nullptr);
  text->Start();
  text->PutT(0, WString::FromWide(u"\u0394\u20ac x"));
  ASSERT_EQ(buffer.CloseWriter(), 0);
  OrvamlBufferBridge bridge(&buffer);
  RecordingSink sink;
  EXPECT_EQ(orvaml_Replay(&bridge, sink), -2);
  ASSERT_EQ(sink.items.size(), 1u);
  EXPECT_EQ(sink.last_text, u"\u0394\u20ac x");
}

TEST_F(Orvaml, EntitiesAreReusedOnlyWhenClosed) {
  EntityStore store;
  Entity* first = store.FindOrAdd(W("one"), W("sys"), 0);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->IsOpen(), 1);
  Entity* second = store.FindOrAdd(W("two"), W("sys"), 0);
  // The first entity is still open, so the second name needs a new one; once closed, the first
  // serves the third name.
  EXPECT_NE(first, second);
  first->TextWriter()->PutT(0, W("first text"));
  ASSERT_EQ(first->Close(), 0);
  Entity* again = store.FindOrAdd(W("three"), W("sys"), 0);
  EXPECT_EQ(again, first);
  again->TextWriter()->PutT(0, W("restarted"));
  ASSERT_EQ(again->Close(), 0);
  std::unique_ptr<READER> reader = again->OpenReader();
  ASSERT_EQ(reader->Open(), 0);
  RecordingSink sink;
  // The reader node is already open; the replay's open of it rewinds.
  EXPECT_EQ(orvaml_Replay(reader.get(), sink), -2);
  // Nothing is left of "first text": reuse starts the entity afresh. The n in front and the end
  // mark come from the entity, not from the test.
  std::vector<std::string> expected = {"n0", "t0:restarted", "/1"};
  EXPECT_EQ(sink.items, expected);

  std::string backing = first->GetFileName().ToLatin1();
  std::string added = dir_.File("added.ent");
  EXPECT_GT(store.Add(W("Added"), W(added), 5), 0);
  EXPECT_TRUE(std::filesystem::exists(added));
  WString found;
  // Names are found without regard to case. The entry added with kind 5 stays out of the count of
  // kind zero, which takes in the two entities made above.
  EXPECT_EQ(store.FindFile(W("ADDED"), found), 1);
  EXPECT_EQ(found.ToLatin1(), added);
  EXPECT_EQ(store.FindFile(W("none"), found), 0);
  EXPECT_EQ(store.CountKindZero(), 2);
  EXPECT_EQ(store.FirstWithKind()->Kind(), 5);
  store.SetTime(1);
  EXPECT_GT(store.LatestTime(), 1);
  second->Close();
  EXPECT_TRUE(std::filesystem::exists(backing));
}

}  // namespace

namespace {

TEST(EntityStoreNames, OtherDocumentsByName) {
  doctest::TempDir dir;
  doctest::WriteBytes(dir.File("there.txt"), "x");
  EntityStore store;
  std::string out;
  store.LocalPath(dir.File("there.txt"), "", out);
  EXPECT_EQ(out, dir.File("there.txt"));
  store.ExistingPath(dir.File("there.txt"), "", out);
  EXPECT_EQ(out, dir.File("there.txt"));
  // out still holds the path from the call before, so an empty result shows that it is cleared.
  store.ExistingPath(dir.File("absent.txt"), "", out);
  EXPECT_EQ(out, "");
  store.CanonicalName(dir.File("there.txt"), "", out);
  EXPECT_EQ(out.substr(0, 5), "file:");
  store.FileName(dir.File("there.txt"), out);
  EXPECT_EQ(out, "there.txt");
  // The folder is taken from the second name, whose own last part is dropped.
  store.RelativeName("b.txt", dir.File("a.txt"), out);
  EXPECT_EQ(out, dir.File("b.txt"));
  store.LocalPath("UNSET_LOGICAL_NAME_XYZ:a.txt", "", out);
  EXPECT_EQ(out, "");
}

}  // namespace
