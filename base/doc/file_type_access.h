// The program's access to the process-wide file-type detector.
#pragma once

#include <string>
#include <string_view>

// Loads the detector's tables under the root variable on the first call;
// later calls do nothing. The console program passes "KIVRASTO_ROOT".
void ftype_InitOnce(std::string_view root_variable);
// The detector's description of a file.
std::string ftype_Describe(std::string_view path);
