// The command engine as the document layer's command host: managed
// documents hand their check-out, create and delete lines to it.
//
// The document layer cannot call up into the engine; a program that wants
// managed documents changed in-process installs this interface
// (CommandInterfaceScope, base/doc/managed_source.h) for as long as the
// engine is there.
#pragma once

#include "base/doc/managed_source.h"

class EngineCommandInterface : public CommandInterface {
 public:
  // Runs the line through ExecuteCommand; 0 or -1 (exit and quit lines are
  // no document operation and count as failures).
  int RunCommand(std::string_view command) override;
};

// The one engine interface of the process.
EngineCommandInterface& cmd_EngineCommandInterface();
