// Ties its owner's size and position to the parent's size: per axis a
// percentage, an edge with a margin, the centre, or a stretch between two
// margins. A refresh lays out the owner, then the components below it.
#pragma once

#include "foundation/Geometry.h"
#include "foundation/Vec2.h"
#include "nodes/Component.h"

namespace kite {

class Node;

namespace ui {

class LayoutComponent : public Component {
 public:
  enum class HorizontalEdge : int32_t { None = 0, Left = 1, Right = 2, Center = 3 };
  enum class VerticalEdge : int32_t { None = 0, Bottom = 1, Top = 2, Center = 3 };

  // Every layout component carries this name.
  static const char* const NAME;

  static LayoutComponent* create();
  // The node's component, made and added when it has none; null on failure.
  static LayoutComponent* bindLayoutComponent(Node* node);

  LayoutComponent();
  ~LayoutComponent() override = default;
  bool init() override;

  void setHorizontalEdge(HorizontalEdge edge);
  HorizontalEdge getHorizontalEdge() const { return _horizontalEdge; }
  void setVerticalEdge(VerticalEdge edge);
  VerticalEdge getVerticalEdge() const { return _verticalEdge; }

  // Margins take effect at the next refresh.
  float getLeftMargin() const { return _leftMargin; }
  void setLeftMargin(float margin) { _leftMargin = margin; }
  float getRightMargin() const { return _rightMargin; }
  void setRightMargin(float margin) { _rightMargin = margin; }
  float getTopMargin() const { return _topMargin; }
  void setTopMargin(float margin) { _topMargin = margin; }
  float getBottomMargin() const { return _bottomMargin; }
  void setBottomMargin(float margin) { _bottomMargin = margin; }

  const Vec2& getPosition() const;
  void setPosition(const Vec2& position);
  const Vec2& getAnchorPosition() const;
  // Keeps the owner's bounding box in place.
  void setAnchorPosition(const Vec2& anchor);
  bool isPositionPercentXEnabled() const { return _usingPositionPercentX; }
  void setPositionPercentXEnabled(bool enable);
  float getPositionPercentX() const { return _positionPercentX; }
  void setPositionPercentX(float percent);
  bool isPositionPercentYEnabled() const { return _usingPositionPercentY; }
  void setPositionPercentYEnabled(bool enable);
  float getPositionPercentY() const { return _positionPercentY; }
  void setPositionPercentY(float percent);

  const Size& getSize() const;
  void setSize(const Size& size);
  float getSizeWidth() const;
  void setSizeWidth(float width);
  float getSizeHeight() const;
  void setSizeHeight(float height);
  bool isPercentWidthEnabled() const { return _usingPercentWidth; }
  void setPercentWidthEnabled(bool enable);
  float getPercentWidth() const { return _percentWidth; }
  void setPercentWidth(float percent);
  bool isPercentHeightEnabled() const { return _usingPercentHeight; }
  void setPercentHeightEnabled(bool enable);
  float getPercentHeight() const { return _percentHeight; }
  void setPercentHeight(float percent);
  bool isStretchWidthEnabled() const { return _isStretchWidthEnabled; }
  void setStretchWidthEnabled(bool enable);
  bool isStretchHeightEnabled() const { return _isStretchHeightEnabled; }
  void setStretchHeightEnabled(bool enable);
  bool getUsingPercentContentSize() const { return _usingPercentWidth && _usingPercentHeight; }
  void setUsingPercentContentSize(bool enable);
  Vec2 getPercentContentSize() const { return Vec2(_percentWidth, _percentHeight); }
  void setPercentContentSize(const Vec2& percent);

  void setPercentOnlyEnabled(bool enable) { _percentOnly = enable; }
  void setActiveEnabled(bool enable) { _actived = enable; }

  void refreshLayout();

 protected:
  Node* getOwnerParent() const;
  void refreshHorizontalMargin();
  void refreshVerticalMargin();

  HorizontalEdge _horizontalEdge = HorizontalEdge::None;
  VerticalEdge _verticalEdge = VerticalEdge::None;
  float _leftMargin = 0.0f;
  float _rightMargin = 0.0f;
  float _bottomMargin = 0.0f;
  float _topMargin = 0.0f;
  bool _usingPositionPercentX = false;
  float _positionPercentX = 0.0f;
  bool _usingPositionPercentY = false;
  float _positionPercentY = 0.0f;
  bool _isStretchWidthEnabled = false;
  bool _isStretchHeightEnabled = false;
  float _percentWidth = 0.0f;
  bool _usingPercentWidth = false;
  float _percentHeight = 0.0f;
  bool _usingPercentHeight = false;
  bool _actived = true;
  bool _percentOnly = false;
};

}  // namespace ui
}  // namespace kite
