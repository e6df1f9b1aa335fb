// Placing a layout's widget children by their layout parameters: vertical and
// horizontal lists, and positions relative to the layout and named siblings.
// The managers only move children; they never resize them.
#pragma once

#include <new>
#include <string>
#include <unordered_map>

#include "foundation/Geometry.h"
#include "foundation/Macros.h"
#include "foundation/Ref.h"
#include "foundation/Vector.h"
#include "ui/LayoutParameter.h"

namespace kite {

class Node;

namespace ui {

class LayoutManager;
class Widget;

// What a layout offers its manager.
class LayoutProtocol {
 public:
  virtual ~LayoutProtocol() = default;
  virtual LayoutManager* createLayoutManager() = 0;
  virtual Size getLayoutContentSize() const = 0;
  virtual const Vector<Node*>& getLayoutElements() const = 0;
  virtual void doLayout() = 0;
};

class LayoutManager : public Ref {
 public:
  virtual void doLayout(LayoutProtocol* layout) = 0;
};

// Top to bottom in child order.
class LinearVerticalLayoutManager : public LayoutManager {
 public:
  static LinearVerticalLayoutManager* create();
  void doLayout(LayoutProtocol* layout) override;
};

// Left to right in child order.
class LinearHorizontalLayoutManager : public LayoutManager {
 public:
  static LinearHorizontalLayoutManager* create();
  void doLayout(LayoutProtocol* layout) override;
};

// As many passes as widgets; a widget aligned to a sibling waits for a pass in
// which that sibling is placed. Widgets never placed keep their positions.
class RelativeLayoutManager : public LayoutManager {
 public:
  static RelativeLayoutManager* create();
  void doLayout(LayoutProtocol* layout) override;

 private:
  // The widget children, their placed flags cleared; returns their count.
  int getAllWidgets(LayoutProtocol* layout);
  // False when the sibling the widget is aligned to is not placed yet.
  bool caculateFinalPositionWithRelativeWidget(LayoutProtocol* layout);
  void caculateFinalPositionWithRelativeAlign();
  // The first widget child whose relative name is the one given.
  Widget* findRelativeSibling(const std::string& name) const;

  int _widgetsCount = 0;
  Vector<Widget*> _widgetChildren;
  Widget* _widget = nullptr;  // not owned
  float _finalPositionX = 0.0f;
  float _finalPositionY = 0.0f;
  RelativeLayoutParameter* _relativeWidgetLP = nullptr;  // not owned
  // Relative name -> first widget child carrying it, for the current pass.
  std::unordered_map<std::string, Widget*> _widgetsByRelativeName;
};

}  // namespace ui
}  // namespace kite
