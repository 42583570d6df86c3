// Dropped file lists: DROPFILES blocks as this system writes them and as
// it reads other programs' (whole names, every offset and terminator
// checked), DragQueryFile, and the uri-lists of X programs.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/sys/sys_path.h"
#include "platform/base/drop_files.h"
#include "platform/core/drag_drop.h"

namespace pw {
namespace {

using Bytes = std::vector<unsigned char>;

// Builds a block by hand: a 20-byte header with the offset in bytes 0 to 3 and the wide flag in
// bytes 16 to 19, low byte first, then the body exactly as given. An offset of 400 is written as
// 90 01 00 00 in hex. No terminator is added, so a caller can leave one out on purpose.
Bytes Block(std::string_view body, std::uint32_t offset = 20, std::uint32_t wide = 0) {
  Bytes b(20, 0);
  for (int i = 0; i < 4; ++i) b[static_cast<size_t>(i)] = static_cast<unsigned char>(offset >> (8 * i));
  for (int i = 0; i < 4; ++i) b[static_cast<size_t>(16 + i)] = static_cast<unsigned char>(wide >> (8 * i));
  b.insert(b.end(), body.begin(), body.end());
  return b;
}

TEST(DropFilesTest, ABlockOfThreeNamesByteForByte) {
  Bytes got = BuildDropFiles({"/a/x.txt", "/b/y", "(p;v)d"});
  // The length is passed because the text holds zero bytes; without it the string would stop after
  // "/a/x.txt". It adds up as 8 + 1, 4 + 1 and 6 + 1 for the ended names, plus one zero that ends
  // the list: 22.
  std::string names("/a/x.txt\0/b/y\0(p;v)d\0\0", 22);
  EXPECT_EQ(got, Block(names));
  std::vector<std::string> back;
  ASSERT_TRUE(ReadDropFiles(got.data(), got.size(), &back));
  EXPECT_EQ(back, (std::vector<std::string>{"/a/x.txt", "/b/y", "(p;v)d"}));
}

TEST(DropFilesTest, MalformedBlocksDeliverNoName) {
  struct Case {
    const char* what;
    Bytes block;
  } cases[] = {
      {"shorter than its header", Bytes(19, 0)},
      {"offset past the end", Block(std::string("a\0\0", 3), 400)},
      {"offset into the header", Block(std::string("a\0\0", 3), 8)},
      {"a name not ended", Block("abc")},
      {"the list not ended", Block(std::string("abc\0", 4))},
      {"wide names", Block(std::string("a\0\0\0\0\0", 6), 20, 1)},
      {"nothing after the header", Block("")},
  };
  for (const Case& c : cases) {
    // The list starts out filled, so that finding it empty afterwards proves a refused block also
    // clears what the caller had in it.
    std::vector<std::string> names{"left over"};
    EXPECT_FALSE(ReadDropFiles(c.block.data(), c.block.size(), &names)) << c.what;
    EXPECT_TRUE(names.empty()) << c.what;
  }
}

TEST(DropFilesTest, LongNamesArriveWholeAndDragQueryFileCountsAndCuts) {
  // 3 + 400 = 403 characters, well past the 260 of MAX_PATH, so a fixed path buffer anywhere on
  // the way would cut the name.
  std::string longName = "/d/" + std::string(400, 'n');
  Bytes block = BuildDropFiles({longName, "/e"});
  HDROP drop = GlobalFromBytes(block.data(), block.size());
  // Index 0xFFFFFFFF asks for the number of names. With a real index and a null buffer, the next
  // call answers the name's length without its ending zero.
  EXPECT_EQ(DragQueryFileA(drop, 0xFFFFFFFFu, nullptr, 0), 2u);
  EXPECT_EQ(DragQueryFileA(drop, 0, nullptr, 0), 403u);
  std::string whole;
  ASSERT_TRUE(DragQueryFileName(drop, 0, &whole));
  EXPECT_EQ(whole, longName);
  char small[5];
  EXPECT_EQ(DragQueryFileA(drop, 1, small, sizeof small), 2u);
  EXPECT_STREQ(small, "/e");
  // Five bytes hold four characters and the zero, so the 403-character name is cut to "/d/n" and
  // the result is the 4 characters copied, not the full length.
  EXPECT_EQ(DragQueryFileA(drop, 0, small, sizeof small), 4u);
  EXPECT_STREQ(small, "/d/n");
  EXPECT_EQ(DragQueryFileA(drop, 2, small, sizeof small), 0u);
  DragFinish(drop);
  // The only name has no ending zero, so the count is 0 rather than 1: a malformed block offers no
  // part of itself.
  Bytes bad = Block("abc");
  HDROP broken = GlobalFromBytes(bad.data(), bad.size());
  EXPECT_EQ(DragQueryFileA(broken, 0xFFFFFFFFu, nullptr, 0), 0u);
  DragFinish(broken);
}

TEST(UriListTest, NamesGoOutPercentEncodedAndComeBackWhole) {
  bool was = sys_SetNamesUtf8(true);
  // Each accented letter is the single byte E9 in the name but the two UTF-8 bytes C3 A9 in the
  // list. Reading must turn them back into one byte for the names to match.
  std::string list = BuildUriList({"/tmp/a b/c%d.txt", "/x/\xE9t\xE9"});
  EXPECT_EQ(list, "file:///tmp/a%20b/c%25d.txt\r\nfile:///x/%C3%A9t%C3%A9\r\n");
  std::vector<std::string> names;
  ASSERT_TRUE(ReadUriList(list, &names));
  EXPECT_EQ(names, (std::vector<std::string>{"/tmp/a b/c%d.txt", "/x/\xE9t\xE9"}));
  sys_SetNamesUtf8(was);
}

TEST(UriListTest, OnlyLocalFilesAreTaken) {
  struct Case {
    const char* uri;
    const char* name;  // "" when the entry is left out
    const char* why;   // why it is left out
  } cases[] = {
      {"file:///a/b", "/a/b", ""},
      {"file://localhost/a/b", "/a/b", ""},
      {"FILE:/a%2Fb", "/a/b", ""},
      {"file://otherhost/a/b", "", "a file of another machine"},
      {"http://host/a", "", "not a file's address"},
      {"file:a/b", "", "no absolute path"},
      {"file:///a%00b", "", "an escaped zero byte"},
      {"file:///a%zzb", "", "a bad %-escape"},
      {"file:///a%2", "", "a cut %-escape"},
      {"file://localhostx/a", "", "a file of another machine"},
      {"file://host", "", "no path"},
      {"file:///a\tb", "", "a control character in it"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FileFromUri(c.uri), c.name) << c.uri;
    std::string why;
    // Asked again with a reason wanted: the answer must be the same as without it, and the reason
    // stays empty for an accepted entry.
    EXPECT_EQ(FileFromUri(c.uri, &why), c.name) << c.uri;
    EXPECT_EQ(why, c.why) << c.uri;
  }
  std::vector<std::string> names;
  using namespace std::literals;
  // The list mixes bare line feeds with CR LF and leaves its last line unended. The sv suffix
  // keeps the zero byte inside "t\0x"; a plain literal would end the list there and lose "/two".
  ASSERT_TRUE(ReadUriList("# comment\nfile:///one\n\nhttp://h/x\r\nfile:///t\0x\r\nfile:///two"sv, &names));
  EXPECT_EQ(names, (std::vector<std::string>{"/one", "/two"}));
  // A list with entries but no usable one answers false, just as a malformed one does.
  EXPECT_FALSE(ReadUriList("# only a comment\r\nhttp://h/x\r\n", &names));
}

// Each entry left out is named as it came, as the console writes it (a
// control byte as "\xNN", a tab as it is), with why; comments and blank
// lines are no entries.
TEST(UriListTest, TheEntriesLeftOutAreNamedWithWhy) {
  using namespace std::literals;
  std::vector<std::string> names;
  std::vector<LeftOutEntry> leftOut;
  EXPECT_TRUE(ReadUriList("# comment\nfile:///one\n\nhttp://h/x\r\nfile:///t\0x\r\nfile:///\x1B[2J\r\nfile:///a\tb\r\n"sv,
                          &names, &leftOut));
  EXPECT_EQ(names, std::vector<std::string>{"/one"});
  std::vector<std::string> shown;
  for (const LeftOutEntry& e : leftOut) shown.push_back(e.entry + " (" + e.why + ")");
  EXPECT_EQ(shown, (std::vector<std::string>{"http://h/x (not a file's address)",
                                             "file:///t\\x00x (a control character in it)",
                                             "file:///\\x1B[2J (a control character in it)",
                                             "file:///a\tb (a control character in it)"}));
  // Both vectors still hold the results of the call before. One entry afterwards, not five, shows
  // that the list of left-out entries is replaced and not added to.
  EXPECT_FALSE(ReadUriList("garbage\r\n", &names, &leftOut));
  ASSERT_EQ(leftOut.size(), 1u);
  EXPECT_EQ(leftOut[0].entry, "garbage");
}

}  // namespace
}  // namespace pw
