#include "engine/cil/cil_entry_lines.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace {

// What a writer sends for the lines: every line with its CR LF, in order.
std::string Joined(const EntryLines& lines) {
  std::string out;
  for (std::string_view line : lines) out.append(line).append("\r\n");
  return out;
}

// The same through the runs the list keeps; also checks that the runs
// account for every line.
std::string FromRuns(const EntryLines& lines) {
  std::string out;
  size_t count = 0;
  for (const EntryLines::Run& run : lines.Runs()) {
    EXPECT_GT(run.lines, 0u);
    out.append(run.data, run.bytes);
    count += run.lines;
  }
  EXPECT_EQ(count, lines.size());
  return out;
}

// A read buffer of 40 CR LF lines with some gaps between them (an empty
// line, an LF-only line), as a file read gives them; the views go in as
// kept lines or copies, and random insertions and removals follow, from
// both ends and the middle, in the list and in a copy of it. The runs must
// give exactly the lines at every step.
TEST(EntryLinesRuns, RunsGiveTheLinesThroughAnyChanges) {
  std::string text;
  std::vector<std::pair<size_t, size_t>> spans;  // offset, length of lines ending in CR LF
  for (int i = 0; i < 40; ++i) {
    const std::string line = "$n" + std::to_string(100 + i) + ".txt;1--";
    spans.emplace_back(text.size(), line.size());
    text += line + "\r\n";
    if (i % 9 == 4) text += "\r\n";
    if (i % 13 == 7) text += "%lf-only\n";
  }
  std::shared_ptr<char[]> bytes(new char[text.size()]);
  std::memcpy(bytes.get(), text.data(), text.size());
  const std::shared_ptr<const char[]> held = bytes;

  std::mt19937 random(60);
  for (int round = 0; round < 20; ++round) {
    EntryLines lines;
    lines.Hold(held);
    for (const auto& [offset, length] : spans) {
      lines.Place(lines.size(), std::string_view(held.get() + offset, length), random() % 5 != 0);
    }
    ASSERT_EQ(FromRuns(lines), Joined(lines));
    EntryLines copy;
    for (int step = 0; step < 300; ++step) {
      EntryLines& target = (step % 3 == 2 && copy.size() > 0) ? copy : lines;
      const size_t size = target.size();
      const unsigned what = random() % 6;
      if (what < 2 && size > 0) {
        target.Erase(random() % size);
      } else if (what == 2 && size > 0) {
        // A kept line placed again elsewhere (a view of bytes the list holds).
        const auto& [offset, length] = spans[random() % spans.size()];
        target.Place(random() % (size + 1), std::string_view(held.get() + offset, length), true);
      } else {
        const size_t at = what == 3 ? size : what == 4 ? 0 : random() % (size + 1);
        target.Place(at, "$added" + std::to_string(step) + ".txt;1--");
      }
      ASSERT_EQ(FromRuns(target), Joined(target)) << "round " << round << " step " << step;
      if (step == 100) copy = lines;
    }
    EXPECT_EQ(FromRuns(copy), Joined(copy));
    lines.Clear();
    EXPECT_TRUE(lines.Runs().empty());
  }
}

// A line replaced keeps its position, whether it was kept or a copy, first,
// last or inside a run; and a walk that replaces every line in turn (a
// release giving each document its file number) leaves a few runs, not one
// per line.
TEST(EntryLinesRuns, ReplacedLinesKeepTheirPlace) {
  std::string text;
  for (int i = 0; i < 60; ++i) text += "$r" + std::to_string(100 + i) + ".txt;1--\r\n";
  std::shared_ptr<char[]> bytes(new char[text.size()]);
  std::memcpy(bytes.get(), text.data(), text.size());
  const std::shared_ptr<const char[]> held = bytes;
  std::mt19937 random(72);
  for (int round = 0; round < 20; ++round) {
    EntryLines lines;
    lines.Hold(held);
    std::vector<std::string> expected;
    for (size_t at = 0; at < text.size();) {
      const size_t end = text.find("\r\n", at);
      const std::string_view line(held.get() + at, end - at);
      lines.Place(lines.size(), line, random() % 4 != 0);
      expected.emplace_back(line);
      at = end + 2;
    }
    for (int step = 0; step < 200; ++step) {
      const size_t size = lines.size();
      const unsigned what = random() % 4;
      if (what == 0) {
        const size_t at = random() % (size + 1);
        const std::string line = "$p" + std::to_string(step) + ".txt;1--";
        lines.Place(at, line);
        expected.insert(expected.begin() + static_cast<std::ptrdiff_t>(at), line);
      } else if (what == 1 && size > 1) {
        const size_t at = random() % size;
        lines.Erase(at);
        expected.erase(expected.begin() + static_cast<std::ptrdiff_t>(at));
      } else {
        const size_t at = what == 2 ? random() % size : (step % 2 ? 0 : size - 1);
        const std::string line = expected[at] + "x";
        lines.Replace(at, line);
        expected[at] = line;
      }
      ASSERT_EQ(FromRuns(lines), Joined(lines)) << "round " << round << " step " << step;
      ASSERT_EQ(std::vector<std::string>(lines.begin(), lines.end()), expected) << "round " << round << " step " << step;
    }
    for (size_t at = 0; at < lines.size(); ++at) {
      expected[at] += "#";
      lines.Replace(at, expected[at]);
    }
    ASSERT_EQ(FromRuns(lines), Joined(lines));
    ASSERT_EQ(std::vector<std::string>(lines.begin(), lines.end()), expected);
    // The copies fill blocks of a few kilobytes: a run per block at most.
    EXPECT_LE(lines.Runs().size(), 4u) << "round " << round;
  }
}

TEST(EntryLinesRuns, OverLongLinesAreCounted) {
  EntryLines lines;
  lines.Place(0, "$a.txt;1--");
  EXPECT_EQ(lines.OverLong(), 0u);
  lines.Place(1, "$" + std::string(300, 'b'));
  lines.Place(0, "$" + std::string(301, 'c'));
  EXPECT_EQ(lines.OverLong(), 2u);
  EntryLines copy = lines;
  copy.Erase(0);
  EXPECT_EQ(copy.OverLong(), 1u);
  EXPECT_EQ(lines.OverLong(), 2u);
  lines.Replace(2, "$b.txt;1--");
  EXPECT_EQ(lines.OverLong(), 1u);
  lines.Replace(0, "$" + std::string(302, 'd'));
  EXPECT_EQ(lines.OverLong(), 1u);
  lines.Replace(2, "$" + std::string(303, 'e'));
  EXPECT_EQ(lines.OverLong(), 2u);
  lines.Clear();
  EXPECT_EQ(lines.OverLong(), 0u);
}

}  // namespace
