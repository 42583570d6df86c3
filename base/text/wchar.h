// 16-bit character classes and the escape codes of the escaped 8-bit form.
//
// The escaped 8-bit form carries 16-bit text through 8-bit files, sockets and
// buffers: a character below U+0100 is its own byte; any other character is
// ESC (27) followed by the high and the low byte of its two-byte escape code.
// The private-use characters U+E000 to U+E2FF take the codes 0x62xx, 0x73xx
// and 0x78xx, and U+62xx, U+73xx and U+78xx the codes 0xE0xx, 0xE1xx and
// 0xE2xx in their place; every other character is its own code. So a name
// in any script, or a character beyond U+FFFF as its two surrogates, comes
// back from the form as it went in.
#pragma once

constexpr char kEscapeByte = 27;
constexpr char16_t kReplacementChar = 0xFFFD;

// A-Z, U+00C0 to U+00DE (U+00D7 included) and Greek U+0391 to U+03AB.
int wchar_IsUpper(char16_t c);
// a-z, U+00DF to U+00F6, U+00F8 to U+00FF and Greek U+03AC to U+03CE.
int wchar_IsLower(char16_t c);
// Adds 0x20 to a character that wchar_IsUpper accepts.
char16_t wchar_ToLower(char16_t c);
// Subtracts 0x20 from a character that wchar_IsLower accepts, except that
// U+00FF becomes U+0178 and U+00DF (which has no one-character capital)
// stays.
char16_t wchar_ToUpper(char16_t c);

// Low bytes xx for which the code 0x62xx stands for U+E0xx (else U+00xx).
int wchar_IsEscapeGlyph62(unsigned char low);
// Low bytes xx for which the code 0x78xx stands for U+00xx (else U+E2xx).
int wchar_IsEscapeCtl78(unsigned char low);

// The escape code of a character: U+00xx gives 0x00xx, U+E0xx 0x62xx,
// U+E1xx 0x73xx, U+E2xx 0x78xx (and the other way), anything else its own
// value.
unsigned wchar_EscapeCode(char16_t c);
// The character of an escape code (see wchar_IsEscapeGlyph62 and
// wchar_IsEscapeCtl78 for the codes of the system's own that stand for
// Latin-1).
char16_t wchar_FromEscapeCode(unsigned code);
