// What the engine asks the platform about the screen and the hardware.
#pragma once

namespace kite {

class Device {
 public:
  // Screen dots per inch, computed on the first call and kept.
  static int getDPI();

  static void setAccelerometerEnabled(bool isEnabled);
  static void setAccelerometerInterval(float interval);

  // No hardware here: both only log what the phone would do.
  static void setKeepScreenOn(bool keepScreenOn);
  static void vibrate(float duration);

  Device() = delete;
};

}  // namespace kite
