// The base of the two-state widgets (check box, radio button): a background
// box and a front cross from up to five images, the selected flag shown by
// the cross, a zoom or image swap while pressed and a gray disabled look.
#pragma once

#include <string>

#include "ui/Widget.h"
#include "ui/WidgetRenderers.h"

namespace kite {

class Sprite;
class SpriteFrame;

namespace ui {

class AbstractCheckButton : public Widget {
 public:
  bool init() override;
  virtual bool init(const std::string& backGround, const std::string& backGroundSelected, const std::string& cross,
                    const std::string& backGroundDisabled, const std::string& frontCrossDisabled,
                    TextureResType texType = TextureResType::LOCAL);

  void loadTextures(const std::string& backGround, const std::string& backGroundSelected,
                    const std::string& cross, const std::string& backGroundDisabled,
                    const std::string& frontCrossDisabled, TextureResType texType = TextureResType::LOCAL);
  void loadTextureBackGround(const std::string& backGround, TextureResType texType = TextureResType::LOCAL);
  void loadTextureBackGround(SpriteFrame* frame);
  void loadTextureBackGroundSelected(const std::string& name, TextureResType texType = TextureResType::LOCAL);
  void loadTextureFrontCross(const std::string& name, TextureResType texType = TextureResType::LOCAL);
  void loadTextureBackGroundDisabled(const std::string& name, TextureResType texType = TextureResType::LOCAL);
  void loadTextureFrontCrossDisabled(const std::string& name, TextureResType texType = TextureResType::LOCAL);

  // Raises nothing.
  void setSelected(bool selected);
  bool isSelected() const { return _isSelected; }
  void setZoomScale(float scale) { _zoomScale = scale; }
  float getZoomScale() const { return _zoomScale; }

  Node* getVirtualRenderer() override;
  Size getVirtualRendererSize() const override;
  Sprite* getRendererBackground() const { return _renderers[BACKGROUND]; }
  Sprite* getRendererBackgroundSelected() const { return _renderers[BACKGROUND_SELECTED]; }
  Sprite* getRendererFrontCross() const { return _renderers[FRONT_CROSS]; }
  Sprite* getRendererBackgroundDisabled() const { return _renderers[BACKGROUND_DISABLED]; }
  Sprite* getRendererFrontCrossDisabled() const { return _renderers[FRONT_CROSS_DISABLED]; }

 protected:
  enum Image { BACKGROUND, BACKGROUND_SELECTED, FRONT_CROSS, BACKGROUND_DISABLED, FRONT_CROSS_DISABLED, IMAGE_COUNT };

  AbstractCheckButton();

  void onSizeChanged() override;
  void initRenderer() override;
  void onPressStateChangedToNormal() override;
  void onPressStateChangedToPressed() override;
  void onPressStateChangedToDisabled() override;
  void adaptRenderers() override;
  void copySpecialProperties(Widget* model) override;
  virtual void dispatchSelectChangedEvent(bool selected) = 0;

  // Loads one of the four images that keep the widget's size.
  void loadSecondaryImage(Image image, const std::string& name, TextureResType texType);
  void fitImage(Image image);
  // Background and cross share the program state and the scale.
  void setBoxProgram(bool gray);
  void scaleBox(float scaleX, float scaleY);

  HeldRenderer<Sprite> _renderers[IMAGE_COUNT];
  bool _isSelected = true;
  bool _isBackgroundSelectedTextureLoaded = false;
  bool _isBackgroundDisabledTextureLoaded = false;
  bool _isFrontCrossDisabledTextureLoaded = false;
  float _zoomScale = 0.1f;
  float _backgroundTextureScaleX = 1.0f;
  float _backgroundTextureScaleY = 1.0f;
  bool _adaptDirty[IMAGE_COUNT] = {true, true, true, true, true};
};

}  // namespace ui
}  // namespace kite
