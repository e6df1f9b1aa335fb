/*
 * Implements the shared reading rules: a per-walk depth check that logs once, bounds-checked
 * access to binary JSON nodes through KiteLoader, float narrowing that saturates instead of
 * overflowing, and a JSON parse that counts nesting while it builds the document. parseJson drives
 * RapidJSON's iterative reader through a handler that forwards every event to the document and
 * refuses any container past KT_MAX_TREE_DEPTH. It then checks that only white space follows the
 * value.
 */
#include "editor-support/studio/ReadingRules.h"

#include <cfloat>
#include <cmath>
#include <cstdlib>
#include <utility>

#include <rapidjson/error/en.h>
#include <rapidjson/reader.h>

#include "editor-support/studio/KiteLoader.h"
#include "foundation/Log.h"
#include "foundation/Utils.h"

namespace kitestudio {

TreeDepthLimit::TreeDepthLimit(std::string source, int limit) : _source(std::move(source)), _limit(limit) {}

// Depth counts from 0, so with a limit of 256, depths 0 to 255 pass and 256 fails. _stopped limits
// the log to the first refusal; later calls still return false.
bool TreeDepthLimit::allows(int depth) {
  if (depth < _limit) return true;
  if (!_stopped) kite::log("%s: tree deeper than %d levels, stopped there", _source.c_str(), _limit);
  _stopped = true;
  return false;
}

int binaryChildCount(KiteLoader* loader, stExpKiteNode* node) {
  if (!loader || !node) return 0;
  const int type = node->GetType(loader);
  // Only objects (3) and arrays (4) have real children. For other types GetChildNum is not a child
  // count, so it is not read.
  return type == 3 || type == 4 ? node->GetChildNum() : 0;
}

stExpKiteNode* binaryChild(KiteLoader* loader, stExpKiteNode* node, int position) {
  // Going through binaryChildCount makes a null node, a scalar and any position outside 0..count-1
  // all give null before the array is touched.
  if (position < 0 || position >= binaryChildCount(loader, node)) return nullptr;
  return node->GetChildArray(loader) + position;
}

const char* binaryValue(KiteLoader* loader, stExpKiteNode* node) {
  // A null loader, null node or null value text all read as an empty string.
  const char* text = loader && node ? node->GetValue(loader) : nullptr;
  return text ? text : "";
}

const char* binaryName(KiteLoader* loader, stExpKiteNode* node) {
  const char* text = loader && node ? node->GetName(loader) : nullptr;
  return text ? text : "";
}

std::string binaryImagePath(KiteLoader* loader, stExpKiteNode* imageNode) {
  stExpKiteNode* path = binaryChild(loader, imageNode, 0);
  return path ? binaryValue(loader, path) : "";
}

int binaryImageType(KiteLoader* loader, stExpKiteNode* imageNode) {
  stExpKiteNode* type = binaryChild(loader, imageNode, 2);
  // Child 2 holds the resource type as text; without it the type is 0.
  return type ? kite::utils::textToInt32(binaryValue(loader, type)) : 0;
}

// Any value other than exactly 1, such as 2 or -1, is false.
bool textToBool(const char* text) { return kite::utils::textToInt32(text) == 1; }

float toFloat(double value) {
  // NaN is checked first because every comparison with NaN is false, so it would pass the range
  // checks and reach the cast. Out-of-range values clamp to ±FLT_MAX (1e40 gives FLT_MAX), which
  // avoids the undefined narrowing of a double outside the float range.
  if (std::isnan(value)) return 0.0f;
  if (value > FLT_MAX) return FLT_MAX;
  if (value < -FLT_MAX) return -FLT_MAX;
  return static_cast<float>(value);
}

float textToFloat(const char* text) { return toFloat(kite::utils::atof(text)); }

namespace {

// Builds the document through its own handler and refuses nesting past the
// limit, so no later walk meets a deeper tree.
class ReadingRulesDepthHandler {
 public:
  explicit ReadingRulesDepthHandler(rapidjson::Document& document) : _document(document) {}

