// What the engine asks the platform about the screen and the hardware.
#pragma once

#include <string>

#include "foundation/Data.h"

namespace kite {

struct FontDefinition;

class Device {
 public:
  // Screen dots per inch, computed on the first call and kept.
  static int getDPI();

  static void setAccelerometerEnabled(bool isEnabled);
  static void setAccelerometerInterval(float interval);

  // No hardware here: both only log what the phone would do.
  static void setKeepScreenOn(bool keepScreenOn);
  static void vibrate(float duration);

  // Low 4 bits: horizontal (1 left, 2 right, 3 centre); next 4: vertical
  // (1 top, 2 bottom, 3 centre).
  enum class TextAlign {
    CENTER = 0x33,
    TOP = 0x13,
    TOP_RIGHT = 0x12,
    RIGHT = 0x32,
    BOTTOM_RIGHT = 0x22,
    BOTTOM = 0x23,
    BOTTOM_LEFT = 0x21,
    LEFT = 0x31,
    TOP_LEFT = 0x11,
  };

  // The name a system font is looked up by: "fonts/Some.ttf" names "Some".
  static std::string fontNameOf(const std::string& name);

  // The text drawn with a system font into premultiplied RGBA rows of
  // width x 4 bytes, first row at the top; empty on failure (the out-arguments
  // are then untouched).
  static Data getTextureDataForText(const char* text, const FontDefinition& textDefinition, TextAlign align,
                                    int& width, int& height, bool& hasPremultipliedAlpha);

  Device() = delete;
};

}  // namespace kite
