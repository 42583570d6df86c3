// Who holds a lock on a web server, as the lock itself says.
//
// Every lock the web client takes carries an owner text naming its
// process: "pid=<id> host=<machine> boot=<boot id> since=<ms since 1970>".
// A run that meets a lock whose owner is a process of this machine's boot
// that no longer runs (or whose id now names a process started after the
// lock was taken, ids being handed out again) knows the lock is a killed
// run's and may give it back with the token the server shows; any other
// lock is named, with its age, and left alone.
#pragma once

#include <string>
#include <string_view>

// The owner text of a lock this process takes now.
std::string web_LockOwnerText();

// Whether the owner text names a process of this machine and boot that no
// longer runs. A text that is not such an owner text is no one's known to
// be gone.
bool web_LockOwnerGone(std::string_view owner);

// The seconds since the lock of the owner text was taken; -1 when the text
// does not say.
long long web_LockOwnerAge(std::string_view owner);
