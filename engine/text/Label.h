// The text node: TrueType, bitmap-font and character-map text laid out into
// quads of one batch per glyph page, or system-font text drawn into one
// texture shown by a child sprite. Setters only mark the content dirty; the
// label rebuilds once, when it is next visited or measured.
#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "foundation/Mat4.h"
#include "foundation/Types.h"
#include "foundation/Vector.h"
#include "nodes/BlendProtocol.h"
#include "nodes/LabelProtocol.h"
#include "nodes/Node.h"
#include "nodes/Sprite.h"
#include "platform/FontDefinition.h"
#include "renderer/QuadCommands.h"
#include "renderer/RenderCommand.h"
#include "text/TTFConfig.h"

namespace kite {

class EventListenerCustom;
class FontAtlas;
class GLProgram;
class GLProgramState;
class SpriteBatchNode;
class Texture2D;

enum class LabelEffect : int32_t { NORMAL, OUTLINE, SHADOW, GLOW, ALL };

// A letter of a label as a node of its own: moving, scaling, rotating or
// tinting it rewrites its glyph's quad in the label's batch.
class LabelLetter : public Sprite {
 public:
  static LabelLetter* create();
  static LabelLetter* createWithTexture(Texture2D* texture, const Rect& rect, bool rotated = false);

  void updateTransform() override;
  void updateColor() override;
  void draw(Renderer* renderer, const Mat4& transform, uint32_t flags) override;
};

class Label : public Node, public LabelProtocol, public BlendProtocol {
 public:
  enum class LabelType : int32_t { TTF, BMFONT, CHARMAP, STRING_TEXTURE };

  struct LetterInfo {
    char16_t utf16Char = 0;
    bool valid = false;
    float positionX = 0.0f;  // points, top-left of the cell from the text's top line
    float positionY = 0.0f;
    int atlasIndex = 0;
    int lineIndex = 0;
  };

  static Label* create();
  static Label* createWithTTF(const std::string& text, const std::string& fontFile, float fontSize,
                              const Size& dimensions = Size::ZERO, TextHAlignment hAlignment = TextHAlignment::LEFT,
                              TextVAlignment vAlignment = TextVAlignment::TOP);
  static Label* createWithTTF(const TTFConfig& ttfConfig, const std::string& text,
                              TextHAlignment hAlignment = TextHAlignment::LEFT, int maxLineWidth = 0);
  static Label* createWithSystemFont(const std::string& text, const std::string& font, float fontSize,
                                     const Size& dimensions = Size::ZERO,
                                     TextHAlignment hAlignment = TextHAlignment::LEFT,
                                     TextVAlignment vAlignment = TextVAlignment::TOP);
  static Label* createWithBMFont(const std::string& bmfontPath, const std::string& text,
                                 TextHAlignment hAlignment = TextHAlignment::LEFT, int maxLineWidth = 0,
                                 const Vec2& imageOffset = Vec2::ZERO);
  static Label* createWithCharMap(const std::string& plistFile);
  static Label* createWithCharMap(Texture2D* texture, int itemWidth, int itemHeight, int startCharMap);
  static Label* createWithCharMap(const std::string& charMapFile, int itemWidth, int itemHeight, int startCharMap);

  explicit Label(TextHAlignment hAlignment = TextHAlignment::LEFT, TextVAlignment vAlignment = TextVAlignment::TOP);
  ~Label() override;

  // Font setup; false (after reset) when the font cannot be loaded.
  virtual bool setTTFConfig(const TTFConfig& ttfConfig);
  virtual const TTFConfig& getTTFConfig() const { return _fontConfig; }
  virtual bool setBMFontFilePath(const std::string& bmfontFilePath, const Vec2& imageOffset = Vec2::ZERO);
  const std::string& getBMFontFilePath() const { return _bmFontPath; }
  virtual bool setCharMap(const std::string& charMapFile, int itemWidth, int itemHeight, int startCharMap);
  virtual bool setCharMap(Texture2D* texture, int itemWidth, int itemHeight, int startCharMap);
  virtual bool setCharMap(const std::string& plistFile);
  virtual void setSystemFontName(const std::string& systemFont);
  virtual const std::string& getSystemFontName() const { return _systemFont; }
  virtual void setSystemFontSize(float fontSize);
  virtual float getSystemFontSize() const { return _systemFontSize; }
  virtual void requestSystemFontRefresh() { _systemFontDirty = true; }

  void setString(const std::string& text) override;
  const std::string& getString() const override { return _utf8Text; }
  int getStringNumLines();
  int getStringLength();

  virtual void setTextColor(const Color4B& color);
  const Color4B& getTextColor() const { return _textColor; }

  virtual void enableShadow(const Color4B& shadowColor = Color4B::BLACK, const Size& offset = Size(2, -2),
                            int blurRadius = 0);
  virtual void enableOutline(const Color4B& outlineColor, int outlineSize = -1);
  virtual void enableGlow(const Color4B& glowColor);
  virtual void disableEffect();
  virtual void disableEffect(LabelEffect effect);

