// The member codes of the built-in view objects SVProductView, SVVersionView
// and SVLogView. The member tables (builtin_objects.cpp) name each row's
// code by these names and a static_assert ties them to the rows; the
// client's dispatchers, which carry the calls out, switch on the same names.
// The numbers are the ones compiled scripts hold: they never change.
#pragma once

namespace productview_member {

// Listed in the table's order, which is not the code order: the
// fourteenth row has the last code.
enum Code : int {
  GetSelectedProducts = 1,
  GetSelectedDocuments = 2,
  GetDraggedProducts = 3,
  GetDraggedDocuments = 4,
  Repaint = 5,
  RefreshWindow = 6,
  Expand = 7,
  Compress = 8,
  Select = 9,
  DeSelectAll = 10,
  DefaultDocumentAction = 11,
  EditAction = 12,
  SetMaxProductLen = 13,
  EnableProductCallbacks = 23,
  IsCmdExpandOK = 14,
  IsCmdCompressOK = 15,
  IsCmdOpenDocOK = 16,
  IsCmdEditDocOK = 17,
  ExecuteCmdExpand = 18,
  ExecuteCmdCompress = 19,
  ExecuteCmdOpenDoc = 20,
  ExecuteCmdEditDoc = 21,
  DisplayAttributeFiles = 22,
};

}  // namespace productview_member

namespace versionview_member {

enum Code : int {
  GetSelectedVersions = 1,
  GetSelectedAliases = 2,
  GetSelectedDocVers = 3,
  GetDraggedVersions = 4,
  GetDraggedAliases = 5,
  GetDraggedDocVers = 6,
  GetDisplayedProduct = 7,
  Repaint = 8,
  RefreshWindow = 9,
  RefreshFromDisk = 10,
  Select = 11,
  DeSelectAll = 12,
};

}  // namespace versionview_member

namespace logview_member {

enum Code : int {
  Clear = 1,
  Refresh = 2,
  LogMess = 3,
};

}  // namespace logview_member
