/*
 * Looks up the web client's directories in the environment, keeping no copy here.
 */
#include "web/web_dirs.h"

#include "base/sys/sys_env.h"
#include "base/sys/files/temp_names.h"

int web_GetHomeDir(std::string& directory) { return env_Get("ORVA_HOME", directory); }

// Joined without a separator, so rafcc_HomeDir() must end in '/'.
std::string web_DefaultHomeDir() { return rafcc_HomeDir() + "orva/home/"; }

void web_SetDefaultHome() {
  std::string value;
  // Only presence matters; the value read is dropped.
  if (env_Get("ORVA_HOME", value)) return;
  env_Set("ORVA_HOME", web_DefaultHomeDir());
}

int web_GetCacheDir(std::string& directory) { return env_Get("ORVA_CACHE", directory); }
