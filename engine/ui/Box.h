// Layouts preset to one layout type: HBox horizontal, VBox vertical,
// RelativeBox relative. Their clones are plain layouts of the same type.
#pragma once

#include <new>

#include "ui/Layout.h"

namespace kite::ui {

template <typename Box, Layout::Type kType>
class PresetLayout : public Layout {
 public:
  static Box* create() {
    auto* box = new (std::nothrow) Box();
    if (box && box->init()) {
      box->autorelease();
      return box;
    }
    delete box;
    return nullptr;
  }
  static Box* create(const Size& size) {
    auto* box = new (std::nothrow) Box();
    if (box && box->initWithSize(size)) {
      box->autorelease();
      return box;
    }
    delete box;
    return nullptr;
  }

  bool init() override {
    if (!Layout::init()) return false;
    setLayoutType(kType);
    return true;
  }
  virtual bool initWithSize(const Size& size) {
    if (!init()) return false;
    setContentSize(size);
    return true;
  }
};

class HBox : public PresetLayout<HBox, Layout::Type::HORIZONTAL> {};
class VBox : public PresetLayout<VBox, Layout::Type::VERTICAL> {};
class RelativeBox : public PresetLayout<RelativeBox, Layout::Type::RELATIVE> {};

}  // namespace kite::ui