  void setAlignment(TextHAlignment hAlignment) { setAlignment(hAlignment, _vAlignment); }
  void setAlignment(TextHAlignment hAlignment, TextVAlignment vAlignment);
  TextHAlignment getTextAlignment() const { return _hAlignment; }
  void setHorizontalAlignment(TextHAlignment hAlignment) { setAlignment(hAlignment, _vAlignment); }
  TextHAlignment getHorizontalAlignment() const { return _hAlignment; }
  void setVerticalAlignment(TextVAlignment vAlignment) { setAlignment(_hAlignment, vAlignment); }
  TextVAlignment getVerticalAlignment() const { return _vAlignment; }

  void setLineBreakWithoutSpace(bool breakWithoutSpace);
  void setMaxLineWidth(float maxLineWidth);
  float getMaxLineWidth() const { return _maxLineWidth; }
  void setWidth(float width) { setDimensions(width, _labelHeight); }
  float getWidth() const { return _labelWidth; }
  void setHeight(float height) { setDimensions(_labelWidth, height); }
  float getHeight() const { return _labelHeight; }
  void setDimensions(float width, float height);
  void setDimensions(const Size& dimensions) { setDimensions(dimensions.width, dimensions.height); }
  const Size& getDimensions() const { return _labelDimensions; }
  void setLineHeight(float height);
  float getLineHeight() const;
  void setAdditionalKerning(float space);
  float getAdditionalKerning() const;
  // Only stored: the layout does not read it.
  void setClipMarginEnabled(bool clipEnabled) { _clipEnabled = clipEnabled; }
  bool isClipMarginEnabled() const { return _clipEnabled; }

  virtual void updateContent();
  // The letter node of that index (made on first request), or null.
  virtual Sprite* getLetter(int letterIndex);

  const BlendFunc& getBlendFunc() const override { return _blendFunc; }
  void setBlendFunc(const BlendFunc& blendFunc) override;

  virtual void setFontDefinition(const FontDefinition& textDefinition);
  // The system-font description the label renders with.
  FontDefinition getFontDefinition() const { return systemFontDefinition(); }
  virtual bool setFontAtlas(FontAtlas* atlas, bool distanceFont = false, bool useA8Shader = false);
  FontAtlas* getFontAtlas() const { return _fontAtlas; }
  LabelType getLabelType() const { return _currentLabelType; }
  LabelEffect getLabelEffectType() const { return _currLabelEffect; }
  bool isShadowEnabled() const { return _shadowEnabled; }

  // Node overrides.
  std::string getDescription() const override;
  void setGlobalZOrder(float globalZOrder) override;
  const Size& getContentSize() const override;
  Rect getBoundingBox() const override;
  void removeChild(Node* child, bool cleanup = true) override;
  void removeAllChildrenWithCleanup(bool cleanup) override;
  void draw(Renderer* renderer, const Mat4& transform, uint32_t flags) override;
  void visit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags) override;
  void updateDisplayedOpacity(uint8_t parentOpacity) override;
  void updateDisplayedColor(const Color3B& parentColor) override;
  void setOpacityModifyRGB(bool isOpacityModifyRGB) override;
  bool isOpacityModifyRGB() const override { return _isOpacityModifyRGB; }
  void setCameraMask(unsigned short mask, bool applyChildren = true) override;
  using Node::removeAllChildrenWithCleanup;

  // What the layout and drawing produced (read by tests and tools).
  const std::vector<LetterInfo>& getLettersInfo() const { return _lettersInfo; }
  const std::vector<float>& getLinesWidth() const { return _linesWidth; }
  const std::vector<float>& getLinesOffsetX() const { return _linesOffsetX; }
  float getLetterOffsetY() const { return _letterOffsetY; }
  float getTextDesiredHeight() const { return _textDesiredHeight; }
  // How far the text advances along its longest line, in points, trailing
  // spaces included (the content width ends at the last glyph's right edge).
  float getTextAdvanceWidth() const;
  const Vector<SpriteBatchNode*>& getBatchNodes() const { return _batchNodes; }
  // A system-font label's sprites; from then on they show textures of their
  // own, not pages shared with other labels.
  Sprite* getTextSprite() const;
  Sprite* getShadowSprite() const;
  // A plain TrueType label carries its text colour in its quads' vertex
  // colours, so that labels of one glyph page draw in one batch as sprites do.
  bool tintsQuads() const;
  // The vertex colour of a quad of this label's glyphs.
  Color4B glyphQuadColor(const Color3B& color, uint8_t opacity, bool opacityModifyRGB) const;

 protected:
  void updateColor() override;
  virtual void alignText();
  virtual void updateShaderProgram();

  void reset();
  void onDraw(const Mat4& transform, bool transformUpdated);
  void onDrawShadow(GLProgram* glProgram);
  void drawSelf(bool visibleByCamera, Renderer* renderer, uint32_t flags);

  // Layout.
  bool multilineTextWrapByChar();
  bool multilineTextWrapByWord();
  void computeAlignmentOffset();
  void recordLetterInfo(const Vec2& point, char16_t utf16Char, int letterIndex, int lineIndex);
  void recordPlaceholderInfo(int letterIndex, char16_t utf16Char);

