/*
 * Hands out one Screen, made on the first call and kept until the program ends, so every caller
 * shares its settings.
 */
#include "platform/host/Screen.h"

namespace kite::host {

Screen* Screen::getInstance() {
  static Screen s_screen;
  return &s_screen;
}

}  // namespace kite::host
