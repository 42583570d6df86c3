// The test program has the standard controls, as every program of the
// window layer does once it installs them.
#include "platform/controls/controls.h"

namespace {
const bool kInstalled = (pw::InstallStandardControls(), true);
}  // namespace
