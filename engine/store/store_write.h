// Replacing a file of the store in one step.
//
// The new content is written completely to a sibling ".tmp" file (created
// exclusively in the target's directory), flushed to the disk, and only
// then renamed over the target, so that a reader, a crash or a kill at any
// moment finds either the old or the new content, never a mixture. Every
// line is checked against the 300 characters that the store's readers take
// before anything is written; an over-long line refuses the whole write.
#pragma once

#include <deque>
#include <string>
#include <string_view>
#include <vector>

#include "base/sys/sys_fd.h"
#include "engine/store/store_read.h"

// Lines ending in CR LF as the store's files are written, gathered as runs
// of bytes and handed to the kernel in one go: a line that is kept where a
// file was read (followed there by its CR LF) is not copied, and lines that
// still stand together in that buffer go out as one run.
class StoreText {
 public:
  // Appends a copy of one line; false (reported at level 8) when it is too
  // long.
  bool Line(std::string_view text);
  // Appends a line whose bytes are followed in memory by "\r\n" and stay
  // where they are until the text is written (EntryLines); as Line.
  bool KeptLine(std::string_view text);
  // Appends `size` bytes of whole lines, each ending in "\r\n", that stay
  // where they are until the text is written; their length was checked when
  // they were taken in.
  void KeptRun(const char* data, size_t size) {
    // Called for every run of a version's lines on every save; a run
    // joins the one before when they stand back to back.
    if (!runs_.empty() && static_cast<const char*>(runs_.back().data) + runs_.back().size == data) {
      runs_.back().size += size;
    } else {
      runs_.push_back(SysBytes{data, size});
    }
    size_ += size;
  }
  // KeptRun for each of a list's runs (each with `data` and `bytes`). A
  // list keeps its runs joined where they lie back to back, so only the
  // first is looked at for joining the run before; the bytes written are
  // the same either way.
  template <class Runs>
  void KeptRuns(const Runs& runs) {
    auto run = runs.begin();
    if (run == runs.end()) return;
    KeptRun(run->data, run->bytes);
    const size_t at = runs_.size();
    runs_.resize(at + static_cast<size_t>(runs.end() - run) - 1);
    SysBytes* out = runs_.data() + at;
    for (++run; run != runs.end(); ++run) {
      *out++ = SysBytes{run->data, run->bytes};
      size_ += run->bytes;
    }
  }
  bool Failed() const { return failed_; }
  size_t Size() const { return size_; }
  // The whole text in one string (a copy).
  std::string Bytes() const;
  // Writes the whole text to the descriptor; 0, or -1 with errno.
  int WriteTo(int fd) const;

 private:
  bool Fits(std::string_view text);

  // Handed to the kernel as they are: one gathered write's pieces.
  std::vector<SysBytes> runs_;
  // Copied lines, each with its line end; a deque keeps them where they are.
  std::deque<std::string> copies_;
  size_t size_ = 0;
  bool failed_ = false;
};

// Writes the text through the temporary file and renames it over the
// target. The target's mode is carried over by the rename; with
// `read_only` the result loses its write bits. 0, or -1 after a report at
// level 8 (the target is then as it was, and no temporary file is left).
// With `written`, the new file is stamped as it stands after the change.
int store_ReplaceFile(const std::string& target, const StoreText& text, bool read_only,
                      StoreFileStamp* written = nullptr);

// Makes the target a new file holding the text, only where no file is, and
// whole (rafcc_CreateWhole): of two writers of one new file one gets it.
// It gets the mode of a new file, less its write bits with `read_only`;
// `kept` holds it open, so that the caller can ask whether the name still
// shows this very file. 0; -2 when the name
// exists and -3 when the file system refuses links (neither reported,
// nothing made); -1 after a report at level 8. With `written`, the new file
// is stamped.
int store_CreateFile(const std::string& target, const StoreText& text, bool read_only, UniqueFd& kept,
                     StoreFileStamp* written = nullptr);
