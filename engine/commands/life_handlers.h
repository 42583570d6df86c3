// Handlers of the product life-cycle rows of the command table: products,
// releases, document versions and document files. One handler a file.
#pragma once

#include "engine/command_args.h"

// Declares the entry points that run life-cycle commands, all with one signature: the typed
// arguments, and a name that the lock and unlock handlers put before their messages.
int cmd_AddGlobalDocHandler(const CommandArgs& args, const char* name);
int cmd_BaptizeDocumentHandler(const CommandArgs& args, const char* name);
int cmd_CleanProductHandler(const CommandArgs& args, const char* name);
int cmd_CopyDocumentHandler(const CommandArgs& args, const char* name);
int cmd_CopyProductHandler(const CommandArgs& args, const char* name);
int cmd_CopyOutVersionHandler(const CommandArgs& args, const char* name);
int cmd_CreateDocumentHandler(const CommandArgs& args, const char* name);
int cmd_CreateProductHandler(const CommandArgs& args, const char* name);
int cmd_DeleteDocumentHandler(const CommandArgs& args, const char* name);
int cmd_DeleteProductHandler(const CommandArgs& args, const char* name);
int cmd_Delete2ProductHandler(const CommandArgs& args, const char* name);
int cmd_GetDocumentHandler(const CommandArgs& args, const char* name);
// Takes a 'D' lock, then resolves the identity a second time: if that fails or gives another path,
// the lock is given back and the result is -1. With "force" a write-protected directory is opened
// for the lock and protected again afterwards, even when the lock is refused.
int cmd_LockDocumentHandler(const CommandArgs& args, const char* name);
// Nonzero is not always failure: -2 means the file had no lock list, reported as a warning. An
// argument not starting with "(" gives -1 without a message.
int cmd_UnlockDocumentHandler(const CommandArgs& args, const char* name);
int cmd_PrereleaseProductHandler(const CommandArgs& args, const char* name);
int cmd_PutDocumentHandler(const CommandArgs& args, const char* name);
int cmd_ReleaseDocumentHandler(const CommandArgs& args, const char* name);
int cmd_ReleaseProductHandler(const CommandArgs& args, const char* name);
int cmd_RestoreDocumentHandler(const CommandArgs& args, const char* name);
int cmd_RestoreProductHandler(const CommandArgs& args, const char* name);
int cmd_UnupdateDocumentHandler(const CommandArgs& args, const char* name);
int cmd_UpdateDocumentHandler(const CommandArgs& args, const char* name);
int cmd_UpdateProductHandler(const CommandArgs& args, const char* name);
