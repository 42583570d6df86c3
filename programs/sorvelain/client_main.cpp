/*
 * Brings up the graphical client step by step: directory services, window backend, database
 * session, toolkit, then one ClientProgram run on the joined command line. A failing backend or
 * session returns before the later steps start. Once the session is open, both remaining paths
 * close it, and the flag from that close counts towards the exit code.
 */
#include "programs/sorvelain/client_main.h"

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "base/names/file_type_table.h"
#include "base/sys/sys_path.h"
#include "client/app/client_program.h"
#include "client/app/message_boxes.h"
#include "objects/model/directory_services.h"
#include "objects/session/kv_database_binding.h"
#include "objects/session/program_setup.h"
#include "platform/base/pw_codes.h"
#include "platform/x11/backend_choice.h"
#include "script/host/argument_list.h"
#include "script/running/message_routing.h"
#include "toolkit/startup/tk_startup.h"
#include "toolkit/windows/tk_debug.h"
#include "toolkit/windows/tk_events.h"
#include "toolkit/windows/tk_init.h"

int ClientMain(int argc, char** argv) {
  InstallScriptProgramParts();
  EngineDirectoryServices directory_services;
  DirectoryServicesScope directories(&directory_services);
  std::string error;
  // Chosen before the session opens, so this early return has nothing to close.
  if (pw::x11::UseBackendFromEnvironment(&error) != 0) {
    std::fprintf(stderr, "sorvelain: %s\n", error.c_str());
    return 1;
  }
  // Starts at 1, so the session counts as open only if OpenSession clears it.
  int flag = 1;
  KVDatabaseBinding::OpenSession(flag);
  if (flag != 0) return 1;
  std::vector<std::string> words;
  for (int i = 1; i < argc; ++i) words.push_back(sys_FromNative(argv[i]));
  // No length limit: a cut command line would name other options.
  const std::string line = util_JoinArguments(words);
  int result = 0;
  if (tk_Initialize(nullptr, nullptr, line.c_str(), pw::SW_SHOWNORMAL, "KIVRASTO_ROOT") == 0) {
    std::fprintf(stderr, "sorvelain: the window toolkit cannot start\n");
    result = -1;
    KVDatabaseBinding::CloseSession(flag);
  } else {
    tk_InstallClientSinks();
    // Messages no script handler takes come up in boxes from here on.
    KindPrinterScope boxes(client_ShowMessageByKind);
    // The views ask for the icons of the file types from their first fill.
    ftype_LoadTables("KIVRASTO_ROOT");
    init_ShowSplash("Kivrasto R5", "initbitmap");
    ClientProgram program(std::make_unique<KVDatabaseBinding>());
    tk_SetProgram(&program);
    result = program.Run(line);
    // program is local to this block, so the toolkit's pointer to it must be cleared before the
    // block ends.
    tk_SetProgram(nullptr);
    KVDatabaseBinding::CloseSession(flag);
  }
  return result != 0 || flag != 0 ? 1 : 0;
}
