// XML documents: a tree under a root element "xml", read from lines and
// written one tag per line.
//
// Writing (xml_WriteNodes) puts every tag on a line of its own: an element
// gives "<name", its first attribute as " name=value" (the value as stored,
// quotes included when the tree holds them; the others are not written),
// then ">" when it has children or "/>" when not; after its children the
// line "</name>". A text gives one line, with '&' and '<' written as
// entities so that the reader gets the same text back. An "embeddeddoc"
// element whose first child is a text names a file: the file's encoded
// lines and an empty line are written in place of the children. The walk
// keeps no stack of its own beyond the tree's parent links, so any depth
// can be written.
#pragma once

#include <memory>
#include <string>

#include "base/names/stream_node.h"
#include "web/web_streams.h"
#include "web/xml_node.h"

// Writes the chain (the node and its following siblings). 0 or the writer's
// failure (-1 when an embedded file cannot be read).
int xml_WriteNodes(const XmlNode* chain, OutStream& writer);

// Life: constructed empty -> SetInput (a line reader, owned) -> Parse, or
// ReadStream / ParseText -> root() until the next parse or SetRoot.
class XmlDocument {
 public:
  XmlDocument() = default;
  virtual ~XmlDocument() = default;
  XmlDocument(const XmlDocument&) = delete;
  XmlDocument& operator=(const XmlDocument&) = delete;

  void SetInput(RefPtr<LineReader> input) { input_ = std::move(input); }
  // Opens, parses and closes the input; the root, or null when there is no
  // input or it failed (the tree is then discarded).
  XmlElement* Parse();
  // Parses a document from a stream of lines: 0 when a tree was built, -1
  // when not, or the stream's failure.
  int ReadStream(InStream& lines);
  // Parses a text held in memory (an answer body); the root or null.
  XmlElement* ParseText(std::string text);

  XmlElement* root() const { return root_.get(); }
  // Frees the old tree and keeps the node when it is an element.
  void SetRoot(std::unique_ptr<XmlNode> node);
  int mode() const { return mode_; }
  void set_mode(int mode) { mode_ = mode; }

  // The line "<?xml version="1.0"?>", then the root's children. 0 or the
  // writer's failure.
  int Write(OutStream& writer) const;

 private:
  RefPtr<LineReader> input_;
  int mode_ = 0;
  std::unique_ptr<XmlElement> root_;
};

// A request body: a document whose root is "xml", written into its own
// `StringListWriter` without the XML declaration line.
class XmlRequest : public XmlDocument {
 public:
  XmlRequest();
  // Writes the root's children into output(); 0 or the failure.
  int Write();
  // Adds the lock-status query: propfind (xmlns "DAV:") holding prop
  // holding supportedlock.
  void AddLockQuery();
  StringListWriter& output() { return output_; }

 private:
  StringListWriter output_;
};
