// Line conversions between a file's encoding and WString.
#include "base/doc/unc_streams.h"

// Every encoding but ENC_ESCAPED takes the default branch, so a value needing other treatment
// needs its own case both here and in doc_EncodeLine.
void doc_DecodeLine(int encoding, std::string_view bytes, WString& out) {
  switch (encoding) {
    case ENC_ESCAPED:
      out.AssignEscaped(bytes);
      return;
    default:
      out.AssignBytes(bytes);
      return;
  }
}

void doc_EncodeLine(int encoding, const WString& text, std::string& out) {
  switch (encoding) {
    case ENC_ESCAPED:
      out = text.ToEscaped();
      return;
    default:
      out = text.ToLatin1();
      return;
  }
}
