/*
 * Moves a cursor over a queue of lines that are read from the source on demand. Peek, Next and
 * Mark fetch the first line when needed, Fetch steps from line to line, and Trim drops those
 * before both the current line and the oldest mark. Line numbers keep counting, so line_ - first_
 * is the index into the queue.
 */
#include "base/names/char_stream.h"

#include <algorithm>

namespace {
const std::string kNoLine;
}

int CharStream::Map(unsigned char c) const {
  // A zero byte reads as a blank because 0 is the answer for the end of the input.
  if (c == 0 || (blank_controls_ && c < 33)) return ' ';
  return c;
}

bool CharStream::Start() {
  if (!started_) {
    started_ = true;
    Fetch();
  }
  return HasLine();
}

bool CharStream::Fetch() {
  // After a Reset the kept lines are walked again before the source is asked, even if it has
  // already ended.
  if (line_ + 1 < first_ + static_cast<long>(lines_.size())) {
    ++line_;
    column_ = 0;
    return true;
  }
  if (ended_) return false;
  std::string text;
  int result = source_->ReadLine(text);
  if (result != 0) {
    ended_ = true;
    if (result != -2) error_ = result;
    return false;
  }
  lines_.push_back(std::move(text));
  ++line_;
  column_ = 0;
  Trim();
  return true;
}

void CharStream::Trim() {
  long keep_from = line_;
  for (const Position& mark : marks_) keep_from = std::min(keep_from, mark.line);
  while (!lines_.empty() && first_ < keep_from) {
    lines_.pop_front();
    ++first_;
  }
}

const std::string& CharStream::Line() const {
  return HasLine() ? lines_[static_cast<size_t>(line_ - first_)] : kNoLine;
}

int CharStream::AtLineEnd() {
  if (!Start()) return 0;
  return column_ >= Line().size();
}

int CharStream::Peek() {
  if (at_end_ || !Start()) return 0;
  const std::string& line = Line();
  return column_ < line.size() ? Map(static_cast<unsigned char>(line[column_])) : ' ';
}

int CharStream::Next() {
  if (at_end_ || !Start()) return 0;
  const std::string& line = Line();
  if (column_ < line.size()) return Map(static_cast<unsigned char>(line[column_++]));
  if (Fetch()) return ' ';
  at_end_ = true;
  return 0;
}

void CharStream::Mark() {
  Start();
  marks_.push_back({line_, column_});
}

int CharStream::Reset() {
  if (marks_.empty()) return -1;
  Position mark = marks_.back();
  marks_.pop_back();
  line_ = mark.line;
  column_ = mark.column;
  // The restored position may have characters ahead of it again.
  at_end_ = false;
  if (marks_.empty()) Trim();
  return 0;
}

int CharStream::Commit() {
  if (marks_.empty()) return -1;
  marks_.pop_back();
  if (marks_.empty()) Trim();
  return 0;
}

int CharStream::NextLine(std::string& line) {
  line.clear();
  started_ = true;
  if (!Fetch()) {
    at_end_ = true;
    return error_ != 0 ? error_ : -2;
  }
  line = Line();
  column_ = line.size();
  return 0;
}
