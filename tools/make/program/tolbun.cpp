// The make-file generator as a program: tolbun [-makefile=in] [-output=out]
// [-verbose=letters].
#include "base/sys/proc/sys_interrupt.h"
#include "tools/make/tolbun.h"

int main(int argc, char** argv) {
  sys_IgnoreFileSizeSignal();
  return tolbun_main(argc, argv);
}
