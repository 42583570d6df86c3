// A temporary home with an "assoc.cfg", a bin directory on PATH for the
// programs a test starts, and the file-type tables emptied, around a fresh
// headless toolkit.
#pragma once

#include <sys/stat.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "base/names/file_type_table.h"
#include "base/names/magic_table.h"
#include "base/sys/sys_env.h"
#include "base/sys/tests/program_runner.h"
#include "toolkit/startup/tests/tk_fixture.h"

namespace tktest {

class LaunchTest : public ToolkitTest {
 protected:
  void SetUp() override {
    ToolkitTest::SetUp();
    saved_home_ = Saved("HOME");
    saved_path_ = Saved("PATH");
    ::setenv("HOME", tree_.Dir("home").c_str(), 1);
    env_Set("PATH", tree_.Dir("bin") + ":" + saved_path_);
    // The desktop's associations are the test's own: none of the machine's.
    for (const auto& [name, dir] : kDesktopDirs) {
      saved_xdg_.emplace_back(name, Saved(name));
      env_Set(name, tree_.Dir(dir));
    }
    saved_xdg_.emplace_back("XDG_CURRENT_DESKTOP", Saved("XDG_CURRENT_DESKTOP"));
    env_Remove("XDG_CURRENT_DESKTOP");
    ftype_ResetForTests();
  }
  void TearDown() override {
    ftype_ResetForTests();
    ::setenv("HOME", saved_home_.c_str(), 1);
    env_Set("PATH", saved_path_);
    for (const auto& [name, value] : saved_xdg_) {
      if (value.empty()) env_Remove(name);
      else env_Set(name, value);
    }
    ToolkitTest::TearDown();
  }

  static constexpr std::pair<const char*, const char*> kDesktopDirs[] = {
      {"XDG_DATA_HOME", "home/.local/share"},
      {"XDG_DATA_DIRS", "usr/share"},
      {"XDG_CONFIG_HOME", "home/.config"},
      {"XDG_CONFIG_DIRS", "etc/xdg"},
  };

  static std::string Saved(const char* name) {
    const char* value = std::getenv(name);
    return value ? value : "";
  }

  void WriteAssoc(const std::string& lines) { tree_.Write("home/assoc.cfg", lines); }

  // A program in bin that writes its arguments, one a line, to <name>.args.
  std::string ArgumentDumper(const std::string& name) {
    std::string path = tree_.Write("bin/" + name,
                                   "#!/bin/sh\nprintf '%s\\n' \"$@\" > \"$0.tmp\"\nmv \"$0.tmp\" \"$0.args\"\n");
    ::chmod(path.c_str(), 0755);
    return path;
  }

  // The arguments the dumper got, waiting for it up to five seconds.
  std::vector<std::string> DumpedArguments(const std::string& name) {
    std::string file = tree_.Path("bin/" + name + ".args");
    for (int i = 0; i < 500 && !std::filesystem::exists(file); ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    std::vector<std::string> lines;
    std::ifstream in(file);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
  }

  // File-type lines as the table's only file.
  void UseFileTypes(const std::string& lines) {
    ftype_GlobalFileTypes().loaded = true;
    ftype_ReadFileTypeFile(ftype_GlobalFileTypes(), tree_.Write("types/filetype", lines));
  }

  consoletest::TempTree tree_;
  std::string saved_home_;
  std::string saved_path_;
  std::vector<std::pair<std::string, std::string>> saved_xdg_;
};

}  // namespace tktest
