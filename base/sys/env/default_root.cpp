/*
 * Cuts the program's path down to its installation directory and stores that in the environment.
 */
#include "base/sys/env/default_root.h"

#include <string>

#include "base/sys/sys_env.h"
#include "base/sys/sys_path.h"
#include "base/sys/files/temp_names.h"

void env_SetDefaultRoot(std::string_view name, bool overwrite) {
  std::string value;
  if (!overwrite && env_Get(name, value)) return;
  std::string program = rafcc_ProgramFile("");
  size_t cut = program.find_last_of("/\\");
  // A program directly under / changes nothing.
  if (cut == std::string::npos || cut == 0) return;
  std::string directory = program.substr(0, cut);
  size_t last = directory.find_last_of("/\\");
  if (last == std::string::npos) return;
  if (sys_EqualNoCase(std::string_view(directory).substr(last + 1), "bin")) {
    // The root's own slash must stay: /bin/x gives /, /opt/k/bin/x gives /opt/k.
    directory.resize(last == 0 ? 1 : last);
  }
  env_Set(name, directory);
}
