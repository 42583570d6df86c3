/*
 * Maps a command's index to its name, usage text and handler. Rows 11 and 25 share one handler, as
 * do 19 and 35, so the name passed along is what tells such commands apart. An inserted row shifts
 * all later indices, so kCommandCount, kExitRow, kQuitRow and kHelpRow must move together with the
 * grammar. A surplus row fails to compile, but a missing one leaves a last row of null pointers.
 * The header's extern declaration gives the constexpr table external linkage, so its include must
 * stay. Below the table, three functions share one process-wide flags value.
 */
#include "engine/command_table.h"

#include "engine/commands/handlers.h"
#include "engine/commands/hierarchy_handlers.h"
#include "engine/commands/life_handlers.h"
#include "engine/commands/merge_handlers.h"
#include "engine/commands/show_handlers.h"

// The order is the command index that the command grammar yields; never
// reorder a row without changing the grammar.
constexpr std::array<CommandRow, kCommandCount> CommandTable = {{
    /*  0 */ {"add_global_doc", "<product> <docname> <filespec>", cmd_AddGlobalDocHandler, 1},
    /*  1 */ {"alias", "<name> <product> <version>", cmd_AliasHandler, 1},
    /*  2 */ {"assign product", "<product> <system-product>", cmd_AssignProductHandler, 1},
    /*  3 */ {"baptize document", "<identity> <default-identity>", cmd_BaptizeDocumentHandler, 1},
    /*  4 */ {"bind version", "<parentproduct> <parentversion> <childproduct> <childversion> ", cmd_BindVersionHandler, 1},
    /*  5 */ {"bringover version", "<product> <integration version> <environment version>", cmd_BringoverVersionHandler, 0},
    /*  6 */ {"check all", "", cmd_CheckAllHandler, 1},
    /*  7 */ {"check [view]", "", cmd_CheckViewHandler, 1},
    /*  8 */ {"clean product", "<product>", cmd_CleanProductHandler, 1},
    /*  9 */ {"copy document", "<identity or filespec> <identity or filespec>", cmd_CopyDocumentHandler, 1},
    /* 10 */ {"copy product", "<product> <version> <directory>", cmd_CopyProductHandler, 1},
    /* 11 */ {"copyout version", "<product;version> <directory>", cmd_CopyOutVersionHandler, 1},
    /* 12 */ {"create document", "<identity>", cmd_CreateDocumentHandler, 1},
    /* 13 */ {"create product", "<product> <directory>", cmd_CreateProductHandler, 1},
    /* 14 */ {"delete attribute", "<atr file> <atr>", cmd_DeleteAttributeHandler, 1},
    /* 15 */ {"delete document", "<identity>", cmd_DeleteDocumentHandler, 1},
    /* 16 */ {"delete fileattribute", "<identity> <atr>", cmd_DeleteFileAttributeHandler, 1},
    /* 17 */ {"delete product", "<product> [<version>]", cmd_DeleteProductHandler, 1},
    /* 18 */ {"delete2 product", "<product> <version>", cmd_Delete2ProductHandler, 1},
    /* 19 */ {"exit", "", cmd_ExitQuit, 1},
    /* 20 */ {"get attribute", "<atr file> <atr>", cmd_GetAttributeHandler, 0},
    /* 21 */ {"get document", "<identity> [<filename>]", cmd_GetDocumentHandler, 1},
    /* 22 */ {"get fileattribute", "<identity> <atr>", cmd_GetFileAttributeHandler, 0},
    /* 23 */ {"help", "", cmd_Help, 0},
    /* 24 */ {"introduce product", "<product> <directory>", cmd_IntroduceProductHandler, 1},
    /* 25 */ {"linkout version", "<product;version> <directory>", cmd_CopyOutVersionHandler, 1},
    /* 26 */ {"lock document", "<identity> [force]", cmd_LockDocumentHandler, 1},
    /* 27 */ {"lock version", "<product> <version>", cmd_LockVersionHandler, 1},
    /* 28 */ {"merge cil", "<product> <cilname path>", cmd_MergeCilHandler, 0},
    /* 29 */ {"merge version", "<product> <source version> <target version>", cmd_MergeVersionHandler, 0},
    /* 30 */ {"override product", "<product>", cmd_OverrideProductHandler, 1},
    /* 31 */ {"prerelease product", "<product> <line-of-dev> <version>", cmd_PrereleaseProductHandler, 1},
    /* 32 */ {"put attribute", "<atr file> <atr> [<value>]", cmd_PutAttributeHandler, 1},
    /* 33 */ {"put document", "<identity> [<filename>]", cmd_PutDocumentHandler, 1},
    /* 34 */ {"put fileattribute", "<identity> <atr> <value>", cmd_PutFileAttributeHandler, 1},
    /* 35 */ {"quit", "", cmd_ExitQuit, 1},
    /* 36 */ {"read attribute", "<atr file> <atr> <target file>", cmd_ReadAttributeHandler, 0},
    /* 37 */ {"release document", "<identity>", cmd_ReleaseDocumentHandler, 1},
    /* 38 */ {"release product", "<product> <line-of-dev> <rel-vers>", cmd_ReleaseProductHandler, 1},
    /* 39 */ {"restore document", "<filespec> <identity>", cmd_RestoreDocumentHandler, 1},
    /* 40 */ {"restore product", "<directory>", cmd_RestoreProductHandler, 1},
    /* 41 */ {"set childversion", "<parentproduct> <parentversion> <childproduct> <childversion>", cmd_SetChildVersionHandler, 1},
    /* 42 */ {"", "", cmd_SetFlagsHandler, 1},
    /* 43 */ {"set path", "<pathname> <path>", cmd_SetPathHandler, 1},
    /* 44 */ {"set rootpath", "<product> <directory>", cmd_SetRootPathHandler, 1},
    /* 45 */ {"set version", "<product> <version>", cmd_SetVersionHandler, 1},
    /* 46 */ {"show alias", "<product>", cmd_ShowAliasHandler, 0},
    /* 47 */ {"show all", "", cmd_ShowAllHandler, 0},
    /* 48 */ {"show ancestor", "<product> <version>", cmd_ShowAncestorHandler, 1},
    /* 49 */ {"show baseproducts", "", cmd_ShowBaseProductsHandler, 0},
    /* 50 */ {"show changed", "<product> <version1> <version2>", cmd_ShowChangedHandler, 0},
    /* 51 */ {"show childversion", "<parentproduct> <parentversion> <childproduct>", cmd_ShowChildVersionHandler, 1},
    /* 52 */ {"show cil", "<product> [<version>]", cmd_ShowCilHandler, 1},
    /* 53 */ {"show closest", "<product> <version1> <version2>", cmd_ShowClosestHandler, 1},
    /* 54 */ {"show currentversion", "<product>", cmd_ShowCurrentVersionHandler, 1},
    /* 55 */ {"show conflicts", "<product> <version1> <version2>", cmd_ShowConflictsHandler, 0},
    /* 56 */ {"show difference", "<product> <version1> <version2>", cmd_ShowDifferenceHandler, 0},
    /* 57 */ {"show filespec", "<identity> [all]", cmd_ShowFileSpecHandler, 1},
    /* 58 */ {"show fileversions", "<identity>", cmd_ShowFileVersionsHandler, 0},
    /* 59 */ {"show identity", "<identity> [<search string>]", cmd_ShowIdentityHandler, 0},
    /* 60 */ {"show junction", "<product> <version1> <version2>", cmd_ShowJunctionHandler, 1},
    /* 61 */ {"show matrix", "<product>", cmd_ShowMatrixHandler, 0},
    /* 62 */ {"show mountedrootpath", "<product>", cmd_ShowMountedRootPathHandler, 1},
    /* 63 */ {"show new", "<product> <version1> <version2>", cmd_ShowNewHandler, 0},
    /* 64 */ {"show override", "", cmd_ShowOverrideHandler, 0},
    /* 65 */ {"show path", "[<pathname>]", cmd_ShowPathHandler, 0},
    /* 66 */ {"show products", "<product> [<version>]", cmd_ShowProductsHandler, 0},
    /* 67 */ {"show resolved", "<product> <version1> <version2>", cmd_ShowResolvedHandler, 0},
    /* 68 */ {"show rootpath", "<product> [all]", cmd_ShowRootPathHandler, 1},
    /* 69 */ {"show status", "<product> <version>", cmd_ShowStatusHandler, 1},
    /* 70 */ {"show filestatus", "<identity>", cmd_ShowFileStatusHandler, 1},
    /* 71 */ {"show versions", "<product>", cmd_ShowVersionsHandler, 0},
    /* 72 */ {"show view", "", cmd_ShowViewHandler, 0},
    /* 73 */ {"show workpath", "<product> [<version>]", cmd_ShowWorkPathHandler, 1},
    /* 74 */ {"unalias", "<name> <product>", cmd_UnaliasHandler, 1},
    /* 75 */ {"unassign product", "<product>", cmd_UnassignProductHandler, 1},
    /* 76 */ {"unbind product", "<parentproduct> <parentversion> <childproduct> ", cmd_UnbindProductHandler, 1},
    /* 77 */ {"unintroduce product", "<product>", cmd_UnintroduceProductHandler, 1},
    /* 78 */ {"unlock document", "<identity> [force]", cmd_UnlockDocumentHandler, 1},
    /* 79 */ {"unlock version", "<product> <version>", cmd_UnlockVersionHandler, 1},
    /* 80 */ {"unoverride product", "<product>", cmd_UnoverrideProductHandler, 1},
    /* 81 */ {"unupdate document", "<identity>", cmd_UnupdateDocumentHandler, 1},
    /* 82 */ {"update document", "<identity>", cmd_UpdateDocumentHandler, 1},
    /* 83 */ {"update product", "<product> [<line-of-dev> [<ancestor-version>]]", cmd_UpdateProductHandler, 1},
    /* 84 */ {"write attribute", "<atr file> <atr> <source file>", cmd_WriteAttributeHandler, 0},
}};

namespace {
// Hands out a reference to the one stored value, so the getter reads and the two setters write the
// same int. Being a function-local static with a constant initial value, it is 0 before any other
// code runs, and it keeps its last value until the process ends. It is a plain int without a lock,
// so callers on several threads have to take turns themselves.
int& FlagsState() {
  static int flags = 0;
  return flags;
}
}  // namespace

// Gives a copy, so a caller can't change the stored value through the result; a change has to go
// through cmd_SetFlags.
int cmd_Flags() { return FlagsState(); }
// Replaces the whole value and merges nothing: after a call with 1 and then one with 2 the value
// is 2, not 3. To add a bit, a caller has to combine it with cmd_Flags() first. No value is
// refused.
void cmd_SetFlags(int flags) { FlagsState() = flags; }
// Goes back to the value a new process starts with. Tests in one program share the static, so a
// value set by one would still be there in the next without this call.
void cmd_ResetFlagsForTests() { FlagsState() = 0; }
