// The tokenizer's callbacks, in the order a handler sees them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "compiler/inputs/orvalp_parser.h"
#include "base/names/char_stream.h"
#include "web/web_streams.h"

namespace {

// Turns each callback into one string, with a different mark for each kind, so that a test can
// compare the whole order of calls with a single list. The int given with a start or end tag is
// not recorded.
class Recorder : public OrvalpHandler {
 public:
  void StartDocument() override { events.push_back("start-document"); }
  void EndDocument() override { events.push_back("end-document"); }
  void StartElement(std::string_view name, int) override { events.push_back("<" + std::string(name)); }
  void AfterAttributes(std::string_view name) override { events.push_back("after " + std::string(name)); }
  void EndElement(std::string_view name, int) override { events.push_back("</" + std::string(name)); }
  void CommentBegins() override { events.push_back("comment"); }
  void CommentEnds() override { events.push_back("comment-end"); }
  void AttributesBegin() override { events.push_back("["); }
  void AttributesEnd() override { events.push_back("]"); }
  void Attribute(std::string_view name, std::string_view value) override {
    events.push_back(std::string(name) + "=" + std::string(value));
  }
  void ProcessingInstruction(std::string_view name, std::string_view rest) override {
    events.push_back("?" + std::string(name) + "|" + std::string(rest));
  }
  // The quotes make an empty text and blanks at either end visible in the list.
  void TextLine(const WString& text) override { events.push_back("'" + text.ToEscaped() + "'"); }
  void EntityReference(std::string_view name) override { events.push_back("&" + std::string(name)); }
  void Declaration(std::string_view name, std::string_view rest) override {
    events.push_back("!" + std::string(name) + "|" + std::string(rest));
  }
  int LineDone() override {
    events.push_back("done");
    return 1;
  }
  std::vector<std::string> events;
};

int Parse(const std::string& text, Recorder& recorder) {
  // The reader adopts the new memory stream, so nothing here deletes it. The lines are opened
  // before the character stream is built on them.
  LineReader lines(RefPtr<InStream>::Adopt(new TextMemoryReader(text)));
  lines.Open();
  CharStream in(&lines, false);
  return orvalp_parse(in, recorder);
}

// A processing instruction runs up to ">", so a "?" before it is one of its
// words; an end tag of an element that is not open flushes nothing.
TEST(OrvalpParse, ReportsEveryPartInOrder) {
  Recorder recorder;
  EXPECT_EQ(Parse("<!ENTITY  e\n 'x'>\n<?pi a  b?><BODY><P A=1 B='two words'\n C>x&amp;</B>\n</P><I>", recorder), 0);
  EXPECT_EQ(recorder.events,
            (std::vector<std::string>{"start-document", "!ENTITY|e 'x'", "?pi|a b?", "<BODY", "after BODY", "<P", "[",
                                      "A=1", "B=two words", "C=", "]", "after P", "&amp", "'x&'", "done", "</P",
                                      "<I", "after I", "done", "</I", "</BODY", "end-document"}));
}

TEST(OrvalpParse, AnotherDoctypeEndsTheParse) {
  Recorder recorder;
  // The declaration is still reported before the parse gives up, but there is no call for BODY and
  // no end-document, so a handler cannot count on EndDocument after a failure.
  EXPECT_EQ(Parse("<!DOCTYPE HTML PUBLIC>\n<BODY>x\n", recorder), -1);
  EXPECT_EQ(recorder.events, (std::vector<std::string>{"start-document", "!DOCTYPE|HTML PUBLIC"}));
}

}  // namespace
