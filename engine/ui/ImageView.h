// The image widget: one image from a file or a sprite frame, at its own size
// or stretched to the widget's, plainly or as a nine-slice.
#pragma once

#include <string>

#include "ui/Scale9Widget.h"
#include "ui/WidgetRenderers.h"

namespace kite::ui {

class Scale9Sprite;

class ImageView : public Scale9Widget {
 public:
  static ImageView* create();
  static ImageView* create(const std::string& imageFileName, TextureResType texType = TextureResType::LOCAL);
  static Ref* createInstance();

  std::string getDescription() const override { return "ImageView"; }
  bool init() override;
  // Fails only when the widget's init fails, whatever the load does.
  virtual bool init(const std::string& imageFileName, TextureResType texType);

  // An empty name does nothing.
  void loadTexture(const std::string& fileName, TextureResType texType = TextureResType::LOCAL);
  // Nothing with nine-slice on or before an image is loaded.
  void setTextureRect(const Rect& rect);
  void setScale9Enabled(bool enabled) override;
  // Clamped to the image.
  void setCapInsets(const Rect& capInsets);
  const Rect& getCapInsets() const { return _capInsets; }

  Node* getVirtualRenderer() override;
  Size getVirtualRendererSize() const override { return _imageTextureSize; }
  Scale9Sprite* getImageRenderer() const { return _imageRenderer; }

 protected:
  void onSizeChanged() override;
  void initRenderer() override;
  void adaptRenderers() override;
  Widget* createCloneInstance() override;
  void copySpecialProperties(Widget* model) override;
  void setupTexture();

  Rect _capInsets;
  HeldRenderer<Scale9Sprite> _imageRenderer;
  TextureResType _imageTexType = TextureResType::LOCAL;
  Size _imageTextureSize;
  bool _imageRendererAdaptDirty = true;
};

}  // namespace kite::ui
