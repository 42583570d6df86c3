// The environment: the process environment and the program's own memory of
// it (the environment table).
//
// Every variable the program sets with env_Set or reads with env_Get is
// recorded in the process-wide table (names compare ignoring case); env_Get
// looks there first, so a value set by the program wins over the process
// environment. Texts are in the system's 8-bit form; they are recoded for
// the process environment when the locale is UTF-8.
#pragma once

#include <string>
#include <string_view>

#include "base/text/wstring.h"

// Reads the process environment only (no table); 1 when set, else 0 with "".
int sys_GetEnvironment(std::string_view name, std::string& value);

// Records the pair and puts it into the process environment. 0, or -1 for a
// name that the environment cannot hold (empty or with "=").
int env_Set(std::string_view name, std::string_view value);
// 1 with the value when the table or the process environment holds the name
// (a value from the environment is then recorded), else 0 with "".
int env_Get(std::string_view name, std::string& value);

// Removes the name from the table and the process environment, so that
// programs started later do not see it. 0, or -1 for a name the environment
// cannot hold.
int env_Remove(std::string_view name);

// The same for 16-bit texts: name and value go to the environment in the
// escaped 8-bit form; values read are widened from the Latin-1 form.
int env_Set(const WString& name, const WString& value);
int env_Get(const WString& name, WString& value);
