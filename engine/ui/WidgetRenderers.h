// What the widgets share about their renderers: images loaded by resource
// kind, fitting a renderer to the widget's size, cutting a bar's image, and
// holding a widget alive around its own callbacks.
#pragma once

#include <new>
#include <string>
#include <utility>

#include "foundation/Geometry.h"
#include "foundation/HeldRenderer.h"
#include "foundation/KeepAlive.h"
#include "foundation/Macros.h"
#include "foundation/Ref.h"
#include "ui/Widget.h"

namespace kite {

class Node;
class Sprite;

namespace ui {

class Scale9Sprite;

// Runs add, which hands child to a node tree, and tells whether parent
// adopted it; a null child, or one with a parent already, is not adopted.
template <class Add>
bool adopts(const Node* parent, Node* child, Add&& add) {
  const bool free = child && !child->getParent();
  add();
  return free && child->getParent() == parent;
}

// A new T made ready by ready(object), autoreleased; null when that fails.
template <class T, class Ready>
T* createReadied(Ready&& ready) {
  T* object = new (std::nothrow) T();
  if (object && ready(object)) {
    object->autorelease();
    return object;
  }
  delete object;
  return nullptr;
}

// A new widget through init(args...), autoreleased; null when init fails.
template <class T, class... Args>
T* createInitialised(Args&&... args) {
  return createReadied<T>([&](T* widget) { return widget->init(std::forward<Args>(args)...); });
}

// A local file (initWithFile / setTexture) or a sprite frame by name; any
// other kind loads nothing.
void loadImage(Scale9Sprite* renderer, const std::string& name, Widget::TextureResType type);
void loadImage(Sprite* renderer, const std::string& name, Widget::TextureResType type);

// Scales the renderer so that an image of textureSize fills size; false (and
// scale 1) when the image has no area.
bool fitToSize(Node* renderer, const Size& textureSize, const Size& size);

// Places the renderer at the centre of size.
void placeAtCentre(Node* renderer, const Size& size);

// Gives the renderer the sprite frame of the source's image; false when the
// source has none.
bool copyImage(Scale9Sprite* renderer, const Scale9Sprite* source);

// Cuts the renderer's image to width points of its texture rect, keeping the
// rect's origin and height; nothing without an image.
void cutImageWidth(Scale9Sprite* renderer, float width);

}  // namespace ui
}  // namespace kite
