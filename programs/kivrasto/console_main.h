// The console program's main: root default, database session, the joined
// arguments, one ConsoleApplication run. Exit code 1 when the session cannot
// be opened, the run fails or the session does not close cleanly; else 0.
#pragma once

int ConsoleMain(int argc, char** argv);
