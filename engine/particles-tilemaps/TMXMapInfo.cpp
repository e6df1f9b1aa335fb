/*
 * Reads a TMX map from a file or from text through a SAX parser, whose startElement, endElement
 * and textHandler callbacks build the map's size, tilesets, layers with decoded tile arrays,
 * object groups, objects and properties. The callbacks share parser state: _parentElement decides
 * where a property goes, _currentLayer receives tile data, and _storingCharacters collects encoded
 * tile text from startData until endData decodes it. Memory is charged against a budget that grows
 * with the bytes of text read. Any refusal sets _mapRefused, which stops further reading and makes
 * initialisation fail. A tileset naming an external file parses that file in place, one level
 * deep, and carries the referencing firstgid into it.
 */
#include "particles-tilemaps/TMXMapInfo.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>

#include "app/Director.h"
#include "foundation/Base64.h"
#include "foundation/FileUtils.h"
#include "foundation/Utils.h"
#include "foundation/Log.h"
#include "foundation/Macros.h"
#include "foundation/StringUtils.h"
#include "foundation/Utils.h"
#include "foundation/ZipUtils.h"
#include "particles-tilemaps/TMXObjectGroup.h"

namespace kite {

namespace {

// Changed through setMaxLayerCells; gridSizeFault compares each side and the product of a grid
// against it, so the default allows 1024 x 1024 cells or, for example, 1 x 1,048,576.
int64_t s_maxLayerCells = 1024 * 1024;
// Upper bound for tile width and height, spacing and margin in pixels.
constexpr double kMaxPixelSize = 65535;

// What a map may keep: a floor plus a multiple of its text, counted as 4 bytes
// a tile and what the value maps of objects, points and the rest take on the
// heap (measured, rounded up), charged before they are built.
constexpr uint64_t kBudgetFloor = 32ull * 1024 * 1024;
// For example, 1,000,000 bytes of text give a budget of 32 MiB plus 16,000,000 bytes.
constexpr uint64_t kBudgetPerInputByte = 16;
constexpr uint64_t kEntryCost = 1024;    // a layer, tileset, group or object
constexpr uint64_t kPointCost = 832;     // one point of a polygon or polyline
constexpr uint64_t kPropertyCost = 128;  // a property or a tile's table

// Missing keys yield a shared empty Value, so callers can call asString, asInt or asFloat on the
// result without checking first.
const Value& attr(const ValueMap& a, const char* key) {
  static const Value none;
  auto it = a.find(key);
  return it != a.end() ? it->second : none;
}

// A whole number 0..max written as such ("12", not "12.5" or "-1"); an absent
// attribute reads 0.
bool wholeAttr(const ValueMap& a, const char* key, double max, double* out) {
  const Value& v = attr(a, key);
  // An absent attribute counts as a valid 0, so only a written attribute can be refused.
  if ((v.getType() == Value::Type::NONE)) {
    *out = 0;
    return true;
  }
  const std::string text = v.asString();
  char* end = nullptr;
  const double d = std::strtod(text.c_str(), &end);
  // Refuses text with no number, text left after the number, negatives and NaN (both fail d >= 0),
  // values above max, and fractions: "12.5" fails the floor test and "-1" fails the sign test.
  if (end == text.c_str() || *end != '\0' || !(d >= 0) || d > max || std::floor(d) != d) return false;
  *out = d;
  return true;
}

// Width and height of a grid; empty, or (refused) what is wrong with them:
// not whole numbers, or more cells than a map or layer may have.
std::string gridSizeFault(const ValueMap& a, Size* size) {
  double w = 0;
  double h = 0;
  // HUGE_VAL leaves the cell bound below as the only limit on the sides.
  if (!wholeAttr(a, "width", HUGE_VAL, &w) || !wholeAttr(a, "height", HUGE_VAL, &h)) {
    return "its width or height is not a whole number of 0 or more";
  }
  // A side past the bound is refused even beside a side of 0, whose product
  // would hide it: sizes are kept as floats and give cell counts.
  if (w * h > double(s_maxLayerCells) || w > double(s_maxLayerCells) || h > double(s_maxLayerCells)) {
    return StringUtils::format("its %.0f x %.0f cells pass the %lld cells a map or layer may have", w, h,
                               (long long)s_maxLayerCells);
  }
  *size = Size(float(w), float(h));
  return "";
}

// Object coordinates are divided by this value, so they are stored in points rather than pixels.
float contentScale() { return Director::getInstance()->getContentScaleFactor(); }

// Truncates the float product, so a 3 x 4 grid gives 12 cells.
uint32_t cellCount(const Size& s) { return uint32_t(int(s.width * s.height)); }

// A point's coordinate: the whole number the text starts with plus the whole
// part of the group's offset, saturated to the 32-bit range.
int pointCoordinate(const std::string& text, float offset) {
  // strtoll stops at the first non-digit, so "12.7" reads 12 and text without digits reads 0; "10"
  // with an offset of 3.9 gives 13.
  const double whole = double(std::strtoll(text.c_str(), nullptr, 10));
  return utils::truncateToInt32(whole + double(utils::truncateToInt32(offset)));
}

// CSV tile data: cells decimal global ids (flag bits included) separated by
// commas, with spaces and line breaks around them. Null when the text holds
// fewer ids or something else; ids past the cells are ignored.
uint32_t* decodeCSVTiles(const std::string& text, uint32_t cells, const std::string& layerName) {
  // A layer without cells gets no array and no log.
  if (cells == 0) return nullptr;
  auto* tiles = static_cast<uint32_t*>(std::malloc(size_t(cells) * sizeof(uint32_t)));
  if (!tiles) return nullptr;
  auto isSpace = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; };
  size_t at = 0;
  uint32_t count = 0;
  const char* fault = nullptr;
  // Each pass skips spaces, reads one id, skips spaces and then needs a comma; it stops at the
  // first fault or once every cell is filled.
  while (count < cells && !fault) {
    while (at < text.size() && isSpace(text[at])) ++at;
    if (at == text.size()) break;
    uint64_t value = 0;
    size_t digits = 0;
    // Accumulation stops once the value passes 32 bits, so the uint64 cannot overflow;
    // "99999999999" stops after ten digits, which already exceed the limit.
    for (; at < text.size() && text[at] >= '0' && text[at] <= '9' && value <= 0xFFFFFFFFu; ++at, ++digits)
      value = value * 10 + uint64_t(text[at] - '0');
    if (digits == 0) fault = "a value that is no tile id";
    else if (value > 0xFFFFFFFFu) fault = "a tile id above 32 bits";
    else tiles[count++] = uint32_t(value);
    while (at < text.size() && isSpace(text[at])) ++at;
    // Once the last cell is filled, any remaining text is not examined.
    if (fault || count == cells) break;
    // Anything but a comma between ids is a fault, so "1 2" is refused; the last id may be
    // followed by a comma.
    if (at < text.size() && text[at] == ',') ++at;
    else if (at < text.size()) fault = "a value that is no tile id";
  }
  // For example, "1,2" for 3 cells runs out of text after two ids.
  if (!fault && count < cells) fault = "fewer tile ids than cells";
  if (fault) {
    log("TMXMapInfo: layer \"%s\": CSV tile data holds %s (%u cells); no tiles", layerName.c_str(), fault,
        cells);
    std::free(tiles);
    return nullptr;
  }
  return tiles;
}

}  // namespace

