// Colours, blend functions and the shared empty text.
#pragma once

#include <cstdint>
#include <string>

#include "foundation/Vec2.h"
#include "foundation/Vec3.h"

namespace kite {

struct Color4B;
struct Color4F;

struct Color3B {
  constexpr Color3B() : r(0), g(0), b(0) {}
  constexpr Color3B(uint8_t red, uint8_t green, uint8_t blue) : r(red), g(green), b(blue) {}
  // Drops the alpha.
  explicit Color3B(const Color4B& color);

  bool operator==(const Color3B& other) const;

  uint8_t r;
  uint8_t g;
  uint8_t b;

  static const Color3B WHITE;
  static const Color3B YELLOW;
  static const Color3B GREEN;
  static const Color3B BLUE;
  static const Color3B RED;
  static const Color3B MAGENTA;
  static const Color3B BLACK;
  static const Color3B ORANGE;
  static const Color3B GRAY;
};

struct Color4B {
  constexpr Color4B() : r(0), g(0), b(0), a(0) {}
  constexpr Color4B(uint8_t red, uint8_t green, uint8_t blue, uint8_t alpha)
      : r(red), g(green), b(blue), a(alpha) {}
  // Opaque.
  explicit Color4B(const Color3B& color);
  // Each component times 255, truncated, low 8 bits kept (no clamping).
  explicit Color4B(const Color4F& color);

  bool operator!=(const Color4B& other) const;
  // Compares after turning the floats into bytes as the constructor does.
  bool operator==(const Color4F& other) const;
  bool operator!=(const Color4F& other) const;

  uint8_t r;
  uint8_t g;
  uint8_t b;
  uint8_t a;

  static const Color4B WHITE;
  static const Color4B YELLOW;
  static const Color4B GREEN;
  static const Color4B BLUE;
  static const Color4B RED;
  static const Color4B MAGENTA;
  static const Color4B BLACK;
  static const Color4B ORANGE;
  static const Color4B GRAY;
};

struct Color4F {
  constexpr Color4F() : r(0), g(0), b(0), a(0) {}
  constexpr Color4F(float red, float green, float blue, float alpha)
      : r(red), g(green), b(blue), a(alpha) {}
  // Each byte divided by 255, opaque.
  explicit Color4F(const Color3B& color);

  // Exact float equality with each byte divided by 255.
  bool operator==(const Color4B& other) const;
  bool operator!=(const Color4B& other) const;

  float r;
  float g;
  float b;
  float a;

  static const Color4F WHITE;
  static const Color4F YELLOW;
  static const Color4F GREEN;
  static const Color4F BLUE;
  static const Color4F RED;
  static const Color4F MAGENTA;
  static const Color4F BLACK;
  static const Color4F ORANGE;
  static const Color4F GRAY;
};

// Source and destination factors of the blend equation (GL enum values).
struct BlendFunc {
  uint32_t src;
  uint32_t dst;

  static const BlendFunc DISABLE;
  static const BlendFunc ALPHA_PREMULTIPLIED;
  static const BlendFunc ALPHA_NON_PREMULTIPLIED;
  static const BlendFunc ADDITIVE;
};

extern const std::string STD_STRING_EMPTY;

// Texture coordinate (u, v).
struct Tex2F {
  float u = 0.0f;
  float v = 0.0f;
};

// One batched vertex: position, colour, texture coordinate (24 bytes).
struct V3F_C4B_T2F {
  Vec3 vertices;
  Color4B colors;
  Tex2F texCoords;
};

// One 2D vertex: position, colour, texture coordinate (20 bytes, packed).
struct V2F_C4B_T2F {
  Vec2 vertices;
  Color4B colors;
  Tex2F texCoords;
};

// Four vertices: top-left, bottom-left, top-right, bottom-right.
struct V3F_C4B_T2F_Quad {
  V3F_C4B_T2F tl;
  V3F_C4B_T2F bl;
  V3F_C4B_T2F tr;
  V3F_C4B_T2F br;
};

}  // namespace kite
