// The rules every layout reader follows on file data: checked access to the
// children of binary JSON nodes, depth limits on tree walks, JSON parsed
// iteratively, and number texts turned into integers without an undefined
// conversion.
#pragma once

#include <cstdint>
#include <string>

#include <rapidjson/document.h>

#include "foundation/Utils.h"

namespace kitestudio {

class KiteLoader;
struct stExpKiteNode;

// Walks over JSON documents, editor XML and widget trees stop here; binary
// JSON walks stop at KiteLoader::KT_MAX_DEPTH.
constexpr int KT_MAX_TREE_DEPTH = 256;

// The depth check of one walk: allows(depth) is false from `limit` on, with
// one log line naming `source` per walk.
class TreeDepthLimit {
 public:
  explicit TreeDepthLimit(std::string source, int limit = KT_MAX_TREE_DEPTH);
  bool allows(int depth);
  bool stopped() const { return _stopped; }
  int limit() const { return _limit; }

 private:
  std::string _source;
  int _limit;
  bool _stopped = false;
};

// Children of an object or array node (types 3 and 4); 0 for anything else
// (a classless scalar keeps its type in the child count) and for null.
int binaryChildCount(KiteLoader* loader, stExpKiteNode* node);
// The child at `position` when the node is an object or array with more
// children than that, else null.
stExpKiteNode* binaryChild(KiteLoader* loader, stExpKiteNode* node, int position);
// A node's value text, never null ("" for a null node).
const char* binaryValue(KiteLoader* loader, stExpKiteNode* node);
// A node's name, never null.
const char* binaryName(KiteLoader* loader, stExpKiteNode* node);

// An image node's children are the path, the sheet and the resource type.
// Path: the first child's text; type: the third child's integer. A child
// that is not there gives "" and 0.
std::string binaryImagePath(KiteLoader* loader, stExpKiteNode* imageNode);
int binaryImageType(KiteLoader* loader, stExpKiteNode* imageNode);

// True only when kite::utils::textToInt32 gives 1.
bool textToBool(const char* text);
// kite::utils::atof narrowed to float; values past the float range saturate,
// NaN gives 0.
float textToFloat(const char* text);
// A double narrowed to float the same way.
float toFloat(double value);

// Parses `text` with RapidJSON's iterative parser. False, with one log line
// naming `source`, for a parse error or nesting deeper than
// KT_MAX_TREE_DEPTH; `document` is then null.
bool parseJson(const std::string& text, rapidjson::Document& document, const std::string& source);

}  // namespace kitestudio
