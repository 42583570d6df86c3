// Fixtures of the document-layer tests: a real temporary directory, whole
// files as bytes, and nodes that record what goes through them.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "base/names/stream_node.h"
#include "base/names/temp_file.h"
#include "base/text/message.h"
#include "base/text/wstring.h"

namespace doctest {

class TempDir {
 public:
  TempDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "kvdoc_XXXXXX").string();
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    path_ = mkdtemp(buffer.data());
  }
  ~TempDir() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  std::string File(const std::string& name) const { return (path_ / name).string(); }
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

inline std::string ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline void WriteBytes(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary);
  out << bytes;
}

inline WString W(const std::string& latin1) {
  WString text;
  text.AssignBytes(latin1);
  return text;
}

// A writer node that keeps every entry and block.
class RecordingWriter : public WRITER {
 public:
  std::string_view ClassName() const override { return "RECORDING_WRITER"; }
  int WriteEntry(const WString& entry) override {
    entries.push_back(entry.ToLatin1());
    return fail_entries ? -1 : 0;
  }
  int WriteBlock(const char* data, size_t length) override {
    blocks.emplace_back(data, length);
    return 0;
  }
  std::vector<std::string> entries;
  std::vector<std::string> blocks;
  bool fail_entries = false;
};

// A reader node over lines given in the test.
class LinesReader : public READER {
 public:
  explicit LinesReader(std::vector<std::u16string> lines) : lines_(std::move(lines)) {}
  std::string_view ClassName() const override { return "LINES_READER"; }
  int ReadEntry(WString& entry) override {
    if (next_ >= lines_.size()) return -2;
    entry.SetWide(lines_[next_++]);
    return 0;
  }

 private:
  std::vector<std::u16string> lines_;
  size_t next_ = 0;
};

// Collects the reports of a scope (texts only), without printing them.
class Reports : public ReportCatcher {
 public:
  Reports() : scope_(this) {}
  void Catch(std::string_view text, int level) override {
    texts.emplace_back(text);
    levels.push_back(level);
  }
  std::vector<std::string> texts;
  std::vector<int> levels;

 private:
  CatcherScope scope_;
};

// Installs a collector for the test, so that temporary files go at its end.
class CollectorFixture : public ::testing::Test {
 protected:
  FileCollector collector_;
  FileCollectorScope scope_{&collector_};
};

}  // namespace doctest
