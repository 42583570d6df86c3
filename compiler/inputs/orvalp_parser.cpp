#include "compiler/inputs/orvalp_parser.h"

#include <string>
#include <utility>
#include <vector>

#include "base/names/entry_directive.h"
#include "base/names/logical_names.h"
#include "base/text/cstr.h"
#include "base/text/wchar.h"
#include "base/names/char_stream.h"

namespace {

constexpr int kLineMark = -1;  // a source line's end inside a comment

bool IsBlank(int c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v'; }

bool NoCase(std::string_view a, std::string_view b) { return cstr_CompareNoCase(a, b) == 0; }

// The elements whose content is never shown, and which raise the hiding
// level from their start tag to their end tag.
bool HidesContent(std::string_view name) {
  return name == "TITLE" || name == "NOTE" || name == "HEAD" || name == "COND";
}

// Lines being built: the current line and those finished before it. The
// first line of a buffer may grow to 9,998 characters, every later one to
// 998; a longer line is broken at its last blank within the limit, the
// blank dropped, or at the limit when it has no blank.
class LineBuffer {
 public:
  void Add(char16_t c) {
    current_ += c;
    for (;;) {
      std::size_t limit = finished_.empty() ? kOrvalpFirstLineLimit : kOrvalpLineLimit;
      if (current_.size() <= limit) return;
      std::size_t blank = current_.rfind(u' ', limit);
      if (blank != std::u16string::npos) {
        finished_.push_back(current_.substr(0, blank));
        current_.erase(0, blank + 1);
      } else {
        finished_.push_back(current_.substr(0, limit));
        current_.erase(0, limit);
      }
    }
  }
  // Ends the current line, also when it is empty.
  void FinishLine() {
    finished_.push_back(std::move(current_));
    current_.clear();
  }
  // Hands out the finished lines and the current one when not empty, and
  // empties the buffer.
  template <typename Take>
  void TakeOut(Take take) {
    if (!current_.empty()) FinishLine();
    for (std::u16string& line : finished_) take(line);
    finished_.clear();
  }

 private:
  std::u16string current_;
  std::vector<std::u16string> finished_;
};

class OrvalpParser {
 public:
  OrvalpParser(CharStream& in, OrvalpHandler& handler, LogicalNames* names)
      : in_(in), handler_(handler), names_(names) {}
  int Run();

 private:
  // The character at the cursor as the text sees it: an ESC sequence is one
  // character, byte 0x80 the euro sign. An ESC cut off by the line's end
  // is dropped (answers -1).
  int ReadChar();
  // Skips blanks, line ends counting as blanks; answers the character then
  // at the cursor, 0 at the end of the input.
  int SkipBlanks();
  // Characters up to a blank, the line's end or one of `stops`.
  std::string ReadWord(std::string_view stops);
  // A source line's end that directly follows a construct goes with it.
  void SwallowLineEnd() {
    if (in_.AtLineEnd()) in_.Next();
  }
  // Skips blanks; true at the end of the input or after the tag's '>'.
  bool TagEnds();
  // The words up to '>' joined by single blanks; the '>' is consumed.
  std::string ReadWords();

  void LineEnd();
  void Flush();
  bool Comment();
  int Declaration();
  void Instruction();
  void EndTag();
  void StartTag();
  void Entity();
  void AddText(int c) {
    if (c >= 0) text_.Add(static_cast<char16_t>(c));
  }

  CharStream& in_;
  OrvalpHandler& handler_;
  LogicalNames* names_;
  int level_ = 1;
  int depth_ = 0;
  std::vector<std::string> elements_;
  std::vector<int> hide_;
  LineBuffer text_;
  LineBuffer comment_;
  // The last non-empty text line taken out since the last start tag: the
  // condition of a COND element.
  std::string last_line_;
  // Set once a search for "-->" ran to the end of the input: no later
  // comment can close either, so none is searched for again.
  bool no_comment_end_ = false;
};

int OrvalpParser::ReadChar() {
  int c = in_.Next();
  if (c == 0x80) return 0x20AC;
  if (c != kEscapeByte) return c;
  if (in_.AtLineEnd()) return -1;
  unsigned high = static_cast<unsigned>(in_.Next());
  if (in_.AtLineEnd()) return -1;
  unsigned low = static_cast<unsigned>(in_.Next());
  return wchar_FromEscapeCode((high << 8) | low);
}

int OrvalpParser::SkipBlanks() {
  for (;;) {
    if (in_.AtLineEnd()) {
      if (in_.Next() == 0) return 0;
      continue;
    }
    int c = in_.Peek();
    if (c == 0 || !IsBlank(c)) return c;
    in_.Next();
  }
}

std::string OrvalpParser::ReadWord(std::string_view stops) {
  std::string word;
  while (!in_.AtLineEnd()) {
    int c = in_.Peek();
    if (c == 0 || IsBlank(c) || stops.find(static_cast<char>(c)) != std::string_view::npos) break;
    word += static_cast<char>(in_.Next());
  }
  return word;
}

bool OrvalpParser::TagEnds() {
  int c = SkipBlanks();
  if (c == 0) return true;
  if (c != '>') return false;
  in_.Next();
  return true;
}

std::string OrvalpParser::ReadWords() {
  std::string words;
  while (!TagEnds()) {
    if (!words.empty()) words += ' ';
    words += ReadWord(">");
  }
  return words;
}

void OrvalpParser::Flush() {
  text_.TakeOut([this](const std::u16string& line) {
    WString text = WString::FromWide(line);
    if (!line.empty()) last_line_ = text.ToEscaped();
    if (level_ == 0) handler_.TextLine(text);
  });
}

void OrvalpParser::LineEnd() {
  text_.FinishLine();
  Flush();
  handler_.LineDone();
}

// After "<!": a comment when "--" follows and "-->" closes it before the end
// of the input; otherwise the caller reads a declaration from here.
bool OrvalpParser::Comment() {
  if (no_comment_end_) return false;
  in_.Mark();
  if (in_.AtLineEnd() || in_.Next() != '-' || in_.AtLineEnd() || in_.Next() != '-') {
    in_.Reset();
    return false;
  }
  std::vector<int> raw;
  auto closed = [&raw] {
    std::size_t n = raw.size();
    return n >= 3 && raw[n - 3] == '-' && raw[n - 2] == '-' && raw[n - 1] == '>';
  };
  for (;;) {
    if (in_.AtLineEnd()) {
      if (in_.Next() == 0) {
        no_comment_end_ = true;
        in_.Reset();
        return false;
      }
      raw.push_back(kLineMark);
      continue;
    }
    int c = ReadChar();
    if (c == 0) {
      no_comment_end_ = true;
      in_.Reset();
      return false;
    }
    if (c >= 0) raw.push_back(c);
    if (closed()) break;
  }
  in_.Commit();
  raw.resize(raw.size() - 3);
  // The text before the comment on its line is dropped: it is flushed while
  // the comment raises the hiding level.
  ++level_;
  Flush();
  handler_.CommentBegins();
  for (int c : raw) {
    if (c == kLineMark) {
      comment_.FinishLine();
    } else {
      comment_.Add(static_cast<char16_t>(c));
    }
  }
  comment_.TakeOut([this](const std::u16string& line) {
    handler_.TextLine(WString::FromWide(line));
    handler_.LineDone();
  });
  handler_.CommentEnds();
  --level_;
  SwallowLineEnd();
  return true;
}

// After "<!": 0, or -1 for a DOCTYPE of another document type.
int OrvalpParser::Declaration() {
  std::string name = ReadWord(">");
  std::string rest = ReadWords();
  if (NoCase(name, "DOCTYPE")) {
    // "ORVALP" alone names no document type definition: too short.
    if (rest.size() > 6 && rest.starts_with("ORVALP")) {
      SwallowLineEnd();
      return 0;
    }
    handler_.Declaration(name, rest);
    return -1;
  }
  handler_.Declaration(name, rest);
  SwallowLineEnd();
  return 0;
}

void OrvalpParser::Instruction() {
  std::string name = ReadWord(">");
  std::string rest = ReadWords();
  handler_.ProcessingInstruction(name, rest);
  SwallowLineEnd();
}

void OrvalpParser::EndTag() {
  std::string name = ReadWord(">");
  // Anything after a blank up to the '>' is ignored.
  while (!TagEnds()) in_.Next();
  std::size_t open = elements_.size();
  while (open > 0 && elements_[open - 1] != name) --open;
  if (open > 0) {
    Flush();
    while (elements_.size() >= open) {
      handler_.EndElement(elements_.back(), 0);
      elements_.pop_back();
    }
  }
  if (HidesContent(name)) --level_;
  if (!hide_.empty() && hide_.back() == depth_) {
    hide_.pop_back();
    --level_;
  }
  --depth_;
  if (name == "COND" && names_ != nullptr) {
    // A false condition hides the rest of the enclosing element: the depth
    // now is that element's, which its end tag finds on the hide stack.
    EntryDirective directive;
    if (directive.Parse("%if " + last_line_) == DIRECTIVE_IF && directive.expression &&
        names_->EvalCondition(*directive.expression) == 0) {
      hide_.push_back(depth_);
      ++level_;
    }
  }
}

void OrvalpParser::StartTag() {
  std::string name = ReadWord(">");
  std::vector<std::pair<std::string, std::string>> attributes;
  bool hidden = false;
  while (!TagEnds()) {
    std::string attribute = ReadWord("=>");
    std::string value;
    if (SkipBlanks() == '=') {
      in_.Next();
      int quote = SkipBlanks();
      if (quote == '"' || quote == '\'') {
        in_.Next();
        while (!in_.AtLineEnd() && in_.Peek() != quote) value += static_cast<char>(in_.Next());
        if (!in_.AtLineEnd()) in_.Next();
      } else {
        value = ReadWord(">");
      }
    } else if (attribute.empty()) {
      in_.Next();  // a stray character: nothing names it
      continue;
    }
    if (NoCase(attribute, "HIDDEN")) hidden = true;
    attributes.emplace_back(std::move(attribute), std::move(value));
  }
  if (HidesContent(name)) ++level_;
  if (name == "BODY") --level_;
  ++depth_;
  if (hidden) {
    hide_.push_back(depth_);
    ++level_;
  }
  Flush();
  last_line_.clear();
  elements_.push_back(name);
  handler_.StartElement(name, 0);
  if (!attributes.empty()) {
    handler_.AttributesBegin();
    for (const auto& [attribute, value] : attributes) handler_.Attribute(attribute, value);
    handler_.AttributesEnd();
  }
  handler_.AfterAttributes(name);
  SwallowLineEnd();
}

// After '&': "name;" on the same line is an entity reference; anything else
// leaves the '&' standing for itself, and what follows is read as text.
void OrvalpParser::Entity() {
  in_.Mark();
  std::string name = ReadWord(";&<>");
  if (!name.empty() && !in_.AtLineEnd() && in_.Peek() == ';') {
    in_.Next();
    in_.Commit();
    handler_.EntityReference(name);
    if (name == "gt") AddText('>');
    if (name == "lt") AddText('<');
    if (name == "amp") AddText('&');
    return;
  }
  in_.Reset();
  handler_.EntityReference("amp");
  AddText('&');
}

int OrvalpParser::Run() {
  handler_.StartDocument();
  for (;;) {
    if (in_.AtLineEnd()) {
      if (in_.Next() == 0) break;
      LineEnd();
      continue;
    }
    int c = in_.Peek();
    if (c == 0) break;
    if (c == '&') {
      in_.Next();
      Entity();
      continue;
    }
    if (c != '<') {
      AddText(ReadChar());
      continue;
    }
    in_.Next();
    int after = in_.AtLineEnd() ? ' ' : in_.Peek();
    if (after == '!') {
      in_.Next();
      if (!Comment() && Declaration() != 0) return -1;
    } else if (after == '?') {
      in_.Next();
      Instruction();
    } else if (after == '/') {
      in_.Next();
      EndTag();
    } else if (IsBlank(after) || after == '>' || after == 0) {
      AddText('<');  // no name follows: a plain character
    } else {
      StartTag();
    }
  }
  Flush();
  handler_.LineDone();
  while (!elements_.empty()) {
    handler_.EndElement(elements_.back(), 0);
    elements_.pop_back();
  }
  handler_.EndDocument();
  return in_.error();
}

}  // namespace

int orvalp_parse(CharStream& in, OrvalpHandler& handler, LogicalNames* names) {
  OrvalpParser parser(in, handler, names);
  return parser.Run();
}
