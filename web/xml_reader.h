// Reading XML text into an element tree.
//
// The reader is tolerant and line-oriented: it never rejects its input.
// Unbalanced end tags are ignored, elements left open stay open to the end,
// text is kept per line (a line of text between tags is one text node, an
// empty line an empty one), and characters below 33 read as blanks. The
// usual entities and character references are decoded ("&amp;", "&#38;",
// "&#x26;"); an entity it does not know stays as written. Texts, names and
// values are UTF-8 and become 16-bit texts.
//
// The element after the start tag "embeddeddoc" is followed by the lines of
// a whole file (see web/embedded_doc.h); they are decoded into a temporary
// file whose name becomes the element's text.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "base/names/char_stream.h"
#include "web/xml_node.h"

// The parser's state: the text collected since the last tag, the open
// elements, and the root (an element "xml" that holds what is read).
//
// The builder also keeps what a strict reader would refuse, for the
// callers that must not take a broken document for a whole one (a server's
// answer cut short, with a wrong end tag or sent twice): WellFormed.
class XmlBuilder {
 public:
  XmlBuilder();

  // Hands each element that closes at `depth` (1 is the document's root
  // element) to `taken` while it is still in the tree, then frees it with
  // the siblings before it: a long answer is read in the memory of one
  // such element.
  void StreamAt(int depth, std::function<void(const XmlElement&)> taken);
  // True when what was read is one root element, closed, and every end tag
  // closed the element open at that point.
  bool WellFormed() const { return roots_ == 1 && open_.size() == 1 && !mismatched_; }

  std::string& text() { return text_; }
  // Adds the collected text (UTF-8) as a text node of the open element and
  // empties it; an empty text only with keep_empty.
  void FlushText(bool keep_empty);
  XmlElement* StartElement(std::string_view name);
  // Closes the innermost open element (never the root).
  void CloseCurrent();
  // Closes the innermost open element when its name equals the name
  // ignoring case; otherwise nothing.
  void EndElement(std::string_view name);
  XmlElement* open() const { return open_.back(); }
  std::unique_ptr<XmlElement> TakeRoot();

 private:
  // Closes the innermost open element.
  void Pop();

  std::string text_;
  std::unique_ptr<XmlElement> root_;
  std::vector<XmlElement*> open_;
  int roots_ = 0;
  bool mismatched_ = false;
  size_t stream_depth_ = 0;
  std::function<void(const XmlElement&)> taken_;
};

// Parses the stream into the builder until the input ends. 0, or the
// stream's failure (the caller then discards the tree).
int xml_ParseLoop(CharStream& in, XmlBuilder& builder);

// The text with every known entity and character reference decoded.
std::string xml_DecodeEntities(std::string_view text);
