/*
 * Renderer helpers shared by the widgets. Images load by resource kind, sizing is done through
 * node scale rather than content size, and the Scale9Sprite helpers act on its inner sprite.
 */
#include "ui/WidgetRenderers.h"

#include "nodes/Sprite.h"
#include "ui/Scale9Sprite.h"

namespace kite::ui {

// A kind other than LOCAL or PLIST matches no case and leaves the renderer unchanged.
void loadImage(Scale9Sprite* renderer, const std::string& name, Widget::TextureResType type) {
  switch (type) {
    case Widget::TextureResType::LOCAL:
      renderer->initWithFile(name);
      break;
    case Widget::TextureResType::PLIST:
      renderer->initWithSpriteFrameName(name);
      break;
  }
}

void loadImage(Sprite* renderer, const std::string& name, Widget::TextureResType type) {
  switch (type) {
    case Widget::TextureResType::LOCAL:
      renderer->setTexture(name);
      break;
    case Widget::TextureResType::PLIST:
      renderer->setSpriteFrame(name);
      break;
  }
}

// Scale is target size over texture size per axis. For example, a 50x20 texture fitted to 100x10
// gets scaleX 2 and scaleY 0.5.
bool fitToSize(Node* renderer, const Size& textureSize, const Size& size) {
  if (textureSize.width <= 0.0f || textureSize.height <= 0.0f) {
    renderer->setScale(1.0f);
    return false;
  }
  renderer->setScaleX(size.width / textureSize.width);
  renderer->setScaleY(size.height / textureSize.height);
  return true;
}

void placeAtCentre(Node* renderer, const Size& size) {
  renderer->setPosition(Vec2(size.width * 0.5f, size.height * 0.5f));
}

bool copyImage(Scale9Sprite* renderer, const Scale9Sprite* source) {
  Sprite* image = source->getSprite();
  if (!image) return false;
  renderer->initWithSpriteFrame(image->getSpriteFrame());
  return true;
}

// The rotation flag is passed back unchanged, and the untrimmed size is set to the cut rect's
// size.
void cutImageWidth(Scale9Sprite* renderer, float width) {
  Sprite* image = renderer->getSprite();
  if (!image) return;
  Rect rect = image->getTextureRect();
  rect.size.width = width;
  image->setTextureRect(rect, image->isTextureRectRotated(), rect.size);
}

}  // namespace kite::ui
