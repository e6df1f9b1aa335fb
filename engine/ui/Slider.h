// The horizontal slider: a bar, a progress image cut to the percent, and a
// ball dragged by touch. Only a touch that begins on the ball is claimed.
#pragma once

#include <functional>
#include <string>

#include "ui/Scale9Widget.h"
#include "ui/WidgetRenderers.h"

namespace kite {

// Declared here so the ball renderers can be named without the full sprite definition.
class Sprite;

namespace ui {

class Scale9Sprite;

// A slider widget whose percent runs from 0 to a positive maximum. Its look is made of a bar, a
// progress image and a three-state ball.
class Slider : public Scale9Widget {
 public:
  // The typed listener gets these values; the generic widget callback is always given
  // ON_PERCENTAGE_CHANGED as an int.
  enum class EventType : int32_t { ON_PERCENTAGE_CHANGED = 0, ON_SLIDEBALL_DOWN = 1, ON_SLIDEBALL_UP = 2,
                                   ON_SLIDEBALL_CANCEL = 3 };
  using ccSliderCallback = std::function<void(Ref*, EventType)>;

  static Slider* create();
  // Loads only the bar and the normal ball; the progress, pressed and disabled images stay unset.
  static Slider* create(const std::string& barTextureName, const std::string& normalBallTextureName,
                        TextureResType texType = TextureResType::LOCAL);
  // Factory entry point, returning a default slider.
  static Ref* createInstance();

  Slider();

  std::string getDescription() const override { return "Slider"; }
  bool init() override;

  void loadBarTexture(const std::string& name, TextureResType texType = TextureResType::LOCAL);
  void loadProgressBarTexture(const std::string& name, TextureResType texType = TextureResType::LOCAL);
  void loadSlidBallTextures(const std::string& normal, const std::string& pressed, const std::string& disabled,
                            TextureResType texType = TextureResType::LOCAL);
  void loadSlidBallTextureNormal(const std::string& name, TextureResType texType = TextureResType::LOCAL);
  void loadSlidBallTexturePressed(const std::string& name, TextureResType texType = TextureResType::LOCAL);
  void loadSlidBallTextureDisabled(const std::string& name, TextureResType texType = TextureResType::LOCAL);

  void setScale9Enabled(bool enabled) override;
  void setCapInsets(const Rect& capInsets);
  void setCapInsetsBarRenderer(const Rect& capInsets);
  const Rect& getCapInsetsBarRenderer() const { return _capInsetsBarRenderer; }
  // Stores the insets limited to the progress image's size; they take effect only while nine-slice
  // is on.
  void setCapInsetProgressBarRebderer(const Rect& capInsets);
  const Rect& getCapInsetsProgressBarRebderer() const { return _capInsetsProgressBarRenderer; }

  // Clamped to 0 .. max percent.
  void setPercent(int percent);
  int getPercent() const { return _percent; }
  // Refused with a log line when not positive.
  void setMaxPercent(int percent);
  int getMaxPercent() const { return _maxPercent; }
  // Replaces any earlier typed listener rather than adding to it.
  void addEventListener(const ccSliderCallback& callback) { _eventCallbackSlider = callback; }
  // Added to the ball's base scale when pressed with no pressed texture loaded.
  void setZoomScale(float scale) { _zoomScale = scale; }
  float getZoomScale() const { return _zoomScale; }

  // True only on the ball.
  bool hitTest(const Vec2& point, const Camera* camera, Vec3* intersection) const override;
  bool onTouchBegan(Touch* touch, Event* event) override;
  void onTouchMoved(Touch* touch, Event* event) override;
  void onTouchEnded(Touch* touch, Event* event) override;
  void onTouchCancelled(Touch* touch, Event* event) override;

  Node* getVirtualRenderer() override;
  Size getVirtualRendererSize() const override;
  // Parent node of the three ball sprites; the percent moves this node, not the sprites.
  Node* getSlidBallRenderer() const { return _slidBallRenderer; }
  Sprite* getSlidBallNormalRenderer() const { return _slidBallNormalRenderer; }
  Scale9Sprite* getBarRenderer() const { return _barRenderer; }
  Scale9Sprite* getProgressBarRenderer() const { return _progressBarRenderer; }

 protected:
  void onSizeChanged() override;
  void initRenderer() override;
  void onPressStateChangedToNormal() override;
  void onPressStateChangedToPressed() override;
  void onPressStateChangedToDisabled() override;
  void adaptRenderers() override;
  Widget* createCloneInstance() override;
  void copySpecialProperties(Widget* model) override;

  void setupBarTexture();
  void setupProgressBarTexture();
  // The percent at a screen point, truncated toward zero; 0 without a bar.
  int getPercentWithBallPos(const Vec2& point) const;
  void percentChangedEvent(EventType type);
  void barRendererScaleChangedWithSize();
  void progressBarRendererScaleChangedWithSize();

  HeldRenderer<Scale9Sprite> _barRenderer;
  HeldRenderer<Scale9Sprite> _progressBarRenderer;
  // Unscaled sizes of the loaded bar and progress textures, used for fitting and for cutting the
  // progress width.
  Size _barTextureSize;
  Size _progressBarTextureSize;
  HeldRenderer<Sprite> _slidBallNormalRenderer;
  HeldRenderer<Sprite> _slidBallPressedRenderer;
  HeldRenderer<Sprite> _slidBallDisabledRenderer;
  HeldRenderer<Node> _slidBallRenderer;
  // Widget width at the last bar refit; 0 until then, which makes touch mapping return 0.
  float _barLength = 0.0f;
  // Always within 0 and _maxPercent once setPercent has run.
  int _percent = 0;
  // Kept positive by setMaxPercent.
  int _maxPercent = 100;
  float _zoomScale = 0.1f;
  // Base ball scales that the press zoom adds to and the normal and disabled states restore.
  float _sliderBallNormalTextureScaleX = 1.0f;
  float _sliderBallNormalTextureScaleY = 1.0f;
  // Set once a non-empty pressed or disabled texture is loaded; they choose between swapping
  // sprites and zooming or graying the normal ball.
  bool _isSliderBallPressedTextureLoaded = false;
  bool _isSliderBallDisabledTexturedLoaded = false;
  // Insets as given, after limiting to each renderer's size.
  Rect _capInsetsBarRenderer;
  Rect _capInsetsProgressBarRenderer;
  // Typed listener, called with the event type on each touch phase.
  ccSliderCallback _eventCallbackSlider;
  // Both start dirty so the first adaptRenderers fits the renderers and places the ball.
  bool _barRendererAdaptDirty = true;
  bool _progressBarRendererDirty = true;
};

}  // namespace ui
}  // namespace kite
