// Flipping carried as the sign of the node's own scale: the setters put the
// sign on, the getters take it off, so callers always see the unflipped scale.
#pragma once

namespace kite::ui {

template <typename Base>
class FlippedByScale : public Base {
 public:
  virtual void setFlippedX(bool flippedX) {
    const float scale = getScaleX();
    _flippedX = flippedX;
    setScaleX(scale);
  }
  virtual bool isFlippedX() const { return _flippedX; }
  virtual void setFlippedY(bool flippedY) {
    const float scale = getScaleY();
    _flippedY = flippedY;
    setScaleY(scale);
  }
  virtual bool isFlippedY() const { return _flippedY; }

  void setScaleX(float scaleX) override { Base::setScaleX(_flippedX ? -scaleX : scaleX); }
  float getScaleX() const override { return _flippedX ? -Base::getScaleX() : Base::getScaleX(); }
  void setScaleY(float scaleY) override { Base::setScaleY(_flippedY ? -scaleY : scaleY); }
  float getScaleY() const override { return _flippedY ? -Base::getScaleY() : Base::getScaleY(); }
  void setScale(float scale) override {
    setScaleX(scale);
    setScaleY(scale);
    Base::setScaleZ(scale);
  }
  void setScale(float scaleX, float scaleY) override {
    setScaleX(scaleX);
    setScaleY(scaleY);
  }
  float getScale() const override { return getScaleX(); }

 protected:
  bool _flippedX = false;
  bool _flippedY = false;
};

}  // namespace kite::ui
