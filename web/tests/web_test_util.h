// Fixtures of the web client's tests: a private temporary directory that the
// system's temporary files go to, whole files as bytes, and text helpers.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "base/doc/tests/doc_test_util.h"
#include "base/sys/encodings.h"
#include "base/text/wstring.h"

namespace webtest {

using doctest::ReadBytes;
using doctest::WriteBytes;

// A fresh directory, also made the temporary directory (ORVATMP) while it
// lives, so that a test sees every temporary file it leaves.
class TempDir : public doctest::TempDir {
 public:
  TempDir() {
    const char* old = std::getenv("ORVATMP");
    had_tmp_ = old != nullptr;
    if (had_tmp_) old_tmp_ = old;
    setenv("ORVATMP", path().c_str(), 1);
  }
  ~TempDir() {
    if (had_tmp_) {
      setenv("ORVATMP", old_tmp_.c_str(), 1);
    } else {
      unsetenv("ORVATMP");
    }
  }
  std::vector<std::string> Entries() const {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(path())) names.push_back(entry.path().string());
    return names;
  }

 private:
  std::string old_tmp_;
  bool had_tmp_ = false;
};

inline std::string Fixture(const std::string& name) {
  return ReadBytes(std::string(KV_SOURCE_DIR) + "/web/tests/fixtures/" + name);
}

inline std::string U8(const WString& text) { return wstr_ToUtf8(text); }
inline std::string U8(std::u16string_view text) { return wstr_ToUtf8(WString::FromWide(text)); }

inline WString W(const std::string& utf8) {
  WString text;
  wstr_AssignUtf8(text, utf8);
  return text;
}

}  // namespace webtest
