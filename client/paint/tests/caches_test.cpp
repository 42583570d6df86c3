// The caches behind product pictures and labels: the eleven-slot icon
// cache, the folder cache file and the answers remembered from the script.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "client/paint/icon_cache.h"
#include "client/paint/view_painter.h"
#include "painter_fixture.h"

namespace {

using painttest::PainterTest;
using CacheTest = PainterTest;

// Follows the slots through eleven loads, a hit and a twelfth load. It needs the cache empty at
// the start, since the places it expects count from the first slot.
TEST_F(CacheTest, ElevenIconsKeptTheOneUsedLastGivesWay) {
  std::vector<std::string> icons;
  for (int i = 1; i <= 12; ++i) icons.push_back(WriteIcon("i" + std::to_string(i) + ".ico"));
  for (int i = 0; i < 11; ++i) ASSERT_NE(IconCache::Get(icons[i]), nullptr) << icons[i];
  // Each load or hit moves to the first slot.
  std::vector<std::string> slots = IconCache::SlotNames();
  // Each load fills the next free slot and then swaps with the first, pushing the icon before it
  // there: slot k ends with icons[k - 1], and slot 0 with the last one loaded.
  EXPECT_EQ(slots[0], icons[10]);
  EXPECT_EQ(slots[1], icons[0]);
  EXPECT_EQ(slots[10], icons[9]);
  // A hit swaps with the first slot.
  ASSERT_NE(IconCache::Get(icons[4]), nullptr);
  slots = IconCache::SlotNames();
  EXPECT_EQ(slots[0], icons[4]);
  // icons[4] lay in slot 5, so the swap leaves the former first picture there; the other slots do
  // not move.
  EXPECT_EQ(slots[5], icons[10]);
  // The twelfth replaces the picture used last (now in the first slot).
  const IconImage* twelfth = IconCache::Get(icons[11]);
  ASSERT_NE(twelfth, nullptr);
  EXPECT_EQ(twelfth->width, 16);
  slots = IconCache::SlotNames();
  EXPECT_EQ(slots.size(), 11u);
  EXPECT_EQ(slots[0], icons[11]);
  EXPECT_EQ(std::count(slots.begin(), slots.end(), icons[4]), 0);
  // Only icons[4] went, as the hit had just put it first; had the cache dropped the oldest,
  // icons[0] would be gone instead.
  for (int i : {0, 1, 2, 3, 5, 6, 7, 8, 9, 10}) EXPECT_EQ(std::count(slots.begin(), slots.end(), icons[i]), 1) << i;
}

TEST_F(CacheTest, AnIconThatDoesNotLoadTakesNoSlot) {
  const std::string good = WriteIcon("good.ico");
  ASSERT_NE(IconCache::Get(good), nullptr);
  EXPECT_EQ(IconCache::Get(File("none.ico")), nullptr);
  // This file exists but holds no picture, so the failure comes from its content and not from
  // opening it.
  std::ofstream(File("bad.ico")) << "not an icon\n";
  EXPECT_EQ(IconCache::Get(File("bad.ico")), nullptr);
  EXPECT_EQ(IconCache::Get(""), nullptr);
  const std::vector<std::string> slots = IconCache::SlotNames();
  EXPECT_EQ(slots[0], good);
  // Three failed calls went by, and the second slot is still free for the next good icon.
  EXPECT_EQ(slots[1], "");
  // With every slot taken, a failed load keeps the first slot's picture.
  for (int i = 0; i < 10; ++i) ASSERT_NE(IconCache::Get(WriteIcon("f" + std::to_string(i) + ".ico")), nullptr);
  // Ten loads after good.ico fill all eleven slots, so the next miss has to aim at the first slot.
  const std::string first = IconCache::SlotNames()[0];
  EXPECT_EQ(IconCache::Get(File("none.ico")), nullptr);
  EXPECT_EQ(IconCache::SlotNames()[0], first);
}

TEST_F(CacheTest, FolderCacheFileLinesAndCase) {
  // Binary mode keeps the line ends as written, so the first line tests "\r\n": an "\r" left on it
  // would show in the icon name. The rest covers an empty line, a missing name, missing fields, a
  // repeated name in other case and a fourth field, which is ignored.
  std::ofstream(File("folders.txt"), std::ios::binary) << "Alpha|Alpha label|alpha.ico\r\n"
                                                          "beta|Beta label\n"
                                                          "\n"
                                                          "gamma\n"
                                                          "|no name|x.ico\n"
                                                          "BETA|later|b.ico\n"
                                                          "delta||d.ico|extra\n";
  FolderCache cache;
  ASSERT_EQ(cache.Read(File("folders.txt")), 0);
  struct Case {
    const char* product;
    const char* label;
    const char* icon;
  } cases[] = {{"alpha", "Alpha label", "alpha.ico"},
               {"ALPHA", "Alpha label", "alpha.ico"},
               {"beta", "later", "b.ico"},
               {"Gamma", "", ""},
               {"delta", "", "d.ico"}};
  for (const Case& c : cases) {
    const FolderEntry* entry = cache.Find(c.product);
    ASSERT_NE(entry, nullptr) << c.product;
    EXPECT_EQ(entry->label, c.label) << c.product;
    EXPECT_EQ(entry->icon, c.icon) << c.product;
  }
  // Seven lines make four entries: the empty line and the nameless one are skipped, and BETA
  // shares the entry of beta.
  EXPECT_EQ(cache.Count(), 4);
  EXPECT_EQ(cache.Find(""), nullptr);
  // The start of a held name is not a name itself, though the trie passes through it on the way to
  // alpha.
  EXPECT_EQ(cache.Find("alph"), nullptr);
  EXPECT_EQ(cache.Find("epsilon"), nullptr);
  FolderCache none;
  EXPECT_EQ(none.Read(File("missing.txt")), -1);
  EXPECT_EQ(none.Count(), 0);
}

// The coordinator's side of the questions: scripted answers, and every
// question counted.
class ScriptAnswers : public ProductQuestions {
 public:
  int ProductIcon(std::string_view product, std::string_view version, std::string& out) override {
    return Answer("icon", product, version, out);
  }
  int ProductLabel(std::string_view product, std::string_view version, std::string& out) override {
    return Answer("label", product, version, out);
  }
  // The key leaves the version out, while asked records it.
  std::map<std::string, std::string> answers;  // "icon product" -> answer; absent: the call fails
  std::vector<std::string> asked;

