/*
 * ImageView's image is a Scale9Sprite made with nine-slice off and kept as a protected child.
 * Loading an image records its natural size, sizes the widget from it and marks the renderer for
 * refitting. adaptRenderers does that refit once per mark. Cap insets are clamped against the last
 * recorded image size, so insets set before a load are judged against the earlier image. Cloning
 * copies the nine-slice state first, then the image, then the insets.
 */
#include "ui/ImageView.h"

#include "foundation/ObjectFactory.h"
#include "nodes/Sprite.h"
#include "ui/Helper.h"
#include "ui/Scale9Sprite.h"
#include "ui/WidgetRenderers.h"

namespace kite::ui {

namespace {
// Registers the class under "ImageView" so a factory can build it by name through createInstance.
const ObjectFactory::TInfo kImageViewType("ImageView", &ImageView::createInstance);
}

ImageView* ImageView::create() { return createInitialised<ImageView>(); }

ImageView* ImageView::create(const std::string& imageFileName, TextureResType texType) {
  return createInitialised<ImageView>(imageFileName, texType);
}

Ref* ImageView::createInstance() { return create(); }

bool ImageView::init() {
  if (!Widget::init()) return false;
  _imageTexType = TextureResType::LOCAL;
  return true;
}

bool ImageView::init(const std::string& imageFileName, TextureResType texType) {
  if (!Widget::init()) return false;
  loadTexture(imageFileName, texType);
  return true;
}

void ImageView::initRenderer() {
  _imageRenderer = Scale9Sprite::create();
  _imageRenderer->setScale9Enabled(false);
  // z -1 puts the image behind children left at the default z of 0.
  addProtectedChild(_imageRenderer, -1, -1);
}

void ImageView::loadTexture(const std::string& fileName, TextureResType texType) {
  if (fileName.empty()) return;
  _imageTexType = texType;
  loadImage(_imageRenderer, fileName, texType);
  setupTexture();
}

void ImageView::setupTexture() {
  _imageTextureSize = _imageRenderer->getContentSize();
  updateChildrenDisplayedRGBA();
  // The image's size is recorded before the content size is updated. A later inset clamp and
  // adaptRenderers then work from the new image.
  updateContentSizeWithTextureSize(_imageTextureSize);
  _imageRendererAdaptDirty = true;
}

void ImageView::setTextureRect(const Rect& rect) {
  if (_scale9Enabled) return;
  if (Sprite* image = _imageRenderer->getSprite()) image->setTextureRect(rect);
}

void ImageView::setScale9Enabled(bool enabled) {
  if (_scale9Enabled == enabled) return;
  _imageRenderer->setScale9Enabled(enabled);
  switchScale9(enabled);
  // Re-applying the stored insets hands them to the renderer once nine-slice is on. When it is
  // turned off, they are only re-clamped.
  setCapInsets(_capInsets);
  _imageRendererAdaptDirty = true;
}

void ImageView::setCapInsets(const Rect& capInsets) {
  _capInsets = Helper::restrictCapInsetRect(capInsets, _imageTextureSize);
  if (_scale9Enabled) _imageRenderer->setCapInsets(_capInsets);
}

Node* ImageView::getVirtualRenderer() { return _imageRenderer; }

void ImageView::onSizeChanged() {
  Widget::onSizeChanged();
  _imageRendererAdaptDirty = true;
}

void ImageView::adaptRenderers() {
  if (!_imageRendererAdaptDirty) return;
  _imageRendererAdaptDirty = false;
  // The flag is cleared before fitting, so a fit that gives up is not tried again until the size
  // or image changes. With the size ignored, a plain image is drawn at scale 1; a nine-slice keeps
  // its current size.
  if (_ignoreSize) {
    if (!_scale9Enabled) _imageRenderer->setScale(1.0f);
  } else if (_scale9Enabled) {
    _imageRenderer->setPreferredSize(_contentSize);
    _imageRenderer->setScale(1.0f);
  } else if (!fitToSize(_imageRenderer, _imageTextureSize, _contentSize)) {
    return;
  }
  placeAtCentre(_imageRenderer, _contentSize);
}

Widget* ImageView::createCloneInstance() { return create(); }

void ImageView::copySpecialProperties(Widget* model) {
  auto* source = dynamic_cast<ImageView*>(model);
  if (!source) return;
  copyScale9(source);
  // setupTexture runs only when an image was copied, so the clone's size then follows the source's
  // image.
  if (copyImage(_imageRenderer, source->_imageRenderer)) setupTexture();
  // The insets are set after the image so the clamp uses the copied image's size.
  setCapInsets(source->_capInsets);
}

}  // namespace kite::ui
