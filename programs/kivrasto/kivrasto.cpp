// kivrasto: the console program of the configuration-management system.
#include "base/sys/proc/sys_interrupt.h"
#include "programs/kivrasto/console_main.h"

int main(int argc, char** argv) {
  sys_IgnoreFileSizeSignal();
  return ConsoleMain(argc, argv);
}
