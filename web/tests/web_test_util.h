// Fixtures of the web client's tests: a private temporary directory that the
// system's temporary files go to, whole files as bytes, and text helpers.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "base/sys/encodings.h"
#include "base/text/wstring.h"

namespace webtest {

// A fresh directory, also made the temporary directory (ORVATMP) while it
// lives, so that a test sees every temporary file it leaves.
class TempDir {
 public:
  TempDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "kvweb_XXXXXX").string();
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    path_ = mkdtemp(buffer.data());
    const char* old = std::getenv("ORVATMP");
    if (old != nullptr) old_tmp_ = old;
    had_tmp_ = old != nullptr;
    setenv("ORVATMP", path_.c_str(), 1);
  }
  ~TempDir() {
    if (had_tmp_) {
      setenv("ORVATMP", old_tmp_.c_str(), 1);
    } else {
      unsetenv("ORVATMP");
    }
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  std::string File(const std::string& name) const { return (path_ / name).string(); }
  std::vector<std::string> Entries() const {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(path_)) names.push_back(entry.path().string());
    return names;
  }

 private:
  std::filesystem::path path_;
  std::string old_tmp_;
  bool had_tmp_ = false;
};

inline std::string ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline void WriteBytes(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary);
  out << bytes;
}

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
