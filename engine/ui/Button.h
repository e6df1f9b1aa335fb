// The push button: normal, pressed and disabled images (nine-slice sprites),
// an optional title, and a zoom while pressed.
#pragma once

#include <string>

#include "foundation/Types.h"
#include "platform/FontDefinition.h"
#include "ui/Scale9Widget.h"
#include "ui/WidgetRenderers.h"

namespace kite {

class Label;
class SpriteFrame;

namespace ui {

class Scale9Sprite;

// Content size, fitting and zoom come from the normal image and the title; the pressed and
// disabled images only follow it.
class Button : public Scale9Widget {
 public:
  // _type records which kind of font the title uses, and getTitleFontName reads the name from the
  // matching place.
  enum class FontType : int32_t { SYSTEM = 0, TTF = 1, BMFONT = 2 };

  static Button* create();
  // An empty name skips loading that image.
  static Button* create(const std::string& normalImage, const std::string& selectedImage = "",
                        const std::string& disableImage = "", TextureResType texType = TextureResType::LOCAL);
  // The hook the object factory calls to build a Button by name.
  static Ref* createInstance();

  Button();

  std::string getDescription() const override { return "Button"; }
  bool init() override;
  virtual bool init(const std::string& normalImage, const std::string& selectedImage,
                    const std::string& disableImage, TextureResType texType = TextureResType::LOCAL);

  void loadTextures(const std::string& normal, const std::string& selected, const std::string& disabled,
                    TextureResType texType = TextureResType::LOCAL);
  void loadTextureNormal(const std::string& normal, TextureResType texType = TextureResType::LOCAL);
  void loadTexturePressed(const std::string& selected, TextureResType texType = TextureResType::LOCAL);
  void loadTextureDisabled(const std::string& disabled, TextureResType texType = TextureResType::LOCAL);
  void loadTexturePressed(SpriteFrame* frame);
  void loadTextureDisabled(SpriteFrame* frame);

  void setScale9Enabled(bool enabled) override;
  void setCapInsets(const Rect& capInsets);
  void setCapInsetsNormalRenderer(const Rect& capInsets);
  void setCapInsetsPressedRenderer(const Rect& capInsets);
  void setCapInsetsDisabledRenderer(const Rect& capInsets);
  // Stored insets are already clamped to the matching image size.
  const Rect& getCapInsetsNormalRenderer() const { return _capInsetsNormal; }
  const Rect& getCapInsetsPressedRenderer() const { return _capInsetsPressed; }
  const Rect& getCapInsetsDisabledRenderer() const { return _capInsetsDisabled; }

  void ignoreContentAdaptWithSize(bool ignore) override;
  Node* getVirtualRenderer() override;
  Size getVirtualRendererSize() const override;
  // The unscaled size recorded when the normal image loaded.
  virtual Size getNormalTextureSize() const { return _normalTextureSize; }
  // The larger of the title's and the normal image's size on each axis.
  virtual Size getNormalSize() const;

  // Only matters when a pressed image is loaded; without one the normal image zooms on press
  // anyway.
  void setPressedActionEnabled(bool enabled) { _pressedActionEnabled = enabled; }
  bool isPressedActionEnabled() const { return _pressedActionEnabled; }
  // Added to the fitted scale on press, not multiplied.
  void setZoomScale(float scale) { _zoomScale = scale; }
  float getZoomScale() const { return _zoomScale; }

  void setTitleText(const std::string& text);
  std::string getTitleText() const;
  void setTitleColor(const Color3B& color);
  Color3B getTitleColor() const;
  // Truncated to an integer.
  void setTitleFontSize(float size);
  float getTitleFontSize() const { return static_cast<float>(_fontSize); }
  // An existing file is a bitmap font (".fnt", any case) or a TrueType font;
  // any other name a system font.
  void setTitleFontName(const std::string& fontName);
  std::string getTitleFontName() const;
  void setTitleAlignment(TextHAlignment hAlignment);
  void setTitleAlignment(TextHAlignment hAlignment, TextVAlignment vAlignment);
  // Null until a title setter runs.
  Label* getTitleRenderer() const { return _titleRenderer; }
  Scale9Sprite* getRendererNormal() const { return _buttonNormalRenderer; }
  Scale9Sprite* getRendererClicked() const { return _buttonClickedRenderer; }
  Scale9Sprite* getRendererDisabled() const { return _buttonDisabledRenderer; }

 protected:
  void onSizeChanged() override;
  void initRenderer() override;
  void onPressStateChangedToNormal() override;
  void onPressStateChangedToPressed() override;
  void onPressStateChangedToDisabled() override;
  void adaptRenderers() override;
  Widget* createCloneInstance() override;
  void copySpecialProperties(Widget* model) override;

  void setupNormalTexture();
  void setupPressedTexture();
  void setupDisabledTexture();
  void updateContentSize();
  // Makes the label on first call.
  Label* titleRenderer();
  // Fits one image to the content size; the normal and pressed images keep
  // their scales.
  void fitImage(Scale9Sprite* renderer, const Size& textureSize, float* scaleX, float* scaleY);

  // Made in initRenderer and kept as protected children.
  HeldRenderer<Scale9Sprite> _buttonNormalRenderer;
  HeldRenderer<Scale9Sprite> _buttonClickedRenderer;
  HeldRenderer<Scale9Sprite> _buttonDisabledRenderer;
  HeldRenderer<Label> _titleRenderer;
  // Default 0.1, so a fitted scale of 1 grows to 1.1 when pressed.
  float _zoomScale = 0.1f;
  bool _pressedActionEnabled = false;
  // Kept while nine-slice is off and applied when it is turned on.
  Rect _capInsetsNormal;
  Rect _capInsetsPressed;
  Rect _capInsetsDisabled;
  // Unscaled image sizes, used for fitting and for clamping insets.
  Size _normalTextureSize;
  Size _pressedTextureSize;
  Size _disabledTextureSize;
  // Scales fitImage found for the content size; the press handlers add _zoomScale to them and the
  // other handlers restore them.
  float _normalTextureScaleXInSize = 1.0f;
  float _normalTextureScaleYInSize = 1.0f;
  float _pressedTextureScaleXInSize = 1.0f;
  float _pressedTextureScaleYInSize = 1.0f;
  // Whether an image has been loaded; the pressed flag picks the zoom path and the disabled flag
  // picks the disabled image over gray.
  bool _normalTextureLoaded = false;
  bool _pressedTextureLoaded = false;
  bool _disabledTextureLoaded = false;
  // Set by loads, size changes and nine-slice switches; cleared by adaptRenderers once the image
  // is refitted.
  bool _normalTextureAdaptDirty = true;
  bool _pressedTextureAdaptDirty = true;
  bool _disabledTextureAdaptDirty = true;
  // Integer point size, also used when switching fonts.
  int _fontSize = 10;
  FontType _type = FontType::SYSTEM;
};

}  // namespace ui
}  // namespace kite
