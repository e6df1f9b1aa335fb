/*
 * Defines the named colour constants, the blend-factor presets and the conversions and comparisons
 * between byte and float colours.
 */
#include "foundation/Types.h"

#include "foundation/NumberUtils.h"

namespace kite {

namespace {

// These are the OpenGL values of GL_ZERO, GL_ONE, GL_SRC_ALPHA and GL_ONE_MINUS_SRC_ALPHA.
constexpr uint32_t kGlZero = 0;
constexpr uint32_t kGlOne = 1;
constexpr uint32_t kGlSrcAlpha = 0x0302;
constexpr uint32_t kGlOneMinusSrcAlpha = 0x0303;

uint8_t floatToByte(float component) {
  // Example: 0.5 * 255 = 127.5 becomes 127, and 1.0 becomes 255.
  return static_cast<uint8_t>(utils::truncateToInt32(component * 255.0f));
}

}  // namespace

const std::string STD_STRING_EMPTY;

const Color3B Color3B::WHITE(255, 255, 255);
const Color3B Color3B::YELLOW(255, 255, 0);
const Color3B Color3B::GREEN(0, 255, 0);
const Color3B Color3B::BLUE(0, 0, 255);
const Color3B Color3B::RED(255, 0, 0);
const Color3B Color3B::MAGENTA(255, 0, 255);
const Color3B Color3B::BLACK(0, 0, 0);
const Color3B Color3B::ORANGE(255, 127, 0);
const Color3B Color3B::GRAY(166, 166, 166);

const Color4B Color4B::WHITE(255, 255, 255, 255);
const Color4B Color4B::YELLOW(255, 255, 0, 255);
const Color4B Color4B::GREEN(0, 255, 0, 255);
const Color4B Color4B::BLUE(0, 0, 255, 255);
const Color4B Color4B::RED(255, 0, 0, 255);
const Color4B Color4B::MAGENTA(255, 0, 255, 255);
const Color4B Color4B::BLACK(0, 0, 0, 255);
const Color4B Color4B::ORANGE(255, 127, 0, 255);
const Color4B Color4B::GRAY(166, 166, 166, 255);

const Color4F Color4F::WHITE(1, 1, 1, 1);
const Color4F Color4F::YELLOW(1, 1, 0, 1);
const Color4F Color4F::GREEN(0, 1, 0, 1);
const Color4F Color4F::BLUE(0, 0, 1, 1);
const Color4F Color4F::RED(1, 0, 0, 1);
const Color4F Color4F::MAGENTA(1, 0, 1, 1);
const Color4F Color4F::BLACK(0, 0, 0, 1);
const Color4F Color4F::ORANGE(1, 0.5f, 0, 1);
const Color4F Color4F::GRAY(0.65f, 0.65f, 0.65f, 1);

// DISABLE uses source times one plus destination times zero, so the source replaces what is drawn
// under it.
const BlendFunc BlendFunc::DISABLE = {kGlOne, kGlZero};
const BlendFunc BlendFunc::ALPHA_PREMULTIPLIED = {kGlOne, kGlOneMinusSrcAlpha};
const BlendFunc BlendFunc::ALPHA_NON_PREMULTIPLIED = {kGlSrcAlpha, kGlOneMinusSrcAlpha};
const BlendFunc BlendFunc::ADDITIVE = {kGlSrcAlpha, kGlOne};

Color3B::Color3B(const Color4B& color) : r(color.r), g(color.g), b(color.b) {}

bool Color3B::operator==(const Color3B& other) const {
  return r == other.r && g == other.g && b == other.b;
}

Color4B::Color4B(const Color3B& color) : r(color.r), g(color.g), b(color.b), a(255) {}

Color4B::Color4B(const Color4F& color)
    : r(floatToByte(color.r)), g(floatToByte(color.g)), b(floatToByte(color.b)), a(floatToByte(color.a)) {}

bool Color4B::operator!=(const Color4B& other) const {
  return r != other.r || g != other.g || b != other.b || a != other.a;
}

// Color4B::ORANGE equals Color4F::ORANGE here, since 0.5 becomes 127.
bool Color4B::operator==(const Color4F& other) const {
  return r == floatToByte(other.r) && g == floatToByte(other.g) && b == floatToByte(other.b) &&
         a == floatToByte(other.a);
}

bool Color4B::operator!=(const Color4F& other) const { return !(*this == other); }

Color4F::Color4F(const Color3B& color)
    : r(color.r / 255.0f), g(color.g / 255.0f), b(color.b / 255.0f), a(1.0f) {}

// An exact float comparison: 0.5 against byte 127 (about 0.498) compares unequal.
bool Color4F::operator==(const Color4B& other) const {
  return r == other.r / 255.0f && g == other.g / 255.0f && b == other.b / 255.0f && a == other.a / 255.0f;
}

bool Color4F::operator!=(const Color4B& other) const { return !(*this == other); }

}  // namespace kite
