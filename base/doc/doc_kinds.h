// Document kinds: what a document is read and written as.
#pragma once

enum : int {
  DOC_NONE = 0,
  DOC_UNKNOWN = 1,  // not detected yet
  DOC_ORVAML = 2,
  DOC_FLAT = 3,
  DOC_ORVAR5 = 4,
  DOC_ORVAR6 = 5,
  DOC_SGML = 6,
  DOC_HTML = 7,
  DOC_IMAGE = 8,
  DOC_WILD = 9,
  DOC_FLATORVA = 10,
  DOC_SGMLTEXT = 11,
  DOC_XML = 12,
  DOC_PLUGIN = 13,
  DOC_ACTIVEXRVTX = 14,
  DOC_RVTX = 15,  // a ".rvtx" file that is not ORVAML
};
