// Writers into a work version against the release that takes it.
//
// A writer that changes a file of a work version without the product's cil
// lock (the attribute commands) takes the file's own transient lock and
// then asks whether a release of another process holds the version's lock
// (lock_VersionInChange); the release, once it holds that lock, waits for
// such writers (lock_WaitForWriters). The refusal reads
// "<context>: version is being released: (<product>;<version>)".
#pragma once

#include <string>
#include <string_view>

// 1 when the identity's product has a work version of that name whose
// directory another process's release holds (the version may already be
// gone from the cil), else 0. Reports nothing.
int cmd_VersionBeingReleased(std::string_view identity);
// Reports the refusal above for the identity's product and version.
void cmd_ReportBeingReleased(const char* context, std::string_view product, std::string_view version);
