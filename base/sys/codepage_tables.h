// The upper halves of the table encodings, types 6 to 12 (index type - 6),
// generated from the system charmaps by scripts/gen-codepage-tables.
#pragma once

extern const char16_t kUpperHalfTables[7][128];