// ------------------------------------------------------------ layer, tileset

TMXLayerInfo::TMXLayerInfo() = default;

// Frees the array only while this info still owns it.
TMXLayerInfo::~TMXLayerInfo() {
  if (_ownTiles && _tiles) {
    std::free(_tiles);
    _tiles = nullptr;
  }
}

// Flag bits are masked off and the index is taken relative to the first gid. Columns are
// floor((image width - margin + spacing) / pitch): a 100 px image with 32 px tiles, spacing 2 and
// margin 1 gives 101 / 34, so 2 columns. Index 3 is then column 1, row 1, at x = 1 + 34 = 35.
Rect TMXTilesetInfo::getRectForGID(uint32_t gid) const {
  const uint32_t i = (gid & kTMXFlippedMask) - _firstGid;
  const float pitch = _tileSize.width + float(_spacing);
  const int columns = pitch > 0 ? int((_imageSize.width - float(_margin) + float(_spacing)) / pitch) : 0;
  const uint32_t cols = columns > 0 ? uint32_t(columns) : 0;
  // When no column fits, the index is used directly as the column on row 0.
  const uint32_t column = cols ? i % cols : i;
  const uint32_t row = cols ? i / cols : 0;
  return Rect(float(_margin) + float(column) * (_tileSize.width + float(_spacing)),
              float(_margin) + float(row) * (_tileSize.height + float(_spacing)), _tileSize.width,
              _tileSize.height);
}

