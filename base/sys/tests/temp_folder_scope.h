// The temporary folder (TMPDIR) or home folder (HOME) of this process and
// the programs it starts, set for the time of a scope: what a test's
// commands leave there (their copies, the record of handed-out copies)
// stays in the test's own tree.
#pragma once

#include <cstdlib>
#include <optional>
#include <string>

class EnvironmentScope {
 public:
  EnvironmentScope(const char* name, const std::string& value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old;
    ::setenv(name, value.c_str(), 1);
  }
  ~EnvironmentScope() {
    if (old_) ::setenv(name_, old_->c_str(), 1);
    else ::unsetenv(name_);
  }
  EnvironmentScope(const EnvironmentScope&) = delete;
  EnvironmentScope& operator=(const EnvironmentScope&) = delete;

 private:
  const char* name_;
  std::optional<std::string> old_;
};

class TempFolderScope : public EnvironmentScope {
 public:
  explicit TempFolderScope(const std::string& folder) : EnvironmentScope("TMPDIR", folder) {}
};

// A process reads HOME once (rafcc_HomeDir): the scope is for the programs
// a test starts, and for this process before its first look.
class HomeFolderScope : public EnvironmentScope {
 public:
  explicit HomeFolderScope(const std::string& folder) : EnvironmentScope("HOME", folder) {}
};
