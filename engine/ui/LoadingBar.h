// The progress bar: one image shown up to a percent of its length, filling
// from the left or the right edge; cut (nine-slice off) or stretched.
#pragma once

#include <string>

#include "ui/Scale9Widget.h"
#include "ui/WidgetRenderers.h"

namespace kite::ui {

class Scale9Sprite;

class LoadingBar : public Scale9Widget {
 public:
  enum class Direction : int32_t { LEFT = 0, RIGHT = 1 };

  static LoadingBar* create();
  static LoadingBar* create(const std::string& textureName, float percentage = 0);
  static LoadingBar* create(const std::string& textureName, TextureResType texType, float percentage = 0);
  static Ref* createInstance();

  std::string getDescription() const override { return "LoadingBar"; }
  bool init() override;

  void loadTexture(const std::string& texture, TextureResType texType = TextureResType::LOCAL);
  // Clamped to 0 .. 100.
  void setPercent(float percent);
  float getPercent() const { return _percent; }
  void setDirection(Direction direction);
  Direction getDirection() const { return _direction; }
  void setScale9Enabled(bool enabled) override;
  void setCapInsets(const Rect& capInsets);
  const Rect& getCapInsets() const { return _capInsets; }

  Node* getVirtualRenderer() override;
  Size getVirtualRendererSize() const override { return _barRendererTextureSize; }
  Scale9Sprite* getBarRenderer() const { return _barRenderer; }

 protected:
  void onSizeChanged() override;
  void initRenderer() override;
  void adaptRenderers() override;
  Widget* createCloneInstance() override;
  void copySpecialProperties(Widget* model) override;

  void setupTexture();
  // Anchors the bar at its edge and flips the unsliced image for the direction.
  void applyDirection();
  void placeAtEdge();
  void updateProgressBar();
  void barRendererScaleChangedWithSize();

  Direction _direction = Direction::LEFT;
  float _percent = 100.0f;
  float _totalLength = 0.0f;
  HeldRenderer<Scale9Sprite> _barRenderer;
  Size _barRendererTextureSize;
  Rect _capInsets;
  bool _barRendererAdaptDirty = true;
};

}  // namespace kite::ui
