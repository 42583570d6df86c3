// A reader node over the bytes of a fuzz input: LF-separated lines, and the
// raw bytes after the current line for block reads, as a file gives them.
#pragma once

#include <cstring>
#include <string>
#include <string_view>

#include "base/names/stream_node.h"
#include "base/text/wstring.h"

class MemoryReader : public READER {
 public:
  explicit MemoryReader(std::string_view data) : data_(data) {}
  std::string_view ClassName() const override { return "MEMORY_READER"; }
  int ReadLine8(std::string& line) override {
    line.clear();
    if (pos_ >= data_.size()) return -2;
    size_t end = data_.find('\n', pos_);
    if (end == std::string_view::npos) end = data_.size();
    line.assign(data_.substr(pos_, end - pos_));
    if (!line.empty() && line.back() == '\r') line.pop_back();
    pos_ = end + 1;
    return 0;
  }
  int ReadEntry(WString& entry) override {
    std::string line;
    int result = ReadLine8(line);
    if (result == 0) entry.AssignBytes(line);
    return result;
  }
  int ReadBlock(char* buffer, size_t size, size_t& count) override {
    count = 0;
    if (pos_ >= data_.size()) return -2;
    count = std::min(size, data_.size() - pos_);
    std::memcpy(buffer, data_.data() + pos_, count);
    pos_ += count;
    return 0;
  }

 private:
  std::string_view data_;
  size_t pos_ = 0;
};