// A non-positive pitch or an image that fits no full column or row yields 0 tiles.
uint32_t TMXTilesetInfo::getTileCount() const {
  // The columns as getRectForGID counts them, and the rows the same way.
  const float pitchX = _tileSize.width + float(_spacing);
  const float pitchY = _tileSize.height + float(_spacing);
  if (!(pitchX > 0 && pitchY > 0)) return 0;
  const float columns = std::floor((_imageSize.width - float(_margin) + float(_spacing)) / pitchX);
  const float rows = std::floor((_imageSize.height - float(_margin) + float(_spacing)) / pitchY);
  // The negated test also rejects NaN.
  if (!(columns >= 1 && rows >= 1)) return 0;
  // The product is computed in double and clamped to the uint32 range.
  return uint32_t(std::min(double(columns) * double(rows), double(UINT32_MAX)));
}

// ------------------------------------------------------------------- map info

void TMXMapInfo::setMaxLayerCells(int64_t cells) { s_maxLayerCells = cells < 0 ? 0 : cells; }
int64_t TMXMapInfo::getMaxLayerCells() { return s_maxLayerCells; }

TMXMapInfo* TMXMapInfo::create(const std::string& tmxFile) {
  auto* info = new (std::nothrow) TMXMapInfo();
  if (info && info->initWithTMXFile(tmxFile)) {
    info->autorelease();
    return info;
  }
  KT_SAFE_DELETE(info);
  return nullptr;
}

TMXMapInfo* TMXMapInfo::createWithXML(const std::string& tmxString, const std::string& resourcePath) {
  auto* info = new (std::nothrow) TMXMapInfo();
  if (info && info->initWithXML(tmxString, resourcePath)) {
    info->autorelease();
    return info;
  }
  KT_SAFE_DELETE(info);
  return nullptr;
}

TMXMapInfo::TMXMapInfo() = default;
TMXMapInfo::~TMXMapInfo() = default;

// The full path of the map file is stored here so resolvedPath can take the map's folder from it.
void TMXMapInfo::internalInit(const std::string& tmxFileName, const std::string& resourcePath) {
  if (!tmxFileName.empty()) _TMXFileName = FileUtils::getInstance()->fullPathForFilename(tmxFileName);
  if (!resourcePath.empty()) _resources = resourcePath;
  _objectGroups.reserve(4);
  _currentString.clear();
  _storingCharacters = false;
  _layerAttribs = TMXLayerAttribNone;
  _parentElement = TMXPropertyNone;
  _currentFirstGID = -1;
  _inputBytes = 0;
  _charged = 0;
}

bool TMXMapInfo::initWithTMXFile(const std::string& tmxFile) {
  internalInit(tmxFile, "");
  // A refused map still lets the parse run to the end, because the callbacks return early, so the
  // refusal flag must be checked as well.
  return parseXMLFile(_TMXFileName) && !_mapRefused;
}

bool TMXMapInfo::initWithXML(const std::string& tmxString, const std::string& resourcePath) {
  internalInit("", resourcePath);
  return parseXMLString(tmxString) && !_mapRefused;
}

bool TMXMapInfo::parseXMLFile(const std::string& xmlFilename) {
  FileUtils* files = FileUtils::getInstance();
  const std::string path = files->fullPathForFilename(xmlFilename);
  // A path that cannot be found gives -1 and an empty file gives 0; both leave Data empty, which
  // is reported as unreadable.
  const int64_t size = path.empty() ? -1 : files->getFileSize(path);
  if (size > MAX_FILE_SIZE) {
    log("TMXMapInfo: %s refused: larger than %lld bytes", path.c_str(), (long long)MAX_FILE_SIZE);
    return false;
  }
  Data data = size > 0 ? files->getDataFromFile(path) : Data();
  if (data.isNull()) {
    log("TMXMapInfo: cannot read \"%s\"", xmlFilename.c_str());
    return false;
  }
  // Each parsed file, including an external tileset, adds its size and so raises the budget.
  _inputBytes += uint64_t(data.getSize());
  SAXParser parser;
  if (!parser.init("UTF-8")) return false;
  parser.setDelegator(this);
  return parser.parse(reinterpret_cast<const char*>(data.getBytes()), size_t(data.getSize()));
}

