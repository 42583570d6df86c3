// The UI built-ins of the view classes ProductView, VersionView and LogView:
// each forwards to one operation of its view's GuiHost. A Function argument
// becomes a callback id (RegisterCallback), bound either to the new
// object's complete path or to the host's position at the call, so the
// function finds its objects when the host calls it back. DirectoryBrowser
// places a directory browser dialog, which it keeps for the run.
#pragma once

#include <string_view>

class GuiHost;
class ScriptApplication;

// Pops the Function value on top of the value stack and answers its
// callback id: 0 for NULL (nothing registered); else the function is bound
// to the host and the path (unless that is empty or "/") and appended to
// the application's callback table. 0 also when the top is no Function.
int RegisterCallback(ScriptApplication& app, std::string_view path, GuiHost* host);

// Installs the makers of the 49 UI built-ins in the built-in registry.
void InstallUiBuiltins();
