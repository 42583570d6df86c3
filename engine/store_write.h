// Replacing a file of the store in one step.
//
// The new content is written completely to a sibling ".tmp" file (created
// exclusively in the target's directory), flushed to the disk, and only
// then renamed over the target, so that a reader, a crash or a kill at any
// moment finds either the old or the new content, never a mixture. Every
// line is checked against the 300 characters that the store's readers take
// before anything is written; an over-long line refuses the whole write.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "engine/store_read.h"

// Lines ending in CR LF as the store's files are written.
class StoreText {
 public:
  // Appends one line; false (reported at level 8) when it is too long.
  bool Line(std::string_view text);
  void Reserve(size_t bytes) { bytes_.reserve(bytes); }
  const std::string& Bytes() const { return bytes_; }
  bool Failed() const { return failed_; }

 private:
  std::string bytes_;
  bool failed_ = false;
};

// Writes the text through the temporary file and renames it over the
// target. The target's mode is carried over by the rename; with
// `read_only` the result loses its write bits. 0, or -1 after a report at
// level 8 (the target is then as it was, and no temporary file is left).
// With `written`, the new file is stamped as it stands after the change.
int store_ReplaceFile(const std::string& target, const StoreText& text, bool read_only,
                      StoreFileStamp* written = nullptr);