bool TMXMapInfo::parseXMLString(const std::string& xmlString) {
  // Empty text is refused without a log message.
  if (xmlString.empty()) return false;
  if (int64_t(xmlString.size()) > MAX_FILE_SIZE) {
    log("TMXMapInfo: map text refused: larger than %lld bytes", (long long)MAX_FILE_SIZE);
    return false;
  }
  _inputBytes += xmlString.size();
  SAXParser parser;
  if (!parser.init("UTF-8")) return false;
  parser.setDelegator(this);
  return parser.parse(xmlString.data(), xmlString.size());
}

// An empty result means refused, and callers check for it. Otherwise the source is joined to the
// map file's folder, e.g. "/a/b/m.tmx" and "t.png" give "/a/b/t.png"; without a folder, it is
// joined to the resource path.
std::string TMXMapInfo::resolvedPath(const std::string& source, bool externalTileset) const {
  if (!FileUtils::isContainedRelativePath(source)) {
    log("TMXMapInfo: \"%s\" refused: it is not inside the map's folder", source.c_str());
    return "";
  }
  const size_t slash = _TMXFileName.find_last_of('/');
  if (slash != std::string::npos) return _TMXFileName.substr(0, slash + 1) + source;
  if (externalTileset || !_resources.empty()) return _resources + "/" + source;
  return source;
}

bool TMXMapInfo::charge(uint64_t bytes, const char* what) {
  if (_mapRefused) return false;
  const uint64_t budget = kBudgetFloor + kBudgetPerInputByte * _inputBytes;
  // Compares against the remaining budget rather than adding to _charged. Since _charged never
  // exceeds a budget that only grows, the subtraction cannot wrap.
  if (bytes > budget - _charged) {
    log("TMXMapInfo: map refused: its %s pass %llu bytes, the bound for %llu bytes of text", what,
        (unsigned long long)budget, (unsigned long long)_inputBytes);
    // The refusal is permanent: every later charge and element is refused.
    _mapRefused = true;
    return false;
  }
  _charged += bytes;
  return true;
}

// Returns the last object of the last group, or null when there is none or it is not a map.
ValueMap* TMXMapInfo::lastObject() {
  if (_objectGroups.empty()) return nullptr;
  ValueVector& objects = _objectGroups.back()->getObjects();
  if (objects.empty() || objects.back().getType() != Value::Type::MAP) return nullptr;
  return &objects.back().asValueMap();
}

// ------------------------------------------------------------------ elements

void TMXMapInfo::startElement(void*, const char* name, const char** atts) {
  // A refused map reads nothing more.
  if (_mapRefused) return;
  ValueMap a;
  // A name without a value ends the list, and emplace keeps the first of any repeated attribute
  // names.
  for (int i = 0; atts && atts[i] && atts[i + 1]; i += 2) a.emplace(atts[i], Value(atts[i + 1]));
  const std::string element = name;
  if (element == "map") {
    startMap(a);
  } else if (element == "tileset") {
    startTileset(a);
  } else if (element == "image") {
    // An image inside a refused tileset is dropped so it cannot replace the image of the previous
    // tileset.
    if (_tilesets.empty() || _tilesetRefused) {
      log("TMXMapInfo: an image outside a tileset is ignored");
      return;
    }
    _tilesets.back()->_sourceImage = resolvedPath(attr(a, "source").asString(), false);
  } else if (element == "tile") {
    startTile(a);
  } else if (element == "layer") {
    startLayer(a);
  } else if (element == "objectgroup") {
    if (!charge(kEntryCost, "object groups")) return;
    auto* group = new (std::nothrow) TMXObjectGroup();
    if (!group) return;
    group->setGroupName(attr(a, "name").asString());
    group->setPositionOffset(
        Vec2(attr(a, "x").asFloat() * _tileSize.width, attr(a, "y").asFloat() * _tileSize.height));
    _objectGroups.pushBack(group);
    // The vector holds its own reference, so the one from new is released here.
    group->release();
    _parentElement = TMXPropertyObjectGroup;
  } else if (element == "data") {
    startData(a);
  } else if (element == "object") {
    startObject(a);
  } else if (element == "property") {
    startProperty(a);
  } else if (element == "polygon") {
    startPoints(a, "points");
  } else if (element == "polyline") {
    startPoints(a, "polylinePoints");
  }
}

