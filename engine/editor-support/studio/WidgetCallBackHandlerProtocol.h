// Implemented by a custom node class that receives the callbacks of the
// widgets built after it in a layout (found by name).
#pragma once

#include <string>

#include "ui/Widget.h"

namespace kitestudio {

class WidgetCallBackHandlerProtocol {
 public:
  virtual ~WidgetCallBackHandlerProtocol() {}
  // Each lookup answers an empty function when the handler has no callback of that name.
  virtual kite::ui::Widget::TouchCallback findTouchCallback(const std::string& callBackName) = 0;
  virtual kite::ui::Widget::ClickCallback findClickCallback(const std::string& callBackName) = 0;
  virtual kite::ui::Widget::EventCallback findEventCallback(const std::string& callBackName) = 0;
};

}  // namespace kitestudio
