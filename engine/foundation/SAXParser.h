// Event-style XML parsing: the document is parsed whole, then walked, and each
// element start, element end and text node is reported to a delegate.
#pragma once

#include <string>

namespace kite {

class SAXParser;

class SAXDelegator {
 public:
  virtual ~SAXDelegator() {}
  // atts holds name and value alternately, ended by a null pointer; the
  // strings are valid only during the call.
  virtual void startElement(void* ctx, const char* name, const char** atts) = 0;
  virtual void endElement(void* ctx, const char* name) = 0;
  virtual void textHandler(void* ctx, const char* s, int len) = 0;
};

class SAXParser {
 public:
  SAXParser();
  ~SAXParser();

  bool init(const char* encoding);
  // False when the bytes are not well-formed XML (no callbacks are made then).
  bool parse(const char* xmlData, size_t dataLength);
  // Reads the file through the search paths; false when it is empty or unreadable.
  bool parse(const std::string& filename);

  void setDelegator(SAXDelegator* delegator);

  // Used by the tree walker.
  static void startElement(void* ctx, const unsigned char* name, const unsigned char** atts);
  static void endElement(void* ctx, const unsigned char* name);
  static void textHandler(void* ctx, const unsigned char* name, int len);

 private:
  SAXDelegator* _delegator = nullptr;
};

}  // namespace kite
