// The tokenizer of ORVALP markup: an SGML-like text whose visible part is the
// text of its BODY.
//
// orvalp_parse reads the markup character by character from a CharStream
// (over the 8-bit escaped form of the document; an ESC and its two code bytes
// are one character) and reports what it meets to an OrvalpHandler. The text
// it reports through TextLine is what a reader of the document sees:
//   - everything before BODY, and the content of TITLE, NOTE, HEAD and COND,
//     is hidden; so is the content of an element with a HIDDEN attribute;
//   - a COND element whose text is a false condition ("%if " + the text,
//     evaluated in the condition environment) hides the rest of the element
//     that encloses it;
//   - a comment's text is reported as lines of its own, hidden or not;
//   - entities gt, lt and amp give their character, other entities nothing,
//     and an '&' that starts no entity stands for itself;
//   - each source line of visible text gives one line, also when empty; a
//     tag flushes the text before it as a line of its own; a comment,
//     declaration, processing instruction or start tag that ends its source
//     line takes that line end with it.
// A text line longer than 9,998 characters is broken at its last blank
// within that limit (or at the limit when it has none), and every further
// piece of the same source line at 998 characters; the blank at a break is
// dropped, nothing else is lost.
#pragma once

#include <string_view>

#include "base/text/wstring.h"

class CharStream;
class LogicalNames;

// The callbacks of the tokenizer; each does nothing here. Names and values
// are in the escaped 8-bit form.
class OrvalpHandler {
 public:
  virtual ~OrvalpHandler() = default;
  virtual void StartDocument() {}
  virtual void EndDocument() {}
  virtual void StartElement(std::string_view name, int flag) {
    (void)name;
    (void)flag;
  }
  virtual void AfterAttributes(std::string_view name) { (void)name; }
  virtual void EndElement(std::string_view name, int flag) {
    (void)name;
    (void)flag;
  }
  virtual void CommentBegins() {}
  virtual void CommentEnds() {}
  virtual void AttributesBegin() {}
  virtual void AttributesEnd() {}
  virtual void Attribute(std::string_view name, std::string_view value) {
    (void)name;
    (void)value;
  }
  virtual void ProcessingInstruction(std::string_view name, std::string_view rest) {
    (void)name;
    (void)rest;
  }
  virtual void TextLine(const WString& text) { (void)text; }
  virtual void EntityReference(std::string_view name) { (void)name; }
  virtual void Declaration(std::string_view name, std::string_view rest) {
    (void)name;
    (void)rest;
  }
  virtual int LineDone() { return 1; }
};

// Runs the tokenizer to the end of the stream. 0 at the end of the text; -1
// when a DOCTYPE names another document type than ORVALP; or the stream's
// read failure. Without an environment no COND hides what follows it.
int orvalp_parse(CharStream& in, OrvalpHandler& handler, LogicalNames* names = nullptr);

// The longest first line of a text buffer, and of every later line.
inline constexpr std::size_t kOrvalpFirstLineLimit = 9998;
inline constexpr std::size_t kOrvalpLineLimit = 998;
