// A label's quads, letters and draw commands.
#include <new>
#include <utility>
#include <vector>

#include "app/Director.h"
#include "nodes/Camera.h"
#include "nodes/SpriteBatchNode.h"
#include "renderer/GLProgram.h"
#include "renderer/GLProgramCache.h"
#include "renderer/GLProgramState.h"
#include "renderer/GLStateCache.h"
#include "renderer/Renderer.h"
#include "renderer/Texture2D.h"
#include "renderer/TextureAtlas.h"
#include "text/FontAtlas.h"
#include "text/Label.h"

namespace kite {

namespace {

// Premultiplies RGB by opacity when asked, truncating: colour (200,100,0) at opacity 128 gives
// alpha 0.502 and RGB (100,50,0).
Color4B quadColor(const Color3B& color, uint8_t opacity, bool opacityModifyRGB) {
  Color4B result(color.r, color.g, color.b, opacity);
  if (opacityModifyRGB) {
    const float alpha = opacity / 255.0f;
    result.r = static_cast<uint8_t>(result.r * alpha);
    result.g = static_cast<uint8_t>(result.g * alpha);
    result.b = static_cast<uint8_t>(result.b * alpha);
  }
  return result;
}

void setUniformColor(GLProgram* program, int location, const Color4F& color) {
  program->setUniformLocationWith4f(location, color.r, color.g, color.b, color.a);
}

}  // namespace

// -------------------------------------------------------------- LabelLetter

LabelLetter* LabelLetter::create() {
  auto* letter = new (std::nothrow) LabelLetter();
  if (letter && letter->init()) {
    letter->autorelease();
    return letter;
  }
  delete letter;
  return nullptr;
}

// The letter is hidden and its draw does nothing; its glyph appears only through the quad it
// writes into the label's batch.
LabelLetter* LabelLetter::createWithTexture(Texture2D* texture, const Rect& rect, bool rotated) {
  auto* letter = new (std::nothrow) LabelLetter();
  if (letter && letter->initWithTexture(texture, rect, rotated)) {
    letter->setVisible(false);
    letter->autorelease();
    return letter;
  }
  delete letter;
  return nullptr;
}

void LabelLetter::draw(Renderer* /*renderer*/, const Mat4& /*transform*/, uint32_t /*flags*/) {}

// When dirty, rebuilds the quad corners from the transform relative to the label and writes them
// into the batch atlas at _atlasIndex; with no atlas or an index below 0 nothing is written.
void LabelLetter::updateTransform() {
  if (isDirty()) {
    _transformToBatch = getNodeToParentTransform();
    setQuadVerticesFromBatchTransform();
    if (_textureAtlas && _atlasIndex >= 0) _textureAtlas->updateQuad(&_quad, _atlasIndex);
    _recursiveDirty = false;
    setDirty(false);
  }
  Node::updateTransform();
}

void LabelLetter::updateColor() {
  if (!_textureAtlas || _atlasIndex < 0) return;
  // The parent label's glyphQuadColor folds in the text colour when that label tints its quads; a
  // non-Label parent falls back to the plain quad colour.
  auto* label = dynamic_cast<Label*>(getParent());
  const Color4B color = label ? label->glyphQuadColor(_displayedColor, _displayedOpacity, _opacityModifyRGB)
                              : quadColor(_displayedColor, _displayedOpacity, _opacityModifyRGB);
  _quad.bl.colors = _quad.br.colors = _quad.tl.colors = _quad.tr.colors = color;
  _textureAtlas->updateQuad(&_quad, _atlasIndex);
}

// ------------------------------------------------------------------- quads

void Label::alignText() {
  // With no atlas or no text the content size becomes zero, while the batches and their quads are
  // left as they are.
  if (!_fontAtlas || _utf16Text.empty()) {
    setContentSize(Size::ZERO);
    return;
  }
  // Glyph definitions are prepared before pages are counted, because preparing them can add pages
  // to the atlas.
  _fontAtlas->prepareLetterDefinitions(_utf16Text);
  const auto pages = static_cast<ssize_t>(_fontAtlas->getTextureCount());
  // Only pages beyond the existing batch nodes get new batches, so index i of _batchNodes stays
  // glyph page i.
  for (ssize_t page = _batchNodes.size(); page < pages; ++page) {
    SpriteBatchNode* batch = SpriteBatchNode::createWithTexture(_fontAtlas->getTexture(static_cast<int>(page)), 29);
    // Later pages stay without quads rather than landing in the wrong batch.
    if (!batch) break;
    // Each new page overwrites these, so the last page added decides premultiplied alpha and
    // blending.
    _isOpacityModifyRGB = batch->getTexture()->hasPremultipliedAlpha();
    _blendFunc = batch->getBlendFunc();
    batch->setAnchorPoint(Vec2::ANCHOR_TOP_LEFT);
    batch->setPosition(Vec2::ZERO);
    _batchNodes.pushBack(batch);
  }
  // Without any batch the layout is skipped and the previous letter info remains.
  if (_batchNodes.empty()) return;

  _lengthOfString = 0;
  _textDesiredHeight = 0;
  _linesWidth.clear();
  // Word wrapping runs only with a positive max line width and breaking without spaces off; every
  // other case wraps by character.
  if (_maxLineWidth > 0 && !_lineBreakWithoutSpaces)
    multilineTextWrapByWord();
  else
    multilineTextWrapByChar();
  computeAlignmentOffset();

  // Quads go first because updateLabelLetters reads each letter's atlasIndex from them.
  updateQuads();
  updateLabelLetters();
}

float Label::lineOffsetX(int lineIndex) const {
  // A line index outside the offsets list gives offset 0.
  return lineIndex >= 0 && static_cast<size_t>(lineIndex) < _linesOffsetX.size() ? _linesOffsetX[lineIndex] : 0.0f;
}

namespace {

// Room for one more quad in the batch's atlas, grown as the batch grows it.
bool roomForQuad(SpriteBatchNode* batch) {
  TextureAtlas* atlas = batch->getTextureAtlas();
  // A full atlas asks the batch to grow, then room is checked again; false means the letter gets
  // no quad.
  if (atlas->getTotalQuads() >= atlas->getCapacity()) batch->increaseAtlasCapacity();
  return atlas->getTotalQuads() < atlas->getCapacity();
}

}  // namespace

// Every page's quads are cleared and rebuilt in letter order, so a quad's index is its position
// among the quads placed on that page.
void Label::updateQuads() {
  const auto pages = static_cast<int>(_batchNodes.size());
  for (SpriteBatchNode* batch : _batchNodes) batch->getTextureAtlas()->removeAllQuads();
  const float scale = _director->getContentScaleFactor();
  const Color4B color = glyphQuadColor(_displayedColor, _displayedOpacity, _isOpacityModifyRGB);
  for (int i = 0; i < _lengthOfString; ++i) {
    LetterInfo& info = _lettersInfo[i];
    // Without a quad of its own a letter must not write over another's.
    info.atlasIndex = -1;
    if (!info.valid) continue;
    const FontLetterDefinition* definition = _fontAtlas->findLetterDefinition(info.utf16Char);
    if (!definition) continue;
    Rect rect(definition->u, definition->v, definition->width, definition->height);
    // positionY counts from the text's top line, and _letterOffsetY moves it into the label's
    // space.
    float y = info.positionY + _letterOffsetY;
    // With a fixed height, glyphs are cut at the tailored top and bottom: y 110 against top 100
    // moves the texture origin down 10, shrinks the height by 10 and puts y at 100; y 100 with
    // glyph height 30 against bottom 80 keeps height 20.
    if (_labelHeight > 0) {
      if (y > _tailoredTopY) {
        const float excess = y - _tailoredTopY;
        rect.origin.y += excess;
        rect.size.height -= excess;
        y -= excess;
      }
      if (y - definition->height < _tailoredBottomY)
        rect.size.height = y < _tailoredBottomY ? 0 : y - _tailoredBottomY;
    }
    // Fully cut or empty glyphs get no quad, so their atlasIndex stays -1.
    if (rect.size.height <= 0 || rect.size.width <= 0) continue;
    const int page = definition->textureID;
    // A page index outside the batch list is skipped rather than written into another page.
    if (page < 0 || page >= pages) continue;
    SpriteBatchNode* batch = _batchNodes.at(page);
    TextureAtlas* atlas = batch->getTextureAtlas();
    Texture2D* texture = atlas->getTexture();
    if (!texture || texture->getPixelsWide() <= 0 || texture->getPixelsHigh() <= 0 || !roomForQuad(batch)) continue;
    const ssize_t index = atlas->getTotalQuads();
    atlas->increaseTotalQuadsWith(1);
    V3F_C4B_T2F_Quad& quad = atlas->getQuads()[index];
    info.atlasIndex = static_cast<int>(index);

    // A quad spans its whole cell, transparent border included: between pixels
    // (the default 3D projection stretches texels by 1.0016) the border blends
    // into the pixels beside the ink, and a smaller quad's texture coordinates
    // round otherwise, which the sampler's 8-bit weights show (bench/floor/glyph_floor.c).
    // The corners a sprite anchored at its top-left corner gets at (x, y):
    // the sums its node transform makes, so the floats come out the same.
    const float w = rect.size.width;
    const float h = rect.size.height;
    const float left = info.positionX + lineOffsetX(info.lineIndex);
    const float bottom = -h + ((y - h) + h);
    quad.bl.vertices = Vec3(left, bottom, 0);
    quad.br.vertices = Vec3(w + left, bottom, 0);
    quad.tl.vertices = Vec3(left, h + bottom, 0);
    quad.tr.vertices = Vec3(w + left, h + bottom, 0);

    const auto textureWidth = static_cast<float>(texture->getPixelsWide());
    const auto textureHeight = static_cast<float>(texture->getPixelsHigh());
    // The rect is in points, scaled to pixels by the content scale factor and divided by the
    // texture size: u 10, width 20, scale 2 on a 512-pixel texture gives u0 0.039 and u1 0.117.
    const float u0 = rect.origin.x * scale / textureWidth;
    const float u1 = (rect.origin.x * scale + w * scale) / textureWidth;
    const float v0 = rect.origin.y * scale / textureHeight;
    const float v1 = (rect.origin.y * scale + h * scale) / textureHeight;
    // The top corners take v0 and the bottom corners v1, since v grows downward in the glyph page.
    quad.bl.texCoords = {u0, v1};
    quad.br.texCoords = {u1, v1};
    quad.tl.texCoords = {u0, v0};
    quad.tr.texCoords = {u1, v0};
    quad.bl.colors = quad.br.colors = quad.tl.colors = quad.tr.colors = color;
  }
}

// Letters past the new length are removed; the rest are pointed at their current glyph, page and
// quad, and letters without a quad get a null atlas so they write nothing.
void Label::updateLabelLetters() {
  for (auto it = _letters.begin(); it != _letters.end();) {
    const int index = it->first;
    auto* letter = static_cast<LabelLetter*>(it->second);
    if (index >= _lengthOfString) {
      Node::removeChild(letter, true);
      it = _letters.erase(it);
      continue;
    }
    const LetterInfo& info = _lettersInfo[index];
    FontLetterDefinition definition;
    _fontAtlas->getLetterDefinitionForChar(info.utf16Char, definition);
    const bool paged = definition.textureID >= 0 && definition.textureID < static_cast<int>(_batchNodes.size());
    letter->setTexture(_fontAtlas->getTexture(definition.textureID));
    if (definition.width <= 0 || definition.height <= 0 || !paged || info.atlasIndex < 0) {
      letter->setTextureAtlas(nullptr);
    } else {
      letter->setTextureRect(Rect(definition.u, definition.v, definition.width, definition.height), false,
                             Size(definition.width, definition.height));
      letter->setTextureAtlas(_batchNodes.at(definition.textureID)->getTextureAtlas());
      letter->setAtlasIndex(info.atlasIndex);
    }
    // Letters sit at their cell's centre: positionX 10, width 20 and line offset 5 give x 25; y is
    // positionY minus half the height plus _letterOffsetY.
    letter->setPosition(info.positionX + definition.width * 0.5f + lineOffsetX(info.lineIndex),
                        info.positionY - definition.height * 0.5f + _letterOffsetY);
    ++it;
  }
}

Sprite* Label::getLetter(int letterIndex) {
  // System-font labels have no letters; a dirty label rebuilds first so the index matches the
  // current text.
  if (_systemFontDirty || _currentLabelType == LabelType::STRING_TEXTURE) return nullptr;
  if (_contentDirty) updateContent();
  // Null also when a text sprite exists, no atlas is set, or the index is out of range; a cached
  // letter is returned as it is.
  if (_textSprite || !_fontAtlas || letterIndex < 0 || letterIndex >= _lengthOfString) return nullptr;
  const LetterInfo& info = _lettersInfo[letterIndex];
  if (!info.valid) return nullptr;
  auto found = _letters.find(letterIndex);
  if (found != _letters.end()) return found->second;

  FontLetterDefinition definition;
  _fontAtlas->getLetterDefinitionForChar(info.utf16Char, definition);
  const bool paged = definition.textureID >= 0 && definition.textureID < static_cast<int>(_batchNodes.size());
  LabelLetter* letter = nullptr;
  // A glyph without a quad still gets a letter node, but one with no atlas, so moving it draws
  // nothing.
  if (definition.width <= 0 || definition.height <= 0 || !paged || info.atlasIndex < 0) {
    letter = LabelLetter::create();
  } else {
    letter = LabelLetter::createWithTexture(
        _fontAtlas->getTexture(definition.textureID),
        Rect(definition.u, definition.v, definition.width, definition.height), false);
    if (letter) {
      letter->setTextureAtlas(_batchNodes.at(definition.textureID)->getTextureAtlas());
      letter->setAtlasIndex(info.atlasIndex);
      letter->setPosition(info.positionX + definition.width * 0.5f + lineOffsetX(info.lineIndex),
                          info.positionY - definition.height * 0.5f + _letterOffsetY);
      letter->setOpacityModifyRGB(_isOpacityModifyRGB);
      // The glyph keeps the label's tint once the letter writes its quad.
      letter->updateDisplayedColor(_displayedColor);
      letter->setOpacity(_realOpacity);
    }
  }
  if (!letter) return nullptr;
  addChild(letter);
  // With tinted quads the letter rewrites its quad so the colour includes the text colour.
  if (_tintedQuads) letter->updateColor();  // with the text colour, now it is the label's
  _letters[letterIndex] = letter;
  return letter;
}

// Only a plain TrueType label with no effect, no distance field, the A8 shader, no shadow and the
// built-in normal label program tints its quads.
bool Label::tintsQuads() const {
  if (_currentLabelType != LabelType::TTF || _currLabelEffect != LabelEffect::NORMAL || _useDistanceField ||
      !_useA8Shader || _shadowEnabled)
    return false;
  // A program of the script's own keeps the text colour uniform.
  const GLProgram* program = getGLProgram();
  return program && program->getBuiltinKey() == GLProgram::SHADER_NAME_LABEL_NORMAL;
}

// The product rounds: channel 128 times text colour 200 gives (25600 + 127) / 255 = 100.
Color4B Label::glyphQuadColor(const Color3B& color, uint8_t opacity, bool opacityModifyRGB) const {
  Color4B c = quadColor(color, opacity, opacityModifyRGB);
  if (!_tintedQuads) return c;
  // What the text-colour program multiplies each pixel by.
  auto times = [](uint8_t a, uint8_t b) { return static_cast<uint8_t>((a * b + 127) / 255); };
  return Color4B(times(c.r, _textColor.r), times(c.g, _textColor.g), times(c.b, _textColor.b),
                 times(c.a, _textColor.a));
}

void Label::updateColor() {
  // Writes one colour into every quad on every page, which also replaces any colour a letter wrote
  // into its own quad.
  if (_batchNodes.empty()) return;
  const Color4B color = glyphQuadColor(_displayedColor, _displayedOpacity, _isOpacityModifyRGB);
  for (SpriteBatchNode* batch : _batchNodes) {
    TextureAtlas* atlas = batch->getTextureAtlas();
    V3F_C4B_T2F_Quad* quads = atlas->getQuads();
    const ssize_t count = atlas->getTotalQuads();
    for (ssize_t i = 0; i < count; ++i) {
      quads[i].bl.colors = quads[i].br.colors = quads[i].tl.colors = quads[i].tr.colors = color;
      atlas->updateQuad(&quads[i], i);
    }
  }
}

// ----------------------------------------------------------------- drawing

void Label::visit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags) {
  // A hidden label, or one with no text and no children, is skipped before any rebuild.
  if (!_visible || (_utf8Text.empty() && _children.empty())) return;
  if (_systemFontDirty || _contentDirty) updateContent();
  const uint32_t flags = processParentFlags(parentTransform, parentFlags);

  // The shadow transform comes from shifting the position by the offset; the dirty flags are set
  // again after restoring it, so the next transform uses the real position.
  if (!_utf8Text.empty() && _shadowEnabled && (_shadowDirty || (flags & FLAGS_DIRTY_MASK))) {
    _position.x += _shadowOffset.width;
    _position.y += _shadowOffset.height;
    _transformDirty = _inverseDirty = true;
    _shadowTransform = transform(parentTransform);
    _position.x -= _shadowOffset.width;
    _position.y -= _shadowOffset.height;
    _transformDirty = _inverseDirty = true;
    _shadowDirty = false;
  }

  const bool visibleByCamera = isVisitableByVisitingCamera();
  // Nothing to show: the modelview matrix is not pushed at all.
  if (_children.empty() && !_textSprite && !visibleByCamera) return;

  _director->pushMatrix(MATRIX_STACK_TYPE::MATRIX_STACK_MODELVIEW);
  _director->loadMatrix(MATRIX_STACK_TYPE::MATRIX_STACK_MODELVIEW, _modelViewTransform);
  if (_children.empty()) {
    drawSelf(visibleByCamera, renderer, flags);
  } else {
    // Children with negative local z are drawn before the label's own text, all others after it.
    sortAllChildren();
    ssize_t i = 0;
    for (; i < _children.size(); ++i) {
      Node* child = _children.at(i);
      if (child->getLocalZOrder() >= 0) break;
      // The retain keeps the child alive through its visit even if that visit removes it.
      child->retain();
      child->visit(renderer, _modelViewTransform, flags);
      child->release();
    }
    drawSelf(visibleByCamera, renderer, flags);
    for (; i < _children.size(); ++i) {
      Node* child = _children.at(i);
      child->retain();
      child->visit(renderer, _modelViewTransform, flags);
      child->release();
    }
  }
  _director->popMatrix(MATRIX_STACK_TYPE::MATRIX_STACK_MODELVIEW);
}