  bool Null() { return _document.Null(); }
  bool Bool(bool b) { return _document.Bool(b); }
  bool Int(int i) { return _document.Int(i); }
  bool Uint(unsigned i) { return _document.Uint(i); }
  bool Int64(int64_t i) { return _document.Int64(i); }
  bool Uint64(uint64_t i) { return _document.Uint64(i); }
  bool Double(double d) { return _document.Double(d); }
  bool RawNumber(const char* s, rapidjson::SizeType length, bool copy) {
    return _document.RawNumber(s, length, copy);
  }
  bool String(const char* s, rapidjson::SizeType length, bool copy) { return _document.String(s, length, copy); }
  // enter runs before the document sees the start, so a refused level never opens. Returning false
  // makes the reader stop with an error.
  bool StartObject() { return enter() && _document.StartObject(); }
  bool Key(const char* s, rapidjson::SizeType length, bool copy) { return _document.Key(s, length, copy); }
  bool EndObject(rapidjson::SizeType members) {
    // Closing a container gives its level back, so _depth is the current nesting, not a running
    // total.
    --_depth;
    return _document.EndObject(members);
  }
  bool StartArray() { return enter() && _document.StartArray(); }
  bool EndArray(rapidjson::SizeType elements) {
    --_depth;
    return _document.EndArray(elements);
  }

  bool tooDeep() const { return _tooDeep; }

 private:
  bool enter() {
    // Pre-increment makes the outermost container depth 1, so up to KT_MAX_TREE_DEPTH nested
    // containers are accepted and the next one is refused.
    if (++_depth <= KT_MAX_TREE_DEPTH) return true;
    _tooDeep = true;
    return false;
  }

  rapidjson::Document& _document;
  int _depth = 0;
  bool _tooDeep = false;
};

}  // namespace

bool parseJson(const std::string& text, rapidjson::Document& document, const std::string& source) {
  // A UTF-8 byte order mark is skipped. start is added back when positions are compared with the
  // text size.
  size_t start = text.compare(0, 3, "\xEF\xBB\xBF") == 0 ? 3 : 0;
  rapidjson::StringStream stream(text.c_str() + start);
  rapidjson::Reader reader;
  bool tooDeep = false;
  rapidjson::ParseResult result;
  auto generate = [&](rapidjson::Document& target) {
    ReadingRulesDepthHandler handler(target);
    // The iterative flag keeps deep nesting off the call stack. The stop-when-done flag ends the
    // parse after the first value, so trailing text is checked below rather than reported as a
    // parse error.
    result = reader.Parse<rapidjson::kParseIterativeFlag | rapidjson::kParseStopWhenDoneFlag>(stream, handler);
    tooDeep = handler.tooDeep();
    return !result.IsError();
  };
  // Populate hands the document to generate, which fills it through the handler. The parse result
  // and the depth flag come back through the captured variables.
  document.Populate(generate);
  if (result.IsError()) {
    document.SetNull();
    // A refusal from the handler surfaces as an ordinary parse error, so tooDeep is what picks the
    // message.
    if (tooDeep) {
      kite::log("%s: JSON nested deeper than %d levels, refused", source.c_str(), KT_MAX_TREE_DEPTH);
    } else {
      kite::log("%s: not valid JSON (%s at %zu)", source.c_str(), rapidjson::GetParseError_En(result.Code()),
                result.Offset());
    }
    return false;
  }
  // Only white space may follow the value.
  while (stream.Peek() == ' ' || stream.Peek() == '\t' || stream.Peek() == '\n' || stream.Peek() == '\r') {
    stream.Take();
  }
  // Tell counts from after the skipped mark, so start is added back: for a mark followed by "{}",
  // the stream stops at 2, and 2 + 3 equals the size 5.
  if (stream.Tell() + start != text.size()) {
    document.SetNull();
    kite::log("%s: not valid JSON (text after the document at %zu)", source.c_str(), stream.Tell());
    return false;
  }
  return true;
}

}  // namespace kitestudio
