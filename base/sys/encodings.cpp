/*
 * Converts text between WString's UTF-16 units and byte encodings: UTF-8, the escaped form,
 * Latin-1 and the table types. wstr_AssignEncoded and wstr_ToEncoded pick the converter by type;
 * the table types share one look-up for both directions. Output converters take a byte limit, npos
 * for none, and stop before a character that would pass it. Bad input does not fail: it becomes
 * U+FFFD when reading and a replacement when writing.
 */
#include "base/sys/encodings.h"

#include <vector>

#include "base/sys/codepage_tables.h"

namespace {

bool IsHigh(char16_t c) { return c >= 0xD800 && c < 0xDC00; }
bool IsLow(char16_t c) { return c >= 0xDC00 && c < 0xE000; }
// The offset from the first of these types is the row in kUpperHalfTables, so the types must stay
// contiguous and in the order of the rows.
bool IsTableType(int type) { return type >= ENC_WINDOWS_1253 && type <= ENC_KOI8_U; }

// Writes one converted piece only when it fits whole under the limit.
bool Fits(const std::string& out, size_t piece, size_t limit) {
  return limit == std::string::npos || out.size() + piece <= limit;
}

// Stands in for a type that has no converter: one "?" for each character Length() counts, cut to
// the limit.
std::string Replacements(const WString& string, size_t limit) {
  size_t n = static_cast<size_t>(string.Length());
  return std::string(limit == std::string::npos ? n : std::min(n, limit), '?');
}

}  // namespace

// The size of the code picks the length, and each byte after the first carries six bits: U+20AC
// gives E2 82 AC. Surrogates are not filtered here; wstr_ToUtf8 replaces lone ones before it
// calls.
void wstr_AppendUtf8(std::string& out, char32_t code) {
  if (code < 0x80) {
    out += static_cast<char>(code);
  } else if (code < 0x800) {
    out += static_cast<char>(0xC0 | (code >> 6));
    out += static_cast<char>(0x80 | (code & 0x3F));
  } else if (code < 0x10000) {
    out += static_cast<char>(0xE0 | (code >> 12));
    out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (code & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (code >> 18));
    out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (code & 0x3F));
  }
}


// 0 means the type has no code page, which wstr_SizeInCodePage relies on.
int wstr_CodePageOf(int type) {
  switch (type) {
    case ENC_LATIN1: return 850;
    case ENC_WINDOWS_1253: return 1253;
    case ENC_CP855: return 855;
    case ENC_WINDOWS_1251: return 1251;
    default: return 0;
  }
}

// Null for a type outside the table range, so callers test the result before they index it.
const char16_t* wstr_UpperHalfTable(int type) {
  return IsTableType(type) ? kUpperHalfTables[type - ENC_WINDOWS_1253] : nullptr;
}

// The lower half is ASCII in each type; byte 0x85 reads entry 5 of the table.
char16_t wstr_ByteToWide(int type, unsigned char byte) {
  if (byte < 0x80) return byte;
  const char16_t* table = wstr_UpperHalfTable(type);
  return table ? table[byte - 0x80] : 0xFFFD;
}

// Searches the table backwards from character to byte, the first match winning. 0 means no byte; a
// caller handles ASCII first, as wstr_ToTable does, or it cannot tell that from a converted NUL.
unsigned char wstr_WideToByte(int type, char16_t c) {
  if (c < 0x80) return static_cast<unsigned char>(c);
  const char16_t* table = wstr_UpperHalfTable(type);
  if (!table || c == 0xFFFD) return 0;
  for (int i = 0; i < 128; ++i) {
    if (table[i] == c) return static_cast<unsigned char>(0x80 + i);
  }
  return 0;
}

// Each byte gives exactly one unit, so the returned count equals the length of the text.
int wstr_FromTable(int type, std::string_view text, WString& string) {
  std::u16string wide;
  wide.reserve(text.size());
  for (char byte : text) wide += wstr_ByteToWide(type, static_cast<unsigned char>(byte));
  string.AssignWide(std::u16string_view(wide));
  if (!string.HasText()) string.Clear();
  return static_cast<int>(wide.size());
}

