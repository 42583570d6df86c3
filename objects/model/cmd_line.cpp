/*
 * Builds the line by appending pieces, each led by one blank; Quote turns a"b into "a""b" and
 * empty text into "".
 */
#include "objects/model/cmd_line.h"

std::string CmdLine::Quote(std::string_view text) {
  std::string out;
  out.reserve(text.size() + 2);
  out += '"';
  for (char c : text) {
    out += c;
    if (c == '"') out += '"';
  }
  out += '"';
  return out;
}

CmdLine& CmdLine::Arg(std::string_view value) {
  text_ += ' ';
  text_ += Quote(value);
  return *this;
}

CmdLine& CmdLine::Word(std::string_view word) {
  text_ += ' ';
  text_ += word;
  return *this;
}
