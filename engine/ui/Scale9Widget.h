// The base of the widgets whose images can switch to nine-slice rendering:
// while it is on the widget never ignores its size, and the ignore-size
// setting from before is restored when it is turned off.
#pragma once

#include "ui/Widget.h"

namespace kite::ui {

class Scale9Widget : public Widget {
 public:
  virtual void setScale9Enabled(bool enabled) = 0;
  bool isScale9Enabled() const { return _scale9Enabled; }
  // A request to ignore the size is refused while nine-slice is on.
  void ignoreContentAdaptWithSize(bool ignore) override;

 protected:
  // Stores the setting and switches the ignore-size flag; false when unchanged.
  bool switchScale9(bool enabled);
  // A clone's first step: the source's remembered flag and nine-slice setting.
  void copyScale9(const Scale9Widget* source);

  bool _scale9Enabled = false;
  bool _prevIgnoreSize = true;
};

}  // namespace kite::ui
