// RGBA bytes of a read-back pixel and the plain colours the frame checks expect.
#pragma once

#include <array>
#include <cstdint>

#include "foundation/Types.h"

namespace kite::test {

using Pixel = std::array<uint8_t, 4>;

inline constexpr Pixel kBlack{0, 0, 0, 255};
inline constexpr Pixel kWhite{255, 255, 255, 255};
inline constexpr Pixel kRed{255, 0, 0, 255};
inline constexpr Pixel kGreen{0, 255, 0, 255};
inline constexpr Pixel kBlue{0, 0, 255, 255};
inline constexpr Pixel kYellow{255, 255, 0, 255};

// The same colours as the engine's byte colours, for vertex and image data.
inline constexpr Color4B kRed4B{255, 0, 0, 255};
inline constexpr Color4B kGreen4B{0, 255, 0, 255};
inline constexpr Color4B kBlue4B{0, 0, 255, 255};
inline constexpr Color4B kWhite4B{255, 255, 255, 255};

}  // namespace kite::test
