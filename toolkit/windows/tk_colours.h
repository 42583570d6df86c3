// The named colour table, its name index, the brush cache and the palette.
//
// Colours are indices into a process-wide table of 161 named entries (0
// black ... 160 yellowgreen). Start-up (tk_Initialize) builds the name index
// and overwrites the entries of the system colours with the system's
// values; everything else keeps the built-in values. An index outside the
// table reads as black and has no brush.
#pragma once

#include "base/text/wstring.h"
#include "platform/base/pw_types.h"
#include "toolkit/windows/tk_palette.h"

constexpr int kTkColourCount = 161;

struct TkColourEntry {
  const char* name;
  unsigned short red;
  unsigned short green;
  unsigned short blue;
  unsigned short opaque;
};

// Names match without regard to case. 1 and the index, or 0 with the
// index left as it was.
int tk_ColourIndex(const WString& name, int& index);
// Stores the red, green and blue bytes of a colour value into an entry.
void tk_SetColour(int index, pw::COLORREF rgb);
void tk_GetColour(int index, int& red, int& green, int& blue);
int tk_ColourCount();
const TkColourEntry* tk_ColourEntry(int index);  // null outside the table
// kTkSystemWindowColour and kTkSystemWindowTextColour: the system's
// colours; else the entry as a palette-relative colour.
pw::COLORREF tk_ColourValue(int value);
// The cached solid brush of an entry, made on first use and kept.
pw::HBRUSH tk_GetBrush(int index);
// The toolkit palette of 232 entries (16 greys, then a 6 x 6 x 6 cube);
// nothing when it exists.
void tk_CreatePalette();

// Start-up: the name index, then the system colours over their entries.
void tk_BuildColourIndex();
void tk_TakeSystemColours();
// Puts the built-in values back and drops the brushes; for tests.
void tk_ResetColours();
