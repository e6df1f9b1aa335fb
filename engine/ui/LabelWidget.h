// The base of the text widgets: one label as a protected child, the widget's
// size kept in step with the rendered text and the label stretched to the
// widget's size when the size is not ignored.
#pragma once

#include "ui/Widget.h"
#include "ui/WidgetRenderers.h"

namespace kite {

class Label;

namespace ui {

class LabelWidget : public Widget {
 public:
  Node* getVirtualRenderer() override;
  Size getVirtualRendererSize() const override;
  // In UTF-16 code units.
  int getStringLength();
  Label* getLabelRenderer() const { return _labelRenderer; }

 protected:
  void onSizeChanged() override;
  void initRenderer() override;
  void adaptRenderers() override;
  // The widget takes the label's size (by the widget's rule); refit pending.
  void updateContentSizeWithLabel();
  // Scales the label to the widget's size and centres it; an empty label
  // keeps scale 1 and its place. False in that case.
  bool fitLabel();

  HeldRenderer<Label> _labelRenderer;
  bool _labelRendererAdaptDirty = true;
};

}  // namespace ui
}  // namespace kite
