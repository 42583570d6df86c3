/*
 * Turns an element tree back into text, one line for each tag or text node. Both Write methods
 * start at the children of the root, so the root "xml" element itself is never put out. Results
 * pass up unchanged: the first nonzero one from the stream or the file encoder ends the walk.
 */
#include "web/xml_document.h"

#include <string>

#include "base/sys/encodings.h"
#include "web/embedded_doc.h"

namespace {

std::string EscapedText(const WString& text) {
  std::string utf8 = wstr_ToUtf8(text);
  if (utf8.find_first_of("&<") == std::string::npos) return utf8;
  std::string out;
  // Each "&" grows by four bytes and each "<" by three, so the spare 8 covers two escapes before
  // the string must grow.
  out.reserve(utf8.size() + 8);
  for (char c : utf8) {
    if (c == '&') {
      out += "&amp;";
    } else if (c == '<') {
      out += "&lt;";
    } else {
      out += c;
    }
  }
  return out;
}

std::string OpenTag(const XmlNode& element) {
  std::string line = "<" + wstr_ToUtf8(element.name());
  if (const XmlNode* attribute = element.first_attribute()) {
    line += ' ';
    line += wstr_ToUtf8(attribute->name());
    const WString& value = attribute->AsAttribute()->value();
    if (value.Length() > 0) {
      line += '=';
      line += wstr_ToUtf8(value);
    }
  }
  // A childless element is complete here; the walk writes an end tag only for one opened with ">".
  line += element.first_child() != nullptr ? ">" : "/>";
  return line;
}

int CloseTag(const XmlNode& element, OutStream& writer) {
  return writer.WriteLine("</" + wstr_ToUtf8(element.name()) + ">");
}

}  // namespace

// Walks without recursion over the given node, its later siblings and all they hold. For a
// childless b inside a it writes "<a>", "<b/>", "</a>".
int xml_WriteNodes(const XmlNode* chain, OutStream& writer) {
  if (chain == nullptr) return 0;
  const XmlNode* stop = chain->parent();
  const XmlNode* node = chain;
  while (node != nullptr) {
    int result = 0;
    bool descend = false;
    if (const XmlText* text = node->AsText()) {
      result = writer.WriteLine(EscapedText(text->text()));
    } else if (node->AsElement() != nullptr) {
      result = writer.WriteLine(OpenTag(*node));
      const XmlNode* child = node->first_child();
      if (result == 0 && child != nullptr) {
        // The text child is a file name, and the file's encoded content goes out in its place.
        if (node->NameIs(u"embeddeddoc") && child->AsText() != nullptr) {
          result = xml_EncodeFile(child->AsText()->text().ToEscaped(), writer);
          // The reader stops at this empty line when it skips a document it could not decode.
          if (result == 0) result = writer.WriteLine("");
          if (result == 0) result = CloseTag(*node, writer);
        } else {
          descend = true;
        }
      }
    }
    if (result != 0) return result;
    if (descend) {
      node = node->first_child();
      continue;
    }
    // Up through the finished elements to the next sibling, closing each.
    while (node != nullptr && node->next() == nullptr) {
      node = node->parent();
      // The parent of the chain was not opened here, so it must not be closed.
      if (node == stop || node == nullptr) return 0;
      result = CloseTag(*node, writer);
      if (result != 0) return result;
    }
    if (node != nullptr) node = node->next();
  }
  return 0;
}

int XmlDocument::Write(OutStream& writer) const {
  int result = writer.WriteLine("<?xml version=\"1.0\"?>");
  if (result != 0 || root_ == nullptr) return result;
  return xml_WriteNodes(root_->first_child(), writer);
}

XmlRequest::XmlRequest() { SetRoot(std::make_unique<XmlElement>(WString("xml"))); }

int XmlRequest::Write() { return root() == nullptr ? 0 : xml_WriteNodes(root()->first_child(), output_); }

void XmlRequest::AddLockQuery() {
  XmlElement* propfind = root()->AddElement(WString("propfind"));
  // The quotes belong to the value, since OpenTag adds none.
  propfind->AddAttribute(WString("xmlns"), WString("\"DAV:\""));
  propfind->AddElement(WString("prop"))->AddElement(WString("supportedlock"));
}
