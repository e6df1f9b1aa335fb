/*
 * Tests SAXParser through SaxRecorder, a delegator that turns each callback into one string so
 * that a whole parse can be compared as a list. parse() sets up a UTF-8 parser, attaches the
 * recorder and returns the parser's result.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/FileUtils.h"
#include "foundation/SAXParser.h"

namespace {

// Writes every callback as one line.
class SaxRecorder : public kite::SAXDelegator {
 public:
  std::vector<std::string> events;
  void startElement(void*, const char* name, const char** atts) override {
    std::string e = std::string("start ") + name;
    // atts is a null-ended array of names and values in turn, which gives lines such as "x 1 y 2".
    for (; *atts; ++atts) e += std::string(" ") + *atts;
    events.push_back(e + " |");
  }
  void endElement(void*, const char* name) override { events.push_back(std::string("end ") + name); }
  void textHandler(void*, const char* s, int len) override {
    events.push_back("text " + std::string(s, static_cast<size_t>(len)));
  }
};

bool parse(const std::string& xml, SaxRecorder& rec) {
  kite::SAXParser parser;
  EXPECT_TRUE(parser.init("UTF-8"));
  parser.setDelegator(&rec);
  return parser.parse(xml.data(), xml.size());
}

}  // namespace

// Attributes in order, null-ended; comments and declarations give no calls;
// entities arrive resolved.
TEST(SAXParser, ReportsElementsAttributesAndText) {
  SaxRecorder rec;
  ASSERT_TRUE(parse("<?xml version=\"1.0\"?><?pi x?><map x=\"1\" y=\"2\"><!-- c -->"
                    "<tile/>a &amp; b</map>",
                    rec));
  // The processing instructions and the comment yield no events, and "&amp;" arrives as "&".
  EXPECT_EQ(rec.events, (std::vector<std::string>{"start map x 1 y 2 |", "start tile |",
                                                  "end tile", "text a & b", "end map"}));
}

// Malformed XML is reported as a failure, with no callbacks.
TEST(SAXParser, MalformedXmlFails) {
  for (const char* xml : {"<a><b></a>", "<a x=1/>", "<a>", "plain text &bogus;"}) {
    SaxRecorder rec;
    EXPECT_FALSE(parse(xml, rec)) << xml;
    // A failed parse records no events, even when the input starts well-formed, as in
    // "<a><b></a>".
    EXPECT_TRUE(rec.events.empty()) << xml;
  }
  SaxRecorder rec;
  kite::SAXParser parser;
  parser.setDelegator(&rec);
  // A null buffer and a path to a missing file both return false.
  EXPECT_FALSE(parser.parse(static_cast<const char*>(nullptr), 0));
  EXPECT_FALSE(parser.parse(std::string("/no/such/file.xml")));
  EXPECT_TRUE(rec.events.empty());
}
