// The web client behind the document layer's connection seam: a
// DavConnection that runs each operation as one WebSession.
#pragma once

#include <memory>
#include <string_view>

#include "base/doc/web_connection.h"

// Installs the factory that gives web document sources a real web client,
// and the name layer's reader of files named by URL.
void web_InstallSession();
// A connection for the URL (what the installed factory makes).
std::unique_ptr<DavConnection> web_NewSessionConnection(std::string_view url);
