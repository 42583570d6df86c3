// Finding and adding keys in the wide-string trie: node splits, numbers,
// case modes, and a comparison with std::map over many random keys.
#include <gtest/gtest.h>

#include <map>
#include <random>

#include "base/text/wchar.h"
#include "base/text/wide_trie.h"

namespace {

WString W(const char* s) { return WString(s); }

// "red" takes 2 because the root already holds 1, and "rose" takes 3. Their common "r" becomes a
// node of its own with id 0, so the split uses up no number.
TEST(WideTrieOpsTest, RedThenRoseShareAnInnerNode) {
  WideTrie trie(0);
  int red = trie.Add(W("red"));
  int rose = trie.Add(W("rose"));
  EXPECT_EQ(red, 2);
  EXPECT_EQ(rose, 3);
  WideTrieNode* r = trie.root()->first_child();
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(r->label().View(), u"r");
  EXPECT_EQ(r->id(), 0) << "an inner node ends no key";
  ASSERT_NE(r->first_child(), nullptr);
  EXPECT_EQ(r->first_child()->label().View(), u"ed");
  ASSERT_NE(r->first_child()->next_sibling(), nullptr);
  EXPECT_EQ(r->first_child()->next_sibling()->label().View(), u"ose");
  EXPECT_EQ(trie.Lookup(W("red")), red);
  // A node's label is just its own piece of the key, while key_length counts from the root: "r"
  // and "ed" make 3.
  EXPECT_EQ(trie.Node(red)->label().View(), u"ed");
  EXPECT_EQ(trie.Node(red)->key_length(), 3);
}

// Adding "road" cuts the node of "roads" after four letters. The number of "roads" must go with
// the rest, "s", so that a number handed out earlier still finds its key.
TEST(WideTrieOpsTest, AShorterKeySplitsTheLongerOnesNode) {
  WideTrie trie(0);
  int roads = trie.Add(W("roads"));
  int road = trie.Add(W("road"));
  EXPECT_NE(road, roads);
  EXPECT_EQ(trie.Lookup(W("roads")), roads);
  EXPECT_EQ(trie.Lookup(W("road")), road);
  EXPECT_EQ(trie.Node(roads)->label().View(), u"s");
  EXPECT_EQ(trie.Node(road)->key_length(), 4);
  // "ro" ends inside a label and "roadster" runs on past the last node, so neither is a key. The
  // empty key is the root itself.
  EXPECT_EQ(trie.Lookup(W("ro")), 0);
  EXPECT_EQ(trie.Lookup(W("roadster")), 0);
  EXPECT_EQ(trie.Lookup(W("")), 1);
  int before = trie.node_count();
  EXPECT_EQ(trie.Lookup(W("never")), 0);
  EXPECT_EQ(trie.node_count(), before) << "a look-up adds nothing";
}

TEST(WideTrieOpsTest, CaseModesFoldKeys) {
  WideTrie lower(3);
  EXPECT_EQ(lower.Add(W("Red")), lower.Add(W("RED")));
  EXPECT_EQ(lower.Lookup(W("rEd")), 2);
  WideTrie exact(0);
  EXPECT_NE(exact.Add(W("Red")), exact.Add(W("RED")));
}

TEST(WideTrieOpsTest, WantedNumbersAndTakenOnes) {
  WideTrie trie(0);
  EXPECT_EQ(trie.AddWithNumber(W("a"), 100), 100);
  EXPECT_EQ(trie.Add(W("b")), 101);
  EXPECT_EQ(trie.Add(W("c")), 102);
  EXPECT_EQ(trie.AddWithNumber(W("a"), 7), 100) << "an existing key keeps its number";
  // 101 is b's: two nodes in one index slot would lose b.
  int d = trie.AddWithNumber(W("d"), 101);
  // Automatic numbers go on above the highest in use: 100 led to 101 and 102, so d, refused 101,
  // gets 103.
  EXPECT_EQ(d, 103);
  EXPECT_EQ(trie.Node(101)->label().View(), u"b");
  EXPECT_EQ(trie.Lookup(W("b")), 101);
}

// Keys from a small alphabet with Latin-1 letters of both cases, so that
// prefixes, splits and folding all happen often.
std::u16string RandomKey(std::mt19937& rng) {
  static const char16_t kLetters[] = u"abAB\u00e4\u00c4\u00ff\u0178\u00dfxyz";
  std::uniform_int_distribution<int> length(0, 8);
  std::uniform_int_distribution<int> letter(0, 11);
  std::u16string key;
  for (int n = length(rng); n > 0; --n) key.push_back(kLetters[letter(rng)]);
  return key;
}

// The test's own model of the folding. Mode 2 turns U+00FF into U+0178, so these two letters
// become one; mode 3 keeps them apart, because wchar_IsUpper does not accept U+0178.
std::u16string Fold(std::u16string key, int mode) {
  for (char16_t& c : key) {
    if (mode == 2 && wchar_IsLower(c)) c = wchar_ToUpper(c);
    if (mode == 3 && wchar_IsUpper(c)) c = wchar_ToLower(c);
  }
  return key;
}

TEST(WideTrieOpsTest, AgreesWithAMapOverRandomKeys) {
  for (int mode : {2, 3}) {
    std::mt19937 rng(1234 + mode);
    WideTrie trie(mode);
    std::map<std::u16string, int> expected;
    for (int i = 0; i < 5000; ++i) {
      std::u16string key = RandomKey(rng);
      std::u16string folded = Fold(key, mode);
      // Every third step only looks up, starting with the empty trie at step 0, so absent keys are
      // tried as well as present ones.
      if (i % 3 == 0) {
        auto found = expected.find(folded);
        int want = folded.empty() ? 1 : found == expected.end() ? 0 : found->second;
        ASSERT_EQ(trie.Lookup(WString::FromWide(key)), want) << "mode " << mode << " step " << i;
        continue;
      }
      int number = trie.Add(WString::FromWide(key));
      if (folded.empty()) {
        ASSERT_EQ(number, 1);
        continue;
      }
      // emplace keeps an entry that is already there, so for a repeated key this compares the
      // answer with the first number. For a new key it cannot fail; the loop below checks those
      // numbers.
      auto [at, added] = expected.emplace(folded, number);
      ASSERT_EQ(number, at->second) << "mode " << mode << " step " << i << (added ? " (new)" : "");
    }
    std::map<int, int> seen;
    for (const auto& [key, number] : expected) {
      ASSERT_EQ(trie.Lookup(WString::FromWide(key)), number);
      ASSERT_EQ(++seen[number], 1) << "numbers are distinct";
      WideTrieNode* node = trie.Node(number);
      ASSERT_NE(node, nullptr);
      EXPECT_EQ(node->key_length(), static_cast<int>(key.size()));
    }
  }
}

}  // namespace
