/*
 * Answers the engine's device queries and renders text to bitmaps with a system font. The screen
 * density is derived once from the host screen's scale and interface idiom, then cached.
 * Accelerometer calls go straight to the shared dispatcher, while keep-screen-on and vibration
 * only log. getTextureDataForText sizes a box from the requested dimensions, the measured text and
 * the stroke margin, allocates a zeroed RGBA buffer, draws the stroke and then the fill into it,
 * and returns the buffer in a Data object.
 */
#include "platform/ios/Device.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "foundation/Log.h"
#include "foundation/Utils.h"
#include "platform/FontDefinition.h"
#include "platform/host/Screen.h"
#include "platform/host/SystemFont.h"
#include "platform/ios/KTAccelerometerDispatcher.h"

namespace kite {

namespace {
// A negative value marks the cache as empty; getDPI fills it on its first call.
int s_dpi = -1;  // not computed yet

// Sides are reported as 16-bit values.
const int kMaxTextSide = 32767;

// A requested side in whole pixels; negative and unusable values mean unconstrained.
float boxSide(float side) {
  // The negated test also sends NaN to 0. A positive side drops its fraction: 12.7 gives 12.
  if (!(side > 0.0f)) return 0.0f;
  return side < 4294967040.0f ? static_cast<float>(static_cast<unsigned>(side)) : 4294967040.0f;
}

}  // namespace

// "a/b.c.ttf" gives "b.c": only the last slash and the last dot count, and a name with neither is
// returned whole.
std::string Device::fontNameOf(const std::string& name) {
  size_t slash = name.find_last_of('/');
  std::string base = slash == std::string::npos ? name : name.substr(slash + 1);
  size_t dot = base.find_last_of('.');
  return dot == std::string::npos ? base : base.substr(0, dot);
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
    // A phone with scale 2 gives 2 × 163 = 326; a screen that gives no scale counts as scale 1.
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

Data Device::getTextureDataForText(const char* text, const FontDefinition& textDefinition, TextAlign align,
                                   int& width, int& height, bool& hasPremultipliedAlpha) {
  if (!text) return Data();

  const Size box(boxSide(textDefinition._dimensions.width), boxSide(textDefinition._dimensions.height));
  const float fontSize = static_cast<float>(textDefinition._fontSize);
  host::SystemFont font;
  // The named font is tried first, then the host's default family at the same size; nothing is
  // returned only when both fail.
  if (!font.open(fontNameOf(textDefinition._fontName), fontSize) &&
      !font.open(host::SystemFont::DEFAULT_FAMILY, fontSize)) {
    log("Device: no font for \"%s\" at size %d", textDefinition._fontName.c_str(), textDefinition._fontSize);
    return Data();
  }

  const Size measured = font.measure(text, box);
  const int alignCode = static_cast<int>(align);
  const int vertical = (alignCode >> 4) & 0x0F;
  const int horizontal = alignCode & 0x0F;

  int startY = 0;
  // Top alignment (1) starts at 0, centre (3) at half the gap and any other value at the whole
  // gap. A 100-pixel box with 40-pixel text centred starts at 30.
  if (box.height > measured.height) {
    const float gap = box.height - measured.height;
    startY = vertical == 1 ? 0 : utils::truncateToInt32(vertical == 3 ? gap / 2 : gap);
  }

  // A zero side takes the measured size, and a side smaller than the text grows to fit it.
  long boxWidth = static_cast<long>(box.width > 0 && box.width > measured.width ? box.width : measured.width);
  long boxHeight = static_cast<long>(box.height > 0 && box.height > measured.height ? box.height : measured.height);
  const float strokeSize = std::min(std::max(textDefinition._stroke._strokeSize, 0.0f), float(kMaxTextSide));
  const int stroke = textDefinition._stroke._strokeEnabled ? utils::truncateTo<int>(std::ceil(strokeSize)) : 0;  // NaN: none
  // The stroke margin is added on both sides: 50 × 20 text with stroke 2.5 rounds up to 3 and
  // gives 56 × 26.
  boxWidth += 2 * stroke;
  boxHeight += 2 * stroke;
  if (boxWidth <= 0 || boxHeight <= 0 || boxWidth > kMaxTextSide || boxHeight > kMaxTextSide) {
    log("Device: a text bitmap of %ld x %ld pixels cannot be made", boxWidth, boxHeight);
    return Data();
  }

  // Each pixel takes four bytes, so 56 × 26 gives 5824 bytes. The buffer starts zeroed, so pixels
  // that are not drawn stay fully transparent.
  const size_t byteCount = static_cast<size_t>(boxWidth) * boxHeight * 4;
  auto* bytes = static_cast<unsigned char*>(calloc(byteCount, 1));
  if (!bytes) return Data();

  const auto alignment = horizontal == 2   ? host::TextAlignment::RIGHT
                         : horizontal == 3 ? host::TextAlignment::CENTER
                                           : host::TextAlignment::LEFT;
  // The text starts the stroke margin down; across, the box starts at 0.
  const Rect rect(0, static_cast<float>(startY + stroke), static_cast<float>(boxWidth),
                  static_cast<float>(boxHeight));
  const Color3B& fill = textDefinition._fontFillColor;
  const float fillColor[4] = {fill.r / 255.0f, fill.g / 255.0f, fill.b / 255.0f, textDefinition._fontAlpha / 255.0f};
  if (textDefinition._stroke._strokeEnabled) {
    const Color3B& strokeColor = textDefinition._stroke._strokeColor;
    const float color[4] = {strokeColor.r / 255.0f, strokeColor.g / 255.0f, strokeColor.b / 255.0f,
                            textDefinition._stroke._strokeAlpha / 255.0f};
    // The stroke is drawn first so that the fill, drawn next with no stroke, lies on top of it.
    font.draw(bytes, static_cast<int>(boxWidth), static_cast<int>(boxHeight), text, rect, alignment, color,
              strokeSize);
  }
  font.draw(bytes, static_cast<int>(boxWidth), static_cast<int>(boxHeight), text, rect, alignment, fillColor, 0.0f);

  width = static_cast<int16_t>(boxWidth);
  height = static_cast<int16_t>(boxHeight);
  hasPremultipliedAlpha = true;
  Data result;
  result.fastSet(bytes, static_cast<int64_t>(byteCount));
  return result;
}

}  // namespace kite
