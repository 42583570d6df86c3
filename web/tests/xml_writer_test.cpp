// Writing trees one tag per line: the shapes, the WebDAV request bodies
// byte for byte, and a round trip through the reader.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "web/xml_document.h"
#include "web/tests/web_test_util.h"

namespace {

using webtest::U8;
using webtest::W;

// Expects each piece to be one line with its line end, and strips that: "<one>\r\n" becomes
// "<one>". A piece without it is reported, but the loop goes on.
std::vector<std::string> Lines(const StringListWriter& writer) {
  std::vector<std::string> lines;
  for (const std::string& piece : writer.pieces()) {
    EXPECT_TRUE(piece.ends_with("\r\n")) << piece;
    lines.push_back(piece.substr(0, piece.size() - 2));
  }
  return lines;
}

TEST(WebXmlWriter, ShapesOfElementsTextsAndAttributes) {
  XmlElement root(WString("xml"));
  root.AddElement(WString("empty"));
  // Given as plain text; the writer does the escaping, so '<' and '&' come out as "&lt;" and
  // "&amp;".
  root.AddElement(WString("one"))->AddText(W("a<b & c"));
  XmlElement* attributes = root.AddElement(WString("attrs"));
  // Values are written just as stored, so the single quotes are part of the value. The expected
  // line for this element shows the first attribute alone.
  attributes->AddAttribute(WString("first"), WString("'1'"));
  attributes->AddAttribute(WString("second"), WString("2"));
  // An empty value is written as the bare name, without an equals sign.
  root.AddElement(WString("flag"))->AddAttribute(WString("bare"), WString(""));
  StringListWriter writer;
  // Starting at the first child keeps the root "xml" itself out of the output.
  ASSERT_EQ(xml_WriteNodes(root.first_child(), writer), 0);
  EXPECT_EQ(Lines(writer), (std::vector<std::string>{"<empty/>", "<one>", "a&lt;b &amp; c", "</one>",
                                                     "<attrs first='1'/>", "<flag bare/>"}));
  // Only the node's chain is written: from "one" on, not its parent.
  StringListWriter tail;
  // Two steps on from "empty" pass "one" and land on "attrs", so two lines remain.
  ASSERT_EQ(xml_WriteNodes(root.first_child()->next()->next(), tail), 0);
  EXPECT_EQ(Lines(tail), (std::vector<std::string>{"<attrs first='1'/>", "<flag bare/>"}));
}

// Builds a propfind with one empty element per property, in the order given, which is also the
// order of the output.
XmlElement* AddPropfind(XmlNode& root, const std::vector<const char*>& properties) {
  XmlElement* propfind = root.AddElement(WString("propfind"));
  // The double quotes belong to the value, since the writer adds none; without them the body would
  // read xmlns=DAV:.
  propfind->AddAttribute(WString("xmlns"), WString("\"DAV:\""));
  XmlElement* prop = propfind->AddElement(WString("prop"));
  for (const char* property : properties) prop->AddElement(WString(property));
  return propfind;
}

TEST(WebXmlWriter, WebDavRequestBodiesByteForByte) {
  XmlRequest display;
  // The request's root only holds the tree: it does not appear in the output, which begins with
  // propfind.
  AddPropfind(*display.root(), {"displayname"});
  ASSERT_EQ(display.Write(), 0);
  EXPECT_EQ(display.output().Text(),
            "<propfind xmlns=\"DAV:\">\r\n<prop>\r\n<displayname/>\r\n</prop>\r\n</propfind>\r\n");

  XmlRequest listing;
  AddPropfind(*listing.root(), {"displayname", "href", "name", "iscollection"});
  ASSERT_EQ(listing.Write(), 0);
  EXPECT_EQ(listing.output().Text(),
            "<propfind xmlns=\"DAV:\">\r\n<prop>\r\n<displayname/>\r\n<href/>\r\n<name/>\r\n<iscollection/>\r\n"
            "</prop>\r\n</propfind>\r\n");

  XmlRequest lock_status;
  // Must give the same shape as AddPropfind would with the single property "supportedlock".
  lock_status.AddLockQuery();
  ASSERT_EQ(lock_status.Write(), 0);
  const std::string expected = "<propfind xmlns=\"DAV:\">\r\n<prop>\r\n<supportedlock/>\r\n</prop>\r\n</propfind>\r\n";
  EXPECT_EQ(lock_status.output().Text(), expected);
  // The total has to count the line ends too, or the announced length would fall short of the body
  // sent.
  EXPECT_EQ(lock_status.output().total(), expected.size()) << "the content length of the request";

  XmlRequest lock;
  XmlElement* lockinfo = lock.root()->AddElement(WString("lockinfo"));
  lockinfo->AddAttribute(WString("xmlns"), WString("\"DAV:\""));
  lockinfo->AddElement(WString("locktype"))->AddElement(WString("write"));
  lockinfo->AddElement(WString("lockscope"))->AddElement(WString("exclusive"));
  ASSERT_EQ(lock.Write(), 0);
  EXPECT_EQ(lock.output().Text(),
            "<lockinfo xmlns=\"DAV:\">\r\n<locktype>\r\n<write/>\r\n</locktype>\r\n<lockscope>\r\n<exclusive/>\r\n"
            "</lockscope>\r\n</lockinfo>\r\n");
  // The quoted value still names the namespace for a reader of the tree.
  EXPECT_TRUE(lockinfo->FindChild(u"locktype")->HasName(kDavNamespace, u"locktype"));
}

TEST(WebXmlWriter, DocumentRoundTripThroughTheReader) {
  XmlDocument document;
  document.SetRoot(std::make_unique<XmlElement>(WString("xml")));
  XmlElement* list = document.root()->AddElement(WString("D:list"));
  list->AddAttribute(WString("xmlns:D"), WString("\"DAV:\""));
  // The text holds a literal "&amp;". Its '&' is escaped once more on writing, giving
  // "a&amp;amp;b", and one decoding on reading restores it. A writer that left existing entities
  // alone would bring back "a&b" instead.
  list->AddElement(WString("D:item"))->AddText(W("a&amp;b <c> \xC3\xA9"));
  // An empty text is not the same as no text: this item must come back as '' while "D:none" comes
  // back as "-".
  list->AddElement(WString("D:item"))->AddText(W(""));
  list->AddElement(WString("D:none"));
  StringListWriter writer;
  ASSERT_EQ(document.Write(writer), 0);
  EXPECT_EQ(writer.pieces().front(), "<?xml version=\"1.0\"?>\r\n");

  XmlDocument again;
  XmlElement* root = again.ParseText(writer.Text());
  ASSERT_NE(root, nullptr);
  // Finding the element by URI shows that the quotes stored in the xmlns value were read as
  // delimiters, not as part of the namespace.
  const XmlNode* read = root->FindChildNs(kDavNamespace, u"list");
  ASSERT_NE(read, nullptr);
  std::vector<std::string> items;
  for (XmlNode* child = read->first_child(); child; child = child->next()) {
    WString text;
    // GetText's return value, not the string, tells an element with an empty text from one with
    // none.
    items.push_back(U8(child->name()) + "=" + (child->GetText(text) ? "'" + U8(text) + "'" : "-"));
  }
  EXPECT_EQ(items, (std::vector<std::string>{"D:item='a&amp;b <c> \xC3\xA9'", "D:item=''", "D:none=-"}));
}

TEST(WebXmlDocument, SetRootKeepsOnlyElements) {
  XmlDocument document;
  // A text node is refused as root and the document stays without one; the next SetRoot still
  // works.
  document.SetRoot(std::make_unique<XmlText>(WString("text")));
  EXPECT_EQ(document.root(), nullptr);
  document.SetRoot(std::make_unique<XmlElement>(WString("xml")));
  ASSERT_NE(document.root(), nullptr);
  StringListWriter writer;
  ASSERT_EQ(document.Write(writer), 0);
  // The root's place is taken by the declaration line, so a root without children writes nothing
  // else.
  EXPECT_EQ(writer.Text(), "<?xml version=\"1.0\"?>\r\n");
  // Parse without any input yields null, unlike ParseText with an empty string, which still yields
  // an empty root.
  EXPECT_EQ(document.Parse(), nullptr) << "no input";
}

}  // namespace