 private:
  int Answer(const std::string& what, std::string_view product, std::string_view version, std::string& out) {
    // Recorded before the look-up, so that failed questions are counted too.
    asked.push_back(what + " " + std::string(product) + ";" + std::string(version));
    auto at = answers.find(what + " " + std::string(product));
    // A failure leaves out untouched; an answer that is there but empty succeeds.
    if (at == answers.end()) return -1;
    out = at->second;
    return 0;
  }
};

// Checks when the painter asks the script and when it answers from what it holds, by comparing the
// asked list after each step.
TEST_F(CacheTest, ScriptAskedOncePerProductAnswersKeptAsGiven) {
  ViewPainter painter;
  ScriptAnswers script;
  painter.SetQuestions(&script);
  script.answers = {{"icon p", "my icon?.ico"}, {"label p", " two  blanks ? "}, {"icon q", ""}, {"label q", "?"}};
  // With icons off the painter answers empty by itself, which the empty asked list confirms.
  EXPECT_EQ(painter.ProductIconName("p", "w"), "") << "icons off";
  EXPECT_TRUE(script.asked.empty());
  painter.SetShowIcons(1);
  for (int round = 0; round < 2; ++round) {
    // The second round asks for "P" and must still get the answer remembered for "p".
    EXPECT_EQ(painter.ProductIconName(round ? "P" : "p", "w"), "my icon?.ico");
    EXPECT_EQ(painter.ProductLabel("p", "w"), " two  blanks ? ");
    EXPECT_EQ(painter.ProductIconName("q", "r1"), "");
    EXPECT_EQ(painter.ProductLabel("q", "r1"), "?");
  }
  // Eight calls lead to four questions; the empty icon of q counts as an answer and is not asked
  // for again.
  EXPECT_EQ(script.asked,
            (std::vector<std::string>{"icon p;w", "label p;w", "icon q;r1", "label q;r1"}))
      << "an answer, empty or not, is remembered for the product";
  // A failed call is not remembered.
  script.asked.clear();
  EXPECT_EQ(painter.ProductIconName("z", "w"), "");
  EXPECT_EQ(painter.ProductIconName("z", "w"), "");
  EXPECT_EQ(script.asked.size(), 2u);
  // Flushed, the script is asked again; the folder cache answers first.
  script.asked.clear();
  painter.FlushCaches();
  EXPECT_EQ(painter.ProductIconName("p", "w"), "my icon?.ico");
  EXPECT_EQ(script.asked.size(), 1u);
  painter.folder_cache().AddLine("p|folder label|folder.ico");
  EXPECT_EQ(painter.ProductIconName("p", "w"), "folder.ico");
  EXPECT_EQ(painter.ProductLabel("p", "w"), "folder label");
  // The label of p was not asked for since the flush, so a count still at 1 shows that the folder
  // entry answered it without the script.
  EXPECT_EQ(script.asked.size(), 1u);
}

}  // namespace