// System-font text: the shadow sprite goes first so the text lies over it; the renderer and its
// queue generation are recorded for systemFontSpritesQueued.
void Label::drawSelf(bool visibleByCamera, Renderer* renderer, uint32_t flags) {
  if (_textSprite) {
    if (_shadowNode) _shadowNode->visit(renderer, _modelViewTransform, flags);
    _textSprite->visit(renderer, _modelViewTransform, flags);
    _spritesQueuedBy = renderer;
    if (renderer) _spritesQueuedIn = renderer->getQueueGeneration();
  } else if (visibleByCamera && !_utf8Text.empty()) {
    draw(renderer, _modelViewTransform, flags);
  }
}

void Label::draw(Renderer* renderer, const Mat4& transform, uint32_t flags) {
  if (!renderer || _batchNodes.empty() || _lengthOfString < 1 || !_glProgramState) return;
  Camera* visiting = Camera::getVisitingCamera();
  // A camera other than the default rechecks visibility every draw; the default one rechecks only
  // on a dirty transform or updated view projection, otherwise the last result stands.
  if (visiting && visiting != Camera::getDefaultCamera()) {
    _insideBounds = renderer->checkVisibility(transform, _contentSize);
  } else if ((flags & FLAGS_TRANSFORM_DIRTY) || (visiting && visiting->isViewProjectionUpdated())) {
    _insideBounds = renderer->checkVisibility(transform, _contentSize);
  }
  if (!_insideBounds) return;

  // When tinting turns on or off, for instance after an effect is enabled, every quad's colour is
  // rewritten to match.
  if (tintsQuads() != _tintedQuads) {
    _tintedQuads = !_tintedQuads;
    updateColor();
  }
  // One glyph page: quads the renderer batches with the labels and sprites
  // beside them of the same page and blend, through the text-colour program
  // whose vertices the batch places (the label's own program places them
  // itself, so it cannot batch).
  if (_tintedQuads && !_batchedState) {
    _batchedState =
        GLProgramState::getOrCreateWithGLProgramName(GLProgram::SHADER_NAME_POSITION_TEXTURE_A8_COLOR_NO_MVP);
    KT_SAFE_RETAIN(_batchedState);
  }
  // The batched path needs a single page; tinted text over several pages goes through the custom
  // command.
  GLProgramState* batched = _tintedQuads && _batchNodes.size() == 1 ? _batchedState : nullptr;
  if (batched) {
    // Letters write pending moves into their quads before the quads are queued.
    for (auto& entry : _letters) entry.second->updateTransform();
    SpriteBatchNode* batch = _batchNodes.at(0);
    TextureAtlas* atlas = batch->getTextureAtlas();
    _quadCommands.add(renderer, _globalZOrder, batch->getTexture()->getName(), batched, _blendFunc,
                      atlas->getQuads(), atlas->getTotalQuads(), transform, flags);
    return;
  }
  // TrueType text and any shadowed label draw later in onDraw through a custom command.
  if (_currentLabelType == LabelType::TTF || _shadowEnabled) {
    _customCommand.init(_globalZOrder, transform, flags);
    const bool transformUpdated = (flags & FLAGS_TRANSFORM_DIRTY) != 0;
    _customCommand.func = [this, transform, transformUpdated] { onDraw(transform, transformUpdated); };
    renderer->addCommand(&_customCommand);
    return;
  }
  // Other labels without a shadow queue only the first page's quads, with the label's own program.
  for (auto& entry : _letters) entry.second->updateTransform();
  SpriteBatchNode* batch = _batchNodes.at(0);
  TextureAtlas* atlas = batch->getTextureAtlas();
  _quadCommands.add(renderer, _globalZOrder, batch->getTexture()->getName(), _glProgramState, _blendFunc,
                    atlas->getQuads(), atlas->getTotalQuads(), transform, flags);
}