  // Drawing.
  void updateQuads();
  void updateLabelLetters();

  void computeHorizontalKernings(const std::u16string& stringToRender);
  FontDefinition systemFontDefinition() const;
  // The text sprite (and shadow sprite) of the definition: the texture
  // redrawn in place where nothing else sees it, else new sprites.
  void updateSystemFontSprites(const FontDefinition& fontDef);
  void updateShadowSprite(const FontDefinition& fontDef, bool inPlace);
  // Releases the sprite, kept alive until a draw queued with it is done.
  void dropSystemFontSprite(Sprite*& sprite);
  // Whether a draw queued and not yet done shows the system-font sprites.
  bool systemFontSpritesQueued() const;
  // Gives the sprites textures of their own, once they are handed out.
  void showSystemFontSprites();
  // Gives the atlas back to the cache, dropping the batch nodes first.
  void releaseAtlas();
  void clearBatchNodes();
  void drawAllBatches();
  float lineOffsetX(int lineIndex) const;
  bool useCharMapAtlas(FontAtlas* atlas);
  void adoptSystemFontSprite(Sprite* sprite);
  // The layout's pen and extents, in font pixels (pen) and points.
  struct Pen {
    float x = 0.0f;
    float y = 0.0f;
    float lineRight = 0.0f;
    float highestY = 0.0f;
    float lowestY = 0.0f;
    float longestAdvance = 0.0f;  // points, of the lines ended so far
  };
  enum class Placed { LETTER, PLACEHOLDER, WRAP };
  // Records letter i at the pen and advances it; WRAP (nothing recorded) when
  // wrapPenX is above 0 and the letter would pass the max line width.
  Placed placeLetter(int index, Pen& pen, int lineIndex, float wrapPenX);
  void startNewLine(Pen& pen, int& lineIndex);
  void finishLayout(const Pen& pen, int lineIndex, float longestLine);
  void onPurgeFontAtlas(FontAtlas* atlas);
  void onResetFontAtlas(FontAtlas* atlas);

  // reset(), which the constructor calls, gives the plain members their values;
  // only what it releases starts empty here.
  LabelType _currentLabelType;
  bool _contentDirty;
  std::u16string _utf16Text;
  std::string _utf8Text;
  int _numberOfLines;
  std::string _bmFontPath;
  TTFConfig _fontConfig;
  float _outlineSize;
  bool _systemFontDirty;
  std::string _systemFont;
  float _systemFontSize;
  Sprite* _textSprite = nullptr;
  Sprite* _shadowNode = nullptr;
  // Whether the sprites were handed out (getTextSprite): then they have textures of their own.
  bool _systemFontSpritesShown = false;
  // The renderer and its queue generation when the sprites were last queued
  // (null: not queued since they last changed).
  const Renderer* _spritesQueuedBy;
  uint64_t _spritesQueuedIn = 0;
  FontAtlas* _fontAtlas = nullptr;
  // A purged atlas's address, until its reset event arrives.
  FontAtlas* _purgedAtlas;
  Vector<SpriteBatchNode*> _batchNodes;
  std::vector<LetterInfo> _lettersInfo;
  int _lengthOfString;
  float _lineHeight;
  float _additionalKerning;
  int* _horizontalKernings = nullptr;
  bool _lineBreakWithoutSpaces;
  float _maxLineWidth;
  Size _labelDimensions;
  float _labelWidth;
  float _labelHeight;
  TextHAlignment _hAlignment;
  TextVAlignment _vAlignment;
  float _textDesiredHeight = 0.0f;
  float _textAdvanceWidth = 0.0f;
  std::vector<float> _linesWidth;
  std::vector<float> _linesOffsetX;
  float _letterOffsetY = 0.0f;
  float _tailoredTopY = 0.0f;
  float _tailoredBottomY = 0.0f;
  LabelEffect _currLabelEffect;
  Color4F _effectColorF;
  Color4B _textColor;
  Color4F _textColorF;
  QuadCommands _quadCommands;
  CustomCommand _customCommand;
  Mat4 _shadowTransform;
  int _uniformEffectColor = -1;
  int _uniformTextColor = -1;
  bool _useDistanceField;
  bool _useA8Shader;
  bool _tintedQuads = false;  // the quads carry the text colour now
  // The program that batches tinted quads, held once looked up.
  GLProgramState* _batchedState = nullptr;
  bool _shadowDirty;
  bool _shadowEnabled;
  Size _shadowOffset;
  Color4F _shadowColor4F;
  Color3B _shadowColor3B;
  uint8_t _shadowOpacity = 0;
  bool _blendFuncDirty;
  BlendFunc _blendFunc;
  bool _insideBounds;
  bool _clipEnabled = false;
  bool _isOpacityModifyRGB;
  std::unordered_map<int, Sprite*> _letters;
  EventListenerCustom* _purgeTextureListener = nullptr;
  EventListenerCustom* _resetTextureListener = nullptr;

 private:
  KT_DISALLOW_COPY_AND_ASSIGN(Label);
};

}  // namespace kite