std::string wstr_ToTable(int type, const WString& string, size_t limit) {
  std::string out;
  std::u16string_view text = string.View();
  for (size_t i = 0; i < text.size() && Fits(out, 1, limit); ++i) {
    char16_t c = text[i];
    // A pair is one character: one "?".
    if (IsHigh(c) && i + 1 < text.size() && IsLow(text[i + 1])) ++i;
    if (c < 0x80) {
      out += static_cast<char>(c);
      continue;
    }
    // After a pair, c still holds the high surrogate.
    unsigned char byte = wstr_WideToByte(type, c);
    out += byte == 0 ? '?' : static_cast<char>(byte);
  }
  return out;
}

// The lead byte sets how many continuation bytes must follow. No sequence gives more units than it
// has bytes, so the reserved size, with one more for the closing zero, is enough.
void wstr_AssignUtf8(WString& string, std::string_view text) {
  std::vector<char16_t> out;
  out.reserve(text.size() + 1);
  size_t i = 0;
  while (i < text.size()) {
    unsigned char lead = static_cast<unsigned char>(text[i]);
    int extra;
    char32_t code;
    if (lead < 0x80) {
      out.push_back(lead);
      ++i;
      continue;
    } else if (lead >= 0xC0 && lead < 0xE0) {
      extra = 1;
      code = lead & 0x1F;
    } else if (lead >= 0xE0 && lead < 0xF0) {
      extra = 2;
      code = lead & 0x0F;
    } else if (lead >= 0xF0 && lead < 0xF5) {
      extra = 3;
      code = lead & 0x07;
    } else {
      out.push_back(0xFFFD);  // a stray continuation or an impossible lead
      ++i;
      continue;
    }
    // k counts the bytes taken, the lead included. In E2 82 41 the loop stops at k = 2: one U+FFFD
    // goes out, and 41 is then read as "A".
    size_t k = 1;
    bool cut = false;
    for (; k <= static_cast<size_t>(extra); ++k) {
      if (i + k >= text.size()) {
        cut = true;
        break;
      }
      unsigned char next = static_cast<unsigned char>(text[i + k]);
      if ((next & 0xC0) != 0x80) break;
      code = (code << 6) | (next & 0x3F);
    }
    if (cut) break;  // the text ends inside a sequence: that character is dropped
    if (k <= static_cast<size_t>(extra)) {
      // Not a continuation: the sequence ends here, and that byte leads anew.
      out.push_back(0xFFFD);
      i += k;
      continue;
    }
    i += k;
    // A lead of F4 can still pass the end of Unicode: F4 90 80 80 gives 0x110000.
    if (code > 0x10FFFF) {
      out.push_back(0xFFFD);
    } else if (code >= 0x10000) {
      // U+1F600 leaves 0xF600, whose upper ten bits give D83D and lower ten DE00.
      code -= 0x10000;
      out.push_back(static_cast<char16_t>(0xD800 + (code >> 10)));
      out.push_back(static_cast<char16_t>(0xDC00 + (code & 0x3FF)));
    } else {
      // Three-byte surrogates, as older files hold them for a pair, come back
      // as their units and so as the pair.
      out.push_back(static_cast<char16_t>(code));
    }
  }
  // The closing zero is part of the buffer handed over, so even empty text attaches one unit.
  out.push_back(0);
  out.shrink_to_fit();
  string.Attach(std::move(out));
}

// Each character is built apart in piece and added whole, so the limit never splits a sequence:
// with room for 4 bytes, characters of 1, 2 and 3 bytes stop after the second, at 3 bytes.
std::string wstr_ToUtf8(const WString& string, size_t limit) {
  std::string out;
  std::u16string_view text = string.View();
  std::string piece;
  for (size_t i = 0; i < text.size(); ++i) {
    char16_t c = text[i];
    char32_t code = c;
    if (IsHigh(c) && i + 1 < text.size() && IsLow(text[i + 1])) {
      code = 0x10000 + ((static_cast<char32_t>(c) - 0xD800) << 10) + (text[i + 1] - 0xDC00);
    } else if (IsHigh(c) || IsLow(c)) {
      code = 0xFFFD;  // a lone surrogate is no character
    }
    piece.clear();
    wstr_AppendUtf8(piece, code);
    if (!Fits(out, piece.size(), limit)) break;
    out += piece;
    // Only a pair gives a code this high, so its low half is skipped here.
    if (code >= 0x10000) ++i;
  }
  return out;
}

