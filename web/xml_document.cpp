/*
 * Turns a line stream into an element tree through a character stream and a builder; each parse
 * frees the old tree first, so earlier node pointers are dead even when it fails.
 */
#include "web/xml_document.h"

#include "base/names/char_stream.h"
#include "web/xml_reader.h"

XmlElement* XmlDocument::Parse() {
  root_.reset();
  if (!input_) return nullptr;
  if (input_->Open() != 0) return nullptr;
  ReadStream(*input_.get());
  input_->Close();
  return root_.get();
}

int XmlDocument::ReadStream(InStream& lines) {
  root_.reset();
  CharStream in(&lines);
  XmlBuilder builder;
  int result = xml_ParseLoop(in, builder);
  if (result != 0) return result;
  root_ = builder.TakeRoot();
  return root_ ? 0 : -1;
}

XmlElement* XmlDocument::ParseText(std::string text) {
  SetInput(RefPtr<LineReader>::Adopt(
      new LineReader(RefPtr<InStream>::Adopt(new TextMemoryReader(std::move(text))))));
  return Parse();
}

void XmlDocument::SetRoot(std::unique_ptr<XmlNode> node) {
  root_.reset();
  // Ownership is released only after the check, so a node of another kind is freed with the
  // parameter.
  if (node != nullptr && node->AsElement() != nullptr) root_.reset(node.release()->AsElement());
}
