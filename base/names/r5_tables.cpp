// The release-5 mapping tables "r5markup.anp" and "r5format.anp".
#include <cstdlib>

#include "base/names/r5_converter.h"
#include "base/names/text_file_stream.h"
#include "base/parse/parser.h"
#include "base/parse/parser_table.h"
#include "base/names/path_names.h"
#include "base/text/cstr.h"

namespace r5markup {
#include "r5markup_table.inc"
}
namespace r5format {
#include "r5format_table.inc"
}

namespace {

// Item actions of the markup grammar.
enum : int {
  // Compared with what ItemCode answers, so these must equal the action numbers in the included
  // markup table.
  kCode = 1,
  kClass = 2,
  kFirst = 3,
  kSecond = 4,
  kLanguage = 5,
  kFrom = 6,
  kTo = 7,
  kFromChar = 8,
  kToChar = 9,
};
// Item actions of the format grammar.
enum : int { kFormatName = 1, kFormatNumber = 2 };

// Text without digits gives 0, which the format table treats as no number.
int ToInt(const std::string& text) { return static_cast<int>(std::strtol(text.c_str(), nullptr, 10)); }

// A file that cannot be opened gives the same empty list as an empty file.
std::vector<std::string> ReadLines(const std::string& path) {
  std::vector<std::string> lines;
  TextFileStream stream;
  if (stream.OpenRead(std::string_view(path)) != 1) return lines;
  std::string line;
  while (stream.ReadLineBuffer(line) == 1) lines.push_back(line);
  stream.Close();
  return lines;
}

}  // namespace

std::string r5_FindTableFile(std::string_view name) { return path_FindFile(name, "", ""); }

void r5_ParseMarkupLines(const std::vector<std::string>& lines, R5MarkupTable& table) {
  Parser parser;
  parser.Init(true, true, r5markup::r5markup_table);
  for (const std::string& line : lines) {
    size_t pos = 0;
    if (parser.Parse(line, pos) != 0) continue;
    // Set anew for each line, so that nothing carries over from the one before; -1 marks a code or
    // character the line did not give.
    int code = -1, markup_class = 0, first = 0, second = 0, language = 0;
    int from = 0, to = 0, from_char = -1, to_char = -1;
    for (size_t i = 0; !parser.AtEnd(i); ++i) {
      switch (parser.ItemCode(i)) {
        case kCode: code = ToInt(parser.TakeText(i)); break;
        // Tags are stored as they come, so the grammar must number its classes and languages as
        // the R5_CLASS_ and R5_LANG_ enums do.
        case kClass: markup_class = parser.ItemTag(i); break;
        case kFirst: first = ToInt(parser.TakeText(i)); break;
        case kSecond: second = ToInt(parser.TakeText(i)); break;
        case kLanguage: language = parser.ItemTag(i); break;
        case kFrom: from = parser.ItemTag(i); break;
        case kTo: to = parser.ItemTag(i); break;
        case kFromChar: from_char = ToInt(parser.TakeText(i)); break;
        case kToChar: to_char = ToInt(parser.TakeText(i)); break;
        default: break;
      }
    }
    // A class makes this a code line; without one it is read as a mapping from a character of one
    // language to another.
    if (markup_class != 0) {
      if (code <= 0 || code >= 32) continue;
      if (markup_class == R5_CLASS_LANGUAGE) {
        // Decode takes the first value as the language to switch to, so the language replaces a
        // number read from the line.
        first = language;
        if (language == R5_LANG_SYMBOL) table.symbol_code = code;
        if (language == R5_LANG_USER) table.user_code = code;
      }
      table.codes[code] = {markup_class, first, second};
      // Characters below 32 get no pair, as Decode writes no markup for them. A repeated code
      // replaces its entry in codes but adds another pair, and Encode takes the earliest pair for
      // a character.
      if (second >= 32 && second < 256)
        table.pairs.emplace_back(static_cast<unsigned char>(second), static_cast<unsigned char>(code));
      continue;
    }
    if (from == 0 || from_char < 0 || from_char >= 256 || to_char < 0 || to_char >= 256) continue;
    unsigned char value = static_cast<unsigned char>(to_char);
    if (from == R5_LANG_USER && to == R5_LANG_SYMBOL) table.user_to_symbol[from_char] = value;
    if (from == R5_LANG_GRAPHIC && to == R5_LANG_SYMBOL) table.graphic_to_symbol[from_char] = value;
    if (from == R5_LANG_GRAPHIC && to == R5_LANG_GRAPHIC) table.graphic_to_graphic[from_char] = value;
  }
  // Encode writes this code to reset the language; a first value of 0 keeps the present one.
  if (table.codes[26].first != 0) table.reset_code = table.codes[26].first;
}

void r5_LoadMarkupTable() {
  std::string path = r5_FindTableFile("r5markup.anp");
  if (path.empty()) return;
  // Opened once before Clear, so that an unreadable file leaves the table as it was.
  TextFileStream probe;
  if (probe.OpenRead(std::string_view(path)) != 1) return;
  probe.Close();
  R5MarkupTable& table = r5_Markup();
  table.Clear();
  r5_ParseMarkupLines(ReadLines(path), table);
}

int r5_FormatNumberIn(const std::vector<std::string>& lines, std::string_view format_name) {
  Parser parser;
  parser.Init(true, true, r5format::r5format_table);
  for (const std::string& line : lines) {
    size_t pos = 0;
    if (parser.Parse(line, pos) != 0) continue;
    std::string name;
    int number = 0;
    for (size_t i = 0; !parser.AtEnd(i); ++i) {
      if (parser.ItemCode(i) == kFormatName) name = parser.TakeText(i);
      if (parser.ItemCode(i) == kFormatNumber) number = ToInt(parser.TakeText(i));
    }
    if (number == 0 || name.empty()) continue;
    // The first fitting line wins and DEFAULT fits whatever name is asked for, so a DEFAULT line
    // hides those after it.
    if (cstr_CompareNoCase(name, format_name) == 0 || cstr_CompareNoCase(name, "DEFAULT") == 0) return number;
  }
  return 0;
}

// Finds and reads the table again at each call; 0 also stands for a missing table.
int r5_FormatNumber(std::string_view format_name) {
  std::string path = r5_FindTableFile("r5format.anp");
  if (path.empty()) return 0;
  return r5_FormatNumberIn(ReadLines(path), format_name);
}
