// The graphical client's main: root default, database session, window
// layer and toolkit, the joined arguments, one ClientProgram run. Exit code
// 1 when the session cannot be opened or does not close cleanly, when the
// window layer cannot start, or when the run fails (the start script does
// not compile, the start-up fails); else 0, a quit from the script
// included.
#pragma once

int ClientMain(int argc, char** argv);