void TMXMapInfo::startMap(const ValueMap& a) {
  const std::string orientation = attr(a, "orientation").asString();
  if (orientation == "orthogonal") _orientation = TMXOrientationOrtho;
  else if (orientation == "isometric") _orientation = TMXOrientationIso;
  else if (orientation == "hexagonal") _orientation = TMXOrientationHex;
  else if (orientation == "staggered") _orientation = TMXOrientationStaggered;
  double tw = 0;
  double th = 0;
  if (const std::string fault = gridSizeFault(a, &_mapSize); !fault.empty()) {
    log("TMXMapInfo: map refused: %s", fault.c_str());
    _mapRefused = true;
  } else if (!wholeAttr(a, "tilewidth", kMaxPixelSize, &tw) || !wholeAttr(a, "tileheight", kMaxPixelSize, &th)) {
    log("TMXMapInfo: map refused: its tile width or height is not a whole number of 0..65535");
    _mapRefused = true;
  }
  // Unknown orientations leave the previous value. The tile size is set even when the map was
  // refused.
  _tileSize = Size(float(tw), float(th));
  _parentElement = TMXPropertyMap;
}

void TMXMapInfo::startTileset(const ValueMap& a) {
  // The tileset is marked refused up front, so every early return leaves its image and tiles
  // ignored until endElement clears the mark.
  _tilesetRefused = true;
  const std::string source = attr(a, "source").asString();
  if (!source.empty()) {
    if (_tsxDepth > 0) {
      log("TMXMapInfo: tileset file \"%s\" refused: a tileset file cannot name another", source.c_str());
      return;
    }
    const std::string path = resolvedPath(source, true);
    if (path.empty()) return;
    // The firstgid of the referencing element is passed through _currentFirstGID, and
    // _recordFirstGID is cleared so the tileset inside the file uses it instead of its own.
    const int firstGid = attr(a, "firstgid").asInt();
    _currentFirstGID = firstGid < 0 ? 0 : firstGid;
    _recordFirstGID = false;
    _tilesetRefused = false;
    ++_tsxDepth;
    parseXMLFile(FileUtils::getInstance()->fullPathForFilename(path));
    --_tsxDepth;
    return;
  }
  double tw = 0, th = 0, spacing = 0, margin = 0;
  // A tileset without a size for its tiles cuts nothing out of its image: the
  // map is refused rather than drawn empty.
  if (!wholeAttr(a, "tilewidth", kMaxPixelSize, &tw) || !wholeAttr(a, "tileheight", kMaxPixelSize, &th) ||
      tw < 1 || th < 1) {
    log("TMXMapInfo: map refused: tileset \"%s\" has tiles of \"%s\" x \"%s\" pixels, not whole numbers of "
        "1..65535",
        attr(a, "name").asString().c_str(), attr(a, "tilewidth").asString().c_str(),
        attr(a, "tileheight").asString().c_str());
    _mapRefused = true;
    return;
  }
  // Faulty spacing or margin refuses only this tileset, not the map.
  if (!wholeAttr(a, "spacing", kMaxPixelSize, &spacing) || !wholeAttr(a, "margin", kMaxPixelSize, &margin)) {
    log("TMXMapInfo: tileset \"%s\" refused: spacing or margin outside 0..65535", attr(a, "name").asString().c_str());
    return;
  }
  if (!charge(kEntryCost, "tilesets")) return;
  auto* tileset = new (std::nothrow) TMXTilesetInfo();
  if (!tileset) return;
  tileset->_name = attr(a, "name").asString();
  if (_recordFirstGID) {
    const int firstGid = attr(a, "firstgid").asInt();
    tileset->_firstGid = uint32_t(firstGid < 0 ? 0 : firstGid);
  } else {
    tileset->_firstGid = uint32_t(_currentFirstGID);
    // Reset so that any further tileset in the same file starts at 0.
    _currentFirstGID = 0;
  }
  tileset->_spacing = int(spacing);
  tileset->_margin = int(margin);
  tileset->_tileSize = Size(float(tw), float(th));
  _tilesets.pushBack(tileset);
  tileset->release();
  _tilesetRefused = false;
}

