/*
 * LabelWidget keeps its label as a protected child at z -1. Subclasses call
 * updateContentSizeWithLabel after changing text, and size changes raise the same dirty flag.
 * adaptRenderers clears that flag and refits once.
 */
#include "ui/LabelWidget.h"

#include "text/Label.h"
#include "ui/WidgetRenderers.h"

namespace kite::ui {

Node* LabelWidget::getVirtualRenderer() { return _labelRenderer; }

Size LabelWidget::getVirtualRendererSize() const { return _labelRenderer->getContentSize(); }

int LabelWidget::getStringLength() { return _labelRenderer->getStringLength(); }

void LabelWidget::onSizeChanged() {
  Widget::onSizeChanged();
  _labelRendererAdaptDirty = true;
}

void LabelWidget::initRenderer() {
  _labelRenderer = Label::create();
  addProtectedChild(_labelRenderer, -1, -1);
}

void LabelWidget::updateContentSizeWithLabel() {
  updateContentSizeWithTextureSize(_labelRenderer->getContentSize());
  _labelRendererAdaptDirty = true;
}

bool LabelWidget::fitLabel() {
  if (!fitToSize(_labelRenderer, _labelRenderer->getContentSize(), _contentSize)) return false;
  placeAtCentre(_labelRenderer, _contentSize);
  return true;
}

void LabelWidget::adaptRenderers() {
  if (!_labelRendererAdaptDirty) return;
  _labelRendererAdaptDirty = false;
  if (_ignoreSize) {
    _labelRenderer->setScale(1.0f);
    placeAtCentre(_labelRenderer, _contentSize);
    return;
  }
  // fitLabel's false result is dropped. Because the flag is already clear, an empty label is not
  // refit until the next size or text change.
  fitLabel();
}

}  // namespace kite::ui
