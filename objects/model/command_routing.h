// Where the command lines of the object model run, and what their results
// mean to a script.
//
// A changing command line runs in this process through the command engine
// unless a local-server address is set and the object has a product; then
// it goes to that server (connect, log in as the user, send the line). The
// console program never sets an address, so everything runs here. Only the
// result -1 counts as failure: -2 (exit, quit, and "not found" where a
// handler has that outcome) is success.
#pragma once

#include <string>
#include <string_view>

class KVObject;

// The process-wide local-server address ("host" or "host:port"), empty at
// start.
const std::string& CommandServerAddress();
void SetCommandServerAddress(std::string_view address);

// Runs a changing line; the engine's result unchanged when it runs here.
int RouteCommand(std::string_view product, std::string_view line, const KVObject* tracer = nullptr);
// 0, or -1 (reported at level 8) when the server cannot be reached, refuses
// the login or does not run the line.
int RunRemoteCommand(std::string_view server, std::string_view line);

// flag = 1 for the result -1, else 0; answers the flag.
int FailureFromResult(int result, int& flag);