void TMXMapInfo::startTile(const ValueMap& a) {
  // Inside a layer, a tile element is the next cell of XML-encoded tile data; elsewhere it opens
  // the property table of a tileset tile.
  if (_parentElement == TMXPropertyLayer) {
    if (!_currentLayer || !_currentLayer->_tiles) {
      log("TMXMapInfo: a tile outside a layer's tile data is ignored");
      return;
    }
    const uint32_t cells = cellCount(_currentLayer->_layerSize);
    // Tiles beyond the layer's cell count are dropped.
    if (uint32_t(_xmlTileIndex) < cells) {
      const std::string gid = attr(a, "gid").asString();
      _currentLayer->_tiles[_xmlTileIndex++] = uint32_t(std::strtoll(gid.c_str(), nullptr, 10));
    }
    return;
  }
  if (_tilesets.empty() || _tilesetRefused) {
    log("TMXMapInfo: a tile outside a tileset is ignored");
    return;
  }
  // Tile properties are keyed by the global id: firstgid 1 and id 5 give 6. Properties that follow
  // go into this table.
  _parentGID = int(_tilesets.back()->_firstGid) + attr(a, "id").asInt();
  if (!charge(kPropertyCost, "tile properties")) return;
  // A repeated id replaces the table it had before.
  _tileProperties[_parentGID] = Value(ValueMap());
  _parentElement = TMXPropertyTile;
}

void TMXMapInfo::startLayer(const ValueMap& a) {
  _parentElement = TMXPropertyLayer;
  // Cleared before any check, so the data and properties of a refused layer have nowhere to go and
  // are ignored.
  _currentLayer = nullptr;
  Size size;
  if (const std::string fault = gridSizeFault(a, &size); !fault.empty()) {
    log("TMXMapInfo: layer \"%s\" refused: %s", attr(a, "name").asString().c_str(), fault.c_str());
    return;
  }
  if (!charge(kEntryCost, "layers")) return;
  auto* layer = new (std::nothrow) TMXLayerInfo();
  if (!layer) return;
  layer->_name = attr(a, "name").asString();
  layer->_layerSize = size;
  const Value& visible = attr(a, "visible");
  // A layer without a visible attribute is visible.
  layer->_visible = (visible.getType() == Value::Type::NONE) || visible.asBool();
  const Value& opacity = attr(a, "opacity");
  // The fraction is scaled to 0..255 and truncated, so 0.5 gives 127.
  layer->_opacity = (opacity.getType() == Value::Type::NONE) ? 255 : static_cast<unsigned char>(utils::truncateToRange(opacity.asFloat() * 255.0, 0, 255));
  layer->_offset = Vec2(attr(a, "x").asFloat(), attr(a, "y").asFloat());
  _layers.pushBack(layer);
  layer->release();
  _currentLayer = layer;
}

void TMXMapInfo::startData(const ValueMap& a) {
  _dataAttribs = 0;
  if (!_currentLayer) {
    log("TMXMapInfo: tile data outside a layer is ignored");
    return;
  }
  const std::string encoding = attr(a, "encoding").asString();
  const std::string compression = attr(a, "compression").asString();
  // Four bytes per cell are charged before decoding, whatever the encoding: a 100 x 100 layer
  // costs 40,000 bytes.
  if (!charge(uint64_t(cellCount(_currentLayer->_layerSize)) * 4, "decoded tiles")) return;
  if (encoding.empty()) {
    _dataAttribs = TMXLayerAttribNone;
    const uint32_t cells = cellCount(_currentLayer->_layerSize);
    if (_currentLayer->_ownTiles) std::free(_currentLayer->_tiles);
    // Zeroed so that cells without a tile element read gid 0.
    _currentLayer->_tiles = cells ? static_cast<uint32_t*>(std::calloc(cells, sizeof(uint32_t))) : nullptr;
    _currentLayer->_ownTiles = true;
    _xmlTileIndex = 0;
  } else if (encoding == "base64") {
    _dataAttribs = TMXLayerAttribBase64;
    if (compression == "gzip") _dataAttribs |= TMXLayerAttribGzip;
    else if (compression == "zlib") _dataAttribs |= TMXLayerAttribZlib;
    // Encoded text is collected by textHandler until endData decodes it.
    _storingCharacters = true;
    _currentString.clear();
  } else if (encoding == "csv") {
    _dataAttribs = TMXLayerAttribCSV;
    _storingCharacters = true;
    _currentString.clear();
  } else {
    // _dataAttribs stays 0, so endData does nothing for this layer.
    log("TMXMapInfo: layer \"%s\": tile data encoding \"%s\" is not read", _currentLayer->_name.c_str(),
        encoding.c_str());
  }
  _layerAttribs |= _dataAttribs;
}

