// The general built-in functions the console program provides itself (and
// the script checker knows, so that it checks console scripts): the
// five that read the argument list of the current command line (ArgExists,
// ArgGet, ArgGetArgv, ArgIsPattern, ArgMarkError) and the few its start
// script and message handlers need to talk to the user and to end the run
// (StdOut, StdErr, StdIn, ToLower, ToUpper, Quit).
#pragma once

// Installs their makers in the built-in registry; a maker installed before
// under the same name is replaced.
void InstallConsoleBuiltins();
