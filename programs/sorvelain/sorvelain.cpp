// sorvelain: the graphical client of the configuration-management system.
#include "base/sys/proc/sys_interrupt.h"
#include "programs/sorvelain/client_main.h"

int main(int argc, char** argv) {
  sys_IgnoreFileSizeSignal();
  return ClientMain(argc, argv);
}
