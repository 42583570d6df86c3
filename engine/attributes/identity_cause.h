// Why a document identity names no document: the commands that refuse an
// identity say "illegal document identity" (the form their callers know)
// and add this cause, which the document layer keeps to itself when it
// is asked quietly.
#pragma once

#include <string>
#include <string_view>

// The cause in a few words ("no document zz.txt in (manual;w)", "unknown
// version: (manual;r9)"), or "" when the identity does name a document.
std::string cmd_IdentityCause(std::string_view identity);
// "<context>: illegal document identity: <identity>", with ": <cause>"
// behind it when there is one.
void cmd_ReportIllegalIdentity(const char* context, std::string_view identity);
// "<context>: <identity>: no document <name> in (<product>;<version>)" for
// an identity whose version holds no such document: the one refusal that
// the document layer does not report itself.
void cmd_ReportNoDocument(const char* context, std::string_view identity);
