// Reading servers' answers into trees: namespaces by URI, the literal names
// of older answers, entities, tolerance, and depth.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/names/char_stream.h"
#include "web/url_split.h"
#include "web/web_streams.h"
#include "web/xml_document.h"
#include "web/xml_reader.h"
#include "web/tests/web_test_util.h"

namespace {

using webtest::Fixture;
using webtest::U8;

std::string TextOf(const XmlNode* node) {
  WString text;
  if (node == nullptr || !node->GetText(text)) return "<no text>";
  return U8(text);
}

// The child elements' names, in order.
std::vector<std::string> ChildNames(const XmlNode* node) {
  std::vector<std::string> names;
  for (XmlNode* child = node->first_child(); child != nullptr; child = child->next()) {
    if (child->AsElement()) names.push_back(U8(child->name()));
  }
  return names;
}

// The propstat children of a response, as (status, the prop's child names).
std::vector<std::pair<std::string, std::vector<std::string>>> Propstats(const XmlNode* response) {
  std::vector<std::pair<std::string, std::vector<std::string>>> out;
  for (XmlNode* child = response->first_child(); child != nullptr; child = child->next()) {
    if (!child->HasName(kDavNamespace, u"propstat")) continue;
    const XmlNode* prop = child->FindChildNs(kDavNamespace, u"prop");
    out.emplace_back(TextOf(child->FindChildNs(kDavNamespace, u"status")),
                     prop ? ChildNames(prop) : std::vector<std::string>{});
  }
  return out;
}

TEST(WebXmlReader, ApacheMultistatusResolvesByNamespace) {
  XmlDocument document;
  XmlElement* root = document.ParseText(Fixture("multistatus_moddav.xml"));
  ASSERT_NE(root, nullptr);
  EXPECT_EQ(U8(root->name()), "xml");
  EXPECT_EQ(ChildNames(root), (std::vector<std::string>{"D:multistatus"}));
  const XmlNode* multistatus = root->FindChildNs(kDavNamespace, u"multistatus");
  ASSERT_NE(multistatus, nullptr);
  EXPECT_EQ(U8(multistatus->Prefix()), "D");
  EXPECT_EQ(U8(multistatus->LocalName()), "multistatus");
  const XmlNode* response = multistatus->FindChildNs(kDavNamespace, u"response");
  ASSERT_NE(response, nullptr);
  const XmlNode* href = response->FindChildNs(kDavNamespace, u"href");
  ASSERT_NE(href, nullptr);
  EXPECT_EQ(TextOf(href), "/dav/a%20b&c.txt");
  EXPECT_EQ(U8(web_HrefPath(TextOf(href))), "/dav/a b&c.txt");

  auto propstats = Propstats(response);
  ASSERT_EQ(propstats.size(), 2u);
  EXPECT_EQ(propstats[0].first, "HTTP/1.1 200 OK");
  EXPECT_EQ(propstats[0].second,
            (std::vector<std::string>{"lp1:resourcetype", "lp1:creationdate", "lp1:getcontentlength",
                                      "lp1:getlastmodified", "lp1:getetag", "lp2:executable", "D:supportedlock",
                                      "D:lockdiscovery", "D:getcontenttype"}));
  EXPECT_EQ(propstats[1].first, "HTTP/1.1 404 Not Found");
  EXPECT_EQ(propstats[1].second, (std::vector<std::string>{"g0:displayname"}));

  // Prefixes declared on the response ("lp1", "g0") and on the root ("D")
  // all mean DAV:; "lp2" means Apache's own namespace.
  const XmlNode* prop = response->FindChildNs(kDavNamespace, u"propstat")->FindChildNs(kDavNamespace, u"prop");
  EXPECT_EQ(TextOf(prop->FindChildNs(kDavNamespace, u"getcontentlength")), "11");
  EXPECT_EQ(TextOf(prop->FindChildNs(kDavNamespace, u"getetag")), "\"b-5f0a7c2e9d1c0\"");
  EXPECT_EQ(prop->FindChildNs(kDavNamespace, u"executable"), nullptr);
  EXPECT_EQ(TextOf(prop->FindChildNs(u"http://apache.org/dav/props/", u"executable")), "F");
  const XmlNode* lockentry =
      prop->FindChildNs(kDavNamespace, u"supportedlock")->FindChildNs(kDavNamespace, u"lockentry");
  ASSERT_NE(lockentry, nullptr);
  EXPECT_NE(lockentry->FindChildNs(kDavNamespace, u"lockscope")->FindChildNs(kDavNamespace, u"exclusive"), nullptr);
  // The literal names still answer, as older callers ask them.
  EXPECT_NE(response->FindChild(u"d:HREF"), nullptr);
  EXPECT_EQ(response->FindChild(u"a:href"), nullptr);
}

TEST(WebXmlReader, OlderAnswerByNamespaceAndByLiteralNames) {
  XmlDocument document;
  XmlElement* root = document.ParseText(Fixture("multistatus_legacy.xml"));
  ASSERT_NE(root, nullptr);
  const XmlNode* multistatus = root->FindChild(u"a:multistatus");
  ASSERT_NE(multistatus, nullptr);
  EXPECT_TRUE(multistatus->Matches(kDavNamespace, u"multistatus", u"a:multistatus"));
  const XmlNode* response = multistatus->FindChildNs(kDavNamespace, u"response");
  ASSERT_NE(response, nullptr);
  EXPECT_EQ(response, multistatus->FindChild(u"a:response"));
  EXPECT_EQ(TextOf(response->FindChildNs(kDavNamespace, u"href")), "http://server/docs/a&b.txt");
  EXPECT_EQ(U8(web_HrefPath(TextOf(response->FindChild(u"a:href")))), "/docs/a&b.txt");
  const XmlNode* propstat = response->FindChild(u"a:propstat");
  EXPECT_EQ(TextOf(propstat->FindChild(u"a:status")), "HTTP/1.1 200 OK");
  const XmlNode* prop = propstat->FindChildNs(kDavNamespace, u"prop");
  ASSERT_NE(prop, nullptr);
  EXPECT_EQ(TextOf(prop->FindChild(u"a:displayname")), "a&b.txt");
  const XmlNode* collection = prop->FindChildNs(kDavNamespace, u"iscollection");
  ASSERT_NE(collection, nullptr);
  WString type;
  ASSERT_EQ(collection->GetAttribute(u"b:dt", type), 1);
  EXPECT_EQ(U8(type), "boolean");
  ASSERT_EQ(collection->GetAttributeNs(u"urn:uuid:c2f41010-65b3-11d1-a29f-00aa00c14882/", u"dt", type), 1);
  EXPECT_EQ(TextOf(collection), "0");
  EXPECT_EQ(TextOf(prop->FindChild(u"a:isreadonly")), "1");
  const XmlNode* token = prop->FindChild(u"a:lockdiscovery")
                             ->FindChildNs(kDavNamespace, u"activelock")
                             ->FindChildNs(kDavNamespace, u"locktoken")
                             ->FindChild(u"a:href");
  EXPECT_EQ(TextOf(token), "opaquelocktoken:e71d4fae-5dec-22d6-fea5-00a0c91e6be4");
}

TEST(WebXmlReader, TextsEntitiesAndTolerance) {
  struct Case {
    const char* input;
    const char* expected;  // the text of the first element
  };
  const Case cases[] = {
      {"<t>a&amp;b</t>", "a&b"},
      {"<t>&lt;x&gt; &quot;q&quot; &apos;s&apos;</t>", "<x> \"q\" 's'"},
      {"<t>&#38;&#x26;&#X41;</t>", "&&A"},
      {"<t>&LT;</t>", "<"},
      {"<t>&copy; &nosemi &; &#xD800; &#0; &#x110000;</t>", "&copy; &nosemi &; &#xD800; &#0; &#x110000;"},
      {"<t>a & b</t>", "a & b"},
      {"<t>1 < 2 > 0</t>", "1 < 2 > 0"},
      {"<t>\xC3\xA9t\xC3\xA9</t>", "\xC3\xA9t\xC3\xA9"},
      {"<t>tab\there</t>", "tab here"},
      {"<t>   indented</t>", "indented"},
      {"<t>HTTP/1.1 200 OK</t>", "HTTP/1.1 200 OK"},
  };
  for (const Case& c : cases) {
    XmlDocument document;
    XmlElement* root = document.ParseText(c.input);
    ASSERT_NE(root, nullptr) << c.input;
    EXPECT_EQ(TextOf(root->FindChild(u"t")), c.expected) << c.input;
  }
}

TEST(WebXmlReader, AttributesEndTagsAndLines) {
  XmlDocument document;
  XmlElement* root = document.ParseText(
      "<?xml version=\"1.0\"?>\n"
      "<r one=\"1 &amp; 2\" two='x' three=bare four/>\n"
      "<s>\n"
      "first line\n"
      "\n"
      "</unbalanced>\n"
      "<open>never closed\n");
  ASSERT_NE(root, nullptr);
  const XmlNode* r = root->FindChild(u"r");
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(r->first_child(), nullptr) << "\"/>\" closes at once";
  WString value;
  ASSERT_EQ(r->GetAttribute(u"ONE", value), 1);
  EXPECT_EQ(U8(value), "1 & 2");
  ASSERT_EQ(r->GetAttribute(u"two", value), 1);
  EXPECT_EQ(U8(value), "x");
  ASSERT_EQ(r->GetAttribute(u"three", value), 1);
  EXPECT_EQ(U8(value), "bare");
  ASSERT_EQ(r->GetAttribute(u"four", value), 1);
  EXPECT_EQ(U8(value), "");
  EXPECT_EQ(r->GetAttribute(u"five", value), 0);
  // s: a text line, an empty line as an empty text, the stray end tag
  // ignored, and the unclosed element kept inside s.
  const XmlNode* s = root->FindChild(u"s");
  ASSERT_NE(s, nullptr);
  std::vector<std::string> texts;
  for (XmlNode* child = s->first_child(); child; child = child->next()) {
    texts.push_back(child->AsText() ? "'" + U8(child->AsText()->text()) + "'" : U8(child->name()));
  }
  EXPECT_EQ(texts, (std::vector<std::string>{"'first line'", "''", "open"}));
  EXPECT_EQ(TextOf(s->FindChild(u"open")), "never closed");
}

TEST(WebXmlReader, EmptyAndDeclarationOnlyInputs) {
  for (const char* input : {"", "\n\n", "<?xml version=\"1.0\"?>"}) {
    XmlDocument document;
    XmlElement* root = document.ParseText(input);
    ASSERT_NE(root, nullptr) << input;
    EXPECT_EQ(root->first_child(), nullptr) << input;
  }
}

// Reads the text through a builder that hands out the elements closing at
// `depth`; the names handed out and whether the text was well-formed.
bool ReadStreaming(const std::string& text, int depth, std::vector<std::string>& taken, XmlBuilder& builder) {
  LineReader lines(RefPtr<InStream>::Adopt(new TextMemoryReader(text)));
  EXPECT_EQ(lines.Open(), 0);
  CharStream in(&lines);
  builder.StreamAt(depth, [&taken](const XmlElement& element) {
    // Still in the tree when handed out: its namespace resolves.
    taken.push_back(U8(element.name()) + (element.HasName(kDavNamespace, u"response") ? "@DAV" : ""));
  });
  EXPECT_EQ(xml_ParseLoop(in, builder), 0);
  return builder.WellFormed();
}

// The tolerant reader still reads anything, but says whether it read one
// root element, closed, with every end tag closing the element open: a
// cut, misspelt or doubled answer must not pass for a whole one.
TEST(WebXmlReader, WellFormedOnlyWhenOneRootClosedAndBalanced) {
  const std::pair<std::string, bool> cases[] = {
      {"<?xml version=\"1.0\"?>\n<m><r><h>a</h></r><r/></m>\n", true},
      {"<m>\n<r>\n<h>a &lt; b</h>\n</r>\n</m>", true},
      {"<m><r><h>a</h></r>", false},          // cut
      {"<m><r><h>a</h></r><r><h>b</h", false},  // cut inside a tag
      {"<m><r><h>a</hh></r></m>", false},     // misspelt end tag
      {"<m><r></m></r>", false},              // crossed
      {"<m></m><m></m>", false},              // twice
      {"<m></m></m>", false},                 // one end tag too many
      {"", false},
      {"just text", false},
  };
  for (const auto& [text, well_formed] : cases) {
    XmlBuilder builder;
    std::vector<std::string> taken;
    EXPECT_EQ(ReadStreaming(text, 1, taken, builder), well_formed) << text;
  }
}

// Elements handed out as they close are freed at once: a long answer
// costs the memory of one of them, not a tree of all.
TEST(WebXmlReader, StreamedElementsAreHandedOutInOrderAndFreed) {
  std::string text = "<D:multistatus xmlns:D=\"DAV:\">\n";
  for (int i = 0; i < 1000; ++i) text += "<D:response><D:href>/d/" + std::to_string(i) + "</D:href></D:response>\n";
  text += "<D:responsedescription>x</D:responsedescription>\n</D:multistatus>\n";
  XmlBuilder builder;
  std::vector<std::string> taken;
  ASSERT_TRUE(ReadStreaming(text, 2, taken, builder));
  ASSERT_EQ(taken.size(), 1001u);
  EXPECT_EQ(taken.front(), "D:response@DAV");
  EXPECT_EQ(taken.back(), "D:responsedescription");
  std::unique_ptr<XmlElement> root = builder.TakeRoot();
  ASSERT_NE(root->first_child(), nullptr);
  EXPECT_EQ(U8(root->first_child()->name()), "D:multistatus");
  for (const XmlNode* child = root->first_child()->first_child(); child != nullptr; child = child->next())
    EXPECT_EQ(child->AsElement(), nullptr) << "an element handed out was kept";
}

// Answers may nest without end: reading, writing and freeing such a tree
// must not use the machine stack per level.
TEST(WebXmlReader, TreeNestedAHundredThousandDeep) {
  constexpr int kDepth = 100000;
  std::string text;
  text.reserve(kDepth * 8);
  for (int i = 0; i < kDepth; ++i) text += "<e>\n";
  text += "leaf\n";
  for (int i = 0; i < kDepth; ++i) text += "</e>\n";
  XmlDocument document;
  XmlElement* root = document.ParseText(text);
  ASSERT_NE(root, nullptr);
  const XmlNode* node = root;
  int depth = 0;
  while (const XmlNode* child = node->FindChild(u"e")) {
    node = child;
    ++depth;
  }
  EXPECT_EQ(depth, kDepth);
  EXPECT_EQ(TextOf(node), "leaf");
  EXPECT_EQ(U8(node->NamespaceUri()), "");

  StringListWriter writer;
  ASSERT_EQ(document.Write(writer), 0);
  EXPECT_EQ(writer.pieces().size(), 2u + 2 * kDepth);
  EXPECT_EQ(writer.pieces()[kDepth + 1], "leaf\r\n");
  EXPECT_EQ(writer.pieces().back(), "</e>\r\n");

  XmlDocument again;
  ASSERT_NE(again.ParseText(writer.Text()), nullptr);
  document.SetRoot(nullptr);
  EXPECT_EQ(document.root(), nullptr);
}

}  // namespace
