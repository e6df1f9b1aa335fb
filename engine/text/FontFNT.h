// Bitmap fonts: the parsed ".fnt" control file (text or binary form), its
// process-wide cache, and the font made from it.
#pragma once

#include <cstdint>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include "foundation/Geometry.h"
#include "foundation/Vec2.h"
#include "text/Font.h"

namespace kite {

struct _BMFontDef {
  unsigned int charID = 0;
  Rect rect;
  short xOffset = 0;
  short yOffset = 0;
  short xAdvance = 0;
};

struct _BMFontPadding {
  int left = 0;
  int top = 0;
  int right = 0;
  int bottom = 0;
};

class BMFontConfiguration : public Ref {
 public:
  static BMFontConfiguration* create(const std::string& fntFile);
  bool initWithFNTfile(const std::string& fntFile);
  ~BMFontConfiguration() override;

  // The character set (owned here), or null when the file cannot be read.
  std::set<unsigned int>* parseConfigFile(const std::string& fntFile);

  const std::string& getAtlasName() const { return _atlasName; }
  std::set<unsigned int>* getCharacterSet() const { return _characterSet; }
  // Definitions in the order they were first read.
  std::vector<const _BMFontDef*> getFontDefinitions() const;
  const _BMFontDef* getFontDefinition(unsigned int charID) const;

  void purgeFontDefDictionary();
  void purgeKerningDictionary();

  std::unordered_map<unsigned int, _BMFontDef> _fontDefDictionary;
  int _commonHeight = 0;
  _BMFontPadding _padding;
  std::string _atlasName;
  std::unordered_map<int, int> _kerningDictionary;
  std::set<unsigned int>* _characterSet = nullptr;

 private:
  std::set<unsigned int>* parseBinaryConfigFile(unsigned char* bytes, unsigned long size, const std::string& fntFile);
  void parseInfoArguments(const std::string& line);
  void parseCommonArguments(const std::string& line);
  void parseImageFileName(const std::string& line, const std::string& fntFile);
  bool parseCharacterDefinition(const std::string& line, _BMFontDef* characterDefinition);
  void parseKerningEntry(const std::string& line);
  void addFontDefinition(const _BMFontDef& definition);
  // Sets the atlas name unless the page name would leave the control file's folder.
  bool setPageFile(const std::string& pageName, const std::string& fntFile);

  std::vector<unsigned int> _definitionOrder;
};

// The cached configuration of a control file (not owned by the caller), or null.
BMFontConfiguration* FNTConfigLoadFile(const std::string& fntFile);

class FontFNT : public Font {
 public:
  static FontFNT* create(const std::string& fntFilePath, const Vec2& imageOffset = Vec2::ZERO);
  // Releases every cached configuration.
  static void purgeCachedData();

  FontAtlas* createFontAtlas() override;
  int* getHorizontalKerningForTextUTF16(const std::u16string& text, int& outNumLetters) const override;
  int getHorizontalKerningForChars(unsigned short first, unsigned short second) const;

  BMFontConfiguration* getConfiguration() const { return _configuration; }
  const Vec2& getImageOffset() const { return _imageOffset; }

 protected:
  FontFNT(BMFontConfiguration* configuration, const Vec2& imageOffset);
  ~FontFNT() override;

 private:
  BMFontConfiguration* _configuration;
  Vec2 _imageOffset;
};

}  // namespace kite
