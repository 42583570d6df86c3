// Whether the client offers an operation on what a tree shows: small rules
// over the items, each answering 1 (allowed) or 0.
//
// Every rule tests in a fixed order and stops at the first condition that
// fails: the kind first, then the cheap state bits, and only then the
// cached working and lock answers or a read of the product database. A
// rule never reports a message; a condition that cannot be established (a
// missing item, another kind, a failed look-up) answers 0.
#pragma once

class TreeItem;

// Shared terms.
int item_IsValidWorkingProduct(TreeItem* item);
// The item's lock owner is the current account (compared byte for byte).
int item_LockedByMe(TreeItem* item);
int item_LockedByAnother(TreeItem* item);

// Products.
int item_UnIntroduceOK(TreeItem* item);
int item_UnAssignOK(TreeItem* item);
int item_OverrideOK(TreeItem* item);
int item_UnOverrideOK(TreeItem* item);
// flag 0 also reads the database: the product must be known and have no
// named version.
int item_DeleteProductOK(TreeItem* item, int flag);
int item_CleanOK(TreeItem* item);
int item_AssignToTopOK(TreeItem* item);
int item_CreateDocOK(TreeItem* item);
int item_DNDExternalDropOK(TreeItem* item);
int item_CanExpand(TreeItem* item);
int item_CanCollapse(TreeItem* item);

// Documents.
int item_UpdateDocOK(TreeItem* item);
int item_ReleaseDocOK(TreeItem* item);
int item_UnUpdateOK(TreeItem* item);
int item_DeleteDocOK(TreeItem* item);
int item_CopyToMeOK(TreeItem* item);
int item_LockOK(TreeItem* item);
int item_UnLockOK(TreeItem* item);
int item_OpenOK(TreeItem* item);
int item_IsDocument(TreeItem* item);

// Versions and the rest.
int item_SetVersionOK(TreeItem* item);
int item_UpdateVersionOK(TreeItem* item);
int item_ReleaseVersionOK(TreeItem* item);
int item_BranchOK(TreeItem* item);
int item_DiffOK(TreeItem* item);
int item_CopyVersionOK(TreeItem* item);
int item_DeleteVersionOK(TreeItem* item);
int item_DropFileOnDocVersOK(TreeItem* item);

// Two items: 0 when either is missing or both are the same item.
int item_AssignOK(TreeItem* top, TreeItem* product);
int item_BindOK(TreeItem* first, TreeItem* second);
int item_UnBindOK(TreeItem* first, TreeItem* second);
int item_DNDCreateDocOK(TreeItem* document, TreeItem* target);
int item_DNDCopyToMeOK(TreeItem* document, TreeItem* target);
int item_DNDCreateDocVersOK(TreeItem* docvers, TreeItem* target);
int item_DNDCopyDocVersOK(TreeItem* docvers, TreeItem* target);
int item_BringoverOK(TreeItem* source, TreeItem* target);
int item_MergeOK(TreeItem* source, TreeItem* target);
