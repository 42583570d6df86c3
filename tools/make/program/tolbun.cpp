// The make-file generator as a program: tolbun [-makefile=in] [-output=out]
// [-verbose=letters].
#include "tools/make/tolbun.h"

int main(int argc, char** argv) { return tolbun_main(argc, argv); }
