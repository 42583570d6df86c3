// Test fixtures of the product database: a real store in a fresh temporary
// directory, written byte for byte (CR LF) with the files' header, and a
// catcher of reports.
//
//   DbTree db;
//   db.Base({"%alpha {root} 1.0 ", "%beta {root} w "});
//   db.Product("alpha", {"+w--1.0", "$a.txt;1-w-1"});
//
// "{root}" in a line stands for the store's directory. The base file is
// made the process's CILBASE; the location cache and the system layer's
// state start fresh for every fixture.
#pragma once
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "base/db/cil_files.h"
#include "base/db/cil_location.h"
#include "base/db/cil_stream.h"
#include "base/sys/sys_env.h"
#include "base/sys/sys_state.h"
#include "base/sys/sys_time.h"
#include "base/text/message.h"

namespace dbtest {

class Reports : public ReportCatcher {
 public:
  Reports() : scope_(this) {}
  void Catch(std::string_view text, int level) override {
    texts.emplace_back(text);
    levels.push_back(level);
  }
  std::string All() const {
    std::string all;
    for (const std::string& text : texts) all += text + "\n";
    return all;
  }
  std::vector<std::string> texts;
  std::vector<int> levels;

 private:
  CatcherScope scope_;
};

// Lock lines and markers carry the minute they were written in, as
// "yyyy-mm-dd hh:mm". A test takes the minute when it starts (Start) and
// reads what the code wrote through AsOfStart, which reads the minute of now
// as the start's: a test that runs across the turn of a minute compares as
// if it had not, without waiting for the next minute, while any other
// minute in the text still fails the comparison. (No test runs a minute.)
class MinuteOfStart {
 public:
  static std::string Now() { return sys_DateText() + " " + sys_TimeText(); }
  const std::string& Start() const { return start_; }
  std::string AsOfStart(std::string text) const {
    const std::string now = Now();
    if (now == start_) return text;
    for (size_t at = text.find(now); at != std::string::npos; at = text.find(now, at + start_.size()))
      text.replace(at, now.size(), start_);
    return text;
  }

 private:
  std::string start_ = Now();
};

inline std::string ReadRaw(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

inline void WriteRaw(const std::string& path, const std::string& content) {
  std::filesystem::create_directories(std::filesystem::path(path).parent_path());
  std::ofstream out(path, std::ios::binary);
  out << content;
}

inline bool RawExists(const std::string& path) {
  struct stat status;
  return ::lstat(path.c_str(), &status) == 0;
}

class DbTree {
 public:
  DbTree() {
    sys_ResetForTests();
    cil_ResetLocationsForTests();
    cil_ResetKeptFiles();
    std::string pattern = "/tmp/kvdb-XXXXXX";
    if (::mkdtemp(pattern.data()) == nullptr) ADD_FAILURE() << "mkdtemp";
    root_ = pattern;
    ::chmod(root_.c_str(), 0755);
    env_Set("CILBASE", BaseFile());
  }
  ~DbTree() {
    // Read-only directories of the store would keep their files.
    std::error_code ignored;
    for (auto it = std::filesystem::recursive_directory_iterator(root_, ignored);
         it != std::filesystem::recursive_directory_iterator(); it.increment(ignored)) {
      ::chmod(it->path().c_str(), 0755);
    }
    std::filesystem::remove_all(root_, ignored);
    cil_ResetLocationsForTests();
    cil_ResetKeptFiles();
    sys_ResetForTests();
  }
  DbTree(const DbTree&) = delete;
  DbTree& operator=(const DbTree&) = delete;

  const std::string& Root() const { return root_; }
  std::string Path(const std::string& name) const { return root_ + "/" + name; }
  std::string BaseFile() const { return Path("cilbase.cil"); }

  // A database file: the header, then the lines, each ending in CR LF.
  void File(const std::string& path, const std::vector<std::string>& lines) const {
    std::string content = cil_FormatHeader() + "\r\n";
    for (const std::string& line : lines) content += Expand(line) + "\r\n";
    WriteRaw(path, content);
  }
  void Base(const std::vector<std::string>& lines) const { File(BaseFile(), lines); }
  // A product's cil file under the store (or under the given location).
  void Product(const std::string& name, const std::vector<std::string>& lines, const std::string& location = "") const {
    File((location.empty() ? root_ : location) + "/r" + name + "/cil.cil", lines);
  }
  // A work version's own cil file.
  void Work(const std::string& name, const std::string& work, const std::vector<std::string>& lines) const {
    File(root_ + "/" + work + name + "/cil.cil", lines);
  }

  std::string Expand(std::string line) const {
    for (std::size_t at; (at = line.find("{root}")) != std::string::npos;) line.replace(at, 6, root_);
    return line;
  }

 private:
  std::string root_;
};

}  // namespace dbtest
