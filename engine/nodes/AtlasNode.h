// Quads of a texture holding a grid of equal cells (a character map or a tile
// sheet), drawn from one texture atlas with one quad command per frame.
#pragma once

#include <cstdint>
#include <string>
#include <sys/types.h>

#include "foundation/Types.h"
#include "nodes/BlendProtocol.h"
#include "nodes/Node.h"
#include "renderer/QuadCommands.h"

namespace kite {

class GLProgramState;
class Texture2D;
class TextureAtlas;

class AtlasNode : public Node, public TextureProtocol {
 public:
  static AtlasNode* create(const std::string& tile, int tileWidth, int tileHeight, int itemsToRender);

  AtlasNode();
  ~AtlasNode() override;

  bool initWithTileFile(const std::string& tile, int tileWidth, int tileHeight, int itemsToRender);
  // False, with a log line, without a texture: the cells and blending come from it.
  bool initWithTexture(Texture2D* texture, int tileWidth, int tileHeight, int itemsToRender);

  // Fills the atlas's quads; subclasses say how.
  virtual void updateAtlasValues() {}

  Texture2D* getTexture() const override;
  void setTexture(Texture2D* texture) override;
  void setBlendFunc(const BlendFunc& blendFunc) override { _blendFunc = blendFunc; }
  const BlendFunc& getBlendFunc() const override { return _blendFunc; }

  TextureAtlas* getTextureAtlas() const { return _textureAtlas; }
  void setTextureAtlas(TextureAtlas* textureAtlas);
  ssize_t getQuadsToDraw() const { return _quadsToDraw; }
  void setQuadsToDraw(ssize_t quadsToDraw) { _quadsToDraw = quadsToDraw; }
  void setIgnoreContentScaleFactor(bool ignore) { _ignoreContentScaleFactor = ignore; }

  const Color3B& getColor() const override;
  void setColor(const Color3B& color) override;
  void setOpacity(uint8_t opacity) override;
  void setOpacityModifyRGB(bool isOpacityModifyRGB) override;
  bool isOpacityModifyRGB() const override { return _isOpacityModifyRGB; }

  void draw(Renderer* renderer, const Mat4& transform, uint32_t flags) override;

 protected:
  void calculateMaxItems();
  void updateBlendFunc();
  void updateOpacityModifyRGB();

  int _itemsPerRow = 0;
  int _itemsPerColumn = 0;
  int _itemWidth = 0;
  int _itemHeight = 0;
  Color3B _colorUnmodified = Color3B::WHITE;
  TextureAtlas* _textureAtlas = nullptr;
  bool _isOpacityModifyRGB = false;
  BlendFunc _blendFunc = BlendFunc::ALPHA_PREMULTIPLIED;
  ssize_t _quadsToDraw = 0;
  bool _ignoreContentScaleFactor = false;
  QuadCommands _quadCommands;

 private:
  KT_DISALLOW_COPY_AND_ASSIGN(AtlasNode);
};

}  // namespace kite
