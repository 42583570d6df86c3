// Room toolkit/icon: the icon-file reader, over the base library only (the
// fuzzer links nothing of the window layer).
//
// Icon files: small one-bit pictures kept as text, a C-style comment header
// with the picture's keys on its first line, then 16-bit words in
// hexadecimal, each introduced by an "x" ("0x0FF0,").
//
// The reader fills an IconImage: rows top to bottom, width / 8 bytes each,
// the leftmost pixel in the top bit, and every bit inverted from the file
// (a 0 in the file is a set bit). Any fault in the file answers -1 and
// leaves no pixel block.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "base/text/wstring.h"

struct IconImage {
  int width = 0;
  int height = 0;
  int depth = 0;
  std::unique_ptr<unsigned char[]> pixels;
  std::unique_ptr<unsigned char[]> extra;  // for the image's users
  static void Init(IconImage& image);
  static void Free(IconImage& image);
};

// Reads the next line into line; false at the end.
using IconLineSource = std::function<bool(std::string& line)>;

// The picture from its lines; 0 or -1.
int tk_ParseIconLines(const IconLineSource& next_line, IconImage& image);
// The picture of a logical document name; 0 or -1. A file that does not
// open writes "Can not open iconfile: <path>" to the standard error.
int tk_ReadIconFile(const WString& name, IconImage& image);
