// Text encodings of files: conversion of 8-bit text in a file's encoding to
// a WString and back.
//
// An encoding type is a small integer that names the encoding of a text
// file: 1 UTF-16 in the machine's byte order and 5 in the other order (the
// callers read and write those units themselves), 2 UTF-8, 3 the escaped
// 8-bit form, 4 the Latin-1 form (0x80 is the euro sign), 6 to 12 the
// single-byte Greek and Cyrillic encodings carried as tables of their upper
// halves, and 13 to 15 output only: the low byte of every character.
//
// Conversions never fail: a byte without a character becomes U+FFFD, a
// character the encoding cannot hold becomes "?" and the text goes on. A
// limit on the output cuts the text at a character boundary.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "base/text/wstring.h"

enum EncodingType : int {
  ENC_UNKNOWN = 0,
  ENC_UTF16 = 1,
  ENC_UTF8 = 2,
  ENC_ESCAPED = 3,
  ENC_LATIN1 = 4,
  ENC_UTF16_SWAPPED = 5,
  ENC_WINDOWS_1253 = 6,
  ENC_ISO_8859_7 = 7,
  ENC_CP855 = 8,
  ENC_WINDOWS_1251 = 9,
  ENC_ISO_8859_5 = 10,
  ENC_KOI8_R = 11,
  ENC_KOI8_U = 12,
  ENC_LOW_BYTES_FIRST = 13,
  ENC_LOW_BYTES_LAST = 15,
};

// Appends the UTF-8 sequence of one code point: the one encoder of the
// system; every layer that writes UTF-8 calls it.
void wstr_AppendUtf8(std::string& out, char32_t code);

// The code page a type had on the system's other platform (4: 850, 6: 1253,
// 8: 855, 9: 1251), else 0. Only used to measure.
int wstr_CodePageOf(int type);
// The 128 characters of the bytes 0x80 to 0xFF of types 6 to 12; null for
// other types.
const char16_t* wstr_UpperHalfTable(int type);

// 8-bit text in the type's encoding into the string. Types 1, 5 and those
// without a conversion leave an empty string with a buffer.
void wstr_AssignEncoded(WString& string, int type, std::string_view text);
// The string in the type's encoding, at most limit bytes (a character that
// does not fit whole ends the text). Types without a conversion give one "?"
// per character.
std::string wstr_ToEncoded(const WString& string, int type, size_t limit = std::string::npos);
// The same into a buffer of size bytes, always terminated (when size > 0);
// the bytes written without the terminator.
int wstr_ToEncoded(const WString& string, int type, char* buffer, int size);

// Bytes the text needs in the type: 1 and 5 the character count, 2 UTF-8,
// 3 the escaped form, other types wstr_SizeInCodePage.
int wstr_ByteLengthFor(int type, const WString& string);
// With a code page: the characters plus the terminator; else the characters.
int wstr_SizeInCodePage(int type, const WString& string);

// UTF-8: surrogate pairs are 4-byte sequences; a byte that cannot continue a
// sequence ends it as U+FFFD and starts anew; a sequence cut off by the end
// of the text is dropped.
void wstr_AssignUtf8(WString& string, std::string_view text);
std::string wstr_ToUtf8(const WString& string, size_t limit = std::string::npos);
int wstr_ByteLengthUtf8(const WString& string);
int wstr_ByteLengthEscaped(const WString& string);

// Table encodings, one byte or character at a time: bytes below 0x80 are
// themselves, above they come from the table (U+FFFD without one);
// characters not in the table give 0.
char16_t wstr_ByteToWide(int type, unsigned char byte);
unsigned char wstr_WideToByte(int type, char16_t c);
// Returns the number of characters.
int wstr_FromTable(int type, std::string_view text, WString& string);
std::string wstr_ToTable(int type, const WString& string, size_t limit = std::string::npos);

// A copy of 16-bit text with the two bytes of every unit exchanged.
void wstr_AssignSwapped(WString& string, std::u16string_view text);
// The low byte of each character.
std::string wstr_ToLowBytes(const WString& string, size_t limit = std::string::npos);
int wstr_CharCount(const WString& string);

// The code-page conversions of types 6, 8 and 9 are their tables here.
inline int wstr_FromCodePage(int type, std::string_view text, WString& string) {
  return wstr_FromTable(type, text, string);
}
inline std::string wstr_ToCodePage(int type, const WString& string, size_t limit = std::string::npos) {
  return wstr_ToTable(type, string, limit);
}
