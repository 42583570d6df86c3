// ProgramLauncher: how a script program hands a command or a document to the
// desktop. The graphical client installs one; the console program installs
// none, so the built-ins ForkApp and SmartOpen do nothing there.
#pragma once

#include <string>
#include <string_view>
#include <vector>

class ProgramLauncher {
 public:
  virtual ~ProgramLauncher() = default;
  // Starts the program the command names. An implementation splits the
  // command into an argument vector and starts it without a shell.
  virtual void ForkApp(std::string_view command) = 0;
  // Starts the program of argv[0] with exactly these arguments, none of
  // them split again.
  virtual void ForkArgs(const std::vector<std::string>& argv) = 0;
  // Opens the document with the program the desktop associates with it.
  virtual void SmartOpen(std::string_view path) = 0;
};

// Installs the process-wide launcher (not owned; null removes it); answers
// the previous one.
ProgramLauncher* SetProgramLauncher(ProgramLauncher* launcher);
ProgramLauncher* GetProgramLauncher();

// Forward to the installed launcher; nothing when none is installed.
void hook_ForkApp(std::string_view command);
void hook_SmartOpen(std::string_view path);
void hook_ForkArgs(const std::vector<std::string>& argv);
