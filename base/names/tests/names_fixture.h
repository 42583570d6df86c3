// Fixtures of the settings and path tests: a real temporary directory tree
// that stands in for the home, project, company and root directories, with
// the environment variables pointing at it for the time of one test.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "base/names/convert_table.h"
#include "base/names/magic_table.h"
#include "base/sys/sys_state.h"
#include "base/text/message.h"

namespace namestest {

// Collects the reports made while the object lives, so a test declares it before the calls whose
// reports it wants to see. Each text is kept with its level in front, as in "8 Undeclared
// identifier: NOPE".
class Reports : public ReportCatcher {
 public:
  Reports() : scope_(this) {}
  void Catch(std::string_view text, int level) override {
    texts.emplace_back(std::to_string(level) + " " + std::string(text));
  }
  bool Has(std::string_view part) const {
    for (const std::string& text : texts)
      if (text.find(part) != std::string::npos) return true;
    return false;
  }
  std::vector<std::string> texts;

 private:
  // Declared after texts, so it is built later and destroyed earlier: the vector exists for the
  // whole time that reports can arrive.
  CatcherScope scope_;
};

// Only the variables listed here are cleared and restored. A test that sets another one would
// leave it behind for the tests after it.
inline const char* const kVariables[] = {"HOME", "ORVA_HOME", "ORVA_PROJ", "ORVA_COMPANY", "KIVRASTO_ROOT",
                                         "ORVA_ROOT", "DATA", "DIRVAR", "PREFIXVAR", "DRIVEVAR"};

class NamesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* name : kVariables) {
      const char* value = ::getenv(name);
      // The value is copied before the variable is removed, as the pointer from getenv need not
      // stay valid. An empty optional marks a variable that was not set, which differs from one
      // set to an empty text.
      saved_.emplace_back(name, value ? std::optional<std::string>(value) : std::nullopt);
      ::unsetenv(name);
    }
    std::string pattern = "/tmp/kvnames-XXXXXX";
    // mkdtemp writes the final name over the X's, so it needs a writable string.
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    root_ = pattern;
    for (const char* dir : {"home", "proj", "company", "root", "root/dosp", "root/svx", "work"})
      std::filesystem::create_directories(root_ + "/" + dir);
    Set("HOME", Dir("home"));
    Reset();
  }
  void TearDown() override {
    std::error_code ignored;
    // A test may have made a folder of the tree its current directory; leaving it first keeps the
    // process out of a removed directory.
    std::filesystem::current_path("/", ignored);
    std::filesystem::remove_all(root_, ignored);
    for (auto& [name, value] : saved_) {
      if (value)
        ::setenv(name.c_str(), value->c_str(), 1);
      else
        ::unsetenv(name.c_str());
    }
    Reset();
  }

  // Forgets what the layers below remembered of the environment.
  static void Reset() {
    sys_ResetForTests();
    convert_ResetForTests();
  }
  static void Set(const char* name, const std::string& value) {
    ::setenv(name, value.c_str(), 1);
    // Follows every change, or the layers below would go on with the value they remembered.
    Reset();
  }
  std::string Dir(const std::string& name) const { return root_ + "/" + name; }
  void Write(const std::string& name, const std::string& content) const {
    // Missing parent folders are made here, so a test can write "root/binder/magic" without any
    // preparation.
    std::filesystem::create_directories(std::filesystem::path(Dir(name)).parent_path());
    std::ofstream out(Dir(name), std::ios::binary);
    out << content;
  }
  std::string Read(const std::string& name) const {
    std::ifstream in(Dir(name), std::ios::binary);
    // A file that cannot be opened reads as an empty string, so a missing file and an empty one
    // look the same.
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  bool Exists(const std::string& name) const { return std::filesystem::exists(Dir(name)); }

  std::string root_;

 private:
  std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

// The same with the process-wide file-type tables emptied around each test.
class FileTablesTest : public NamesTest {
 protected:
  void SetUp() override {
    NamesTest::SetUp();
    ftype_ResetForTests();
  }
  void TearDown() override {
    ftype_ResetForTests();
    NamesTest::TearDown();
  }
};

}  // namespace namestest
