// A widget handing the focus to another.
#pragma once

#include "foundation/Event.h"

namespace kite {

namespace ui {
class Widget;
}

class EventFocus : public Event {
 public:
  // Either widget may be null; neither is retained.
  EventFocus(ui::Widget* widgetLosingFocus, ui::Widget* widgetGettingFocus);

  ui::Widget* getWidgetGettingFocus() const { return _widgetGettingFocus; }
  ui::Widget* getWidgetLosingFocus() const { return _widgetLosingFocus; }

 private:
  ui::Widget* _widgetGettingFocus;
  ui::Widget* _widgetLosingFocus;
};

}  // namespace kite
