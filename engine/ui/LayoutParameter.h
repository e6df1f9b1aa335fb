// What a widget tells the layout containers about its placement: a margin for
// every kind of layout, a gravity for the boxes, an alignment for the
// relative layout.
#pragma once

#include <string>

#include "foundation/Ref.h"

namespace kite::ui {

class Margin {
 public:
  float left = 0.0f;
  float top = 0.0f;
  float right = 0.0f;
  float bottom = 0.0f;

  Margin() = default;
  Margin(float l, float t, float r, float b) : left(l), top(t), right(r), bottom(b) {}

  void setMargin(float l, float t, float r, float b) {
    left = l;
    top = t;
    right = r;
    bottom = b;
  }
  bool equals(const Margin& other) const {
    return left == other.left && top == other.top && right == other.right && bottom == other.bottom;
  }

  static const Margin ZERO;
};

class LayoutParameter : public Ref {
 public:
  enum class Type : int32_t { NONE = 0, LINEAR = 1, RELATIVE = 2 };

  static LayoutParameter* create();

  LayoutParameter() = default;
  ~LayoutParameter() override = default;

  void setMargin(const Margin& margin) { _margin = margin; }
  const Margin& getMargin() const { return _margin; }
  Type getLayoutType() const { return _layoutParameterType; }

  // A new parameter of this one's class carrying its properties.
  LayoutParameter* clone();
  virtual LayoutParameter* createCloneInstance();
  virtual void copyProperties(LayoutParameter* source);

 protected:
  Margin _margin;
  Type _layoutParameterType = Type::NONE;
};

class LinearLayoutParameter : public LayoutParameter {
 public:
  enum class LinearGravity : int32_t {
    NONE = 0,
    LEFT = 1,
    TOP = 2,
    RIGHT = 3,
    BOTTOM = 4,
    CENTER_VERTICAL = 5,
    CENTER_HORIZONTAL = 6
  };

  static LinearLayoutParameter* create();

  LinearLayoutParameter() { _layoutParameterType = Type::LINEAR; }

  void setGravity(LinearGravity gravity) { _linearGravity = gravity; }
  LinearGravity getGravity() const { return _linearGravity; }

  LayoutParameter* createCloneInstance() override;
  // The margin, and the gravity when the source is linear too.
  void copyProperties(LayoutParameter* source) override;

 protected:
  LinearGravity _linearGravity = LinearGravity::NONE;
};

class RelativeLayoutParameter : public LayoutParameter {
 public:
  // 0 to 9 inside the layout, 10 to 21 against the named sibling.
  enum class RelativeAlign : int32_t {
    NONE = 0,
    PARENT_TOP_LEFT,
    PARENT_TOP_CENTER_HORIZONTAL,
    PARENT_TOP_RIGHT,
    PARENT_LEFT_CENTER_VERTICAL,
    CENTER_IN_PARENT,
    PARENT_RIGHT_CENTER_VERTICAL,
    PARENT_LEFT_BOTTOM,
    PARENT_BOTTOM_CENTER_HORIZONTAL,
    PARENT_RIGHT_BOTTOM,
    LOCATION_ABOVE_LEFTALIGN,
    LOCATION_ABOVE_CENTER,
    LOCATION_ABOVE_RIGHTALIGN,
    LOCATION_LEFT_OF_TOPALIGN,
    LOCATION_LEFT_OF_CENTER,
    LOCATION_LEFT_OF_BOTTOMALIGN,
    LOCATION_RIGHT_OF_TOPALIGN,
    LOCATION_RIGHT_OF_CENTER,
    LOCATION_RIGHT_OF_BOTTOMALIGN,
    LOCATION_BELOW_LEFTALIGN,
    LOCATION_BELOW_CENTER,
    LOCATION_BELOW_RIGHTALIGN
  };

  static RelativeLayoutParameter* create();

  RelativeLayoutParameter() { _layoutParameterType = Type::RELATIVE; }

  void setAlign(RelativeAlign align) { _relativeAlign = align; }
  RelativeAlign getAlign() const { return _relativeAlign; }
  void setRelativeToWidgetName(const std::string& name) { _relativeWidgetName = name; }
  const std::string& getRelativeToWidgetName() const { return _relativeWidgetName; }
  void setRelativeName(const std::string& name) { _relativeLayoutName = name; }
  const std::string& getRelativeName() const { return _relativeLayoutName; }
  // Set by the relative layout once the widget is placed in a pass.
  void setPut(bool put) { _put = put; }
  bool isPut() const { return _put; }

  LayoutParameter* createCloneInstance() override;
  // The margin, and the alignment and names when the source is relative too;
  // never the placed flag.
  void copyProperties(LayoutParameter* source) override;

 protected:
  RelativeAlign _relativeAlign = RelativeAlign::NONE;
  std::string _relativeWidgetName;
  std::string _relativeLayoutName;
  bool _put = false;
};

// What a layout asks of its children.
class LayoutParameterProtocol {
 public:
  virtual ~LayoutParameterProtocol() = default;
  virtual LayoutParameter* getLayoutParameter() const = 0;
};

}  // namespace kite::ui
