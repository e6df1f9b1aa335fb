// Ties its owner's size and position to the parent's size: per axis a
// percentage, an edge with a margin, the centre, or a stretch between two
// margins. A refresh lays out the owner, then the components below it.
#pragma once

#include <new>

#include "foundation/Geometry.h"
#include "foundation/Macros.h"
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

  KT_CREATE_FUNC(LayoutComponent)
  // The node's component, made and added when it has none; null on failure.
  static LayoutComponent* bindLayoutComponent(Node* node);

  LayoutComponent();
  ~LayoutComponent() override = default;
  bool init() override;

  void setHorizontalEdge(HorizontalEdge edge) { setEdge(X, static_cast<int>(edge)); }
  HorizontalEdge getHorizontalEdge() const { return static_cast<HorizontalEdge>(_axes[X].edge); }
  void setVerticalEdge(VerticalEdge edge) { setEdge(Y, static_cast<int>(edge)); }
  VerticalEdge getVerticalEdge() const { return static_cast<VerticalEdge>(_axes[Y].edge); }

  // Margins take effect at the next refresh.
  float getLeftMargin() const { return _axes[X].lowMargin; }
  void setLeftMargin(float margin) { _axes[X].lowMargin = margin; }
  float getRightMargin() const { return _axes[X].highMargin; }
  void setRightMargin(float margin) { _axes[X].highMargin = margin; }
  float getBottomMargin() const { return _axes[Y].lowMargin; }
  void setBottomMargin(float margin) { _axes[Y].lowMargin = margin; }
  float getTopMargin() const { return _axes[Y].highMargin; }
  void setTopMargin(float margin) { _axes[Y].highMargin = margin; }

  const Vec2& getPosition() const;
  void setPosition(const Vec2& position);
  const Vec2& getAnchorPosition() const;
  // Keeps the owner's bounding box in place.
  void setAnchorPosition(const Vec2& anchor);
  // Turning percent position on sets that axis's edge to none.
  bool isPositionPercentXEnabled() const { return _axes[X].usingPositionPercent; }
  void setPositionPercentXEnabled(bool enable) { setPositionPercentEnabled(X, enable); }
  float getPositionPercentX() const { return _axes[X].positionPercent; }
  void setPositionPercentX(float percent) { setPositionPercent(X, percent); }
  bool isPositionPercentYEnabled() const { return _axes[Y].usingPositionPercent; }
  void setPositionPercentYEnabled(bool enable) { setPositionPercentEnabled(Y, enable); }
  float getPositionPercentY() const { return _axes[Y].positionPercent; }
  void setPositionPercentY(float percent) { setPositionPercent(Y, percent); }

  const Size& getSize() const;
  void setSize(const Size& size);
  float getSizeWidth() const;
  void setSizeWidth(float width) { setLength(X, width); }
  float getSizeHeight() const;
  void setSizeHeight(float height) { setLength(Y, height); }
  // Percent and stretch sizing exclude each other on an axis.
  bool isPercentWidthEnabled() const { return _axes[X].usingPercentSize; }
  void setPercentWidthEnabled(bool enable) { setPercentSizeEnabled(X, enable); }
  float getPercentWidth() const { return _axes[X].percentSize; }
  void setPercentWidth(float percent) { setPercentSize(X, percent); }
  bool isPercentHeightEnabled() const { return _axes[Y].usingPercentSize; }
  void setPercentHeightEnabled(bool enable) { setPercentSizeEnabled(Y, enable); }
  float getPercentHeight() const { return _axes[Y].percentSize; }
  void setPercentHeight(float percent) { setPercentSize(Y, percent); }
  bool isStretchWidthEnabled() const { return _axes[X].stretch; }
  void setStretchWidthEnabled(bool enable) { setStretchEnabled(X, enable); }
  bool isStretchHeightEnabled() const { return _axes[Y].stretch; }
  void setStretchHeightEnabled(bool enable) { setStretchEnabled(Y, enable); }
  bool getUsingPercentContentSize() const { return _axes[X].usingPercentSize && _axes[Y].usingPercentSize; }
  void setUsingPercentContentSize(bool enable);
  Vec2 getPercentContentSize() const { return Vec2(_axes[X].percentSize, _axes[Y].percentSize); }
  void setPercentContentSize(const Vec2& percent);

  void setPercentOnlyEnabled(bool enable) { _percentOnly = enable; }
  void setActiveEnabled(bool enable) { _actived = enable; }

  void refreshLayout();

 protected:
  enum { X = 0, Y = 1 };
  // One axis: its edge (1 the low side, left or bottom; 2 the high side; 3
  // the centre), the margins on its low and high sides, its percentages.
  struct Axis {
    int edge = 0;
    float lowMargin = 0.0f;
    float highMargin = 0.0f;
    bool usingPositionPercent = false;
    float positionPercent = 0.0f;
    bool stretch = false;
    float percentSize = 0.0f;
    bool usingPercentSize = false;
  };

  Node* getOwnerParent() const;
  // The owner a setter changes; null (logged) for a component on no node.
  Node* ownerFor(const char* setter) const;
  void refreshMargins(int axis);
  void setEdge(int axis, int edge);
  void setPositionPercentEnabled(int axis, bool enable);
  void setPositionPercent(int axis, float percent);
  void setLength(int axis, float length);
  void setPercentSizeEnabled(int axis, bool enable);
  void setStretchEnabled(int axis, bool enable);
  void setPercentSize(int axis, float percent);
  // The fraction of the parent's extent, or 0 (and the value 0 when that
  // percentage is in use) for a parent of no extent.
  float fraction(float* value, float parent, bool inUse) const;
  void refreshAxis(int axis, float parent, float anchor, float* length, float* position) const;

  Axis _axes[2];
  bool _actived = true;
  bool _percentOnly = false;
};

}  // namespace ui
}  // namespace kite
