/*
 * Parses XML text into a full tinyxml2 document, then walks it with a visitor. The visitor
 * forwards element starts, element ends and text to static callbacks, which pass each event to the
 * delegate when one is set. Parsing a file loads it through FileUtils and hands the bytes to the
 * buffer form. init ignores the encoding and returns true.
 */
#include "foundation/SAXParser.h"

#include <tinyxml2.h>

#include <vector>

#include "foundation/Data.h"
#include "foundation/FileUtils.h"
#include "foundation/Log.h"

namespace kite {

namespace {

// Walks a parsed document in order and reports to the parser's delegate.
class XmlSaxHander : public tinyxml2::XMLVisitor {
 public:
  explicit XmlSaxHander(SAXParser* parser) : _parser(parser) {}

  bool VisitEnter(const tinyxml2::XMLElement& element,
                  const tinyxml2::XMLAttribute* firstAttribute) override {
    // Attributes are flattened into name/value pairs ending in a null. For example, <a x="1"
    // y="2"> gives {"x", "1", "y", "2", null}. The array lives only for the duration of the call.
    std::vector<const char*> atts;
    for (const tinyxml2::XMLAttribute* a = firstAttribute; a; a = a->Next()) {
      atts.push_back(a->Name());
      atts.push_back(a->Value());
    }
    atts.push_back(nullptr);
    SAXParser::startElement(_parser, reinterpret_cast<const unsigned char*>(element.Value()),
                            reinterpret_cast<const unsigned char**>(atts.data()));
    return true;
  }

  bool VisitExit(const tinyxml2::XMLElement& element) override {
    SAXParser::endElement(_parser, reinterpret_cast<const unsigned char*>(element.Value()));
    return true;
  }

  bool Visit(const tinyxml2::XMLText& text) override {
    const char* s = text.Value();
    SAXParser::textHandler(_parser, reinterpret_cast<const unsigned char*>(s),
                           static_cast<int>(strlen(s)));
    return true;
  }

  // Unknown nodes are skipped. Returning true keeps the walk going.
  bool Visit(const tinyxml2::XMLUnknown&) override { return true; }

 private:
  SAXParser* _parser;
};

}  // namespace

SAXParser::SAXParser() = default;
SAXParser::~SAXParser() = default;

bool SAXParser::init(const char* /*encoding*/) { return true; }

bool SAXParser::parse(const char* xmlData, size_t dataLength) {
  // Null or empty input fails before tinyxml2 is called.
  if (!xmlData || dataLength == 0) return false;
  tinyxml2::XMLDocument doc(true, tinyxml2::PRESERVE_WHITESPACE);
  if (doc.Parse(xmlData, dataLength) != tinyxml2::XML_SUCCESS) {
    log("SAXParser: malformed XML: %s", doc.ErrorStr());
    return false;
  }
  XmlSaxHander handler(this);
  // Every handler returns true, so the whole tree is visited.
  return doc.Accept(&handler);
}

bool SAXParser::parse(const std::string& filename) {
  Data data = FileUtils::getInstance()->getDataFromFile(filename);
  // A file that cannot be read makes parsing fail.
  if (data.isNull()) return false;
  return parse(reinterpret_cast<const char*>(data.getBytes()),
               static_cast<size_t>(data.getSize()));
}

void SAXParser::setDelegator(SAXDelegator* delegator) { _delegator = delegator; }

void SAXParser::startElement(void* ctx, const unsigned char* name, const unsigned char** atts) {
  auto* parser = static_cast<SAXParser*>(ctx);
  // Without a delegate, events are dropped silently.
  if (parser->_delegator)
    parser->_delegator->startElement(ctx, reinterpret_cast<const char*>(name),
                                     reinterpret_cast<const char**>(atts));
}

void SAXParser::endElement(void* ctx, const unsigned char* name) {
  auto* parser = static_cast<SAXParser*>(ctx);
  if (parser->_delegator)
    parser->_delegator->endElement(ctx, reinterpret_cast<const char*>(name));
}

void SAXParser::textHandler(void* ctx, const unsigned char* name, int len) {
  auto* parser = static_cast<SAXParser*>(ctx);
  if (parser->_delegator)
    parser->_delegator->textHandler(ctx, reinterpret_cast<const char*>(name), len);
}

}  // namespace kite