void TMXMapInfo::endData() {
  if (_dataAttribs & TMXLayerAttribBase64) {
    _storingCharacters = false;
    TMXLayerInfo* layer = _currentLayer;
    const uint32_t cells = cellCount(layer->_layerSize);
    // Four little-endian bytes per cell.
    const ssize_t needed = ssize_t(cells) * 4;
    unsigned char* decoded = nullptr;
    ssize_t length = base64Decode(reinterpret_cast<const unsigned char*>(_currentString.data()),
                                  static_cast<unsigned int>(_currentString.size()), &decoded);
    if (decoded && (_dataAttribs & (TMXLayerAttribGzip | TMXLayerAttribZlib))) {
      unsigned char* inflated = nullptr;
      const auto hint = static_cast<ssize_t>(static_cast<long>(layer->_layerSize.width * layer->_layerSize.height * 4.0f));
      ssize_t inflatedLength = 0;
      ZipUtils::inflateMemoryWithHint(decoded, length, &inflated, &inflatedLength, hint, needed);
      std::free(decoded);
      decoded = inflated;
      length = inflatedLength;
    }
    // The old tiles are dropped before decoding, so any failure leaves the layer with no tiles.
    if (layer->_ownTiles) std::free(layer->_tiles);
    layer->_tiles = nullptr;
    layer->_ownTiles = true;
    // Data that is too short yields no tiles; any bytes beyond the cells are ignored.
    if (!decoded || length < needed || cells == 0) {
      if (cells) {
        log("TMXMapInfo: layer \"%s\": tile data does not decode to %u tiles", layer->_name.c_str(), cells);
      }
    } else {
      auto* tiles = static_cast<uint32_t*>(std::malloc(size_t(needed)));
      if (tiles) {
        for (uint32_t i = 0; i < cells; ++i) {
          const unsigned char* p = decoded + size_t(i) * 4;
          // Assembled in a fixed byte order regardless of the host: bytes 01 00 00 80 give
          // 0x80000001, gid 1 with its highest bit set.
          tiles[i] = uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
        }
      }
      layer->_tiles = tiles;
    }
    std::free(decoded);
    _currentString.clear();
  } else if (_dataAttribs & TMXLayerAttribCSV) {
    _storingCharacters = false;
    TMXLayerInfo* layer = _currentLayer;
    if (layer->_ownTiles) std::free(layer->_tiles);
    // Any CSV fault leaves the tiles null; decodeCSVTiles logs the reason.
    layer->_tiles = decodeCSVTiles(_currentString, cellCount(layer->_layerSize), layer->_name);
    layer->_ownTiles = true;
    _currentString.clear();
  } else if (_dataAttribs & TMXLayerAttribNone) {
    // Resets the cell index for the next layer's XML tiles.
    _xmlTileIndex = 0;
  }
  _dataAttribs = 0;
}

