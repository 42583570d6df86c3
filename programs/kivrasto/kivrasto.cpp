// kivrasto: the console program of the configuration-management system.
#include "programs/kivrasto/console_main.h"

int main(int argc, char** argv) { return ConsoleMain(argc, argv); }
