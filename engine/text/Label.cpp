/*
 * Shows text in one of two ways: through a font atlas (TTF, bitmap font or char map) whose letters
 * alignText lays out, or through system-font sprites that Texture2D::drawString paints. Setters
 * only record values and set _contentDirty or _systemFontDirty. getContentSize, getBoundingBox,
 * getStringNumLines and getTextAdvanceWidth then call updateContent, which rebuilds the layout or
 * the sprites once for all pending changes. Each atlas comes from FontAtlasCache with a reference
 * that releaseAtlas gives back, and purge and reset events let a TTF label drop its atlas and take
 * it again. System-font sprites are redrawn in place when only the label can see them; otherwise
 * they are replaced, and the renderer keeps the old ones until their queued draw is done.
 */
#include "text/Label.h"

#include <new>

#include "app/Director.h"
#include "foundation/EventCustom.h"
#include "foundation/EventDispatcher.h"
#include "foundation/EventListenerCustom.h"
#include "foundation/FileUtils.h"
#include "foundation/Log.h"
#include "foundation/StringUtils.h"
#include "foundation/Utils.h"
#include "nodes/SpriteBatchNode.h"
#include "renderer/GLProgram.h"
#include "renderer/GLProgramState.h"
#include "renderer/Renderer.h"
#include "renderer/Texture2D.h"
#include "text/Font.h"
#include "text/FontAtlas.h"
#include "text/FontAtlasCache.h"
#include "text/StringPage.h"

