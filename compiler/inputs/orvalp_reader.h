// The visible text of an ORVALP markup document, line by line.
//
// Life of an OrvalpReader: constructed on a document handle (of a document
// that DocHandle::DetectKind finds DOC_SGML) and the run's condition
// environment, neither owned; Open reads the whole markup through the
// tokenizer (orvalp_parser.h) into a list of lines; NextLine hands them out
// in order; Close closes the reader node. NextLine answers -1 until an Open
// has succeeded.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "base/names/uncdoc_nodes.h"
#include "base/text/wstring.h"
#include "compiler/inputs/orvalp_parser.h"

class DocHandle;
class LogicalNames;

// Collects every reported text line, in order, into a list it does not own.
class OrvalpLineCollector : public OrvalpHandler {
 public:
  explicit OrvalpLineCollector(std::vector<WString>& lines) : lines_(lines) {}
  void StartElement(std::string_view name, int flag) override;
  void EndElement(std::string_view name, int flag) override;
  void CommentBegins() override { in_comment_ = true; }
  void CommentEnds() override { in_comment_ = false; }
  void TextLine(const WString& text) override { lines_.push_back(text); }
  int LineDone() override;

 private:
  std::vector<WString>& lines_;
  std::vector<std::string> elements_;
  bool output_ = false;
  bool in_comment_ = false;
};

class OrvalpReader {
 public:
  OrvalpReader(DocHandle& document, LogicalNames& names) : document_(document), names_(names) {}

  // Opens a reader node on the document (escaped 8-bit text) and reads the
  // whole markup. 0; -1 when no node could be made or a DOCTYPE names
  // another document type; or the node's failure.
  int Open();
  // The next line: 0; -2 after the last; -1 when Open did not succeed.
  int NextLine(WString& line);
  // Closes and deletes the reader node; its closing result (0 without one).
  int Close();

 private:
  DocHandle& document_;
  LogicalNames& names_;
  std::unique_ptr<UncDocReader> node_;
  std::vector<WString> lines_;
  std::size_t next_ = 0;
  bool ready_ = false;
};
