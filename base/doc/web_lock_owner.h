// Who holds a lock on a web server, as the lock itself says.
//
// Every lock the web client takes carries an owner text naming its
// process: "pid=<id> host=<machine> boot=<boot id> since=<ms since 1970>".
// A run that meets a lock whose owner is a process of this machine's boot
// that no longer runs (or whose id now names a process started after the
// lock was taken, ids being handed out again) knows the lock is a killed
// run's and may give it back with the token the server shows; any other
// lock is named, with its age, and left alone.
//
// A server that keeps no owner (it shows the lock's token but not who took
// it) is met by the run's own record: a granted lock's token and owner text
// are kept in a small file in the temporary directory until the lock is
// given back, so that a later run can tell whose lock the token is. Only a
// record of this account, writable by it alone, is believed.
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

// Records that the lock of `token` was taken with `owner`; ForgetLock
// removes the record once the lock is given back.
void web_RecordLock(std::string_view token, std::string_view owner);
void web_ForgetLock(std::string_view token);
// The owner text recorded for the token; "" when none is.
std::string web_RecordedOwner(std::string_view token);