void TMXMapInfo::startObject(const ValueMap& a) {
  if (_objectGroups.empty()) {
    log("TMXMapInfo: an object outside an object group is ignored");
    return;
  }
  if (!charge(kEntryCost, "objects")) return;
  TMXObjectGroup* group = _objectGroups.back();
  const Vec2 offset = group->getPositionOffset();
  const float s = contentScale();
  // Coordinates are read as integers, so fractional pixels are truncated.
  const int x = attr(a, "x").asInt();
  const int y = attr(a, "y").asInt();
  const int h = attr(a, "height").asInt();
  ValueMap object;
  object["name"] = attr(a, "name");
  object["type"] = attr(a, "type");
  object["gid"] = attr(a, "gid");
  object["x"] = Value((float(x) + offset.x) / s);
  // Flips TMX's downward y to upward: the map height in pixels minus y, the group offset and the
  // object height. A 10-tile map of 32 px, y 40 and height 16 give 264 at scale 1.
  object["y"] = Value((_mapSize.height * _tileSize.height - float(y) - offset.y - float(h)) / s);
  object["width"] = Value(float(attr(a, "width").asInt()) / s);
  object["height"] = Value(float(h) / s);
  group->getObjects().push_back(Value(std::move(object)));
  _parentElement = TMXPropertyObject;
}

void TMXMapInfo::startProperty(const ValueMap& a) {
  // Charged even when the property finds no owner and is dropped.
  if (!charge(kPropertyCost, "properties")) return;
  const std::string key = attr(a, "name").asString();
  const Value& value = attr(a, "value");
  switch (_parentElement) {
    case TMXPropertyMap:
      // emplace keeps the first of repeated keys for the map, layers and groups, while objects and
      // tiles keep the last.
      _properties.emplace(key, value);
      break;
    case TMXPropertyLayer:
      if (_currentLayer) _currentLayer->getProperties().emplace(key, value);
      break;
    case TMXPropertyObjectGroup:
      if (!_objectGroups.empty()) _objectGroups.back()->getProperties().emplace(key, value);
      break;
    case TMXPropertyObject:
      if (ValueMap* object = lastObject()) (*object)[key] = value;
      break;
    case TMXPropertyTile: {
      Value& entry = _tileProperties[_parentGID];
      // Rebuilt as a map if the entry is not one already.
      if (entry.getType() != Value::Type::MAP) entry = Value(ValueMap());
      entry.asValueMap()[key] = value;
      break;
    }
    default:
      break;
  }
}

void TMXMapInfo::startPoints(const ValueMap& a, const char* key) {
  ValueMap* object = lastObject();
  if (!object) {
    log("TMXMapInfo: points outside an object are ignored");
    return;
  }
  const std::string text = attr(a, "points").asString();
  if (text.empty()) return;
  // One point per space-separated pair, empty pairs included.
  const uint64_t count = uint64_t(std::count(text.begin(), text.end(), ' ')) + 1;
  if (!charge(count * kPointCost, "points")) return;
  const Vec2 offset = _objectGroups.back()->getPositionOffset();
  ValueVector points;
  size_t start = 0;
  // Using <= makes a trailing space yield one more, empty point.
  while (start <= text.size()) {
    size_t end = text.find(' ', start);
    if (end == std::string::npos) end = text.size();
    const std::string pair = text.substr(start, end - start);
    ValueMap point;
    if (!pair.empty()) {
      const size_t comma = pair.find(',');
      point["x"] = Value(pointCoordinate(pair.substr(0, comma), offset.x));
      // A pair without a comma gives a point with only x.
      if (comma != std::string::npos) {
        const size_t next = pair.find(',', comma + 1);
        // y ends at a second comma, if any, and anything after it is ignored.
        point["y"] = Value(pointCoordinate(pair.substr(comma + 1, next - comma - 1), offset.y));
      }
    }
    points.push_back(Value(std::move(point)));
    start = end + 1;
  }
  (*object)[key] = Value(std::move(points));
}

void TMXMapInfo::endElement(void*, const char* name) {
  const std::string element = name;
  if (element == "data") {
    endData();
  } else if (element == "map" || element == "objectgroup" || element == "object") {
    // Afterwards, properties no longer attach to the element that ended.
    _parentElement = TMXPropertyNone;
  } else if (element == "layer") {
    _parentElement = TMXPropertyNone;
    _currentLayer = nullptr;
  } else if (element == "tileset") {
    // The next tileset reads its own firstgid again, and a refusal does not carry past its
    // tileset.
    _recordFirstGID = true;
    _tilesetRefused = false;
  }
}

void TMXMapInfo::textHandler(void*, const char* text, int len) {
  // Text is appended only while encoded data is being collected, so text delivered in several
  // pieces joins up.
  if (_storingCharacters && !_mapRefused && text && len > 0) _currentString.append(text, size_t(len));
}

}  // namespace kite