void Label::drawAllBatches() {
  for (SpriteBatchNode* batch : _batchNodes) batch->getTextureAtlas()->drawQuads();
}

void Label::onDraw(const Mat4& transform, bool /*transformUpdated*/) {
  // Tinted quads over several pages: the same pixels, the program placing them.
  GLProgram* program = _tintedQuads ? GLProgramCache::getInstance()->getGLProgram(
                                          GLProgram::SHADER_NAME_POSITION_TEXTURE_A8_COLOR)
                                    : getGLProgram();
  if (!program) return;
  program->use();
  GL::blendFunc(_blendFunc.src, _blendFunc.dst);
  // The shadow is drawn first with its own transform and colours, before the uniforms for the text
  // are set.
  if (_shadowEnabled) onDrawShadow(program);

  program->setUniformsForBuiltins(transform);
  for (auto& entry : _letters) entry.second->updateTransform();
  if (_currentLabelType == LabelType::TTF) {
    switch (_currLabelEffect) {
      case LabelEffect::NORMAL:
        if (!_tintedQuads) setUniformColor(program, _uniformTextColor, _textColorF);
        break;
      case LabelEffect::GLOW:
        setUniformColor(program, _uniformEffectColor, _effectColorF);
        setUniformColor(program, _uniformTextColor, _textColorF);
        break;
      // The outline pass draws with the effect colour, then a second draw follows with the effect
      // colour's alpha at 0.
      case LabelEffect::OUTLINE: {
        setUniformColor(program, _uniformTextColor, _textColorF);
        setUniformColor(program, _uniformEffectColor, _effectColorF);
        drawAllBatches();
        Color4F hidden = _effectColorF;
        hidden.a = 0;
        setUniformColor(program, _uniformEffectColor, hidden);
        break;
      }
      default:
        break;
    }
  }
  drawAllBatches();
}

void Label::onDrawShadow(GLProgram* glProgram) {
  // TrueType shadows reuse the text and effect colour uniforms, set to the shadow colour.
  if (_currentLabelType == LabelType::TTF) {
    setUniformColor(glProgram, _uniformTextColor, _shadowColor4F);
    if (_currLabelEffect == LabelEffect::OUTLINE || _currLabelEffect == LabelEffect::GLOW)
      setUniformColor(glProgram, _uniformEffectColor, _shadowColor4F);
    glProgram->setUniformsForBuiltins(_shadowTransform);
    for (auto& entry : _letters) entry.second->updateTransform();
    drawAllBatches();
    return;
  }
  // Other labels swap in the shadow opacity and colour, draw, then restore both; opacity changes
  // first so any quad colour rewrite setColor causes uses the shadow opacity.
  const Color3B realColor = _realColor;
  const uint8_t displayedOpacity = _displayedOpacity;
  _displayedOpacity = _shadowOpacity;
  setColor(_shadowColor3B);
  glProgram->setUniformsForBuiltins(_shadowTransform);
  for (auto& entry : _letters) entry.second->updateTransform();
  drawAllBatches();
  _displayedOpacity = displayedOpacity;
  setColor(realColor);
}

}  // namespace kite
