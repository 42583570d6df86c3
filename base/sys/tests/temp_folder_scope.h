// The temporary folder (TMPDIR) of this process and the programs it starts,
// set for the time of a scope: what a test's commands leave there (their
// copies, the list of handed-out copies) stays in the test's own tree.
#pragma once

#include <cstdlib>
#include <optional>
#include <string>

class TempFolderScope {
 public:
  explicit TempFolderScope(const std::string& folder) {
    if (const char* old = std::getenv("TMPDIR")) old_ = old;
    ::setenv("TMPDIR", folder.c_str(), 1);
  }
  ~TempFolderScope() {
    if (old_) ::setenv("TMPDIR", old_->c_str(), 1);
    else ::unsetenv("TMPDIR");
  }
  TempFolderScope(const TempFolderScope&) = delete;
  TempFolderScope& operator=(const TempFolderScope&) = delete;

 private:
  std::optional<std::string> old_;
};
