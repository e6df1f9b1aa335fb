/*
 * Links nine-slice mode to the ignore-size flag: ignoreContentAdaptWithSize records each accepted
 * request in _prevIgnoreSize, and switchScale9 and copyScale9 build on it.
 */
#include "ui/Scale9Widget.h"

namespace kite::ui {

void Scale9Widget::ignoreContentAdaptWithSize(bool ignore) {
  if (_scale9Enabled && ignore) return;
  Widget::ignoreContentAdaptWithSize(ignore);
  _prevIgnoreSize = ignore;
}

bool Scale9Widget::switchScale9(bool enabled) {
  if (_scale9Enabled == enabled) return false;
  _scale9Enabled = enabled;
  if (enabled) {
    // Read first, because the call below stores false in _prevIgnoreSize.
    const bool ignore = _ignoreSize;
    ignoreContentAdaptWithSize(false);
    _prevIgnoreSize = ignore;
  } else {
    ignoreContentAdaptWithSize(_prevIgnoreSize);
  }
  return true;
}

void Scale9Widget::copyScale9(const Scale9Widget* source) {
  _prevIgnoreSize = source->_prevIgnoreSize;
  setScale9Enabled(source->_scale9Enabled);
}

}  // namespace kite::ui
