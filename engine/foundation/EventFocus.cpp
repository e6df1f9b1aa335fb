/*
 * Focus event construction, storing the widget losing focus and the one gaining it.
 */
#include "foundation/EventFocus.h"

namespace kite {

EventFocus::EventFocus(ui::Widget* widgetLosingFocus, ui::Widget* widgetGettingFocus)
    : Event(Type::FOCUS), _widgetGettingFocus(widgetGettingFocus), _widgetLosingFocus(widgetLosingFocus) {}

}  // namespace kite