// Counts what wstr_ToUtf8 writes without a limit. A lone surrogate counts 3, the size of the
// U+FFFD written for it.
int wstr_ByteLengthUtf8(const WString& string) {
  std::u16string_view text = string.View();
  int bytes = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    char16_t c = text[i];
    if (c < 0x80) {
      bytes += 1;
    } else if (c < 0x800) {
      bytes += 2;
    } else if (IsHigh(c) && i + 1 < text.size() && IsLow(text[i + 1])) {
      bytes += 4;
      ++i;
    } else {
      bytes += 3;
    }
  }
  return bytes;
}

int wstr_ByteLengthEscaped(const WString& string) { return string.ByteLength(); }

// Exchanges the two bytes of each unit, so 0x4100 becomes 0x0041, in a copy that leaves the
// caller's text alone.
void wstr_AssignSwapped(WString& string, std::u16string_view text) {
  std::u16string swapped(text);
  for (char16_t& c : swapped) c = static_cast<char16_t>((c << 8) | (c >> 8));
  string.Clear(static_cast<int>(swapped.size()));
  string.AssignWide(std::u16string_view(swapped));
}

// The high byte is dropped without a replacement: 0x0141 comes out as 0x41.
std::string wstr_ToLowBytes(const WString& string, size_t limit) {
  std::string out;
  for (char16_t c : string.View()) {
    if (!Fits(out, 1, limit)) break;
    out += static_cast<char>(c & 0xFF);
  }
  return out;
}

int wstr_CharCount(const WString& string) { return string.Length(); }

void wstr_AssignEncoded(WString& string, int type, std::string_view text) {
  switch (type) {
    case ENC_UTF8: wstr_AssignUtf8(string, text); return;
    case ENC_ESCAPED: string.AssignEscaped(text); return;
    case ENC_LATIN1: string.AssignBytes(text); return;
    default:
      if (IsTableType(type)) {
        string.Clear();
        if (!text.empty()) wstr_FromTable(type, text, string);
        return;
      }
      // A type with neither a case nor a table leaves the string empty.
      string.Clear();
  }
}

std::string wstr_ToEncoded(const WString& string, int type, size_t limit) {
  switch (type) {
    case ENC_UTF8: return wstr_ToUtf8(string, limit);
    case ENC_ESCAPED: {
      std::string out = string.ToEscaped();
      if (limit != std::string::npos && out.size() > limit) {
        // Cutting the finished text could part an ESC from its two code bytes, so WString converts
        // again into a buffer of the limited size.
        std::vector<char> buffer(limit + 1);
        int n = string.ToEscaped(buffer.data(), static_cast<int>(buffer.size()));
        out.assign(buffer.data(), static_cast<size_t>(n));
      }
      return out;
    }
    case ENC_LATIN1: {
      std::string out = string.ToLatin1();
      if (limit != std::string::npos && out.size() > limit) out.resize(limit);
      return out;
    }
    default:
      if (IsTableType(type)) return wstr_ToTable(type, string, limit);
      if (type >= ENC_LOW_BYTES_FIRST && type <= ENC_LOW_BYTES_LAST) return wstr_ToLowBytes(string, limit);
      return Replacements(string, limit);
  }
}

// One byte of size is kept for the closing NUL, which the returned count leaves out; a size of 1
// gives an empty string and 0.
int wstr_ToEncoded(const WString& string, int type, char* buffer, int size) {
  if (!buffer || size <= 0) return 0;
  std::string out = wstr_ToEncoded(string, type, static_cast<size_t>(size - 1));
  out.copy(buffer, out.size());
  buffer[out.size()] = '\0';
  return static_cast<int>(out.size());
}

int wstr_ByteLengthFor(int type, const WString& string) {
  switch (type) {
    case ENC_UTF16:
    case ENC_UTF16_SWAPPED: return string.Length();
    case ENC_UTF8: return wstr_ByteLengthUtf8(string);
    case ENC_ESCAPED: return wstr_ByteLengthEscaped(string);
    default: return wstr_SizeInCodePage(type, string);
  }
}

// Three characters give 4 for a type with a code page, such as ENC_LATIN1, and 3 for ENC_KOI8_U.
int wstr_SizeInCodePage(int type, const WString& string) {
  return wstr_CodePageOf(type) != 0 ? string.Length() + 1 : string.Length();
}