namespace kite {

namespace {

// Divides each channel by 255, so 255 becomes 1.0 and 51 becomes 0.2.
Color4F toFloats(const Color4B& color) {
  return Color4F(color.r / 255.0f, color.g / 255.0f, color.b / 255.0f, color.a / 255.0f);
}

// A label made with its alignments, kept when the setup succeeds.
template <typename Setup>
Label* made(TextHAlignment h, TextVAlignment v, Setup setup) {
  // With nothrow, a failed allocation gives null instead of throwing, and the factory passes that
  // null on.
  auto* label = new (std::nothrow) Label(h, v);
  if (!label) return nullptr;
  // A failed setup gives back the only reference, so the label is destroyed rather than
  // autoreleased.
  if (!setup(label)) {
    label->release();
    return nullptr;
  }
  label->autorelease();
  return label;
}

// A TTF label's font: a missing file, or one FreeType cannot use, gets one
// log line naming it.
bool fontFileExists(const std::string& path) {
  if (FileUtils::getInstance()->isFileExist(path)) return true;
  log("Label: no font file %s", path.c_str());
  return false;
}

bool useFont(Label* label, const TTFConfig& config) {
  // setTTFConfig fails only when the cache has no atlas for the config, and it has already reset
  // the label by then.
  if (label->setTTFConfig(config)) return true;
  log("Label: cannot use the font file %s", config.fontFilePath.c_str());
  return false;
}

}  // namespace

// ------------------------------------------------------------------ creation

Label* Label::create() {
  // The setup cannot fail, so this gives an empty label that reset left as a system-font label
  // ("Helvetica", size 12).
  return made(TextHAlignment::LEFT, TextVAlignment::TOP, [](Label*) { return true; });
}

Label* Label::createWithTTF(const std::string& text, const std::string& fontFile, float fontSize,
                            const Size& dimensions, TextHAlignment hAlignment, TextVAlignment vAlignment) {
  // The file is checked before any label is allocated, so a missing font costs no allocation.
  if (!fontFileExists(fontFile)) return nullptr;
  return made(hAlignment, vAlignment, [&](Label* label) {
    // The font is set before the dimensions and the text. Each of those setters only marks content
    // dirty, so the layout runs once, later.
    TTFConfig config(fontFile, utils::truncateToInt32(fontSize), GlyphCollection::DYNAMIC);
    if (!useFont(label, config)) return false;
    // This also makes the maximum line width equal to the given width.
    label->setDimensions(dimensions.width, dimensions.height);
    label->setString(text);
    return true;
  });
}

Label* Label::createWithTTF(const TTFConfig& ttfConfig, const std::string& text, TextHAlignment hAlignment,
                            int maxLineWidth) {
  if (!fontFileExists(ttfConfig.fontFilePath)) return nullptr;
  return made(hAlignment, TextVAlignment::TOP, [&](Label* label) {
    if (!useFont(label, ttfConfig)) return false;
    // This takes effect because a new label has no width dimension. setMaxLineWidth is ignored
    // once a width is set.
    label->setMaxLineWidth(static_cast<float>(maxLineWidth));
    label->setString(text);
    return true;
  });
}

Label* Label::createWithSystemFont(const std::string& text, const std::string& font, float fontSize,
                                   const Size& dimensions, TextHAlignment hAlignment, TextVAlignment vAlignment) {
  // Nothing here can fail and no atlas is taken, so the first updateContent draws system-font
  // sprites.
  return made(hAlignment, vAlignment, [&](Label* label) {
    label->setSystemFontName(font);
    label->setSystemFontSize(fontSize);
    label->setDimensions(dimensions.width, dimensions.height);
    label->setString(text);
    return true;
  });
}

Label* Label::createWithBMFont(const std::string& bmfontPath, const std::string& text, TextHAlignment hAlignment,
                               int maxLineWidth, const Vec2& imageOffset) {
  return made(hAlignment, TextVAlignment::TOP, [&](Label* label) {
    // On failure setBMFontFilePath has already reset the label, and returning false makes made
    // release it.
    if (!label->setBMFontFilePath(bmfontPath, imageOffset)) return false;
    label->setMaxLineWidth(static_cast<float>(maxLineWidth));
    label->setString(text);
    return true;
  });
}

// The three char-map factories return the setCharMap result directly, so a missing atlas gives
// null.
Label* Label::createWithCharMap(const std::string& plistFile) {
  return made(TextHAlignment::LEFT, TextVAlignment::TOP,
              [&](Label* label) { return label->setCharMap(plistFile); });
}

Label* Label::createWithCharMap(Texture2D* texture, int itemWidth, int itemHeight, int startCharMap) {
  return made(TextHAlignment::LEFT, TextVAlignment::TOP, [&](Label* label) {
    return label->setCharMap(texture, itemWidth, itemHeight, startCharMap);
  });
}

Label* Label::createWithCharMap(const std::string& charMapFile, int itemWidth, int itemHeight, int startCharMap) {
  return made(TextHAlignment::LEFT, TextVAlignment::TOP, [&](Label* label) {
    return label->setCharMap(charMapFile, itemWidth, itemHeight, startCharMap);
  });
}

// ------------------------------------------------------------------ lifecycle

Label::Label(TextHAlignment hAlignment, TextVAlignment vAlignment) {
  // reset sets the alignments back to LEFT and TOP, so the requested ones must be assigned after
  // it.
  setAnchorPoint(Vec2::ANCHOR_MIDDLE);
  reset();
  _hAlignment = hAlignment;
  _vAlignment = vAlignment;

  // Both listeners capture this. They are retained here, and the destructor removes them from the
  // dispatcher before releasing them, so no event reaches a destroyed label.
  _purgeTextureListener = EventListenerCustom::create(FontAtlas::CMD_PURGE_FONTATLAS, [this](EventCustom* event) {
    onPurgeFontAtlas(static_cast<FontAtlas*>(event->getUserData()));
  });
  _resetTextureListener = EventListenerCustom::create(FontAtlas::CMD_RESET_FONTATLAS, [this](EventCustom* event) {
    onResetFontAtlas(static_cast<FontAtlas*>(event->getUserData()));
  });
  KT_SAFE_RETAIN(_purgeTextureListener);
  KT_SAFE_RETAIN(_resetTextureListener);
  if (_eventDispatcher) {
    _eventDispatcher->addEventListenerWithFixedPriority(_purgeTextureListener, 1);
    _eventDispatcher->addEventListenerWithFixedPriority(_resetTextureListener, 2);
  }
}

Label::~Label() {
  // The kerning array belongs to the label. Letters are removed before the atlas is given back
  // because they point into its batches.
  delete[] _horizontalKernings;
  _horizontalKernings = nullptr;
  if (_fontAtlas) {
    Node::removeAllChildrenWithCleanup(true);
    _letters.clear();
    releaseAtlas();
  }
  if (_eventDispatcher) {
    if (_purgeTextureListener) _eventDispatcher->removeEventListener(_purgeTextureListener);
    if (_resetTextureListener) _eventDispatcher->removeEventListener(_resetTextureListener);
  }
  KT_SAFE_RELEASE_NULL(_purgeTextureListener);
  KT_SAFE_RELEASE_NULL(_resetTextureListener);
  KT_SAFE_RELEASE_NULL(_textSprite);
  KT_SAFE_RELEASE_NULL(_shadowNode);
  KT_SAFE_RELEASE_NULL(_batchedState);
}

// This is also the fallback when a font cannot be loaded: the label ends up as an empty
// system-font label. Its old sprites pass through dropSystemFontSprite, so a draw already queued
// can still use them.
void Label::reset() {
  dropSystemFontSprite(_textSprite);
  dropSystemFontSprite(_shadowNode);
  _spritesQueuedBy = nullptr;
  Node::removeAllChildrenWithCleanup(true);
  _letters.clear();
  _lettersInfo.clear();
  releaseAtlas();
  _purgedAtlas = nullptr;
  _currentLabelType = LabelType::STRING_TEXTURE;
  _currLabelEffect = LabelEffect::NORMAL;
  _contentDirty = false;
  _numberOfLines = 0;
  _lengthOfString = 0;
  _utf16Text.clear();
  _utf8Text.clear();
  _fontConfig = TTFConfig();
  _outlineSize = 0.0f;
  _bmFontPath.clear();
  _systemFontDirty = false;
  _systemFont = "Helvetica";
  _systemFontSize = 12.0f;
  delete[] _horizontalKernings;
  _horizontalKernings = nullptr;
  _lineHeight = 0.0f;
  _additionalKerning = 0.0f;
  _lineBreakWithoutSpaces = false;
  _maxLineWidth = 0.0f;
  _labelDimensions = Size::ZERO;
  _labelWidth = 0.0f;
  _labelHeight = 0.0f;
  _hAlignment = TextHAlignment::LEFT;
  _vAlignment = TextVAlignment::TOP;
  _effectColorF = Color4F::BLACK;
  _textColor = Color4B::WHITE;
  _textColorF = Color4F::WHITE;
  _useDistanceField = false;
  _useA8Shader = false;
  _shadowDirty = false;
  _shadowEnabled = false;
  _blendFuncDirty = false;
  _blendFunc = BlendFunc::ALPHA_PREMULTIPLIED;
  _insideBounds = true;
  _isOpacityModifyRGB = false;
  Node::setColor(Color3B::WHITE);  // last: it updates the quads from the members above
}

// Called before an atlas goes away, so the batch nodes built on it go with it.
void Label::clearBatchNodes() {
  // Letters point into the batches' atlases without holding them.
  for (auto& entry : _letters) entry.second->setTextureAtlas(nullptr);
  _batchNodes.clear();
}

// Without an atlas this does nothing. Otherwise it returns the reference taken when the atlas came
// from FontAtlasCache.
void Label::releaseAtlas() {
  if (!_fontAtlas) return;
  clearBatchNodes();
  FontAtlasCache::releaseFontAtlas(_fontAtlas);
  _fontAtlas = nullptr;
}

// Only a TTF label that uses this exact atlas reacts. Its letters lose their textures before the
// atlas reference is given up.
void Label::onPurgeFontAtlas(FontAtlas* atlas) {
  if (!_fontAtlas || _currentLabelType != LabelType::TTF || atlas != _fontAtlas) return;
  for (auto& entry : _letters) entry.second->setTexture(nullptr);
  // The address alone is kept, to know the reset that follows is ours.
  releaseAtlas();
  _purgedAtlas = atlas;
}

// Only the label that recorded this atlas at purge time reacts. It takes the font again from a
// copy of _fontConfig, because setTTFConfig rewrites that member.
void Label::onResetFontAtlas(FontAtlas* atlas) {
  if (!_purgedAtlas || _currentLabelType != LabelType::TTF || atlas != _purgedAtlas) return;
  _purgedAtlas = nullptr;
  const TTFConfig config = _fontConfig;
  setTTFConfig(config);
  // The letter indices are copied first, so the loop does not depend on _letters staying unchanged
  // while getLetter runs.
  std::vector<int> indices;
  indices.reserve(_letters.size());
  for (auto& entry : _letters) indices.push_back(entry.first);
  for (int index : indices) getLetter(index);
}

// ----------------------------------------------------------------- font setup

bool Label::setTTFConfig(const TTFConfig& ttfConfig) {
  // The cache returns an atlas with a reference for this label. A null result resets the whole
  // label to the system-font defaults.
  FontAtlas* atlas = FontAtlasCache::getFontAtlasTTF(&ttfConfig);
  if (!atlas) {
    reset();
    return false;
  }
  // Clearing the flag stops updateContent from releasing the atlas that was just set.
  _systemFontDirty = false;
  _currentLabelType = LabelType::TTF;
  // setFontAtlas skips the shader choice for TTF labels, so updateShaderProgram runs below, after
  // the effect is decided.
  setFontAtlas(atlas, ttfConfig.distanceFieldEnabled, true);
  _fontConfig = ttfConfig;
  // An outline turns off the distance field and the A8 shader in both the config and the flags
  // that setFontAtlas just set. For example, outlineSize 2 gives the OUTLINE effect and the
  // outline program.
  if (_fontConfig.outlineSize > 0) {
    _fontConfig.distanceFieldEnabled = false;
    _useDistanceField = false;
    _useA8Shader = false;
    _currLabelEffect = LabelEffect::OUTLINE;
  } else {
    _currLabelEffect = LabelEffect::NORMAL;
  }
  updateShaderProgram();
  return true;
}

bool Label::setBMFontFilePath(const std::string& bmfontFilePath, const Vec2& imageOffset) {
  // Bitmap fonts use neither a distance field nor the A8 shader. setFontAtlas picks their program
  // because the type is no longer TTF.
  FontAtlas* atlas = FontAtlasCache::getFontAtlasFNT(bmfontFilePath, imageOffset);
  if (!atlas) {
    reset();
    return false;
  }
  _bmFontPath = bmfontFilePath;
  _currentLabelType = LabelType::BMFONT;
  setFontAtlas(atlas, false, false);
  return true;
}

bool Label::setCharMap(const std::string& charMapFile, int itemWidth, int itemHeight, int startCharMap) {
  return useCharMapAtlas(FontAtlasCache::getFontAtlasCharMap(charMapFile, itemWidth, itemHeight, startCharMap));
}

bool Label::setCharMap(Texture2D* texture, int itemWidth, int itemHeight, int startCharMap) {
  return useCharMapAtlas(FontAtlasCache::getFontAtlasCharMap(texture, itemWidth, itemHeight, startCharMap));
}

bool Label::setCharMap(const std::string& plistFile) {
  return useCharMapAtlas(FontAtlasCache::getFontAtlasCharMap(plistFile));
}

// Shared path of the three setCharMap overloads. A null atlas resets the label, as for the other
// font kinds.
bool Label::useCharMapAtlas(FontAtlas* atlas) {
  if (!atlas) {
    reset();
    return false;
  }
  _currentLabelType = LabelType::CHARMAP;
  setFontAtlas(atlas, false, false);
  return true;
}

// Every caller passes an atlas that carries a new cache reference, so the label keeps exactly one
// reference per atlas it uses.
bool Label::setFontAtlas(FontAtlas* atlas, bool distanceFont, bool useA8Shader) {
  if (atlas == _fontAtlas) {
    // The caller's extra reference goes back.
    if (atlas) FontAtlasCache::releaseFontAtlas(atlas);
    return true;
  }
  // Giving up the old atlas also drops its batch nodes, and forgetting _purgedAtlas stops a later
  // reset event from reloading the old font.
  releaseAtlas();
  _purgedAtlas = nullptr;
  _fontAtlas = atlas;
  if (_fontAtlas) _lineHeight = _fontAtlas->getLineHeight();
  _contentDirty = true;
  _useDistanceField = distanceFont;
  _useA8Shader = useA8Shader;
  // For bitmap-font and char-map labels, a new atlas clears any effect and picks the program now.
  if (_currentLabelType != LabelType::TTF) {
    _currLabelEffect = LabelEffect::NORMAL;
    updateShaderProgram();
  }
  return true;
}

// A changed name marks the system font dirty. The next updateContent then drops any atlas, so this
// also turns a TTF label into a system-font label.
void Label::setSystemFontName(const std::string& systemFont) {
  if (systemFont == _systemFont) return;
  _systemFont = systemFont;
  _systemFontDirty = true;
}

void Label::setSystemFontSize(float fontSize) {
  if (fontSize == _systemFontSize) return;
  _systemFontSize = fontSize;
  _systemFontDirty = true;
}

// Font name and size are assigned without setting _systemFontDirty. Only setDimensions and
// setTextColor can mark the content dirty here.
void Label::setFontDefinition(const FontDefinition& textDefinition) {
  _systemFont = textDefinition._fontName;
  _systemFontSize = static_cast<float>(textDefinition._fontSize);
  _hAlignment = textDefinition._alignment;
  _vAlignment = textDefinition._vertAlignment;
  setDimensions(textDefinition._dimensions.width, textDefinition._dimensions.height);
  const Color3B& fill = textDefinition._fontFillColor;
  setTextColor(Color4B(fill.r, fill.g, fill.b, textDefinition._fontAlpha));
  const FontStroke& stroke = textDefinition._stroke;
  // A stroke is applied only when it is enabled and its size is positive. Shadow opacity in 0–1 is
  // scaled to a byte alpha on a black colour, and enableShadow ignores the blur value.
  if (stroke._strokeEnabled && stroke._strokeSize > 0) {
    enableOutline(Color4B(stroke._strokeColor.r, stroke._strokeColor.g, stroke._strokeColor.b, stroke._strokeAlpha),
                  utils::truncateTo<int>(stroke._strokeSize));
  }
  const FontShadow& shadow = textDefinition._shadow;
  if (shadow._shadowEnabled) {
    enableShadow(Color4B(0, 0, 0, utils::truncateTo<uint8_t>(shadow._shadowOpacity * 255)), shadow._shadowOffset,
                 utils::truncateTo<int>(shadow._shadowBlur));
  }
}

// ---------------------------------------------------------- text and layout

void Label::setString(const std::string& text) {
  // The same text is a no-op, so setting an unchanged string triggers no new layout.
  if (text == _utf8Text) return;
  _utf8Text = text;
  _contentDirty = true;
  // A text that is not UTF-8 leaves the letters as they were.
  StringUtils::UTF8ToUTF16(_utf8Text, _utf16Text);
}

void Label::setAlignment(TextHAlignment hAlignment, TextVAlignment vAlignment) {
  if (hAlignment == _hAlignment && vAlignment == _vAlignment) return;
  _hAlignment = hAlignment;
  _vAlignment = vAlignment;
  _contentDirty = true;
}

void Label::setLineBreakWithoutSpace(bool breakWithoutSpace) {
  if (breakWithoutSpace == _lineBreakWithoutSpaces) return;
  _lineBreakWithoutSpaces = breakWithoutSpace;
  _contentDirty = true;
}

// A width dimension wins. After setDimensions(200, 0), setMaxLineWidth(100) keeps 200, because
// setDimensions already made the maximum line width equal the width.
void Label::setMaxLineWidth(float maxLineWidth) {
  if (_labelWidth != 0.0f || _maxLineWidth == maxLineWidth) return;
  _maxLineWidth = maxLineWidth;
  _contentDirty = true;
}

// The maximum line width always follows the width here, even when the width is 0.
void Label::setDimensions(float width, float height) {
  if (width == _labelWidth && height == _labelHeight) return;
  _labelWidth = width;
  _labelHeight = height;
  _labelDimensions = Size(width, height);
  _maxLineWidth = width;
  _contentDirty = true;
}

void Label::setLineHeight(float height) {
  if (height == _lineHeight) return;
  _lineHeight = height;
  _contentDirty = true;
}

// A label drawn with system-font sprites reports 0, because no atlas line height applies to it.
float Label::getLineHeight() const { return _textSprite ? 0.0f : _lineHeight; }

void Label::setAdditionalKerning(float space) {
  if (space == _additionalKerning) return;
  _additionalKerning = space;
  _contentDirty = true;
}

float Label::getAdditionalKerning() const { return _additionalKerning; }

// Counts UTF-16 code units, so a character outside the Basic Multilingual Plane counts as 2.
int Label::getStringLength() {
  _lengthOfString = static_cast<int>(_utf16Text.length());
  return _lengthOfString;
}

// For system-font text this counts newlines but skips a final one. "a\nb\n" gives 2 lines and ""
// gives 0. Atlas labels return whatever the layout stored in _numberOfLines.
int Label::getStringNumLines() {
  if (_contentDirty || _systemFontDirty) updateContent();
  if (_currentLabelType == LabelType::STRING_TEXTURE) {
    int lines = 0;
    if (!_utf8Text.empty()) {
      lines = 1;
      for (size_t i = 0; i + 1 < _utf8Text.size(); ++i)
        if (_utf8Text[i] == '\n') ++lines;
    }
    _numberOfLines = lines;
  }
  return _numberOfLines;
}

const Size& Label::getContentSize() const {
  // The const getters cast const away so that reading a size still runs the pending update first.
  if (_systemFontDirty || _contentDirty) const_cast<Label*>(this)->updateContent();
  return _contentSize;
}

float Label::getTextAdvanceWidth() const {
  if (_systemFontDirty || _contentDirty) const_cast<Label*>(this)->updateContent();
  // A system-font text's measured width already counts its spaces.
  if (_currentLabelType == LabelType::STRING_TEXTURE) return _contentSize.width;
  return _utf16Text.empty() ? 0.0f : _textAdvanceWidth;
}

Rect Label::getBoundingBox() const {
  if (_systemFontDirty || _contentDirty) const_cast<Label*>(this)->updateContent();
  return Node::getBoundingBox();
}

// The old array is always freed. The new one comes from the font and stays owned by the label
// until the next call, reset or the destructor. It is null when there is no font.
void Label::computeHorizontalKernings(const std::u16string& stringToRender) {
  delete[] _horizontalKernings;
  _horizontalKernings = nullptr;
  int letters = 0;
  if (_fontAtlas && _fontAtlas->getFont())
    _horizontalKernings = _fontAtlas->getFont()->getHorizontalKerningForTextUTF16(stringToRender, letters);
}

// A pending system-font change drops the atlas first, so the branch below then draws sprites. An
// atlas label drops any sprites before its layout.
void Label::updateContent() {
  if (_systemFontDirty) {
    releaseAtlas();
    _purgedAtlas = nullptr;
    _systemFontDirty = false;
  }
  if (_fontAtlas) {
    dropSystemFontSprite(_textSprite);
    dropSystemFontSprite(_shadowNode);
    computeHorizontalKernings(_utf16Text);
    alignText();
  } else {
    updateSystemFontSprites(systemFontDefinition());
  }
  // Cleared last, after either branch has brought the label up to date.
  _contentDirty = false;
}

// --------------------------------------------------------------- system font

FontDefinition Label::systemFontDefinition() const {
  // The shadow stays off in this definition because the shadow is drawn as its own sprite.
  FontDefinition definition;
  definition._fontName = _systemFont;
  definition._fontSize = utils::truncateToInt32(_systemFontSize);
  definition._alignment = _hAlignment;
  definition._vertAlignment = _vAlignment;
  definition._dimensions = Size(_labelWidth, _labelHeight);
  definition._fontFillColor = Color3B(_textColor.r, _textColor.g, _textColor.b);
  definition._fontAlpha = _textColor.a;
  definition._shadow._shadowEnabled = false;
  // Only non-TTF labels set _outlineSize, so a stroke is added only for them. The float colour
  // becomes bytes by truncation, for example 0.5 × 255 = 127.5 becomes 127.
  if (_currLabelEffect == LabelEffect::OUTLINE && _outlineSize > 0) {
    definition._stroke._strokeEnabled = true;
    definition._stroke._strokeSize = _outlineSize;
    definition._stroke._strokeColor =
        Color3B(static_cast<uint8_t>(_effectColorF.r * 255), static_cast<uint8_t>(_effectColorF.g * 255),
                static_cast<uint8_t>(_effectColorF.b * 255));
    definition._stroke._strokeAlpha = static_cast<uint8_t>(_effectColorF.a * 255);
  } else {
    definition._stroke._strokeEnabled = false;
  }
  return definition;
}

namespace {

// A sprite showing the whole texture, held by its maker alone.
Sprite* spriteOfTexture(Texture2D* texture) {
  // If initialisation fails, the sprite's reference is given back and null is returned.
  auto* sprite = new (std::nothrow) Sprite();
  if (sprite && !sprite->initWithTexture(texture)) KT_SAFE_RELEASE_NULL(sprite);
  return sprite;
}

// A sprite of the pixels, or null: in a shared page, or else in a texture of
// its own.
Sprite* spriteOfPixels(const Texture2D::StringPixels& pixels, bool paged) {
  if (paged) return StringPageSprite::make(pixels);
  auto* texture = new (std::nothrow) Texture2D();
  if (!texture) return nullptr;
  // The reference from new is given back on both paths. If no sprite was made, the texture goes
  // with it.
  Sprite* sprite = texture->initWithStringPixels(pixels) ? spriteOfTexture(texture) : nullptr;
  texture->release();
  return sprite;
}

// The bitmap a sprite shows: its slot in a page, else its texture.
const void* bitmapOf(const Sprite* sprite) {
  if (!sprite) return nullptr;
  // dynamic_cast tells a paged sprite from one with its own texture.
  if (auto* paged = dynamic_cast<const StringPageSprite*>(sprite)) return paged->bitmap();
  return sprite->getTexture();
}

// A second sprite showing the same bitmap, or null.
Sprite* spriteSharing(Sprite* sprite) {
  if (auto* paged = dynamic_cast<StringPageSprite*>(sprite)) return paged->makeSharing();
  return spriteOfTexture(sprite->getTexture());
}

// The sprite shows all of its texture again (its size in points follows the
// content scale factor); a sprite in a page keeps its slot.
void fitToTexture(Sprite* sprite) {
  if (dynamic_cast<StringPageSprite*>(sprite)) return;
  const Rect whole(Vec2::ZERO, sprite->getTexture()->getContentSize());
  // The rect is set only when the rect or the size differs.
  if (!sprite->getTextureRect().equals(whole) || !sprite->getContentSize().equals(whole.size))
    sprite->setTextureRect(whole);
}

// Redraws the sprite's bitmap with the pixels in place when nobody but the
// label can see it: the label alone holds the sprite, and the bitmap is
// shown by `holders` sprites the label alone holds. False, changing nothing,
// when that is not so or the pixels do not fit the bitmap.
bool redrawInPlace(Sprite* sprite, unsigned int holders, const Texture2D::StringPixels& pixels) {
  // A reference count of 1 means only the label holds the sprite. For example, when text and
  // shadow share one texture that only the label holds, holders is 2 and the texture count must be
  // exactly 2.
  if (!sprite || sprite->getReferenceCount() != 1) return false;
  if (auto* paged = dynamic_cast<StringPageSprite*>(sprite))
    return paged->slotHolders() == static_cast<long>(holders) && paged->redraw(pixels);
  Texture2D* texture = sprite->getTexture();
  if (!texture || texture->getReferenceCount() != holders || !texture->replaceWithStringPixels(pixels)) return false;
  fitToTexture(sprite);
  return true;
}

}  // namespace

// Copies the label's render state onto a new sprite. The blend function is copied only if it was
// set explicitly. The bottom-left anchor puts the sprite's corner at the label's origin.
void Label::adoptSystemFontSprite(Sprite* sprite) {
  if (_blendFuncDirty) sprite->setBlendFunc(_blendFunc);
  sprite->setCameraMask(getCameraMask());
  sprite->setGlobalZOrder(_globalZOrder);
  sprite->setAnchorPoint(Vec2::ANCHOR_BOTTOM_LEFT);
  sprite->updateDisplayedColor(_displayedColor);
  sprite->updateDisplayedOpacity(_displayedOpacity);
}

// The pointer is taken by reference so that the member itself becomes null.
void Label::dropSystemFontSprite(Sprite*& sprite) {
  if (!sprite) return;
  // A queued draw may still point into it (a label visited twice in a frame).
  if (Renderer* renderer = _director ? _director->getRenderer() : nullptr) renderer->keepUntilDrawn(sprite);
  sprite->release();
  sprite = nullptr;
}

// Both getters first make the sprites non-paged, so the caller gets a sprite with a texture of its
// own.
Sprite* Label::getTextSprite() const {
  const_cast<Label*>(this)->showSystemFontSprites();
  return _textSprite;
}

Sprite* Label::getShadowSprite() const {
  const_cast<Label*>(this)->showSystemFontSprites();
  return _shadowNode;
}

// Runs once per label: this file sets the flag and never clears it. From then on, spriteOfPixels
// is called with paged false.
void Label::showSystemFontSprites() {
  if (_systemFontSpritesShown) return;
  _systemFontSpritesShown = true;
  if (!dynamic_cast<StringPageSprite*>(_textSprite)) return;
  // Sprites others can hold show textures of their own, their bitmaps alone.
  dropSystemFontSprite(_textSprite);
  dropSystemFontSprite(_shadowNode);
  updateSystemFontSprites(systemFontDefinition());
}

// True when the sprites were queued by another renderer, or by this one within its current queue
// generation. With no current renderer, a recorded one never matches, so the sprites count as
// queued.
bool Label::systemFontSpritesQueued() const {
  if (!_spritesQueuedBy) return false;
  Renderer* renderer = _director ? _director->getRenderer() : nullptr;
  return _spritesQueuedBy != renderer || renderer->getQueueGeneration() == _spritesQueuedIn;
}

// inPlace is read before _spritesQueuedBy is cleared, because that test depends on it.
void Label::updateSystemFontSprites(const FontDefinition& fontDef) {
  _currentLabelType = LabelType::STRING_TEXTURE;
  // A draw already queued shows the sprites as they are: then they are kept
  // for it and new ones made.
  const bool inPlace = !systemFontSpritesQueued();
  _spritesQueuedBy = nullptr;
  Texture2D::StringPixels pixels;
  if (!Texture2D::drawString(_utf8Text.c_str(), fontDef, &pixels)) {
    // Nothing to show (an empty text): the label has no size.
    dropSystemFontSprite(_textSprite);
    dropSystemFontSprite(_shadowNode);
    setContentSize(Size::ZERO);
    return;
  }
  // A shadow that shares the text's bitmap and is held only by the label counts as a second holder
  // of that bitmap.
  const bool sharedShadow = _shadowNode && _textSprite && bitmapOf(_shadowNode) == bitmapOf(_textSprite) &&
                            _shadowNode->getReferenceCount() == 1;
  // If the sprites are queued or the bitmap cannot be redrawn, the old sprite is handed to the
  // renderer and a new one is made. It is paged until the sprites have been shown.
  if (!inPlace || !redrawInPlace(_textSprite, sharedShadow ? 2 : 1, pixels)) {
    dropSystemFontSprite(_textSprite);
    _textSprite = spriteOfPixels(pixels, !_systemFontSpritesShown);
    if (!_textSprite) {
      dropSystemFontSprite(_shadowNode);
      setContentSize(Size::ZERO);
      return;
    }
    adoptSystemFontSprite(_textSprite);
  }
  setContentSize(_textSprite->getContentSize());
  updateShadowSprite(fontDef, inPlace);
}

// With no shadow or no text sprite, any shadow sprite is dropped.
void Label::updateShadowSprite(const FontDefinition& fontDef, bool inPlace) {
  if (!_shadowEnabled || !_textSprite) {
    dropSystemFontSprite(_shadowNode);
    return;
  }
  const void* text = bitmapOf(_textSprite);
  // When the shadow has the same colour and alpha as an unstroked fill, it reuses the text bitmap.
  // fitToTexture covers a text texture that was just redrawn at a new size.
  if (!fontDef._stroke._strokeEnabled && fontDef._fontFillColor == _shadowColor3B &&
      fontDef._fontAlpha == _shadowOpacity) {
    // The shadow shows the text's own texture.
    if (inPlace && _shadowNode && bitmapOf(_shadowNode) == text && _shadowNode->getReferenceCount() == 1) {
      fitToTexture(_shadowNode);
      return;
    }
    dropSystemFontSprite(_shadowNode);
    _shadowNode = spriteSharing(_textSprite);
  } else {
    // Otherwise the text is drawn again with fill and stroke both in the shadow colour. In-place
    // redraw is tried only when the shadow has a bitmap of its own.
    FontDefinition shadowDef = fontDef;
    shadowDef._fontFillColor = _shadowColor3B;
    shadowDef._fontAlpha = _shadowOpacity;
    shadowDef._stroke._strokeColor = _shadowColor3B;
    shadowDef._stroke._strokeAlpha = _shadowOpacity;
    Texture2D::StringPixels pixels;
    const bool drawn = Texture2D::drawString(_utf8Text.c_str(), shadowDef, &pixels);
    if (drawn && inPlace && _shadowNode && bitmapOf(_shadowNode) != text && redrawInPlace(_shadowNode, 1, pixels))
      return;
    dropSystemFontSprite(_shadowNode);
    if (drawn) _shadowNode = spriteOfPixels(pixels, !_systemFontSpritesShown);
  }
  if (!_shadowNode) return;
  adoptSystemFontSprite(_shadowNode);
  _shadowNode->setPosition(Vec2(_shadowOffset.width, _shadowOffset.height));
}

// ------------------------------------------------------------ colour, blend

void Label::setTextColor(const Color4B& color) {
  // Only system-font labels must redraw for a new colour. Atlas labels retint their quads through
  // updateColor when _tintedQuads is set. The float copy is refreshed every time.
  if (_currentLabelType == LabelType::STRING_TEXTURE && _textColor != color) _contentDirty = true;
  const bool changed = _textColor != color;
  _textColor = color;
  _textColorF = toFloats(color);
  if (_tintedQuads && changed) updateColor();
}

// The flag makes sprites created later take this function in adoptSystemFontSprite. The shadow is
// touched only while a text sprite exists.
void Label::setBlendFunc(const BlendFunc& blendFunc) {
  _blendFunc = blendFunc;
  _blendFuncDirty = true;
  if (_textSprite) {
    _textSprite->setBlendFunc(blendFunc);
    if (_shadowNode) _shadowNode->setBlendFunc(blendFunc);
  }
}

void Label::setOpacityModifyRGB(bool isOpacityModifyRGB) {
  if (isOpacityModifyRGB == _isOpacityModifyRGB) return;
  _isOpacityModifyRGB = isOpacityModifyRGB;
  updateColor();
}

// The label's displayed colour goes on to the system-font sprites and to every letter, which are
// not reached through the children alone.
void Label::updateDisplayedColor(const Color3B& parentColor) {
  Node::updateDisplayedColor(parentColor);
  if (_textSprite) {
    _textSprite->updateDisplayedColor(_displayedColor);
    if (_shadowNode) _shadowNode->updateDisplayedColor(_displayedColor);
  }
  for (auto& entry : _letters) entry.second->updateDisplayedColor(_displayedColor);
}

void Label::updateDisplayedOpacity(uint8_t parentOpacity) {
  Node::updateDisplayedOpacity(parentOpacity);
  if (_textSprite) {
    _textSprite->updateDisplayedOpacity(_displayedOpacity);
    if (_shadowNode) _shadowNode->updateDisplayedOpacity(_displayedOpacity);
  }
  for (auto& entry : _letters) entry.second->updateDisplayedOpacity(_displayedOpacity);
}

void Label::setGlobalZOrder(float globalZOrder) {
  Node::setGlobalZOrder(globalZOrder);
  if (_textSprite) {
    _textSprite->setGlobalZOrder(globalZOrder);
    if (_shadowNode) _shadowNode->setGlobalZOrder(globalZOrder);
  }
}

void Label::setCameraMask(unsigned short mask, bool applyChildren) {
  Node::setCameraMask(mask, applyChildren);
  if (_textSprite) {
    _textSprite->setCameraMask(mask, applyChildren);
    if (_shadowNode) _shadowNode->setCameraMask(mask, applyChildren);
  }
}

// ------------------------------------------------------------------ children

void Label::removeAllChildrenWithCleanup(bool cleanup) {
  // Keeps _letters in step with the children, so no entry points at a removed node.
  Node::removeAllChildrenWithCleanup(cleanup);
  _letters.clear();
}

// Only the first letter entry that matches the child is erased.
void Label::removeChild(Node* child, bool cleanup) {
  Node::removeChild(child, cleanup);
  for (auto it = _letters.begin(); it != _letters.end(); ++it) {
    if (it->second == child) {
      _letters.erase(it);
      break;
    }
  }
}

std::string Label::getDescription() const {
  // The text is appended after the formatted part.
  return StringUtils::format("<Label | Tag = %d, Label = >", _tag) + _utf8Text;
}

// ------------------------------------------------------------------- effects

void Label::enableShadow(const Color4B& shadowColor, const Size& offset, int /*blurRadius*/) {
  // The offset is scaled by the content scale factor, so (2, −2) at factor 2 becomes (4, −4).
  _shadowEnabled = true;
  _shadowDirty = true;
  const float scale = _director->getContentScaleFactor();
  _shadowOffset = Size(offset.width * scale, offset.height * scale);
  const Color3B previous = _shadowColor3B;
  const uint8_t previousOpacity = _shadowOpacity;
  _shadowColor3B = Color3B(shadowColor.r, shadowColor.g, shadowColor.b);
  _shadowOpacity = shadowColor.a;

  // Existing sprites are updated at once only when no redraw is pending. If the colour and opacity
  // are unchanged, the shadow is only moved.
  if (!_systemFontDirty && !_contentDirty && _textSprite) {
    if (_shadowNode && previous == _shadowColor3B && previousOpacity == _shadowOpacity) {
      _shadowNode->setPosition(Vec2(_shadowOffset.width, _shadowOffset.height));
    } else {
      updateShadowSprite(systemFontDefinition(), !systemFontSpritesQueued());
      if (_shadowNode) _shadowNode->setPosition(Vec2(_shadowOffset.width, _shadowOffset.height));
    }
  }
  _shadowColor4F = toFloats(shadowColor);
  // Bitmap-font and char-map labels switch to the position-texture-colour program.
  if (_currentLabelType == LabelType::BMFONT || _currentLabelType == LabelType::CHARMAP)
    setGLProgramState(GLProgramState::getOrCreateWithGLProgramName(GLProgram::SHADER_NAME_POSITION_TEXTURE_COLOR));
}

// A size of 0 or less is ignored unless an outline is already on.
void Label::enableOutline(const Color4B& outlineColor, int outlineSize) {
  if (outlineSize <= 0 && _currLabelEffect != LabelEffect::OUTLINE) return;
  // A TTF outline is drawn into the atlas, so a new positive size reloads the font through
  // setTTFConfig. Size 0 on an outlined TTF label changes only the colour.
  if (_currentLabelType == LabelType::TTF) {
    _effectColorF = toFloats(outlineColor);
    if (outlineSize > 0 && _fontConfig.outlineSize != outlineSize) {
      TTFConfig config = _fontConfig;
      config.outlineSize = outlineSize;
      setTTFConfig(config);
    }
  } else if (_effectColorF != outlineColor || _outlineSize != static_cast<float>(outlineSize)) {
    _effectColorF = toFloats(outlineColor);
    _outlineSize = static_cast<float>(outlineSize);
    _currLabelEffect = LabelEffect::OUTLINE;
    _contentDirty = true;
  }
}

// Glow is for TTF labels only. It needs a distance-field atlas without an outline, so the font is
// reloaded when the atlas is not one already.
void Label::enableGlow(const Color4B& glowColor) {
  if (_currentLabelType != LabelType::TTF) return;
  if (!_fontConfig.distanceFieldEnabled) {
    TTFConfig config = _fontConfig;
    config.outlineSize = 0;
    config.distanceFieldEnabled = true;
    setTTFConfig(config);
    _contentDirty = true;
  }
  // Set after the reload, because setTTFConfig sets the effect back to NORMAL.
  _currLabelEffect = LabelEffect::GLOW;
  _effectColorF = toFloats(glowColor);
  updateShaderProgram();
}

void Label::disableEffect() {
  // Turns off glow, then outline, then shadow. The ALL case below uses the order shadow, glow,
  // outline.
  disableEffect(LabelEffect::GLOW);
  disableEffect(LabelEffect::OUTLINE);
  disableEffect(LabelEffect::SHADOW);
}

void Label::disableEffect(LabelEffect effect) {
  switch (effect) {
    case LabelEffect::NORMAL:
      break;
    case LabelEffect::OUTLINE:
      if (_currLabelEffect == LabelEffect::OUTLINE) {
        // A TTF label reloads its font without the outline, and setTTFConfig sets the effect back
        // to NORMAL before this line does.
        if (_currentLabelType == LabelType::TTF) {
          TTFConfig config = _fontConfig;
          config.outlineSize = 0;
          setTTFConfig(config);
        }
        _currLabelEffect = LabelEffect::NORMAL;
        _contentDirty = true;
      }
      break;
    case LabelEffect::SHADOW:
      if (_shadowEnabled) {
        _shadowEnabled = false;
        // The shadow sprite is dropped, but the program is left unchanged.
        dropSystemFontSprite(_shadowNode);
      }
      break;
    case LabelEffect::GLOW:
      if (_currLabelEffect == LabelEffect::GLOW) {
        // The distance field stays on, so the NORMAL program chosen next is the distance-field
        // one.
        _currLabelEffect = LabelEffect::NORMAL;
        updateShaderProgram();
      }
      break;
    case LabelEffect::ALL:
      disableEffect(LabelEffect::SHADOW);
      disableEffect(LabelEffect::GLOW);
      disableEffect(LabelEffect::OUTLINE);
      break;
  }
}

// ------------------------------------------------------------------ programs

void Label::updateShaderProgram() {
  // Picks a program from the effect. The NORMAL case checks, in order, distance field, A8, shadow,
  // and then the no-MVP program.
  const char* name = nullptr;
  bool effectUniform = false;
  switch (_currLabelEffect) {
    case LabelEffect::OUTLINE:
      name = GLProgram::SHADER_NAME_LABEL_OUTLINE;
      effectUniform = true;
      break;
    case LabelEffect::GLOW:
      if (_useDistanceField) {
        name = GLProgram::SHADER_NAME_LABEL_DISTANCEFIELD_GLOW;
        effectUniform = true;
      }
      break;
    case LabelEffect::NORMAL:
      if (_useDistanceField)
        name = GLProgram::SHADER_NAME_LABEL_DISTANCEFIELD_NORMAL;
      else if (_useA8Shader)
        name = GLProgram::SHADER_NAME_LABEL_NORMAL;
      else if (_shadowEnabled)
        name = GLProgram::SHADER_NAME_POSITION_TEXTURE_COLOR;
      else
        name = GLProgram::SHADER_NAME_POSITION_TEXTURE_COLOR_NO_MVP;
      break;
    default:
      // Any other effect, such as SHADOW or ALL, leaves the program and the uniform locations as
      // they were.
      return;
  }
  // With GLOW but no distance field, name stays null: the program is kept and only the text-colour
  // location is read again.
  if (name) setGLProgramState(GLProgramState::getOrCreateWithGLProgramName(name));
  GLProgram* program = getGLProgram();
  if (!program) return;
  // Locations are read from the program in use now. Without a program, the old ones stay.
  if (effectUniform) _uniformEffectColor = program->getUniformLocation("u_effectColor");
  _uniformTextColor = program->getUniformLocation("u_textColor");
}

}  // namespace kite
