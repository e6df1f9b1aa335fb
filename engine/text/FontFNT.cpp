/*
 * Reads bitmap font control files, in text or binary form, into a BMFontConfiguration and serves
 * them as a font. FNTConfigLoadFile parses each path once and keeps the result in a shared map
 * until purgeCachedData. FontFNT::create makes sure the page image loads, and createFontAtlas
 * turns each parsed character, in file order, into a letter definition on page 0. Kerning pairs
 * are stored under a key that packs both character codes into one int, and they are looked up pair
 * by pair for a text.
 */
#include "text/FontFNT.h"

#include <cstdio>
#include <cstring>
#include <new>

#include "app/Director.h"
#include "foundation/Data.h"
#include "foundation/FileUtils.h"
#include "foundation/Log.h"
#include "foundation/Map.h"
#include "renderer/Texture2D.h"
#include "renderer/TextureCache.h"
#include "text/FontAtlas.h"

namespace kite {

namespace {

// The map is created on first use. Failed parses are not stored, so a bad file is read again on
// every request.
Map<std::string, BMFontConfiguration*>* s_configurations = nullptr;

int kerningKey(unsigned int first, unsigned int second) {
  // The first code fills the high 16 bits and the second the low 16: 'A' (65) and 'V' (86) give
  // 4259926.
  return static_cast<int>((first << 16) | (second & 0xFFFF));
}

// Position just after key, searched from pos; npos when absent.
size_t after(const std::string& line, const char* key, size_t pos) {
  size_t found = line.find(key, pos);
  return found == std::string::npos ? found : found + strlen(key);
}

// Reads the value of the next key; a missing key leaves value and position alone.
template <class T>
void readKey(const std::string& line, const char* key, const char* format, T* value, size_t& pos) {
  size_t at = after(line, key, pos);
  if (at == std::string::npos) return;
  sscanf(line.c_str() + at, format, value);
  // Moving the start past this key makes the next search skip what came before, so keys must
  // appear in the order they are read.
  pos = at;
}

// Both readers are little-endian: the bytes 0x34 0x12 give 0x1234.
uint16_t readU16(const unsigned char* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
uint32_t readU32(const unsigned char* p) {
  return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16) |
         (static_cast<uint32_t>(p[3]) << 24);
}

bool startsWith(const std::string& line, const char* prefix) { return line.compare(0, strlen(prefix), prefix) == 0; }

}  // namespace

BMFontConfiguration* FNTConfigLoadFile(const std::string& fntFile) {
  if (!s_configurations) s_configurations = new Map<std::string, BMFontConfiguration*>();
  BMFontConfiguration* configuration = s_configurations->at(fntFile);
  if (!configuration) {
    configuration = BMFontConfiguration::create(fntFile);
    if (configuration) s_configurations->insert(fntFile, configuration);
  }
  return configuration;
}

BMFontConfiguration* BMFontConfiguration::create(const std::string& fntFile) {
  auto* configuration = new (std::nothrow) BMFontConfiguration();
  if (configuration && configuration->initWithFNTfile(fntFile)) {
    configuration->autorelease();
    return configuration;
  }
  // Deleting directly is possible because the object was never autoreleased; deleting null does
  // nothing.
  delete configuration;
  return nullptr;
}

bool BMFontConfiguration::initWithFNTfile(const std::string& fntFile) {
  _characterSet = parseConfigFile(fntFile);
  return _characterSet != nullptr;
}

BMFontConfiguration::~BMFontConfiguration() {
  purgeFontDefDictionary();
  purgeKerningDictionary();
  _atlasName.clear();
  // The character set belongs to the configuration; the parser allocated it.
  delete _characterSet;
}

void BMFontConfiguration::purgeFontDefDictionary() {
  _fontDefDictionary.clear();
  _definitionOrder.clear();
}

void BMFontConfiguration::purgeKerningDictionary() { _kerningDictionary.clear(); }

std::vector<const _BMFontDef*> BMFontConfiguration::getFontDefinitions() const {
  std::vector<const _BMFontDef*> definitions;
  for (unsigned int id : _definitionOrder) definitions.push_back(&_fontDefDictionary.at(id));
  return definitions;
}

const _BMFontDef* BMFontConfiguration::getFontDefinition(unsigned int charID) const {
  auto it = _fontDefDictionary.find(charID);
  return it == _fontDefDictionary.end() ? nullptr : &it->second;
}

void BMFontConfiguration::addFontDefinition(const _BMFontDef& definition) {
  // The order list keeps the first appearance of each id; a repeated id replaces the data but
  // keeps its original place.
  if (_fontDefDictionary.find(definition.charID) == _fontDefDictionary.end())
    _definitionOrder.push_back(definition.charID);
  _fontDefDictionary[definition.charID] = definition;
  _characterSet->insert(definition.charID);
}

bool BMFontConfiguration::setPageFile(const std::string& pageName, const std::string& fntFile) {
  // The page lies beside the control file or below it, never elsewhere.
  if (!FileUtils::isContainedRelativePath(pageName)) {
    log("BMFontConfiguration: page file \"%s\" of %s refused: it is not inside the font's folder",
        pageName.c_str(), fntFile.c_str());
    return false;
  }
  _atlasName = FileUtils::getInstance()->fullPathFromRelativeFile(pageName, fntFile);
  return true;
}

std::set<unsigned int>* BMFontConfiguration::parseConfigFile(const std::string& fntFile) {
  Data data = FileUtils::getInstance()->getDataFromFile(fntFile);
  if (data.isNull()) return nullptr;
  unsigned char* bytes = data.getBytes();
  const auto size = static_cast<unsigned long>(data.getSize());

  // A binary file begins with the three bytes BMF; anything else is read as text.
  if (size >= 3 && memcmp(bytes, "BMF", 3) == 0) {
    std::set<unsigned int>* characterSet = parseBinaryConfigFile(bytes, size, fntFile);
    if (!characterSet) log("BMFontConfiguration: cannot read the binary font file %s", fntFile.c_str());
    return characterSet;
  }
  // A file that starts with a zero byte is rejected.
  if (bytes[0] == 0) return nullptr;

  _characterSet = new std::set<unsigned int>();
  const std::string text(reinterpret_cast<const char*>(bytes), size);
  size_t start = 0;
  for (size_t end = text.find('\n'); end != std::string::npos; start = end + 1, end = text.find('\n', start)) {
    const std::string line = text.substr(start, end - start);
    if (startsWith(line, "info face")) {
      parseInfoArguments(line);
    } else if (startsWith(line, "common lineHeight")) {
      parseCommonArguments(line);
    } else if (startsWith(line, "page id")) {
      parseImageFileName(line, fntFile);
    } else if (startsWith(line, "chars c")) {
      // The count is not needed.
    } else if (startsWith(line, "char")) {
      // Only lines that failed the "chars c" test reach this branch, so a "chars" count line is
      // never taken for a character.
      _BMFontDef definition;
      if (parseCharacterDefinition(line, &definition)) addFontDefinition(definition);
    } else if (startsWith(line, "kerning first")) {
      parseKerningEntry(line);
    }
  }
  return _characterSet;
}

std::set<unsigned int>* BMFontConfiguration::parseBinaryConfigFile(unsigned char* bytes, unsigned long size,
                                                                   const std::string& fntFile) {
  _characterSet = new std::set<unsigned int>();
  // Data starts after the three magic bytes and one more byte. Each block is a type byte, a
  // four-byte size and then the body.
  unsigned long offset = 4;
  while (offset < size && size - offset >= 5) {
    const unsigned char type = bytes[offset];
    const uint32_t blockSize = readU32(bytes + offset + 1);
    offset += 5;
    // A block that claims more bytes than remain ends the parse, and everything read so far is
    // kept.
    if (blockSize > size - offset) break;
    const unsigned char* block = bytes + offset;

    // Padding sits at bytes 7 to 10 of the block, in top, right, bottom, left order.
    if (type == 1 && blockSize >= 11) {
      _padding.top = block[7];
      _padding.right = block[8];
      _padding.bottom = block[9];
      _padding.left = block[10];
    } else if (type == 2 && blockSize >= 2) {
      // The line height is the first 16-bit field of the block.
      _commonHeight = readU16(block);
    } else if (type == 3) {
      const void* terminator = memchr(block, 0, blockSize);
      if (!terminator) {
        log("BMFontConfiguration: the pages block of %s has no terminated name", fntFile.c_str());
        delete _characterSet;
        _characterSet = nullptr;
        return nullptr;
      }
      // Only the first name in the block is used, and a refused name does not stop the parse.
      setPageFile(reinterpret_cast<const char*>(block), fntFile);
    } else if (type == 4) {
      // Character records are 20 bytes each, and a trailing partial record is ignored, so a
      // 50-byte block gives 2 characters.
      for (uint32_t i = 0; i < blockSize / 20; ++i) {
        const unsigned char* record = block + i * 20;
        _BMFontDef definition;
        definition.charID = readU32(record);
        definition.rect = Rect(readU16(record + 4), readU16(record + 6), readU16(record + 8), readU16(record + 10));
        // The casts make the offsets and the advance signed: 0xFFFE becomes -2.
        definition.xOffset = static_cast<short>(readU16(record + 12));
        definition.yOffset = static_cast<short>(readU16(record + 14));
        definition.xAdvance = static_cast<short>(readU16(record + 16));
        addFontDefinition(definition);
      }
    } else if (type == 5) {
      // Kerning records are 10 bytes each: two 32-bit codes and a signed 16-bit amount.
      for (uint32_t i = 0; i < blockSize / 10; ++i) {
        const unsigned char* record = block + i * 10;
        _kerningDictionary[kerningKey(readU32(record), readU32(record + 4))] =
            static_cast<short>(readU16(record + 8));
      }
    }
    offset += blockSize;
  }
  return _characterSet;
}

void BMFontConfiguration::parseInfoArguments(const std::string& line) {
  size_t at = after(line, "padding=", 0);
  if (at == std::string::npos) return;
  // Numbers missing from the list leave the earlier padding values as they were.
  sscanf(line.c_str() + at, "%d,%d,%d,%d", &_padding.top, &_padding.right, &_padding.bottom, &_padding.left);
}

void BMFontConfiguration::parseCommonArguments(const std::string& line) {
  size_t pos = after(line, "lineHeight=", 0);
  if (pos == std::string::npos) return;
  sscanf(line.c_str() + pos, "%d", &_commonHeight);
  // scaleW, scaleH and pages are not kept.
}

void BMFontConfiguration::parseImageFileName(const std::string& line, const std::string& fntFile) {
  size_t open = line.find('"');
  if (open == std::string::npos) return;
  size_t close = line.find('"', open + 1);
  // The name is the text between the first two quotes, or the rest of the line when the closing
  // quote is missing.
  const std::string name = line.substr(open + 1, close == std::string::npos ? std::string::npos : close - open - 1);
  setPageFile(name, fntFile);
}

bool BMFontConfiguration::parseCharacterDefinition(const std::string& line, _BMFontDef* definition) {
  size_t pos = after(line, "id=", 0);
  // A line without id= is not a definition. The other keys are optional, and a missing one keeps
  // the value the definition already had.
  if (pos == std::string::npos) return false;
  sscanf(line.c_str() + pos, "%u", &definition->charID);
  readKey(line, "x=", "%f", &definition->rect.origin.x, pos);
  readKey(line, "y=", "%f", &definition->rect.origin.y, pos);
  readKey(line, "width=", "%f", &definition->rect.size.width, pos);
  readKey(line, "height=", "%f", &definition->rect.size.height, pos);
  readKey(line, "xoffset=", "%hd", &definition->xOffset, pos);
  readKey(line, "yoffset=", "%hd", &definition->yOffset, pos);
  readKey(line, "xadvance=", "%hd", &definition->xAdvance, pos);
  return true;
}

void BMFontConfiguration::parseKerningEntry(const std::string& line) {
  size_t pos = after(line, "first=", 0);
  if (pos == std::string::npos) return;
  int first = 0, second = 0, amount = 0;
  sscanf(line.c_str() + pos, "%d", &first);
  // second and amount are read after first, and each stays 0 when missing.
  readKey(line, "second=", "%d", &second, pos);
  readKey(line, "amount=", "%d", &amount, pos);
  _kerningDictionary[kerningKey(static_cast<unsigned int>(first), static_cast<unsigned int>(second))] = amount;
}

FontFNT* FontFNT::create(const std::string& fntFilePath, const Vec2& imageOffset) {
  BMFontConfiguration* configuration = FNTConfigLoadFile(fntFilePath);
  if (!configuration) return nullptr;
  // The page image is loaded into the texture cache here, so no font is made when its image is
  // missing.
  if (configuration->getAtlasName().empty() ||
      !Director::getInstance()->getTextureCache()->addImage(configuration->getAtlasName()))
    return nullptr;
  auto* font = new (std::nothrow) FontFNT(configuration, imageOffset);
  if (!font) return nullptr;
  font->autorelease();
  return font;
}

void FontFNT::purgeCachedData() {
  // The next FNTConfigLoadFile call starts a new map and parses files again.
  delete s_configurations;
  s_configurations = nullptr;
}

FontFNT::FontFNT(BMFontConfiguration* configuration, const Vec2& imageOffset)
    : _configuration(configuration),
      _imageOffset(imageOffset / Director::getInstance()->getContentScaleFactor()) {
  _configuration->retain();
}

FontFNT::~FontFNT() { _configuration->release(); }

FontAtlas* FontFNT::createFontAtlas() {
  auto* atlas = new (std::nothrow) FontAtlas(*this);
  if (!atlas) return nullptr;
  // An empty font or a zero line height yields no atlas.
  if (_configuration->_fontDefDictionary.empty() || !_configuration->getCharacterSet() ||
      _configuration->getCharacterSet()->empty() || _configuration->_commonHeight == 0) {
    atlas->release();
    return nullptr;
  }
  atlas->setLineHeight(static_cast<float>(_configuration->_commonHeight));
  const float scale = Director::getInstance()->getContentScaleFactor();
  // Definitions are added in file order, so of two ids with the same low 16 bits the later one
  // wins. Rectangles become points, while offsets and advance stay in pixels.
  for (const _BMFontDef* fontDef : _configuration->getFontDefinitions()) {
    const Rect rect(fontDef->rect.origin.x / scale, fontDef->rect.origin.y / scale, fontDef->rect.size.width / scale,
                    fontDef->rect.size.height / scale);
    FontLetterDefinition letter;
    letter.u = rect.origin.x + _imageOffset.x;
    letter.v = rect.origin.y + _imageOffset.y;
    letter.width = rect.size.width;
    letter.height = rect.size.height;
    letter.offsetX = fontDef->xOffset;
    letter.offsetY = fontDef->yOffset;
    letter.textureID = 0;
    letter.validDefinition = true;
    letter.xAdvance = fontDef->xAdvance;
    atlas->addLetterDefinition(static_cast<char16_t>(fontDef->charID & 0xFFFF), letter);
  }
  // The image that create checked is fetched again from the cache and becomes page 0.
  Texture2D* texture = Director::getInstance()->getTextureCache()->addImage(_configuration->getAtlasName());
  if (!texture) {
    atlas->release();
    return nullptr;
  }
  atlas->addTexture(texture, 0);
  return atlas;
}

int* FontFNT::getHorizontalKerningForTextUTF16(const std::u16string& text, int& outNumLetters) const {
  outNumLetters = static_cast<int>(text.length());
  if (outNumLetters == 0) return nullptr;
  auto* sizes = new (std::nothrow) int[outNumLetters]();
  if (!sizes) return nullptr;
  // Entry 0 stays 0, and entry i holds the kerning between letters i-1 and i, so "AV" gives {0,
  // the amount for A then V}.
  for (int i = 1; i < outNumLetters; ++i) sizes[i] = getHorizontalKerningForChars(text[i - 1], text[i]);
  return sizes;
}

int FontFNT::getHorizontalKerningForChars(unsigned short first, unsigned short second) const {
  // An empty table answers 0 without a lookup.
  if (_configuration->_kerningDictionary.empty()) return 0;
  auto it = _configuration->_kerningDictionary.find(kerningKey(first, second));
  return it == _configuration->_kerningDictionary.end() ? 0 : it->second;
}

}  // namespace kite
