/*
 * Keeps one process-wide launcher pointer and forwards each hook call to it, or drops the call
 * while the pointer is null. Whoever installs a launcher must keep it alive until it is replaced.
 */
#include "script/host/program_launcher.h"

namespace {

ProgramLauncher*& Installed() {
  static ProgramLauncher* launcher = nullptr;
  return launcher;
}

}  // namespace

ProgramLauncher* SetProgramLauncher(ProgramLauncher* launcher) {
  ProgramLauncher* previous = Installed();
  Installed() = launcher;
  return previous;
}

ProgramLauncher* GetProgramLauncher() { return Installed(); }

void hook_ForkApp(std::string_view command) {
  if (ProgramLauncher* launcher = Installed()) launcher->ForkApp(command);
}

void hook_SmartOpen(std::string_view path) {
  if (ProgramLauncher* launcher = Installed()) launcher->SmartOpen(path);
}

void hook_ForkArgs(const std::vector<std::string>& argv) {
  // Without a first element there is no program to start.
  if (argv.empty()) return;
  if (ProgramLauncher* launcher = Installed()) launcher->ForkArgs(argv);
}
