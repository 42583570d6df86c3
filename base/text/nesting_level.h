// A depth guard for recursive-descent parsers: it counts one level of nesting
// on the caller's counter for as long as it lives, so every return path of the
// rule gives the level back.
#pragma once

class NestingLevel {
 public:
  explicit NestingLevel(int& depth) : depth_(depth) { ++depth_; }
  ~NestingLevel() { --depth_; }
  NestingLevel(const NestingLevel&) = delete;
  NestingLevel& operator=(const NestingLevel&) = delete;

 private:
  int& depth_;
};
