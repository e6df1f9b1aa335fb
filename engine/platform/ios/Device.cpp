#include "platform/ios/Device.h"

#include "foundation/Log.h"
#include "platform/host/Screen.h"
#include "platform/ios/KTAccelerometerDispatcher.h"

namespace kite {

namespace {
int s_dpi = -1;  // not computed yet
}

int Device::getDPI() {
  if (s_dpi < 0) {
    auto* screen = host::Screen::getInstance();
    float scale = screen->answersScale() ? screen->getScale() : 1.0f;
    float base = 163.0f;
    if (screen->answersIdiom()) {
      switch (screen->getIdiom()) {
        case host::UserInterfaceIdiom::PAD: base = 132.0f; break;
        case host::UserInterfaceIdiom::PHONE: base = 163.0f; break;
        default: base = 160.0f; break;
      }
    }
    s_dpi = static_cast<int>(scale * base);
  }
  return s_dpi;
}

void Device::setAccelerometerEnabled(bool isEnabled) {
  KTAccelerometerDispatcher::sharedAccelerometerDispather()->setAccelerometerEnabled(isEnabled);
}

void Device::setAccelerometerInterval(float interval) {
  KTAccelerometerDispatcher::sharedAccelerometerDispather()->setAccelerometerInterval(interval);
}

void Device::setKeepScreenOn(bool keepScreenOn) {
  log("Device: keep the screen on: %s (no idle timer on this host)", keepScreenOn ? "yes" : "no");
}

void Device::vibrate(float /*duration*/) { log("Device: vibrate (no vibration hardware on this host)"); }

}  // namespace kite
