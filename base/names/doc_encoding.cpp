// Line conversions between a file's encoding and WString.
#include "base/names/unc_streams.h"
#include "base/sys/encodings.h"

void doc_DecodeLine(int encoding, std::string_view bytes, WString& out) {
  wstr_AssignEncoded(out, encoding, bytes);
}

void doc_EncodeLine(int encoding, const WString& text, std::string& out) {
  out = wstr_ToEncoded(text, encoding);
}
