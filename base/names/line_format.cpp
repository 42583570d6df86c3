/*
 * Turns one document entry into one line of the flat, release-5 or release-6 form and back,
 * without touching a stream. lfmt_EncodeEntry and lfmt_DecodeLine branch on the format and use the
 * smaller helpers for the flags byte, TABs, ESC sequences and character conversion. No state is
 * kept between calls, so the caller passes in what it knows of the document: format, converter,
 * table-line and PostScript flags. When decoding release 5, the caller should pass the same entry
 * again, because its old class can carry over to the next line.
 */
#include "base/names/line_format.h"

#include <cstdio>

#include "base/names/r5_converter.h"
#include "base/text/message.h"

namespace {

constexpr char kEsc = 27;
constexpr char kGs = 29;
constexpr char kUs = 31;
constexpr size_t kTabLimit = 300;

constexpr char kR5Signature[] = "\x05\x18\x03\x0f 1.0";
constexpr char kR6Signature[] = "\x05\x18\x03\x0f 6.0";

constexpr unsigned char kR5End = 0x08;
constexpr unsigned char kR5Begin = 0x06;
constexpr unsigned char kR5Expandable = 0x05;

bool IsWhite(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v'; }

std::string_view Trim(std::string_view text) {
  while (!text.empty() && IsWhite(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsWhite(text.back())) text.remove_suffix(1);
  return text;
}

// A release-5 table line holds a key and a value; only the value is text in
// the release-5 character set, the key is a name and stays as it is.
int ConvertTableLine(std::string_view text, std::string& out, bool to_r5, R5Converter* converter) {
  std::string key, value;
  r5_SplitTableLine(text, key, value);
  out = key;
  // A line without a value gets no separator either, so the result is the bare key.
  if (value.empty()) return 0;
  out += ", ";
  if (!converter) {
    out += value;
    return 0;
  }
  // The value is converted into a string of its own, so after a failure `out` holds the key and
  // separator but no half-converted value.
  std::string converted;
  int result = to_r5 ? converter->Encode(value, converted) : converter->Decode(value, converted);
  if (result != 0) return result;
  out += converted;
  return 0;
}

int ConvertWhole(std::string_view text, std::string& out, bool to_r5, R5Converter* converter) {
  if (!converter) {
    out.assign(text);
    return 0;
  }
  return to_r5 ? converter->Encode(text, out) : converter->Decode(text, out);
}

}  // namespace

std::string_view lfmt_R5Signature() { return {kR5Signature, sizeof kR5Signature - 1}; }
std::string_view lfmt_R6Signature() { return {kR6Signature, sizeof kR6Signature - 1}; }

int lfmt_KindOfSignature(std::string_view line) {
  if (line == lfmt_R6Signature()) return LFMT_R6;
  if (line == lfmt_R5Signature()) return LFMT_R5;
  return LFMT_FLAT;
}

int lfmt_IsPostScript(std::string_view text) {
  size_t i = 0;
  while (i < text.size() && static_cast<unsigned char>(text[i]) < 32) ++i;
  return text.substr(i).starts_with("%!PS") ? 1 : 0;
}

void lfmt_TabsToBlanks(std::string& out, std::string_view text) {
  out.clear();
  // Columns count from 0. In "ab", TAB, "c" the TAB starts at column 2 and yields six blanks, so
  // "c" lands at column 8. A TAB already on a stop yields eight, because the loop writes before it
  // tests.
  size_t column = 0;
  for (char c : text) {
    // The limit also cuts text that has no TABs, and the inner loop tests it again so that a TAB
    // cannot run past it.
    if (out.size() >= kTabLimit) break;
    if (c == '\t') {
      do {
        out += ' ';
        ++column;
      } while (column % 8 != 0 && out.size() < kTabLimit);
      continue;
    }
    out += c;
    if (static_cast<unsigned char>(c) >= 32) ++column;
  }
}

void lfmt_BlanksToTabs(std::string& out, std::string_view text) {
  out.clear();
  out.reserve(text.size());
  size_t column = 0;
  size_t run = 0;  // blanks seen but not yet written
  for (char c : text) {
    if (c == ' ') {
      ++run;
      ++column;
      if (column % 8 == 0) {
        // At a stop the pending run becomes a TAB, but a lone blank stays, since a TAB would save
        // nothing. "ab", six blanks and "c" reach column 8 with a run of 6 and become "ab", TAB,
        // "c".
        out += run >= 2 ? '\t' : ' ';
        run = 0;
      }
      continue;
    }
    if (c == '\t') {
      run = 0;  // blanks before a TAB add nothing
      out += c;
      // A TAB ends on a stop, and columns matter here modulo 8, so 0 serves as well as the true
      // column.
      column = 0;
      continue;
    }
    out.append(run, ' ');
    run = 0;
    out += c;
    if (static_cast<unsigned char>(c) >= 32) ++column;
  }
  // Trailing blanks that did not reach a stop are kept as blanks.
  out.append(run, ' ');
}

void lfmt_EscapeFlat(std::string& out, std::string_view line) {
  out.clear();
  out.reserve(line.size());
  for (char c : line) {
    switch (c) {
      case kEsc:
        // ESC itself has to be escaped. Otherwise a literal ESC 'x' '$' in the line would come
        // back as a GS.
        out += "\x1bx ";
        break;
      case kGs:
        out += "\x1bx$";
        break;
      case kUs:
        out += "\x1bx%";
        break;
      default:
        out += c;
    }
  }
}

void lfmt_UnescapeFlat(std::string& out, std::string_view text) {
  out.clear();
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    // Both following characters must be present. An ESC that starts none of the three known
    // sequences is copied through unchanged.
    if (text[i] == kEsc && i + 2 < text.size() && text[i + 1] == 'x') {
      char c = text[i + 2];
      char literal = c == ' ' ? kEsc : c == '$' ? kGs : c == '%' ? kUs : 0;
      if (literal) {
        out += literal;
        i += 2;
        continue;
      }
    }
    out += text[i];
  }
}

unsigned char lfmt_R6Flags(const DocEntry& entry) {
  unsigned flags = 0;
  if (entry.kind == ENTRY_BEGIN) flags |= 0x01;
  // Bits 0x0C hold the code: 3, 27, or 0x04 for any other value, which reads back as 28. A
  // beginning entry of class 26 with code 28 and no other flag gives 0x01 + 0x04 + 0xA0 = 0xA5.
  flags |= entry.code == 3 ? 0x08 : entry.code == 27 ? 0x0C : 0x04;
  if (entry.expandable) flags |= 0x02;
  if (entry.second_flag) flags |= 0x10;
  switch (entry.entry_class) {
    case 7: flags |= 0x20; break;
    case 4: flags |= 0x40; break;
    case 24: flags |= 0x60; break;
    case 25: flags |= 0x80; break;
    case 26: flags |= 0xA0; break;
    case 23: flags |= 0xC0; break;
    // A class without a pattern leaves the top three bits zero, and lfmt_FromR6Flags reads that as
    // class 7.
    default: break;
  }
  return static_cast<unsigned char>(flags);
}

void lfmt_FromR6Flags(DocEntry& entry, unsigned char flags) {
  entry.kind = (flags & 0x01) ? ENTRY_BEGIN : ENTRY_CONTENT;
  switch (flags & 0x0C) {
    case 0x08: entry.code = 3; break;
    case 0x0C: entry.code = 27; break;
    default: entry.code = 28; break;
  }
  entry.expandable = (flags & 0x02) ? 1 : 0;
  entry.second_flag = (flags & 0x10) ? 1 : 0;
  switch (flags & 0xE0) {
    case 0x40: entry.entry_class = 4; break;
    case 0x60: entry.entry_class = 24; break;
    case 0x80: entry.entry_class = 25; break;
    case 0xA0: entry.entry_class = 26; break;
    case 0xC0: entry.entry_class = 23; break;
    default: entry.entry_class = 7; break;
  }
}

int lfmt_EncodeEntry(DocEntry& entry, std::string& line, R5Converter* converter, int table_line,
                     int postscript, int format, int tab_mode) {
  line.clear();
  if (format == LFMT_R6) {
    // The end entry is the empty line. Other entries have at least the flags byte, so the two
    // cannot be confused.
    if (entry.kind == ENTRY_END) return 0;
    line += static_cast<char>(lfmt_R6Flags(entry));
    line += entry.text;
    // The line does not contain the binary information. This flag tells the caller that
    // lfmt_WriteBinary has to follow, which is why the entry is not const.
    if (entry.entry_class == ENTRY_CLASS_BINARY) entry.binary_follows = 1;
    return 0;
  }
  if (format == LFMT_R5) {
    if (entry.kind == ENTRY_END) {
      line += static_cast<char>(kR5End);
      return 0;
    }
    unsigned char class_byte;
    if (entry.expandable) {
      // The expandable mark takes the place of the class byte, so the class of an expandable entry
      // is not stored. It also lets an expandable entry of a class that release 5 cannot hold pass
      // this check.
      class_byte = kR5Expandable;
    } else if (entry.entry_class == ENTRY_CLASS_TEXT || entry.entry_class == ENTRY_CLASS_TABLE) {
      class_byte = static_cast<unsigned char>(entry.entry_class);
    } else {
      msg_Report("Can not save as R5, not compatible object", MSG_ERROR);
      return -1;
    }
    if (entry.kind == ENTRY_BEGIN) line += static_cast<char>(kR5Begin);
    line += static_cast<char>(class_byte);
    std::string text;
    int result = 0;
    if (postscript) {
      text = entry.text;
    } else if (table_line) {
      result = ConvertTableLine(entry.text, text, true, converter);
    } else {
      result = ConvertWhole(entry.text, text, true, converter);
    }
    // On failure `line` already holds the leading bytes, so the caller must not write it.
    if (result != 0) return result;
    if (tab_mode) {
      std::string compressed;
      // Compression comes after conversion because decoding expands TABs before it converts; both
      // then count columns over release-5 text.
      lfmt_BlanksToTabs(compressed, text);
      line += compressed;
    } else {
      line += text;
    }
    return 0;
  }
  // Flat lines carry text alone: kind, class and flags are lost, and the converter is not used.
  lfmt_UnescapeFlat(line, entry.text);
  return 0;
}

int lfmt_DecodeLine(DocEntry& entry, std::string_view line, R5Converter* converter, int table_line,
                    int postscript, int format, int tab_mode, int flat_conversion) {
  if (format == LFMT_R6) {
    entry.Reset();
    if (line.empty()) {
      entry.kind = ENTRY_END;
      return 0;
    }
    lfmt_FromR6Flags(entry, static_cast<unsigned char>(line[0]));
    entry.text.assign(line.substr(1));
    return 0;
  }
  if (format == LFMT_R5) {
    // Saved before Reset, since a line holding just the begin byte takes over the class of the
    // entry decoded before it.
    int previous_class = entry.entry_class;
    entry.Reset();
    if (line.empty() || static_cast<unsigned char>(line[0]) == kR5End) {
      entry.kind = ENTRY_END;
      return 0;
    }
    size_t pos = 0;
    if (static_cast<unsigned char>(line[0]) == kR5Begin) {
      entry.kind = ENTRY_BEGIN;
      pos = 1;
      if (line.size() < 2) entry.entry_class = previous_class;
    }
    if (pos < line.size()) {
      // The byte after the optional begin byte is consumed whatever it is; an unknown value leaves
      // the class as Reset set it. Bytes 06 05 followed by "AB" give a beginning, expandable entry
      // with the text "AB".
      unsigned char class_byte = static_cast<unsigned char>(line[pos++]);
      if (class_byte == ENTRY_CLASS_TABLE) {
        entry.entry_class = ENTRY_CLASS_TABLE;
      } else if (class_byte == kR5Expandable) {
        entry.expandable = 1;
      }
    }
    std::string_view rest = line.substr(pos);
    // `rest` may become a view into this string, so it must live until the conversion below is
    // done.
    std::string expanded;
    if (tab_mode) {
      lfmt_TabsToBlanks(expanded, rest);
      rest = expanded;
    }
    if (postscript) {
      entry.text.assign(rest);
      return 0;
    }
    if (table_line) return ConvertTableLine(rest, entry.text, false, converter);
    return ConvertWhole(rest, entry.text, false, converter);
  }
  entry.Reset();
  // Decoding replaces the escaping here. With the flag set but no converter, the line is escaped
  // like other flat text.
  if (flat_conversion && converter) return converter->Decode(line, entry.text);
  lfmt_EscapeFlat(entry.text, line);
  return 0;
}

int lfmt_ParseBinaryInfo(std::string_view line, int& binary_kind, long long& size) {
  // Both results are set before any check, so they hold defined values even when -1 is returned.
  // The bytes 02, blank, "1024" give kind 1 and size 1024.
  binary_kind = 2;
  size = 0;
  if (!line.empty()) {
    if (line[0] == '\x01') binary_kind = 0;
    if (line[0] == '\x02') binary_kind = 1;
  }
  size_t pos = 0;
  while (pos < line.size() && !IsWhite(line[pos])) ++pos;
  if (pos == line.size()) return -1;
  std::string_view number = Trim(line.substr(pos));
  if (number.empty()) return -1;
  long long value = 0;
  for (char c : number) {
    if (c < '0' || c > '9') return -1;
    // Tested before the multiplication: a value up to 2^50 times ten plus a digit still fits a
    // long long, so the sum cannot overflow.
    if (value > (1LL << 50)) return -1;
    value = value * 10 + (c - '0');
  }
  size = value;
  return 0;
}

std::string lfmt_FormatBinaryInfo(int binary_kind, long long size) {
  // Kind 2 has no character of its own; byte 03 reads back as kind 2.
  char kind = binary_kind == 0 ? '\x01' : binary_kind == 1 ? '\x02' : '\x03';
  std::string line(1, kind);
  line += ' ';
  line += std::to_string(size);
  return line;
}
