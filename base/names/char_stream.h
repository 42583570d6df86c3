// A character cursor over the lines of a line source, with backtracking.
//
// The stream reads lines from its source (an `InStream` whose ReadLine
// answers 0, -2 at the end, -1 on error; not owned) and hands out their
// characters one by one. The end of a line reads as a blank, so a reader
// that does not care about lines sees one long text; one that does asks
// AtLineEnd before it moves on.
//
// Marks: Mark remembers the position and makes the stream keep every line
// read from then on; Reset goes back to the most recent mark and removes it;
// Commit removes the most recent mark and stays where it is. While no mark
// is left, only the current line (and lines read ahead before a Reset) are
// kept, so a long input costs the memory of one line.
#pragma once

#include <cstddef>
#include <deque>
#include <string>
#include <vector>

#include "base/names/stream_node.h"

class CharStream {
 public:
  // With blank_controls every character below 33 reads as a blank.
  explicit CharStream(InStream* source, bool blank_controls = true)
      : source_(source), blank_controls_(blank_controls) {}

  // The character at the cursor: a blank at the end of a line, 0 once the
  // cursor went past the end of the last line.
  int Peek();
  // The character at the cursor, moving past it. At the end of a line the
  // next line is fetched and a blank answered; 0 at the end of the input
  // (or when the source failed: see error).
  int Next();
  // 1 when the cursor stands past the last character of its line.
  int AtLineEnd();
  // The current line (empty before the first).
  const std::string& Line() const;

  void Mark();
  // 0, or -1 when there is no mark.
  int Reset();
  int Commit();

  // Drops the rest of the current line and delivers the next one whole; the
  // cursor then stands at its end. 0, -2 at the end, or the source's error.
  int NextLine(std::string& line);

  // 0, or the source's failure.
  int error() const { return error_; }
  // Lines held for the current position and the marks.
  size_t kept_lines() const { return lines_.size(); }

 private:
  struct Position {
    long line;
    size_t column;
  };
  bool Start();
  // Moves to the start of the next line; false at the end or on an error.
  bool Fetch();
  void Trim();
  bool HasLine() const { return line_ >= first_ && line_ < first_ + static_cast<long>(lines_.size()); }
  int Map(unsigned char c) const;

  InStream* source_;
  bool blank_controls_;
  bool started_ = false;
  bool ended_ = false;   // the source has no line left
  bool at_end_ = false;  // the cursor went past the last line's end
  int error_ = 0;
  std::deque<std::string> lines_;
  long first_ = 0;  // line number of lines_.front()
  long line_ = -1;  // line number of the current line
  size_t column_ = 0;
  std::vector<Position> marks_;
};
